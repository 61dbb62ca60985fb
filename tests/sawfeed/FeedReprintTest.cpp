// A saw's reprint record: the feed engine turns it into a job of its own whatever the data method,
// and the feed prints the key's last label again from the print journal.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "TestSupport.h"
#include "journal/JournalStore.h"
#include "sawfeed/FeedEngine.h"

namespace varnook {
namespace {

TEST(FeedEngine, AReprintRecordIsAJobOfItsOwn) {
    struct Case {
        int method;
        QString prefix;
        QByteArray bytes;
        QStringList jobs;  // "key K" or "reprint of key K" or "N records"
        int errors;
        int passOver = 0;  // the watched file's shortest record
        QString says{};    // in the error line
    };
    const std::vector<Case> cases{
        {1, "REPRINT", "A1,x,y,z\r\nREPRINT,q0002\r\nA3,x,y,z\r\n", {"reprint of key Q0002"}, 0},
        {1, "REPRINT", "reprint, Q7 \r\n", {"reprint of key Q7"}, 0},
        {2, "REPRINT", "Q1,CAB\r\nREPRINT,Q1\r\n", {"key Q1", "reprint of key Q1"}, 0},
        {3,
         "AGAIN",
         "REPRINT,Q1\r\nAGAIN,Q1\r\n",
         {"key REPRINT", "reprint of key Q1"},
         0},                                            // another prefix
        {2, "", "REPRINT,Q1\r\n", {"key REPRINT"}, 0},  // no prefix: an ordinary record
        {1, "REPRINT", "REPRINT,\r\n", {}, 1, 0, "it names no key to print again"},
        // A short reprint record in a watched file is still a reprint, and an empty one says so.
        {1, "REPRINT", "REPRINT,Q7\r\n", {"reprint of key Q7"}, 0, 10},
        {2, "R", "R,Q7\r\n", {"reprint of key Q7"}, 0, 10},
        {1, "REPRINT", "REPRINT,\r\n", {}, 1, 10, "it names no key to print again"},
        {1,
         "REPRINT",
         "REPRINTED,Q1,x\r\n",
         {},
         0},  // only the prefix and a comma count (joins the page)
    };
    for (const Case& c : cases) {
        FeedEngine e;
        FeedMethod m;
        m.dataMethod = c.method;
        m.dataFieldNumber = 1;
        m.labelsPerPage = 2;
        m.reprintPrefix = c.prefix;
        m.passOverLength = c.passOver;
        e.setMethod(m);
        e.receive(c.bytes, 0);
        QStringList jobs;
        while (e.hasJob()) {
            const FeedJob job = e.takeJob();
            if (job.kind == FeedJob::Kind::Key) jobs.append(FeedEngine::jobText(job));
        }
        EXPECT_EQ(jobs, c.jobs) << c.bytes.toStdString();
        const QStringList errors = e.takeErrors();
        EXPECT_EQ(errors.size(), c.errors) << c.bytes.toStdString();
        if (!c.says.isEmpty()) {
            EXPECT_TRUE(errors.join('\n').contains(c.says)) << errors.join('\n').toStdString();
        }
    }
}

bool waitFor(QProcess& p, QString& err, const QString& text, int ms = 20000) {
    return test::waitForError(p, err, text, ms);
}

TEST(FeedCommand, AReprintRecordPrintsTheKeysLastLabelAsItWasPrinted) {
    test::TempHome home;
    test::writeFeedHome(home, 2);
    const QString watched = home.file("in/saw.txt");
    home.write("QUORLB.INI", "[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=" +
                                 watched.toUtf8() + "\n");
    QProcess feed;
    test::startFeed(feed, home);
    QString err;
    ASSERT_TRUE(waitFor(feed, err, "varnook feed: file scan")) << err.toStdString();
    // The key is the program (key field 1); the reprint follows at once, as the records are queued.
    home.write("in/saw.txt",
               "Q0001,CAB,PRG1,600,400,18,Oak,YN\r\nQ0002,CAB,PRG2,600,400,18,Oak,YN\r\nreprint,"
               "prg2\r\nREPRINT,NOSUCH\r\n");
    ASSERT_TRUE(waitFor(feed, err, "job-000001.pdf: 2 labels")) << err.toStdString();
    ASSERT_TRUE(waitFor(feed, err, "job-000002.pdf: 1 label, 1 page (reprint of key PRG2)"))
        << err.toStdString();
    ASSERT_TRUE(waitFor(feed, err, "NOSUCH")) << err.toStdString();
    ::kill(feed.processId(), SIGTERM);
    ASSERT_TRUE(feed.waitForFinished(30000));
    err += QString::fromUtf8(feed.readAllStandardError());
    EXPECT_EQ(feed.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.contains("No label of key NOSUCH in the print journal")) << err.toStdString();
    const QString again = test::pdfText(home.file("out/job-000002.pdf"));
    EXPECT_TRUE(again.contains("Q0002")) << again.toStdString();
    EXPECT_FALSE(again.contains("Q0001")) << again.toStdString();

    JournalStore store;
    ASSERT_EQ(store.open(JournalPlace{home.file("journal.sqlite"), {}}), QString());
    std::vector<JournalEntry> all;
    ASSERT_EQ(store.search(JournalQuery{.limit = 0, .oldestFirst = true}, all), QString());
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].program, QStringLiteral("feed"));
    EXPECT_EQ(all[0].target, home.file("out/job-000001.pdf"));
    EXPECT_EQ(all[1].fields.value(0), QStringLiteral("Q0002"));
    EXPECT_EQ(all[2].fields, all[1].fields);
    EXPECT_EQ(all[2].reprintOf, all[1].id);
    EXPECT_EQ(all[2].labelFile, all[1].labelFile);
    EXPECT_EQ(all[2].key, QStringLiteral("PRG2"));
    EXPECT_EQ(all[2].target, home.file("out/job-000002.pdf"));
}

TEST(FeedCommand, AReprintWhileTheJournalsServerDoesNotAnswerFailsAndTheFeedGoesOn) {
    // A loopback port that takes connections and never answers: the shared journal is down. The
    // writer gives it the two seconds the settings say (the look-up gives it as much, whatever
    // they say).
    test::SilentServer server;
    ASSERT_TRUE(server.listening());
    test::TempHome home;
    test::writeFeedHome(home, 1);
    const QString watched = home.file("in/saw.txt");
    home.write("QUORLB.INI",
               QStringLiteral("[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=%1\n"
                              "[Journal]\nDatabase=host=127.0.0.1 port=%2 dbname=journal user=shop "
                              "connect_timeout=2\n")
                   .arg(watched)
                   .arg(server.port())
                   .toUtf8());
    QProcess feed;
    test::startFeed(feed, home);
    QString err;
    ASSERT_TRUE(waitFor(feed, err, "varnook feed: file scan")) << err.toStdString();
    // Before the writer has tried the journal: the look-up finds it down, and the record after
    // prints.
    home.write("in/saw.txt", "REPRINT,PRG9\r\nQ0001,CAB,PRG1,600,400,18,Oak,YN\r\n");
    ASSERT_TRUE(waitFor(feed, err, "last Q0001")) << err.toStdString();
    EXPECT_TRUE(err.contains("reprint of key PRG9")) << err.toStdString();
    // Once the writer counts it down, a reprint fails at once with that line.
    ASSERT_TRUE(waitFor(feed, err, "printing goes on", 60000)) << err.toStdString();
    home.write("in/saw.txt", "REPRINT,PRG1\r\nQ0002,CAB,PRG2,600,400,18,Oak,YN\r\n");
    ASSERT_TRUE(waitFor(feed, err, "last Q0002")) << err.toStdString();
    ::kill(feed.processId(), SIGTERM);
    ASSERT_TRUE(feed.waitForFinished(60000));
    server.close();
    err += QString::fromUtf8(feed.readAllStandardError());
    const QStringList lines = err.split('\n');
    const auto lineWith = [&](const QString& a, const QString& b) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QString& l) { return l.contains(a) && l.contains(b); });
    };
    EXPECT_TRUE(lineWith("reprint of key PRG9", "cannot be opened")) << err.toStdString();
    EXPECT_TRUE(lineWith("reprint of key PRG1", "cannot be looked up until it is back"))
        << err.toStdString();
    EXPECT_TRUE(lineWith("1 label, 1 page", "last Q0002")) << err.toStdString();
    // The journal as the settings name it, without what the look-up adds.
    EXPECT_FALSE(err.contains("statement_timeout")) << err.toStdString();
    EXPECT_FALSE(err.contains("tcp_user_timeout")) << err.toStdString();
}

}  // namespace
}  // namespace varnook
