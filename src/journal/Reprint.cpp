/*
 * Turns stored journal entries back into print jobs: entries are grouped by label content and
 * field names, and the rows of a group are rebuilt as a marked table. reprintJobs makes those
 * jobs, and reprintInput lays one over the settings of the current run. lastLabelJobOfKey chains
 * the pieces for a single key: it opens the journal through lookupPlace, finds the label, builds
 * its job and puts the configured journal name back into an error. Errors travel as text, and an
 * empty text means success.
 */
#include "journal/Reprint.h"

#include <QRegularExpression>
#include <map>

#include "base/Paths.h"
#include "journal/PgConnection.h"
#include "labeldoc/LabelFile.h"
#include "labeldoc/LabelSettings.h"

namespace varnook {

ReprintSet reprintJobs(JournalStore& store, const std::vector<JournalEntry>& entries) {
    return reprintJobs(
        [&store](qint64 labelFile, QByteArray& content) {
            return store.labelContent(labelFile, content);
        },
        entries);
}

ReprintSet reprintJobs(const std::function<QString(qint64, QByteArray&)>& labelContent,
                       const std::vector<JournalEntry>& entries) {
    ReprintSet set;
    // One job per label content and field set, in the order of their first label.
    std::map<std::pair<qint64, QStringList>, size_t> jobOf;
    std::vector<std::vector<QStringList>> rows;
    for (const JournalEntry& e : entries) {
        // Entries with content and names (7, AB), (9, AB), (7, AB) give two jobs: the first and
        // third share job 0, the second is job 1. The same content under other field names is a
        // job of its own, since a table holds one set of names.
        const auto key = std::make_pair(e.labelFile, e.fieldNames);
        auto it = jobOf.find(key);
        if (it == jobOf.end()) {
            QByteArray content;
            // One content that cannot be read or parsed fails the whole set: the jobs built so far
            // are dropped, so a caller gets a complete set or none.
            if (QString error = labelContent(e.labelFile, content); !error.isEmpty()) {
                set.error = error;
                set.jobs.clear();
                return set;
            }
            LabelFileResult label = parseLabelFile(
                content, QStringLiteral("%1 (as label %2 printed)").arg(e.labelPath).arg(e.id));
            if (!label.ok()) {
                set.error = label.error;
                set.jobs.clear();
                return set;
            }
            ReprintJob job;
            job.label = std::move(label.document);
            job.labelPath = e.labelPath;
            job.dataName = e.dataName;
            it = jobOf.emplace(key, set.jobs.size()).first;
            set.jobs.push_back(std::move(job));
            rows.emplace_back();
        }
        set.jobs[it->second].originals.push_back(e.id);
        rows[it->second].push_back(e.fields);
    }
    for (size_t j = 0; j < set.jobs.size(); ++j) {
        ReprintJob& job = set.jobs[j];
        // The table is as wide as its longest row or its list of names: rows of 3 and 5 fields
        // with 4 names give 5 columns.
        int fields = 0;
        for (const QStringList& r : rows[j]) fields = std::max(fields, static_cast<int>(r.size()));
        for (const auto& [key, index] : jobOf)
            if (index == j) fields = std::max(fields, static_cast<int>(key.second.size()));
        job.table = std::make_shared<PartTable>();
        job.table->fill(rows[j], fields);
        for (const auto& [key, index] : jobOf)
            if (index == j) job.table->setFieldNames(key.second);
        job.table->setAllMarked(true);
    }
    return set;
}

PrintJobInput reprintInput(const ReprintJob& job, PrintJobInput base) {
    base.label = job.label;
    base.labelSettings = readLabelSettings(job.label);
    base.labelSettings.quantityField = 0;  // one label for each label lost
    std::vector<int> keys;
    for (int k = 1; k <= kKeyFieldCount; ++k)
        if (base.labelSettings.keyFields[static_cast<size_t>(k)] > 0)
            keys.push_back(base.labelSettings.keyFields[static_cast<size_t>(k)]);
    // The table is shared with job, so this changes the job's own table although job is const.
    job.table->setKeyFields(keys);
    base.table = job.table;
    base.key.clear();
    base.keyCaseBlind = false;
    base.dataMethod = 0;  // every row, in order
    base.labelName = fileNameOf(job.labelPath);
    base.pictureFolder = folderOf(job.labelPath);
    base.dataName = job.dataName;
    // Cleared so that these labels are not recorded through a record that came with base; a caller
    // that wants them recorded sets its own afterwards.
    base.journal.reset();
    return base;
}

QString lastLabelOfKey(JournalStore& store, const QString& key, JournalEntry& entry) {
    std::vector<JournalEntry> found;
    JournalQuery query;
    query.key = key;
    query.limit = 1;
    if (QString error = store.search(query, found); !error.isEmpty()) return error;
    if (found.empty()) return QStringLiteral("No label of key %1 in the print journal").arg(key);
    entry = found.front();
    return {};
}

JournalPlace lookupPlace(const JournalPlace& place) {
    JournalPlace quick = place;
    if (quick.postgres()) {
        // A URL becomes keywords first; one that cannot be read is left for the open to refuse.
        QString why;
        if (const QString keywords = pgKeywordString(place.connection, &why); why.isEmpty())
            quick.connection = keywords;
        // libpq takes the last of a keyword given twice. tcp_user_timeout ends a connection
        // whose server went away in the middle of the look-up.
        quick.connection += QStringLiteral(" connect_timeout=%1 tcp_user_timeout=%2")
                                .arg(kLookupTimeoutSeconds)
                                .arg(kLookupStatementMs);
        static const QRegularExpression options(QStringLiteral(R"((^|\s)options\s*=)"),
                                                QRegularExpression::CaseInsensitiveOption);
        // Options already in the string are kept as they are, because a second options would
        // replace them; the statement limit is then not added.
        if (!quick.connection.contains(options))
            quick.connection +=
                QStringLiteral(" options='-c statement_timeout=%1'").arg(kLookupStatementMs);
    }
    return quick;
}

QString lookupError(QString error, const JournalPlace& place) {
    return error.replace(lookupPlace(place).name(), place.name());
}

ReprintSet lastLabelJobOfKey(const JournalPlace& place, const QString& key,
                             const std::function<bool(int)>& labelsWritten) {
    ReprintSet set;
    JournalStore store;
    JournalEntry last;
    // Connected first: a server that is down is told at once, without waiting for the writer.
    if (set.error = store.open(lookupPlace(place)); set.error.isEmpty()) {
        // The answer is not looked at: if the wait runs out, the search goes on with what is
        // written so far.
        if (labelsWritten) labelsWritten(kLookupWriterWaitMs);
        set.error = lastLabelOfKey(store, key, last);
    }
    if (set.error.isEmpty()) set = reprintJobs(store, {last});
    set.error = lookupError(set.error, place);  // the journal as the settings name it
    return set;
}

}  // namespace varnook
