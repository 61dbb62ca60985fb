// Part drawings from TCN programs: one program of 50,000 lines drawn onto a page document, and
// print jobs of 1,000 labels to PDF whose part drawings read a 2,000-line program each.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "QtPdfSink.h"
#include "cnc/TcnReader.h"
#include "labeldoc/LabelSettings.h"
#include "printing/PrintJob.h"
#include "surface/PageDocument.h"
#include "surface/PageWriters.h"

using namespace varnook;

namespace {

/// A TCN program of about the given number of lines: holes, rows and circles, grooves and routed
/// contours with lines and arcs, mostly plain numbers and some expressions, as a panel program
/// carries them.
QString tcnProgram(int lines, int seed = 0) {
    // The text is built in three parts: 8 opening lines, one block per turn of the loop, and a
    // closing line. The seed shifts the coordinates, so programs with different seeds differ in
    // content while their line count and mix of blocks stay the same.
    QString p;
    p.reserve(lines * 40);
    p += QStringLiteral(
        "TCN bench panel\r\n::SIDE=1;3;4;5;6;\r\n::UNm DL=2400 DH=600 DS=18\r\n"
        "VARV{\r\n#0=Edge|37\r\n#1=Pitch|32\r\n}VARV\r\nSIDE#1{\r\n");
    int written = 9;
    // With lines = 2,000 the loop adds 1,990 blocks, for 1,999 lines in all. With 10 or fewer it
    // adds none, and the program is only its opening and closing lines.
    for (int i = 0; written < lines - 1; ++i) {
        // x stays within 50 to 2,349 and y within 50 to 549, inside the 2400 by 600 panel declared
        // above. For i = 5 and seed 0 they are 235 and 315.
        const int x = (i * 37 + seed) % 2300 + 50;
        const int y = (i * 53 + seed) % 500 + 50;
        switch (i % 10) {
            case 0:
            case 1:
            case 2:
                p += QStringLiteral("W#81{ ::WTh #1=%1 #2=%2 #3=12 #1002=8 #205=1 }W\r\n")
                         .arg(x)
                         .arg(y);
                break;
            case 3:
                // Here the values are expressions rather than plain numbers, as is the "l" in the
                // default case, so 2 blocks in 10 make the reader evaluate something.
                p += QStringLiteral("W#81{ ::WTh #1=l-%1 #2=v0 #3=12 #1002=5 }W\r\n").arg(x % 500);
                break;
            case 4:
                p += QStringLiteral(
                         "W#1902{ ::WTs #8510=%1 #8517=%2 #8520=32 #8021=%3 #8514=-12 #1002=5 "
                         "}W\r\n")
                         .arg(x)
                         .arg(x + 96)
                         .arg(y);
                break;
            case 5:
                // Cases 5 to 8 come one after the other in each group of ten, so this block is
                // followed directly by the three that carry the contour on. Keep their order when
                // adding a case.
                p += QStringLiteral("W#89{ ::WTr #1=%1 #2=%2 }W\r\n").arg(x).arg(y);
                break;
            case 6:
                p += QStringLiteral("W#2201{ #1=%1 #2=%2 }W\r\n").arg(x + 40).arg(y);
                break;
            case 7:
                p += QStringLiteral("W#2111{ #1=%1 #2=%2 #8017=10 #34=0 }W\r\n")
                         .arg(x + 50)
                         .arg(y - 10);
                break;
            case 8:
                p += QStringLiteral("W#2101{ #1=%1 #2=%2 #34=1 }W\r\n").arg(x + 50).arg(y + 30);
                break;
            default:
                p += QStringLiteral("W#1050{ ::WTg #8510=0 #8511=%1 #8517=l }W\r\n").arg(y);
                break;
        }
        // Every case above writes exactly one line, so one step per turn keeps the count right.
        // The literal in case 4 is split in the source but has a single line end.
        ++written;
    }
    p += QStringLiteral("}SIDE\r\n");
    return p;
}

void BM_TcnProgramOntoPage(benchmark::State& state) {
    // Built once before the loop, so the time covers reading and drawing the program but not
    // composing its text.
    const QString program = tcnProgram(static_cast<int>(state.range(0)));
    size_t ops = 0;
    for (auto _ : state) {
        PageDocument doc;
        // The document is started before the drawing context is used, and everything is drawn onto
        // its first page, which is the one read below.
        doc.startDoc();
        DrawingContext dc(doc);
        dc.edgeBandFlags = QStringLiteral("1111");
        dc.beginDrawing(500, 500, 6000, 1500, false);
        // The box has the same 2400 by 600 as the DL and DH that tcnProgram writes.
        dc.setUpDrawingBox(2400, 600, false);
        drawTcnProgram(dc, program, QStringLiteral("BENCH"), nullptr);
        ops = doc.page(0).ops.size();
        benchmark::DoNotOptimize(ops);
    }
    state.counters["ops"] = static_cast<double>(ops);
}
BENCHMARK(BM_TcnProgramOntoPage)->Arg(50000)->Unit(benchmark::kMillisecond);

/// A label of a few texts and one part drawing, 20 to a sheet.
PrintJobInput drawingJob(const QString& folder, int labels, bool ownPrograms) {
    PrintJobInput in;
    LabelDocument doc;
    // 4 by 1 inches at 1,440 twips to the inch, the same as PLoLabWidth and PLoLabHeight below.
    // Twenty of these fit the 8.5 by 11 sheet two across and ten down.
    doc.setPageSize(5760, 1440);
    doc.addObject({"Lab",
                   kKindAttributes,
                   -1000,
                   -1000,
                   0,
                   0,
                   {},
                   {},
                   {},
                   "DataSet=Custom CSV;KFd1= 1;KFd2= 2;KFd3= 3;KFd5= "
                   "4;LabPerPage=20;PLoLabWidth=4;PLoLabHeight=1;"
                   "PLoTop=0.5;PLoLeft=0.15625;PLoVSpace=0.1875;PLoHeight=11;PLoWidth=8.5;"});
    const char* style = "FontName=15;ObjectFontName=\"Arial\";FontSize=10;FontBold=0;";
    doc.addObject({"DAT1",
                   kKindText,
                   100,
                   100,
                   2600,
                   300,
                   "Program",
                   {},
                   {},
                   QString("%1FldNumb= 1;Text=Program").arg(style)});
    doc.addObject({"DAT2",
                   kKindText,
                   100,
                   500,
                   1200,
                   300,
                   "Length",
                   {},
                   {},
                   QString("%1FldNumb= 2;Text=Length").arg(style)});
    // Takes the right part of the label: it ends at 5600 by 1300, inside the 5760 by 1440 page,
    // and starts to the right of both texts, which end at 2700 at most.
    doc.addObject({"ICN1", kKindPicture, 3000, 100, 2600, 1200, {}, {}, {}, {}});
    in.label = doc;
    // Read only after the objects are added, because the sheet layout is in the property text of
    // the "Lab" object.
    in.labelSettings = readLabelSettings(in.label);
    auto table = std::make_shared<PartTable>();
    std::vector<QStringList> rows;
    // Each row has four fields, matching the column count given to fill and the numbers 1 to 4 in
    // the "Lab" object. The first must name a file that ProgramFolder wrote.
    for (int i = 0; i < labels; ++i)
        rows.push_back(
            {ownPrograms ? QString("P%1").arg(i) : QString("P0"), "2400", "600", "1111"});
    table->fill(rows, 4);
    in.table = table;
    in.cncFolder = folder;
    in.folderListMode = true;
    return in;
}

/// Programs P0 ... in a temporary folder: one for every label, or one for all.
struct ProgramFolder {
    // Owns the folder and removes it on destruction, so it has to outlive each job that reads from
    // it. The benchmarks also write their out.pdf here.
    QTemporaryDir dir;
    ProgramFolder(int programs, int lines) {
        for (int i = 0; i < programs; ++i) {
            QFile f(dir.filePath(QString("P%1").arg(i)));
            f.open(QIODevice::WriteOnly);
            // The index is the seed, so P0 and P1 hold different coordinates and no two labels of
            // an "own program" job can share the same content.
            f.write(tcnProgram(lines, i).toUtf8());
        }
    }
};

/// Labels to PDF; range(0): every label its own program (1) or all the same (0); range(1): labels.
void BM_DrawingLabelsToPdf(benchmark::State& state) {
    const bool own = state.range(0) != 0;
    const int labels = static_cast<int>(state.range(1));
    // When all labels share one program, a single file is enough, since every row then names P0.
    ProgramFolder folder(own ? labels : 1, 2000);
    const PrintJobInput in = drawingJob(folder.dir.path(), labels, own);
    for (auto _ : state) {
        PdfPageWriter writer(folder.dir.filePath("out.pdf"));
        const PrintJobResult r = runPrintJob(in, writer);
        benchmark::DoNotOptimize(r.pages);
    }
    // The size is read after the loop, when the writer of the last iteration is gone and the file
    // is complete.
    state.counters["pdf_mb"] = QFileInfo(folder.dir.filePath("out.pdf")).size() / 1e6;
    // The library multiplies this counter by the iterations before dividing by the time, so it is
    // given the labels of one iteration. With UseRealTime that time is wall-clock time, which also
    // covers work done on other threads.
    state.counters["labels/s"] =
        benchmark::Counter(labels, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DrawingLabelsToPdf)
    ->Args({1, 1000})
    ->Args({0, 1000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

/// The same jobs through Qt's PDF engine, as PDFs were written before our own writer (slow:
/// fewer labels).
void BM_DrawingLabelsToQtPdf(benchmark::State& state) {
    const bool own = state.range(0) != 0;
    const int labels = static_cast<int>(state.range(1));
    ProgramFolder folder(own ? labels : 1, 2000);
    const PrintJobInput in = drawingJob(folder.dir.path(), labels, own);
    for (auto _ : state) {
        QtPdfSink writer(folder.dir.filePath("out.pdf"));
        const PrintJobResult r = runPrintJob(in, writer);
        benchmark::DoNotOptimize(r.pages);
    }
    // This is the size for 200 labels, while the PdfPageWriter benchmark writes 1,000, so compare
    // the two per label.
    state.counters["pdf_mb"] = QFileInfo(folder.dir.filePath("out.pdf")).size() / 1e6;
    state.counters["labels/s"] =
        benchmark::Counter(labels, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DrawingLabelsToQtPdf)
    ->Args({1, 200})
    ->Args({0, 200})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

/// Our PDF writer alone: the recorded pages of such a job written as a PDF.
void BM_DrawingPdfWriteOnly(benchmark::State& state) {
    const bool own = state.range(0) != 0;
    const int labels = static_cast<int>(state.range(1));
    ProgramFolder folder(own ? labels : 1, 2000);
    const PrintJobInput in = drawingJob(folder.dir.path(), labels, own);
    PageDocument doc;
    // The job is drawn once, outside the timing, and each iteration writes the same recorded
    // pages.
    runPrintJob(in, doc);
    for (auto _ : state) writePdf(doc, folder.dir.filePath("out.pdf"));
    state.counters["pdf_mb"] = QFileInfo(folder.dir.filePath("out.pdf")).size() / 1e6;
    // Without UseRealTime this rate divides by the CPU time of the benchmark's thread, unlike the
    // streamed jobs above.
    state.counters["labels/s"] =
        benchmark::Counter(labels, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DrawingPdfWriteOnly)
    ->Args({1, 200})
    ->Args({0, 200})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

/// The same jobs drawn onto a page document only: what reading and drawing the programs cost.
void BM_DrawingLabelsDrawOnly(benchmark::State& state) {
    const bool own = state.range(0) != 0;
    const int labels = static_cast<int>(state.range(1));
    ProgramFolder folder(own ? labels : 1, 2000);
    const PrintJobInput in = drawingJob(folder.dir.path(), labels, own);
    for (auto _ : state) {
        // A new document for each iteration, so pages do not pile up from one run to the next.
        PageDocument doc;
        const PrintJobResult r = runPrintJob(in, doc);
        benchmark::DoNotOptimize(r.pages);
    }
    state.counters["labels/s"] =
        benchmark::Counter(labels, benchmark::Counter::kIsIterationInvariantRate);
}
// The 100-label run against the 1,000-label one shows whether the cost per label stays level as
// the job grows; the pair of 1,000 shows what separate programs add over a shared one.
BENCHMARK(BM_DrawingLabelsDrawOnly)
    ->Args({1, 1000})
    ->Args({0, 1000})
    ->Args({1, 100})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
