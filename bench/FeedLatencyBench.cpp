// How soon a keyed record's job is handed over after its line end arrives on a real serial line.
// socat links two pseudo-terminals; the feed reads one end (method 2, as in a shop that prints
// from a loaded list), this program writes records to the other at random moments and notes, for
// each, the time from writing its line end to the feed handing its job to the host.
//   bench_feedlatency [records]      (default 200; needs socat)
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "sawfeed/SawFeed.h"

using namespace varnook;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    QTemporaryDir dir;
    const QString a = dir.filePath("ttyA"), b = dir.filePath("ttyB");
    QProcess socat;
    socat.start("socat", {"pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b});
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 10000 && !(QFileInfo::exists(a) && QFileInfo::exists(b)))
        QThread::msleep(20);
    const int fd = ::open(QFile::encodeName(b).constData(), O_WRONLY | O_NOCTTY);
    if (fd < 0) {
        std::fprintf(stderr, "bench_feedlatency: no pseudo-terminal pair (is socat installed?)\n");
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    SawFeed feed;
    QHash<QString, qint64> sentAt;  // key: when its line end was written
    std::vector<double> latencies;
    feed.setHost([] { return false; },
                 [&](const FeedJob& job) {
                     const auto it = sentAt.constFind(job.key);
                     if (it != sentAt.constEnd())
                         latencies.push_back(double(clock.nsecsElapsed() - *it) / 1e6);
                 });
    FeedSettings settings;
    settings.fromSerialPort = true;
    settings.dataMethod = 2;
    settings.dataFieldNumber = 1;
    PortSettings port;
    port.port = 1;
    port.baudRate = "9600";
    port.parity = "None";
    port.bits = "8";
    port.stopBits = "1";
    RawPortSettings raw;
    raw.com[0] = a;
    feed.configure(settings, port, raw, 1);
    if (!feed.openPort().isEmpty()) {
        std::fprintf(stderr, "bench_feedlatency: the port does not open\n");
        return 1;
    }
    feed.start();

    std::mt19937 random(7);
    int sent = 0;
    const auto sendNext = [&](auto& self) -> void {
        if (sent == records) {
            QCoreApplication::quit();
            return;
        }
        // The record's body first, its line end a moment later: the line end is what is timed.
        const QByteArray key = "UID" + QByteArray::number(++sent);
        const QByteArray body = key + ",CAB,PRG";
        [[maybe_unused]] ssize_t n = ::write(fd, body.constData(), size_t(body.size()));
        QTimer::singleShot(5, [&, self, key] {
            sentAt.insert(QString::fromLatin1(key), clock.nsecsElapsed());
            [[maybe_unused]] ssize_t m = ::write(fd, "\r\n", 2);
            // The next record at a random moment, so the timer's phase varies.
            QTimer::singleShot(60 + int(random() % 240), [&, self] { self(self); });
        });
    };
    QTimer::singleShot(300, [&] { sendNext(sendNext); });
    app.exec();
    ::close(fd);
    feed.finish();
    socat.terminate();
    socat.waitForFinished();

    if (latencies.empty()) {
        std::fprintf(stderr, "bench_feedlatency: no job was handed over\n");
        return 1;
    }
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double q) {
        return latencies[std::min(latencies.size() - 1, size_t(q * double(latencies.size())))];
    };
    std::printf(
        "bench_feedlatency: %zu of %d keyed records; line end to job handed over: median %.1f ms, "
        "90th percentile %.1f ms, max %.1f ms\n",
        latencies.size(), records, at(0.5), at(0.9), latencies.back());
    return latencies.size() == size_t(records) ? 0 : 1;
}
