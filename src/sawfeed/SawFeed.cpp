#include "sawfeed/SawFeed.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <utility>

#include "sawfeed/RawOutput.h"

namespace varnook {

namespace {
qint64 steadyNow() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}
}  // namespace

SawFeed::SawFeed(QObject* parent) : QObject(parent), clock_(&steadyNow) {
    timer_.setObjectName(QStringLiteral("Timer1"));
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, &SawFeed::tick);

    port_.setArrival([this] { arrived(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &SawFeed::arrived);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &SawFeed::arrived);
    engine_.setOffcutSender([this](const QString& job) { return sendOffcutLabel(raw_, job); });
}

SawFeed::~SawFeed() = default;

void SawFeed::setHost(std::function<bool()> busy, std::function<void(const FeedJob&)> run) {
    busy_ = std::move(busy);
    run_ = std::move(run);
}

void SawFeed::configure(const FeedSettings& feed, const PortSettings& port,
                        const RawPortSettings& raw, int labelsPerPage) {
    const bool wasSerial = feed_.fromSerialPort;
    const QString oldPath = feed_.fileScanPath;
    feed_ = feed;
    portSettings_ = port;
    raw_ = raw;
    labelsPerPage_ = labelsPerPage;
    FeedMethod method;
    method.dataMethod = feed.dataMethod;
    method.dataFieldNumber = feed.dataFieldNumber;
    method.labelsPerPage = std::max(1, labelsPerPage);
    method.minRecordLength = 3;
    method.passOverLength = fileScanOn() ? 10 : 0;
    method.quietMs = fileScanOn() ? kFileTailWaitMs : feed.serialQuietMs;
    method.reprintPrefix = feed.reprintPrefix;
    engine_.setMethod(method);
    if (!feed.fromSerialPort && wasSerial) closePort();
    if (!watched_ || oldPath != feed.fileScanPath) {
        // Each path keeps its reader for the run: its jobs still commit to it, and a path chosen
        // again goes on where it stood instead of handing its unprinted records over twice.
        std::unique_ptr<WatchedFile>& file = watchedFiles_[feed.fileScanPath];
        if (!file) file = std::make_unique<WatchedFile>(feed.fileScanPath);
        file->setGuard(watchedGuard_);
        watched_ = file.get();
    }
    nextOpen_ = 0;  // a switched-on feed opens its port at the next tick
    watchPaths();
}

void SawFeed::watchPaths() {
    QStringList want;
    if (fileScanOn() && !finished_ && watched_ && !watched_->path().isEmpty()) {
        const QFileInfo file(watched_->path());
        want.append(file.absolutePath());
        if (watched_->claimed()) want.append(watched_->claimedPath());
    }
    QStringList have = watcher_.directories() + watcher_.files();
    QStringList gone;
    for (const QString& path : have)
        if (!want.contains(path)) gone.append(path);
    if (!gone.isEmpty()) watcher_.removePaths(gone);
    for (const QString& path : want)
        if (!have.contains(path) && QFileInfo::exists(path)) watcher_.addPath(path);
}

void SawFeed::arrived() {
    if (finished_) return;
    if (inTick_) {
        arrivedInTick_ =
            true;  // the running tick may have read it already; if not, the next one does
        return;
    }
    tick();
}

void SawFeed::setWatchedGuard(std::function<QString(const QString& path)> guard) {
    watchedGuard_ = std::move(guard);
    for (auto& [path, file] : watchedFiles_) file->setGuard(watchedGuard_);
}

QString SawFeed::openPort() {
    const QString error = port_.open(portSettings_, raw_.sawPortDevice(portSettings_.port));
    portError_ = error;
    if (port_.isOpen() && timer_.isActive() && timer_.interval() > 200) timer_.start(200);
    emit portChanged(port_.isOpen());
    return error;
}

void SawFeed::closePort() {
    const bool was = port_.isOpen();
    port_.close();
    portError_.clear();
    if (was) emit portChanged(false);
}

void SawFeed::start() {
    finished_ = false;
    draining_ = false;
    if (watched_) watched_->setClaiming(true);
    timer_.setInterval(100);
    timer_.start();
}

void SawFeed::finish() {
    timer_.stop();
    if (!finished_) {
        inTick_ = true;  // what is read here is not read again by an arrival
        // What is still waiting on the line is taken before the port closes.
        if (port_.isOpen() && !monitor_) {
            QString error;
            const QByteArray bytes = port_.readAll(&error);
            engine_.receive(bytes, clock_());
        }
        closePort();
        if (fileScanOn() && watched_) {
            // The claimed file is read to its end; once it has been quiet long enough it is done
            // and goes. That is waited for a bounded time, claiming nothing new meanwhile; a file
            // still growing then stays, and the next run goes on where printing stood.
            watched_->setClaiming(false);
            fileTick(clock_());
            if (!draining_) drainUntil_ = clock_() + WatchedFile::kQuietMs + 1000;
            draining_ = true;
            if (watched_->claimed() && clock_() < drainUntil_) {
                inTick_ = false;
                timer_.start(200);
                dispatch();
                return;
            }
        }
        draining_ = false;
        engine_.finish();
        tagJobs(fileScanOn() && watched_ ? watched_->position() : -1);
        report(engine_.takeErrors());
        finished_ = true;
        inTick_ = false;
        watchPaths();
        emit stoppedReading();
    }
    dispatch();
}

void SawFeed::tick() {
    if (draining_) {
        finish();
        return;
    }
    if (finished_ || inTick_) return;
    inTick_ = true;
    arrivedInTick_ = false;
    tickOnce();
    inTick_ = false;
    if (arrivedInTick_) QTimer::singleShot(0, this, &SawFeed::arrived);
}

void SawFeed::tickOnce() {
    const qint64 now = clock_();
    if (!feed_.fromSerialPort && monitor_ && port_.isOpen()) {
        // The serial settings' test window shows the line even with the feed off.
        timer_.setInterval(200);
        QString error;
        const QByteArray bytes = port_.readAll(&error);
        if (!bytes.isEmpty()) monitor_(bytes);
        if (!error.isEmpty()) {
            portError_ = error;
            emit portChanged(false);
        }
        return;
    }
    if (!feed_.fromSerialPort && !feed_.fromFileScan) {
        timer_.setInterval(5000);
        return;
    }
    emit aboutToTick();
    if (feed_.fromSerialPort) {
        timer_.setInterval(200);
        serialTick(now);
    } else if (feed_.fromFileScan) {
        timer_.setInterval(1000);
        fileTick(now);
    } else {
        timer_.setInterval(5000);
        return;
    }
    report(engine_.takeErrors());
    emit ticked();
    dispatch();
}

void SawFeed::serialTick(qint64 now) {
    if (!port_.isOpen()) {
        if (now < nextOpen_) return;
        const QString error = openPort();
        if (!error.isEmpty()) {
            nextOpen_ = now + kRetryMs;
            if (error != lastOpenError_)
                emit errorLine(QString(error).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            lastOpenError_ = error;
            return;
        }
        lastOpenError_.clear();
    }
    QString error;
    const QByteArray bytes = port_.readAll(&error);
    if (!error.isEmpty()) {
        portError_ = error;
        emit errorLine(error);
        emit portChanged(false);
        nextOpen_ = now + kRetryMs;
    }
    if (!bytes.isEmpty()) {
        if (monitor_)
            monitor_(bytes);  // shown in the test window, never printed
        else
            engine_.receive(bytes, now);
    } else {
        engine_.poll(now);
    }
    tagJobs(-1);
}

void SawFeed::fileTick(qint64 now) {
    if (!watched_) return;
    // The whole claimed file is read at once, as far as it has grown. It is given to the engine
    // record by record, so that each job knows how far the file is printed once it is.
    for (;;) {
        const QByteArray bytes = watched_->poll(now);
        if (bytes.isEmpty()) break;
        const qint64 start = watched_->position() - bytes.size();
        qsizetype from = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c == '\r' || c == '\n' ||
                (c == 'Z' && i >= 2 && bytes[i - 1] == 'X' && bytes[i - 2] == '^')) {
                engine_.receive(bytes.mid(from, i + 1 - from), now);
                from = i + 1;
                tagJobs(start + from);
            }
        }
        if (from < bytes.size()) engine_.receive(bytes.mid(from), now);
        tagJobs(start + bytes.size());
        if (bytes.size() < WatchedFile::kMaxReadPerPoll) break;
    }
    report(watched_->takeErrors());
    engine_.poll(now);
    tagJobs(watched_->position());
    watchPaths();  // the folder made since, or the file claimed now
}

void SawFeed::report(const QStringList& errors) {
    for (const QString& e : errors) emit errorLine(e);
}

void SawFeed::tagJobs(qint64 position) {
    const JobTag tag{position >= 0 ? watched_ : nullptr, position};
    while (tags_.size() < engine_.waitingJobs()) tags_.push_back(tag);
    // The unfinished page loses records only at its front (a job, Print, a part list).
    const size_t pending = size_t(engine_.pending().size());
    while (pendingTags_.size() > pending) pendingTags_.pop_front();
    while (pendingTags_.size() < pending) pendingTags_.push_back(tag);
}

void SawFeed::dropPending(qsizetype n) {
    n = std::clamp<qsizetype>(n, 0, engine_.pending().size());
    if (n == 0) return;
    tagJobs(-1);
    const JobTag tag = pendingTags_[size_t(n - 1)];
    engine_.dropPendingFront(n);
    pendingTags_.erase(pendingTags_.begin(), pendingTags_.begin() + n);
    // Committed only when nothing before them is still to print.
    if (tag.file && engine_.waitingJobs() == 0 && !handedOut_) {
        tag.file->commit(tag.position);
        report(tag.file->takeErrors());
    }
}

void SawFeed::dispatch() {
    tagJobs(-1);
    // At the stop a job that failed is tried once more at once.
    while (engine_.hasJob() && (finished_ || clock_() >= retryAt_) && run_ && !(busy_ && busy_())) {
        const FeedJob job = engine_.takeJob();
        handedOut_ = job;
        handedOutTag_ = tags_.front();
        tags_.pop_front();
        emit lastIn(job.lastIn);
        run_(job);
    }
}

void SawFeed::jobEnded(const QString& outputError) {
    if (!handedOut_) return;
    FeedJob job = std::move(*handedOut_);
    handedOut_.reset();
    const JobTag tag = std::exchange(handedOutTag_, JobTag{});
    if (outputError.isEmpty()) {
        lastRetryLine_.clear();
        if (tag.file) {
            // Its records are printed: a restart goes on after them.
            tag.file->commit(tag.position);
            report(tag.file->takeErrors());
        }
        return;
    }
    if (finished_) {
        // Named and given up; not committed, so a restart prints them if nothing after did.
        givenUp_ += job.kind == FeedJob::Kind::Key ? 1 : int(job.records.size());
        emit errorLine(QStringLiteral("Not printed, the feed is stopping: %1 (%2)")
                           .arg(outputError, FeedEngine::jobText(job)));
        return;
    }
    const QString line = QStringLiteral("Not printed, tried again in %1 s: %2 (%3)")
                             .arg(kRetryMs / 1000)
                             .arg(outputError, FeedEngine::jobText(job));
    if (line != lastRetryLine_) emit errorLine(line);  // said once while the same fault lasts
    lastRetryLine_ = line;
    engine_.putBack(std::move(job));
    tags_.push_front(tag);
    retryAt_ = clock_() + kRetryMs;
}

QStringList SawFeed::unprinted() const {
    QStringList out;
    if (handedOut_) {
        if (handedOut_->kind == FeedJob::Kind::Key)
            out.append(QStringLiteral("key %1").arg(handedOut_->key));
        else
            out += handedOut_->records;
    }
    return out + engine_.waitingRecords();
}

}  // namespace varnook
