#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "journal/JournalStore.h"
#include "labeldoc/LabelDocument.h"
#include "partdata/PartTable.h"
#include "printing/PrintJob.h"

namespace varnook {

/// Labels of the journal to print again with one label as it was printed: its content as the
/// journal keeps it and one marked row per label, each with the record's fields as printed.
struct ReprintJob {
    LabelDocument label;
    QString labelPath;  ///< where the label was when it printed
    QString dataName;
    std::shared_ptr<PartTable> table;
    std::vector<qint64> originals;  ///< the journal id of each row's label
};

struct ReprintSet {
    std::vector<ReprintJob> jobs;
    QString error;  ///< names the journal or the label content that could not be read
};

/// The jobs that print entries again: one per stored label content and field set, each job's rows
/// in the order the entries are given.
ReprintSet reprintJobs(JournalStore& store, const std::vector<JournalEntry>& entries);
/// The same with the label contents from content (the stored content of an id, or an error line).
ReprintSet reprintJobs(const std::function<QString(qint64 labelFile, QByteArray& content)>& content,
                       const std::vector<JournalEntry>& entries);

/// The print job of a reprint: base gives what a job of this run takes from the settings
/// (preferences, machine fields, CNC folder, offset); the label, its settings and the rows come
/// from the journal. Each row prints one label (a quantity field counted when it first printed),
/// at the sheet's places from the first on.
PrintJobInput reprintInput(const ReprintJob& job, PrintJobInput base);

/// The label a saw's reprint record asks for: the newest of that key, or an error line.
QString lastLabelOfKey(JournalStore& store, const QString& key, JournalEntry& entry);

/// The journal for a short look-up that cannot wait long (a reprint at the saw, the label a window
/// shows): a PostgreSQL server that does not answer counts as down after kLookupTimeoutSeconds
/// (libpq's shortest connect_timeout), whatever the connection string says, and a statement after
/// kLookupStatementMs. Its name() differs: lookupError gives an error line of it as the place
/// names it.
JournalPlace lookupPlace(const JournalPlace& place);
QString lookupError(QString error, const JournalPlace& place);

/// The same from a connection of its own, for any thread: the reprint job of the key's last label,
/// or the error line, through lookupPlace. Once connected, labelsWritten (when given) waits up to
/// kLookupWriterWaitMs for the labels this run handed to its journal's writer, so a label printed
/// a moment ago is found.
ReprintSet lastLabelJobOfKey(const JournalPlace& place, const QString& key,
                             const std::function<bool(int timeoutMs)>& labelsWritten = {});
constexpr int kLookupTimeoutSeconds = 2;
constexpr int kLookupStatementMs = 3000;
constexpr int kLookupWriterWaitMs = 2000;

}  // namespace varnook
