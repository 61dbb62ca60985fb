#include "sawfeed/WatchedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "base/FileRead.h"
#include "surface/OutputFile.h"

namespace varnook {

namespace {

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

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
    for (const QString& name :
         {path, path + QStringLiteral(".reading"), path + QStringLiteral(".resume")}) {
        const QString absolute = QFileInfo(name).absoluteFilePath();
        for (const GuardedFile& g : guarded) {
            if (g.path.isEmpty()) continue;
            if (!sameFile(name, g.path) && absolute != QFileInfo(g.path).absoluteFilePath())
                continue;
            const QString which =
                name == path && absolute == QFileInfo(g.path).absoluteFilePath()
                    ? g.role
                    : QStringLiteral("%1 (%2)").arg(g.role, QDir::toNativeSeparators(g.path));
            return QStringLiteral(
                       "The watched file %1 is %2: the feed renames and deletes the file it "
                       "watches. "
                       "Choose another file to watch.")
                .arg(path, which);
        }
    }
    return {};
}

WatchedFile::WatchedFile(QString path) : path_(std::move(path)) {}

void WatchedFile::fail(const QString& error) {
    // A failure that repeats on every poll is queued once; ok() forgets it, so the same trouble is
    // told again if it returns later.
    if (error == lastError_) return;
    lastError_ = error;
    errors_.append(error);
}

void WatchedFile::failClaimed(const QString& why) {
    fail(QStringLiteral("Watched file %1 is left alone: %2; nothing is claimed while it is there")
             .arg(claimedPath(), why));
}

QStringList WatchedFile::takeErrors() {
    return std::exchange(errors_, {});
}

void WatchedFile::hand(QByteArray* out, const QByteArray& bytes, bool fromClaimed) {
    if (bytes.isEmpty()) return;
    *out += bytes;
    position_ += bytes.size();
    unprinted_ += bytes;
    // Bytes of the claimed file stay its own; anything else ends its run in the unprinted text.
    claimedUnprinted_ = fromClaimed ? claimedUnprinted_ + bytes.size() : 0;
}

void WatchedFile::commit(qint64 position) {
    position = std::clamp(position, committed_, position_);
    if (position == committed_) return;
    unprinted_.remove(0, position - committed_);
    committed_ = position;
    claimedUnprinted_ = std::min<qint64>(claimedUnprinted_, unprinted_.size());
    save();
}

namespace {
const QByteArray kResumeMagic = QByteArrayLiteral("varnook watched-file resume 1\n");
}

bool WatchedFile::save() {
    const QString path = resumePath();
    if (!claimed_ && unprinted_.isEmpty()) {
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            fail(QStringLiteral("Watched file resume state %1 could not be deleted").arg(path));
            return false;
        }
        return true;
    }
    // The text read but not yet printed from files already taken away, and where printing stands
    // in the claimed file: a run that is killed goes on from here, printing nothing twice.
    const QByteArray carry = unprinted_.left(unprinted_.size() - claimedUnprinted_);
    QByteArray text = kResumeMagic;
    text += QByteArray::number(claimed_ && identified_ ? dev_ : 0) + ' ' +
            QByteArray::number(claimed_ && identified_ ? ino_ : 0) + ' ' +
            QByteArray::number(claimed_ && identified_ ? offset_ - claimedUnprinted_ : -1) + ' ' +
            QByteArray::number(head_.size()) + ' ' + QByteArray::number(carry.size()) + '\n';
    text += head_;
    text += carry;
    // Complete or not there: a full disk leaves the state before, never half of it.
    OutputFile file(path);
    QString error = file.open();
    if (error.isEmpty()) {
        file.device()->write(text);
        error = file.commit();
    }
    if (!error.isEmpty()) {
        fail(QStringLiteral("Watched file resume state not kept: %1").arg(error));
        return false;
    }
    return true;
}

void WatchedFile::load(QByteArray* out) {
    loaded_ = true;
    const QString path = resumePath();
    if (!QFileInfo::exists(path)) return;
    const FileBytes read = readRegularFile(path, kResumeLimit);
    bool good = read.ok() && read.bytes.startsWith(kResumeMagic);
    qint64 dev = 0, ino = 0, offset = -1, headSize = 0, carrySize = 0;
    if (good) {
        const qsizetype lineEnd = read.bytes.indexOf('\n', kResumeMagic.size());
        const QList<QByteArray> numbers =
            read.bytes.mid(kResumeMagic.size(), lineEnd - kResumeMagic.size()).split(' ');
        bool ok[5] = {};
        if (lineEnd > 0 && numbers.size() == 5) {
            dev = numbers[0].toLongLong(&ok[0]);
            ino = numbers[1].toLongLong(&ok[1]);
            offset = numbers[2].toLongLong(&ok[2]);
            headSize = numbers[3].toLongLong(&ok[3]);
            carrySize = numbers[4].toLongLong(&ok[4]);
        }
        good = lineEnd > 0 && numbers.size() == 5 && ok[0] && ok[1] && ok[2] && ok[3] && ok[4] &&
               headSize >= 0 && carrySize >= 0 &&
               read.bytes.size() - lineEnd - 1 == headSize + carrySize;
        if (good) {
            resumeHead_ = read.bytes.mid(lineEnd + 1, headSize);
            resumeDev_ = quint64(dev);
            resumeIno_ = quint64(ino);
            resumeOffset_ = offset;
            hand(out, read.bytes.mid(lineEnd + 1 + headSize), false);
        }
    }
    if (!good) {
        // Told, and not used: the claimed file is then read from its start.
        fail(QStringLiteral("Watched file resume state %1 is damaged and not used%2")
                 .arg(path, read.ok() ? QString() : QStringLiteral(": ") + read.error));
    }
}

QByteArray WatchedFile::poll(qint64 nowMs) {
    if (path_.isEmpty()) return {};
    if (!claimed_ && guard_) {
        // Checked at every claim: the label or part list may have changed since the start.
        if (const QString why = guard_(path_); !why.isEmpty()) {
            fail(why);
            return {};
        }
    }
    QByteArray out;
    if (!loaded_) load(&out);
    const QString claimed = claimedPath();
    if (!claimed_) {
        if (!claiming_) return out;
        // Only regular files are claimed: a FIFO would block the feed on its open, a folder or a
        // device can never be read to an end. Anything else is told once and left alone.
        if (QFileInfo::exists(claimed)) {
            // Left over from a run that stopped while reading it: read it first.
            if (const QString why = notClaimable(claimed); !why.isEmpty()) {
                failClaimed(why);
                return out;
            }
        } else if (QFileInfo::exists(path_)) {
            if (const QString why = notClaimable(path_); !why.isEmpty()) {
                fail(QStringLiteral("Watched file %1 is left alone: %2").arg(path_, why));
                return out;
            }
            if (!QFile::rename(path_, claimed)) {
                fail(QStringLiteral("Watched file %1 could not be claimed").arg(path_));
                return out;
            }
        } else {
            ok();
            return out;
        }
        claimed_ = true;
        offset_ = 0;
        lastGrowth_ = nowMs;
        lineEnded_ = true;
        identified_ = false;
        seen_.clear();
        head_.clear();
        claimedUnprinted_ = 0;
    }

    if (!QFileInfo::exists(claimed)) {
        fail(QStringLiteral("Watched file %1 vanished while it was read").arg(claimed));
        dropClaim();
        return out;
    }
    // Opened without blocking and checked on the open file: a claimed file swapped for a FIFO
    // can neither block the open nor be read.
    Fd file;
    file.fd = ::open(QFile::encodeName(claimed).constData(),
                     O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file.fd < 0) {
        fail(QStringLiteral("Watched file %1 cannot be read: %2").arg(claimed, systemError()));
        return out;
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) {
        fail(QStringLiteral("Watched file %1 cannot be read: %2").arg(claimed, systemError()));
        return out;
    }
    if (!S_ISREG(st.st_mode)) {
        failClaimed(QStringLiteral("it is not a regular file"));
        dropClaim();
        return out;
    }
    const qint64 size = st.st_size;
    const bool sameInode = quint64(st.st_dev) == dev_ && quint64(st.st_ino) == ino_;
    const auto readFailed = [&] {
        fail(QStringLiteral("Watched file %1 cannot be read: %2").arg(claimed, systemError()));
        return out;
    };
    if (!identified_) {
        // The first look at this claimed file: a run that was stopped or killed while reading it
        // left where its printing stood; the file is known again by its inode and first bytes.
        QByteArray head;
        if (resumeOffset_ >= 0 && !readAt(file.fd, 0, resumeHead_.size(), &head))
            return readFailed();
        if (resumeOffset_ >= 0 && quint64(st.st_dev) == resumeDev_ &&
            quint64(st.st_ino) == resumeIno_ && size >= resumeOffset_ && head == resumeHead_) {
            offset_ = resumeOffset_;
            lineEnded_ = true;
        }
        resumeOffset_ = -1;
    }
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
            if (!readAt(file.fd, offset_ - seen_.size(), seen_.size(), &before))
                return readFailed();
            if (before != seen_) what = QStringLiteral("was rewritten");
        }
        if (!what.isEmpty()) {
            errors_.append(
                QStringLiteral(
                    "Watched file %1 %2 while it was read: it is read again from its start")
                    .arg(claimed, what));
            offset_ = 0;
            seen_.clear();
            head_.clear();
            hand(&out, lineEnded_ ? QByteArray() : QByteArrayLiteral("\n"), false);
            claimedUnprinted_ = 0;  // what was read of the old content is kept apart from the new
            lineEnded_ = true;
            identified_ = false;
        }
    }
    const bool firstLook = !identified_;
    dev_ = quint64(st.st_dev);
    ino_ = quint64(st.st_ino);
    identified_ = true;
    if (head_.size() < kHeadBytes && size > head_.size() &&
        !readAt(file.fd, 0, std::min<qint64>(size, kHeadBytes), &head_))
        return readFailed();
    if (firstLook) save();
    qsizetype got = 0;
    if (size > offset_) {
        QByteArray bytes;
        if (!readAt(file.fd, offset_, std::min(size - offset_, kMaxReadPerPoll), &bytes))
            return readFailed();
        offset_ += bytes.size();
        got = bytes.size();
        if (!bytes.isEmpty()) {
            lastGrowth_ = nowMs;
            lineEnded_ = bytes.back() == '\r' || bytes.back() == '\n';
            seen_ = (seen_ + bytes).right(kSeenBytes);
            hand(&out, bytes, true);
        }
        ok();
    }
    if (got == 0 && nowMs - lastGrowth_ >= kQuietMs) {
        // Read to its end and quiet: done with it. The next file may be waiting already. What of
        // it is not printed yet is kept in the resume state before the file goes.
        hand(&out, lineEnded_ ? QByteArray() : QByteArrayLiteral("\n"), false);
        lineEnded_ = true;
        claimedUnprinted_ = 0;
        if (!save()) return out;  // kept until its unprinted records are safe (a full disk)
        if (!QFile::remove(claimed) && QFileInfo::exists(claimed)) {
            fail(QStringLiteral("Watched file %1 could not be deleted").arg(claimed));
            return out;
        }
        claimed_ = false;
        save();
        ok();
    }
    return out;
}

void WatchedFile::dropClaim() {
    // What was read of it stays in the unprinted text; it is not read again.
    claimed_ = false;
    claimedUnprinted_ = 0;
    save();
}

}  // namespace varnook
