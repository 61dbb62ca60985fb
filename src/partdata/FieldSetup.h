#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "labeldoc/LabelDocument.h"

namespace varnook {

class Settings;

/// One row of the field assignment: data field r's name, the key field it plays (0 none), and
/// whether its value is the number of labels a part prints (one row of a set at most).
struct FieldRow {
    QString name;
    int keyField = 0;
    bool quantity = false;
    bool operator==(const FieldRow&) const = default;
};
/// rows[r - 1] describes data field r.
using FieldRows = std::vector<FieldRow>;

/// The name a label gives a data field that has none.
inline constexpr QChar kUnnamedField = QLatin1Char('`');

/// The "Key Fields ID" list: "." (no key field), then the 21 key field names in their order.
QStringList keyFieldChoices();

/// A label's field set: names "Fld1", "Fld2", ... up to the first empty one (at least one row;
/// "`" reads as no name), the key fields "KFd1" to "KFd21" and the quantity field "QtyFld". A key
/// or quantity field naming a field beyond the names adds rows up to it, so no assignment is lost.
FieldRows fieldRowsFromLabel(const LabelDocument& label);

/// A stored field set, section [Fields_...]: every "Fld" key up to the first absent one, so the
/// fields after an unnamed one are kept; key fields as for labels.
FieldRows fieldRowsFromSettings(const Settings& settings, const QString& setName);

/// Gives key field key (1..21) to row index row; every other row that had it loses it. Key 0
/// clears the row's key field.
void assignKeyField(FieldRows& rows, int row, int key);

/// Makes row index row the quantity field (every other row stops being it), or no row's when on
/// is false.
void assignQuantityField(FieldRows& rows, int row, bool on);

/// Why the set name or a field name cannot be stored in a label (";" would end the value and
/// start other keys), or "" when they can.
QString fieldSetProblem(const QString& setName, const FieldRows& rows);

/// Saving a field set: a name not yet listed joins the list, and its section is written again
/// from the rows. An empty name (or one that cannot be stored) writes nothing; returns whether
/// it wrote.
bool saveFieldSet(Settings& settings, QStringList& listed, const QString& setName,
                  const FieldRows& rows);

/// Deleting a field set: its section goes, and the first list entry of that name.
void deleteFieldSet(Settings& settings, QStringList& listed, const QString& setName);

/// The message OK shows without a set name.
QString fieldSetNotSelectedMessage();

/// OK: the label's "FieldSet", its key fields (" r"), quantity field ("QtyFld= r", or none) and
/// field names ("`" for a field without one), the label's names beyond the last row cleared, and
/// the set's section written the same way; the label is marked changed. Returns a message (and
/// changes nothing) when the set name is empty or a name cannot be stored.
QString applyFieldSetToLabel(LabelDocument& label, Settings& settings, const QString& setName,
                             const FieldRows& rows);

/// One field of a sample line: its text as the part table shows it and its length in the file.
struct SampleField {
    QString text;
    int length = 0;
    bool operator==(const SampleField&) const = default;
};

/// Splits a sample line the way the Custom CSV loader splits records (a quoted field may hold
/// commas), so field numbers agree with the part table's columns.
std::vector<SampleField> sampleFields(const QString& line);

/// A line of a sample part list.
struct SampleLine {
    int number = 0;  ///< the line shown: the one asked for, or the last when the file is shorter
    std::vector<SampleField> fields;
    QString error;  ///< names the file; empty when read
};

/// Reads line number (from 1) of a sample file, stopping there; a shorter file gives its last
/// line. Decoded as part lists are (UTF-8 when valid, else Windows-1252).
SampleLine readSampleLine(const QString& path, int number);

/// The sample field names file ("CSVfield.SMP"): one name a line, UTF-8.
QStringList readSampleFieldNames(const QString& path);
/// Writes it through a temporary file; returns a message naming the file, or "".
QString writeSampleFieldNames(const QString& path, const QStringList& names);

}  // namespace varnook
