// The print journal: what journalling adds to the 10,000-label job, and a journal of a million
// labels (its size, and searching it by key and by a part's text).
//   bench_journal [--benchmark_filter=...]    (the million-label journal is made once, in /tmp)
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include "BenchLabel.h"
#include "journal/JournalStore.h"
#include "journal/PrintJournal.h"
#include "surface/PageWriters.h"

using namespace varnook;

namespace {

/// 0: the job streamed to PDF without a journal; 1: the same job, every label journalled (its
/// rows written before the job counts as done).
void BM_PrintJobJournalled(benchmark::State& state) {
    PrintJobInput in = benchInput();
    // Declared before the journal so that it is destroyed after it: the journal is gone before its
    // directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<PrintJournal> journal;
    // A null journal stands for the plain case, and the loop tests the pointer rather than the
    // argument.
    if (state.range(0) == 1)
        journal = std::make_unique<PrintJournal>(JournalPlace{dir.filePath("journal.sqlite"), {}});
    for (auto _ : state) {
        // Each iteration begins a job of its own, but all go into the one journal, which is kept
        // for the whole run.
        if (journal)
            in.journal = journal->beginJob(in, QStringLiteral("print"), dir.filePath("labels.pdf"),
                                           dir.filePath("bench.lbl"));
        PdfPageWriter writer(dir.filePath("labels.pdf"));
        const PrintJobResult r = runPrintJob(in, writer);
        if (!r.outputError.isEmpty()) state.SkipWithError(qPrintable(r.outputError));
        // Waiting inside the loop puts the writing of the rows into the measured time; without it
        // only the handing over would count.
        if (journal && !journal->flush(60000)) state.SkipWithError("the journal was not written");
    }
    state.SetLabel(state.range(0) == 1 ? "journalled" : "no journal");
    state.counters["labels_per_s"] =
        benchmark::Counter(double(kLabels) * state.iterations(), benchmark::Counter::kIsRate);
}
// Wall-clock time is measured, and labels_per_s is worked out from it, so time spent waiting in
// flush counts too. Each case runs twice in alternation, so a drift of the machine shows up as a
// difference between equal cases.
BENCHMARK(BM_PrintJobJournalled)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime()
    ->Arg(0)
    ->Arg(1)
    ->Arg(0)
    ->Arg(1);

// Part of the journal's file name, so another count gets a file of its own. A change to the rows
// themselves does not alter the name: delete the old file then.
constexpr int kJournalLabels = 1000000;

/// The million-label journal: 20 labels a sheet, 8 fields like a cabinet part list's.
QString bigJournal() {
    // The static runs the lambda once per process, so both search cases share the file. A failure
    // gives an empty path, which is remembered as well and which BM_JournalSearch reports.
    static const QString path = [] {
        const QString p = QDir::temp().filePath(
            QStringLiteral("varnook-bench-journal-%1.sqlite").arg(kJournalLabels));
        if (QFileInfo::exists(p)) return p;
        JournalStore store;
        if (!store.open(JournalPlace{p, {}}).isEmpty()) return QString();
        QElapsedTimer t;
        t.start();
        const QStringList materials{"White melamine", "Oak veneer", "Grey MDF", "Walnut",
                                    "Birch ply"};
        const QStringList parts{"Door left", "Door right", "Side left", "Side right",   "Bottom",
                                "Top",       "Shelf",      "Back",      "Drawer front", "Filler"};
        JournalJobInfo job;
        job.program = QStringLiteral("feed");
        job.labelContent = QByteArray(6000, 'x');
        job.labelPath = QStringLiteral("/home/shop/labels/CABINET PARTS.LBL");
        job.target = QStringLiteral("Labels");
        job.dataName = QStringLiteral("kitchen.csv");
        job.fieldNames = {"Part",  "Cabinet", "Program",  "Length",
                          "Width", "Thick",   "Material", "Edging"};
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-300);
        qint64 jobId = 0;
        // No increment here: the inner loop advances i, one step per label. Pages start at
        // multiples of 20, so the test for a multiple of 200 is met at every tenth page.
        for (int i = 0; i < kJournalLabels;) {
            if (i % 200 == 0) jobId = 0;  // a job of ten sheets
            JournalPage page;
            page.jobId = &jobId;
            page.job = &job;
            // 25 ms a label, cut to whole seconds: the pages at i = 0 and 20 share second 0, and
            // the one at 40 gets second 1. The last page falls at 24999 s, just under seven hours
            // after the start.
            page.printed = start.addSecs(i * 25 / 1000 * 1);
            for (int m = 0; m < 20 && i < kJournalLabels; ++m, ++i) {
                JournalLabel l;
                // Page and place count from 0 within the job: label 250 is on page 2 at place 10.
                l.page = (i % 200) / 20;
                l.place = m;
                // Seven digits hold every number below a million, so all keys have the same
                // length: 42 gives P0000042.
                const QString program = QStringLiteral("P%1").arg(i, 7, 10, QLatin1Char('0'));
                l.key = program;
                // The order must match job.fieldNames. Label 12345 is "Top 12345" in Cabinet 1028,
                // 1845 by 545.
                l.fields = {parts[i % parts.size()] + QStringLiteral(" %1").arg(i),
                            QStringLiteral("Cabinet %1").arg(i / 12),
                            program,
                            QString::number(300 + i % 1800),
                            QString::number(200 + i % 600),
                            QStringLiteral("19"),
                            materials[i % materials.size()],
                            QStringLiteral("L1 W1")};
                page.labels.push_back(std::move(l));
            }
            if (!store.writePage(page).isEmpty()) return QString();
        }
        std::fprintf(stderr, "wrote a journal of %d labels in %.1f s\n", kJournalLabels,
                     t.elapsed() / 1000.0);
        t.restart();
        // n starts at 1 only to enter the loop; each call must set it, and the loop ends once it
        // comes back as 0.
        for (int n = 1; n > 0;)
            if (!store.indexText(20000, &n).isEmpty()) return QString();
        std::fprintf(stderr, "indexed its text in %.1f s\n", t.elapsed() / 1000.0);
        return p;
    }();
    return path;
}

/// 0: by key; 1: by a part's text
void BM_JournalSearch(benchmark::State& state) {
    const QString path = bigJournal();
    if (path.isEmpty()) {
        state.SkipWithError("the journal could not be made");
        return;
    }
    JournalStore store;
    if (!store.open(JournalPlace{path, {}}).isEmpty()) {
        state.SkipWithError("the journal could not be opened");
        return;
    }
    int n = 0;
    std::vector<JournalEntry> found;
    for (auto _ : state) {
        // 7919 has no factor in common with the label count, so the picks do not repeat early:
        // 12345, then 20264. The product would overflow an int after some 271,000 searches, far
        // beyond the 50 registered.
        const int i = (n++ * 7919 + 12345) % kJournalLabels;
        JournalQuery q;
        // The journal holds these keys with a capital P, so a hit also depends on the search
        // ignoring case.
        if (state.range(0) == 0)
            q.key = QStringLiteral("p%1").arg(i, 7, 10, QLatin1Char('0'));
        else
            q.text = QStringLiteral("Cabinet %1").arg(i / 12);
        store.search(q, found);
        if (found.empty()) state.SkipWithError("nothing found");
    }
    state.SetLabel(state.range(0) == 0 ? "key" : "part text");
    state.counters["journal_MB"] = double(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_JournalSearch)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Iterations(50);

}  // namespace

namespace {

/// Writing alone: 10,000 labels in pages of 20, Arg pages to a transaction (1: one a page).
void BM_JournalWrite(benchmark::State& state) {
    const int perTransaction = static_cast<int>(state.range(0));
    JournalJobInfo job;
    job.labelContent = "{}";
    for (auto _ : state) {
        // Each iteration writes to a fresh journal; making it and building the pages stay out of
        // the time.
        state.PauseTiming();
        QTemporaryDir dir;
        JournalStore store;
        store.open(JournalPlace{dir.filePath("journal.sqlite"), {}});
        // One job for all 500 pages. Every page points to this variable and to job, so both must
        // outlive the writing.
        qint64 jobId = 0;
        std::vector<JournalPage> pages(static_cast<size_t>(kLabels / 20));
        for (int p = 0; p < kLabels / 20; ++p) {
            pages[p].jobId = &jobId;
            pages[p].job = &job;
            for (int m = 0; m < 20; ++m) {
                const int i = p * 20 + m;
                JournalLabel l;
                // Counts on through the single job, 0 to 499.
                l.page = p;
                l.place = m;
                l.key = QStringLiteral("PRG%1").arg(i);
                l.fields = {QStringLiteral("Part %1").arg(i),
                            QStringLiteral("Cabinet %1").arg(i / 12),
                            l.key,
                            QString::number(300 + i % 900),
                            QString::number(200 + i % 500),
                            QStringLiteral("White melamine 18")};
                pages[p].labels.push_back(l);
            }
        }
        state.ResumeTiming();
        // Arg 1 makes 500 calls of one page, Arg 100 five calls of a hundred; the min shortens a
        // last batch that is not full. The argument must be at least 1 or p would never advance.
        for (size_t p = 0; p < pages.size(); p += static_cast<size_t>(perTransaction)) {
            // Holds pointers into pages, which must not be resized while batches are written.
            std::vector<JournalPage*> batch;
            for (size_t q = p; q < std::min(pages.size(), p + static_cast<size_t>(perTransaction));
                 ++q)
                batch.push_back(&pages[q]);
            if (!store.writePages(batch).isEmpty()) state.SkipWithError("not written");
        }
    }
    state.counters["labels_per_s"] =
        benchmark::Counter(double(kLabels) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_JournalWrite)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(1)->Arg(100);

}  // namespace
