// A print job of 10,000 labels from a Custom CSV to PDF: labels per second, and the time until
// the first page is finished (what a preview waits for).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "BenchLabel.h"
#include "QtPdfSink.h"
#include "barcode/Pdf417.h"
#include "labeldoc/LabelSettings.h"
#include "printing/CompiledLabel.h"
#include "printing/PrintJob.h"
#include "printing/PrintJobRunner.h"
#include "surface/PageDocument.h"
#include "surface/PageWriters.h"
#include "surface/RenderPage.h"

using namespace varnook;

namespace {

void BM_PrintJobToPdf(benchmark::State& state) {
    const PrintJobInput in = benchInput();
    QTemporaryDir dir;
    for (auto _ : state) {
        PageDocument doc;
        runPrintJob(in, doc);
        writePdf(doc, dir.filePath("labels.pdf"));
    }
    state.counters["labels_per_s"] =
        benchmark::Counter(double(kLabels) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrintJobToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

/// The same job streamed: drawn on one thread while the PDF is written on another.
void BM_PrintJobStreamedToPdf(benchmark::State& state) {
    const PrintJobInput in = benchInput();
    QTemporaryDir dir;
    for (auto _ : state) {
        PdfPageWriter writer(dir.filePath("labels.pdf"));
        const PrintJobResult r = runPrintJob(in, writer);
        if (!r.outputError.isEmpty()) state.SkipWithError(qPrintable(r.outputError));
    }
    state.counters["labels_per_s"] =
        benchmark::Counter(double(kLabels) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrintJobStreamedToPdf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

/// Text labels with one Code 128 each (its own program on every label), streamed to PDF at 203
/// dpi: 0 as printed, 1 with every barcode read back.
void BM_Code128LabelsStreamed(benchmark::State& state) {
    PrintJobInput in = benchInput();
    in.label.addObject(
        {"BAR1", kKindPicture, 2500, 1100, 3100, 280, "", {}, {}, "Tpe=11109;Itm=000;Lim=1;"});
    in.printerDpi = 203;
    in.preferences.verifyBarcodes = state.range(0) == 1;
    state.SetLabel(in.preferences.verifyBarcodes ? "every barcode read back" : "not read back");
    QTemporaryDir dir;
    for (auto _ : state) {
        PdfPageWriter writer(dir.filePath("labels.pdf"));
        const PrintJobResult r = runPrintJob(in, writer);
        if (!r.outputError.isEmpty()) state.SkipWithError(qPrintable(r.outputError));
        if (r.errors.size() != 1) state.SkipWithError(qPrintable(r.errors.front()));
        if (in.preferences.verifyBarcodes && r.barcodesVerified != kLabels)
            state.SkipWithError("not every barcode was read back");
    }
    state.counters["labels_per_s"] =
        benchmark::Counter(double(kLabels) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Code128LabelsStreamed)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime()
    ->Arg(0)
    ->Arg(1);

/// The same through Qt's PDF engine, as PDFs were written before our own writer.
void BM_PrintJobStreamedToQtPdf(benchmark::State& state) {
    const PrintJobInput in = benchInput();
    QTemporaryDir dir;
    for (auto _ : state) {
        QtPdfSink writer(dir.filePath("labels.pdf"));
        const PrintJobResult r = runPrintJob(in, writer);
        if (!r.outputError.isEmpty()) state.SkipWithError(qPrintable(r.outputError));
    }
    state.counters["labels_per_s"] =
        benchmark::Counter(double(kLabels) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrintJobStreamedToQtPdf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

/// The two halves alone: drawing the job (recording pages), and writing recorded pages as a PDF.
void BM_PrintJobDrawOnly(benchmark::State& state) {
    const PrintJobInput in = benchInput();
    for (auto _ : state) {
        PageDocument doc;
        runPrintJob(in, doc);
    }
    state.counters["labels_per_s"] =
        benchmark::Counter(double(kLabels) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrintJobDrawOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

/// Compiling the text label's 11 objects, as a job does once and the designer does per object
/// it redraws.
void BM_CompileLabel(benchmark::State& state) {
    const LabelDocument label = benchLabel();
    for (auto _ : state) benchmark::DoNotOptimize(compileLabel(label, QString()));
    // Seconds per object ("2u": 2 microseconds).
    state.counters["s_per_object"] =
        benchmark::Counter(double(label.objects().size()) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CompileLabel)->Unit(benchmark::kMicrosecond);

void BM_PdfWriteOnly(benchmark::State& state) {
    const PrintJobInput in = benchInput();
    PageDocument doc;
    runPrintJob(in, doc);
    QTemporaryDir dir;
    for (auto _ : state) writePdf(doc, dir.filePath("labels.pdf"));
    state.counters["labels_per_s"] =
        benchmark::Counter(double(kLabels) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PdfWriteOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FirstPageReady(benchmark::State& state) {
    const PrintJobInput in = benchInput();
    for (auto _ : state) {
        PageDocument doc;
        // A new flag for each pass: the one before is left at -1, and the next job must not start
        // with the flag already set.
        std::atomic<int> abort{0};
        QElapsedTimer timer;
        // The clock starts before the snapshot is taken, so copying the label and rows counts
        // towards the wait.
        timer.start();
        PrintJobProgress progress;
        // Page 0 stores the time of the pass, which UseManualTime() relies on, and then sets abort
        // so that the job can stop instead of drawing the remaining pages.
        progress.pageFinished = [&](int page) {
            if (page == 0) {
                state.SetIterationTime(timer.nsecsElapsed() / 1e9);
                abort = -1;
            }
        };
        // What Preview starts: the snapshot of the label, rows and settings, then the job.
        PrintJobInput copy = in;
        // Copying PrintJobInput leaves both inputs sharing one table; this gives the job a table
        // object of its own, so that the cost of that copy is measured too.
        copy.table = std::make_shared<const PartTable>(*in.table);
        runPrintJob(copy, doc, &abort, progress);
    }
}
BENCHMARK(BM_FirstPageReady)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

/// Resident memory of the process in MB.
double residentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second number of statm is the resident page count, taken as 4096 bytes a page: 25,600
    // pages give 100 MB. MB is 1,048,576 bytes here, unlike the file sizes, which are divided by
    // 1e6.
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / (1024.0 * 1024.0) : 0;
}

/// What a preview of 100,000 labels holds: every page recorded. Memory before the job, with the
/// pages held, and after they are released (what closing the preview gives back).
void BM_PreviewMemory(benchmark::State& state) {
    const PrintJobInput in = benchInput(100000);
    for (auto _ : state) {
        const double before = residentMegabytes();
        {
            // The inner block ends the runner's life, and with it that of its document, before
            // after_close_MB is read.
            PrintJobRunner runner;  // as the preview runs it: pages arrive through the event loop
            QEventLoop loop;
            // Connected before start(), so that the signal that ends loop.exec() can't be missed.
            QObject::connect(&runner, &PrintJobRunner::finished, &loop, &QEventLoop::quit);
            runner.start(in);
            loop.exec();
            state.counters["pages"] = runner.document().pageCount();
            state.counters["held_MB"] = residentMegabytes() - before;
        }
        state.counters["after_close_MB"] = residentMegabytes() - before;
    }
}
// One pass only: another would overwrite the counters and start from a process that the first has
// already grown.
BENCHMARK(BM_PreviewMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

/// A 4 KB program of coordinates that compresses to about 2.2 KB: three symbols.
QByteArray benchProgram(int seed) {
    QRandomGenerator random(static_cast<quint32>(seed));
    QByteArray program;
    for (int line = 0; program.size() < 4096; ++line)
        program += "N" + QByteArray::number(line) + " G1 X" +
                   QByteArray::number(random.bounded(200000) / 100.0) + " Y" +
                   QByteArray::number(random.bounded(80000) / 100.0) + "\r\n";
    return program.left(4096);
}

/// 1,000 labels, each with a 3-symbol PDF417 set of its own 4 KB program and a Code 128 (the
/// second "BAR" object draws nothing: its "Tpe" names no linear barcode).
void BM_Pdf417Labels(benchmark::State& state) {
    constexpr int kBarcodeLabels = 1000;
    QTemporaryDir cnc;
    for (int i = 0; i < kBarcodeLabels; ++i) {
        QFile f(cnc.filePath(QString("PRG%1").arg(i)));
        f.open(QIODevice::WriteOnly);
        f.write(benchProgram(i));
    }
    PrintJobInput in;
    LabelDocument& doc = in.label;
    doc = pdf417Label();
    doc.addObject(
        {"BAR1", kKindPicture, 8000, 200, 3300, 900, "", {}, {}, "Tpe=11109;Itm=000;Lim=1;"});
    doc.addObject(
        {"BAR2", kKindPicture, 8000, 1400, 3300, 900, "", {}, {}, "Tpe=12109;Itm=000;Lim=1;"});
    in.labelSettings = readLabelSettings(doc);
    auto table = std::make_shared<PartTable>();
    std::vector<QStringList> rows;
    // 6: 100 parts, each met again every 100 labels
    for (int i = 0; i < kBarcodeLabels; ++i)
        rows.push_back({QString("PRG%1").arg(state.range(0) == 6 ? i % 100 : i)});
    table->fill(rows, 1);
    in.table = table;
    in.cncFolder = cnc.path();
    in.folderListMode = true;
    in.preferences.ecl = "40";  // with this error correction the programs take three symbols
    in.printerDpi = 600;  // the symbols' modules are checked against a printer that reads them
    QTemporaryDir out;
    // 0: drawn, then written; 1: streamed on two threads; 2: streamed through Qt's PDF engine;
    // 3: streamed, every barcode read back; 4: the same for a 300 dpi printer; 5: streamed, every
    // set encoded on the job's thread as it comes (none ahead)
    const bool streamed = state.range(0) >= 1;
    in.preferences.verifyBarcodes = state.range(0) == 3 || state.range(0) == 4;
    if (state.range(0) == 4) in.printerDpi = 300;
    in.drawingsAhead = state.range(0) != 5;
    state.SetLabel(state.range(0) == 6   ? "streamed, 100 parts met again"
                   : state.range(0) == 5 ? "streamed, encoded as it comes"
                   : state.range(0) == 4 ? "streamed, every barcode read back at 300 dpi"
                   : state.range(0) == 3 ? "streamed, every barcode read back"
                   : state.range(0) == 2 ? "streamed, Qt's PDF engine"
                   : streamed            ? "streamed"
                                         : "drawn then written");
    for (auto _ : state) {
        if (state.range(0) == 2) {
            QtPdfSink writer(out.filePath("labels.pdf"));
            const PrintJobResult r = runPrintJob(in, writer);
            if (r.errors.size() != 1) state.SkipWithError(qPrintable(r.errors.front()));
            continue;
        }
        if (streamed) {
            PdfPageWriter writer(out.filePath("labels.pdf"));
            const PrintJobResult r = runPrintJob(in, writer);
            if (r.errors.size() != 1) state.SkipWithError(qPrintable(r.errors.front()));
            if (in.preferences.verifyBarcodes && r.barcodesVerified != 4 * kBarcodeLabels)
                state.SkipWithError("not every barcode was read back");
            continue;
        }
        PageDocument document;
        const PrintJobResult r = runPrintJob(in, document);
        if (r.errors.size() != 1) state.SkipWithError(qPrintable(r.errors.front()));
        int symbols = 0;
        for (const PageOp& op : document.page(0).ops)
            symbols += std::holds_alternative<PictureOp>(op);
        state.counters["pdf417_per_label"] = symbols / 4.0;
        writePdf(document, out.filePath("labels.pdf"));
        state.counters["pdf_mb"] = QFileInfo(out.filePath("labels.pdf")).size() / 1e6;
    }
    state.counters["labels_per_s"] = benchmark::Counter(double(kBarcodeLabels) * state.iterations(),
                                                        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Pdf417Labels)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(5)
    ->Arg(6)
    ->UseRealTime();

/// Compressing and encoding one 3-symbol set of a 4 KB program.
void BM_Pdf417Set(benchmark::State& state) {
    Preferences prefs;
    prefs.ecl = "40";
    const QByteArray content = "PRG1!" + benchProgram(1);
    // The pieces, for bench/pdf417_zint.sh to encode with the zint command line.
    if (const QByteArray dir = qgetenv("VARNOOK_BENCH_PIECES"); !dir.isEmpty()) {
        const QByteArray payload = pdf417Payload(content);
        // Rounds up so that three pieces cover the payload: 2,200 bytes give (2200 + 2) / 3 = 734,
        // hence pieces of 734, 734 and 732, as mid() stops at the end.
        const qsizetype piece = (payload.size() + 2) / 3;
        for (int i = 0; i < 3; ++i) {
            QFile f(QString::fromUtf8(dir) + QStringLiteral("/piece%1.bin").arg(i + 1));
            f.open(QIODevice::WriteOnly);
            f.write(payload.mid(i * piece, piece));
        }
    }
    for (auto _ : state) {
        // Asks for three symbols in the proportions of the PDF1 to PDF3 boxes of BM_Pdf417Labels,
        // which are 2500 x 2400.
        const Pdf417Encoding e = encodePdf417(pdf417Payload(content), 3, 2500.0 / 2400.0, prefs);
        state.counters["symbols"] = static_cast<double>(e.symbols.size());
        state.counters["payload_bytes"] = static_cast<double>(pdf417Payload(content).size());
    }
}
BENCHMARK(BM_Pdf417Set)->Unit(benchmark::kMillisecond);

}  // namespace
