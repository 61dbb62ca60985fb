#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace varnook {

/// One label a job drew, as the print journal keeps it.
struct JournalLabel {
    int row = 0;     ///< the job's table row (from 0)
    int page = 0;    ///< from 0, within the job
    int place = 0;   ///< the label's place on the sheet, from 0
    int copies = 1;  ///< labels its record printed in the job (its quantity field), each recorded
    /// The record's index key (unique ID, else program name) and every field of it, field 1
    /// first. A job leaves them empty: the journal reads them from the job's table row when it
    /// writes, so the job's thread does not copy them.
    QString key;
    QStringList fields;
    /// Its barcodes read back (verification on): "read at 203 dpi", "BAR1 not read at 203 dpi";
    /// empty when none was read.
    QString verify;
};

/// What a job tells the print journal. The job calls pageDrawn on its own thread; whoever hands
/// pages to the output calls pageOut just before a page goes and jobEnded at the end. A job's
/// labels are written when its output is complete (a long job's also as it goes); none of the
/// calls waits for a slow or broken journal.
class JobJournal {
public:
    virtual ~JobJournal() = default;
    /// The labels of a finished page (the job's thread).
    virtual void pageDrawn(int page, std::vector<JournalLabel> labels) = 0;
    /// The page is about to be handed to the printer or file.
    virtual void pageOut(int page) = 0;
    /// The job's output is complete (error empty: its labels are recorded) or failed with error
    /// (what was not written yet is dropped: it was not printed); pagesOut pages went out.
    virtual void jobEnded(int pagesOut, const QString& error) = 0;
};

/// The field whose text is a record's index key in the journal: the program name for labels that
/// index by it (data method 3), else the unique ID when the label names that field, else the
/// program name.
inline int journalKeyField(int dataMethod, int uniqueIdField, int programField) {
    return dataMethod == 3 || uniqueIdField <= 0 ? programField : uniqueIdField;
}

}  // namespace varnook
