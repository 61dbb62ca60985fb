#include "sawfeed/FeedHost.h"

#include <QTimer>

#include "journal/PrintJournal.h"
#include "printing/PrintJobRunner.h"
#include "sawfeed/SawFeed.h"

namespace varnook {

FeedHost::FeedHost(SawFeed& feed, PrintJobRunner& runner, Hooks hooks, QObject* parent)
    : QObject(parent), feed_(feed), runner_(runner), hooks_(std::move(hooks)) {
    feed_.setHost([this] { return running_ || runner_.running() || (hooks_.othersBusy && hooks_.othersBusy()); },
                  [this](const FeedJob& job) { run(job); });
    connect(&runner_, &PrintJobRunner::finished, this, &FeedHost::runnerFinished);
}

void FeedHost::dispatchSoon() {
    QTimer::singleShot(0, &feed_, [this] { feed_.dispatch(); });
}

void FeedHost::run(const FeedJob& job) {
    running_ = true;
    job_ = job;
    PrintJobInput input = hooks_.input(job);
    input.sawFeedRunning = true;
    Output output = hooks_.output(input);
    output_ = output.name;
    if (!output.refusal.isEmpty()) {
        finishSoon(output.refusal);
        return;
    }
    if (journal_) input.journal = journal_->beginJob(input, QStringLiteral("feed"), output.name);
    if (!runner_.startWhole(std::move(input), std::move(output.makeSink))) finishSoon(QStringLiteral("Another print job is running."));
}

void FeedHost::finishSoon(const QString& outputError) {
    // Told as a job that ran, after this call has returned, as a finished job would be.
    PrintJobResult notRun;
    notRun.outputError = outputError;
    QTimer::singleShot(0, this, [this, notRun] {
        jobFinished(notRun);
        if (hooks_.next) hooks_.next();
        else dispatchSoon();
    });
}

void FeedHost::runnerFinished() {
    if (running_) jobFinished(runner_.result());
    if (hooks_.next) hooks_.next();
    else dispatchSoon();
}

void FeedHost::jobFinished(const PrintJobResult& result) {
    running_ = false;
    Ended ended{job_, result, output_, false};
    QString notWritten = result.outputError.isEmpty() ? QString() : QStringLiteral("Print Error: ") + result.outputError;
    // An aborted job keeps its records, as one whose output failed.
    if (notWritten.isEmpty() && result.aborted) notWritten = QStringLiteral("the job was aborted");
    ended.written = notWritten.isEmpty();
    if (ended.written) feed_.jobEnded({});
    if (hooks_.ended) hooks_.ended(ended);
    if (!ended.written) feed_.jobEnded(notWritten);
}

}  // namespace varnook
