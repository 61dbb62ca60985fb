/*
 * Checks reading a program index, a file of fixed 82-byte records, into program rows, and how a
 * folder scan passes on its errors. The first test parses bytes built in memory; the second goes
 * through real files in a temporary folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "ProgramRecords.h"
#include "TestSupport.h"
#include "partdata/ProgramIndex.h"
#include "partdata/ProgramList.h"
#include "partdata/ProgramScan.h"

namespace varnook {
namespace {

using test::TempHome;

using test::columns;
using test::indexRecord;

TEST(ProgramIndex, RecordsInFileOrder) {
    // The names are in reverse alphabetical order on purpose, so a parser that sorted its rows
    // would fail.
    const QByteArray two = indexRecord("ZSIDE", "Side panel", "12/03/01", 'M', 800, 0.5f, 18.5f) +
                           indexRecord("ADOOR", "Door \xE9", "01/02/03", 'I', 30.25f, -0.75f, 0);
    ASSERT_EQ(two.size(), 164);
    struct Case {
        const char* what;
        QByteArray bytes;
        int rows;
    } cases[] = {
        {"empty", {}, 0},
        {"81 bytes", two.left(81), 0},
        {"one record", two.left(82), 1},
        {"164 bytes", two, 2},
        {"partial tail ignored", two + QByteArray(81, 'q'), 2},
    };
    // Only whole records count: 81 bytes give no row, and 81 extra bytes after two records (164
    // bytes) leave two.
    for (const Case& c : cases) {
        const std::vector<ProgramRow> rows = parseProgramIndex(c.bytes);
        ASSERT_EQ(static_cast<int>(rows.size()), c.rows) << c.what;
    }
    // Sizes lose the zero before the decimal point, so 0.5 reads ".5" and -0.75 reads "-.75", but
    // a plain 0 stays "0". The byte 0xE9 is decoded to "é".
    const std::vector<ProgramRow> rows = parseProgramIndex(two);
    // Texts as stored, padded to their width; sizes as number texts.
    EXPECT_EQ(columns(rows[0]), QStringList({"", "", "ZSIDE       ", "Side panel               ",
                                             "800", ".5", "18.5", "12/03/01", "M"}));
    EXPECT_EQ(columns(rows[1]),
              QStringList({"", "", "ADOOR       ", QString::fromUtf8("Door é                   "),
                           "30.25", "-.75", "0", "01/02/03", "I"}));
}

TEST(ProgramIndex, FileErrorsNameTheFile) {
    TempHome home;
    const ProgramIndexResult missing = readProgramIndex(home.file("Indice.prg"));
    EXPECT_TRUE(missing.rows.empty());
    EXPECT_TRUE(missing.error.contains(home.file("Indice.prg"))) << missing.error.toStdString();
    // Larger than any shop's index: refused from its size, without reading it (a sparse file).
    QFile huge(home.file("P/Indice.prg"));
    // The folder must exist before the open, as QFile does not create missing directories.
    QDir().mkpath(home.file("P"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(kProgramIndexLimit + 82));
    huge.close();
    const ProgramScanResult scan = scanProgramFolder(home.file("P"));
    // The scan still reports the index as its source although it was refused, and hands its error
    // on as the only one, with no rows.
    EXPECT_TRUE(scan.fromIndex);
    EXPECT_TRUE(scan.rows.empty());
    ASSERT_EQ(scan.errors.size(), 1);
    EXPECT_TRUE(scan.errors[0].contains(home.file("P/Indice.prg"))) << scan.errors[0].toStdString();
}

}  // namespace
}  // namespace varnook
