#include "sawfeed/FeedHost.h"

#include <QTimer>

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

void FeedHost::dispatchSoon() {
    QTimer::singleShot(0, &feed_, [this] { feed_.dispatch(); });
}

void FeedHost::run(const FeedJob& job) {
    running_ = true;
    job_ = job;
    PrintJobInput input = hooks_.input(job);
    input.sawFeedRunning = true;
    std::vector<qint64> originals;
    if (job.reprint) {
        if (QString failure = reprintInput(input, originals); !failure.isEmpty()) {
            failSoon(failure);
            return;
        }
    }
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

QString FeedHost::reprintInput(PrintJobInput& input, std::vector<qint64>& originals) {
    if (!journal_) return QStringLiteral("No print journal to print again from");
    // The key's label may have printed a moment ago: its rows are written first.
    journal_->flush(2000);
    if (!reader_ || !reader_->isOpen()) {
        reader_ = std::make_unique<JournalStore>();
        if (QString error = reader_->open(journal_->place()); !error.isEmpty()) return error;
    }
    JournalEntry last;
    if (QString error = lastLabelOfKey(*reader_, job_.key, last); !error.isEmpty()) {
        reader_->close();  // opened again for the next: the journal may be back
        return error;
    }
    const ReprintSet set = reprintJobs(*reader_, {last});
    if (!set.error.isEmpty() || set.jobs.empty()) return set.error;
    originals = set.jobs.front().originals;
    input = varnook::reprintInput(set.jobs.front(), std::move(input));
    input.sawFeedRunning = true;
    return {};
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
