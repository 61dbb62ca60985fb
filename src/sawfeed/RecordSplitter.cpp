#include "sawfeed/RecordSplitter.h"

#include <utility>

#include "base/TextCodec.h"

namespace varnook {

namespace {

bool endsWith(const QByteArray& text, char a, char b, char c) {
    const qsizetype n = text.size();
    return n >= 3 && text[n - 3] == a && text[n - 2] == b && text[n - 1] == c;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0';
}

// NUL bytes count as blank too, and so does an empty text.
bool isBlank(const QByteArray& text) {
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\0') return false;
    return true;
}

}  // namespace

QString recordForMessage(const QString& text) {
    constexpr qsizetype kShown = 60;
    QString shown = text.left(kShown + 1);
    for (QChar& c : shown)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    shown = shown.trimmed();
    if (shown.size() > kShown || text.size() > kShown + 1)
        shown = shown.left(kShown) + QStringLiteral("...");
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

void RecordSplitter::append(const QByteArray& bytes, qint64 nowMs) {
    if (bytes.isEmpty()) return;
    // Bytes after a pause are never joined to the tail before it, however late the poll came.
    poll(nowMs);
    lastInput_ = nowMs;
    for (const char c : bytes) take(c);
}

void RecordSplitter::take(char c) {
    if (inJob_ && atJobLine_) {
        // A job's next line: label-printer commands go on the job; anything else is an ordinary
        // record, and the job, which never got its "^XZ", ends at the line end before it.
        if (isSpace(c)) {
            if (!discarding_) {
                tail_.append(c);
                if (tail_.size() > maxTail_) overflow();
            }
            return;
        }
        atJobLine_ = false;
        if (c != '^' && c != '~') {
            if (discarding_) {
                discarding_ = false;  // named when it overflowed
                inJob_ = false;
            } else {
                tail_.truncate(jobLineEnd_);
                dropJob();
            }
        }
    }
    if (discarding_) {
        // The rest of an overlong record is dropped up to its end.
        // A "^XA" in it starts a job of its own.
        const bool jobStarts = last2_[0] == '^' && last2_[1] == 'X' && c == 'A';
        bool end = false;
        if (!inJob_)
            end = c == '\r' || c == '\n';
        else if (c == '\r' || c == '\n')
            atJobLine_ = true;
        else
            end = last2_[0] == '^' && last2_[1] == 'X' && c == 'Z';
        last2_[0] = last2_[1];
        last2_[1] = c;
        if (end || jobStarts) {
            discarding_ = false;
            inJob_ = jobStarts;
            atJobLine_ = false;
            last2_[0] = last2_[1] = 0;
            if (jobStarts) tail_ = QByteArrayLiteral("^XA");
        }
        return;
    }
    if (!inJob_ && (c == '\r' || c == '\n')) {
        endRecord(false);
        return;
    }
    if (inJob_ && (c == '\r' || c == '\n')) {
        jobLineEnd_ = tail_.size();
        atJobLine_ = true;
    }
    tail_.append(c);
    if (!inJob_) {
        if (c == 'A' && endsWith(tail_, '^', 'X', 'A')) {
            // A label-printer job starts: the text before it on the line is a record of its own.
            tail_.chop(3);
            endRecord(false);
            tail_ = QByteArrayLiteral("^XA");
            inJob_ = true;
            atJobLine_ = false;
        }
    } else if (c == 'Z' && endsWith(tail_, '^', 'X', 'Z')) {
        endRecord(true);
        inJob_ = false;
        return;
    } else if (c == 'A' && endsWith(tail_, '^', 'X', 'A')) {
        // A new job starts before this one got its "^XZ".
        tail_.chop(3);
        dropJob();
        tail_ = QByteArrayLiteral("^XA");
        inJob_ = true;
    }
    if (tail_.size() > maxTail_) overflow();
}

void RecordSplitter::dropJob() {
    errors_.append(QStringLiteral("Label-printer job %1 without \"^XZ\" dropped")
                       .arg(recordForMessage(decodeText(tail_.left(256)))));
    tail_.clear();
    if (tail_.capacity() > 4 * 1024) tail_.squeeze();
    inJob_ = false;
    atJobLine_ = false;
}

void RecordSplitter::overflow() {
    const QString size = maxTail_ % 1024 == 0 ? QStringLiteral("%1 KB").arg(maxTail_ / 1024)
                                              : QStringLiteral("%1 bytes").arg(maxTail_);
    const QString name = recordForMessage(decodeText(tail_.left(256)));
    errors_.append(
        inJob_
            ? QStringLiteral("Label-printer job %1 over %2 without \"^XZ\" dropped").arg(name, size)
            : QStringLiteral("Record %1 over %2 without a record end dropped").arg(name, size));
    const qsizetype n = tail_.size();
    last2_[0] = n >= 2 ? tail_[n - 2] : 0;
    last2_[1] = n >= 1 ? tail_[n - 1] : 0;
    tail_.clear();
    tail_.squeeze();
    discarding_ = true;
}

void RecordSplitter::endRecord(bool labelJob) {
    if (!tail_.isEmpty() && !isBlank(tail_)) records_.push_back({decodeText(tail_), labelJob});
    tail_.clear();
    if (tail_.capacity() > 4 * 1024) tail_.squeeze();  // one long record does not keep its room
}

void RecordSplitter::poll(qint64 nowMs) {
    if (nowMs - lastInput_ >= quietMs_) flush();  // also a fresh start after an overlong record
}

void RecordSplitter::flush() {
    if (discarding_) {
        discarding_ = false;  // named when it overflowed
        tail_.clear();
    } else if (inJob_) {
        if (atJobLine_) tail_.truncate(jobLineEnd_);
        dropJob();
    } else {
        endRecord(false);
    }
    inJob_ = false;
    atJobLine_ = false;
    last2_[0] = last2_[1] = 0;
}

std::vector<SplitRecord> RecordSplitter::takeRecords() {
    return std::exchange(records_, {});
}

QStringList RecordSplitter::takeErrors() {
    return std::exchange(errors_, {});
}

}  // namespace varnook
