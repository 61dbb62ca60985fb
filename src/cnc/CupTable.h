#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>

namespace varnook {

/// Which units hinge-cup values print in (the preference "Cups"): as the program has them, in
/// inches or in millimetres.
enum class CupUnits { AsProgram = 0, Inch = 1, Millimetre = 2 };

/// The unit choice that the [Preferences] CupMode value names; anything else is "As Prg".
CupUnits cupUnitsFrom(int cupMode);

/// FormatCupValue with the state it keeps between values: the unit factor of the program's unit
/// lines and the format that the first value after a reset chose (whole numbers from 30 up, else
/// two decimals without a leading zero).
class CupValueFormatter {
public:
    /// The unit factor the program's lines have set (1 at the start of each table).
    double unitFactor = 1;
    /// An empty text gives an empty text and resets the format; any other its leading number
    /// times the unit factor, formatted: "35", "12.50" as ".50" below 1, a single space for 0.
    QString format(const QString& text);

private:
    enum class Format { None, Whole, TwoDecimals } format_ = Format::None;
};

/// The cup value table of one program: 7 rows (0 the T values, 1 to 5 the values tagged R0= to
/// R4=, 6 empty) by 8 columns (T1= to T8=).
struct CupTable {
    static constexpr int kRows = 7;
    static constexpr int kColumns = 8;
    std::array<std::array<QString, kColumns>, kRows> cells;  ///< cells[row][column - 1]
    /// Cup lines (starting "*") that carry no T tag, as they stand in the program.
    QStringList linesWithoutTag;

    const QString& cell(int row, int column) const {
        return cells[static_cast<size_t>(row)][static_cast<size_t>(column - 1)];
    }
    /// Nothing to print: cell (0, 1) is empty.
    bool isEmpty() const { return cell(0, 1).isEmpty(); }
    /// The filled columns from column 1 up to the first empty one.
    int filledColumns() const;
    /// Where each column prints, as a fraction of the object's width: 0.3 apart, left to right,
    /// or right to left on a mirrored face, whose first column then stands at 0.3 x (filled
    /// columns - 1).
    std::array<double, kColumns> columnOffsets(bool mirrored) const;
};

/// ReadCupTable: the table from the hinge-cup lines among a program's first 10 lines (within
/// its first 1000 characters). Lines end at CR LF, LF or CR; unit lines ("G70", "G71") set the
/// unit factor by units.
CupTable readCupTable(const QByteArray& program, CupUnits units);

}  // namespace varnook
