/*
 * Claims a saw feed's right to run by holding an exclusive flock on a small lock file, whose
 * content is the holder's process number. Both public acquire methods work out a path from a
 * canonical folder and pass it to one private method that opens, checks and locks the file. That
 * method answers with a short code when the lock is taken elsewhere, and the callers turn it into
 * a message for the user. One object holds at most one lock, kept as an open descriptor with its
 * path until it is released.
 */
#include "sawfeed/FeedLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace varnook {

namespace {
QString systemError(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}
}  // namespace

QString FeedLock::acquire(const QString& home) {
    // A lock already held counts as success, whatever path it is on, so a call with another home
    // does not move it.
    if (fd_ >= 0) return {};
    const QString folder = QFileInfo(home).canonicalFilePath();
    if (folder.isEmpty()) return QStringLiteral("the program home %1 is not there").arg(home);
    const QString held = take(folder + QLatin1Char('/') + QLatin1String(kFileName));
    if (held == QLatin1String("busy"))
        return QStringLiteral("another feed runs for the program home %1").arg(folder);
    // The process number starts after the five characters of "busy ", so "busy 812" yields "812".
    if (held.startsWith(QLatin1String("busy ")))
        return QStringLiteral("another feed runs for the program home %1 (process %2)")
            .arg(folder, held.mid(5));
    return held;
}

QString FeedLock::acquireWatched(const QString& watchedPath) {
    const QFileInfo watched(watchedPath);
    const QString folder = watched.absoluteDir().canonicalPath();
    if (folder.isEmpty()) {
        release();  // nothing can be claimed there until the folder is made
        return {};
    }
    const QString path =
        folder + QLatin1Char('/') + watched.fileName() + QStringLiteral(".feed.lock");
    // Asking again for the same path keeps the lock. For a new path the old lock goes first, so a
    // failed take leaves none held.
    if (fd_ >= 0 && path == path_) return {};
    release();
    const QString held = take(path);
    if (held == QLatin1String("busy"))
        return QStringLiteral("Watched file %1 is left alone: another feed reads it")
            .arg(watchedPath);
    if (held.startsWith(QLatin1String("busy ")))
        return QStringLiteral("Watched file %1 is left alone: another feed reads it (process %2)")
            .arg(watchedPath, held.mid(5));
    return held;
}

QString FeedLock::take(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // Never through a link: the lock file is the feed's own, and only it is ever written.
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    bool writable = fd >= 0;
    // flock needs no write access, so a file this user may only read can still be locked, though
    // no process number is then written.
    if (fd < 0 && errno == EACCES)
        fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return QStringLiteral(
                   "the feed lock %1 cannot be opened: %2; the folder must let the feed's user "
                   "create it, or hold it readable by every user")
            .arg(path, systemError(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
        ::close(fd);
        return QStringLiteral("the feed lock %1 is not a plain file of its own; remove it")
            .arg(path);
    }
    // Every user's feed must be able to open it, whatever the umask of the one that made it.
    if (st.st_uid == ::geteuid() && (st.st_mode & 0666) != 0666) ::fchmod(fd, 0666);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, since the pread and close below may change errno.
        const int err = errno;
        char buffer[32] = {};
        const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
        ::close(fd);
        if (err != EWOULDBLOCK)
            return QStringLiteral("the feed lock %1 cannot be taken: %2")
                .arg(path, systemError(err));
        const QString pid = QString::fromLatin1(buffer, int(std::max<ssize_t>(n, 0))).trimmed();
        return pid.isEmpty() ? QStringLiteral("busy") : QStringLiteral("busy ") + pid;
    }
    // Emptied first so that no digits of a longer number remain: "812" written over "40213" would
    // otherwise leave a stray "3" on a second line.
    if (writable && ::ftruncate(fd, 0) == 0) {
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        [[maybe_unused]] const ssize_t n = ::pwrite(fd, pid.constData(), size_t(pid.size()), 0);
    }
    fd_ = fd;
    path_ = path;
    return {};
}

void FeedLock::release() {
    // Makes a repeated call harmless, as when the destructor follows an explicit release.
    if (fd_ < 0) return;
    // The file stays: removing it would let a feed that opened it before lock a file no one sees.
    if (::ftruncate(fd_, 0) != 0) {
    }
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

}  // namespace varnook
