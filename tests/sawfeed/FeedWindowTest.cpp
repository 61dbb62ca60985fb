// The feed's windows and the main window's feed strip, found by their control names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>

#include "sawfeed/FeedWindows.h"
#include "sawfeed/SawFeed.h"
#include "sawfeed/ui/DataSourceDialog.h"
#include "shell/WindowFixture.h"

namespace varnook {
namespace {

using test::child;
using test::section;

// The link gives the label a second name, so the refusal has to hold for what a path leads to and
// not just for its spelling. The label's and the settings file's bytes are read before anything is
// tried, because both must come out unchanged.
TEST(FeedWindow, WatchedPathNamingAFileTheProgramReadsIsRefused) {
    test::StartedWindow w("[CommSpecs]\nDataMethod= 1\n", "LabPerPage=1");
    const QString label = w.home.file("labels/DOOR.LBL");
    const QByteArray labelBytes = w.home.read("labels/DOOR.LBL");
    const QByteArray ini = w.home.read("QUORLB.INI");
    // QFile::link makes the new name its second argument: saw-link.txt points at the label.
    QFile::link(label, w.home.file("saw-link.txt"));

    // The Data Source dialog refuses it at OK and stores nothing.
    for (const QString& path : {w.home.file("QUORLB.INI"), label, w.home.file("saw-link.txt")}) {
        // A new list and a new dialog for each path, so the count of one below is one alert per
        // refused path.
        QStringList alerts;
        DataSourceDialog::Hooks hooks;
        // The hook fills the list by reference; the list is declared before the dialog and so
        // outlives it.
        hooks.alert = [&](const QString& text) { alerts.append(text); };
        DataSourceDialog d(*w.app, hooks, w.window.get());
        d.show();
        child<QCheckBox>(&d, "Disk")->click();
        child<QRadioButton>(&d, "FScan")->click();
        child<QLineEdit>(&d, "FSPath")->setText(path);
        child<QPushButton>(&d, "BtnOK")->click();
        ASSERT_EQ(alerts.size(), 1) << path.toStdString();
        // The alert has to name the path as it was typed, for the link too, not the file it leads
        // to.
        EXPECT_TRUE(alerts[0].contains(path) && alerts[0].contains("Choose another file to watch"))
            << alerts[0].toStdString();
        // A refusal leaves the dialog open, so the path can be corrected. The settings are
        // compared before Cancel is clicked, which ties the result to OK alone.
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(w.home.read("QUORLB.INI"), ini);
        child<QPushButton>(&d, "BtnCan")->click();
    }

    // The main window's feed does not watch it and says so once; the label stays.
    FeedSettings f = w.app->feed();
    // setFeed goes round the dialog and its check, so this part shows that the feed refuses such a
    // path by itself.
    f.fromFileScan = true;
    f.fileScanPath = w.home.file("saw-link.txt");
    w.app->setFeed(f);
    // Four ticks, because a message repeated at each look would then be counted four times instead
    // of once.
    for (int i = 0; i < 4; ++i) w.window->sawFeed().tick();
    EXPECT_EQ(w.text("ErrLab").count("the label"), 1) << w.text("ErrLab").toStdString();
    EXPECT_EQ(w.home.read("labels/DOOR.LBL"), labelBytes);
    EXPECT_FALSE(QFileInfo::exists(w.home.file("saw-link.txt.reading")));
}

// The values stand on both sides of the accepted range: 0 and 97 are refused, 96 at the end is
// accepted, and text that is no number is refused like a bad count.
TEST(FeedWindow, ALabelThatCannotPrintKeepsTheFeedFromReading) {
    for (const char* perPage : {"LabPerPage=0", "LabPerPage=97", "LabPerPage=abc"}) {
        test::StartedWindow w(
            "[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=saw.txt\n", perPage);
        // Refused at start, once, in a box and on the error line.
        EXPECT_EQ(w.messages.size(), 1) << perPage << w.messages.join("|").toStdString();
        EXPECT_TRUE(w.messages.value(0).contains("cannot print from the saw"))
            << w.messages.value(0).toStdString();
        EXPECT_TRUE(w.text("ErrLab").contains("LabPerPage")) << perPage;
        // The settings ask for the file scan, yet it is off: what was asked for and what runs are
        // separate states.
        EXPECT_FALSE(w.window->sawFeed().fileScanOn());
        // Switching the feed on again is refused the same way; the saw's file is left for later.
        FeedSettings f = w.app->feed();
        f.fileScanPath = w.home.file("saw.txt");
        w.app->setFeed(f);
        // The file appears only after the second refusal, and two ticks must neither queue its
        // record nor change its bytes. A feed that took the record could not print it.
        w.home.write("saw.txt", "Q0001,CAB,PRG1,600,400,18,Oak,YN\r\n");
        w.window->sawFeed().tick();
        w.window->sawFeed().tick();
        EXPECT_FALSE(w.window->sawFeed().hasWork());
        EXPECT_EQ(w.home.read("saw.txt"), "Q0001,CAB,PRG1,600,400,18,Oak,YN\r\n");
        // Still the one message from the start, although setFeed met the same refusal again.
        EXPECT_EQ(w.messages.size(), 1) << "told once";
    }
    // A label that prints lets the feed read.
    test::StartedWindow w("[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=saw.txt\n",
                          "LabPerPage=96");
    EXPECT_TRUE(w.messages.isEmpty());
    EXPECT_TRUE(w.window->sawFeed().fileScanOn());
}

// An unattended feed cannot answer a question for a file name, so this printer choice blocks
// reading just as a bad label count does.
TEST(FeedWindow, ALabelPrintingToAPdfFileKeepsTheFeedFromReadingUntilAPrinterIsChosen) {
    test::StartedWindow w("[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=saw.txt\n",
                          "Printer=PDF file");
    EXPECT_EQ(w.messages.size(), 1) << w.messages.join("|").toStdString();
    EXPECT_TRUE(w.messages.value(0).contains("asks for a file name"))
        << w.messages.value(0).toStdString();
    EXPECT_TRUE(w.text("ErrLab").contains("PDF file"));
    EXPECT_FALSE(w.window->sawFeed().fileScanOn());
    w.home.write("saw.txt", "Q0001,CAB,PRG1,600,400,18,Oak,YN\r\n");
    w.window->sawFeed().tick();
    EXPECT_EQ(w.home.read("saw.txt"), "Q0001,CAB,PRG1,600,400,18,Oak,YN\r\n")
        << "the saw's file is left for later";
    // A label printer chosen for the label lets the feed read again.
    w.app->setLabelPrinter(QStringLiteral("Labels"));
    // Neither setFeed nor tick is called in between: choosing the printer is enough to have the
    // refusal looked at again and the scan switched on.
    EXPECT_TRUE(w.window->sawFeed().fileScanOn());
    EXPECT_EQ(w.messages.size(), 1) << "told once";
}

// The two feeds have different homes, so the rule of one feed per home does not stop the window.
// Only the lock beside the watched file keeps them apart.
TEST(FeedWindow, AWindowOfAnotherHomeLeavesAWatchedFileToTheFeedReadingIt) {
    test::StartedWindow w;
    test::TempHome other;
    const QString watched = other.file("saw.txt");
    other.write("QUORLB.INI", "[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=" +
                                  watched.toUtf8() + "\n");
    QDir().mkpath(other.file("out"));
    QProcess feed;
    // waitForReadyRead watches the current read channel, and the feed's start line is awaited on
    // standard error.
    feed.setReadChannel(QProcess::StandardError);
    feed.start(QStringLiteral(VARNOOK_BINARY),
               {"feed", "--home", other.path(), "--label", w.home.file("labels/DOOR.LBL"),
                "--pdf-dir", other.file("out")});
    QString err;
    // Waits at most 400 times 50 ms, 20 s, and stops early when the process has ended, so a feed
    // that fails to start does not use up the whole time.
    for (int i = 0;
         i < 400 && !err.contains("varnook feed:") && feed.state() != QProcess::NotRunning; ++i)
        if (feed.waitForReadyRead(50)) err += QString::fromUtf8(feed.readAllStandardError());
    ASSERT_TRUE(err.contains("varnook feed: file scan")) << err.toStdString();
    // Its first look at the folder takes the file's lock; the window then leaves the file alone.
    for (int i = 0; i < 100 && !QFileInfo::exists(watched + ".feed.lock"); ++i) QThread::msleep(20);
    FeedSettings f = w.app->feed();
    f.fromFileScan = true;
    f.dataMethod = 1;
    f.fileScanPath = watched;
    w.app->setFeed(f);
    // The scan stays on although the file is taken: a lock held elsewhere concerns that file, not
    // the feed as a whole.
    ASSERT_TRUE(w.window->sawFeed().fileScanOn());
    // No tick is called here. qWait runs the event loop, and the window's feed has to get to the
    // file by itself within about 4 s.
    for (int i = 0; i < 400 && !w.text("ErrLab").contains("another feed reads it"); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(w.text("ErrLab").contains("is left alone: another feed reads it (process "))
        << w.text("ErrLab").toStdString();
    feed.terminate();
    ASSERT_TRUE(feed.waitForFinished(20000));
}

// The order matters: varnook feed holds the home first, then the window, then varnook feed again.
// Each step works only if the one before has given the home up.
TEST(FeedWindow, TheWindowAndVarnookFeedAreOneFeedPerHome) {
    test::StartedWindow w;  // no feed on: the window alone is no feed
    const QByteArray ini = "[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=" +
                           w.home.file("saw.txt").toUtf8() + "\n";
    // Written after the window has started, so that the window holds no feed yet while the new
    // process finds the scan switched on.
    w.home.write("QUORLB.INI", ini);
    QDir().mkpath(w.home.file("out"));
    // Starts varnook feed and returns what it said on standard error, up to its first "varnook
    // feed:" line and a little beyond.
    const auto startFeed = [&](QProcess& p) {
        p.setReadChannel(QProcess::StandardError);
        p.start(QStringLiteral(VARNOOK_BINARY),
                {"feed", "--home", w.home.path(), "--label", w.home.file("labels/DOOR.LBL"),
                 "--pdf-dir", w.home.file("out")});
        QString err;
        for (int i = 0;
             i < 400 && !err.contains("varnook feed:") && p.state() != QProcess::NotRunning; ++i)
            if (p.waitForReadyRead(50)) err += QString::fromUtf8(p.readAllStandardError());
        // A refused feed gets 200 ms to end, so that its exit code and last words can be read. A
        // running feed merely costs the wait.
        p.waitForFinished(200);
        return err + QString::fromUtf8(p.readAllStandardError());
    };
    {
        QProcess feed;
        const QString said = startFeed(feed);
        ASSERT_TRUE(said.contains("varnook feed: file scan")) << said.toStdString();
        // Switching the window's feed on while varnook feed runs: refused, nothing read.
        FeedSettings f = w.app->feed();
        f.fromFileScan = true;
        f.dataMethod = 1;
        // Another file than the one varnook feed watches, so the refusal can come only from the
        // shared home and not from a lock on the file.
        f.fileScanPath = w.home.file("saw.txt.window");
        w.app->setFeed(f);
        EXPECT_FALSE(w.window->sawFeed().fileScanOn());
        ASSERT_EQ(w.messages.size(), 1);
        EXPECT_TRUE(w.messages[0].contains("another feed runs for the program home"))
            << w.messages[0].toStdString();
        EXPECT_TRUE(w.text("ErrLab").contains("another feed runs"));
        feed.terminate();
        ASSERT_TRUE(feed.waitForFinished(20000));
    }
    // Once it has stopped the window's feed may run, and then varnook feed may not.
    w.app->setFeed(w.app->feed());
    // The refused settings were kept by the application, so handing them back unchanged was enough
    // to try again.
    EXPECT_TRUE(w.window->sawFeed().fileScanOn());
    QProcess second;
    const QString said = startFeed(second);
    // exitCode means something only for a process that has ended, which startFeed's last wait
    // allows for.
    EXPECT_EQ(second.exitCode(), 2);
    EXPECT_TRUE(said.contains("another feed runs for the program home")) << said.toStdString();
    // The window's feed off: the home is free again.
    FeedSettings off = w.app->feed();
    // Switching the scan off must release the home while the window stays open; the third process
    // starting up is the proof.
    off.fromFileScan = false;
    w.app->setFeed(off);
    QProcess third;
    EXPECT_TRUE(startFeed(third).contains("varnook feed: file scan"));
    third.terminate();
    third.waitForFinished(20000);
}

// Two records fill the page of LabPerPage=2, so a single tick starts the print that fails.
TEST(FeedWindow, APageThatCannotBePrintedKeepsItsRecordsAndSaysWhich) {
    test::StartedWindow w("[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=saw.txt\n",
                          "LabPerPage=2");
    FeedSettings f = w.app->feed();
    f.fileScanPath = w.home.file("saw.txt");
    w.app->setFeed(f);
    w.home.write("saw.txt",
                 "Q0001,CAB,PRG1,600,400,18,Oak,YN\r\nQ0002,CAB,PRG2,600,400,18,Oak,YN\r\n");
    w.window->sawFeed().tick();
    // Up to 500 rounds of 20 ms, 10 s. msleep handles no events, so processEvents is needed for
    // the failure to reach the error line.
    for (int i = 0; i < 500 && !w.text("ErrLab").contains("Not printed"); ++i) {
        QThread::msleep(20);
        QApplication::processEvents();
    }
    const QString line = w.text("ErrLab");
    EXPECT_TRUE(
        line.contains("Not printed, tried again in 5 s") && line.contains("Print Error: ") &&
        line.contains("Q0001,CAB,PRG1,600,400,18,Oak,YN | Q0002,CAB,PRG2,600,400,18,Oak,YN"))
        << line.toStdString();
    // The records stay in the order of the file, ready for the next try; dropping them here would
    // lose labels, since the feed has already read them.
    EXPECT_EQ(w.window->sawFeed().unprinted(), (QStringList{"Q0001,CAB,PRG1,600,400,18,Oak,YN",
                                                            "Q0002,CAB,PRG2,600,400,18,Oak,YN"}));
}

// The 500 messages come to 7890 characters even without separators (10 of 14, 90 of 15, 400 of
// 16), far over the limit of 2000. The last must survive, so the older text is what goes.
TEST(FeedWindow, ErrorLineStaysBounded) {
    test::StartedWindow w(
        "[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=/nonexistent/x\n");
    for (int i = 0; i < 500; ++i)
        w.window->addSawFeedError(QStringLiteral("error number %1").arg(i));
    EXPECT_LE(w.text("ErrLab").size(), 2000);
    EXPECT_TRUE(w.text("ErrLab").endsWith("error number 499"));
}

}  // namespace
}  // namespace varnook
