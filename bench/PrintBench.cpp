// A print job of 10,000 labels from a Custom CSV to PDF: labels per second, and the time until
// the first page is finished (what a preview waits for).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "labeldoc/LabelSettings.h"
#include "printing/PrintJob.h"
#include "printing/surface/PageDocument.h"
#include "printing/surface/RenderPage.h"

using namespace varnook;

namespace {

constexpr int kLabels = 10000;

LabelDocument benchLabel() {
    LabelDocument doc;
    doc.setPageSize(5760, 1440);
    doc.addObject({"Lab", kKindAttributes, -1000, -1000, 0, 0, {}, {}, {},
                   "DataSet=Custom CSV;KFd1= 3;KFd2= 4;KFd3= 5;LabPerPage=20;PLoLabWidth=4;PLoLabHeight=1;"
                   "PLoTop=0.5;PLoLeft=0.15625;PLoVSpace=0.1875;PLoHeight=11;PLoWidth=8.5;"});
    const char* style = "FontName=15;ObjectFontName=\"Arial\";FontSize=10;FontBold=0;";
    for (int f = 1; f <= 6; ++f)
        doc.addObject({QString("DAT%1").arg(f), kKindText, 100 + (f - 1) % 2 * 2800, 80 + (f - 1) / 2 * 420, 2600, 300,
                       "Field", {}, {}, QString("%1FldNumb= %2;Text=Field").arg(style).arg(f)});
    doc.addObject({"TXT1", kKindText, 100, 1150, 900, 250, "Printed", {}, {}, QString(style) + "Text=Printed"});
    doc.addObject({"DTE1", kKindText, 1000, 1150, 1400, 250, "MM/DD/YY", {}, {}, QString(style) + "Text=MM/DD/YY"});
    doc.addObject({"FLD1", kKindText, 4000, 1150, 900, 250, "MF", {}, {}, QString(style) + "Text=MF"});
    doc.addObject({"GEOHLINE1", kKindLine, 100, 1100, 5500, 0, {}, {}, {}, {}});
    doc.addObject({"GEORECTANGLE1", kKindRectangle, 40, 40, 5680, 1360, {}, {}, {}, {}});
    return doc;
}

PrintJobInput benchInput() {
    PrintJobInput in;
    in.label = benchLabel();
    in.labelSettings = readLabelSettings(in.label);
    auto table = std::make_shared<PartTable>();
    std::vector<QStringList> rows;
    rows.reserve(kLabels);
    for (int i = 0; i < kLabels; ++i)
        rows.push_back({QString("Part %1").arg(i), QString("Cabinet %1").arg(i / 12), QString("PRG%1").arg(i),
                        QString::number(300 + i % 900), QString::number(200 + i % 500), "White melamine 18"});
    table->fill(rows, 6);
    in.table = table;
    return in;
}

void BM_PrintJobToPdf(benchmark::State& state) {
    const PrintJobInput in = benchInput();
    QTemporaryDir dir;
    for (auto _ : state) {
        PageDocument doc;
        runPrintJob(in, doc);
        writePdf(doc, dir.filePath("labels.pdf"));
    }
    state.counters["labels_per_s"] = benchmark::Counter(double(kLabels) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrintJobToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FirstPageReady(benchmark::State& state) {
    const PrintJobInput in = benchInput();
    for (auto _ : state) {
        PageDocument doc;
        std::atomic<int> abort{0};
        QElapsedTimer timer;
        timer.start();
        PrintJobProgress progress;
        progress.pageFinished = [&](int page) {
            if (page == 0) {
                state.SetIterationTime(timer.nsecsElapsed() / 1e9);
                abort = -1;
            }
        };
        // What Preview starts: the snapshot of the label, rows and settings, then the job.
        PrintJobInput copy = in;
        copy.table = std::make_shared<const PartTable>(*in.table);
        runPrintJob(copy, doc, &abort, progress);
    }
}
BENCHMARK(BM_FirstPageReady)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
