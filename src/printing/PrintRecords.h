#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "cnc/MachineFields.h"
#include "labeldoc/LabelSettings.h"
#include "partdata/PartTable.h"

namespace varnook {

/// NumericFieldValue: keeps the characters of numbers and operators ("*+,-./" and digits), turns
/// the first space after each kept character into "+", drops everything else, and evaluates the
/// result ("12 3/4" -> 12.75, "1 2 3" -> 6, "12 in 5" -> 17).
float numericFieldValue(const QString& text);

/// The most labels one row prints.
inline constexpr int kMaxLabelCopies = 999;

/// The number of labels a row's quantity field asks for: a whole number from 1 to 999 as it is,
/// an empty field 1. A larger number prints 999 and anything else (text, 0, negative, a
/// fraction) 1, each with problem set to a line naming the value.
int labelCopies(const QString& quantity, QString* problem = nullptr);

/// One printable row with what the label's key fields derive from it.
struct PrintRecord {
    int row = 0;           ///< table row (from 0); the field texts are read from the table
    int copy = 1;          ///< which of the row's labels this is, from 1
    int copies = 1;        ///< how many labels the row prints (its quantity field)
    QString topProgram;    ///< key field 1, after a "~" prefix
    QString face6Program;  ///< key field 17
    int topMirror = 0;     ///< 0 normal, -1 mirrored, 2 no program
    int face6Mirror = 0;
    float length = 0, width = 0, thickness = 0;
    QString edging;
    int exclusion = 0;
    QString listName;
    std::array<QString, 8> variables;  ///< A to G, then I
    QString graphicName, face6GraphicName;
    QString topFieldCode;  ///< machine field code of the top program ("***": no program)
    QString face6FieldCode;
};

/// Where the records come from and how they are read.
struct GatherInput {
    const PartTable* table = nullptr;
    std::array<int, kKeyFieldCount + 1> keyFields{};
    QString key;                ///< selection key; empty prints every marked row
    bool keyCaseBlind = false;  ///< the saw feed's keys match rows whatever their letter case
    int dataMethod = 0;         ///< 2 index by unique ID, 3 index by program name
    QString mirrorFlag;         ///< [Label] MirrorFlag, upper-cased by the gatherer
    const MachineFieldSetup* machineFields = nullptr;
    int quantityField = 0;  ///< the field holding each row's number of labels (0: one each)
};

/// Reads the records of the printable rows one at a time, in order, so a job holds only the
/// record it draws. A row with a quantity field gives its record that many times, one after
/// the other, each read afresh (the machine field coder counts every label as a part).
class PrintRecordReader {
public:
    /// input's table and machine fields must outlive the reader.
    explicit PrintRecordReader(const GatherInput& input);
    /// The number of labels the job prints, found without reading the records: every printable
    /// row's copies, or with a selection key the first printable match's. Rows that match a key
    /// are listed in matchedRows, whether marked or not; problems gets a line for each quantity
    /// that is not a plain count.
    int count(std::vector<int>* matchedRows = nullptr, QStringList* problems = nullptr) const;
    /// The next printable row's record; false after the last.
    bool next(PrintRecord& record);
    /// The record of any row of the table (from 0), marked or not.
    PrintRecord record(int row);

private:
    bool printable(int row, std::vector<int>* matchedRows) const;
    int copiesOf(int row, QString* problem) const;

    GatherInput in_;
    QString mirrorFlag_;
    MachineFieldSetup noFields_;
    MachineFieldCoder coder_;
    std::vector<char> isKey_;  // by field number
    int indexField_ = 0;
    int row_ = 0;
    int current_ = 0;  // the row whose copies are being given
    int copy_ = 0, copies_ = 0;
};

/// Gathers one record per label (a row's copies each). Rows that match a selection key are listed
/// in matchedRows (each is highlighted in turn), whether marked or not.
std::vector<PrintRecord> gatherPrintRecords(const GatherInput& input,
                                            std::vector<int>* matchedRows = nullptr);

/// The values each label shows, from its record.
struct LabelValues {
    QString topProgram;  ///< a single space when empty
    QString face6Program;
    QString graphicName, face6GraphicName;
    QString fieldCode;  ///< 3 letters + "O1"/"O0"; folder-list mode: space + 3 letters
    QString face6FieldCode;
    bool topMirrored = false, face6Mirrored = false;
    QString topSideLetter, face6SideLetter;  ///< "W" mirrored, "P" not
    QString lengthText, widthText, thicknessText, exclusionText;
};
LabelValues labelValuesOf(const PrintRecord& record, bool folderListMode);

}  // namespace varnook
