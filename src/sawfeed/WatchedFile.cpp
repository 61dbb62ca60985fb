#include "sawfeed/WatchedFile.h"

#include <QFile>
#include <QFileInfo>

namespace varnook {

WatchedFile::WatchedFile(QString path) : path_(std::move(path)) {}

void WatchedFile::fail(const QString& error) {
    if (error == lastError_) return;
    lastError_ = error;
    errors_.append(error);
}

QStringList WatchedFile::takeErrors() {
    QStringList out;
    out.swap(errors_);
    return out;
}

QByteArray WatchedFile::poll(qint64 nowMs) {
    if (path_.isEmpty()) return {};
    const QString claimed = claimedPath();
    if (!claimed_) {
        if (QFileInfo::exists(claimed)) {
            // Left over from a run that stopped while reading it: read it whole first.
        } else if (QFileInfo::exists(path_)) {
            if (!QFile::rename(path_, claimed)) {
                fail(QStringLiteral("Watched file %1 could not be claimed").arg(path_));
                return {};
            }
        } else {
            return {};
        }
        claimed_ = true;
        offset_ = 0;
        lastGrowth_ = nowMs;
        lineEnded_ = true;
    }

    QFile file(claimed);
    if (!file.exists()) {
        fail(QStringLiteral("Watched file %1 vanished while it was read").arg(claimed));
        claimed_ = false;
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Watched file %1 cannot be read: %2").arg(claimed, file.errorString()));
        return {};
    }
    QByteArray bytes;
    const qint64 size = file.size();
    if (size < offset_) {
        fail(QStringLiteral("Watched file %1 shrank while it was read").arg(claimed));
        offset_ = size;
    }
    if (size > offset_) {
        if (!file.seek(offset_)) {
            fail(QStringLiteral("Watched file %1 cannot be read: %2").arg(claimed, file.errorString()));
            return {};
        }
        bytes = file.read(std::min(size - offset_, kMaxReadPerPoll));
        if (bytes.isEmpty() && file.error() != QFile::NoError) {
            fail(QStringLiteral("Watched file %1 cannot be read: %2").arg(claimed, file.errorString()));
            return {};
        }
        offset_ += bytes.size();
        lastGrowth_ = nowMs;
        if (!bytes.isEmpty()) lineEnded_ = bytes.back() == '\r' || bytes.back() == '\n';
        ok();
    }
    file.close();
    if (bytes.isEmpty() && nowMs - lastGrowth_ >= kQuietMs) {
        // Read to its end and quiet: done with it. The next file may be waiting already.
        if (!QFile::remove(claimed) && QFileInfo::exists(claimed)) {
            fail(QStringLiteral("Watched file %1 could not be deleted").arg(claimed));
            return {};
        }
        claimed_ = false;
        ok();
        if (!lineEnded_) {
            lineEnded_ = true;
            return QByteArrayLiteral("\n");
        }
    }
    return bytes;
}

}  // namespace varnook
