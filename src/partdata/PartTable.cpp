#include "partdata/PartTable.h"

#include <algorithm>

#include "base/Numbers.h"

namespace varnook {

void PartTable::fill(const std::vector<QStringList>& records, int fieldCount) {
    rows_.clear();
    rows_.reserve(records.size());
    fieldCount_ = std::max(0, fieldCount);
    for (const QStringList& record : records) {
        Row row{QStringLiteral("1"), record.mid(0, fieldCount_)};
        while (row.fields.size() < fieldCount_) row.fields.append(QString());
        rows_.push_back(std::move(row));
    }
}

void PartTable::clear() {
    rows_.clear();
    fieldCount_ = 0;
}

QString PartTable::field(int row, int k) const {
    if (row < 0 || row >= rowCount() || k < 1 || k > fieldCount_) return {};
    return rows_[static_cast<size_t>(row)].fields[k - 1];
}

void PartTable::setField(int row, int k, const QString& text) {
    if (row < 0 || row >= rowCount() || k < 1 || k > fieldCount_) return;
    rows_[static_cast<size_t>(row)].fields[k - 1] = text;
}

QString PartTable::mark(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    return rows_[static_cast<size_t>(row)].mark;
}

void PartTable::setMark(int row, const QString& mark) {
    if (row < 0 || row >= rowCount()) return;
    rows_[static_cast<size_t>(row)].mark = mark;
}

void PartTable::setAllMarks(const QString& mark) {
    for (Row& row : rows_) row.mark = mark;
}

int PartTable::countMarked() const {
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const Row& row) {
        return leadingNumber(row.mark) > 0;
    }));
}

QString PartTable::fieldName(int k) const {
    return (k >= 1 && k <= fieldNames_.size()) ? fieldNames_[k - 1] : QString();
}

void PartTable::setFieldNames(const QStringList& names) { fieldNames_ = names; }

bool PartTable::isKeyField(int k) const {
    return k >= 1 && std::find(keyFields_.begin(), keyFields_.end(), k) != keyFields_.end();
}

void PartTable::setKeyFields(const std::vector<int>& fieldNumbers) { keyFields_ = fieldNumbers; }

}  // namespace varnook
