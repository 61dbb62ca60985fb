/*
 * Tests how a folder of machine programs becomes rows of the program list. programHeadLines cuts
 * the start of a file into lines, recogniseProgram decides from such a head whether it is a
 * program and reads comment, sizes and units, and scanProgramFolder lists a whole folder or takes
 * an index file in its place. The tests put real files, FIFOs and links beneath a TempHome and
 * check the rows, errors and flags that come back. A file that cannot be read becomes a named
 * error, and the scan goes on.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "ProgramRecords.h"
#include "TestSupport.h"
#include "partdata/ProgramList.h"
#include "partdata/ProgramScan.h"

namespace varnook {
namespace {

using test::TempHome;

using test::columns;
using test::indexRecord;

// At most four lines come back, and a line end at the close of the text does not open another
// line. CR LF counts as one end, so "a\r\n\nb" has one empty line, not two. The encoding is
// settled line by line: the last case has a lone byte E9 in one line and UTF-8 in the next.
TEST(ProgramScan, HeadLinesWithAnyLineEnds) {
    struct Case {
        QByteArray head;
        QStringList lines;
    } cases[] = {
        {"a\r\nb\r\nc\r\nd\r\ne\r\n", {"a", "b", "c", "d"}},
        {"a\nb\nc\nd", {"a", "b", "c", "d"}},
        {"a\rb\rc\rd\r", {"a", "b", "c", "d"}},
        {"a\r\n\nb\rc", {"a", "", "b", "c"}},
        {"one line", {"one line"}},
        {"", {}},
        {"caf\xE9\r\n\xC3\xA9t\xC3\xA9", {QString::fromUtf8("café"), QString::fromUtf8("été")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(programHeadLines(c.head), c.lines) << c.head.toStdString();
}

// G71 gives M and G70 gives I; X, Y and Z become length, width and thickness in whatever order
// they stand. In the TCN cases the units follow ::UN and the sizes DL, DH and DS are read after
// it: with DL=1 on the line before, the length stays 0, while a $= there is still found. Blanks
// within a number are skipped, so "X 1 2.5" is 12.5.
TEST(ProgramScan, Recognition) {
    struct Case {
        const char* what;
        QByteArray head;
        bool listed;
        // Column 8, the date, is left out, as recogniseProgram is given only the head and the
        // name.
        QStringList cols;  // columns 4 to 7 and 9
    } cases[] = {
        {"G-code, millimetres",
         "G71 X800 Y600 Z18\r\n(SIDE PANEL)\r\nG0 X0\r\nM30\r\n",
         true,
         {"SIDE PANEL", "800", "600", "18", "M"}},
        {"G-code, inches, no sizes", "G70\n(SHELF)\nx\ny\n", true, {"SHELF", "0", "0", "0", "I"}},
        {"leading blanks, sizes in any order",
         "   G71 Z19 Y .5 X 1 2.5\nno brackets\n\n\n",
         true,
         {"no brackets", "12.5", ".5", "19", "M"}},
        {"comment to the last bracket",
         "G71\nN10 (A (B) C) rest\n\n\n",
         true,
         {"A (B) C", "0", "0", "0", "M"}},
        {"comment without closing bracket", "G71\n(OPEN\n\n\n", true, {"OPEN", "0", "0", "0", "M"}},
        {"closing bracket before opening", "G71\nA) B (C\n\n\n", true, {"", "0", "0", "0", "M"}},
        {"G-code letters compared with case", "g71 X1\n\n\n\n", false, {}},
        {"TCN, millimetres",
         "TPA\\ALBATROS\\EDICAD\\02.00:1611:r0w0h0s1\n::UNm DL=500 DH=300 DS=19\n'tcn\n$=DOOR\n",
         true,
         {"DOOR", "500", "300", "19", "M"}},
        {"TCN, inches, sizes missing",
         "x\n::UNi DL=20.5\n$=LEFT SIDE\nEXE\n",
         true,
         {"LEFT SIDE", "20.5", "0", "0", "I"}},
        {"TCN units compared with case", "x\n::UNM DL=500 DH=300 DS=19\n\n$=DOOR\n", false, {}},
        {"TCN sizes read after the units",
         "DL=1 $=A\n::UNm DH=2\n\n\n",
         true,
         {"A", "0", "2", "0", "M"}},
        {"TCN without comment", "::UNm DL=5\n", true, {"", "5", "0", "0", "M"}},
        {"only the first ::UN counts", "::UNx\n::UNm\n\n\n", false, {}},
        {"TCN units on a fifth line", "a\nb\nc\nd\n::UNm DL=5\n", false, {}},
        // Shorter than four lines: listed with what is there.
        {"one-line G-code", "G71 X800 Y600 Z18", true, {"", "800", "600", "18", "M"}},
        {"two-line G-code, CR only", "G70 X10\r(TOP)", true, {"TOP", "10", "0", "0", "I"}},
        {"two-line TCN", "x\r\n::UNm DL=1 DH=2 DS=3 $=Z", true, {"Z", "1", "2", "3", "M"}},
        {"text", "hello\nworld\n", false, {}},
        {"empty", "", false, {}},
        {"binary",
         QByteArray("\x7f"
                    "ELF\x02\x01\x01\0\0\0::U\0N",
                    16),
         false,
         {}},
    };
    for (const Case& c : cases) {
        const std::optional<ProgramRow> row = recogniseProgram(c.head, "P1");
        ASSERT_EQ(row.has_value(), c.listed) << c.what;
        if (!row) continue;
        EXPECT_EQ(row->name, "P1") << c.what;
        EXPECT_EQ(QStringList({row->comment, row->length, row->width, row->thickness, row->units}),
                  c.cols)
            << c.what;
        // A recognised row has neither type nor count, so it makes no labels until both are
        // chosen.
        EXPECT_EQ(row->type, ProgramType::None);
        EXPECT_EQ(row->count, "");
    }
}

TEST(ProgramScan, FolderOfPrograms) {
    TempHome shop;
    shop.write("PROG/side", "G71 X800 Y600 Z18\r\n(SIDE PANEL)\r\n\r\n\r\n");
    shop.write("PROG/notes.txt", "just text\n");
    // The explicit length keeps the zero bytes; without it the text would end after "BM".
    shop.write("PROG/picture.bmp", QByteArray("BM\0\0\xff\xfe", 6) + QByteArray(5000, '\0'));
    shop.write("PROG/.hidden door", "x\n::UNi DL=20 DH=10 DS=.75\n\n$=Hidden door\n");
    shop.write("PROG/Back", "G70\n(BACK)\n");
    shop.write("PROG/sub/inner", "G71 X1\n");  // folders are not examined
    // Only the first 4 KB is read: units beyond it are not seen.
    shop.write("PROG/long", "x" + QByteArray(5000, 'y') + "\n::UNm DL=1\n\n\n");
    const ProgramScanResult scan = scanProgramFolder(shop.file("PROG"));
    EXPECT_TRUE(scan.folderListMode);
    EXPECT_FALSE(scan.fromIndex);
    EXPECT_TRUE(scan.errors.isEmpty()) << scan.errors.join('\n').toStdString();
    // The six are the files directly in PROG, counting the hidden one and the three that give no
    // row; the folder sub does not count.
    EXPECT_EQ(scan.examined, 6);
    QStringList names;
    for (const ProgramRow& row : scan.rows) names << row.name;
    EXPECT_EQ(names, QStringList({".hidden door", "Back", "side"}));  // sorted by name
    // mid(2, 5) skips type and count and leaves columns 3 to 7.
    EXPECT_EQ(columns(scan.rows[2]).mid(2, 5),
              QStringList({"side", "SIDE PANEL", "800", "600", "18"}));
    EXPECT_EQ(scan.rows[2].units, "M");
    // The expected date is taken from the file itself, since the time of writing differs from run
    // to run.
    EXPECT_EQ(scan.rows[2].date, programDateText(QFileInfo(shop.file("PROG/side")).lastModified()));
    EXPECT_EQ(scan.rows[2].date.size(), 7);
    EXPECT_EQ(scan.rows[0].thickness, ".75");
}

TEST(ProgramScan, ThreeFilesOneProgram) {
    TempHome shop;
    shop.write("P/a.txt", "hello\n");
    shop.write("P/b", "G71 X1 Y2 Z3\n(B)\n\n\n");
    shop.write("P/c.dat", QByteArray(100, '\x01'));
    // The folder is given with a closing slash here and without one in other tests; both forms
    // have to work.
    const ProgramScanResult scan = scanProgramFolder(shop.file("P/"));
    ASSERT_EQ(scan.rows.size(), 1u);
    EXPECT_EQ(scan.rows[0].name, "b");
    EXPECT_TRUE(scan.folderListMode);
}

TEST(ProgramScan, IndexFileWins) {
    TempHome shop;
    // Found ignoring letter case; its records are listed as they stand, not sorted, and the
    // program files beside it are not examined.
    shop.write("P/INDICE.PRG", indexRecord("ZZZ", "last", "", 'M', 1, 2, 3) +
                                   indexRecord("AAA", "first", "", 'I', 4, 5, 6));
    shop.write("P/b", "G71 X1\n");
    const ProgramScanResult scan = scanProgramFolder(shop.file("P/"));
    EXPECT_TRUE(scan.fromIndex);
    EXPECT_FALSE(scan.folderListMode);
    ASSERT_EQ(scan.rows.size(), 2u);
    // Names from an index keep the blanks that pad them to 12 characters.
    EXPECT_EQ(scan.rows[0].name, "ZZZ         ");
    EXPECT_EQ(scan.rows[1].name, "AAA         ");
    EXPECT_EQ(scan.examined, 0);

    // One byte short of the 82 of a record. The scan does not fall back to the program beside it:
    // an index that yields nothing still gives an empty list.
    shop.write("Q/Indice.prg", QByteArray(81, 'x'));
    shop.write("Q/b", "G71 X1\n");
    const ProgramScanResult tooShort = scanProgramFolder(shop.file("Q"));
    EXPECT_TRUE(tooShort.rows.empty());
    EXPECT_FALSE(tooShort.folderListMode);

    // An index that is not a plain file is named, not read (a FIFO would block).
    QDir().mkpath(shop.file("R"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(shop.file("R/indice.prg")).constData(), 0600), 0);
    const ProgramScanResult fifo = scanProgramFolder(shop.file("R"));
    EXPECT_TRUE(fifo.fromIndex);
    EXPECT_TRUE(fifo.rows.empty());
    ASSERT_EQ(fifo.errors.size(), 1);
    EXPECT_TRUE(fifo.errors[0].contains(shop.file("R/indice.prg"))) << fifo.errors[0].toStdString();
}

TEST(ProgramScan, BadFilesAreNamedNotFatal) {
    TempHome shop;
    shop.write("P/good", "G71 X5\n");
    QDir().mkpath(shop.file("P"));
    // A FIFO must neither block the scan nor be read; a dangling link cannot be opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(shop.file("P/fifo")).constData(), 0600), 0);
    // The link's target is not created, so there is nothing to open behind the name.
    ASSERT_TRUE(QFile::link(shop.file("P/gone"), shop.file("P/dangling")));
    shop.write(QString::fromUtf8("P/odd name ü;,\t*?"), "G70 X2\n");
    // A name that is not valid UTF-8 still gets a row.
    const QByteArray latin = QFile::encodeName(shop.file("P/")) + "caf\xE9";
    QFile raw(QFile::decodeName(latin));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.write("G71 X3\n");
    raw.close();
    const ProgramScanResult scan = scanProgramFolder(shop.file("P"));
    // The bad entries cost only their own rows: three programs are listed beside two errors.
    EXPECT_EQ(scan.rows.size(), 3u);
    ASSERT_EQ(scan.errors.size(), 2) << scan.errors.join('\n').toStdString();
    EXPECT_TRUE(scan.errors.join('\n').contains("fifo: not a regular file"));
    EXPECT_TRUE(scan.errors.join('\n').contains("dangling: "));
    EXPECT_TRUE(scan.folderListMode);

    const ProgramScanResult missing = scanProgramFolder(shop.file("nowhere"));
    EXPECT_TRUE(missing.rows.empty());
    ASSERT_EQ(missing.errors.size(), 1);
    EXPECT_TRUE(missing.errors[0].contains(shop.file("nowhere")));
}

// The scan has to learn the kind of a file before opening it, since opening a FIFO can block and
// opening a device can have effects of its own. Links are judged by their target, so to-fifo and
// to-ptmx are refused as well.
TEST(ProgramScan, OnlyRegularFilesAreOpened) {
    TempHome shop;
    shop.write("P/good", "G71 X5\n");
    ASSERT_EQ(::mkfifo(QFile::encodeName(shop.file("P/fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(shop.file("P/fifo"), shop.file("P/to-fifo")));
    ASSERT_TRUE(
        QFile::link("/dev/ptmx", shop.file("P/to-ptmx")));  // opening it would make a terminal
    // The kernel tells every open of the FIFO.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(shop.file("P/fifo")).constData(),
                                  IN_OPEN | IN_ACCESS),
              0);
    const ProgramScanResult scan = scanProgramFolder(shop.file("P"));
    char events[4096];
    EXPECT_EQ(::read(watch, events, sizeof events), -1) << "the FIFO was opened";
    ::close(watch);
    ASSERT_EQ(scan.rows.size(), 1u);
    const QString errors = scan.errors.join('\n');
    for (const char* name : {"fifo", "to-fifo", "to-ptmx"})
        EXPECT_TRUE(errors.contains(QString("%1: not a regular file").arg(name)))
            << name << ": " << errors.toStdString();
}

TEST(ProgramScan, NamesThatCannotBePrintedAreNamed) {
    TempHome shop;
    shop.write("P/ok", "G71 X5\n");
    shop.write("P/ A1",
               "G71 X5\n");  // blanks are kept: printing finds the file by its trimmed name
    // Bytes that are not UTF-8: Qt could not open the file by any name it lists.
    const QByteArray folder = QFile::encodeName(shop.file("P/"));
    // Both names are unusable, but only the first file holds a program and only that one is
    // reported. So the scan has to look at the content even where the name is bad.
    for (const QByteArray& name : {QByteArray("T\xFCr.NC"), QByteArray("notes\xFF")}) {
        // The plain open() takes the bytes as they are, while QFile goes through a QString, which
        // does not keep bytes that are not UTF-8.
        const int fd = ::open((folder + name).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        const QByteArray body = name.startsWith('T') ? "G71 X800\n" : "not a program\n";
        ASSERT_EQ(::write(fd, body.constData(), body.size()), body.size());
        ::close(fd);
    }
    const ProgramScanResult scan = scanProgramFolder(shop.file("P"));
    ASSERT_EQ(scan.rows.size(), 2u);
    EXPECT_EQ(scan.rows[0].name, " A1");
    EXPECT_EQ(scan.rows[1].name, "ok");
    EXPECT_EQ(scan.errors, QStringList{QString::fromUtf8(
                               "Tür.NC: the file's name is not UTF-8 text, so it cannot be "
                               "printed; rename it.")});
    // Qt cannot remove them either.
    for (const char* name : {"T\xFCr.NC", "notes\xFF"})
        EXPECT_EQ(::unlink((folder + name).constData()), 0);
}

TEST(ProgramScan, CancelStopsEarly) {
    TempHome shop;
    for (int i = 0; i < 20; ++i) shop.write(QStringLiteral("P/p%1").arg(i), "G71\n");
    std::atomic<bool> cancel{true};
    // The flag is set before the scan starts, so the result has to be empty although 20 programs
    // are there. It is atomic and passed by address, so another thread can set it while a scan
    // runs.
    const ProgramScanResult scan = scanProgramFolder(shop.file("P"), {}, &cancel);
    EXPECT_TRUE(scan.cancelled);
    EXPECT_FALSE(scan.folderListMode);
    EXPECT_TRUE(scan.rows.empty());
}

TEST(ProgramScan, OneMessageForAllErrors) {
    EXPECT_EQ(scanErrorMessage({}), "");
    EXPECT_EQ(scanErrorMessage({"a: no"}), "One file could not be read:\na: no");
    QStringList errors;
    for (int i = 1; i <= 13; ++i) errors << QStringLiteral("f%1: broken").arg(i);
    // 13 errors make 12 lines: the heading, the first ten errors and one line for the other three.
    const QStringList lines = scanErrorMessage(errors).split('\n');
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines.front(), "13 files could not be read:");
    EXPECT_EQ(lines[10], "f10: broken");
    EXPECT_EQ(lines.back(), "... and 3 more.");
}

}  // namespace
}  // namespace varnook
