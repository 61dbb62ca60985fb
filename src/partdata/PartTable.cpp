#include "partdata/PartTable.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "base/Numbers.h"

namespace varnook {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool numberOf(const QString& text, double& value) {
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok;
}

/// Characters in UTF-8 bytes (continuation bytes do not count).
int characters(const char* data, quint32 length) {
    int n = 0;
    for (quint32 i = 0; i < length; ++i) n += (static_cast<unsigned char>(data[i]) & 0xC0) != 0x80;
    return n;
}

}  // namespace

int compareCells(const QString& a, const QString& b) {
    double x = 0, y = 0;
    if (numberOf(a, x) && numberOf(b, y)) return x < y ? -1 : (x > y ? 1 : 0);
    return a.compare(b, Qt::CaseInsensitive);
}

void PartTable::fill(const std::vector<QStringList>& records, int fieldCount) {
    clear();
    setFieldCount(fieldCount);
    for (const QStringList& record : records) appendRow(record);
}

void PartTable::clear() {
    pool_.clear();
    cells_.clear();
    cells_.shrink_to_fit();
    marks_.clear();
    marks_.shrink_to_fit();
    fieldCount_ = 0;
}

void PartTable::setFieldCount(int fieldCount) { fieldCount_ = std::max(0, fieldCount); }

void PartTable::reserve(int rows) {
    cells_.reserve(static_cast<size_t>(rows) * static_cast<size_t>(fieldCount_));
    marks_.reserve(static_cast<size_t>(rows));
}

void PartTable::adoptPool(QByteArray utf8) { pool_ = std::move(utf8); }

PartTable::Cell PartTable::store(const QString& text) {
    const QByteArray bytes = text.trimmed().toUtf8();
    Cell cell{static_cast<quint32>(pool_.size()), static_cast<quint32>(bytes.size())};
    pool_.append(bytes);
    return cell;
}

void PartTable::appendRow(const QStringList& fields) {
    for (int k = 0; k < fieldCount_; ++k)
        cells_.push_back(k < fields.size() ? store(fields[k]) : Cell{});
    marks_.push_back(1);
}

void PartTable::appendCsvLine(qsizetype lineStart, qsizetype lineEnd) {
    const char* data = pool_.constData();
    qsizetype start = lineStart;
    int field = 0;
    while (field < fieldCount_) {
        const void* comma = std::memchr(data + start, ',', static_cast<size_t>(lineEnd - start));
        const qsizetype end = comma ? static_cast<const char*>(comma) - data : lineEnd;
        qsizetype a = start, b = end;
        while (a < b && isBlank(data[a])) ++a;
        while (b > a && isBlank(data[b - 1])) --b;
        cells_.push_back(Cell{static_cast<quint32>(a), static_cast<quint32>(b - a)});
        ++field;
        if (!comma) break;
        start = end + 1;
    }
    for (; field < fieldCount_; ++field) cells_.push_back(Cell{});
    marks_.push_back(1);
}

const PartTable::Cell* PartTable::cellAt(int row, int k) const {
    if (row < 0 || row >= rowCount() || k < 1 || k > fieldCount_) return nullptr;
    return &cells_[static_cast<size_t>(row) * static_cast<size_t>(fieldCount_) + static_cast<size_t>(k - 1)];
}

QString PartTable::field(int row, int k) const {
    const Cell* c = cellAt(row, k);
    return c ? QString::fromUtf8(pool_.constData() + c->start, c->length) : QString();
}

int PartTable::fieldLength(int row, int k) const {
    const Cell* c = cellAt(row, k);
    return c ? characters(pool_.constData() + c->start, c->length) : 0;
}

void PartTable::setField(int row, int k, const QString& text) {
    if (!cellAt(row, k)) return;
    const Cell cell = store(text);  // the old text stays in the pool unused
    cells_[static_cast<size_t>(row) * static_cast<size_t>(fieldCount_) + static_cast<size_t>(k - 1)] = cell;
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
    return row >= 0 && row < rowCount() && marks_[static_cast<size_t>(row)] != 0;
}

void PartTable::setMarked(int row, bool marked) {
    if (row >= 0 && row < rowCount()) marks_[static_cast<size_t>(row)] = marked ? 1 : 0;
}

void PartTable::setMark(int row, const QString& mark) { setMarked(row, leadingNumber(mark) > 0); }

void PartTable::setAllMarked(bool marked) { std::fill(marks_.begin(), marks_.end(), marked ? 1 : 0); }

int PartTable::countMarked() const {
    return static_cast<int>(std::count(marks_.begin(), marks_.end(), 1));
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
    cells_.insert(cells_.begin() + static_cast<ptrdiff_t>(row) * fieldCount_, static_cast<size_t>(fieldCount_), Cell{});
    marks_.insert(marks_.begin() + row, 1);
}

void PartTable::removeRow(int row) {
    if (row < 0 || row >= rowCount()) return;
    const auto first = cells_.begin() + static_cast<ptrdiff_t>(row) * fieldCount_;
    cells_.erase(first, first + fieldCount_);
    marks_.erase(marks_.begin() + row);
}

void PartTable::insertField(int k) {
    k = std::clamp(k, 1, fieldCount_ + 1);
    std::vector<Cell> cells;
    cells.reserve(static_cast<size_t>(rowCount()) * static_cast<size_t>(fieldCount_ + 1));
    for (int r = 0; r < rowCount(); ++r) {
        const auto row = cells_.begin() + static_cast<ptrdiff_t>(r) * fieldCount_;
        cells.insert(cells.end(), row, row + (k - 1));
        cells.push_back(Cell{});
        cells.insert(cells.end(), row + (k - 1), row + fieldCount_);
    }
    cells_ = std::move(cells);
    if (k - 1 <= fieldNames_.size()) fieldNames_.insert(k - 1, QString());
    ++fieldCount_;
}

void PartTable::removeField(int k) {
    if (k < 1 || k > fieldCount_) return;
    std::vector<Cell> cells;
    cells.reserve(static_cast<size_t>(rowCount()) * static_cast<size_t>(fieldCount_ - 1));
    for (int r = 0; r < rowCount(); ++r)
        for (int f = 1; f <= fieldCount_; ++f)
            if (f != k) cells.push_back(cells_[static_cast<size_t>(r) * fieldCount_ + (f - 1)]);
    cells_ = std::move(cells);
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
        QString text;
        int row;
    };
    std::vector<Key> keys;
    keys.reserve(static_cast<size_t>(last - first + 1));
    for (int r = first; r <= last; ++r) {
        Key key{false, 0, field(r, k), r};
        key.numeric = numberOf(key.text, key.number);
        if (!key.numeric) key.text = key.text.toCaseFolded();
        keys.push_back(std::move(key));
    }
    auto less = [descending](const Key& a, const Key& b) {
        int c = 0;
        if (a.numeric && b.numeric) c = a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
        else c = a.text.compare(b.text);
        return descending ? c > 0 : c < 0;
    };
    std::stable_sort(keys.begin(), keys.end(), less);
    std::vector<Cell> cells;
    std::vector<char> marks;
    cells.reserve(keys.size() * static_cast<size_t>(fieldCount_));
    for (const Key& key : keys) {
        const auto row = cells_.begin() + static_cast<ptrdiff_t>(key.row) * fieldCount_;
        cells.insert(cells.end(), row, row + fieldCount_);
        marks.push_back(marks_[static_cast<size_t>(key.row)]);
    }
    std::copy(cells.begin(), cells.end(), cells_.begin() + static_cast<ptrdiff_t>(first) * fieldCount_);
    std::copy(marks.begin(), marks.end(), marks_.begin() + first);
}

std::vector<int> PartTable::columnWidths() const {
    std::vector<int> widths(static_cast<size_t>(fieldCount_) + 1, 0);
    widths[0] = 2;
    for (int k = 1; k <= fieldCount_; ++k) widths[k] = static_cast<int>(fieldName(k).size()) + 1;
    const char* data = pool_.constData();
    for (size_t i = 0; i < cells_.size(); ++i) {
        const size_t k = i % static_cast<size_t>(fieldCount_) + 1;
        const int length = characters(data + cells_[i].start, cells_[i].length);
        if (widths[k] < length) widths[k] = length + 1;
    }
    return widths;
}

size_t PartTable::memoryBytes() const {
    return static_cast<size_t>(pool_.capacity()) + cells_.capacity() * sizeof(Cell) + marks_.capacity();
}

}  // namespace varnook
