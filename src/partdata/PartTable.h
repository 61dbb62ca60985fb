#pragma once

#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace varnook {

/// The part data table: one row per part record, each with a print mark and its data fields
/// numbered from 1, plus a field name per field. The texts live in one UTF-8 pool (a loaded
/// file's own bytes when it is UTF-8), with a start and length per cell, so a shop list of
/// 100,000 parts loads fast and takes little more memory than its file.
class PartTable {
public:
    int rowCount() const { return static_cast<int>(marks_.size()); }
    /// Number of data fields per row (the grid shows one more column, the print mark).
    int fieldCount() const { return fieldCount_; }

    /// Replaces the contents: every record gets fieldCount fields (missing ones empty, extra ones
    /// dropped), each trimmed, and the print mark set.
    void fill(const std::vector<QStringList>& records, int fieldCount);
    void clear();

    // Building row by row (the loaders).
    void setFieldCount(int fieldCount);
    void reserve(int rows);
    /// Adds one record (same rules as fill).
    void appendRow(const QStringList& fields);
    /// Adds a row from a comma-separated UTF-8 line without quotes, taking the pool as it is:
    /// line must lie inside pool(), set with adoptPool. Fields trimmed, missing ones empty,
    /// extra ones dropped.
    void appendCsvLine(qsizetype lineStart, qsizetype lineEnd);
    /// Takes a buffer of UTF-8 text as the pool (the rows added next point into it).
    void adoptPool(QByteArray utf8);
    const QByteArray& pool() const { return pool_; }

    /// Field k (from 1) of row r (from 0); empty outside the table.
    QString field(int row, int k) const;
    void setField(int row, int k, const QString& text);
    QStringList fields(int row) const;
    /// The length of a field in characters.
    int fieldLength(int row, int k) const;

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
    struct Cell {
        quint32 start = 0;
        quint32 length = 0;
    };
    const Cell* cellAt(int row, int k) const;
    Cell store(const QString& text);  ///< trimmed text appended to the pool

    QByteArray pool_;
    std::vector<Cell> cells_;   ///< rowCount() x fieldCount_
    std::vector<char> marks_;   ///< 1 print, 0 skip
    int fieldCount_ = 0;
    QStringList fieldNames_;
    std::vector<int> keyFields_;
};

/// Sorting order of two cells: numbers as numbers when both are numeric, else text ignoring case.
int compareCells(const QString& a, const QString& b);

}  // namespace varnook
