/*
 * Checks the AppState side of the CNC programs: how an imported program list becomes the part
 * table, and how the chosen program folder decides the spindle table. The spindles are read from
 * USER/Ostrin1.par beside the program folder, both when a folder is chosen and at start up. The
 * tests build small parameter files of little-endian floats and compare single spindles.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QtEndian>

#include "TestSupport.h"
#include "labeldoc/LabelFile.h"
#include "shell/AppState.h"

namespace varnook {
namespace {

/// A Marlovex label naming two fields; key fields 1 (program) and 6 (mirror).
void writeCncLabel(const test::TempHome& home) {
    // The value of a KFd entry is a column of the table: here 3, 1 and 8. These are the key
    // columns the import test expects.
    LabelDocument doc;
    doc.setPageSize(5760, 1440);
    doc.addObject(
        LabelObject{"Lab",
                    kKindAttributes,
                    -1000,
                    -1000,
                    0,
                    0,
                    {},
                    {},
                    {},
                    "DataSet=Marlovex;Fld3=Program;Fld4=`;KFd1= 3;KFd6= 1;KFd19= 8;LabPerPage=4;"});
    ASSERT_EQ(writeLabelFile(doc, home.file("C.LBL")), "");
}

TEST(ProgramListState, OkFillsTheTableAndCounts) {
    test::TempHome home;
    writeCncLabel(home);
    AppState app(home.path());
    ASSERT_TRUE(app.openLabel(home.file("C.LBL")));
    // A record still waiting from before, which the import has to drop.
    app.pendingRecords() << "left over";
    ProgramRow row;
    row.type = ProgramType::NandM;
    row.count = " 3";
    row.name = "SIDE";
    // A count of 3 gives 6 rows for this type, two for each piece. At four labels a page, 6 labels
    // need 2 pages.
    EXPECT_EQ(app.importProgramList({row}), 6);
    EXPECT_EQ(app.partTable().rowCount(), 6);
    EXPECT_EQ(app.labelCount(), 6);
    EXPECT_EQ(app.pageCount(), 2);
    EXPECT_TRUE(app.pendingRecords().isEmpty());
    // The label's names win; a field it leaves unnamed keeps the list's header, "`" stays blank.
    EXPECT_EQ(app.partTable().fieldName(1), "Norm/Mir");
    EXPECT_EQ(app.partTable().fieldName(3), "Program");
    EXPECT_EQ(app.partTable().fieldName(4), "");
    EXPECT_EQ(app.partTable().fieldName(9), "I/M");
    for (int k = 1; k <= 9; ++k)
        EXPECT_EQ(app.partTable().isKeyField(k), k == 1 || k == 3 || k == 8) << k;
}

TEST(ProgramListState, SpindlesFollowTheChosenFolder) {
    test::TempHome shop;
    // One byte, then 80 floats for x from offset 1, then 80 for y from 1 + 80 * 4 = 321, which
    // ends at 641. The second y is therefore at 321 + 4.
    QByteArray parameters(641, '\0');
    qToLittleEndian<float>(32.5f, parameters.data() + 1);
    qToLittleEndian<float>(-4.0f, parameters.data() + 321 + 4);
    shop.write("MACH/USER/Ostrin1.par", parameters);
    QDir().mkpath(shop.file("MACH/PROG"));
    QDir().mkpath(shop.file("OTHER/PROG"));
    AppState app(shop.path());
    EXPECT_EQ(app.chooseCncFolder(shop.file("MACH/PROG/")), "");
    EXPECT_EQ(app.cncFolder(), shop.file("MACH/PROG/"));
    EXPECT_EQ(app.spindleTable.spindles[0].x, 32.5f);
    EXPECT_EQ(app.spindleTable.spindles[1].y, -4.0f);
    // A folder without the file leaves no spindles of the previous folder behind.
    EXPECT_EQ(app.chooseCncFolder(shop.file("OTHER/PROG/")), "");
    EXPECT_EQ(app.spindleTable, SpindleTable{});
}

TEST(ProgramListState, StartUpReadsTheSelectedFolderSpindles) {
    test::TempHome shop;
    QByteArray parameters(641, '\0');
    // The last of the 80 x values, index 79, to show that the table is read to its end.
    qToLittleEndian<float>(7.0f, parameters.data() + 1 + 4 * 79);
    shop.write("MACH/USER/Ostrin1.par", parameters);
    QDir().mkpath(shop.file("MACH/PROG"));
    shop.write("QUORLB.INI",
               ("[Marlovex]\nPath1=" + shop.file("MACH/PROG/") + "\nINDEX=0\n").toUtf8());
    AppState app(shop.path());
    app.startUp();
    EXPECT_EQ(app.spindleTable.spindles[79].x, 7.0f);
}

TEST(ProgramListState, RelativeFoldersAreTakenFromTheHome) {
    test::TempHome shop;
    QDir().mkpath(shop.file("home"));
    QByteArray parameters(641, '\0');
    qToLittleEndian<float>(3.0f, parameters.data() + 1);
    shop.write("programs/USER/Ostrin1.par", parameters);
    QDir().mkpath(shop.file("programs/PROG"));
    // INDEX counts from 0, so 1 selects Path2. Its ".." starts at the home folder and leads to
    // programs/PROG beside it.
    shop.write("home/QUORLB.INI", "[Marlovex]\nPath1=/abs/P\nPath2=../programs/PROG\nINDEX=1\n");
    AppState app(shop.file("home/"));
    // An absolute folder is kept and only gets its closing slash; an empty one stays empty and
    // does not become the home.
    EXPECT_EQ(app.cncFolderPath("/abs/P"), "/abs/P/");
    EXPECT_EQ(app.cncFolderPath(""), "");
    EXPECT_EQ(app.cncFolder(), shop.file("programs/PROG/"));
    app.startUp();
    EXPECT_EQ(app.spindleTable.spindles[0].x, 3.0f);
}

}  // namespace
}  // namespace varnook
