#pragma once

#include <vector>

#include <QString>
#include <QStringList>

namespace varnook {

/// The part data table: one row per part record, each with a print mark ("1" print, "0" skip)
/// and its data fields numbered from 1, plus a field name per column.
class PartTable {
public:
    int rowCount() const { return static_cast<int>(rows_.size()); }
    /// Number of data fields per row (the grid shows one more column, the print mark).
    int fieldCount() const { return fieldCount_; }

    /// Replaces the contents: every row gets fieldCount fields (missing ones empty, extra ones
    /// dropped) and the print mark "1".
    void fill(const std::vector<QStringList>& records, int fieldCount);
    void clear();

    /// Field k (from 1) of row r (from 0); empty outside the table.
    QString field(int row, int k) const;
    void setField(int row, int k, const QString& text);

    QString mark(int row) const;
    void setMark(int row, const QString& mark);
    void setAllMarks(const QString& mark);
    /// Rows whose print mark is a number greater than 0.
    int countMarked() const;

    QString fieldName(int k) const;
    void setFieldNames(const QStringList& names);  ///< names[k - 1] for field k
    bool isKeyField(int k) const;
    void setKeyFields(const std::vector<int>& fieldNumbers);

private:
    struct Row {
        QString mark;
        QStringList fields;
    };
    std::vector<Row> rows_;
    int fieldCount_ = 0;
    QStringList fieldNames_;
    std::vector<int> keyFields_;
};

}  // namespace varnook
