// A feed job whose output fails keeps its records: they are named, tried again in order, and at
// the stop named as not printed. The time is passed in; the host is the test.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "sawfeed/SawFeed.h"

namespace varnook {
namespace {

struct Host {
    QList<FeedJob> ran;
    QStringList errors;
    bool busy = false;
    void attach(SawFeed& feed) {
        feed.setHost([this] { return busy; },
                     [this](const FeedJob& job) {
                         ran.append(job);
                         busy = true;
                     });
        QObject::connect(&feed, &SawFeed::errorLine,
                         [this](const QString& e) { errors.append(e); });
    }
    /// The running job ends; empty when written.
    void end(SawFeed& feed, const QString& outputError) {
        busy = false;
        feed.jobEnded(outputError);
        feed.dispatch();
    }
};

QByteArray rec(int i) {
    return QStringLiteral("Q%1,CAB,PRG,600,400,18,Oak").arg(i, 4, 10, QLatin1Char('0')).toUtf8();
}

TEST(FeedJobRetry, AFailedWriteKeepsItsRecordsNamesThemAndIsTriedAgainFirst) {
    test::TempHome home;
    qint64 now = 1000;
    SawFeed feed;
    feed.setClock([&now] { return now; });
    Host host;
    host.attach(feed);
    FeedSettings settings;
    settings.fromFileScan = true;
    settings.fileScanPath = home.file("nothing-here.txt");
    settings.dataMethod = 1;
    feed.configure(settings, {}, {}, 2);
    feed.engine().receive(
        rec(1) + "\n" + rec(2) + "\n" + rec(3) + "\n" + rec(4) + "\n" + rec(5) + "\n", now);
    feed.dispatch();
    ASSERT_EQ(host.ran.size(), 1);
    EXPECT_EQ(host.ran[0].records, (QStringList{rec(1), rec(2)}));

    // The disk is full: the page goes back to the front, its records named once.
    const QString full = "Print Error: Cannot write /out/job-000001.pdf: No space left on device.";
    host.end(feed, full);
    ASSERT_EQ(host.errors.size(), 1);
    EXPECT_TRUE(host.errors[0].contains(full) &&
                host.errors[0].contains(QString(rec(1) + " | " + rec(2))) &&
                host.errors[0].contains("tried again in 5 s"))
        << host.errors[0].toStdString();
    EXPECT_EQ(feed.unprinted(), (QStringList{rec(1), rec(2), rec(3), rec(4), rec(5)}));
    now += SawFeed::kRetryMs - 1;
    feed.tick();
    EXPECT_EQ(host.ran.size(), 1) << "nothing runs before the retry time, not even the next page";
    now += 1;
    feed.tick();
    ASSERT_EQ(host.ran.size(), 2);
    EXPECT_EQ(host.ran[1].records, (QStringList{rec(1), rec(2)}));
    host.end(feed, full);  // the same fault again: not said again
    EXPECT_EQ(host.errors.size(), 1);
    now += SawFeed::kRetryMs;
    feed.tick();
    host.end(feed, {});  // written at last; the next page follows at once
    ASSERT_EQ(host.ran.size(), 4);
    EXPECT_EQ(host.ran[2].records, (QStringList{rec(1), rec(2)}));
    EXPECT_EQ(host.ran[3].records, (QStringList{rec(3), rec(4)}));

    // At the stop a failing job is tried once more, then given up with its records named.
    host.end(feed, full);
    feed.finish();  // the unfinished page (record 5) becomes a job
    ASSERT_EQ(host.ran.size(), 5);
    EXPECT_EQ(host.ran[4].records, (QStringList{rec(3), rec(4)}));
    host.end(feed, full);
    EXPECT_TRUE(host.errors.back().startsWith("Not printed, the feed is stopping: " + full) &&
                host.errors.back().contains(QString(rec(3) + " | " + rec(4))))
        << host.errors.back().toStdString();
    ASSERT_EQ(host.ran.size(), 6);
    EXPECT_EQ(host.ran[5].records, QStringList{rec(5)});
    EXPECT_EQ(feed.unprinted(), QStringList{rec(5)});  // the job handed out is not printed yet
    host.end(feed, {});
    EXPECT_EQ(feed.givenUp(), 2);
    EXPECT_TRUE(feed.unprinted().isEmpty());
    EXPECT_FALSE(feed.hasWork());
}

TEST(FeedJobRetry, KeyJobsAreNamedByTheirKey) {
    qint64 now = 0;
    SawFeed feed;
    feed.setClock([&now] { return now; });
    Host host;
    host.attach(feed);
    FeedSettings settings;
    settings.fromSerialPort = false;
    settings.fromFileScan = true;
    settings.fileScanPath = "/nonexistent/saw.txt";
    settings.dataMethod = 2;
    settings.dataFieldNumber = 1;
    feed.configure(settings, {}, {}, 1);
    feed.engine().receive("P123,x,yyyyyyyyy\nP124,x,yyyyyyyyy\n", now);
    feed.dispatch();
    host.end(feed, "Print Error: the printer \"Labels\" is gone");
    ASSERT_EQ(host.errors.size(), 1);
    EXPECT_TRUE(host.errors[0].contains("(key P123)")) << host.errors[0].toStdString();
    EXPECT_EQ(feed.unprinted(), (QStringList{"key P123", "key P124"}));
}

}  // namespace
}  // namespace varnook
