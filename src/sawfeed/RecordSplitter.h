#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace varnook {

/// One record cut from the saw's stream.
struct SplitRecord {
    QString text;           ///< the record without its end; a label-printer job from "^XA" to "^XZ"
    bool labelJob = false;  ///< a label-printer job (its line ends kept)
};

/// A record as an error line names it: its start in quotes, line ends shown as spaces.
QString recordForMessage(const QString& text);

/// Cuts the saw's byte stream into records as the bytes arrive: a record ends at every CR or LF,
/// except inside a label-printer job, which runs from "^XA" to the next "^XZ" across line ends
/// (text after the "^XZ" starts a new record). A job that has not got its "^XZ" when a line
/// starts with something other than a label-printer command ("^" or "~"), when a new "^XA" comes
/// or when the quiet time ends is dropped with an error line; that line is an ordinary record.
/// An unterminated tail waits for the rest and is taken alone once no input came for the quiet
/// time; input that comes after such a pause never joins the tail before it. A tail longer than
/// maxTail without a record end is dropped with an error line, and so is the rest of it up to its
/// end. Time is passed in (milliseconds from any origin), so the waits are tested without sleeping.
class RecordSplitter {
public:
    static constexpr qsizetype kMaxTail = 64 * 1024;
    static constexpr qint64 kDefaultQuietMs = 1000;

    /// maxTail: the longest tail kept (smaller in the fuzzer, so it reaches the limit).
    explicit RecordSplitter(qsizetype maxTail = kMaxTail) : maxTail_(maxTail) {}

    /// How long the line must be quiet before an unterminated tail is taken alone (at least 1 ms).
    void setQuietMs(qint64 ms) { quietMs_ = std::max<qint64>(1, ms); }
    qint64 quietMs() const { return quietMs_; }

    /// Adds received bytes; complete records become available through takeRecords().
    void append(const QByteArray& bytes, qint64 nowMs);
    /// Takes the waiting tail alone once no input came for the quiet time.
    void poll(qint64 nowMs);
    /// Takes the waiting tail now (the feed is stopping).
    void flush();

    std::vector<SplitRecord> takeRecords();
    QStringList takeErrors();
    bool hasTail() const { return !tail_.isEmpty(); }
    qsizetype tailSize() const { return tail_.size(); }

private:
    void take(char c);
    void endRecord(bool labelJob);
    void dropJob();
    void overflow();

    qsizetype maxTail_;
    qint64 quietMs_ = kDefaultQuietMs;
    QByteArray tail_;
    bool inJob_ = false;
    bool atJobLine_ =
        false;  ///< in a job, past a line end: its next line decides whether it goes on
    qsizetype jobLineEnd_ = 0;  ///< where that line end stands in the tail
    bool discarding_ = false;   ///< dropping the rest of an overlong record
    char last2_[2] = {0, 0};    ///< the two bytes before, while discarding
    qint64 lastInput_ = 0;
    std::vector<SplitRecord> records_;
    QStringList errors_;
};

}  // namespace varnook
