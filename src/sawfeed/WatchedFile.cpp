#include "sawfeed/WatchedFile.h"

#include <cerrno>
#include <cstring>

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnook {

namespace {

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

/// Why a path that is there is not claimed; empty for a regular file (links followed).
QString notClaimable(const QString& path) {
    const QFileInfo info(path);
    if (info.isFile()) return {};
    if (info.isDir()) return QStringLiteral("it is a folder");
    return QStringLiteral("it is not a regular file");
}

/// A file descriptor closed when it goes.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

WatchedFile::WatchedFile(QString path) : path_(std::move(path)) {}

void WatchedFile::fail(const QString& error) {
    if (error == lastError_) return;
    lastError_ = error;
    errors_.append(error);
}

void WatchedFile::failClaimed(const QString& why) {
    fail(QStringLiteral("Watched file %1 is left alone: %2; nothing is claimed while it is there").arg(claimedPath(), why));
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
        // Only regular files are claimed: a FIFO would block the feed on its open, a folder or a
        // device can never be read to an end. Anything else is told once and left alone.
        if (QFileInfo::exists(claimed)) {
            // Left over from a run that stopped while reading it: read it first.
            if (const QString why = notClaimable(claimed); !why.isEmpty()) {
                failClaimed(why);
                return {};
            }
        } else if (QFileInfo::exists(path_)) {
            if (const QString why = notClaimable(path_); !why.isEmpty()) {
                fail(QStringLiteral("Watched file %1 is left alone: %2").arg(path_, why));
                return {};
            }
            if (!QFile::rename(path_, claimed)) {
                fail(QStringLiteral("Watched file %1 could not be claimed").arg(path_));
                return {};
            }
        } else {
            ok();
            return {};
        }
        claimed_ = true;
        offset_ = 0;
        lastGrowth_ = nowMs;
        lineEnded_ = true;
    }

    if (!QFileInfo::exists(claimed)) {
        fail(QStringLiteral("Watched file %1 vanished while it was read").arg(claimed));
        claimed_ = false;
        return {};
    }
    // Opened without blocking and checked on the open file: a claimed file swapped for a FIFO
    // can neither block the open nor be read.
    Fd file;
    file.fd = ::open(QFile::encodeName(claimed).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file.fd < 0) {
        fail(QStringLiteral("Watched file %1 cannot be read: %2").arg(claimed, systemError()));
        return {};
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) {
        fail(QStringLiteral("Watched file %1 cannot be read: %2").arg(claimed, systemError()));
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        failClaimed(QStringLiteral("it is not a regular file"));
        claimed_ = false;
        return {};
    }
    QByteArray bytes;
    const qint64 size = st.st_size;
    if (size < offset_) {
        fail(QStringLiteral("Watched file %1 shrank while it was read").arg(claimed));
        offset_ = size;
    }
    if (size > offset_) {
        const qint64 want = std::min(size - offset_, kMaxReadPerPoll);
        bytes.resize(want);
        qint64 got = 0;
        while (got < want) {
            const ssize_t n = ::pread(file.fd, bytes.data() + got, size_t(want - got), off_t(offset_ + got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                fail(QStringLiteral("Watched file %1 cannot be read: %2").arg(claimed, systemError()));
                return {};
            }
            if (n == 0) break;
            got += n;
        }
        bytes.truncate(got);
        offset_ += bytes.size();
        if (!bytes.isEmpty()) {
            lastGrowth_ = nowMs;
            lineEnded_ = bytes.back() == '\r' || bytes.back() == '\n';
        }
        ok();
    }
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
