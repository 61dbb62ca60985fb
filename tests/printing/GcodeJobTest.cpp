#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QtEndian>

#include "JobFixtures.h"
#include "TestSupport.h"
#include "labeldoc/LabelFile.h"
#include "labeldoc/LabelSettings.h"
#include "printing/PrintJob.h"
#include "surface/OpsWriter.h"
#include "surface/PageDocument.h"

namespace varnook {
namespace {

/// One label a page with a top-face drawing of 1200 x 600 twips at (100, 100); programs lie in
/// the home folder itself. Fields: program, length, width.
PrintJobInput gcodeJob(const test::TempHome& home, const std::vector<QStringList>& rows,
                       const QString& key = {}) {
    const LabelDocument doc = test::drawingLabel(2);
    PrintJobInput in;
    in.label = doc;
    in.labelSettings = readLabelSettings(doc);
    auto table = std::make_shared<PartTable>();
    table->fill(rows, 3);
    in.table = table;
    in.key = key;
    in.dataMethod = 3;
    in.cncFolder = home.path();
    in.folderListMode = true;
    return in;
}

// The heading line is dropped and its page number fixed at 1, so the same drawing compares equal
// wherever it stands in a job.
QStringList pageOps(const PageDocument& doc, int index) {
    return pageOpsText(doc.page(index), 1).split('\n', Qt::SkipEmptyParts).mid(1);
}

TEST(GcodeJob, DrawsTheFileFoundWithItsSpindles) {
    test::TempHome home;
    // The label names DOOR; the file is DOOR.CNC. Label origin (360, 720), box at (460, 820):
    // program (x, y) is page (460 + 2x, 1420 - 2y).
    home.write("DOOR.CNC",
               "G71 X600 Y300\r\nG81 X100 Y100 P5 T1=0102\r\nG0 X0 Y0\r\nG1 X50 Y0\r\n");
    PrintJobInput in = gcodeJob(home, {{"DOOR", "600", "300"}});
    in.spindles.spindles[1] = {32, 0};
    in.preferences.drillSize = "20";
    PageDocument doc;
    const PrintJobResult r = runPrintJob(in, doc);
    EXPECT_EQ(r.errors, QStringList{" * No Errors Reported *"});
    EXPECT_EQ(pageOps(doc, 0),
              (QStringList{"rect 460 820 1660 1420 hollow 15", "ellipse 390 750 480 840 solid 15",
                           "ellipse 650 1210 670 1230 solid 15",
                           "ellipse 586 1210 606 1230 solid 15", "line 460 1420 560 1420 15"}));
}

TEST(GcodeJob, EveryLabelDrawsAsIfPrintedAlone) {
    test::TempHome home;
    // SETS leaves a variable, an origin command and a tool behind; USES relies on none of them.
    home.write("SETS",
               "G71 X600 Y300\n!A=100\nG56\nG81 X1 Y1 P5 T1=01\nG0 X10 Y10\nG1 X20 Y20 U5\n");
    home.write("USES", "G71 X600 Y300\nG0 X0 Y0\nG1 X=A+50 Y50\nG81 X200 Y200 P5\n");
    PageDocument batch;
    runPrintJob(gcodeJob(home, {{"SETS", "600", "300"}, {"USES", "600", "300"}}), batch);
    PageDocument alone;
    runPrintJob(gcodeJob(home, {{"SETS", "600", "300"}, {"USES", "600", "300"}}, "USES"), alone);
    ASSERT_EQ(batch.pageCount(), 2);
    EXPECT_EQ(pageOps(batch, 1), pageOps(alone, 0));
    EXPECT_TRUE(pageOps(alone, 0).contains("line 460 1420 560 1320 15"));
}

TEST(GcodeJob, WithoutSizeHeader) {
    test::TempHome home;
    home.write("BARE", "G71 X0 Y0\nG0 X0 Y0\nG1 X50 Y0\n");
    PageDocument doc;
    const PrintJobResult r =
        runPrintJob(gcodeJob(home, {{"BARE", "600", "300"}, {"BARE", "", ""}}), doc);
    EXPECT_EQ(
        r.errors,
        (QStringList{"  Border Created from Part Size: No G70/G71 Panel Size in Gcode File: BARE",
                     "No G70/G71 Panel Size in Gcode File: BARE   (Nothing Drawn)"}));
    EXPECT_EQ(pageOps(doc, 0).size(), 3);  // border, marker, line
    EXPECT_TRUE(pageOps(doc, 1).isEmpty());
}

}  // namespace
}  // namespace varnook

namespace varnook {
namespace {

TEST(GcodeJob, CommandLineReadsTheFolderSpindles) {
    // A shop: programs in PROG, the machine parameters in USER/ostrin1.PAR beside it.
    test::TempHome home;
    ASSERT_TRUE(QDir(home.path()).mkpath("shop/PROG/SRG/D"));
    ASSERT_TRUE(QDir(home.path()).mkpath("shop/USER"));
    QByteArray parameters(641, '\0');
    qToLittleEndian<float>(40.0f, parameters.data() + 1 + 4);     // spindle 2: x 40
    qToLittleEndian<float>(-25.0f, parameters.data() + 321 + 4);  // y -25
    home.write("shop/USER/ostrin1.PAR", parameters);
    home.write("shop/PROG/SRG/D/OOR1", "G71 X600 Y300\nG81 X100 Y100 P5 T1=0102\n");
    const LabelDocument doc = test::drawingLabel(2);
    ASSERT_TRUE(writeLabelFile(doc, home.file("door.lbl")).isEmpty());
    home.write("parts.csv", "DOOR1,600,300\n");
    home.write("QUORLB.INI", "[Preferences]\nDrillSize= 20\n");
    QProcess p;
    p.start(QStringLiteral(VARNOOK_BINARY),
            {"print", "--home", home.path(), "--label", home.file("door.lbl"), "--data",
             home.file("parts.csv"), "--cnc-folder", home.path() + "shop/PROG", "--ops",
             home.file("ops.txt")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList ops = QString::fromUtf8(home.read("ops.txt")).split('\n');
    // Spindle 2 lies (40, -25) from spindle 1: its hole at (60, 125), page (580, 1170).
    EXPECT_TRUE(ops.contains("ellipse 650 1210 670 1230 solid 15")) << ops.join('\n').toStdString();
    EXPECT_TRUE(ops.contains("ellipse 570 1160 590 1180 solid 15")) << ops.join('\n').toStdString();
}

}  // namespace
}  // namespace varnook
