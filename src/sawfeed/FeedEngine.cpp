/*
 * Turns received bytes into a queue of print jobs. receive, poll and finish drive the splitter,
 * and takeSplit passes each record it yields to processRecord. There a record becomes a reprint or
 * key job, joins the unfinished page in pending_, goes to the offcut sender, or leaves a line in
 * errors_. The host drains the results through takeJob and takeErrors.
 */
#include "sawfeed/FeedEngine.h"

#include <utility>

#include "sawfeed/LabelPrinterJob.h"

namespace varnook {

void FeedEngine::receive(const QByteArray& bytes, qint64 nowMs) {
    splitter_.append(bytes, nowMs);
    takeSplit();
}

void FeedEngine::poll(qint64 nowMs) {
    splitter_.poll(nowMs);
    takeSplit();
}

// The flushed tail goes through processRecord first, so it can still complete a page. Whatever
// remains in pending_ then becomes a page with fewer records than labelsPerPage.
void FeedEngine::finish() {
    splitter_.flush();
    takeSplit();
    if (!pending_.isEmpty()) {
        FeedJob job;
        job.kind = FeedJob::Kind::Page;
        job.records = pending_;
        job.lastIn = pending_.back();
        jobs_.push_back(std::move(job));
        pending_.clear();
    }
}

void FeedEngine::takeSplit() {
    errors_ += splitter_.takeErrors();
    for (const SplitRecord& record : splitter_.takeRecords()) processRecord(record);
}

bool FeedEngine::takeReprint(const QString& record) {
    const QString text = record.trimmed();
    const QString& prefix = method_.reprintPrefix;
    // The size test comes first because it makes the read at prefix.size() valid. With prefix
    // "RP", the record "rp, a12" matches and gives the key "A12", while "RPX,A12" has no comma
    // right after the prefix and is left to the data method.
    if (prefix.isEmpty() || text.size() <= prefix.size() ||
        text.at(prefix.size()) != QLatin1Char(',') || !text.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    const QString key = text.mid(prefix.size() + 1).trimmed().toUpper();
    // "RP," is still a reprint request, so true is returned after the error line; false would let
    // the record go on to be handled as label data.
    if (key.isEmpty()) {
        errors_.append(QStringLiteral("Record %1 dropped: it names no key to print again")
                           .arg(recordForMessage(text)));
        return true;
    }
    FeedJob job;
    job.kind = FeedJob::Kind::Key;
    job.key = key;
    job.lastIn = text;
    job.reprint = true;
    jobs_.push_back(std::move(job));
    return true;
}

void FeedEngine::processRecord(const SplitRecord& split) {
    QString text = split.text;
    // A reprint names only a key, so it is often shorter than the records the length rules drop.
    if (!split.labelJob && takeReprint(text)) return;
    // The length is that of the untrimmed text, and for a label job that of the whole raw job. A
    // limit of 10 drops 10 characters and lets 11 through; a limit of 0 drops only empty text.
    if (text.size() <= method_.passOverLength) {
        errors_.append(QStringLiteral("Record %1 passed over: %2 characters or fewer")
                           .arg(recordForMessage(text))
                           .arg(method_.passOverLength));
        return;
    }
    if (split.labelJob) {
        const QString data = labelJobFieldData(text);
        if (data.isEmpty()) {
            errors_.append(
                QStringLiteral(
                    "Label-printer job %1 dropped: it holds no field data (\"^FD\" to \"^FS\")")
                    .arg(recordForMessage(text)));
            return;
        }
        // The offcut test reads the extracted field data, but the sender receives the raw job
        // text. The record ends here whether or not sending worked, so an offcut label never joins
        // a page or makes a job.
        if (isOffcutLabel(data)) {
            const QString error =
                offcut_ ? offcut_(text)
                        : QStringLiteral("Offcut label not sent: no label printer port");
            if (!error.isEmpty())
                errors_.append(QStringLiteral("%1 (label %2)").arg(error, recordForMessage(data)));
            return;
        }
        text = data;
    }
    // Line ends inside a job's field data become spaces, as record separators do.
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    text = text.trimmed();

    // A label job can be recognised as a reprint only now, when text holds its field data instead
    // of the raw job.
    if (split.labelJob && takeReprint(text)) return;

    switch (method_.dataMethod) {
        case 1: {
            // The length is taken after trimming: with a minimum of 3, "ABC" is dropped and "ABCD"
            // kept. A label job is exempt and only has to be non-empty.
            if (text.isEmpty() || (text.size() <= method_.minRecordLength && !split.labelJob)) {
                errors_.append(QStringLiteral("Record %1 dropped: %2 characters or fewer")
                                   .arg(recordForMessage(text))
                                   .arg(method_.minRecordLength));
                return;
            }
            pending_.append(text);
            // A setting of 0 or less counts as 1, which makes every accepted record its own page.
            const int perPage = std::max(1, method_.labelsPerPage);
            if (pending_.size() >= perPage) {
                FeedJob job;
                job.kind = FeedJob::Kind::Page;
                job.records = pending_;
                job.lastIn = text;
                jobs_.push_back(std::move(job));
                pending_.clear();
            }
            break;
        }
        case 2:
        case 3: {
            // Methods 2 and 3 are handled alike here: one record makes one key job, and pending_
            // is not touched.
            const QString key = indexKey(text, method_.dataFieldNumber);
            if (key.isEmpty()) {
                errors_.append(QStringLiteral("Record %1 dropped: its field %2 holds no key")
                                   .arg(recordForMessage(text))
                                   .arg(method_.dataFieldNumber));
                return;
            }
            FeedJob job;
            job.kind = FeedJob::Kind::Key;
            job.key = key;
            job.lastIn = key;
            jobs_.push_back(std::move(job));
            break;
        }
        default:
            errors_.append(QStringLiteral("Record %1 dropped: the data method is %2, not 1, 2 or 3")
                               .arg(recordForMessage(text))
                               .arg(method_.dataMethod));
            break;
    }
}

QString FeedEngine::indexKey(const QString& record, int fieldNumber) {
    QString field;
    if (fieldNumber <= 0) {
        field = record;
    } else {
        const QStringList fields = record.split(QLatin1Char(','));
        // A number beyond the last field is clamped: field 5 of "A,B,C" becomes index 2, "C".
        field = fields.value(std::min<qsizetype>(fieldNumber, fields.size()) - 1);
    }
    QString key = field.trimmed().toUpper();
    // "7@ab12#3" is upper-cased, cut after the "@" to "AB12#3", then before the "#" to "AB12". A
    // mark in first position is kept as part of the key, and the "#" position is counted in what
    // the first cut left.
    const qsizetype at = key.indexOf(QLatin1Char('@'));
    if (at >= 1) key = key.mid(at + 1);
    const qsizetype hash = key.indexOf(QLatin1Char('#'));
    if (hash >= 1) key = key.left(hash);
    return key;
}

// Requires hasJob() to be true, since front() on an empty deque is undefined.
FeedJob FeedEngine::takeJob() {
    FeedJob job = std::move(jobs_.front());
    jobs_.pop_front();
    return job;
}

QString FeedEngine::jobText(const FeedJob& job) {
    if (job.kind == FeedJob::Kind::Key)
        return (job.reprint ? QStringLiteral("reprint of key %1") : QStringLiteral("key %1"))
            .arg(job.key);
    // Two records read "2 records: A | B". The plural ending and the record texts are filled in by
    // one arg call, so a "%1" inside a record is not taken for a placeholder.
    return QStringLiteral("%1 record%2: %3")
        .arg(job.records.size())
        .arg(job.records.size() == 1 ? "" : "s", job.records.join(QStringLiteral(" | ")));
}

// Queued jobs come before pending_ because their records arrived earlier. A reprint is listed like
// any other key job.
QStringList FeedEngine::waitingRecords() const {
    QStringList out;
    for (const FeedJob& job : jobs_) {
        if (job.kind == FeedJob::Kind::Key)
            out.append(QStringLiteral("key %1").arg(job.key));
        else
            out += job.records;
    }
    out += pending_;
    return out;
}

QStringList FeedEngine::takeErrors() {
    // The exchange leaves errors_ empty, so each line is handed out once.
    return std::exchange(errors_, {});
}

}  // namespace varnook
