#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>

namespace varnook::test {

/// Collects the lines a journal's fault handler is told; the writer thread tells them.
class FaultLog {
public:
    std::function<void(const QString&)> handler() {
        return [this](const QString& line) {
            std::lock_guard lock(lock_);
            lines_.append(line);
        };
    }
    QStringList lines() const {
        std::lock_guard lock(lock_);
        return lines_;
    }

private:
    mutable std::mutex lock_;
    QStringList lines_;
};

}  // namespace varnook::test
