#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/types.h>

#include <QDir>
#include <QFile>
#include <QtEndian>

#include "TestSupport.h"
#include "partdata/ProgramIndex.h"
#include "partdata/ProgramList.h"
#include "partdata/ProgramScan.h"

namespace varnook {
namespace {

using test::TempHome;

/// One 82-byte index record.
QByteArray indexRecord(const QByteArray& name, const QByteArray& comment, const QByteArray& date,
                       char units, float length, float width, float thickness) {
    QByteArray r(kProgramIndexRecord, '\0');
    r.replace(0, 12, name.leftJustified(12, ' ', true));
    r[12] = 'x';
    r.replace(13, 25, comment.leftJustified(25, ' ', true));
    r.replace(38, 8, date.leftJustified(8, ' ', true));
    r.replace(46, 3, "abc");
    r[53] = units;
    qToLittleEndian<float>(length, r.data() + 54);
    qToLittleEndian<float>(width, r.data() + 58);
    qToLittleEndian<float>(thickness, r.data() + 62);
    r.replace(66, 14, "ZZZZZZZZZZZZZZ");
    r.replace(80, 2, "\r\n");
    return r;
}

QStringList columns(const ProgramRow& row) {
    QStringList list;
    for (int c = 1; c <= kProgramListColumns; ++c) list << row.column(c);
    return list;
}

TEST(ProgramIndex, RecordsInFileOrder) {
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
    for (const Case& c : cases) {
        const std::vector<ProgramRow> rows = parseProgramIndex(c.bytes);
        ASSERT_EQ(static_cast<int>(rows.size()), c.rows) << c.what;
    }
    const std::vector<ProgramRow> rows = parseProgramIndex(two);
    // Texts as stored, padded to their width; sizes as number texts.
    EXPECT_EQ(columns(rows[0]),
              QStringList({"", "", "ZSIDE       ", "Side panel               ", "800", ".5", "18.5",
                           "12/03/01", "M"}));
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
    QDir().mkpath(home.file("P"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(kProgramIndexLimit + 82));
    huge.close();
    const ProgramScanResult scan = scanProgramFolder(home.file("P"));
    EXPECT_TRUE(scan.fromIndex);
    EXPECT_TRUE(scan.rows.empty());
    ASSERT_EQ(scan.errors.size(), 1);
    EXPECT_TRUE(scan.errors[0].contains(home.file("P/Indice.prg"))) << scan.errors[0].toStdString();
}

TEST(ProgramNumbers, TextsAndTags) {
    struct Case {
        const char* text;
        double value;
        const char* shown;
    } cases[] = {
        {"800", 800, "800"},         {"18.5", 18.5, "18.5"},     {".5", 0.5, ".5"},
        {"0.50", 0.5, ".5"},         {"-0.25", -0.25, "-.25"},   {"", 0, "0"},
        {"abc", 0, "0"},             {"  8 00 Y1", 800, "800"},  {"- 3", -3, "-3"},
        {"+12.", 12, "12"},          {"12.5.3", 12.5, "12.5"},   {"1e3", 1000, "1000"},
        {"2.5E-1x", 0.25, ".25"},    {"7E", 7, "7"},             {"0.0001", 0.0001, ".0001"},
        {"0.00001", 0.00001, "1E-05"}, {"1e20", 1e20, "1E+20"},  {"123456789012345", 123456789012345.0, "123456789012345"},
        {"1e999", 0, "0"},           {"19.000", 19, "19"},      {"X5", 0, "0"},
    };
    for (const Case& c : cases) {
        const double value = numberAfterTag(QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        EXPECT_EQ(programNumberText(value), QString::fromLatin1(c.shown)) << c.text;
    }
}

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
    for (const Case& c : cases) EXPECT_EQ(programHeadLines(c.head), c.lines) << c.head.toStdString();
}

TEST(ProgramScan, Recognition) {
    struct Case {
        const char* what;
        QByteArray head;
        bool listed;
        QStringList cols;  // columns 4 to 7 and 9
    } cases[] = {
        {"G-code, millimetres", "G71 X800 Y600 Z18\r\n(SIDE PANEL)\r\nG0 X0\r\nM30\r\n", true,
         {"SIDE PANEL", "800", "600", "18", "M"}},
        {"G-code, inches, no sizes", "G70\n(SHELF)\nx\ny\n", true, {"SHELF", "0", "0", "0", "I"}},
        {"leading blanks, sizes in any order", "   G71 Z19 Y .5 X 1 2.5\nno brackets\n\n\n", true,
         {"no brackets", "12.5", ".5", "19", "M"}},
        {"comment to the last bracket", "G71\nN10 (A (B) C) rest\n\n\n", true, {"A (B) C", "0", "0", "0", "M"}},
        {"comment without closing bracket", "G71\n(OPEN\n\n\n", true, {"OPEN", "0", "0", "0", "M"}},
        {"closing bracket before opening", "G71\nA) B (C\n\n\n", true, {"", "0", "0", "0", "M"}},
        {"G-code letters compared with case", "g71 X1\n\n\n\n", false, {}},
        {"TCN, millimetres", "TPA\\ALBATROS\\EDICAD\\02.00:1611:r0w0h0s1\n::UNm DL=500 DH=300 DS=19\n'tcn\n$=DOOR\n", true,
         {"DOOR", "500", "300", "19", "M"}},
        {"TCN, inches, sizes missing", "x\n::UNi DL=20.5\n$=LEFT SIDE\nEXE\n", true, {"LEFT SIDE", "20.5", "0", "0", "I"}},
        {"TCN units compared with case", "x\n::UNM DL=500 DH=300 DS=19\n\n$=DOOR\n", false, {}},
        {"TCN sizes read after the units", "DL=1 $=A\n::UNm DH=2\n\n\n", true, {"A", "0", "2", "0", "M"}},
        {"TCN without comment", "::UNm DL=5\n", true, {"", "5", "0", "0", "M"}},
        {"only the first ::UN counts", "::UNx\n::UNm\n\n\n", false, {}},
        {"TCN units on a fifth line", "a\nb\nc\nd\n::UNm DL=5\n", false, {}},
        // Shorter than four lines: listed with what is there.
        {"one-line G-code", "G71 X800 Y600 Z18", true, {"", "800", "600", "18", "M"}},
        {"two-line G-code, CR only", "G70 X10\r(TOP)", true, {"TOP", "10", "0", "0", "I"}},
        {"two-line TCN", "x\r\n::UNm DL=1 DH=2 DS=3 $=Z", true, {"Z", "1", "2", "3", "M"}},
        {"text", "hello\nworld\n", false, {}},
        {"empty", "", false, {}},
        {"binary", QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0::U\0N", 16), false, {}},
    };
    for (const Case& c : cases) {
        const std::optional<ProgramRow> row = recogniseProgram(c.head, "P1");
        ASSERT_EQ(row.has_value(), c.listed) << c.what;
        if (!row) continue;
        EXPECT_EQ(row->name, "P1") << c.what;
        EXPECT_EQ(QStringList({row->comment, row->length, row->width, row->thickness, row->units}), c.cols) << c.what;
        EXPECT_EQ(row->type, ProgramType::None);
        EXPECT_EQ(row->count, "");
    }
}

TEST(ProgramScan, FolderOfPrograms) {
    TempHome shop;
    shop.write("PROG/side", "G71 X800 Y600 Z18\r\n(SIDE PANEL)\r\n\r\n\r\n");
    shop.write("PROG/notes.txt", "just text\n");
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
    EXPECT_EQ(scan.examined, 6);
    QStringList names;
    for (const ProgramRow& row : scan.rows) names << row.name;
    EXPECT_EQ(names, QStringList({".hidden door", "Back", "side"}));  // sorted by name
    EXPECT_EQ(columns(scan.rows[2]).mid(2, 5), QStringList({"side", "SIDE PANEL", "800", "600", "18"}));
    EXPECT_EQ(scan.rows[2].units, "M");
    EXPECT_EQ(scan.rows[2].date,
              programDateText(QFileInfo(shop.file("PROG/side")).lastModified()));
    EXPECT_EQ(scan.rows[2].date.size(), 7);
    EXPECT_EQ(scan.rows[0].thickness, ".75");
}

TEST(ProgramScan, ThreeFilesOneProgram) {
    TempHome shop;
    shop.write("P/a.txt", "hello\n");
    shop.write("P/b", "G71 X1 Y2 Z3\n(B)\n\n\n");
    shop.write("P/c.dat", QByteArray(100, '\x01'));
    const ProgramScanResult scan = scanProgramFolder(shop.file("P/"));
    ASSERT_EQ(scan.rows.size(), 1u);
    EXPECT_EQ(scan.rows[0].name, "b");
    EXPECT_TRUE(scan.folderListMode);
}

TEST(ProgramScan, IndexFileWins) {
    TempHome shop;
    // Found ignoring letter case; its records are listed as they stand, not sorted, and the
    // program files beside it are not examined.
    shop.write("P/INDICE.PRG", indexRecord("ZZZ", "last", "", 'M', 1, 2, 3) + indexRecord("AAA", "first", "", 'I', 4, 5, 6));
    shop.write("P/b", "G71 X1\n");
    const ProgramScanResult scan = scanProgramFolder(shop.file("P/"));
    EXPECT_TRUE(scan.fromIndex);
    EXPECT_FALSE(scan.folderListMode);
    ASSERT_EQ(scan.rows.size(), 2u);
    EXPECT_EQ(scan.rows[0].name, "ZZZ         ");
    EXPECT_EQ(scan.rows[1].name, "AAA         ");
    EXPECT_EQ(scan.examined, 0);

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
    ASSERT_TRUE(QFile::link(shop.file("P/gone"), shop.file("P/dangling")));
    shop.write(QString::fromUtf8("P/odd name ü;,\t*?"), "G70 X2\n");
    // A name that is not valid UTF-8 still gets a row.
    const QByteArray latin = QFile::encodeName(shop.file("P/")) + "caf\xE9";
    QFile raw(QFile::decodeName(latin));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.write("G71 X3\n");
    raw.close();
    const ProgramScanResult scan = scanProgramFolder(shop.file("P"));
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

TEST(ProgramScan, OnlyRegularFilesAreOpened) {
    TempHome shop;
    shop.write("P/good", "G71 X5\n");
    ASSERT_EQ(::mkfifo(QFile::encodeName(shop.file("P/fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(shop.file("P/fifo"), shop.file("P/to-fifo")));
    ASSERT_TRUE(QFile::link("/dev/ptmx", shop.file("P/to-ptmx")));  // opening it would make a terminal
    // The kernel tells every open of the FIFO.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(shop.file("P/fifo")).constData(), IN_OPEN | IN_ACCESS), 0);
    const ProgramScanResult scan = scanProgramFolder(shop.file("P"));
    char events[4096];
    EXPECT_EQ(::read(watch, events, sizeof events), -1) << "the FIFO was opened";
    ::close(watch);
    ASSERT_EQ(scan.rows.size(), 1u);
    const QString errors = scan.errors.join('\n');
    for (const char* name : {"fifo", "to-fifo", "to-ptmx"})
        EXPECT_TRUE(errors.contains(QString("%1: not a regular file").arg(name))) << name << ": " << errors.toStdString();
}

TEST(ProgramScan, NamesThatCannotBePrintedAreNamed) {
    TempHome shop;
    shop.write("P/ok", "G71 X5\n");
    shop.write("P/ A1", "G71 X5\n");  // blanks are kept: printing finds the file by its trimmed name
    // Bytes that are not UTF-8: Qt could not open the file by any name it lists.
    const QByteArray folder = QFile::encodeName(shop.file("P/"));
    for (const QByteArray& name : {QByteArray("T\xFCr.NC"), QByteArray("notes\xFF")}) {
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
    EXPECT_EQ(scan.errors, QStringList{QString::fromUtf8("Tür.NC: the file's name is not UTF-8 text, so it cannot be "
                                                         "printed; rename it.")});
    // Qt cannot remove them either.
    for (const char* name : {"T\xFCr.NC", "notes\xFF"}) EXPECT_EQ(::unlink((folder + name).constData()), 0);
}

TEST(ProgramScan, CancelStopsEarly) {
    TempHome shop;
    for (int i = 0; i < 20; ++i) shop.write(QStringLiteral("P/p%1").arg(i), "G71\n");
    std::atomic<bool> cancel{true};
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
    const QStringList lines = scanErrorMessage(errors).split('\n');
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines.front(), "13 files could not be read:");
    EXPECT_EQ(lines[10], "f10: broken");
    EXPECT_EQ(lines.back(), "... and 3 more.");
}

std::vector<ProgramRow> rowsWith(const std::vector<std::pair<ProgramType, QString>>& typeCounts) {
    std::vector<ProgramRow> rows;
    int n = 0;
    for (const auto& [type, count] : typeCounts) {
        ProgramRow row;
        row.type = type;
        row.count = count;
        row.name = QStringLiteral("P%1").arg(++n);
        row.comment = "C";
        row.length = "800";
        row.width = "600";
        row.thickness = "18";
        row.date = "12/14/2";
        row.units = "M";
        rows.push_back(row);
    }
    return rows;
}

TEST(ProgramCommands, TypesAndCounts) {
    using T = ProgramType;
    using C = ProgramCommand;
    struct Case {
        const char* what;
        C command;
        std::vector<std::pair<T, QString>> before;
        std::vector<int> selected;
        std::vector<std::pair<T, QString>> after;
    } cases[] = {
        {"Auto sets 1 only where the count is 0", C::Auto, {{T::None, "0"}, {T::Norm, "3"}}, {0, 1},
         {{T::Auto, "1"}, {T::Auto, "3"}}},
        {"an empty count counts as 0", C::Mirror, {{T::None, ""}, {T::None, " 0"}}, {0, 1},
         {{T::Mirror, "1"}, {T::Mirror, "1"}}},
        {"only selected rows", C::NandM, {{T::None, ""}, {T::None, ""}}, {1},
         {{T::None, ""}, {T::NandM, "1"}}},
        {"Norm", C::Norm, {{T::Auto, " 2"}}, {0}, {{T::Norm, " 2"}}},
        {"Clear", C::Clear, {{T::Norm, " 5"}, {T::Mirror, "2"}}, {0}, {{T::None, "0"}, {T::Mirror, "2"}}},
        {"+ keeps the type", C::Add, {{T::Norm, " 5"}, {T::None, ""}}, {0, 1}, {{T::Norm, " 6"}, {T::None, " 1"}}},
        {"- has no lower bound", C::Subtract, {{T::Norm, " 0"}, {T::Norm, "2"}}, {0, 1},
         {{T::Norm, "-1"}, {T::Norm, " 1"}}},
        {"rows out of range are ignored", C::Norm, {{T::None, ""}}, {-1, 5}, {{T::None, ""}}},
    };
    for (const Case& c : cases) {
        std::vector<ProgramRow> rows = rowsWith(c.before);
        applyProgramCommand(rows, c.selected, c.command);
        ASSERT_EQ(rows.size(), c.after.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].type, c.after[i].first) << c.what << " row " << i;
            EXPECT_EQ(rows[i].count, c.after[i].second) << c.what << " row " << i;
        }
    }
    std::vector<ProgramRow> rows = rowsWith({{T::Norm, " 5"}, {T::Auto, ""}, {T::None, "2"}});
    setProgramCount(rows, {0, 2}, 7);
    EXPECT_EQ(rows[0].count, " 7");
    EXPECT_EQ(rows[1].count, "");
    EXPECT_EQ(rows[2].count, " 7");
    setProgramCount(rows, {1}, 0);
    EXPECT_EQ(rows[1].count, " 0");
    clearProgramTypes(rows);
    for (const ProgramRow& row : rows) EXPECT_EQ(row.type, T::None);
    EXPECT_EQ(rows[0].count, " 7");
    clearProgramCounts(rows);
    for (const ProgramRow& row : rows) EXPECT_EQ(row.count, "");
}

TEST(ProgramOk, RowsPerLabel) {
    using T = ProgramType;
    struct Case {
        const char* what;
        std::vector<std::pair<T, QString>> rows;
        std::vector<QStringList> records;  // fields 1 to 3
    } cases[] = {
        {"N & M count 2 gives four rows", {{T::NandM, "2"}},
         {{"N  (N&M)", " 4", "P1"}, {"M (N&M)", " 4", "P1"}, {"N  (N&M)", " 4", "P1"}, {"M (N&M)", " 4", "P1"}}},
        {"no type or no count gives none", {{T::Norm, "0"}, {T::None, "3"}, {T::Mirror, ""}, {T::Auto, "-2"}}, {}},
        {"types in list order", {{T::Mirror, " 1"}, {T::Norm, "2"}, {T::Auto, "1"}},
         {{"Mirror", " 1", "P1"}, {"Norm", " 2", "P2"}, {"Norm", " 2", "P2"}, {"Auto", " 1", "P3"}}},
        {"counts rounded half to even", {{T::Norm, "2.5"}, {T::Norm, "0.5"}, {T::Norm, "1.5"}},
         {{"Norm", " 2", "P1"}, {"Norm", " 2", "P1"}, {"Norm", " 2", "P3"}, {"Norm", " 2", "P3"}}},
    };
    for (const Case& c : cases) {
        const std::vector<QStringList> records = programTableRecords(rowsWith(c.rows));
        ASSERT_EQ(records.size(), c.records.size()) << c.what;
        for (size_t i = 0; i < records.size(); ++i) {
            ASSERT_EQ(records[i].size(), kProgramListColumns);
            EXPECT_EQ(records[i].mid(0, 3), c.records[i]) << c.what << " row " << i;
            EXPECT_EQ(records[i].mid(3), QStringList({"C", "800", "600", "18", "12/14/2", "M"})) << c.what;
        }
    }
}

TEST(ProgramOk, LabelsOfAListAreBounded) {
    using T = ProgramType;
    struct Case {
        const char* what;
        std::vector<std::pair<T, QString>> rows;
        qint64 labels;        // of the last row
        QString refusedAt;    // the program named, empty when the list may be made
    } cases[] = {
        {"at the bound", {{T::Norm, "150000"}, {T::Mirror, "50000"}}, 50000, {}},
        {"one past it", {{T::Norm, "150000"}, {T::Auto, "50001"}}, 50001, "P2"},
        {"N & M counts twice", {{T::NandM, "100000"}}, 200000, {}},
        {"N & M one past", {{T::Norm, "1"}, {T::NandM, "100000"}, {T::Norm, "1"}}, 1, "P2"},
        {"a typed count far beyond", {{T::Norm, "1e300"}}, 1000000000, "P1"},
        {"no type, any count", {{T::None, "1e300"}, {T::Norm, "-1e300"}}, 0, {}},
    };
    for (const Case& c : cases) {
        const std::vector<ProgramRow> rows = rowsWith(c.rows);
        EXPECT_EQ(programRowLabels(rows.back()), c.labels) << c.what;
        const QString error = programListLimitError(rows);
        if (c.refusedAt.isEmpty()) {
            EXPECT_TRUE(error.isEmpty()) << c.what << ": " << error.toStdString();
            continue;
        }
        EXPECT_TRUE(error.contains("The program " + c.refusedAt + " (count")) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(error.contains("past 200,000 labels")) << error.toStdString();
        // Nothing is built, and the table stays as it was.
        EXPECT_TRUE(programTableRecords(rows).empty()) << c.what;
        PartTable table;
        table.fill({{"old", "row"}}, 2);
        EXPECT_EQ(fillPartTableFromPrograms(table, rows, {}), 0) << c.what;
        EXPECT_EQ(table.rowCount(), 1);
        EXPECT_EQ(table.fieldCount(), 2);
        EXPECT_EQ(table.field(0, 1), "old");
    }
}

TEST(ProgramChoices, ListPastTheBoundNamesItsLine) {
    // Eleven programs at N+M 9999 ask for 219,978 labels from a 200-byte file.
    std::vector<std::pair<ProgramType, QString>> none(11, {ProgramType::None, ""});
    std::vector<ProgramRow> rows = rowsWith(none);
    QByteArray choices;
    for (int i = 1; i <= 11; ++i) choices += "P" + QByteArray::number(i) + ",N+M,9999\n";
    const std::vector<ProgramRow> before = rows;
    const QString error = applyProgramChoices(rows, choices, "today.txt");
    EXPECT_EQ(error, "today.txt, line 11: the list comes to more than 200,000 labels, the most one list may make "
                     "(N+M counts twice).");
    EXPECT_EQ(rows, before);
    // Ten of them fit.
    EXPECT_EQ(applyProgramChoices(rows, choices.left(choices.indexOf("P11")), "today.txt"), "");
    qint64 total = 0;
    for (const ProgramRow& row : rows) total += programRowLabels(row);
    EXPECT_EQ(total, 199980);
    EXPECT_TRUE(programListLimitError(rows).isEmpty());
}

TEST(ProgramOk, FillsThePartTable) {
    std::array<int, 22> keys{};
    keys[1] = 3;   // program name
    keys[6] = 1;   // mirror
    keys[16] = 9;  // Variable I
    keys[17] = 4;  // face-6 program: not one of the key fields 1 to 16
    keys[2] = 40;  // beyond the list's columns
    PartTable table;
    table.fill({{"old", "row"}}, 2);
    EXPECT_EQ(fillPartTableFromPrograms(table, rowsWith({{ProgramType::Mirror, "2"}}), keys), 2);
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.fieldCount(), 9);
    EXPECT_EQ(table.countMarked(), 2);
    EXPECT_EQ(table.fields(1), QStringList({"Mirror", "2", "P1", "C", "800", "600", "18", "12/14/2", "M"}));
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(table.fieldName(k), programListHeaders()[k - 1]);
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(table.isKeyField(k), k == 1 || k == 3 || k == 9) << k;

    // Nothing to print: the rows stay, columns and headers change.
    PartTable kept;
    kept.fill({{"old", "row"}}, 2);
    EXPECT_EQ(fillPartTableFromPrograms(kept, rowsWith({{ProgramType::None, "2"}}), keys), 0);
    EXPECT_EQ(kept.rowCount(), 1);
    EXPECT_EQ(kept.fieldCount(), 9);
    EXPECT_EQ(kept.field(0, 1), "old");
    EXPECT_EQ(kept.fieldName(3), "Program Name");
}

}  // namespace
}  // namespace varnook
