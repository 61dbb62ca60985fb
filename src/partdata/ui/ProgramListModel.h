#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "partdata/ProgramList.h"

namespace varnook {

/// The program list as the grid `PrgList` shows it: columns 1 to 9 of each program, the type as
/// its item text (edited through a list of the items), the count as text.
class ProgramListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const std::vector<ProgramRow>& rows() const { return rows_; }
    /// Replaces every row.
    void setRows(std::vector<ProgramRow> rows);
    /// Changes the rows in place (the commands); the view is told that every cell may differ.
    template <typename Change>
    void change(Change change) {
        change(rows_);
        if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, 1));
    }

private:
    std::vector<ProgramRow> rows_;
};

}  // namespace varnook
