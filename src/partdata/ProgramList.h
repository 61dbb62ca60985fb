#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "partdata/PartTable.h"

namespace varnook {

/// The type a user gives a program in the program list (column 1), by its item index.
enum class ProgramType { None = 0, Auto = 1, Norm = 2, Mirror = 3, NandM = 4 };

/// The item texts of the type cell: "", "Auto", "Norm", "Mirror", "N & M".
const QStringList& programTypeTexts();

/// One program of a CNC program list: the user's type and count, and what the index file or the
/// program's first lines say about it. Columns 1 to 9 of the list, and the data fields 1 to 9 of
/// the part table rows that Ok makes.
struct ProgramRow {
    ProgramType type = ProgramType::None;  ///< column 1
    QString count;                         ///< column 2, as text
    QString name;                          ///< column 3: file name, or the index record's name
    QString comment;                       ///< column 4
    QString length, width, thickness;      ///< columns 5 to 7, number texts
    QString date;                          ///< column 8
    QString units;                         ///< column 9: "M" millimetres, "I" inches

    /// Column c (1 to 9) as text; column 1 gives the type's item text.
    QString column(int c) const;
    bool operator==(const ProgramRow&) const = default;
};

inline constexpr int kProgramListColumns = 9;

/// The headers of the list's nine columns, which Ok copies into the part table.
const QStringList& programListHeaders();

/// A number as the program list shows it: decimal with a period, no zero before the point, no
/// trailing zeros, no leading space (".5", "800", "18.5", "0"); up to 15 significant digits.
QString programNumberText(double value);

/// The number that begins a text, as the scan reads it after a tag: leading blanks and blanks
/// inside the number skipped, an optional sign, digits, one point and an exponent; reading stops
/// at the first character that cannot continue the number. No number gives 0.
double numberAfterTag(QStringView text);

// The type and count commands, on the selected rows (indexes into rows; others are ignored).
enum class ProgramCommand { Clear, Auto, Norm, Mirror, NandM, Add, Subtract };
void applyProgramCommand(std::vector<ProgramRow>& rows, const std::vector<int>& selected,
                         ProgramCommand command);
/// The count chooser: the count of the selected rows becomes n (" 3").
void setProgramCount(std::vector<ProgramRow>& rows, const std::vector<int>& selected, int n);
/// Clear Type: every row without a type. Clear Count: every count empty.
void clearProgramTypes(std::vector<ProgramRow>& rows);
void clearProgramCounts(std::vector<ProgramRow>& rows);

/// The most labels one program list may make: a list beyond it is refused with a message, so
/// that no choice of counts can ask for unbounded memory (a shop prints a few thousand a day).
inline constexpr qint64 kMaxProgramListLabels = 200'000;

/// The labels one row makes: its count's value rounded half to even, twice that for "N & M";
/// none without a type or with a count below 1.
qint64 programRowLabels(const ProgramRow& row);

/// Why a list cannot be made into part table rows, naming the program whose count takes the
/// labels past kMaxProgramListLabels; empty when it can.
QString programListLimitError(const std::vector<ProgramRow>& rows);

/// Ok's rows, as field texts 1 to 9 of each part table row: each row with a type and a count n
/// above 0 (the count's value, rounded half to even) gives n rows, "N & M" 2 n rows that
/// alternate "N  (N&M)" and "M (N&M)"; field 1 is the type text, field 2 the row's label count
/// with a leading space (" 4"), fields 3 to 9 the list's columns 3 to 9.
std::vector<QStringList> programTableRecords(const std::vector<ProgramRow>& rows);

/// Ok: the part table rows of a program list (programTableRecords), each marked; the table keeps
/// its texts trimmed, as every part table does. A list of more than kMaxProgramListLabels
/// (programListLimitError) leaves the table as it was. When no row gives any, the table keeps
/// its rows; either way it then gets nine fields named by the list's headers, and
/// the fields that key fields 1 to 16 point at are its key fields (keyFields[n] = data field of
/// key field n). Returns the number of rows made.
int fillPartTableFromPrograms(PartTable& table, const std::vector<ProgramRow>& rows,
                              const std::array<int, 22>& keyFields);

/// The most labels a program may be given in a program choice file.
inline constexpr int kMaxProgramChoiceCount = 9999;

/// A program choice file (`varnook print --list`): lines "name,type,count", type one of Norm,
/// Mirror, N+M, Auto (any letter case), count a whole number from 0 to kMaxProgramChoiceCount.
/// Gives the listed programs their type and count and every other program none. A name matches
/// a program's name trimmed, exactly, else ignoring letter case (every program of that name).
/// Blank lines are skipped. Returns the first problem, naming the file and line (a line whose
/// count takes the list past kMaxProgramListLabels among them); the rows are then unchanged.
QString applyProgramChoices(std::vector<ProgramRow>& rows, const QByteArray& bytes,
                            const QString& fileName);

}  // namespace varnook
