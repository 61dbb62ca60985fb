#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace varnook {

/// The part data table: one row per part record, each with a print mark and its data fields
/// numbered from 1, plus a field name per field. The texts live in one UTF-8 pool (a loaded
/// file's own bytes when it is UTF-8): a row is the span of its line in the pool, split into
/// fields when a field is asked for, so a row keeps no cell it does not have and the table takes
/// little more memory than its file, however many fields its first line has.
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
    /// line must lie inside pool(), set with adoptPool. Fields trimmed of spaces and tabs, missing
    /// ones empty, extra ones dropped.
    void appendCsvLine(qsizetype lineStart, qsizetype lineEnd);
    /// Adds a row of fields (same rules as appendRow) written over a line of the pool that is at
    /// least as long as their texts and separators together, so that the row takes no more room.
    void appendRowOverLine(const QStringList& fields, qsizetype lineStart, qsizetype lineEnd);
    /// Adds a row with the same fields as an existing one, sharing its text.
    void appendCopyOfRow(int row);
    /// Takes a buffer of UTF-8 text as the pool (the rows added next point into it).
    void adoptPool(QByteArray utf8);
    const QByteArray& pool() const { return pool_; }

    /// Field k (from 1) of row r (from 0); empty outside the table.
    QString field(int row, int k) const;
    void setField(int row, int k, const QString& text);
    /// Every field of a row (fieldCount() of them), split once.
    QStringList fields(int row) const;
    /// The same in UTF-8, separator between them (the print journal's text of a record).
    QByteArray joinedFields(int row, char separator) const;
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

    /// The most bytes a pool may hold (rows address it with 32-bit offsets).
    static constexpr qsizetype kMaxPoolBytes = 0xFFFFFFFFLL;
    /// The most bytes one row may hold.
    static constexpr qsizetype kMaxRowBytes = 0x7FFFFFFFLL;

private:
    /// A row: its bytes in the pool, fields separated by commas (a line of the file) or, for rows
    /// built from field texts, by a byte that UTF-8 text never holds.
    struct Row {
        quint32 start = 0;
        quint32 size : 31;
        quint32 builtFromFields : 1;
    };
    static Row emptyRow();
    /// Calls visit(k, data, length) for fields 1, 2, ... of a row (at most fieldCount_), each
    /// trimmed of spaces and tabs, until visit returns false.
    template <typename Visit>
    void forEachField(const Row& row, Visit visit) const;
    /// The bytes of field k of a row (trimmed), or false when the row does not have it.
    bool fieldBytes(const Row& row, int k, const char*& data, qsizetype& length) const;
    /// Appends a row's field texts to the pool; trailing empty fields are left out.
    Row storeFields(const QStringList& fields);
    /// Writes the field texts (trimmed) to out with separators, trailing empty fields left out.
    void encodeFields(const QStringList& fields, QByteArray& out) const;
    /// Rebuilds the pool from the rows when edits have left much of it unused.
    void compactIfWasteful();

    QByteArray pool_;
    std::vector<Row> rows_;
    std::vector<char> marks_;  ///< 1 print, 0 skip
    int fieldCount_ = 0;
    qsizetype unusedBytes_ = 0;  ///< pool bytes no row points at any more
    QStringList fieldNames_;
    std::vector<int> keyFields_;
};

/// Sorting order of two cells: numbers as numbers when both are numeric, else text ignoring case.
int compareCells(const QString& a, const QString& b);

}  // namespace varnook
