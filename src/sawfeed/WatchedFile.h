#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace varnook {

/// A file the feed reads that the watched path must never name: the feed would take it away.
struct GuardedFile {
    QString role;  ///< "the settings file", "the label", "the part list", ...
    QString path;
};

/// Why path (or its claimed name "<path>.reading", or its "<path>.resume") cannot be the watched
/// file: the message names the guarded file it is (by file identity, so links and other spellings
/// are caught); empty when it is none of them.
QString watchedPathClash(const QString& path, const std::vector<GuardedFile>& guarded);

/// The file-scan feed's watched file. A file that appears at the watched path is claimed by
/// renaming it to "<name>.reading" in its folder, so the writer starts a new file for the next
/// records; the claimed file is read as it grows and deleted only once it has not grown for
/// kQuietMs. Only regular files are claimed and read (opened without blocking): a FIFO, folder
/// or device there gets one error line and is left alone. A claimed file truncated, replaced or
/// rewritten while it is read is read again from its start, with an error line. A claimed file's
/// end is the end of its last record: when the file is done and its last line has no end, a line
/// end is handed over after it, so it never joins the next file's first line. A claimed file left
/// over from an earlier run is read first.
///
/// Nothing is printed twice or lost when the feed is stopped or killed: the host commits how far
/// the handed-over bytes have been printed, and "<name>.resume" keeps, atomically, where printing
/// stands in the claimed file (known again by its inode and first bytes) and the text not yet
/// printed of files already deleted. The next run hands that text over first and reads the
/// claimed file on from there. Time is passed in.
class WatchedFile {
public:
    static constexpr qint64 kQuietMs = 2000;
    static constexpr qint64 kMaxReadPerPoll = 4 * 1024 * 1024;
    static constexpr qsizetype kSeenBytes = 256;
    static constexpr qsizetype kHeadBytes = 64;
    static constexpr qint64 kResumeLimit = 1LL << 30;

    explicit WatchedFile(QString path);
    const QString& path() const { return path_; }
    QString claimedPath() const { return path_ + QStringLiteral(".reading"); }
    QString resumePath() const { return path_ + QStringLiteral(".resume"); }
    bool claimed() const { return claimed_; }

    /// Asked before a file is claimed or read: a non-empty answer (why) leaves it alone.
    void setGuard(std::function<QString(const QString& path)> guard) { guard_ = std::move(guard); }

    /// One look: claims a file when none is claimed, returns the bytes added since the last look.
    QByteArray poll(qint64 nowMs);
    /// While off (stopping), no new file is claimed; the claimed one is still read.
    void setClaiming(bool on) { claiming_ = on; }

    /// Bytes poll() has handed over so far.
    qint64 position() const { return position_; }
    /// Every record in the first `position` bytes handed over is printed: a later run never
    /// hands them over again.
    void commit(qint64 position);
    /// Handed over and not yet committed.
    const QByteArray& unprinted() const { return unprinted_; }

    /// Error lines since the last call; the same trouble is told once until it clears.
    QStringList takeErrors();

private:
    void fail(const QString& error);
    void failClaimed(const QString& why);
    void ok() { lastError_.clear(); }
    void hand(QByteArray* out, const QByteArray& bytes, bool fromClaimed);
    bool save();
    void load(QByteArray* out);
    void dropClaim();

    QString path_;
    std::function<QString(const QString&)> guard_;
    bool claimed_ = false;
    bool claiming_ = true;
    qint64 offset_ = 0;
    qint64 lastGrowth_ = 0;
    bool lineEnded_ = true;    ///< the last byte handed over was a CR or LF (or none was)
    bool identified_ = false;  ///< dev_ and ino_ hold the claimed file's identity
    quint64 dev_ = 0, ino_ = 0;
    QByteArray seen_;  ///< the last bytes read, to tell a rewritten file from a grown one
    QByteArray head_;  ///< the claimed file's first bytes, part of its identity
    bool loaded_ = false;
    qint64 position_ = 0;
    qint64 committed_ = 0;
    QByteArray unprinted_;         ///< the handed-over bytes after committed_
    qint64 claimedUnprinted_ = 0;  ///< how many of unprinted_'s last bytes are the claimed file's
    qint64 resumeOffset_ = -1;     ///< from the resume state: where the claimed file goes on
    quint64 resumeDev_ = 0, resumeIno_ = 0;
    QByteArray resumeHead_;
    QString lastError_;
    QStringList errors_;
};

}  // namespace varnook
