#pragma once

#include <vector>

#include <QString>
#include <QStringList>

namespace varnook {

/// The part data table: one row per part record, each with a print mark and its data fields
/// numbered from 1, plus a field name per field. Rows keep their fields in one string each, so a
/// shop list of 100,000 parts takes little more memory than its file.
class PartTable {
public:
    int rowCount() const { return static_cast<int>(rows_.size()); }
    /// Number of data fields per row (the grid shows one more column, the print mark).
    int fieldCount() const { return fieldCount_; }

    /// Replaces the contents: every record gets fieldCount fields (missing ones empty, extra ones
    /// dropped), each trimmed, and the print mark set.
    void fill(const std::vector<QStringList>& records, int fieldCount);
    /// Adds one record at the end (same rules as fill); used by loaders that build row by row.
    void appendRow(const QStringList& fields);
    void reserve(int rows) { rows_.reserve(static_cast<size_t>(rows)); }
    void setFieldCount(int fieldCount);
    void clear();

    /// Field k (from 1) of row r (from 0); empty outside the table.
    QString field(int row, int k) const;
    QStringView fieldView(int row, int k) const;
    void setField(int row, int k, const QString& text);
    QStringList fields(int row) const;

    /// The print mark as text: "1" print, "0" skip.
    QString mark(int row) const;
    bool isMarked(int row) const;
    void setMarked(int row, bool marked);
    void setMark(int row, const QString& mark);  ///< marked when the text's number is above 0
    void setAllMarked(bool marked);
    /// CountSelectedRows: rows whose print mark is set.
    int countMarked() const;

    QString fieldName(int k) const;
    void setFieldNames(const QStringList& names);  ///< names[k - 1] for field k
    bool isKeyField(int k) const;
    void setKeyFields(const std::vector<int>& fieldNumbers);

    // Editing.
    /// Inserts an empty, marked row before row (row == rowCount() appends).
    void insertRow(int row);
    void removeRow(int row);
    /// Inserts an empty field before field k (k == fieldCount() + 1 appends); names follow.
    void insertField(int k);
    void removeField(int k);
    /// Sorts rows first..last (inclusive) by field k: numbers as numbers when both cells are
    /// numeric, otherwise text without regard to case; equal keys keep their order.
    void sortRows(int first, int last, int k, bool descending);

    /// FitColumnWidths: widths in characters of the print mark (2) and every field: one more
    /// than the longest of the field name and the field's texts.
    std::vector<int> columnWidths() const;

    /// Bytes the table keeps for its rows (for the memory benchmark).
    size_t memoryBytes() const;

private:
    static constexpr QChar kSeparator = QChar(0x1F);
    struct Row {
        QString text;  ///< fields joined with kSeparator
        bool marked = true;
    };
    static QString joinFields(const QStringList& fields, int count);

    std::vector<Row> rows_;
    int fieldCount_ = 0;
    QStringList fieldNames_;
    std::vector<int> keyFields_;
};

/// Sorting order of two cells: numbers as numbers when both are numeric, else text ignoring case.
int compareCells(QStringView a, QStringView b);

}  // namespace varnook
