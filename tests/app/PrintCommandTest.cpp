/*
 * Runs the built program's print command as a child process and checks its exit code, its messages
 * on standard error and the text of the PDF it wrote. Two of the tests load the example label,
 * change one object, save it to a temporary home and print from that copy, so the example stays
 * untouched. The quantity test also opens the journal in the home once the process has ended. The
 * last test goes through the outputs and exit codes in order, and its later steps depend on a
 * settings file written part way.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QProcess>

#include "TestSupport.h"
#include "base/TwipsFont.h"
#include "journal/JournalStore.h"
#include "labeldoc/LabelFile.h"

namespace varnook {
namespace {

// A text too wide for its field is cut, yet the job still succeeds; the message is what tells the
// user which text was shortened and to what.
TEST(PrintCommand, ACutFieldIsNamedOnStandardError) {
    test::TempHome home;
    const QString varnook = QStringLiteral(VARNOOK_BINARY);
    // The example label with its program field narrowed to "B600D".
    const LabelFileResult read = readLabelFile(test::examplesDir() + "labels/CABINET PARTS.LBL");
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    LabelDocument label = read.document;
    const QFontMetricsF metrics(twipsFont("Arial", 9, true, false, false));
    // The width is measured with the font instead of being fixed, because it depends on the fonts
    // installed. It leaves room for the five characters of "B600D" but not for the "L" of
    // "B600DL".
    label.setObjectW("DAT3", static_cast<int>(metrics.horizontalAdvance("B600D")) + 51);
    ASSERT_EQ(writeLabelFile(label, home.file("NARROW.LBL")), "");
    QProcess p;
    p.start(varnook, {"print", "--home", home.path(), "--label", home.file("NARROW.LBL"), "--data",
                      test::examplesDir() + "parts/kitchen.csv", "--pdf", home.file("out.pdf")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.contains("Program cut on 1 label: B600DL printed as B600D\n"))
        << err.toStdString();
    // The message itself holds the full text once, so a count of one means that the cut is
    // reported a single time.
    EXPECT_EQ(err.count("B600DL"), 1);
    EXPECT_FALSE(err.contains("Part cut")) << err.toStdString();
    const QString pdf = test::pdfText(home.file("out.pdf"));
    EXPECT_TRUE(pdf.contains("B600D")) << pdf.toStdString();
    EXPECT_FALSE(pdf.contains("B600DL")) << pdf.toStdString();  // cutting itself stays
}

TEST(PrintCommand, RowsPrintTheirQuantityOfLabels) {
    test::TempHome home;
    // The example label with a ninth field as its quantity.
    const LabelFileResult read = readLabelFile(test::examplesDir() + "labels/CABINET PARTS.LBL");
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    LabelDocument label = read.document;
    // Field 9 is the last column of the rows below, which hold 3, nothing and "two".
    label.setObjectAttrib("Lab", "Fld9=Qty;QtyFld= 9");
    ASSERT_EQ(writeLabelFile(label, home.file("QTY.LBL")), "");
    home.write("parts.csv",
               "Door left,Base B600,B600DL,715,596,19,White melamine,L1 W1,3\n"
               "Shelf,Base B600,B600SH,560,540,19,White melamine,L1,\n"
               "Back,Base B600,B600BK,720,580,8,Hardboard,,two\n");
    QProcess p;
    p.start(QStringLiteral(VARNOOK_BINARY),
            {"print", "--home", home.path(), "--label", home.file("QTY.LBL"), "--data",
             home.file("parts.csv"), "--pdf", home.file("out.pdf")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(
        err.contains("Row 3 (Back): quantity \"two\" is not a number of labels; 1 label printed"))
        << err.toStdString();
    const QString pdf = test::pdfText(home.file("out.pdf"));
    // The quantity 3 gives three labels. The empty one gives a single label, and so does "two",
    // which is also reported with its row number and part name.
    EXPECT_EQ(pdf.count("B600DL"), 3) << pdf.toStdString();
    EXPECT_EQ(pdf.count("B600SH"), 1);
    EXPECT_EQ(pdf.count("B600BK"), 1);
    // The journal has each label, with the row's copies.
    JournalStore journal;
    ASSERT_EQ(journal.open(JournalPlace{home.file("journal.sqlite"), {}}), "");
    std::vector<JournalEntry> doors;
    ASSERT_EQ(journal.search(JournalQuery{.key = "B600DL"}, doors), "");
    // Three labels make three entries, not one entry with a count; each of them carries the row's
    // quantity of 3.
    ASSERT_EQ(doors.size(), 3u);
    for (const JournalEntry& e : doors) EXPECT_EQ(e.copies, 3);
}

// Exit code 0 means printed, 1 that there was nothing to print or no way to look up the key, and 2
// that an argument, a file or the printer was wrong.
TEST(PrintCommand, ExitCodesAndOutputs) {
    test::TempHome home;
    const QString varnook = QStringLiteral(VARNOOK_BINARY);
    const QString label = test::examplesDir() + "labels/CABINET PARTS.LBL";
    const QString data = test::examplesDir() + "parts/kitchen.csv";
    auto run = [&](const QStringList& args, QString* err = nullptr) {
        QProcess p;
        p.start(varnook, QStringList{"print", "--home", home.path()} + args);
        p.waitForFinished(60000);
        if (err) *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    };
    EXPECT_EQ(run({"--label", label, "--data", data, "--pdf", home.file("out.pdf")}), 0);
    const QString text = test::pdfText(home.file("out.pdf"));
    EXPECT_TRUE(text.contains("Drawer front"));
    // pdftotext ends each page with a form feed, so two of them mean two pages. This agrees with
    // the page-0002.png expected from the same job below.
    EXPECT_EQ(text.count('\f'), 2);
    EXPECT_EQ(run({"--label", label, "--data", data, "--png", home.file("png"), "--dpi", "100"}),
              0);
    EXPECT_TRUE(QFile::exists(home.file("png/page-0002.png")));
    QString err;
    EXPECT_EQ(run({"--label", label, "--pdf", home.file("none.pdf")}, &err), 1);  // no data
    EXPECT_TRUE(err.contains("No Data")) << err.toStdString();
    EXPECT_EQ(run({"--label", label, "--data", data}, &err), 2);  // no output
    EXPECT_EQ(run({"--label", home.file("missing.lbl"), "--pdf", home.file("x.pdf")}, &err), 2);
    EXPECT_TRUE(err.contains("missing.lbl"));
    EXPECT_EQ(
        run({"--label", label, "--data", home.file("missing.csv"), "--pdf", home.file("x.pdf")}),
        2);
    EXPECT_EQ(
        run({"--label", label, "--data", data, "--key", "B600DR", "--pdf", home.file("k.pdf")}),
        1);  // no data method
    // The same command that just ended with 1 succeeds after this, so the settings are what allows
    // a lookup by key. The file must not be written earlier, or the check above would fail.
    home.write("QUORLB.INI", "[CommSpecs]\nDataMethod= 3\n");
    EXPECT_EQ(
        run({"--label", label, "--data", data, "--key", "B600DR", "--pdf", home.file("k.pdf")}), 0);
    EXPECT_TRUE(test::pdfText(home.file("k.pdf")).contains("Door right"));
    // A real printer: the test run's CUPS queue.
    EXPECT_EQ(run({"--label", label, "--data", data, "--printer", "No Such Printer"}), 2);
    // Clearing comes first so that the wait cannot be satisfied by an earlier job. The wait itself
    // is needed because the queue may still be working when the program has ended.
    test::clearCupsOutput();
    EXPECT_EQ(run({"--label", label, "--data", data, "--printer", "Labels"}), 0);
    ASSERT_TRUE(test::waitForCupsOutput());
    EXPECT_TRUE(test::pdfText(test::cupsOutput()).contains("B600DL"));
}

}  // namespace
}  // namespace varnook
