/*
 * Runs short programs through readCupTable and checks the cells, units, column offsets and
 * unplaced lines that come back. In a starred line the T number picks the column, the T value
 * fills row 0 and each Rn value fills row n + 1. The last test drives CupValueFormatter by itself,
 * where a result depends on the calls before it.
 */
#include <gtest/gtest.h>

#include "cnc/CupTable.h"

namespace varnook {
namespace {

TEST(CupTable, ValuesFormatsAndUnits) {
    // G70 programs are in inches and G71 programs in millimetres. 35 mm asked for in inches is 35
    // / 25.4 = 1.38, and 1.5 inches asked for in millimetres is 38.1, shown as 38.
    struct Case {
        const char* program;
        CupUnits units;
        std::vector<const char*> column1;  // rows 0 to 5 of column 1
    } cases[] = {
        // The first value fixes the whole-number format for the line; an absent R tag resets it.
        {"*T1=35 R0=12.5 R1=20", CupUnits::Millimetre, {"35", "13", "20", "", "", ""}},
        {"*T1=12.5 R0=35 R1=0.5", CupUnits::AsProgram, {"12.50", "35.00", ".50", "", "", ""}},
        {"*T1=0 R0=-5 R4=7", CupUnits::AsProgram, {" ", "-5.00", "", "", "", "7.00"}},
        {"G71 X10\n*T1=35", CupUnits::Inch, {"1.38"}},
        {"G70\r\n*T1=1.5", CupUnits::Millimetre, {"38"}},
        {"G70\r*T1=1.5", CupUnits::Inch, {"1.50"}},
        {"G70\n*T1=1.5", CupUnits::AsProgram, {"1.50"}},
        {"  *t1=40 r0=2  ", CupUnits::AsProgram, {"40", "2"}},  // trimmed, any case
        {"*T1=", CupUnits::AsProgram, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const CupTable t = readCupTable(c.program, c.units);
        for (size_t r = 0; r < c.column1.size(); ++r)
            EXPECT_EQ(t.cell(static_cast<int>(r), 1), c.column1[r]) << r;
        EXPECT_TRUE(t.cell(6, 1).isEmpty());
        EXPECT_TRUE(t.linesWithoutTag.isEmpty());
    }
}

TEST(CupTable, ColumnsLinesAndLimits) {
    // Column 2 comes before column 1 and three kinds of line end are mixed, so only the T number
    // may decide the column.
    const CupTable t = readCupTable(
        "G71 X600 Y400\r\n*T2=100 R0=37\r\n*T1=64\n*R0=5 no tag\r*T3=40", CupUnits::AsProgram);
    EXPECT_EQ(t.cell(0, 1), "64");
    EXPECT_EQ(t.cell(0, 2), "100");
    EXPECT_EQ(t.cell(1, 2), "37");
    EXPECT_EQ(t.cell(0, 3), "40");
    EXPECT_EQ(t.filledColumns(), 3);
    EXPECT_EQ(t.linesWithoutTag, QStringList{"*R0=5 no tag"});

    // Only the first ten lines count, and only the first 1000 characters.
    QByteArray late;
    for (int i = 0; i < 10; ++i) late += "G1 X1\n";
    EXPECT_TRUE(readCupTable(late + "*T1=35", CupUnits::AsProgram).isEmpty());
    EXPECT_TRUE(readCupTable(QByteArray(1000, ' ') + "*T1=35", CupUnits::AsProgram).isEmpty());
    // 990 blanks and the six characters of the tag make 996, which is inside the limit.
    EXPECT_FALSE(readCupTable(QByteArray(990, ' ') + "*T1=35", CupUnits::AsProgram).isEmpty());
    EXPECT_TRUE(readCupTable({}, CupUnits::AsProgram).isEmpty());
}

TEST(CupTable, ColumnsRunWithTheMirrorState) {
    const CupTable t = readCupTable("*T1=35\n*T2=36\n*T3=37", CupUnits::AsProgram);
    const auto plain = t.columnOffsets(false);
    const auto mirrored = t.columnOffsets(true);
    // Mirroring reverses the columns: k = 0 moves from 0 to 0.6, and k = 2 from 0.6 to 0.
    for (int k = 0; k < CupTable::kColumns; ++k) {
        EXPECT_NEAR(plain[static_cast<size_t>(k)], 0.3 * k, 1e-9);
        EXPECT_NEAR(mirrored[static_cast<size_t>(k)], 0.6 - 0.3 * k, 1e-9);
    }
    EXPECT_EQ(cupUnitsFrom(2), CupUnits::Millimetre);
    EXPECT_EQ(cupUnitsFrom(7), CupUnits::AsProgram);
}

TEST(CupTable, FormatterKeepsItsFormatUntilReset) {
    CupValueFormatter f;
    EXPECT_EQ(f.format("5"), "5.00");
    EXPECT_EQ(f.format("35"), "35.00");
    EXPECT_EQ(f.format(""), "");
    EXPECT_EQ(f.format("35"), "35");
    EXPECT_EQ(f.format("0.4"), "");  // whole numbers: nothing before the point
    EXPECT_EQ(f.format("abc"), " ");
    // Called only for its reset: the format is still whole numbers here, which would hide the
    // decimals of the next value.
    f.format({});
    EXPECT_EQ(f.format("0.125"), ".13");  // halves away from zero
}

}  // namespace
}  // namespace varnook
