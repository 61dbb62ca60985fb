// A program killed (SIGKILL) while it prints: its journal opens, and every label whose job was done
// (its output in place and reported) is in it.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include "TestSupport.h"
#include "journal/JournalStore.h"

namespace varnook {
namespace {

/// The journal file opens and SQLite finds nothing wrong in it.
void expectSound(const QString& path) {
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("ok"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

/// Whether the journal holds a label yet, read without writing anything: a JournalStore opened
/// while the program still makes the journal's tables would make them too, and the two writers'
/// locks would hold the program's first labels back.
bool holdsALabel(const QString& path) {
    bool found = false;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            found = q.exec(QStringLiteral("SELECT 1 FROM labels LIMIT 1")) && q.next();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return found;
}

std::vector<JournalEntry> journalOf(const QString& path) {
    JournalStore store;
    std::vector<JournalEntry> all;
    EXPECT_EQ(store.open(JournalPlace{path, {}}), QString());
    EXPECT_EQ(store.search(JournalQuery{.limit = 0, .oldestFirst = true}, all), QString());
    return all;
}

TEST(JournalKill, AKilledFeedLeavesEveryReportedJobInItsJournal) {
    test::TempHome home;
    test::writeFeedHome(home, 2);
    home.write("QUORLB.INI", "[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=" +
                                 home.file("in/saw.txt").toUtf8() + "\n");
    QByteArray records;
    for (int i = 1; i <= 2000; ++i)
        records += QStringLiteral("Q%1,CAB,PRG%1,600,400,18,Oak,YN\r\n").arg(i).toUtf8();
    QProcess feed;
    test::startFeed(feed, home);
    QString err;
    const auto waitFor = [&](const QString& text) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000 && !err.contains(text) && feed.state() != QProcess::NotRunning)
            if (feed.waitForReadyRead(20)) err += QString::fromUtf8(feed.readAllStandardError());
        return err.contains(text);
    };
    ASSERT_TRUE(waitFor("varnook feed: file scan")) << err.toStdString();
    home.write("in/saw.txt", records);
    ASSERT_TRUE(waitFor("job-000040.pdf")) << err.toStdString();
    ::kill(feed.processId(), SIGKILL);
    ASSERT_TRUE(feed.waitForFinished(20000));
    err += QString::fromUtf8(feed.readAllStandardError());
    EXPECT_LT(err.count(QStringLiteral("2 labels, 1 page")), 1000)
        << "the kill came after the last job";

    expectSound(home.file("journal.sqlite"));
    QSet<QString> journalled;
    for (const JournalEntry& e : journalOf(home.file("journal.sqlite"))) {
        journalled.insert(QFileInfo(e.target).fileName() + " " + e.fields.value(0));
        // Only what went out: a job's labels are written once its PDF is in place.
        EXPECT_TRUE(QFileInfo::exists(e.target)) << e.target.toStdString();
        EXPECT_EQ(e.jobStatus, QString());
    }
    // Every job reported done: its two labels.
    static const QRegularExpression done(
        QStringLiteral("^(job-\\d+\\.pdf): 2 labels, 1 page \\(2 records, last Q(\\d+),"),
        QRegularExpression::MultilineOption);
    int reported = 0;
    for (const auto& m : done.globalMatch(err)) {
        const int last = m.captured(2).toInt();
        EXPECT_TRUE(journalled.contains(m.captured(1) + QStringLiteral(" Q%1").arg(last - 1)))
            << m.captured(0).toStdString();
        EXPECT_TRUE(journalled.contains(m.captured(1) + QStringLiteral(" Q%1").arg(last)))
            << m.captured(0).toStdString();
        ++reported;
    }
    EXPECT_GE(reported, 40);
}

TEST(JournalKill, AKilledLongPrintLeavesAJournalThatOpensWithItsJobUnfinished) {
    test::TempHome home;
    QFile label(test::examplesDir() + "labels/CABINET PARTS.LBL");
    ASSERT_TRUE(label.open(QIODevice::ReadOnly));
    home.write("label.lbl", label.readAll());
    // Long enough that the job is still running when its first labels are in the journal, also on a
    // busy machine (where the journal's thread may be slow to get its turn).
    constexpr int kRows = 300000;
    QByteArray parts;
    for (int i = 1; i <= kRows; ++i)
        parts += QStringLiteral("Part %1,Cabinet %2,PRG%1,700,500,19,Oak,L1\n")
                     .arg(i)
                     .arg(i / 12)
                     .toUtf8();
    home.write("parts.csv", parts);
    QProcess print;
    print.start(QStringLiteral(VARNOOK_BINARY),
                {"print", "--home", home.path(), "--label", home.file("label.lbl"), "--data",
                 home.file("parts.csv"), "--pdf", home.file("out.pdf")});
    ASSERT_TRUE(print.waitForStarted());
    // Killed once the first labels are written, well before the job's end.
    QElapsedTimer t;
    t.start();
    size_t written = 0;
    while (t.elapsed() < 60000 && print.state() != QProcess::NotRunning) {
        if (QFile::exists(home.file("journal.sqlite")) &&
            holdsALabel(home.file("journal.sqlite"))) {
            written = 1;
            break;
        }
        QThread::msleep(20);
    }
    ASSERT_EQ(written, 1u) << "no labels were written while the job ran";
    ::kill(print.processId(), SIGKILL);
    ASSERT_TRUE(print.waitForFinished(20000));
    ASSERT_EQ(print.exitStatus(), QProcess::CrashExit) << "the job ended before the kill";
    EXPECT_FALSE(QFile::exists(home.file("out.pdf")));

    expectSound(home.file("journal.sqlite"));
    const std::vector<JournalEntry> all = journalOf(home.file("journal.sqlite"));
    ASSERT_GE(all.size(), 1u);
    EXPECT_LT(all.size(), static_cast<size_t>(kRows));
    for (size_t i = 0; i < all.size(); i += 997) {
        EXPECT_EQ(all[i].jobStatus, QStringLiteral("printing"));  // never told it completed
        EXPECT_EQ(all[i].fields.value(0), QStringLiteral("Part %1").arg(i + 1));
    }
}

}  // namespace
}  // namespace varnook
