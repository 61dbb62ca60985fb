// The feed reacts to arrivals: bytes on a real pseudo-terminal pair and a file put into a real
// watched folder are taken with Timer1 stopped, so only the arrival itself can have run the tick.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "TestSupport.h"
#include "sawfeed/SawFeed.h"
#include "sawfeed/SawPort.h"

namespace varnook {
namespace {

/// Lets events run until done() holds or the bound passes (a bound, not a measurement).
bool runEventsUntil(const std::function<bool()>& done, int boundMs = 10000) {
    QElapsedTimer t;
    t.start();
    // The condition is asked before the clock, so one that already holds returns without running
    // an event. The short sleep keeps the loop from spinning, since processEvents() comes back at
    // once when nothing waits.
    while (!done() && t.elapsed() < boundMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    // Asked once more, so a condition met by the last batch of events counts even if the bound has
    // passed.
    return done();
}

// Collects what one feed prints and reports. The callbacks keep this object's address, so it must
// neither move nor go away while the feed can still call them.
struct Keys {
    QStringList printed;
    QStringList errors;
    void attach(SawFeed& feed) {
        // The first callback tells the feed that no job is running, so a finished record need not
        // wait for an earlier one.
        feed.setHost([] { return false; }, [this](const FeedJob& job) { printed.append(job.key); });
        QObject::connect(&feed, &SawFeed::errorLine,
                         [this](const QString& e) { errors.append(e); });
    }
};

TEST(SawFeed, BytesOnTheLineAreTakenWhenTheyArrive) {
    test::TempHome home;
    const QString a = home.file("ttyA"), b = home.file("ttyB");
    QProcess socat;
    socat.start("socat", {"pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b});
    // socat makes the links a moment after it starts; opening either end sooner would fail.
    ASSERT_TRUE(runEventsUntil([&] { return QFileInfo::exists(a) && QFileInfo::exists(b); }));
    // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal.
    const int fd = ::open(QFile::encodeName(b).constData(), O_WRONLY | O_NOCTTY);
    ASSERT_GE(fd, 0);

    SawFeed feed;
    Keys keys;
    keys.attach(feed);
    FeedSettings settings;
    settings.fromSerialPort = true;
    // Method 2 with field 1 prints the first comma field as the key: "A1,B1" gives A1.
    settings.dataMethod = 2;
    settings.dataFieldNumber = 1;
    PortSettings port;
    port.baudRate = "9600";
    port.parity = "None";
    port.bits = "8";
    port.stopBits = "1";
    RawPortSettings raw;
    // The list counts from zero, so entry 0 is the device of COM1.
    raw.com[0] = a;
    feed.configure(settings, port, raw, 1);
    ASSERT_EQ(feed.openPort(), QString());
    // Timer1 is never started here.
    ASSERT_EQ(::write(fd, "A1,B1\r\n", 7), 7);
    ASSERT_TRUE(runEventsUntil([&] { return keys.printed.size() == 1; }));
    // A record in pieces, then two at once: each is taken as its line end comes.
    ASSERT_EQ(::write(fd, "C3,", 3), 3);
    // The condition never holds, so this just runs events for 300 ms; its false result is expected
    // and not checked.
    runEventsUntil([] { return false; }, 300);  // nothing more arrives: the half record waits
    EXPECT_EQ(keys.printed, QStringList{"A1"});
    // These ten bytes finish C3 and bring two more records, D4 ended by a bare CR and E5 by LF. E5
    // has no comma, so its first field is the whole line. One key before and three now make the 4
    // awaited next.
    ASSERT_EQ(::write(fd, "y\nD4,z\rE5\n", 10), 10);
    ASSERT_TRUE(runEventsUntil([&] { return keys.printed.size() == 4; }));
    EXPECT_EQ(keys.printed, (QStringList{"A1", "C3", "D4", "E5"}));
    EXPECT_TRUE(keys.errors.isEmpty()) << keys.errors.join(" | ").toStdString();
    ::close(fd);
    feed.finish();
    socat.terminate();
    socat.waitForFinished();
}

TEST(SawFeed, WatchedFileIsTakenWhenItAppears) {
    test::TempHome home;
    QDir().mkpath(home.file("in"));
    SawFeed feed;
    Keys keys;
    keys.attach(feed);
    FeedSettings settings;
    settings.fromFileScan = true;
    settings.fileScanPath = home.file("in/saw.txt");
    settings.dataMethod = 2;
    settings.dataFieldNumber = 3;
    feed.configure(settings, {}, {}, 1);
    // Timer1 is never started here.
    home.write("in/saw.tmp", "x,y,UIDNUMBER01\r\n");
    // The rename lets the file appear under the watched name with its content complete, so the
    // feed cannot meet a half-written one.
    ASSERT_TRUE(QFile::rename(home.file("in/saw.tmp"), home.file("in/saw.txt")));
    ASSERT_TRUE(runEventsUntil([&] { return keys.printed.size() == 1; }));
    EXPECT_FALSE(QFileInfo::exists(home.file("in/saw.txt")));  // claimed
    // The claimed file grows: that is taken too.
    QFile claimed(home.file("in/saw.txt.reading"));
    ASSERT_TRUE(claimed.open(QIODevice::Append));
    claimed.write("x,y,UIDNUMBER02\r\n");
    claimed.close();
    ASSERT_TRUE(runEventsUntil([&] { return keys.printed.size() == 2; }));
    // UIDNUMBER01 stands here once: the second look went on after the bytes already taken instead
    // of starting over.
    EXPECT_EQ(keys.printed, (QStringList{"UIDNUMBER01", "UIDNUMBER02"}));
    feed.finish();
}

TEST(SawPort, EveryErrorNamesTheDevice) {
    test::TempHome home;
    home.write("plain", "not a serial port");
    QDir().mkpath(home.file("folder"));
    // Valid settings that the cases below spoil in one field at a time, so the error can only come
    // from that field or from the device.
    PortSettings good;
    good.port = 3;
    good.baudRate = "9600";
    good.parity = "None";
    good.bits = "8";
    good.stopBits = "1";
    const auto with = [&](auto change) {
        PortSettings s = good;
        change(s);
        return s;
    };
    // The bad settings are paired with a device that does not exist, yet the setting is what gets
    // reported, so settings are checked before the device is opened. A text in "starts" that
    // begins with a line break leaves the error's first line open and is looked for anywhere in
    // it.
    const struct {
        const char* name;
        PortSettings settings;
        QString device;
        QString starts;
    } cases[] = {
        {"missing device", good, home.file("ttyNone"),
         "Port number 3 is unavailable.\n" + home.file("ttyNone") + ": no such device"},
        {"no device at all", good, "",
         "Port number 3 is unavailable.\nPort 3 (no device): no such device"},
        {"bad baud rate", with([](PortSettings& s) { s.baudRate = "96OO"; }), home.file("ttyNone"),
         "Reported error.\n" + home.file("ttyNone") + ": Invalid baud rate \"96OO\""},
        {"bad parity", with([](PortSettings& s) { s.parity = "Q"; }), home.file("ttyNone"),
         "Reported error.\n" + home.file("ttyNone") + ": Invalid parity \"Q\""},
        {"bad data bits", with([](PortSettings& s) { s.bits = "4"; }), home.file("ttyNone"),
         "Reported error.\n" + home.file("ttyNone") + ": Invalid data bits \"4\""},
        {"bad stop bits", with([](PortSettings& s) { s.stopBits = "3"; }), home.file("ttyNone"),
         "Reported error.\n" + home.file("ttyNone") + ": Invalid stop bits \"3\""},
        {"a plain file", good, home.file("plain"), "\n" + home.file("plain") + ": "},
        {"a folder", good, home.file("folder"), "\n" + home.file("folder") + ": "},
    };
    for (const auto& c : cases) {
        SawPort port;
        const QString error = port.open(c.settings, c.device);
        EXPECT_FALSE(port.isOpen()) << c.name;
        EXPECT_TRUE(error.startsWith(c.starts) ||
                    (c.starts.startsWith('\n') && error.contains(c.starts)))
            << c.name << ": " << error.toStdString();
    }

    // A line that goes away while it is read.
    const QString a = home.file("ttyA"), b = home.file("ttyB");
    QProcess socat;
    socat.start("socat", {"pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b});
    ASSERT_TRUE(runEventsUntil([&] { return QFileInfo::exists(a) && QFileInfo::exists(b); }));
    SawPort port;
    ASSERT_EQ(port.open(good, a), QString());
    // Ending socat closes its side of the pair, which hangs up the line that the port still holds
    // open.
    socat.terminate();
    socat.waitForFinished();
    QString error;
    // The hang-up may not show on the first read, so reading repeats until an error text is set;
    // if none comes within the bound, the check below fails on the empty string.
    runEventsUntil([&] {
        port.readAll(&error);
        return !error.isEmpty();
    });
    EXPECT_TRUE(error.startsWith("Serial port " + a + ": ")) << error.toStdString();
}

}  // namespace
}  // namespace varnook
