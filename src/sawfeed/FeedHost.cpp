#include "sawfeed/FeedHost.h"

#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include "journal/PrintJournal.h"
#include "journal/Reprint.h"
#include "printing/PrintJobRunner.h"
#include "sawfeed/SawFeed.h"

namespace varnook {

FeedHost::FeedHost(SawFeed& feed, PrintJobRunner& runner, Hooks hooks, QObject* parent)
    : QObject(parent), feed_(feed), runner_(runner), hooks_(std::move(hooks)) {
    feed_.setHost(
        [this] {
            return running_ || runner_.running() || (hooks_.othersBusy && hooks_.othersBusy());
        },
        [this](const FeedJob& job) { run(job); });
    connect(&runner_, &PrintJobRunner::finished, this, &FeedHost::runnerFinished);
}

FeedHost::~FeedHost() = default;

void FeedHost::setJournal(PrintJournal* journal) {
    journal_ = journal;
}

void FeedHost::dispatchSoon() {
    QTimer::singleShot(0, &feed_, [this] { feed_.dispatch(); });
}

void FeedHost::run(const FeedJob& job) {
    running_ = true;
    job_ = job;
    if (job.reprint) {
        lookUp(job.key);
        return;
    }
    start(hooks_.input(job), {});
}

void FeedHost::start(PrintJobInput input, std::vector<qint64> originals) {
    input.sawFeedRunning = true;
    Output output = hooks_.output(input);
    output_ = output.name;
    if (!output.refusal.isEmpty()) {
        finishSoon(output.refusal);
        return;
    }
    if (journal_)
        input.journal = journal_->beginJob(input, QStringLiteral("feed"), output.name, {},
                                           std::move(originals));
    if (!runner_.startWhole(std::move(input), std::move(output.makeSink)))
        finishSoon(QStringLiteral("Another print job is running."));
}

void FeedHost::finishSoon(const QString& outputError) {
    PrintJobResult notRun;
    notRun.outputError = outputError;
    reportSoon(notRun);
}

void FeedHost::failSoon(const QString& failure) {
    PrintJobResult notRun;
    notRun.failure = failure;
    reportSoon(notRun);
}

void FeedHost::reportSoon(const PrintJobResult& notRun) {
    // Told as a job that ran, after this call has returned, as a finished job would be.
    QTimer::singleShot(0, this, [this, notRun] {
        jobFinished(notRun);
        if (hooks_.next)
            hooks_.next();
        else
            dispatchSoon();
    });
}

void FeedHost::lookUp(const QString& key) {
    if (!journal_) {
        failSoon(QStringLiteral("No print journal to print again from"));
        return;
    }
    // A journal the writer finds down is not waited for: the saw goes on with its next records.
    if (const QString fault = journal_->fault(); !fault.isEmpty()) {
        failSoon(QStringLiteral("%1; the label cannot be looked up until it is back").arg(fault));
        return;
    }
    // Off this thread: a server that does not answer must hold neither the feed's thread nor the
    // window.
    // It holds what it waits on of the journal: the journal may close meanwhile.
    const std::function<bool(int)> labelsWritten = journal_->labelsWritten();
    const JournalPlace place = journal_->place();
    auto* watcher = new QFutureWatcher<ReprintSet>(this);
    lookup_ = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (lookup_ != watcher) return;
        lookup_ = nullptr;
        const ReprintSet set = watcher->result();
        if (!set.error.isEmpty() || set.jobs.empty()) {
            failSoon(set.error.isEmpty()
                         ? QStringLiteral("No label of key %1 in the print journal").arg(job_.key)
                         : set.error);
            return;
        }
        start(varnook::reprintInput(set.jobs.front(), hooks_.input(job_)),
              set.jobs.front().originals);
    });
    // The key's label may have printed a moment ago: its rows are waited for once connected.
    watcher->setFuture(QtConcurrent::run(
        [labelsWritten, place, key] { return lastLabelJobOfKey(place, key, labelsWritten); }));
}

void FeedHost::runnerFinished() {
    if (running_) jobFinished(runner_.result());
    if (hooks_.next)
        hooks_.next();
    else
        dispatchSoon();
}

void FeedHost::jobFinished(const PrintJobResult& result) {
    running_ = false;
    Ended ended{job_, result, output_, false};
    QString notWritten = result.outputError.isEmpty()
                             ? QString()
                             : QStringLiteral("Print Error: ") + result.outputError;
    // An aborted job keeps its records, as one whose output failed.
    if (notWritten.isEmpty() && result.aborted) notWritten = QStringLiteral("the job was aborted");
    ended.written = notWritten.isEmpty();
    if (ended.written) feed_.jobEnded({});
    if (hooks_.ended) hooks_.ended(ended);
    if (!ended.written) feed_.jobEnded(notWritten);
}

}  // namespace varnook
