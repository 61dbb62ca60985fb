#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace varnook {

/// One running copy per program home: the first copy listens on a local socket; a second copy
/// finds it, asks it to come to the front and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& home, QObject* parent = nullptr);

    /// True when another copy answered (it has been asked to come to the front).
    bool anotherIsRunning();
    /// Starts listening; activated() is emitted when a later copy asks.
    bool listen();
    const QString& serverName() const { return name_; }

signals:
    void activated();

private:
    QString name_;
    QLocalServer* server_ = nullptr;
};

}  // namespace varnook
