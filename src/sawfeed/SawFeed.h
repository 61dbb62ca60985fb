#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "base/Settings.h"
#include "sawfeed/FeedEngine.h"
#include "sawfeed/SawPort.h"
#include "sawfeed/WatchedFile.h"

namespace varnook {

/// The running saw feed, shared by the main window and `varnook feed`: a tick reads the serial
/// port or the watched file, the engine turns what arrives into jobs, and the host runs them one
/// at a time. A tick runs as soon as bytes arrive on the port (readyRead) or the watched folder or
/// the claimed file changes (QFileSystemWatcher), and at every Timer1 timeout as the fallback
/// (quiet times, retries, a watcher that misses a change). Ticks never nest. A port that cannot
/// be opened, or that fails, is tried again every kRetryMs.
class SawFeed : public QObject {
    Q_OBJECT
public:
    static constexpr int kRetryMs = 5000;
    /// The watched file's records wait this long for their end (a writer may still be appending).
    static constexpr qint64 kFileTailWaitMs = 5000;
    using Clock = std::function<qint64()>;

    explicit SawFeed(QObject* parent = nullptr);
    ~SawFeed() override;

    /// Milliseconds from any origin; a steady clock unless replaced (tests).
    void setClock(Clock clock) { clock_ = std::move(clock); }
    /// The host: busy() while any job (the feed's, Print or Preview) runs; run() starts one.
    void setHost(std::function<bool()> busy, std::function<void(const FeedJob&)> run);
    /// While set, received bytes go here instead of the feed (the serial settings' test window).
    void setMonitor(std::function<void(const QByteArray&)> monitor) {
        monitor_ = std::move(monitor);
    }

    /// Asked before the watched file claims a file: why it must be left alone (it is one of the
    /// files the feed reads), empty when it may be claimed.
    void setWatchedGuard(std::function<QString(const QString& path)> guard);

    /// The switches and ports in force; the port is opened or closed to follow the serial switch.
    void configure(const FeedSettings& feed, const PortSettings& port, const RawPortSettings& raw,
                   int labelsPerPage);
    const FeedSettings& feedSettings() const { return feed_; }
    bool serialOn() const { return feed_.fromSerialPort; }
    bool fileScanOn() const { return !feed_.fromSerialPort && feed_.fromFileScan; }

    /// OpenSawPort with the configured settings; returns its error, empty when the port opened.
    QString openPort();
    void closePort();
    bool portOpen() const { return port_.isOpen(); }
    /// Why the port is closed: the last open or read error, empty once the port opened or when
    /// it was closed on purpose.
    QString portError() const { return portError_; }

    /// Starts Timer1 (100 ms, then as each tick says).
    void start();
    /// Stops reading: the timer stops, the port closes, the waiting tail and an unfinished page
    /// become jobs. A claimed watched file is first read on until it is done (quiet for
    /// WatchedFile::kQuietMs), at most a second longer than that; stoppedReading() tells the end.
    void finish();
    /// Reading has stopped (finish() is through).
    bool stopped() const { return finished_; }
    /// One Timer1 tick.
    void tick();
    int interval() const { return timer_.interval(); }
    /// Runs waiting jobs while the host is free; the host calls it when a job ends.
    void dispatch();
    /// The host tells how the job it was handed last ended: outputError empty when the job is
    /// done (printed, or failed for its data, which the host reports), else why its output could
    /// not be written. Such a job goes back to the front of the queue, its records named on the
    /// error line, and is tried again after kRetryMs; jobs behind it wait, so the order holds.
    /// Once the feed has finished (stopping) it is not tried again: its records are named as
    /// not printed, and unprinted() counts them.
    void jobEnded(const QString& outputError);
    /// The first n records of the unfinished page are done with (Print printed them, or a part
    /// list replaced them): they leave it, and a restart does not read them again.
    void dropPending(qsizetype n);
    /// Every record not printed yet: the job handed out, the waiting jobs, the unfinished page.
    QStringList unprinted() const;
    /// Records given up at the stop, after their output failed.
    int givenUp() const { return givenUp_; }

    FeedEngine& engine() { return engine_; }
    bool hasWork() const { return engine_.hasJob(); }

signals:
    void stoppedReading();
    void errorLine(const QString& text);
    void lastIn(const QString& text);
    void portChanged(bool open);
    /// Around every tick that serves a feed (the window keeps the table and pending records in
    /// step).
    void aboutToTick();
    void ticked();

private:
    void tickOnce();
    void serialTick(qint64 now);
    void fileTick(qint64 now);
    /// Something arrived: a tick now, unless one is running (it reads what came).
    void arrived();
    /// Watches the watched file's folder and the claimed file while the file-scan feed is on.
    void watchPaths();
    void report(const QStringList& errors);
    void tagJobs(qint64 position);

    Clock clock_;
    QTimer timer_;
    qint64 retryAt_ = 0;                ///< a failed job waits until then (the ticks retry it)
    std::optional<FeedJob> handedOut_;  ///< the job the host runs
    QString lastRetryLine_;
    int givenUp_ = 0;
    FeedSettings feed_;
    PortSettings portSettings_;
    RawPortSettings raw_;
    int labelsPerPage_ = 1;
    SawPort port_;
    qint64 nextOpen_ = 0;
    QString lastOpenError_;
    QString portError_;
    std::map<QString, std::unique_ptr<WatchedFile>> watchedFiles_;  ///< every path watched this run
    WatchedFile* watched_ = nullptr;                                ///< the one watched now
    /// For every waiting job, then for the job handed out: the watched file's position after its
    /// last record (-1: none). A job done commits it, so a restart never reads those again.
    struct JobTag {
        WatchedFile* file = nullptr;
        qint64 position = -1;
    };
    std::deque<JobTag> tags_;
    std::deque<JobTag> pendingTags_;  ///< for every record of the unfinished page
    JobTag handedOutTag_;
    std::function<QString(const QString&)> watchedGuard_;
    FeedEngine engine_;
    std::function<bool()> busy_;
    std::function<void(const FeedJob&)> run_;
    std::function<void(const QByteArray&)> monitor_;
    bool finished_ = false;
    bool draining_ = false;  ///< stopping, the claimed file read on until it is done
    qint64 drainUntil_ = 0;
    bool inTick_ = false;
    bool arrivedInTick_ = false;
    QFileSystemWatcher watcher_;
};

}  // namespace varnook
