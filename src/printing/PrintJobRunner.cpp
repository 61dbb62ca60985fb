/*
 * Draws print jobs on a one-thread pool and brings their pages, progress and results back to the
 * thread this object lives on. The three start methods differ only in the work they give to
 * launch: keep the pages for a preview, stream them to a sink, or draw them all and then put them
 * out. The worker reports back by posting calls, each tagged with its job number, so that reports
 * of an earlier job are dropped. A job counts as running until finishJob has taken its result,
 * through the posted notice or through wait().
 */
#include "printing/PrintJobRunner.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <QPointer>
#include <QScopeGuard>

#include "base/HandOver.h"

namespace varnook {

PrintJobRunner::PrintJobRunner(QObject* parent) : QObject(parent) {
    thread_.setMaxThreadCount(1);
    thread_.setExpiryTimeout(-1);
    thread_.setObjectName(QStringLiteral("print jobs"));
}

PrintJobRunner::~PrintJobRunner() {
    abort();
    if (running_) future_.wait();
    // A large preview's pages are many small blocks: give the freed memory back to the system
    // when the window that held them closes.
    pages_ = PageDocument();
    // Still set when the job was waited for above, since finishJob did not run to drop it.
    finalDocument_.reset();
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

PrintJobResult PrintJobRunner::run(const PrintJobInput& input, int job) {
    auto document = std::make_shared<PageDocument>();
    PrintJobProgress hooks;
    hooks.pageFinished = [document, job, this](int index) {
        // The page is final: hand it to the UI thread.
        document->compactLastPage();
        std::shared_ptr<const Page> page = document->sharedPage(index);
        // Copied on the worker, because the job goes on drawing into the document while the posted
        // call runs.
        const QSizeF paper = document->paperSize();
        postTo(this, [this, page, paper, index, job] {
            // Only the next page in order is taken. After wait() has taken over all the pages, a
            // late hand-over finds running_ false, or a newer job number, and adds nothing twice.
            if (job != job_ || !running_ || index != pages_.pageCount()) return;
            if (index == 0) pages_.setPaperSize(paper);
            pages_.appendPage(page);
            emit pageReady(index);
        });
    };
    hooks.label = progressHooks(job).label;
    PrintJobResult result = runPrintJob(input, *document, &abort_, hooks);
    finalDocument_ = document;
    return result;
}

PrintJobResult PrintJobRunner::stream(const PrintJobInput& input, int job,
                                      const std::function<std::unique_ptr<PageSink>()>& makeSink) {
    const std::unique_ptr<PageSink> sink = makeSink ? makeSink() : nullptr;
    if (!sink) {
        PrintJobResult nowhere;
        nowhere.outputError = tr("The pages have nowhere to go.");
        return nowhere;
    }
    return runPrintJob(input, *sink, &abort_, progressHooks(job));
}

PrintJobResult PrintJobRunner::whole(const PrintJobInput& input, int job,
                                     const std::function<std::unique_ptr<PageSink>()>& makeSink) {
    // Outside the try, so the counts of a job already drawn survive an exception thrown while its
    // pages go out.
    PrintJobResult r;
    try {
        PageDocument pages;
        pages.setPreview(false);
        r = runPrintJob(input, pages, &abort_, progressHooks(job));
        // Returns before makeSink is called, so a job without pages opens no output.
        if (!r.produced || r.aborted || pages.pageCount() == 0) return r;
        const std::unique_ptr<PageSink> sink = makeSink ? makeSink() : nullptr;
        if (!sink) {
            r.outputError = tr("The pages have nowhere to go.");
            return r;
        }
        bool ok = sink->begin(pages.paperSize());
        // An abort during page 2 of 5 lets that page go out, then ends the loop with ok still
        // true; that is how the code below tells an abort from a failed sink.
        for (int i = 0; ok && i < pages.pageCount() && abort_.load() == 0; ++i) {
            if (input.journal) input.journal->pageOut(i);
            ok = sink->addPage(pages.page(i));
        }
        if (ok && abort_.load() == 0) {
            ok = sink->finish();
        } else if (ok) {
            r.aborted = true;  // stopped before its output was complete
            ok = false;
        }
        if (!ok) sink->cancel();
        r.outputError = sink->error();
        r.pagesPut = sink->pages();
        if (input.journal)
            input.journal->jobEnded(r.pagesPut, !r.outputError.isEmpty() ? r.outputError
                                                : r.aborted              ? QStringLiteral("aborted")
                                                                         : QString());
    } catch (const std::exception& e) {
        r.failure = QStringLiteral("Reported error.  ") + QString::fromLocal8Bit(e.what());
    }
    return r;
}

PrintJobProgress PrintJobRunner::progressHooks(int job) {
    PrintJobProgress hooks;
    hooks.label = [this, job](int label, int labels, const QString& program) {
        postTo(this, [this, label, labels, program, job] {
            if (job == job_ && running_) emit progress(label, labels, program);
        });
    };
    return hooks;
}

bool PrintJobRunner::start(PrintJobInput input) {
    if (running_) return false;
    // The number launch() is about to give this job; the two must agree, or every report of the
    // job would be dropped.
    const int job = job_ + 1;
    launch([this, job, in = std::move(input)] { return run(in, job); });
    return true;
}

bool PrintJobRunner::startStreaming(PrintJobInput input,
                                    std::function<std::unique_ptr<PageSink>()> makeSink) {
    if (running_) return false;
    const int job = job_ + 1;
    launch([this, job, in = std::move(input), makeSink = std::move(makeSink)] {
        return stream(in, job, makeSink);
    });
    return true;
}

bool PrintJobRunner::startWhole(PrintJobInput input,
                                std::function<std::unique_ptr<PageSink>()> makeSink) {
    if (running_) return false;
    const int job = job_ + 1;
    launch([this, job, in = std::move(input), makeSink = std::move(makeSink)] {
        return whole(in, job, makeSink);
    });
    return true;
}

void PrintJobRunner::launch(std::function<PrintJobResult()> work) {
    running_ = true;
    // Cleared before the work is queued; later, it could wipe out an abort meant for this job.
    abort_.store(0);
    ++job_;
    pages_ = PageDocument();
    result_ = PrintJobResult();
    finalDocument_.reset();
    // wait() may have finished this job already and a next one be running: that one is not ours.
    future_ = runOnPool(thread_, [this, work = std::move(work), job = job_] {
        // Told to the UI thread however the job ends, before its result is set.
        const auto told = qScopeGuard([this, job] {
            postTo(this, [this, job] {
                if (job == job_) finishJob();
            });
        });
        return work();
    });
}

void PrintJobRunner::finishJob() {
    if (!running_) return;
    // The notice is posted before the result is set, so this may block briefly. Only after it may
    // finalDocument_, written by the worker, be read.
    result_ = future_.get();
    // Every page, also those whose hand-over is still on its way.
    if (finalDocument_) {
        const PageDocument& all = *finalDocument_;
        if (pages_.pageCount() == 0) pages_.setPaperSize(all.paperSize());
        // If 3 of 5 pages have arrived, this adds indexes 3 and 4 and announces them.
        for (int i = pages_.pageCount(); i < all.pageCount(); ++i) {
            pages_.appendPage(all.sharedPage(i));
            emit pageReady(i);
        }
        if (all.aborted())
            pages_.abortDoc();
        else if (all.finished())
            pages_.endDoc();
    }
    finalDocument_.reset();
    // Cleared before the signal, so that a slot called directly by finished() can start the next
    // job.
    running_ = false;
    emit finished();
}

void PrintJobRunner::wait() {
    if (!running_) return;
    future_.wait();
    finishJob();
}

}  // namespace varnook
