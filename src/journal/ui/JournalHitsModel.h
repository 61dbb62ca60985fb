#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "journal/JournalStore.h"

namespace varnook {

/// The labels a journal search found, one row each, newest first: when, the record, its key,
/// the label, the job and its sheet, where it went and who printed it.
class JournalHitsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kPrinted, kRecord, kKey, kLabel, kJob, kSheet, kTarget, kBy, kNote, kColumns };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const std::vector<JournalEntry>& entries() const { return entries_; }
    const JournalEntry& entry(int row) const { return entries_[static_cast<size_t>(row)]; }
    /// Replaces every row.
    void setEntries(std::vector<JournalEntry> entries);

private:
    std::vector<JournalEntry> entries_;
};

/// A record as one line: its non-empty fields, separated by commas.
QString journalRecordText(const QStringList& fields);

}  // namespace varnook
