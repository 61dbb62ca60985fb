#include "partdata/PartTable.h"

#include <algorithm>
#include <numeric>

#include "base/Numbers.h"

namespace varnook {

namespace {

/// The range of field k (from 1) inside a joined row text.
QStringView fieldIn(const QString& text, int k) {
    qsizetype start = 0;
    for (int i = 1; i < k; ++i) {
        start = text.indexOf(QChar(0x1F), start);
        if (start < 0) return {};
        ++start;
    }
    qsizetype end = text.indexOf(QChar(0x1F), start);
    if (end < 0) end = text.size();
    return QStringView(text).mid(start, end - start);
}

/// The text position where field k starts (k may be one past the last field).
qsizetype fieldStart(const QString& text, int k) {
    qsizetype start = 0;
    for (int i = 1; i < k; ++i) {
        start = text.indexOf(QChar(0x1F), start);
        if (start < 0) return text.size();
        ++start;
    }
    return start;
}

bool numberOf(QStringView text, double& value) {
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok;
}

}  // namespace

int compareCells(QStringView a, QStringView b) {
    double x = 0, y = 0;
    if (numberOf(a, x) && numberOf(b, y)) return x < y ? -1 : (x > y ? 1 : 0);
    return a.compare(b, Qt::CaseInsensitive);
}

QString PartTable::joinFields(const QStringList& fields, int count) {
    QString text;
    for (int k = 0; k < count; ++k) {
        if (k > 0) text += kSeparator;
        if (k < fields.size()) {
            QString f = fields[k].trimmed();
            f.replace(kSeparator, QLatin1Char(' '));
            text += f;
        }
    }
    text.squeeze();
    return text;
}

void PartTable::fill(const std::vector<QStringList>& records, int fieldCount) {
    rows_.clear();
    fieldCount_ = std::max(0, fieldCount);
    rows_.reserve(records.size());
    for (const QStringList& record : records) appendRow(record);
}

void PartTable::appendRow(const QStringList& fields) {
    rows_.push_back(Row{joinFields(fields, fieldCount_), true});
}

void PartTable::setFieldCount(int fieldCount) { fieldCount_ = std::max(0, fieldCount); }

void PartTable::clear() {
    rows_.clear();
    rows_.shrink_to_fit();
    fieldCount_ = 0;
}

QStringView PartTable::fieldView(int row, int k) const {
    if (row < 0 || row >= rowCount() || k < 1 || k > fieldCount_) return {};
    return fieldIn(rows_[static_cast<size_t>(row)].text, k);
}

QString PartTable::field(int row, int k) const { return fieldView(row, k).toString(); }

void PartTable::setField(int row, int k, const QString& text) {
    if (row < 0 || row >= rowCount() || k < 1 || k > fieldCount_) return;
    QString& t = rows_[static_cast<size_t>(row)].text;
    const qsizetype start = fieldStart(t, k);
    const qsizetype length = fieldIn(t, k).size();
    QString value = text.trimmed();
    value.replace(kSeparator, QLatin1Char(' '));
    t.replace(start, length, value);
}

QStringList PartTable::fields(int row) const {
    QStringList list;
    for (int k = 1; k <= fieldCount_; ++k) list.append(field(row, k));
    return list;
}

QString PartTable::mark(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    return isMarked(row) ? QStringLiteral("1") : QStringLiteral("0");
}

bool PartTable::isMarked(int row) const {
    return row >= 0 && row < rowCount() && rows_[static_cast<size_t>(row)].marked;
}

void PartTable::setMarked(int row, bool marked) {
    if (row >= 0 && row < rowCount()) rows_[static_cast<size_t>(row)].marked = marked;
}

void PartTable::setMark(int row, const QString& mark) { setMarked(row, leadingNumber(mark) > 0); }

void PartTable::setAllMarked(bool marked) {
    for (Row& row : rows_) row.marked = marked;
}

int PartTable::countMarked() const {
    return static_cast<int>(
        std::count_if(rows_.begin(), rows_.end(), [](const Row& row) { return row.marked; }));
}

QString PartTable::fieldName(int k) const {
    return (k >= 1 && k <= fieldNames_.size()) ? fieldNames_[k - 1] : QString();
}

void PartTable::setFieldNames(const QStringList& names) { fieldNames_ = names; }

bool PartTable::isKeyField(int k) const {
    return k >= 1 && std::find(keyFields_.begin(), keyFields_.end(), k) != keyFields_.end();
}

void PartTable::setKeyFields(const std::vector<int>& fieldNumbers) { keyFields_ = fieldNumbers; }

void PartTable::insertRow(int row) {
    row = std::clamp(row, 0, rowCount());
    rows_.insert(rows_.begin() + row, Row{QString(std::max(fieldCount_ - 1, 0), kSeparator), true});
}

void PartTable::removeRow(int row) {
    if (row >= 0 && row < rowCount()) rows_.erase(rows_.begin() + row);
}

void PartTable::insertField(int k) {
    k = std::clamp(k, 1, fieldCount_ + 1);
    for (Row& row : rows_) {
        if (fieldCount_ == 0) continue;  // one empty field: the empty text
        if (k > fieldCount_)
            row.text += kSeparator;
        else
            row.text.insert(fieldStart(row.text, k), kSeparator);
    }
    if (k - 1 <= fieldNames_.size()) fieldNames_.insert(k - 1, QString());
    ++fieldCount_;
}

void PartTable::removeField(int k) {
    if (k < 1 || k > fieldCount_) return;
    for (Row& row : rows_) {
        const qsizetype start = fieldStart(row.text, k);
        const qsizetype length = fieldIn(row.text, k).size();
        if (fieldCount_ == 1) row.text.clear();
        else if (k < fieldCount_) row.text.remove(start, length + 1);   // with its separator
        else row.text.remove(start - 1, length + 1);                    // the separator before
    }
    if (k - 1 < fieldNames_.size()) fieldNames_.removeAt(k - 1);
    --fieldCount_;
}

void PartTable::sortRows(int first, int last, int k, bool descending) {
    first = std::max(first, 0);
    last = std::min(last, rowCount() - 1);
    if (first >= last || k < 1 || k > fieldCount_) return;
    // Keys once per row: numbers parsed up front, text compared without case.
    struct Key {
        bool numeric;
        double number;
        QStringView text;
        size_t index;
    };
    std::vector<Key> keys;
    keys.reserve(static_cast<size_t>(last - first + 1));
    for (int r = first; r <= last; ++r) {
        Key key{false, 0, fieldView(r, k).trimmed(), static_cast<size_t>(r)};
        key.numeric = numberOf(key.text, key.number);
        keys.push_back(key);
    }
    auto less = [descending](const Key& a, const Key& b) {
        int c = 0;
        if (a.numeric && b.numeric) c = a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
        else c = a.text.compare(b.text, Qt::CaseInsensitive);
        return descending ? c > 0 : c < 0;
    };
    std::stable_sort(keys.begin(), keys.end(), less);
    std::vector<Row> sorted;
    sorted.reserve(keys.size());
    for (const Key& key : keys) sorted.push_back(std::move(rows_[key.index]));
    std::move(sorted.begin(), sorted.end(), rows_.begin() + first);
}

std::vector<int> PartTable::columnWidths() const {
    std::vector<int> widths(static_cast<size_t>(fieldCount_) + 1, 0);
    widths[0] = 2;
    for (int k = 1; k <= fieldCount_; ++k) widths[k] = static_cast<int>(fieldName(k).size()) + 1;
    for (const Row& row : rows_) {
        int k = 1;
        qsizetype start = 0;
        const QString& t = row.text;
        while (k <= fieldCount_) {
            qsizetype end = t.indexOf(kSeparator, start);
            if (end < 0) end = t.size();
            const int length = static_cast<int>(end - start);
            if (widths[k] < length) widths[k] = length + 1;
            start = end + 1;
            ++k;
            if (end >= t.size()) break;
        }
    }
    return widths;
}

size_t PartTable::memoryBytes() const {
    size_t bytes = rows_.capacity() * sizeof(Row);
    for (const Row& row : rows_) bytes += static_cast<size_t>(row.text.capacity()) * 2 + 32;
    return bytes;
}

}  // namespace varnook
