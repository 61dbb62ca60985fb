/*
 * Turns the field set of a label or of the settings into editable rows and writes such rows back.
 * Both readers collect the names first and then place the key fields and the quantity field
 * through the assign functions, which keep each of them on one row. Writing a set starts with
 * fieldSetProblem, so a refused set changes nothing; applying one updates the label and then the
 * settings. Apart from that, the sample functions split one line of a part list into fields and
 * read or write a file of field names.
 */
#include "partdata/FieldSetup.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

#include "base/FileRead.h"
#include "base/Numbers.h"
#include "base/Settings.h"
#include "base/TextCodec.h"
#include "labeldoc/LabelSettings.h"
#include "partdata/PartListLoader.h"

namespace varnook {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("FieldSetup", text);
}

const QString kLab = QString::fromLatin1(LabelDocument::kLabName);

/// A key field's data field number from a label or section value; hostile numbers are dropped.
int fieldNumberOf(const QString& value) {
    // 0 stands for no field. The upper bound matters because the placing functions grow the rows
    // up to this number.
    const int r = roundHalfEven(leadingNumber(value));
    return (r > 0 && r <= kMaxPartListFields) ? r : 0;
}

// Slot 0 of keys is unused, so the index is the key field number. The rows grow before the
// assignment because assignKeyField ignores a row that does not exist: with 2 names and key field
// 4 on data field 5, rows 3 to 5 are added without names. If two key fields name the same data
// field, the higher one stays, since a row holds one.
void placeKeyFields(FieldRows& rows, const std::array<int, kKeyFieldCount + 1>& keys) {
    for (int k = 1; k <= kKeyFieldCount; ++k) {
        const int r = keys[static_cast<size_t>(k)];
        if (r <= 0 || r > kMaxPartListFields) continue;
        if (static_cast<int>(rows.size()) < r) rows.resize(static_cast<size_t>(r));
        assignKeyField(rows, r - 1, k);
    }
}

void placeQuantityField(FieldRows& rows, int r) {
    if (r <= 0 || r > kMaxPartListFields) return;
    if (static_cast<int>(rows.size()) < r) rows.resize(static_cast<size_t>(r));
    assignQuantityField(rows, r - 1, true);
}

// The placeholder for an unnamed field is turned into an empty name here; applyFieldSetToLabel
// puts it back.
QString shownName(const QString& stored) {
    return stored == QString(kUnnamedField) ? QString() : stored;
}

constexpr qint64 kMaxSampleLineBytes = 16LL << 20;

}  // namespace

// The position in the list equals the key field number, with "." at 0, so the order must not
// change.
QStringList keyFieldChoices() {
    QStringList choices{QStringLiteral(".")};
    for (int k = 1; k <= kKeyFieldCount; ++k) choices.append(keyFieldName(k));
    return choices;
}

FieldRows fieldRowsFromLabel(const LabelDocument& label) {
    FieldRows rows;
    for (int n = 1; n <= kMaxPartListFields; ++n) {
        const QString name = label.attribString(kLab, QStringLiteral("Fld%1").arg(n));
        // An empty name ends the list, which is why unnamed fields are stored in a label with a
        // placeholder.
        if (name.isEmpty()) break;
        rows.push_back({shownName(name), 0});
    }
    if (rows.empty()) rows.resize(1);
    std::array<int, kKeyFieldCount + 1> keys{};
    for (int k = 1; k <= kKeyFieldCount; ++k)
        keys[static_cast<size_t>(k)] =
            fieldNumberOf(label.readLabelAttribute(kLab, QStringLiteral("KFd%1").arg(k)));
    placeKeyFields(rows, keys);
    placeQuantityField(rows, fieldNumberOf(label.readLabelAttribute(kLab, kQuantityFieldKey)));
    return rows;
}

FieldRows fieldRowsFromSettings(const Settings& settings, const QString& setName) {
    const FieldSetSettings set = settings.fieldSet(setName);
    FieldRows rows;
    for (const QString& name : set.fieldNames) rows.push_back({shownName(name), 0});
    // Callers get at least one row, even for a set without names.
    if (rows.empty()) rows.resize(1);
    std::array<int, kKeyFieldCount + 1> keys{};
    // The stored numbers take the same route as label texts, so the same range check drops bad
    // ones.
    for (int k = 1; k <= kKeyFieldCount; ++k)
        keys[static_cast<size_t>(k)] =
            fieldNumberOf(QString::number(set.keyFields[static_cast<size_t>(k)]));
    placeKeyFields(rows, keys);
    placeQuantityField(rows, fieldNumberOf(QString::number(set.quantityField)));
    return rows;
}

void assignKeyField(FieldRows& rows, int row, int key) {
    if (row < 0 || row >= static_cast<int>(rows.size())) return;
    // A key outside the range is treated as 0 and clears the row.
    if (key < 0 || key > kKeyFieldCount) key = 0;
    // The key is taken from its old row first, so no two rows hold the same one. Key 0 is left out
    // because many rows may have none.
    if (key > 0)
        for (FieldRow& other : rows)
            if (other.keyField == key) other.keyField = 0;
    rows[static_cast<size_t>(row)].keyField = key;
}

void assignQuantityField(FieldRows& rows, int row, bool on) {
    if (on && (row < 0 || row >= static_cast<int>(rows.size()))) return;
    // One pass sets the chosen row and clears the rest; with on false it clears them all, and row
    // is not looked at.
    for (size_t r = 0; r < rows.size(); ++r) rows[r].quantity = on && static_cast<int>(r) == row;
}

// Names are joined with ";" when they go into a label, and the set name is also part of a section
// name in brackets, hence the extra check for "]". The first bad field is reported, counted from
// 1.
QString fieldSetProblem(const QString& setName, const FieldRows& rows) {
    if (setName.contains(QLatin1Char(';')) || setName.contains(QLatin1Char(']')))
        return tr("A field set name cannot hold \";\" or \"]\".");
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r].name.contains(QLatin1Char(';')))
            return tr("The name of field %1 holds \";\", which a label cannot store.").arg(r + 1);
    return {};
}

namespace {

// Turns row positions into data field numbers: key field 2 on row index 4 is stored as
// keyFields[2] = 5. The range check guards the index into keyFields.
FieldSetSettings settingsOf(const FieldRows& rows) {
    FieldSetSettings set;
    for (const FieldRow& row : rows) set.fieldNames.append(row.name);
    for (size_t r = 0; r < rows.size(); ++r) {
        const int k = rows[r].keyField;
        if (k > 0 && k <= kKeyFieldCount)
            set.keyFields[static_cast<size_t>(k)] = static_cast<int>(r) + 1;
        if (rows[r].quantity) set.quantityField = static_cast<int>(r) + 1;
    }
    return set;
}

}  // namespace

bool saveFieldSet(Settings& settings, QStringList& listed, const QString& setName,
                  const FieldRows& rows) {
    // The trimmed name is used for the check, the list and the section alike, so " A " and "A" are
    // one set. The comparison with the list is case-sensitive.
    const QString name = setName.trimmed();
    if (name.isEmpty() || !fieldSetProblem(name, rows).isEmpty()) return false;
    if (!listed.contains(name)) listed.append(name);
    settings.setFieldSet(name, settingsOf(rows));
    return true;
}

void deleteFieldSet(Settings& settings, QStringList& listed, const QString& setName) {
    const QString name = setName.trimmed();
    if (name.isEmpty()) return;
    settings.removeFieldSet(name);
    listed.removeOne(name);
}

QString fieldSetNotSelectedMessage() {
    return QStringLiteral("Field Set not selected");
}

QString applyFieldSetToLabel(LabelDocument& label, Settings& settings, const QString& setName,
                             const FieldRows& rows) {
    const QString name = setName.trimmed();
    if (name.isEmpty()) return fieldSetNotSelectedMessage();
    const QString problem = fieldSetProblem(name, rows);
    if (!problem.isEmpty()) return problem;
    // This is the last check before the label is changed; later steps have no way to undo a part
    // of the work.
    if (!label.object(kLab)) return tr("This label has no \"Lab\" object to hold its field set.");

    label.setObjectAttrib(kLab, QStringLiteral("FieldSet=") + name);
    // All key field entries are cleared before the current ones are written, because a key field
    // that no row has any more would otherwise keep its old number.
    QStringList clear;
    for (int k = 1; k <= kKeyFieldCount; ++k) clear.append(QStringLiteral("KFd%1").arg(k));
    label.setObjectAttrib(kLab, clear.join(QLatin1Char(';')));
    QStringList keys;
    // Key field 2 on row index 4 becomes "KFd2= 5".
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r].keyField > 0 && rows[r].keyField <= kKeyFieldCount)
            keys.append(QStringLiteral("KFd%1= %2").arg(rows[r].keyField).arg(r + 1));
    if (!keys.isEmpty()) label.setObjectAttrib(kLab, keys.join(QLatin1Char(';')));
    const auto quantity =
        std::find_if(rows.begin(), rows.end(), [](const FieldRow& row) { return row.quantity; });
    label.setObjectAttrib(
        kLab,
        quantity == rows.end()
            ? kQuantityFieldKey
            : QStringLiteral("%1= %2").arg(kQuantityFieldKey).arg(quantity - rows.begin() + 1));
    // Every row gets a name entry, with the placeholder for an empty one, so that
    // fieldRowsFromLabel does not stop there and lose the fields after it.
    QStringList names;
    for (size_t r = 0; r < rows.size(); ++r)
        names.append(QStringLiteral("Fld%1=").arg(r + 1) +
                     (rows[r].name.isEmpty() ? QString(kUnnamedField) : rows[r].name));
    label.setObjectAttrib(kLab, names.join(QLatin1Char(';')));
    // Names left from a longer set would be read back as extra rows. With 3 rows and 5 old names,
    // Fld4 and Fld5 are collected and cleared.
    QStringList beyond;
    for (int n = static_cast<int>(rows.size()) + 1;
         !label.attribString(kLab, QStringLiteral("Fld%1").arg(n)).isEmpty(); ++n)
        beyond.append(QStringLiteral("Fld%1").arg(n));
    if (!beyond.isEmpty()) label.setObjectAttrib(kLab, beyond.join(QLatin1Char(';')));
    label.setChanged(true);

    settings.setFieldSet(name, settingsOf(rows));
    return {};
}

// The length is counted after quotes are removed and before trimming: " ab " gives the text "ab"
// and length 4.
std::vector<SampleField> sampleFields(const QString& line) {
    std::vector<SampleField> fields;
    for (const QString& field : splitCsvLine(line))
        fields.push_back({field.trimmed(), static_cast<int>(field.size())});
    return fields;
}

// Reads in chunks and stops at the wanted line, so a large file is not loaded whole. On an error
// the line number stays 0 and there are no fields.
SampleLine readSampleLine(const QString& path, int number) {
    SampleLine result;
    const QString name = QFileInfo(path).fileName();
    const QString problem = checkRegularFile(path, kPartListFileLimit);
    if (!problem.isEmpty()) {
        result.error = problem;
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = tr("%1 could not be opened: %2").arg(name, file.errorString());
        return result;
    }
    // Numbers below 1 ask for the first line.
    number = std::max(1, number);
    QByteArray current;  // the line being read
    QByteArray last;     // the last complete line
    int lineNumber = 0;
    // Remembers a CR across chunks, since its LF may be the first byte of the next one.
    bool pendingCr = false;
    auto finishLine = [&] {
        ++lineNumber;
        last = current;
        current.clear();
    };
    while (lineNumber < number) {
        const QByteArray chunk = file.read(64 * 1024);
        if (chunk.isEmpty()) break;
        for (qsizetype i = 0; i < chunk.size() && lineNumber < number; ++i) {
            const char c = chunk[i];
            if (pendingCr) {
                pendingCr = false;
                if (c == '\n') continue;  // CR LF ends one line
            }
            if (c == '\r' || c == '\n') {
                pendingCr = c == '\r';
                finishLine();
                continue;
            }
            current.append(c);
            // Checked for each byte, so a file without line ends cannot fill the memory.
            if (current.size() > kMaxSampleLineBytes) {
                result.error = tr("%1, line %2: the line is longer than %3 bytes.")
                                   .arg(name)
                                   .arg(lineNumber + 1)
                                   .arg(kMaxSampleLineBytes);
                return result;
            }
        }
    }
    if (lineNumber < number && !current.isEmpty()) finishLine();  // a last line without a line end
    if (lineNumber == 0) {
        result.number = 0;
        return result;  // an empty file shows no fields
    }
    result.number = lineNumber;
    // The byte order mark can stand only at the start of the file; left in, it would become part
    // of the first field.
    if (lineNumber == 1 && last.startsWith("\xEF\xBB\xBF")) last.remove(0, 3);
    result.fields = sampleFields(decodeText(last));
    return result;
}

QStringList readSampleFieldNames(const QString& path) {
    const FileBytes file = readRegularFile(path, kSettingsFileLimit);
    // A file that cannot be read gives an empty list and no message.
    if (!file.ok()) return {};
    QStringList names = textLines(file.bytes);
    return names;
}

QString writeSampleFieldNames(const QString& path, const QStringList& names) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return tr("%1 could not be written: %2").arg(path, file.errorString());
    for (const QString& n : names) {
        file.write(n.toUtf8());
        file.write("\n");
    }
    // QSaveFile remembers a failed write and makes commit fail, so the writes above need no checks
    // of their own. Until commit succeeds, the old file stays in place.
    if (!file.commit()) return tr("%1 could not be written: %2").arg(path, file.errorString());
    return {};
}

}  // namespace varnook
