#include "sawfeed/WatchedFile.h"

#include <cerrno>
#include <cstring>

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "printing/surface/OutputFile.h"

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

/// Reads up to n bytes at offset; false on an error (errno tells it).
bool readAt(int fd, qint64 offset, qint64 n, QByteArray* out) {
    out->resize(n);
    qint64 got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, out->data() + got, size_t(n - got), off_t(offset + got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return false;
        if (r == 0) break;
        got += r;
    }
    out->truncate(got);
    return true;
}

/// A file descriptor closed when it goes.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

QString watchedPathClash(const QString& path, const std::vector<GuardedFile>& guarded) {
    if (path.isEmpty()) return {};
    for (const QString& name : {path, path + QStringLiteral(".reading")}) {
        const QString absolute = QFileInfo(name).absoluteFilePath();
        for (const GuardedFile& g : guarded) {
            if (g.path.isEmpty()) continue;
            if (!sameFile(name, g.path) && absolute != QFileInfo(g.path).absoluteFilePath()) continue;
            const QString which = name == path && absolute == QFileInfo(g.path).absoluteFilePath()
                                      ? g.role
                                      : QStringLiteral("%1 (%2)").arg(g.role, QDir::toNativeSeparators(g.path));
            return QStringLiteral("The watched file %1 is %2: the feed renames and deletes the file it watches. "
                                  "Choose another file to watch.")
                .arg(path, which);
        }
    }
    return {};
}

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
        if (guard_) {
            // Checked at every claim: the label or part list may have changed since the start.
            if (const QString why = guard_(path_); !why.isEmpty()) {
                fail(why);
                return {};
            }
        }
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
        identified_ = false;
        seen_.clear();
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
    const bool sameInode = quint64(st.st_dev) == dev_ && quint64(st.st_ino) == ino_;
    if (identified_ && offset_ > 0) {
        // Truncated, replaced or rewritten since the last look: its new content is read from its
        // start, after a line end for a last line read without one.
        QString what;
        if (!sameInode) {
            what = QStringLiteral("was replaced");
        } else if (size < offset_) {
            what = QStringLiteral("shrank");
        } else {
            QByteArray before;
            if (!readAt(file.fd, offset_ - seen_.size(), seen_.size(), &before)) {
                fail(QStringLiteral("Watched file %1 cannot be read: %2").arg(claimed, systemError()));
                return {};
            }
            if (before != seen_) what = QStringLiteral("was rewritten");
        }
        if (!what.isEmpty()) {
            errors_.append(QStringLiteral("Watched file %1 %2 while it was read: it is read again from its start").arg(claimed, what));
            offset_ = 0;
            seen_.clear();
            if (!lineEnded_) {
                bytes = QByteArrayLiteral("\n");
                lineEnded_ = true;
            }
        }
    }
    dev_ = quint64(st.st_dev);
    ino_ = quint64(st.st_ino);
    identified_ = true;
    if (size > offset_) {
        QByteArray got;
        if (!readAt(file.fd, offset_, std::min(size - offset_, kMaxReadPerPoll), &got)) {
            fail(QStringLiteral("Watched file %1 cannot be read: %2").arg(claimed, systemError()));
            return bytes;
        }
        offset_ += got.size();
        if (!got.isEmpty()) {
            lastGrowth_ = nowMs;
            lineEnded_ = got.back() == '\r' || got.back() == '\n';
            seen_ = (seen_ + got).right(kSeenBytes);
            bytes += got;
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
