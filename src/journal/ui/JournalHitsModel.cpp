/*
 * Presents the entries of a journal search as a read-only table. setEntries replaces the rows in
 * one reset, and data formats a cell from its entry when the view asks for it, so no text is
 * stored beside the entries. The tooltip gives the same text as the cell except for the label and
 * the target, where it has the full path or name.
 */
#include "journal/ui/JournalHitsModel.h"

#include <QFileInfo>

namespace varnook {

QString journalRecordText(const QStringList& fields) {
    QStringList shown;
    for (const QString& f : fields) {
        const QString t = f.trimmed();
        // Blank fields leave no gap in the line. A field of 250 characters shows its first 200 and
        // an ellipsis, so one long field does not crowd out the rest.
        if (!t.isEmpty()) shown.append(t.size() > 200 ? t.left(200) + QChar(0x2026) : t);
    }
    return shown.join(QStringLiteral(", "));
}

int JournalHitsModel::rowCount(const QModelIndex& parent) const {
    // The top level is asked for with an invalid parent; a cell given as parent has no children,
    // as a table is not a tree.
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

int JournalHitsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant JournalHitsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const JournalEntry& e = entry(index.row());
    if (role == Qt::TextAlignmentRole && (index.column() == kJob || index.column() == kSheet))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    // Texts are made when a cell is shown, so a search of thousands of labels fills at once.
    switch (index.column()) {
        case kPrinted:
            return e.printed.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case kRecord:
            return journalRecordText(e.fields);
        case kKey:
            return e.key;
        case kLabel:
            return role == Qt::ToolTipRole ? e.labelPath : QFileInfo(e.labelPath).fileName();
        case kJob:
            return e.job;
        case kSheet:
            return tr("%1 / %2").arg(e.page).arg(e.place);
        case kTarget:
            // A target with a slash is taken as a path and shown by its file name, so
            // /out/door.pdf reads door.pdf.
            return role == Qt::ToolTipRole
                       ? e.target
                       : (e.target.contains(QLatin1Char('/')) ? QFileInfo(e.target).fileName()
                                                              : e.target);
        case kBy: {
            // Login op at station saw1 with program window reads op@saw1 (window); an empty
            // station or program drops its part.
            QString by = e.login;
            if (!e.station.isEmpty()) by += QLatin1Char('@') + e.station;
            return e.program.isEmpty() ? by : tr("%1 (%2)").arg(by, e.program);
        }
        case kNote: {
            QStringList notes;
            if (e.reprintOf > 0) notes.append(tr("reprint of %1").arg(e.reprintOf));
            if (!e.jobStatus.isEmpty()) notes.append(e.jobStatus);
            if (!e.verify.isEmpty()) notes.append(e.verify);
            return notes.join(QStringLiteral("; "));
        }
        default:
            return {};
    }
}

QVariant JournalHitsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    switch (section) {
        case kPrinted:
            return tr("Printed");
        case kRecord:
            return tr("Record");
        case kKey:
            return tr("Key");
        case kLabel:
            return tr("Label");
        case kJob:
            return tr("Job");
        case kSheet:
            return tr("Sheet / Place");
        case kTarget:
            return tr("Sent To");
        case kBy:
            return tr("By");
        case kNote:
            return tr("Note");
        default:
            return {};
    }
}

void JournalHitsModel::setEntries(std::vector<JournalEntry> entries) {
    // The reset makes views drop their selection and current row, and references from entry() do
    // not outlive it.
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

}  // namespace varnook
