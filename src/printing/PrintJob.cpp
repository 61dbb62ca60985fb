#include "printing/PrintJob.h"

#include <QThread>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "barcode/BarcodeDots.h"
#include "base/Numbers.h"
#include "cnc/DrawingContext.h"
#include "printing/LabelObjects.h"
#include "printing/PartDrawingsAhead.h"
#include "printing/Pdf417Ahead.h"
#include "surface/PageDocument.h"

namespace varnook {

namespace {

bool aborting(const std::atomic<int>* flag) {
    return flag && flag->load(std::memory_order_relaxed) == -1;
}

/// Finished pages on their way from the job's thread to the writing thread. A full queue holds
/// the job back, so no more than a few pages wait at any time.
class PageQueue {
public:
    struct Item {
        std::shared_ptr<const Page> page;
        QSizeF paper;
    };
    explicit PageQueue(size_t capacity) : capacity_(capacity) {}

    /// Waits while the queue is full; drops the page once the reader has given up.
    void push(std::shared_ptr<const Page> page, QSizeF paper) {
        std::unique_lock lock(mutex_);
        notFull_.wait(lock, [this] { return items_.size() < capacity_ || gaveUp_; });
        if (gaveUp_) return;
        items_.push_back(Item{std::move(page), paper});
        notEmpty_.notify_one();
    }
    /// The next page; false when the writer has closed the queue and every page was taken.
    bool pop(Item& item) {
        std::unique_lock lock(mutex_);
        notEmpty_.wait(lock, [this] { return !items_.empty() || closed_; });
        if (items_.empty()) return false;
        item = std::move(items_.front());
        items_.pop_front();
        notFull_.notify_one();
        return true;
    }
    /// No more pages will come.
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        notEmpty_.notify_all();
    }
    /// The reader takes no more pages: waiting and later pages are dropped.
    void giveUp() {
        std::lock_guard lock(mutex_);
        gaveUp_ = true;
        items_.clear();
        notFull_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable notFull_, notEmpty_;
    std::deque<Item> items_;
    size_t capacity_;
    bool closed_ = false;
    bool gaveUp_ = false;
};

/// Pages drawn but not yet put out, at most: enough to keep both threads busy.
constexpr size_t kPagesInFlight = 4;

PrintJobResult runJob(const PrintJobInput& in, PrintSurface& surface,
                      const std::atomic<int>* abortFlag, const std::atomic<int>* stopFlag,
                      const PrintJobProgress& progress);

}  // namespace

QSizeF sheetSize(const PageLayoutValues& page) {
    if (page.pageWidth > 0 && page.pageHeight > 0)
        return QSizeF(std::round(page.pageWidth * 1440.0), std::round(page.pageHeight * 1440.0));
    return QSizeF(12240, 15840);
}

QPointF labelOrigin(const LabelPosition& position, const PageLayoutValues& page) {
    // Positions are measured from the page picture's origin plus an inset of 10; the label lands
    // exactly where the page layout puts it on the sheet.
    const float s1l = static_cast<float>(roundHalfEven(page.shape1Left));
    const float s1t = static_cast<float>(roundHalfEven(page.shape1Top));
    const int x0 = roundHalfEven16((position.left - s1l - 10.0f) * 4.0f);
    const int y0 = roundHalfEven16((position.top - s1t - 10.0f) * 4.0f);
    return QPointF(x0, y0);
}

QString pageHeaderText(const QString& labelName, const QString& dataName, const QDateTime& now,
                       int page, int pages) {
    return labelName + QStringLiteral("   ") + dataName + QStringLiteral("  ") +
           now.date().toString(QStringLiteral("MM-dd-yyyy")) + QStringLiteral("  ") +
           now.time().toString(QStringLiteral("HH:mm")) + QStringLiteral("  Page ") +
           QString::number(page) + QStringLiteral(" of ") + QString::number(pages);
}

QString errorListCaption(int errors) {
    if (errors == 0) return QStringLiteral("Error List");
    return QStringLiteral("Error List    -    %1 Error%2 Reported")
        .arg(errors)
        .arg(errors > 1 ? "s" : "");
}

PrintJobResult runPrintJob(const PrintJobInput& in, PrintSurface& surface,
                           const std::atomic<int>* abortFlag, const PrintJobProgress& progress) {
    return runJob(in, surface, abortFlag, nullptr, progress);
}

PrintJobResult runPrintJob(const PrintJobInput& in, PageSink& sink,
                           const std::atomic<int>* abortFlag, const PrintJobProgress& progress) {
    PageQueue queue(kPagesInFlight);
    std::atomic<int> stop{0};  // set when the sink fails
    PrintJobResult result;
    std::exception_ptr thrown;
    std::thread job([&] {
        try {
            PageDocument document;
            document.setPreview(false);
            document.setPageHandOver([&queue](std::shared_ptr<const Page> page, QSizeF paper) {
                queue.push(std::move(page), paper);
            });
            result = runJob(in, document, abortFlag, &stop, progress);
        } catch (...) {
            thrown = std::current_exception();
        }
        queue.close();
    });
    bool begun = false;
    bool ok = true;
    PageQueue::Item item;
    int pageIndex = 0;
    while (queue.pop(item)) {
        if (!begun) {
            begun = true;
            ok = sink.begin(item.paper);
        }
        if (ok && in.journal) in.journal->pageOut(pageIndex);
        ++pageIndex;
        if (ok) ok = sink.addPage(*item.page);
        item = {};
        if (!ok) {
            stop.store(-1);
            queue.giveUp();
        }
    }
    job.join();
    if (thrown) {
        if (begun) sink.cancel();
        std::rethrow_exception(thrown);
    }
    if (begun && ok && result.produced && !result.aborted) ok = sink.finish();
    if (begun && (!ok || result.aborted)) sink.cancel();
    result.outputError = sink.error();
    result.pagesPut = sink.pages();
    if (in.journal) {
        QString failed = result.outputError;
        if (failed.isEmpty() && result.aborted) failed = QStringLiteral("aborted");
        if (failed.isEmpty() && in.outputs && in.outputs->tripped()) failed = in.outputs->message();
        in.journal->jobEnded(result.pagesPut, failed);
    }
    return result;
}

namespace {

/// An error line may name a record's value, which can be megabytes long: each line the job
/// keeps holds the start of it.
void boundErrorLines(QStringList& errors, qsizetype from) {
    constexpr qsizetype kMostCharacters = 1000;
    for (qsizetype i = from; i < errors.size(); ++i)
        if (errors[i].size() > kMostCharacters)
            errors[i] = errors[i].left(kMostCharacters) + QChar(0x2026);
}

PrintJobResult runJob(const PrintJobInput& in, PrintSurface& surface,
                      const std::atomic<int>* abortFlag, const std::atomic<int>* stopFlag,
                      const PrintJobProgress& progress) {
    const OutputGuard* outputs = in.outputs.get();
    const auto stopping = [abortFlag, stopFlag, outputs] {
        return aborting(abortFlag) || aborting(stopFlag) || (outputs && outputs->tripped());
    };
    PrintJobResult result;
    const auto finish = [&result] {
        result.errorCaption = errorListCaption(static_cast<int>(result.errors.size()));
        if (result.errors.isEmpty()) result.errors.append(kNoErrorsReported);
        return result;
    };
    const PartTable empty;
    const PartTable& table = in.table ? *in.table : empty;
    if (table.rowCount() == 0 && table.fieldCount() == 0) {
        result.errors.append(QStringLiteral("No Data"));
        return finish();
    }

    // Gathering.
    GatherInput gather;
    gather.table = &table;
    gather.keyFields = in.labelSettings.keyFields;
    gather.key = in.key;
    gather.keyCaseBlind = in.keyCaseBlind;
    gather.dataMethod = in.dataMethod;
    gather.mirrorFlag = in.mirrorFlag;
    gather.machineFields = &in.machineFields;
    gather.quantityField = in.labelSettings.quantityField;
    // Records are read as the labels are drawn: a job holds one at a time.
    PrintRecordReader records(gather);
    const int printable = records.count(&result.highlightedRows, &result.errors);
    const int perPage = in.labelSettings.labelsPerPage;
    const QString noData = in.sawFeedRunning ? QStringLiteral("LABEL DATA MISSING")
                                             : QStringLiteral("No Label Data Found");
    if (printable == 0 || perPage < 1 || perPage > kLabelPositionCount) {
        result.failure = noData;
        return finish();
    }
    const int labels = printable;  // a keyed job: the copies of the first match
    const int pages = (labels + perPage - 1) / perPage;
    result.labels = labels;
    result.pages = pages;

    // Printing.
    const QSizeF paper = sheetSize(in.labelSettings.page);
    surface.setPaperSize(paper);
    surface.startDoc();
    result.produced = true;
    // Compiled once: the per-label loop evaluates data and draws.
    const CompiledLabel compiled = compileLabel(in.label, in.pictureFolder);
    std::vector<QPointF> origins;  // of the labels at each place of a sheet
    for (int m = 0; m < perPage; ++m)
        origins.push_back(
            labelOrigin(in.labelSettings.positions[static_cast<size_t>(m)], in.labelSettings.page) +
            QPointF(in.printerOffset));
    const JobSettings settings = JobSettings::from(in.preferences, in.printerDpi);
    Pdf417Reuse pdf417Reuse;
    PictureCache pictures;  // decoded once per job
    if (!in.spindleError.isEmpty()) result.errors.append(in.spindleError);
    const auto setHoleSymbols = [&settings](DrawingContext& dc) {
        dc.holeSymbolSize = settings.holeSymbolSize;
        dc.holeSymbolHollow = settings.holeSymbolHollow;
    };
    DrawingContext drawing(surface);  // part drawings
    setHoleSymbols(drawing);
    // The part drawings of labels ahead are drawn on threads of their own: each its own context,
    // program files and recording, exactly as this thread would draw them.
    const int aheadThreads = in.aheadThreads > 0
                                 ? in.aheadThreads
                                 : PartDrawingsAhead::threadsFor(QThread::idealThreadCount());
    PartDrawingMemo memo;  // each thread's recorded drawings
    std::vector<PartDrawingMemo> aheadMemos(static_cast<size_t>(aheadThreads));
    const LabelJobContext aheadJob{.table = &table,
                                   .now = in.now,
                                   .settings = settings,
                                   .cncFolder = in.cncFolder,
                                   .folderListMode = in.folderListMode,
                                   .labelName = in.labelName,
                                   .pictureFolder = in.pictureFolder,
                                   .outputs = outputs,
                                   .spindles = &in.spindles,
                                   .paperWidth = paper.width()};
    std::vector<LabelJobContext> aheadJobs(aheadMemos.size(), aheadJob);
    for (size_t t = 0; t < aheadJobs.size(); ++t) aheadJobs[t].drawingMemo = &aheadMemos[t];
    std::unique_ptr<PartDrawingsAhead> ahead;
    const auto drawLabelAhead = [&in, &aheadJobs, &compiled, &origins, perPage, &setHoleSymbols](
                                    const PrintRecord& r, int label, int thread,
                                    LabelDrawings& out) {
        const LabelValues values = labelValuesOf(r, in.folderListMode);
        const QPointF origin = origins[static_cast<size_t>(label % perPage)];
        CallRecorder recorder;
        DrawingContext dc(recorder);
        setHoleSymbols(dc);
        out.programs.emplace(in.cncFolder, in.folderListMode, in.outputs.get());
        out.recorder = &recorder;
        QStringList errors;
        LabelObjectContext context{.job = aheadJobs[static_cast<size_t>(thread)],
                                   .surface = recorder,
                                   .record = r,
                                   .values = values,
                                   .errors = errors,
                                   .programs = &*out.programs,
                                   .drawing = &dc,
                                   .drawingsAhead = &out};
        for (const CompiledObject& object : compiled.objects)
            drawLabelObject(object, origin.x() + object.object.x, origin.y() + object.object.y,
                            context);
        out.recorder = nullptr;
    };
    if (in.drawingsAhead && labels > 1 && compiled.hasPartDrawings) {
        try {
            ahead = std::make_unique<PartDrawingsAhead>(gather, labels, perPage, aheadThreads,
                                                        drawLabelAhead);
        } catch (const std::system_error&) {
            // No thread to be had: this thread draws them all.
        }
    }
    // The labels' 2D sets are worked out ahead on a thread of their own and encoded by a pool,
    // with the same job context as the drawings ahead.
    const auto labelSets = [&in, &aheadJob, &compiled, &origins, perPage](
                               const PrintRecord& r, int label, Pdf417Sets& sets,
                               ProgramFileCache& programs) {
        const LabelValues values = labelValuesOf(r, in.folderListMode);
        const QPointF origin = origins[static_cast<size_t>(label % perPage)];
        CallRecorder nowhere;
        QStringList errors;  // the job's thread reports them
        Pdf417Encoding last2d;
        LabelObjectContext context{.job = aheadJob,
                                   .surface = nowhere,
                                   .record = r,
                                   .values = values,
                                   .errors = errors,
                                   .last2d = &last2d,
                                   .programs = &programs,
                                   .pdf417Sets = &sets};
        for (const CompiledObject& object : compiled.objects)
            if (object.code == ObjectCode::Pdf417)
                drawLabelObject(object, origin.x() + object.object.x, origin.y() + object.object.y,
                                context);
    };
    std::unique_ptr<Pdf417Ahead> setsAhead;
    if (in.drawingsAhead && labels > 1 && hasPdf417(compiled)) {
        try {
            setsAhead = std::make_unique<Pdf417Ahead>(gather, labels, labelSets, [&in, outputs] {
                return ProgramFileCache(in.cncFolder, in.folderListMode, outputs);
            });
        } catch (const std::system_error&) {
            // No thread to be had: this thread encodes them all.
        }
    }
    // The journal's labels of the page being drawn.
    std::vector<JournalLabel> journalled;
    std::vector<int> journalledLabels;  // their labels' numbers in the job, from 1
    FieldCuts cuts;                     // reported once per field and value at the end
    SmallModules smallModules(settings.printerDpi);
    DotImages dotImages;
    std::optional<BarcodeVerification> verification;
    if (in.preferences.verifyBarcodes) verification.emplace(settings.printerDpi);
    const bool reported = !settings.suppressErrors;
    // This thread's context: the one of the threads ahead, and what only this thread keeps.
    LabelJobContext job = aheadJob;
    job.pictures = &pictures;
    job.groupTextInArial = in.groupTextInArial;
    job.pdf417Reuse = &pdf417Reuse;
    job.drawingMemo = in.drawingsAhead ? &memo : nullptr;
    job.fieldCuts = reported ? &cuts : nullptr;
    job.smallModules = reported ? &smallModules : nullptr;
    job.dotImages = &dotImages;
    job.verification = verification ? &*verification : nullptr;
    int j = 0;  // record
    int k = 0;  // labels drawn
    bool aborted = false;
    PrintRecord record;
    for (int p = 1; p <= pages && !aborted; ++p) {
        for (int m = 0; m < perPage; ++m) {
            if (!records.next(record)) break;  // the table cannot change under a job
            const LabelValues values = labelValuesOf(record, in.folderListMode);
            if (progress.label)
                progress.label(j + 1, labels,
                               values.topProgram.trimmed().isEmpty() ? QStringLiteral(" No Program")
                                                                     : values.topProgram);
            const QPointF origin = origins[static_cast<size_t>(m)];
            Pdf417Encoding last2d;  // the label's 2D symbols, emptied after every label
            std::optional<LabelDrawings> drawnAhead = ahead ? ahead->take(j) : std::nullopt;
            std::optional<LabelPdf417Sets> encodedAhead =
                setsAhead ? setsAhead->take(j) : std::nullopt;
            // Read once per label: the files its drawings or its 2D sets read ahead come along.
            ProgramFileCache programs =
                drawnAhead     ? std::move(*drawnAhead->programs)
                : encodedAhead ? std::move(*encodedAhead->programs)
                               : ProgramFileCache(in.cncFolder, in.folderListMode, outputs);
            LabelObjectContext context{.job = job,
                                       .surface = surface,
                                       .record = record,
                                       .values = values,
                                       .errors = result.errors,
                                       .last2d = &last2d,
                                       .programs = &programs,
                                       .pdf417Sets = encodedAhead ? &*encodedAhead : nullptr,
                                       .drawing = &drawing,
                                       .drawingsAhead = drawnAhead ? &*drawnAhead : nullptr};
            if (verification) verification->beginLabel(k + 1);
            cuts.nextLabel();
            if (drawnAhead) ++result.labelsDrawnAhead;
            if (encodedAhead) ++result.labelsEncodedAhead;
            drawing.beginLabel();  // a label's faces share variables and figures, the next starts
                                   // clear
            const qsizetype errorsBefore = result.errors.size();
            for (const CompiledObject& object : compiled.objects)
                drawLabelObject(object, origin.x() + object.object.x, origin.y() + object.object.y,
                                context);
            boundErrorLines(result.errors, errorsBefore);
            if (in.journal) {
                JournalLabel entry;
                entry.row = record.row;
                entry.page = p - 1;
                entry.place = m;
                entry.copies =
                    record.copies;  // fields and key: the journal reads the row, off this thread
                journalled.push_back(std::move(entry));
                journalledLabels.push_back(k + 1);
            }
            ++k;
            if (k == labels || stopping()) break;
            ++j;
        }
        // Page end.
        if (in.preferences.header) {
            surface.font = SurfaceFont{QStringLiteral("Arial"), 9};
            surface.textAlign = TextAlign::LeftTop;
            surface.currentX = 1000;
            surface.currentY = 500;
            surface.printText(pageHeaderText(in.labelName, in.dataName, in.now, p, pages));
        }
        if (surface.errorCode() != kSurfaceOk || stopping()) aborted = true;
        if (in.journal && !journalled.empty()) {
            // Each label's barcodes as they read back: the page waits for its last readings.
            if (verification)
                for (size_t i = 0; i < journalled.size(); ++i)
                    journalled[i].verify = verification->labelResult(journalledLabels[i]);
            journalledLabels.clear();
            in.journal->pageDrawn(p - 1, std::exchange(journalled, {}));
        }
        if (progress.pageFinished) progress.pageFinished(p - 1);
        if (p < pages && !aborted) surface.newPage();
    }
    ahead.reset();  // its threads are done with aheadMemos
    setsAhead.reset();
    if (!cuts.isEmpty()) result.errors.append(cuts.lines(in.label));
    result.errors.append(smallModules.lines());
    if (verification) {
        verification->finish(result.errors);
        result.barcodesVerified = verification->checked();
        result.barcodesUnread = verification->failed();
        result.unreadLabels = verification->unreadLabels();
    }
    result.drawingsReused = memo.hits();
    for (const PartDrawingMemo& m : aheadMemos) result.drawingsReused += m.hits();
    if (aborted) {
        surface.abortDoc();
        result.aborted = true;
        if (outputs && outputs->tripped()) result.failure = outputs->message();
    } else {
        surface.endDoc();
    }
    return finish();
}

}  // namespace

}  // namespace varnook
