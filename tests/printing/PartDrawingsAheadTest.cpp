#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>

#include "ExactOps.h"
#include "JobFixtures.h"
#include "TestSupport.h"
#include "cnc/DrawingContext.h"
#include "labeldoc/LabelSettings.h"
#include "partdata/PartListLoader.h"
#include "printing/PartDrawingsAhead.h"
#include "printing/PrintJob.h"
#include "shell/AppState.h"
#include "surface/PageDocument.h"

namespace varnook {
namespace {

// What one run of a job leaves to compare. drawnAhead stays apart from the other two because it
// must differ between the runs, while they must agree.
struct Run {
    QStringList ops;
    QStringList errors;
    int drawnAhead = 0;
};

Run run(PrintJobInput in, bool ahead, int threads = 0) {
    in.drawingsAhead = ahead;
    in.aheadThreads = threads;
    PageDocument doc;
    const PrintJobResult r = runPrintJob(in, doc);
    return {test::exactOps(doc), r.errors, r.labelsDrawnAhead};
}

void expectSameAhead(const PrintJobInput& in) {
    const Run alone = run(in, false);
    ASSERT_GT(alone.ops.size(), 10);
    EXPECT_EQ(alone.drawnAhead, 0);
    // One thread ahead (labels 1, 3, 5, ...) and three (all but every fourth label).
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        const Run ahead = run(in, true, threads);
        EXPECT_GT(ahead.drawnAhead, 0);
        EXPECT_EQ(ahead.errors, alone.errors);
        ASSERT_EQ(ahead.ops.size(), alone.ops.size());
        for (qsizetype i = 0; i < alone.ops.size(); ++i)
            ASSERT_EQ(ahead.ops[i], alone.ops[i]) << "operation " << i;
    }
}

/// The example shop's drawing labels over its kitchen list, as `varnook print` sets them up.
PrintJobInput exampleJob(const test::TempHome& home, const QString& label) {
    AppState app(home.path() + QLatin1Char('/'));
    app.loadSettings();
    // A function that returns a value cannot use ASSERT, so a label that fails to open is recorded
    // as a failure and the job is still built.
    EXPECT_TRUE(app.openLabel(test::examplesDir() + "labels/" + label));
    app.importPartList(loadPartList(test::examplesDir() + "parts/kitchen.csv", app.dataTypeCode()));
    app.partTable().setAllMarked(true);
    app.chooseCncFolder(test::examplesDir() + "cnc");
    return app.printJobInput({});
}

TEST(PartDrawingsAhead, ExampleLabelsDrawAsOnOneThread) {
    test::TempHome home;
    for (const char* label : {"CABINET DRAWING.LBL", "DOOR DRAWING.LBL"}) {
        SCOPED_TRACE(label);
        const PrintJobInput in = exampleJob(home, label);
        // Guards the example itself: a label without part drawings would give the job nothing to
        // draw ahead.
        EXPECT_TRUE(hasPartDrawings(in.label));
        expectSameAhead(in);
    }
}

TEST(PartDrawingsAhead, ErrorsAndFacesKeepTheirPlaces) {
    // Top and face-6 drawings of programs that draw, fail and are missing, with texts between
    // them: the error lines and operations come in the order one thread makes them.
    test::TempHome home;
    home.write("SETS",
               "G71 X600 Y300\n!A=100\nG56\nG81 X1 Y1 P5 T1=01\nG0 X10 Y10\nG1 X20 Y20 U5\n");
    home.write("USES", "G71 X600 Y300\nG0 X0 Y0\nG1 X=A+50 Y50\nG81 X200 Y200 P5\n");
    home.write("BARE", "G71 X0 Y0\nG0 X0 Y0\nG1 X50 Y0\n");
    home.write("PANEL",
               "TCN\r\n::SIDE=1;\r\n::UNm DL=600 DH=300 DS=18\r\nSIDE#1{\r\nW#81{ ::WTh #1=100 "
               "#2=100 #3=12 #1002=8 }W\r\n"
               "W#2201{ #1=300 #2=150 }W\r\nW#2101{ #1=400 #2=200 #34=1 }W\r\n}SIDE\r\n");
    LabelDocument doc;
    doc.setPageSize(5760, 1440);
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
         "DataSet=Custom CSV;KFd1= 1;KFd2= 2;KFd3= 3;KFd17= 4;LabPerPage=4;"
         "PLoLabWidth=4;PLoLabHeight=1;PLoTop=0.5;PLoLeft=0.25;PLoHeight=11;PLoWidth=8.5;"});
    const char* style = "FontName=15;ObjectFontName=\"Arial\";FontSize=10;FontBold=0;";
    doc.addObject({"DAT1",
                   kKindText,
                   100,
                   100,
                   1200,
                   300,
                   "Program",
                   {},
                   {},
                   QString("%1FldNumb= 1;Text=Program").arg(style)});
    doc.addObject({"ICN1", kKindPicture, 1400, 100, 1200, 600, {}, {}, {}, {}});
    doc.addObject({"GEORECTANGLE1", kKindRectangle, 40, 40, 5680, 1360, {}, {}, {}, {}});
    doc.addObject({"IC61", kKindPicture, 2800, 100, 1200, 600, {}, {}, {}, {}});
    doc.addObject({"DAT2",
                   kKindText,
                   4100,
                   100,
                   1200,
                   300,
                   "Face 6",
                   {},
                   {},
                   QString("%1FldNumb= 4;Text=Face 6").arg(style)});
    PrintJobInput in;
    in.label = doc;
    in.labelSettings = readLabelSettings(doc);
    auto table = std::make_shared<PartTable>();
    const QStringList programs{"SETS", "USES", "BARE", "MISSING", "PANEL", ""};
    std::vector<QStringList> rows;
    for (int i = 0; i < 23; ++i)
        rows.push_back({programs[i % 6], i % 7 == 3 ? "" : "600", "300", programs[(i * 5 + 1) % 6],
                        QString::number(i % 4)});
    table->fill(rows, 5);
    in.table = table;
    in.dataMethod = 3;
    in.cncFolder = home.path();
    in.folderListMode = true;
    expectSameAhead(in);
    // Rows printing several labels each: both threads walk the same copies.
    PrintJobInput copies = in;
    copies.labelSettings.quantityField = 5;
    expectSameAhead(copies);
    const QStringList errors = run(in, true).errors;
    EXPECT_TRUE(errors.contains("Proper Program File Not Found for: MISSING   (Check Path)"))
        << errors.join('\n').toStdString();
    EXPECT_TRUE(errors.contains("No G70/G71 Panel Size in Gcode File: BARE   (Nothing Drawn)"))
        << errors.join('\n').toStdString();
}

TEST(PartDrawingsAhead, ABatchOfEqualPartsIsDrawnOncePerPlace) {
    // Runs of equal parts, one with a program that changes under the job: a drawing is put down
    // again only where program, place, part and file are the same, and then exactly.
    test::TempHome home;
    home.write("PANEL",
               "TCN\r\n::SIDE=1;\r\n::UNm DL=600 DH=300 DS=18\r\nSIDE#1{\r\nW#81{ ::WTh #1=100 "
               "#2=100 #3=12 #1002=8 }W\r\n"
               "W#2201{ #1=300 #2=150 }W\r\nW#2101{ #1=400 #2=200 #34=1 }W\r\n}SIDE\r\n");
    home.write("DOOR",
               "G71 X600 Y300\nG81 X100 Y100 P5 T1=01\nG0 X10 Y10\nG1 X20 Y20 U5\nG1 X200 Y20\n");
    LabelDocument doc;
    doc.setPageSize(5760, 1440);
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
         "DataSet=Custom CSV;KFd1= 1;KFd2= 2;KFd3= 3;LabPerPage=3;"
         "PLoLabWidth=4;PLoLabHeight=1;PLoTop=0.5;PLoLeft=0.25;PLoHeight=11;PLoWidth=8.5;"});
    doc.addObject({"ICN1", kKindPicture, 1400, 100, 1200, 600, {}, {}, {}, {}});
    PrintJobInput in;
    in.label = doc;
    in.labelSettings = readLabelSettings(doc);
    auto table = std::make_shared<PartTable>();
    std::vector<QStringList> rows;
    for (int i = 0; i < 40; ++i)
        rows.push_back({i < 24 ? "PANEL" : "DOOR", i == 10 ? "500" : "600", "300"});
    rows.push_back({"MISSING", "600", "300"});
    table->fill(rows, 3);
    in.table = table;
    in.dataMethod = 3;
    in.cncFolder = home.path();
    in.folderListMode = true;
    expectSameAhead(in);
    for (const int threads : {1, 2}) {
        in.aheadThreads = threads;
        PageDocument pages;
        EXPECT_GT(runPrintJob(in, pages).drawingsReused, 20) << threads;
    }

    // A file that changed since is another key: its drawing is never put down from the old one.
    PartDrawingMemo memo;
    PartDrawingKey key;
    key.x = 100;
    key.path = home.file("PANEL");
    key.bytes = "old";
    EXPECT_FALSE(memo.worthKeeping(key));
    EXPECT_TRUE(memo.worthKeeping(key));
    memo.keep(key, AheadDrawing{});
    EXPECT_NE(memo.find(key), nullptr);
    PartDrawingKey changed = key;
    changed.bytes = "new";
    EXPECT_EQ(memo.find(changed), nullptr);
    EXPECT_FALSE(memo.worthKeeping(changed));
    PartDrawingKey elsewhere = key;
    elsewhere.y = 1;
    EXPECT_EQ(memo.find(elsewhere), nullptr);
}

TEST(PartDrawingsAhead, TheFigureLimitIsPerLabelDrawnAheadOrNot) {
    // A program of 300,000 holes on the bottom face (drawn as nothing, counted all the same) and
    // one on the top: of two drawings on a label the first draws its hole, the second meets the
    // label's limit and says so once; every label starts afresh, drawn ahead, kept or in place.
    test::TempHome home;
    QString rows = QStringLiteral("TCN\r\n::SIDE=1;\r\n::UNm DL=600 DH=300 DS=18\r\nSIDE#2{\r\n");
    for (int k = 0; k < 30; ++k)
        rows += QStringLiteral("W#1902{ #8510=0 #8517=9999 #8520=1 #8021=100 }W\r\n");
    rows += QStringLiteral("}SIDE\r\nSIDE#1{\r\nW#81{ #1=100 #2=100 }W\r\n}SIDE\r\n");
    home.write("ROWS", rows.toLatin1());
    LabelDocument doc = test::drawingLabel(4);
    doc.addObject({"ICN2", kKindPicture, 1400, 100, 1200, 600, {}, {}, {}, {}});
    PrintJobInput in;
    in.label = doc;
    in.labelSettings = readLabelSettings(doc);
    auto table = std::make_shared<PartTable>();
    std::vector<QStringList> rowsOfTable(5, QStringList{"ROWS", "600", "300"});
    table->fill(rowsOfTable, 3);
    in.table = table;
    in.dataMethod = 3;
    in.cncFolder = home.path();
    in.folderListMode = true;
    expectSameAhead(in);
    for (const bool ahead : {false, true}) {
        const auto r = run(in, ahead);
        EXPECT_EQ(r.errors.count(DrawingContext::cutShortMessage("ROWS")), 5);
        EXPECT_EQ(r.errors.size(), 5) << r.errors.join(QLatin1Char(10)).toStdString();
        // A page a label: the first drawing's border, marker, outline and hole, the second's
        // border, marker and outline, but not its hole.
        EXPECT_EQ(r.ops.size(), 5 * (1 + (2 + 4 + 1) + (2 + 4)));
    }
    PageDocument pages;
    in.aheadThreads = 1;                                  // a thread that meets the program again
    EXPECT_GT(runPrintJob(in, pages).drawingsReused, 0);  // a kept first drawing fits a label

    // A kept drawing is put down again only where the label has the figures left for it, and
    // one that met the limit is never kept.
    PartDrawingMemo memo;
    PartDrawingKey key;
    key.path = home.file("ROWS");
    AheadDrawing drawing;
    drawing.figures = 300;
    memo.keep(key, drawing);
    EXPECT_EQ(memo.find(key, 299), nullptr);
    EXPECT_NE(memo.find(key, 300), nullptr);
    PartDrawingKey other = key;
    other.x = 1;
    drawing.cutShort = true;
    memo.keep(other, drawing);
    EXPECT_EQ(memo.find(other), nullptr);
}

/// A recorded drawing that holds about the given memory (room for calls, never touched).
AheadDrawing drawingOf(size_t bytes) {
    AheadDrawing d;
    d.calls.reserve(bytes / sizeof(SurfaceCall) + 1);
    return d;
}

TEST(PartDrawingsAhead, KeptAndWaitingDrawingsAreBoundedInMemory) {
    // The memo: drawings of a fifth of its memory each push the oldest out; one of more than a
    // quarter is never kept.
    PartDrawingMemo memo;
    PartDrawingKey key;
    for (int k = 0; k < 12; ++k) {
        key.x = k;
        memo.keep(key, drawingOf(PartDrawingMemo::kBytes / 5));
        EXPECT_LE(memo.bytes(), PartDrawingMemo::kBytes);
    }
    EXPECT_EQ(memo.size(), 4u);
    EXPECT_EQ(memo.find(key), memo.find(key));
    key.x = 0;
    EXPECT_EQ(memo.find(key), nullptr);  // the oldest went first
    key.x = 100;
    memo.keep(key, drawingOf(PartDrawingMemo::kBytes / 4 + 1));
    EXPECT_EQ(memo.find(key), nullptr);

    // The thread ahead: labels holding more than half the waiting memory each; it never has
    // more than two of them waiting for the job's thread, whatever the window would allow.
    auto table = std::make_shared<PartTable>();
    table->fill(std::vector<QStringList>(20, QStringList{"P"}), 1);
    table->setAllMarked(true);
    GatherInput gather;
    gather.table = table.get();
    std::atomic<int> taken{-1};  // the last label the job's thread took
    std::atomic<int> mostWaiting{0};
    PartDrawingsAhead ahead(
        gather, 20, 1, 1, [&](const PrintRecord&, int label, int, LabelDrawings& out) {
            // Odd labels after the last one taken up to this one (taken lags by one take at most).
            const int waiting = (label + 1) / 2 - (taken.load() + 1) / 2;
            int most = mostWaiting.load();
            while (waiting > most && !mostWaiting.compare_exchange_weak(most, waiting)) {
            }
            out.drawings.push_back(drawingOf(PartDrawingsAhead::kWaitingBytes / 2 + 1));
        });
    for (int j = 0; j < 20; ++j) {
        std::optional<LabelDrawings> drawn = ahead.take(j);
        EXPECT_EQ(drawn.has_value(), j % 2 == 1);
        taken = j;
    }
    EXPECT_LE(mostWaiting.load(), 3);

    // Three threads over the memory bound: the one that draws the label the job needs next
    // always may, so none waits for another's labels to be taken; each draws only its own.
    std::mutex drawnLock;
    std::map<int, int> drawnBy;
    PartDrawingsAhead three(
        gather, 20, 1, 3, [&](const PrintRecord&, int label, int thread, LabelDrawings& out) {
            {
                std::lock_guard lock(drawnLock);
                drawnBy[label] = thread;
            }
            out.drawings.push_back(drawingOf(PartDrawingsAhead::kWaitingBytes / 2 + 1));
        });
    EXPECT_EQ(three.threads(), 3);
    for (int j = 0; j < 20; ++j) EXPECT_EQ(three.take(j).has_value(), j % 4 != 0) << j;
    std::lock_guard lock(drawnLock);
    EXPECT_EQ(drawnBy.size(), 15u);
    for (const auto& [label, thread] : drawnBy) EXPECT_EQ(thread, label % 4 - 1) << label;
}

TEST(PartDrawingsAhead, ReplayKeepsThePagesPenAndSetsWhatTheDrawingSet) {
    CallRecorder recorder;
    recorder.begin();
    recorder.x1 = 10;
    recorder.y1 = 20;
    recorder.x2 = 30;
    recorder.y2 = 40;
    recorder.brushStyle = BrushStyle::Solid;
    recorder.drawFigure(Figure::Ellipse);
    recorder.font = SurfaceFont{QStringLiteral("Arial"), 5};
    recorder.currentX = 7;
    recorder.currentY = 8;
    recorder.printText(QStringLiteral("note"));
    recorder.currentY = 99;  // left set after the last call
    LabelDrawings label;
    label.drawings.push_back(recorder.take());
    label.drawings.back().errors = QStringList{"one"};
    label.drawings.back().variables[3] = 5;

    PageDocument page;
    page.startDoc();
    page.penWidth = 40;
    page.penColor = Qt::red;
    page.textColor = Qt::blue;
    DrawingContext dc(page);
    QStringList errors{"before"};
    ASSERT_TRUE(label.replayNext(page, errors, dc));
    EXPECT_FALSE(label.replayNext(page, errors, dc));
    EXPECT_EQ(errors, (QStringList{"before", "one"}));
    EXPECT_EQ(dc.programVariables[3], 5);
    EXPECT_EQ(page.currentY, 99);
    EXPECT_EQ(page.penWidth, 40);
    const QStringList ops = test::exactOps(page);
    ASSERT_EQ(ops.size(), 3);
    EXPECT_EQ(ops[1], "figure 3 0 10 20 30 40 40 #ffff0000 #ff000000");
    EXPECT_EQ(ops[2], "text 7 8 0 Arial 5 000 #ff0000ff note");
}

}  // namespace
}  // namespace varnook

namespace varnook {
namespace {

TEST(PartDrawingsAhead, ARecordingWhoseStyleChangesReplaysAsDrawnInPlace) {
    // Calls that change pen, brush, font, colours and alignment between them, some setting the
    // same style again: recorded and put down, they draw what they draw in place.
    const auto draw = [](PrintSurface& s) {
        for (int k = 0; k < 12; ++k) {
            s.x1 = k;
            s.y1 = 2 * k;
            s.x2 = 100 + k;
            s.y2 = 50;
            if (k % 3 == 0) s.penColor = k % 2 ? Qt::green : Qt::red;
            if (k % 4 == 1) s.penWidth = 10 + k;
            if (k == 5) s.brushStyle = BrushStyle::Hollow;
            if (k == 7) s.brushColor = Qt::blue;
            s.drawFigure(k % 2 ? Figure::Ellipse : Figure::Line);
            if (k % 5 == 2) {
                s.font = SurfaceFont{k > 6 ? QStringLiteral("Courier") : QStringLiteral("Arial"),
                                     8.0 + k, k == 7};
                s.textColor = k > 6 ? Qt::darkRed : Qt::black;
                s.textAlign = k > 6 ? TextAlign::RightTop : TextAlign::CenterTop;
                s.currentX = 3 * k;
                s.currentY = 4 * k;
                s.printText(QStringLiteral("text %1").arg(k));
            }
            s.drawPolyline(QPolygonF{QPointF(k, 1), QPointF(k + 5, 9)});
        }
        s.penColor = Qt::magenta;  // left set after the last call
    };
    const auto start = [](PageDocument& page) {
        page.startDoc();
        page.penWidth = 40;
        page.penColor = Qt::gray;
        page.font = SurfaceFont{QStringLiteral("Times"), 12};
    };
    PageDocument inPlace;
    start(inPlace);
    draw(inPlace);

    CallRecorder recorder;
    recorder.begin();
    draw(recorder);
    const AheadDrawing drawing = recorder.take();
    EXPECT_LT(drawing.styles.size(), drawing.calls.size());
    PageDocument replayed;
    start(replayed);
    DrawingContext dc(replayed);
    QStringList errors;
    replayDrawing(drawing, replayed, errors, dc);
    EXPECT_EQ(test::exactOps(replayed), test::exactOps(inPlace));
    EXPECT_EQ(replayed.penColor, inPlace.penColor);
    EXPECT_EQ(replayed.penWidth, inPlace.penWidth);
    EXPECT_EQ(replayed.font, inPlace.font);
}

}  // namespace
}  // namespace varnook
