/*
 * Presents a vector of programs to Qt's table views. Cell texts come from ProgramRow::column,
 * which counts from 1 where the model counts from 0. The type and the count can be edited, and
 * flags and setData must agree on that. Edits go through setData, a new list through setRows, and
 * each tells the views.
 */
#include "partdata/ui/ProgramListModel.h"

namespace varnook {

int ProgramListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ProgramListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kProgramListColumns;
}

QVariant ProgramListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const ProgramRow& row = rows_[static_cast<size_t>(index.row())];
    if (role == Qt::DisplayRole) return row.column(index.column() + 1);
    if (role == Qt::EditRole) {
        // The type is edited as its number, which TypeDelegate uses as the position in its list.
        if (index.column() == 0) return static_cast<int>(row.type);
        return row.column(index.column() + 1);
    }
    return {};
}

bool ProgramListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.row() >= rowCount()) return false;
    ProgramRow& row = rows_[static_cast<size_t>(index.row())];
    if (index.column() == 0) {
        const int type = value.toInt();
        // A number without a type text, such as -1 from a list with nothing chosen, is refused and
        // the row stays unchanged.
        if (type < 0 || type >= programTypeTexts().size()) return false;
        row.type = static_cast<ProgramType>(type);
    } else if (index.column() == 1) {
        row.count = value.toString();
    } else {
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

QVariant ProgramListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return programListHeaders().value(section);
    return section + 1;
}

Qt::ItemFlags ProgramListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() <= 1) f |= Qt::ItemIsEditable;
    return f;
}

void ProgramListModel::setRows(std::vector<ProgramRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

}  // namespace varnook
