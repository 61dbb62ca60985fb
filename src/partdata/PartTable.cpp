/*
 * Keeps a table of text records as spans into one byte buffer, and edits a cell by writing the
 * whole row again at the buffer's end and repointing the row. Row spans and print marks sit in two
 * vectors under the same index, so whatever adds, removes or reorders one must do the same to the
 * other. Loading sets the field count before adding rows, because encoding and splitting both stop
 * at that count. Reads go through fieldBytes for one cell or forEachField for a whole row. Bytes
 * dropped by edits are tallied in unusedBytes_ until compactIfWasteful copies the rows into a new
 * buffer.
 */
#include "partdata/PartTable.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "base/Numbers.h"

namespace varnook {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Parsing follows the C locale whatever the user's settings: "2.5" is a number, "2,5" is not, and
// neither is an empty cell.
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

// Numbers first, so "9" comes before "10" and "1.0" equals "1"; compared as text, "10" would come
// before "9".
int compareCells(const QString& a, const QString& b) {
    double x = 0, y = 0;
    if (numberOf(a, x) && numberOf(b, y)) return x < y ? -1 : (x > y ? 1 : 0);
    return a.compare(b, Qt::CaseInsensitive);
}

namespace {

/// Separates the fields of rows built from field texts: a byte that UTF-8 text never holds.
constexpr char kSeparator = '\xFF';

}  // namespace

// The bit-fields of Row have no default values, so each member is set here. Size 0 stands for a
// row whose fields are all empty.
PartTable::Row PartTable::emptyRow() {
    Row row;
    row.start = 0;
    row.size = 0;
    row.builtFromFields = 1;
    return row;
}

// The order matters: clear() resets the field count to 0, and appendRow drops every field beyond
// the count in force.
void PartTable::fill(const std::vector<QStringList>& records, int fieldCount) {
    clear();
    setFieldCount(fieldCount);
    for (const QStringList& record : records) appendRow(record);
}

// Field names and key fields are left as they are, so they outlive a refill of the rows.
void PartTable::clear() {
    pool_.clear();
    rows_.clear();
    rows_.shrink_to_fit();
    marks_.clear();
    marks_.shrink_to_fit();
    fieldCount_ = 0;
    unusedBytes_ = 0;
}

void PartTable::setFieldCount(int fieldCount) {
    fieldCount_ = std::max(0, fieldCount);
}

void PartTable::reserve(int rows) {
    rows_.reserve(static_cast<size_t>(rows));
    marks_.reserve(static_cast<size_t>(rows));
}

// Call this before adding rows that point into the buffer: spans already stored are not adjusted
// to the new bytes.
void PartTable::adoptPool(QByteArray utf8) {
    pool_ = std::move(utf8);
    unusedBytes_ = 0;
}

// Empty fields in the middle keep their separators, since position alone tells a field's number.
// With four fields, "A", "", "C", "" becomes A, two separators, C; the last field is dropped and
// reads back as empty. A record of empty fields only gives no bytes at all.
void PartTable::encodeFields(const QStringList& fields, QByteArray& out) const {
    qsizetype n = std::min<qsizetype>(fields.size(), fieldCount_);
    std::vector<QByteArray> texts;
    texts.reserve(static_cast<size_t>(n));
    for (qsizetype k = 0; k < n; ++k) texts.push_back(fields[k].trimmed().toUtf8());
    while (n > 0 && texts[static_cast<size_t>(n - 1)].isEmpty()) --n;  // absent, not stored
    for (qsizetype k = 0; k < n; ++k) {
        if (k > 0) out.append(kSeparator);
        out.append(texts[static_cast<size_t>(k)]);
    }
}

// The start offset is taken before the append, so it marks where the new bytes will begin. It has
// 32 bits, so the pool must stay within kMaxPoolBytes.
PartTable::Row PartTable::storeFields(const QStringList& fields) {
    QByteArray bytes;
    encodeFields(fields, bytes);
    Row row = emptyRow();
    row.start = static_cast<quint32>(pool_.size());
    row.size = static_cast<quint32>(bytes.size());
    pool_.append(bytes);
    return row;
}

void PartTable::appendRow(const QStringList& fields) {
    rows_.push_back(storeFields(fields));
    marks_.push_back(1);
}

// The texts are encoded into a separate buffer first, so their length is known before the pool is
// touched. For example, the 8-byte line "a, b",c with its quotes becomes 6 bytes: four for the
// first text, one separator and one for c. A text that would not fit goes to the pool's end
// instead of running into the next line.
void PartTable::appendRowOverLine(const QStringList& fields, qsizetype lineStart,
                                  qsizetype lineEnd) {
    QByteArray bytes;
    encodeFields(fields, bytes);
    if (bytes.size() > lineEnd - lineStart) {
        appendRow(fields);
        return;
    }
    std::memcpy(pool_.data() + lineStart, bytes.constData(), static_cast<size_t>(bytes.size()));
    Row row = emptyRow();
    row.start = static_cast<quint32>(lineStart);
    row.size = static_cast<quint32>(bytes.size());
    rows_.push_back(row);
    marks_.push_back(1);
}

// The new row starts marked, even when the row it copies is not.
void PartTable::appendCopyOfRow(int row) {
    if (row < 0 || row >= rowCount()) return;
    rows_.push_back(rows_[static_cast<size_t>(row)]);  // rows never change their bytes in place
    marks_.push_back(1);
}

// Only the span is recorded; the line is split when it is read. lineEnd is exclusive, and the
// length must fit the 31 bits of Row::size.
void PartTable::appendCsvLine(qsizetype lineStart, qsizetype lineEnd) {
    Row row;
    row.start = static_cast<quint32>(lineStart);
    row.size = static_cast<quint32>(lineEnd - lineStart);
    row.builtFromFields = 0;
    rows_.push_back(row);
    marks_.push_back(1);
}

template <typename Visit>
void PartTable::forEachField(const Row& row, Visit visit) const {
    const char* p = pool_.constData() + row.start;
    const char* const end = p + row.size;
    const char separator = row.builtFromFields ? kSeparator : ',';
    // A row without bytes gets no visit at all, so callers that need every field must fill in the
    // rest themselves.
    if (row.size == 0) return;
    for (int k = 1; k <= fieldCount_; ++k) {
        const void* found = std::memchr(p, separator, static_cast<size_t>(end - p));
        const char* fieldEnd = found ? static_cast<const char*>(found) : end;
        const char* a = p;
        const char* b = fieldEnd;
        while (a < b && isBlank(*a)) ++a;
        while (b > a && isBlank(b[-1])) --b;
        // No separator found means this was the row's last field. A line ending in a comma still
        // gets one more visit, with an empty text.
        if (!visit(k, a, static_cast<qsizetype>(b - a)) || !found) return;
        p = fieldEnd + 1;
    }
}

// Skips k - 1 separators, then trims what lies before the next one. In "A,,C" field 2 is found
// with length 0, while field 4 gives false because no comma follows C. The returned pointer leads
// into the pool and holds only until the pool changes.
bool PartTable::fieldBytes(const Row& row, int k, const char*& data, qsizetype& length) const {
    const char* p = pool_.constData() + row.start;
    const char* const end = p + row.size;
    const char separator = row.builtFromFields ? kSeparator : ',';
    if (row.size == 0) return false;
    for (int i = 1; i < k; ++i) {
        const void* found = std::memchr(p, separator, static_cast<size_t>(end - p));
        if (!found) return false;
        p = static_cast<const char*>(found) + 1;
    }
    const void* found = std::memchr(p, separator, static_cast<size_t>(end - p));
    const char* b = found ? static_cast<const char*>(found) : end;
    while (p < b && isBlank(*p)) ++p;
    while (b > p && isBlank(b[-1])) --b;
    data = p;
    length = b - p;
    return true;
}

QString PartTable::field(int row, int k) const {
    if (row < 0 || row >= rowCount() || k < 1 || k > fieldCount_) return {};
    const char* data = nullptr;
    qsizetype length = 0;
    if (!fieldBytes(rows_[static_cast<size_t>(row)], k, data, length)) return {};
    return QString::fromUtf8(data, length);
}

int PartTable::fieldLength(int row, int k) const {
    if (row < 0 || row >= rowCount() || k < 1 || k > fieldCount_) return 0;
    const char* data = nullptr;
    qsizetype length = 0;
    if (!fieldBytes(rows_[static_cast<size_t>(row)], k, data, length)) return 0;
    return characters(data, static_cast<quint32>(length));
}

void PartTable::setField(int row, int k, const QString& text) {
    if (row < 0 || row >= rowCount() || k < 1 || k > fieldCount_) return;
    QStringList list = fields(row);
    // Safe to index, because fields() pads its list to fieldCount_ entries and k was checked
    // above.
    list[k - 1] = text;
    Row& r = rows_[static_cast<size_t>(row)];
    unusedBytes_ += r.size;
    // The old bytes stay untouched, so a row made by appendCopyOfRow keeps its text when the other
    // one is edited.
    r = storeFields(list);
    compactIfWasteful();
}

QStringList PartTable::fields(int row) const {
    QStringList list;
    if (row < 0 || row >= rowCount()) return list;
    list.reserve(fieldCount_);
    forEachField(rows_[static_cast<size_t>(row)], [&](int, const char* data, qsizetype length) {
        list.append(QString::fromUtf8(data, length));
        return true;
    });
    while (list.size() < fieldCount_) list.append(QString());
    return list;
}

QByteArray PartTable::joinedFields(int row, char separator) const {
    QByteArray text;
    if (row < 0 || row >= rowCount()) return text;
    const Row& r = rows_[static_cast<size_t>(row)];
    text.reserve(r.size + fieldCount_);
    int count = 0;
    forEachField(r, [&](int, const char* data, qsizetype length) {
        if (count++ > 0) text += separator;
        text.append(data, length);
        return true;
    });
    // Adds the separators of fields the row does not store: with four fields and ';', a row
    // holding A and B gives "A;B;;". An empty row gets three separators, not four, because none
    // goes before the first field.
    for (; count < fieldCount_; ++count)
        if (count > 0) text += separator;
    return text;
}

// Both limits must be reached: 1 MiB unused, and half of the pool. With a 4 MiB pool, 1.5 MiB
// unused changes nothing, while 2 MiB starts a rebuild.
void PartTable::compactIfWasteful() {
    if (unusedBytes_ < (1 << 20) || unusedBytes_ < pool_.size() / 2) return;
    QByteArray pool;
    pool.reserve(pool_.size() - unusedBytes_);
    for (Row& row : rows_) {
        // Rows are copied one by one, so rows that shared a span each get their own bytes
        // afterwards.
        const quint32 start = static_cast<quint32>(pool.size());
        pool.append(pool_.constData() + row.start, row.size);
        row.start = start;
    }
    pool_ = std::move(pool);
    unusedBytes_ = 0;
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

void PartTable::setMark(int row, const QString& mark) {
    setMarked(row, leadingNumber(mark) > 0);
}

void PartTable::setAllMarked(bool marked) {
    std::fill(marks_.begin(), marks_.end(), marked ? 1 : 0);
}

int PartTable::countMarked() const {
    // Counting the value 1 works because marks are stored only as 0 or 1.
    return static_cast<int>(std::count(marks_.begin(), marks_.end(), 1));
}

QString PartTable::fieldName(int k) const {
    return (k >= 1 && k <= fieldNames_.size()) ? fieldNames_[k - 1] : QString();
}

void PartTable::setFieldNames(const QStringList& names) {
    fieldNames_ = names;
}

bool PartTable::isKeyField(int k) const {
    return k >= 1 && std::find(keyFields_.begin(), keyFields_.end(), k) != keyFields_.end();
}

void PartTable::setKeyFields(const std::vector<int>& fieldNumbers) {
    keyFields_ = fieldNumbers;
}

void PartTable::insertRow(int row) {
    // A negative position inserts at the top and one past the end appends.
    row = std::clamp(row, 0, rowCount());
    rows_.insert(rows_.begin() + row, emptyRow());
    marks_.insert(marks_.begin() + row, 1);
}

void PartTable::removeRow(int row) {
    if (row < 0 || row >= rowCount()) return;
    unusedBytes_ += rows_[static_cast<size_t>(row)].size;
    rows_.erase(rows_.begin() + row);
    marks_.erase(marks_.begin() + row);
    // Runs after the erase, so that the removed row's bytes are not copied along.
    compactIfWasteful();
}

void PartTable::insertField(int k) {
    k = std::clamp(k, 1, fieldCount_ + 1);
    // Every row is written again, into a new pool.
    PartTable rebuilt;
    rebuilt.setFieldCount(fieldCount_ + 1);
    rebuilt.reserve(rowCount());
    for (int r = 0; r < rowCount(); ++r) {
        QStringList list = fields(r);
        list.insert(k - 1, QString());
        rebuilt.appendRow(list);
    }
    // Only the pool and the spans are taken over; marks_ stays, since the rows keep their number
    // and order.
    pool_ = std::move(rebuilt.pool_);
    rows_ = std::move(rebuilt.rows_);
    unusedBytes_ = 0;
    if (k - 1 <= fieldNames_.size()) fieldNames_.insert(k - 1, QString());
    // Raised last, because fields() above must still split rows by the old count.
    ++fieldCount_;
}

void PartTable::removeField(int k) {
    if (k < 1 || k > fieldCount_) return;
    PartTable rebuilt;
    rebuilt.setFieldCount(fieldCount_ - 1);
    rebuilt.reserve(rowCount());
    for (int r = 0; r < rowCount(); ++r) {
        QStringList list = fields(r);
        list.removeAt(k - 1);
        rebuilt.appendRow(list);
    }
    pool_ = std::move(rebuilt.pool_);
    rows_ = std::move(rebuilt.rows_);
    unusedBytes_ = 0;
    if (k - 1 < fieldNames_.size()) fieldNames_.removeAt(k - 1);
    --fieldCount_;
}

// Only spans and marks move; the texts stay where they are in the pool.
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
        if (a.numeric && b.numeric)
            c = a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
        else
            c = a.text.compare(b.text);
        // Descending turns the comparison around instead of reversing the result, so equal keys
        // keep their order in both directions.
        return descending ? c > 0 : c < 0;
    };
    std::stable_sort(keys.begin(), keys.end(), less);
    // Collected apart first, because key.row refers to the positions before sorting; writing
    // straight into rows_ would overwrite spans still to be read.
    std::vector<Row> rows;
    std::vector<char> marks;
    rows.reserve(keys.size());
    marks.reserve(keys.size());
    for (const Key& key : keys) {
        rows.push_back(rows_[static_cast<size_t>(key.row)]);
        marks.push_back(marks_[static_cast<size_t>(key.row)]);
    }
    std::copy(rows.begin(), rows.end(), rows_.begin() + first);
    std::copy(marks.begin(), marks.end(), marks_.begin() + first);
}

std::vector<int> PartTable::columnWidths() const {
    std::vector<int> widths(static_cast<size_t>(fieldCount_) + 1, 0);
    widths[0] = 2;
    for (int k = 1; k <= fieldCount_; ++k)
        widths[static_cast<size_t>(k)] = static_cast<int>(fieldName(k).size()) + 1;
    for (const Row& row : rows_) {
        forEachField(row, [&](int k, const char* data, qsizetype length) {
            const int n = characters(data, static_cast<quint32>(length));
            if (widths[static_cast<size_t>(k)] < n) widths[static_cast<size_t>(k)] = n + 1;
            return true;
        });
    }
    return widths;
}

// Counts reserved capacity, not just what is in use; field names and key fields are left out.
size_t PartTable::memoryBytes() const {
    return static_cast<size_t>(pool_.capacity()) + rows_.capacity() * sizeof(Row) +
           marks_.capacity();
}

}  // namespace varnook
