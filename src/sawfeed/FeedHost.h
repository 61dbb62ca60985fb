#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "printing/PrintJob.h"
#include "sawfeed/FeedEngine.h"
#include "surface/PageSink.h"

class QFutureWatcherBase;

namespace varnook {

class PrintJobRunner;
class PrintJournal;
class SawFeed;

/// Hosts a saw feed: each job the feed hands out becomes a print job on a PrintJobRunner, drawn
/// on the runner's one long-lived thread and put out where the owner says; the feed hears how it
/// ended before it hands out the next. The main window and `varnook feed` both host their feed
/// through it, so a record prints the same way in both.
class FeedHost : public QObject {
    Q_OBJECT
public:
    /// Where a job's pages go.
    struct Output {
        QString name;  ///< the printer or file, for the owner's report
        std::function<std::unique_ptr<PageSink>()> makeSink;
        /// When not empty the job is not run: its output fails with this error and the feed keeps
        /// its records for the retry.
        QString refusal;
    };
    /// How a feed job ended, for the owner's report.
    struct Ended {
        FeedJob job;
        PrintJobResult result;
        QString output;        ///< Output::name
        bool written = false;  ///< put out whole: the feed counts its records printed
    };
    struct Hooks {
        /// The print job of a feed job (the sheet's records in the part table, or a key's rows).
        std::function<PrintJobInput(const FeedJob&)> input;
        /// Where the job's pages go.
        std::function<Output(const PrintJobInput&)> output;
        /// Another job (the window's Print or Preview) runs or waits: the feed waits too.
        std::function<bool()> othersBusy;
        /// A feed job ended. A job put out is told to the feed first, so that a kill after its
        /// report never prints it again; one not put out is told after, so its report comes
        /// before the feed names its records.
        std::function<void(const Ended&)> ended;
        /// After every job of the runner, the feed's or another: what runs next. Unset: the feed
        /// dispatches its next job.
        std::function<void()> next;
    };

    FeedHost(SawFeed& feed, PrintJobRunner& runner, Hooks hooks, QObject* parent = nullptr);
    ~FeedHost() override;

    /// Every feed job records its labels there (none: not recorded). A reprint's look-up still
    /// running holds what it needs of the journal before, so the owner may end that journal next.
    void setJournal(PrintJournal* journal);

    /// A feed job is running.
    bool running() const { return running_; }
    /// Lets the feed dispatch its next job on the next turn of the event loop.
    void dispatchSoon();

private:
    void run(const FeedJob& job);
    void runnerFinished();
    void jobFinished(const PrintJobResult& result);
    void finishSoon(const QString& outputError);
    void failSoon(const QString& failure);
    /// Reports a job that did not run as finished, once this call has returned.
    void reportSoon(const PrintJobResult& notRun);
    /// Starts a job's print on the runner.
    void start(PrintJobInput input, std::vector<qint64> originals);
    /// A reprint record's job, started when the key's last label is read from the journal (or
    /// failed with why there is none).
    void lookUp(const QString& key);

    SawFeed& feed_;
    PrintJobRunner& runner_;
    Hooks hooks_;
    PrintJournal* journal_ = nullptr;
    QFutureWatcherBase* lookup_ = nullptr;  // a reprint's look-up running
    bool running_ = false;
    FeedJob job_;
    QString output_;
};

}  // namespace varnook
