/*
 * Reads a whole regular file into memory under a byte limit and turns each failure it detects into
 * a translated message. A path is first checked by name. On Unix the opened descriptor is then
 * checked again, because the path may lead to something else by then. Both platform variants pass
 * their read loop to one shared wrapper, which trims the buffer, applies the limit and catches
 * exhausted memory. The loops stop at one byte past the limit, and that extra byte is how the
 * wrapper recognises an oversized file.
 */
#include "base/FileRead.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <new>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace varnook {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("FileRead", text);
}

// Rounds up to whole MB, so a file one byte over a 64 MB limit is reported as 65 MB rather than as
// 64 of 64.
QString megabytes(qint64 bytes) {
    return QString::number((bytes + (1 << 20) - 1) >> 20);
}

QString tooLarge(const QString& path, qint64 size, qint64 limit) {
    return tr("Cannot read %1: it is too large (%2 MB; at most %3 MB).")
        .arg(path, megabytes(size), megabytes(limit));
}

QString notRegular(const QString& path) {
    return tr("Cannot read %1: it is not a regular file.").arg(path);
}

QString outOfMemory(const QString& path) {
    return tr("Cannot read %1: there is not enough memory for it.").arg(path);
}

constexpr qint64 kChunk = 1 << 16;

/// Runs `readAll` (the bytes read, or -1 with result.error set) and keeps its bytes only when they
/// stay within the limit; memory running out is an error like any other.
template <typename ReadAll>
void readWithin(FileBytes& result, const QString& path, qint64 limit, ReadAll readAll) {
    try {
        const qint64 total = readAll();
        if (total < 0) {
            // The error is already set by readAll; bytes read before the failure are dropped so
            // that no partial content comes with it.
            result.bytes = QByteArray();
            return;
        }
        // The loops size the buffer ahead of each read, so its tail past total holds no file data
        // and must be cut off.
        result.bytes.truncate(static_cast<qsizetype>(total));
        if (total > limit) {
            result.error = tooLarge(path, total, limit);
            result.bytes = QByteArray();
        }
    } catch (const std::bad_alloc&) {
        // Releasing the buffer first leaves memory for building the message.
        result.bytes = QByteArray();
        result.error = outOfMemory(path);
    }
}

}  // namespace

// An empty result means the path passed. Symbolic links are followed, and a size equal to the
// limit is accepted.
QString checkRegularFile(const QString& path, qint64 limit) {
    const QFileInfo info(path);
    if (!info.exists()) return tr("Cannot open %1: the file does not exist.").arg(path);
    if (!info.isFile()) return notRegular(path);
    if (info.size() > limit) return tooLarge(path, info.size(), limit);
    return {};
}

#ifdef Q_OS_UNIX

FileBytes readRegularFile(const QString& path, qint64 limit) {
    FileBytes result;
    result.error = checkRegularFile(path, limit);
    if (!result.ok()) return result;
    // Opened without blocking and checked again on the open file: a path swapped for a FIFO
    // after the check above can neither block the open nor be read.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        result.error =
            tr("Cannot open %1: %2.").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return result;
    }
    // Closes the descriptor on every later return, and also when an allocation throws.
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        result.error = notRegular(path);
        return result;
    }
    if (st.st_size > limit) {
        result.error = tooLarge(path, st.st_size, limit);
        return result;
    }
    readWithin(result, path, limit, [&]() -> qint64 {
        // Room for the measured size and one byte more, which tells a file that has grown since;
        // it is read on, but never past the limit.
        qint64 room = std::min<qint64>(st.st_size, limit) + 1;
        result.bytes.resize(static_cast<qsizetype>(room));
        qint64 total = 0;
        for (;;) {
            if (total == room) {
                if (room > limit) break;
                // Grows by half, at least 64 KB, capped at limit + 1: a full room of 100001
                // becomes 165537 if the limit allows.
                room = std::min(limit + 1, room + std::max(kChunk, room / 2));
                result.bytes.resize(static_cast<qsizetype>(room));
            }
            const ssize_t got =
                ::read(fd, result.bytes.data() + total, static_cast<size_t>(room - total));
            if (got < 0) {
                // A signal interrupted the read before any data arrived; total is unchanged, so
                // the retry continues at the same place.
                if (errno == EINTR) continue;
                result.error = tr("Cannot read %1: %2.")
                                   .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
                return -1;
            }
            if (got == 0) break;
            total += got;
        }
        return total;
    });
    return result;
}

#else

FileBytes readRegularFile(const QString& path, qint64 limit) {
    FileBytes result;
    result.error = checkRegularFile(path, limit);
    if (!result.ok()) return result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = tr("Cannot open %1: %2.").arg(path, file.errorString());
        return result;
    }
    readWithin(result, path, limit, [&]() -> qint64 {
        result.bytes.reserve(static_cast<qsizetype>(file.size()) + 1);
        qint64 total = 0;
        for (;;) {
            // The last chunk shrinks so that total ends at limit + 1 at most; want reaches 0 once
            // that extra byte has been read.
            const qint64 want = std::min(kChunk, limit + 1 - total);
            if (want <= 0) break;
            result.bytes.resize(static_cast<qsizetype>(total + want));
            const qint64 got = file.read(result.bytes.data() + total, want);
            if (got < 0) {
                result.error = tr("Cannot read %1: %2.").arg(path, file.errorString());
                return -1;
            }
            if (got == 0) break;
            total += got;
        }
        return total;
    });
    return result;
}

#endif

}  // namespace varnook
