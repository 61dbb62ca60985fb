#include <gtest/gtest.h>

#include <QDir>

#include "TestSupport.h"
#include "cnc/DrawingContext.h"
#include "labeldoc/LabelFile.h"
#include "printing/PartDrawing.h"
#include "printing/PrintJob.h"
#include "surface/OpsWriter.h"
#include "surface/PageDocument.h"

namespace varnook {
namespace {

/// A label with a top-face drawing at (100, 100) and a face-6 drawing at (1200, 100), each
/// 1000 x 500 twips, one label a page. Fields: program, length, width, edging, mirror, face-6
/// program.
LabelDocument drawingLabel(int iconWidth = 1000) {
    LabelDocument doc;
    doc.setPageSize(2880, 1440);
    doc.addObject(
        {"Lab",
         kKindAttributes,
         -1000,
         -1000,
         0,
         0,
         {},
         {},
         {},
         "DataSet=Custom CSV;KFd1= 1;KFd2= 2;KFd3= 3;KFd5= 4;KFd6= 5;KFd17= 6;LabPerPage=1;"
         "PLoLabWidth=2;PLoLabHeight=1;PLoTop=0.5;PLoLeft=0.25;PLoHeight=11;PLoWidth=8.5;"});
    doc.addObject({"ICN1", kKindPicture, 100, 100, iconWidth, 500, {}, {}, {}, {}});
    doc.addObject({"IC61", kKindPicture, 1200, 100, 1000, 500, {}, {}, {}, {}});
    doc.addObject({"ICN2", kKindPicture, 100, -300, 1000, 200, {}, {}, {}, {}});  // above the label
    return doc;
}

struct Shop {
    test::TempHome home;  // the CNC folder, programs lying in it directly

    Shop() {
        home.write(
            "SETA",
            "::SIDE=1;\n::UNm DL=400 DH=200 DS=18\nVARV{\n#0=x|100\n}VARV\nSIDE#1{\n"
            "W#81{ #1=a #2=50 }W\nW#89{ #1=10 #2=10 }W\nW#2001{ #8070=1 #8060=2 #8073=5 }W\n");
        home.write("USEA",
                   "::SIDE=1;\r\n::UNm DL=400 DH=200 DS=18\r\nSIDE#1{\r\nW#81{ #1=a+10 #2=60 }W\r\n"
                   "W#2201{ #1=50 #2=10 }W\r\n");
        home.write("ONLY.CNC",
                   "::side=1;\r::UNm DL=400 DH=200 DS=18\rSIDE#1{\rW#81{ #1=200 #2=100 }W\r");
        home.write("GCODE", "G71 X0 Y0\nG0 X10 Y10\n");
        home.write("TEXT", "nothing a reader knows\n");
        QDir(home.path()).mkpath("FOLDER");
    }

    PrintJobInput input(const std::vector<QStringList>& rows, const QString& key = {},
                        int iconWidth = 1000) const {
        PrintJobInput in;
        in.label = drawingLabel(iconWidth);
        in.labelSettings = readLabelSettings(in.label);
        auto table = std::make_shared<PartTable>();
        table->fill(rows, 6);
        in.table = table;
        in.key = key;
        in.dataMethod = 3;  // a key names the program
        in.cncFolder = home.path();
        in.folderListMode = true;
        in.preferences.drillSize = "40";
        return in;
    }
};

std::vector<QString> pagesOf(const PrintJobInput& in, QStringList* errors = nullptr) {
    PageDocument doc;
    const PrintJobResult r = runPrintJob(in, doc);
    if (errors) *errors = r.errors;
    std::vector<QString> pages;
    for (int i = 0; i < doc.pageCount(); ++i) pages.push_back(pageOpsText(doc.page(i), 1));
    return pages;
}

TEST(PartDrawing, ProgramKinds) {
    struct Case {
        const char* text;
        ProgramKind kind;
    } cases[] = {
        {"G71 X0 Y0\n", ProgramKind::Gcode},
        {"G70\r\nG0 X1", ProgramKind::Gcode},
        {"X71 G1", ProgramKind::Gcode},  // the piece after the first of G, X, Y, Z, T
        {"G90 G71\n", ProgramKind::None},
        {"g71\n", ProgramKind::None},
        {"first\n::SIDE=1;\n", ProgramKind::Tcn},
        {"first\n::side=1;\n", ProgramKind::Tcn},
        {"", ProgramKind::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(programKind(QString::fromLatin1(c.text)), c.kind) << c.text;
    // Only the first 500 characters are looked at.
    EXPECT_EQ(programKind(QString(495, QLatin1Char('x')) + "::SIDE="), ProgramKind::None);
    EXPECT_EQ(programKind(QString(493, QLatin1Char('x')) + "::SIDE="), ProgramKind::Tcn);
}

TEST(PartDrawing, DrawnFromTheProgramFound) {
    Shop shop;
    QStringList errors;
    const auto pages = pagesOf(
        shop.input({{"USEA", "400", "200", "1111", "", ""}, {"ONLY", "400", "200", "", "", ""}}),
        &errors);
    ASSERT_EQ(pages.size(), 2u);
    // Label origin (360, 720): the box at (460, 820), 1000 x 500, scale 2.5 (the width branch).
    const QStringList first = pages[0].split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(
        first.mid(1, 6),
        QStringList({"rect 460 820 1460 1320 hollow 15", "ellipse 390 750 480 840 solid 15",
                     "rect 460 820 448 1320 hollow 15", "rect 460 820 1460 808 hollow 15",
                     "rect 1472 820 1460 1320 hollow 15", "rect 460 1332 1460 1320 hollow 15"}));
    // The hole at (0 + 10, 60): a symbol of 40 twips.
    EXPECT_TRUE(first.contains("ellipse 465 1150 505 1190 solid 15")) << pages[0].toStdString();
    // "ONLY" is found as ONLY.CNC; lines end in CR alone.
    EXPECT_TRUE(pages[1].contains("ellipse 940 1050 980 1090 solid 15")) << pages[1].toStdString();
    // Neither names a face-6 program: its outline, and the error.
    EXPECT_EQ(
        errors,
        QStringList({"  Border Created but Proper Program File Not Found for:    (Check Path)",
                     "  Border Created but Proper Program File Not Found for:    (Check Path)"}));
}

TEST(PartDrawing, MissingRefusedAndUnreadablePrograms) {
    Shop shop;
    QStringList errors;
    const auto pages = pagesOf(shop.input({{"MISSING", "400", "200", "", "", "SETA"},
                                           {"MISSING", "", "", "", "", "SETA"},
                                           {"../SETA", "400", "200", "", "", "SETA"},
                                           {"FOLDER", "400", "200", "", "", "SETA"},
                                           {"TEXT", "400", "200", "", "", "SETA"}}),
                               &errors);
    ASSERT_EQ(pages.size(), 5u);
    ASSERT_EQ(errors.size(), 6);
    EXPECT_EQ(errors[0],
              "  Border Created but Proper Program File Not Found for: MISSING   (Check Path)");
    EXPECT_EQ(errors[1], "Proper Program File Not Found for: MISSING   (Check Path)");
    EXPECT_EQ(errors[2], "The program name \"../SETA\" leaves the CNC program folder.");
    EXPECT_EQ(errors[3],
              "  Border Created but Proper Program File Not Found for: ../SETA   (Check Path)");
    EXPECT_TRUE(errors[4].contains("FOLDER")) << errors[4].toStdString();
    EXPECT_EQ(errors[5],
              "  Border Created but Proper Program File Not Found for: TEXT   (Check Path)");
    EXPECT_TRUE(pages[0].contains("rect 460 820 1460 1320 hollow 15"));  // the outline
    EXPECT_FALSE(pages[1].contains("rect 460 820"));                     // no size: nothing
    EXPECT_TRUE(pages[3].contains("\"Program file\"") && pages[3].contains("\"cannot be read.\""));
}

/// A reprint of one row draws exactly as that row did in the batch: nothing of one label's
/// drawing (reader state, program variables, scale) reaches the next.
TEST(PartDrawing, ALabelDrawsAsItsReprint) {
    Shop shop;
    const std::vector<QStringList> rows = {
        {"SETA", "400", "200", "", "", "USEA"},  // face 6 shares the label's variables
        {"USEA", "400", "200", "", "", ""},
        {"SETA", "800", "100", "", "", ""},  // another scale
        {"USEA", "", "", "", "", ""},        // no size: the scale from its own program
    };
    const auto batch = pagesOf(shop.input(rows));
    ASSERT_EQ(batch.size(), 4u);
    for (int i : {1, 3}) {
        SCOPED_TRACE(i);
        std::vector<QStringList> keyed = rows;
        for (size_t r = 0; r < keyed.size(); ++r)
            if (static_cast<int>(r) != i) keyed[r][0] += "X";  // only row i matches the key
        const auto alone = pagesOf(shop.input(keyed, rows[static_cast<size_t>(i)][0]));
        ASSERT_EQ(alone.size(), 1u);
        EXPECT_EQ(alone[0], batch[static_cast<size_t>(i)]);
    }
    // The second label's hole at a + 10 with a cleared: x 10; no route line from the first.
    EXPECT_TRUE(batch[1].contains("ellipse 465 1150 505 1190 solid 15")) << batch[1].toStdString();
    EXPECT_FALSE(batch[1].contains("\nline 485 1295"));
    // The face-6 drawing of the first label sees a = 100 from the top face: x 110 -> 1560 + 275.
    EXPECT_TRUE(batch[0].contains("ellipse 1815 1150 1855 1190 solid 15"))
        << batch[0].toStdString();
    // No size: the panel fills the box from the program's header.
    EXPECT_TRUE(batch[3].contains("line 460 1320 460 820 15")) << batch[3].toStdString();
}

TEST(PartDrawing, MirroredAndZeroSizeBoxes) {
    Shop shop;
    const auto mirrored = pagesOf(shop.input({{"USEA", "400", "200", "", "yes", ""}}));
    ASSERT_EQ(mirrored.size(), 1u);
    // The origin marker at the top-right corner; the hole at 400 - 10 from the left.
    EXPECT_TRUE(mirrored[0].contains("ellipse 1530 750 1440 840 solid 15"))
        << mirrored[0].toStdString();
    EXPECT_TRUE(mirrored[0].contains("ellipse 1415 1150 1455 1190 solid 15"));

    QStringList errors;
    const auto empty =
        pagesOf(shop.input({{"USEA", "400", "200", "1111", "", ""}}, {}, 0), &errors);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_FALSE(empty[0].contains("rect 460")) << empty[0].toStdString();
    EXPECT_FALSE(empty[0].contains("ellipse 390")) << empty[0].toStdString();
    EXPECT_FALSE(empty[0].contains("ellipse 465")) << empty[0].toStdString();
    EXPECT_TRUE(empty[0].contains("rect 1560 820")) << empty[0].toStdString();  // the face-6 box
}

}  // namespace
}  // namespace varnook

namespace varnook {
namespace {

TEST(PolylinePoints, ReadAsTheSurfaceTakesThem) {
    struct Case {
        const char* text;
        std::vector<QPointF> points;
    } cases[] = {
        {" 10.5-3 .25 0", {{10.5, -3}, {0.25, 0}}},
        {"-12-5", {{-12, -5}}},
        {" 1.5E-05 2e+3", {{1.5e-5, 2000}}},
        {" 1 2 3", {{1, 2}}},    // an odd number at the end is left out
        {" x 2 3 4", {{3, 4}}},  // a pair with a word that is no number is left out
        {"+1 +2", {{1, 2}}},
        {"--5 1", {}},  // "-" alone is no number: the pair ("-", "-5") goes
        {"", {}},
        {"   ", {}},
    };
    for (const Case& c : cases) {
        const QPolygonF got = PageDocument::parsePoints(QString::fromLatin1(c.text));
        ASSERT_EQ(static_cast<size_t>(got.size()), c.points.size()) << c.text;
        for (qsizetype i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], c.points[static_cast<size_t>(i)]) << c.text;
    }
    // Every number a drawing writes reads back within a ten-thousandth of a twip.
    for (float v : {0.0f, 1.0f, -1.0f, 12345.678f, -0.00012f, 99999.99f, 1e8f, -3.5e-6f}) {
        const QPolygonF back =
            PageDocument::parsePoints(DrawingContext::polylineText({QPointF(v, -v)}));
        ASSERT_EQ(back.size(), 1) << v;
        EXPECT_NEAR(back[0].x(), v, std::fabs(v) * 1e-6 + 1e-9) << v;
        EXPECT_NEAR(back[0].y(), -v, std::fabs(v) * 1e-6 + 1e-9) << v;
    }
}

}  // namespace
}  // namespace varnook
