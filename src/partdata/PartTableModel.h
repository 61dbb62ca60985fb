#pragma once

#include <QAbstractTableModel>

#include "partdata/PartTable.h"

namespace varnook {

/// The grid's view of the part table: column 0 is the print mark (a check box), column k the
/// data field k; headers are the field names; key-field columns are blue.
class PartTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PartTableModel(PartTable& table, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /// Call after the table was replaced or its names changed.
    void reload();
    /// Paints one row yellow (-1: none).
    void setHighlightedRow(int row);
    int highlightedRow() const { return highlighted_; }

signals:
    void marksChanged();

private:
    PartTable& table_;
    int highlighted_ = -1;
};

}  // namespace varnook
