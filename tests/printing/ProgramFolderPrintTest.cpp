// `varnook print --data FOLDER` for CNC program labels: the built binary on real folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "TestSupport.h"

namespace varnook {
namespace {

test::VarnookRun run(const QStringList& args) {
    return test::runVarnook(args);
}

/// A home with the example CNC label (as Marlovex, or with another data type).
struct ProgramShop {
    test::TempHome home;
    explicit ProgramShop(const QByteArray& dataType = "Marlovex") {
        QFile label(test::examplesDir() + "labels/CNC PROGRAMS.LBL");
        EXPECT_TRUE(label.open(QIODevice::ReadOnly));
        // The replacement works on the raw text. If the example label no longer held exactly
        // "DataSet=Marlovex", it would be written unchanged without any error, and the tests would
        // run with the wrong data type.
        home.write("cnc.lbl", label.readAll().replace("DataSet=Marlovex", "DataSet=" + dataType));
    }
    // Only builds the arguments; run() executes them. Every print of a shop goes to the same
    // out.pdf, which is also where printedNames() reads, so its result belongs to the last run
    // that wrote the file.
    QStringList print(const QString& folder, const QStringList& more = {}) const {
        return QStringList{
                   "print",  "--home", home.path(), "--label",           home.file("cnc.lbl"),
                   "--data", folder,   "--pdf",     home.file("out.pdf")} +
               more;
    }
    /// Program names as the labels show them, in page order.
    QStringList printedNames() const {
        QStringList names;
        // Matches a line that starts with a name in capitals, digits and dots, followed by blanks
        // and a type, such as "DOOR450   Mirror". A name with lower case letters or other
        // characters is not picked up, so tests using such names must check the text themselves.
        const QRegularExpression first(
            QStringLiteral("^([A-Z0-9.]+) +(Norm|Mirror|Auto|[NM] +\\(N&M\\))"));
        for (const QString& line : test::pdfText(home.file("out.pdf")).split('\n')) {
            const QRegularExpressionMatch m = first.match(line);
            // The extracted text may hold several blanks inside the type; simplified() makes "N
            // (N&M)" into "N (N&M)", the form the tests compare with.
            if (m.hasMatch()) names << m.captured(1) + " " + m.captured(2).simplified();
        }
        return names;
    }
};

TEST(ProgramFolderPrint, IndexFolderInFileOrder) {
    ProgramShop shop;
    const test::VarnookRun r = run(shop.print(test::examplesDir() + "programs/PROG"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // SIDE01 before DOOR450 is not alphabetical, so a listing sorted by name would fail here.
    EXPECT_EQ(shop.printedNames(), QStringList({"SIDE01 Norm", "SIDE02 Norm", "DOOR450 Norm",
                                                "BOTTOM Norm", "TOPRAIL Norm"}));
    const QString text = test::pdfText(shop.home.file("out.pdf"));
    EXPECT_TRUE(text.contains("DOOR 450 HINGED"));
    // The pattern accepts any number of blanks before each part, because the spacing in extracted
    // text depends on the label's layout.
    EXPECT_TRUE(QRegularExpression("716 +x 446 +x 19 +M").match(text).hasMatch())
        << text.toStdString();
}

TEST(ProgramFolderPrint, ScannedFolderSortedByName) {
    for (const QByteArray type : {"Marlovex", "Orvalis"}) {
        ProgramShop shop(type);
        // The folder is given with a trailing slash here and without one in the index folder test,
        // so both spellings are covered.
        const test::VarnookRun r = run(shop.print(test::examplesDir() + "programs/SCAN/"));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(shop.printedNames(),
                  QStringList({"FILLER.CNC Norm", "SHELF.NC Norm", "WALL600.CNC Norm"}))
            << type.data();
        EXPECT_TRUE(test::pdfText(shop.home.file("out.pdf")).contains("ADJUSTABLE SHELF"));
    }
}

TEST(ProgramFolderPrint, ChoiceFileGivesTypesAndCounts) {
    ProgramShop shop;
    // The list mixes line ends, blanks around fields, a blank line, lower case and a last line
    // without an end. SIDE01 with n+m and 2 gives two N and M pairs, so 4 labels; DOOR450 and
    // TOPRAIL give one each and BOTTOM with 0 none, 6 in all.
    shop.home.write("choice.txt",
                    "side01 , n+m, 2\r\n\r\nDOOR450,Mirror,1\nBOTTOM,Norm,0\nTOPRAIL,Auto,1");
    const test::VarnookRun r = run(shop.print(test::examplesDir() + "programs/PROG",
                                              {"--list", shop.home.file("choice.txt")}));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(shop.printedNames(),
              QStringList({"SIDE01 N (N&M)", "SIDE01 M (N&M)", "SIDE01 N (N&M)", "SIDE01 M (N&M)",
                           "DOOR450 Mirror", "TOPRAIL Auto"}));
    // Each N & M label carries the row's label count.
    EXPECT_EQ(test::pdfText(shop.home.file("out.pdf")).count(QRegularExpression("Labels +4\\b")),
              4);
}

TEST(ProgramFolderPrint, BadChoicesAndFoldersAreRefused) {
    ProgramShop shop;
    const QString prog = test::examplesDir() + "programs/PROG";
    struct Case {
        const char* what;
        QByteArray choices;  // written to choice.txt and passed with --list when not null
        QString folder;
        // In these cases 2 goes with input that is wrong and 1 with input that is well formed but
        // leaves nothing to print.
        int exitCode;
        QString message;
    } cases[] = {
        {"unknown type", "SIDE01,Twice,1\n", prog, 2, "choice.txt, line 1: the type \"Twice\""},
        {"unknown program", "SIDE01,Norm,1\nNOSUCH,Norm,1\n", prog, 2,
         "line 2: there is no program \"NOSUCH\""},
        {"bad count", "SIDE01,Norm,-1\n", prog, 2, "the count \"-1\" is not a whole number"},
        {"too many fields", "SIDE01,Norm,1,2\n", prog, 2, "expected \"name,type,count\""},
        {"listed twice", "SIDE01,Norm,1\nside01,Mirror,1\n", prog, 2,
         "listed twice (first on line 1)"},
        {"nothing chosen", "SIDE01,Norm,0\n", prog, 1, "no programs to print"},
        {"a file, not a folder", {}, prog + "/Indice.prg", 2, "is not a folder"},
        {"an empty folder", {}, shop.home.path(), 1, "no programs to print"},
    };
    for (const Case& c : cases) {
        QStringList more;
        // A null choices value means running without --list, which the folder cases need; an empty
        // but non-null value would still write and pass a file.
        if (!c.choices.isNull()) {
            shop.home.write("choice.txt", c.choices);
            more = {"--list", shop.home.file("choice.txt")};
        }
        const test::VarnookRun r = run(shop.print(c.folder, more));
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << c.what << ": " << r.err.toStdString();
        // All cases share one home and none may print, so a PDF made by one case would also fail
        // the cases after it.
        EXPECT_FALSE(QFile::exists(shop.home.file("out.pdf"))) << c.what;
    }
    // --list belongs to program folders.
    test::TempHome csv;
    QFile label(test::examplesDir() + "labels/CABINET PARTS.LBL");
    ASSERT_TRUE(label.open(QIODevice::ReadOnly));
    csv.write("l.lbl", label.readAll());
    // The list line is well formed, so the refusal comes from combining --list with a CSV file and
    // not from the list's content.
    csv.write("c.txt", "A,Norm,1\n");
    const test::VarnookRun r = run({"print", "--home", csv.path(), "--label", csv.file("l.lbl"),
                                    "--data", test::examplesDir() + "parts/kitchen.csv", "--list",
                                    csv.file("c.txt"), "--pdf", csv.file("o.pdf")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("--list goes with --data FOLDER")) << r.err.toStdString();
}

TEST(ProgramFolderPrint, ChoicesPastTheLabelBoundAreRefused) {
    ProgramShop shop;
    QByteArray choices;
    for (int i = 1; i <= 11; ++i) {
        const QString name = QStringLiteral("P%1.NC").arg(i, 2, 10, QLatin1Char('0'));
        shop.home.write("F/" + name, "G71 X800 Y600 Z18\n(PART)\n");
        choices += name.toLatin1() + ",N+M,9999\n";
    }
    shop.home.write("choice.txt", choices);
    const test::VarnookRun r =
        run(shop.print(shop.home.file("F"), {"--list", shop.home.file("choice.txt")}));
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("choice.txt, line 11: the list comes to more than 200,000 labels"))
        << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(shop.home.file("out.pdf")));
}

TEST(ProgramFolderPrint, ProgramsWithBlanksAroundTheirNamesAreFound) {
    ProgramShop shop;
    // The label draws each part from its program file.
    QByteArray label = shop.home.read("cnc.lbl");
    // The new object is put first in the array, so its text ends in a comma before the objects
    // already there. As with any text replacement, nothing is added if the label's "objects" line
    // is spelled differently.
    label.replace("\"objects\": [",
                  "\"objects\": [\n{\"name\": \"ICN1\", \"kind\": 7, \"x\": 3000, \"y\": 100, "
                  "\"width\": 800, \"height\": 600, \"data\": \"\", \"attributes\": \"\"},");
    shop.home.write("cnc.lbl", label);
    // The blanks are part of the file names, one before LEAD and two after TRAIL. Each program
    // carries its own comment text, so a missing one can be traced to its file.
    shop.home.write("F/ LEAD", "G71 X800 Y600 Z18\n(LEADING BLANK)\nG0 X10 Y10\n");
    shop.home.write("F/TRAIL  ", "G71 X700 Y500 Z18\n(TRAILING BLANKS)\nG0 X10 Y10\n");
    shop.home.write("F/plain", "G71 X600 Y400 Z18\n(PLAIN)\nG0 X10 Y10\n");
    const test::VarnookRun r = run(shop.print(shop.home.file("F")));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The names from the folder listing are used again to open the files for drawing. Trimming
    // them on the way would look for "LEAD" where only " LEAD" exists.
    EXPECT_FALSE(r.err.contains("Not Found")) << r.err.toStdString();
    const QString text = test::pdfText(shop.home.file("out.pdf"));
    for (const char* comment : {"LEADING BLANK", "TRAILING BLANKS", "PLAIN"})
        EXPECT_TRUE(text.contains(comment)) << comment;
}

TEST(ProgramFolderPrint, UnreadableFilesInOneMessage) {
    ProgramShop shop;
    shop.home.write("P/A1", "G71 X100 Y50 Z18\n(FIRST)\n");
    shop.home.write("P/B2", "x\n::UNm DL=5 DH=6 DS=7\n$=SECOND");  // three lines, no line end
    ASSERT_EQ(::mkfifo(QFile::encodeName(shop.home.file("P/pipe")).constData(), 0600), 0);
    // The links point to a file that is never created, so none of them can be read. These 12 and
    // the pipe make the 13 files of the message, which names 10 and sums up the other 3.
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(QFile::link(
            shop.home.file("gone"),
            shop.home.file(QStringLiteral("P/link%1").arg(i, 2, 10, QLatin1Char('0')))));
    const test::VarnookRun r = run(shop.print(shop.home.file("P")));
    // Unreadable files do not fail the run: they are reported, and the two good programs are still
    // printed.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.count("files could not be read"), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("13 files could not be read:"));
    EXPECT_TRUE(r.err.contains("... and 3 more."));
    EXPECT_EQ(shop.printedNames(), QStringList({"A1 Norm", "B2 Norm"}));
}

}  // namespace
}  // namespace varnook
