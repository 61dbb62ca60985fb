/*
 * Adapts a PartTable to Qt's model calls without copying it, so reads and edits go straight to the
 * referenced table, which must outlive the model. The check box takes grid column 0 and field
 * numbers start at 1, so a grid column passes unchanged as a field number. Edits through setData
 * announce themselves; after a change made directly on the table, reload tells the views.
 */
#include "partdata/PartTableModel.h"

#include <QBrush>
#include <QColor>

#include "base/Numbers.h"

namespace varnook {

PartTableModel::PartTableModel(PartTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {}

int PartTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.rowCount();
}

int PartTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.fieldCount() + 1;
}

QVariant PartTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row();
    const int column = index.column();
    // Tested before the check box column is split off, so the highlight covers that cell too.
    if (role == Qt::BackgroundRole && row == highlighted_) return QBrush(QColor(255, 255, 0));
    if (column == 0) {
        if (role == Qt::CheckStateRole) return table_.isMarked(row) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return table_.field(row, column);
        case Qt::ForegroundRole:
            return table_.isKeyField(column) ? QBrush(QColor(0, 0, 255)) : QVariant();
        default:
            return {};
    }
}

bool PartTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) return false;
    if (index.column() == 0 && role == Qt::CheckStateRole) {
        // A partially checked value counts as unmarked.
        const bool on = value.toInt() == Qt::Checked;
        table_.setMarked(index.row(), on);
        emit dataChanged(index, index, {Qt::CheckStateRole});
        emit marksChanged();
        return true;
    }
    if (index.column() > 0 && role == Qt::EditRole) {
        table_.setField(index.row(), index.column(), value.toString().trimmed());
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
        return true;
    }
    return false;
}

QVariant PartTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    return section == 0 ? QString() : table_.fieldName(section);
}

Qt::ItemFlags PartTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void PartTableModel::reload() {
    beginResetModel();
    // Cleared inside the reset, because the old number may denote another row, or none,
    // afterwards.
    highlighted_ = -1;
    endResetModel();
}

void PartTableModel::setHighlightedRow(int row) {
    const int old = highlighted_;
    // An out-of-range row becomes -1, so the new row needs no further range check below.
    highlighted_ = (row >= 0 && row < table_.rowCount()) ? row : -1;
    const int last = columnCount() - 1;
    // The table may have shrunk since the old row was set, so its range is checked again before an
    // index is made.
    if (old >= 0 && old < rowCount()) emit dataChanged(index(old, 0), index(old, last));
    if (highlighted_ >= 0) emit dataChanged(index(highlighted_, 0), index(highlighted_, last));
}

}  // namespace varnook
