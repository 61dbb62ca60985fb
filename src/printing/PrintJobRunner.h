#pragma once

#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <future>
#include <memory>

#include "printing/PrintJob.h"
#include "surface/PageDocument.h"

namespace varnook {

/// Runs print jobs on its own long-lived worker thread, one at a time (a new thread per job would
/// load and hint every font again). Finished pages are handed over as soon as they are done
/// (pageReady), so a preview shows the first page while the job goes on.
class PrintJobRunner : public QObject {
    Q_OBJECT
public:
    explicit PrintJobRunner(QObject* parent = nullptr);
    ~PrintJobRunner() override;

    /// Starts a job; false when one is running already.
    bool start(PrintJobInput input);
    /// Starts a job whose pages go to a sink as they are finished instead of being kept
    /// (document() stays empty): printing without a preview. The job draws on one thread while
    /// the sink writes on another. makeSink is called on the writing thread, which alone uses
    /// and deletes the sink. result().outputError says when the output failed, and
    /// result().pagesPut how many pages went out. False when a job is running already.
    bool startStreaming(PrintJobInput input, std::function<std::unique_ptr<PageSink>()> makeSink);
    /// Starts a job drawn whole on the runner's thread and then put out through a sink on that
    /// same thread: for short jobs one after another (the saw feed's sheets), which so draw with
    /// warm font caches and start no thread of their own. result() as for startStreaming; an
    /// abort while the pages go out cancels the output and counts as aborted. False when a job is
    /// running already.
    bool startWhole(PrintJobInput input, std::function<std::unique_ptr<PageSink>()> makeSink);
    bool running() const { return running_; }
    /// Asks the running job to stop after the label it is drawing.
    void abort() { abort_.store(-1); }
    /// Waits for the running job to end.
    void wait();

    /// The pages finished so far, with the job's paper (read on the UI thread).
    const PageDocument& document() const { return pages_; }
    const PrintJobResult& result() const { return result_; }

signals:
    void pageReady(int index);
    void progress(int label, int labels, const QString& program);
    void finished();

private:
    PrintJobResult run(const PrintJobInput& input, int job);
    PrintJobResult stream(const PrintJobInput& input, int job,
                          const std::function<std::unique_ptr<PageSink>()>& makeSink);
    PrintJobResult whole(const PrintJobInput& input, int job,
                         const std::function<std::unique_ptr<PageSink>()>& makeSink);
    PrintJobProgress progressHooks(int job);
    void launch(std::function<PrintJobResult()> work);
    void finishJob();

    QThreadPool thread_;  // one thread that never expires
    std::atomic<int> abort_{0};
    bool running_ = false;
    int job_ = 0;
    std::shared_ptr<PageDocument> finalDocument_;  // written by the worker, read after it ended
    std::future<PrintJobResult> future_;
    PageDocument pages_;  // UI thread
    PrintJobResult result_;
};

}  // namespace varnook
