// The shared print journal on a real PostgreSQL server (the test run's, from
// scripts/pg-test-server): stations writing it at once, and a server that goes away and comes back.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFutureWatcher>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include "TestSupport.h"
#include "journal/JournalStore.h"
#include "journal/PrintJournal.h"
#include "journal/Reprint.h"

namespace varnook {
namespace {

bool waitFor(QProcess& p, QString& err, const QString& text, int ms = 60000) {
    return test::waitForError(p, err, text, ms);
}

/// A saw station: its own home and watched file, the shared journal in its settings.
struct Station {
    test::TempHome home;
    QProcess feed;
    QString err;
    Station(const QString& database, const QString& name) {
        test::writeFeedHome(home, 2);
        home.write("QUORLB.INI", "[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=" +
                                     home.file("in/saw.txt").toUtf8() +
                                     "\n[Journal]\nDatabase=" + database.toUtf8() + "\n");
        QByteArray records;
        for (int i = 1; i <= 200; ++i)
            records +=
                QStringLiteral("%1-%2,CAB,PRG%2,600,400,18,Oak,YN\r\n").arg(name).arg(i).toUtf8();
        home.write("records.txt", records);
        test::startFeed(feed, home);
    }
    ~Station() {
        if (feed.state() != QProcess::NotRunning) {
            feed.kill();
            feed.waitForFinished();
        }
    }
    /// Hands the saw's records over at once (renamed into place, as a saw's file appears whole).
    void send() { QFile::rename(home.file("records.txt"), home.file("in/saw.txt")); }
};

TEST(SharedJournal, TwoFeedsWritingOneJournalAtOnceLoseNoLabel) {
    const QString database = test::freshPgDatabase();
    ASSERT_FALSE(database.isEmpty())
        << "the test PostgreSQL server (scripts/pg-test-server) is not running";
    Station a(database, "A"), b(database, "B");
    ASSERT_TRUE(waitFor(a.feed, a.err, "varnook feed: file scan")) << a.err.toStdString();
    ASSERT_TRUE(waitFor(b.feed, b.err, "varnook feed: file scan")) << b.err.toStdString();
    a.send();
    b.send();
    ASSERT_TRUE(waitFor(a.feed, a.err, "job-000100.pdf: 2 labels")) << a.err.toStdString();
    ASSERT_TRUE(waitFor(b.feed, b.err, "job-000100.pdf: 2 labels")) << b.err.toStdString();
    for (Station* s : {&a, &b}) {
        ::kill(s->feed.processId(), SIGTERM);
        ASSERT_TRUE(s->feed.waitForFinished(60000));
        s->err += QString::fromUtf8(s->feed.readAllStandardError());
        EXPECT_EQ(s->feed.exitCode(), 0) << s->err.toStdString();
        EXPECT_FALSE(s->err.contains("Print journal")) << s->err.toStdString();
    }
    JournalStore store;
    ASSERT_EQ(store.open(JournalPlace{{}, database}), QString());
    std::vector<JournalEntry> all;
    ASSERT_EQ(store.search(JournalQuery{.limit = 0, .oldestFirst = true}, all), QString());
    ASSERT_EQ(all.size(), 400u);
    QSet<QString> parts;
    QSet<qint64> jobs;
    for (const JournalEntry& e : all) {
        parts.insert(e.fields.value(0));
        jobs.insert(e.job);
        EXPECT_EQ(e.program, QStringLiteral("feed"));
    }
    EXPECT_EQ(parts.size(), 400);
    EXPECT_EQ(jobs.size(), 200);
    // Either station's label is found from any station.
    std::vector<JournalEntry> found;
    ASSERT_EQ(store.search(JournalQuery{.text = QStringLiteral("B-117")}, found), QString());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].key, QStringLiteral("PRG117"));
    EXPECT_TRUE(found[0].target.startsWith(b.home.path())) << found[0].target.toStdString();
}

TEST(SharedJournal, AServerThatGoesAwayGetsItsLabelsWhenItIsBack) {
    test::OwnPgServer server;
    ASSERT_TRUE(server.start());
    const QString database = server.connection();
    ASSERT_FALSE(database.isEmpty());
    QStringList told;
    std::mutex toldLock;
    {
        PrintJournal journal(JournalPlace{{}, database});
        journal.setFaultHandler([&](const QString& line) {
            std::lock_guard lock(toldLock);
            told.append(line);
        });
        const auto job = [&journal](int labels) {
            JournalJobInfo info;
            info.program = QStringLiteral("feed");
            info.labelContent = "{}";
            const std::shared_ptr<JobJournal> record = journal.beginJob(info);
            std::vector<JournalLabel> page;
            for (int i = 0; i < labels; ++i) {
                JournalLabel l;
                l.place = i;
                l.fields = {QStringLiteral("Part %1").arg(i)};
                page.push_back(l);
            }
            record->pageDrawn(0, std::move(page));
            record->pageOut(0);
            record->jobEnded(1, {});
        };
        job(3);
        ASSERT_TRUE(journal.flush());
        ASSERT_TRUE(server.down());
        job(4);
        EXPECT_FALSE(journal.flush(3000));
        EXPECT_EQ(journal.keptLabels(), 4);
        {
            std::lock_guard lock(toldLock);
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(told[0].contains("PostgreSQL")) << told[0].toStdString();
            EXPECT_TRUE(told[0].contains("printing goes on")) << told[0].toStdString();
        }
        ASSERT_TRUE(server.up());
        EXPECT_TRUE(journal.flush(20000));
        std::lock_guard lock(toldLock);
        ASSERT_EQ(told.size(), 2) << told.join('\n').toStdString();
    }
    {
        JournalStore store;
        ASSERT_EQ(store.open(JournalPlace{{}, database}), QString());
        std::vector<JournalEntry> all;
        ASSERT_EQ(store.search(JournalQuery{.limit = 0}, all), QString());
        EXPECT_EQ(all.size(), 7u);
    }
}

/// A saw's look-up on a worker, as the feed makes it; its result once it ends, or an empty error
/// and no job when it has not ended within a minute.
ReprintSet lookUp(const JournalPlace& place, const QString& key) {
    QFutureWatcher<ReprintSet> watcher;
    QSignalSpy done(&watcher, &QFutureWatcherBase::finished);
    watcher.setFuture(QtConcurrent::run([place, key] { return lastLabelJobOfKey(place, key); }));
    if (!done.wait(60000)) return {};
    return watcher.result();
}

TEST(SharedJournal, ASawsLookUpDoesNotWaitForAServerThatDoesNotAnswer) {
    // A server that takes the connection and never answers, though the settings would wait ten
    // minutes for it: the look-up gives it two seconds and names the journal as the settings do.
    test::SilentServer server;
    ASSERT_TRUE(server.listening());
    const JournalPlace place{
        {},
        QStringLiteral("host=127.0.0.1 port=%1 dbname=journal user=shop connect_timeout=600")
            .arg(server.port())};
    const ReprintSet set = lookUp(place, QStringLiteral("B600DL"));
    server.close();
    EXPECT_TRUE(set.jobs.empty());
    EXPECT_TRUE(set.error.contains("cannot be opened")) << set.error.toStdString();
    EXPECT_TRUE(set.error.contains(place.name())) << set.error.toStdString();
    EXPECT_FALSE(set.error.contains("statement_timeout")) << set.error.toStdString();
}

TEST(SharedJournal, ASawsLookUpDoesNotWaitForALockedJournal) {
    const QString database = test::freshPgDatabase();
    ASSERT_FALSE(database.isEmpty())
        << "the test PostgreSQL server (scripts/pg-test-server) is not running";
    const JournalPlace place{{}, database};
    {
        JournalStore store;  // the tables
        ASSERT_EQ(store.open(place), QString());
    }
    // Another station holds the labels locked (a long maintenance, a stuck transaction).
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("lock"));
    other.setConnectOptions(database);
    ASSERT_TRUE(other.open());
    {
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN")));
        ASSERT_TRUE(q.exec(QStringLiteral("LOCK TABLE labels IN ACCESS EXCLUSIVE MODE")));
        const ReprintSet set = lookUp(place, QStringLiteral("B600DL"));
        EXPECT_TRUE(set.jobs.empty());
        EXPECT_TRUE(set.error.contains("statement timeout")) << set.error.toStdString();
        EXPECT_TRUE(set.error.contains(place.name())) << set.error.toStdString();
        ASSERT_TRUE(q.exec(QStringLiteral("ROLLBACK")));
    }
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("lock"));
    // Free again: the key is looked up (and is not there).
    EXPECT_EQ(lookUp(place, QStringLiteral("B600DL")).error,
              "No label of key B600DL in the print journal");
}

}  // namespace
}  // namespace varnook
