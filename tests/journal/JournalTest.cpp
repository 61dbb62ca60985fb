// The print journal on real SQLite files: what a print records, search, and a journal that cannot
// be written while printing goes on.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <thread>

#include "JournalFixtures.h"
#include "TestSupport.h"
#include "base/ProfileFile.h"
#include "journal/JournalStore.h"
#include "journal/PrintJournal.h"
#include "labeldoc/LabelFile.h"

namespace varnook {
namespace {

/// A home with the example label and the kitchen part list.
struct Shop {
    test::TempHome home;
    Shop() { test::writeKitchenShop(home); }
    QStringList print(const QStringList& output) const {
        return test::printArguments(home, output);
    }
    // This is the file the print program writes for this home, so what a run recorded can be read
    // back through find() or a plain SQLite connection.
    JournalPlace place() const { return JournalPlace{home.file("journal.sqlite"), {}}; }
};

// Opens a store of its own for each call, so the result comes from the journal itself and not from
// anything another store holds. Opening has effects too: it brings a journal of an earlier layout
// to the present one when it can, which the layout tests rely on. If opening fails, the search is
// skipped and the list stays empty. Without an error pointer a failure is recorded against the
// running test, which goes on.
std::vector<JournalEntry> find(const JournalPlace& place, const JournalQuery& query,
                               QString* error = nullptr) {
    JournalStore store;
    std::vector<JournalEntry> entries;
    QString e = store.open(place);
    if (e.isEmpty()) e = store.search(query, entries);
    if (error)
        *error = e;
    else
        EXPECT_EQ(e, QString());
    return entries;
}

// Runs the whole program once, then checks three views of the same journal: the entries a search
// gives, the label content stored for the job, and the raw row counts after a second print.
TEST(Journal, APrintRecordsEveryLabelWithItsRecordAndTheLabelAsPrinted) {
    Shop shop;
    const test::VarnookRun run = test::runVarnook(shop.print({"--pdf", shop.home.file("out.pdf")}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // A limit of 0 lifts the cap on the number of results; the full disk test reads 1000 labels
    // back this way.
    const std::vector<JournalEntry> all = find(shop.place(), JournalQuery{.limit = 0});
    ASSERT_EQ(all.size(), 22u);  // every row of the kitchen list
    // Typed in another letter case than the printed "Door left", so this match also shows that
    // case is ignored.
    const std::vector<JournalEntry> door =
        find(shop.place(), JournalQuery{.text = QStringLiteral("door LEFT")});
    ASSERT_EQ(door.size(), 1u);
    const JournalEntry& e = door.front();
    EXPECT_EQ(e.program, QStringLiteral("print"));
    EXPECT_EQ(e.target, shop.home.file("out.pdf"));
    EXPECT_EQ(e.labelPath, shop.home.file("label.lbl"));
    EXPECT_EQ(e.dataName, QStringLiteral("parts.csv"));
    EXPECT_EQ(e.key, QStringLiteral("B600DL"));
    EXPECT_EQ(e.fields.value(0), QStringLiteral("Door left"));
    EXPECT_EQ(e.fieldNames.value(0), QStringLiteral("Part"));
    EXPECT_EQ(e.page, 1);
    EXPECT_EQ(e.place, 1);
    EXPECT_EQ(e.copies, 1);
    EXPECT_TRUE(e.verify.isEmpty());
    EXPECT_EQ(e.jobStatus, QString());
    EXPECT_FALSE(e.login.isEmpty());
    // The difference is taken without its sign, so a time up to ten minutes off in either
    // direction passes. A local time stored as if it were UTC would be off by whole hours in most
    // time zones and fail here.
    EXPECT_LT(std::abs(e.printed.secsTo(QDateTime::currentDateTimeUtc())), 600);
    // Places and pages as on the sheets: the last label is the 22nd place of the job.
    const int perPage = all.back().place;  // not needed beyond: places count from 1 on every page
    EXPECT_GE(perPage, 1);
    // The label content is kept as the job printed it, once for the job.
    JournalStore store;
    ASSERT_EQ(store.open(shop.place()), QString());
    QByteArray content;
    ASSERT_EQ(store.labelContent(e.labelFile, content), QString());
    const LabelFileResult printed = parseLabelFile(content, QStringLiteral("journal"));
    ASSERT_TRUE(printed.ok()) << printed.error.toStdString();
    // The stored content is compared with the label file read and written out again by
    // labelFileBytes, not with the raw bytes of label.lbl. A change to how labels are serialised
    // therefore changes both sides alike.
    EXPECT_EQ(content, labelFileBytes(readLabelFile(shop.home.file("label.lbl")).document));
    // A second print of the same label stores no second copy of it.
    ASSERT_EQ(test::runVarnook(shop.print({"--pdf", shop.home.file("again.pdf")})).exitCode, 0);
    // Counted on a plain SQLite connection, since a search returns entries and cannot show how
    // many label contents are stored. Two prints of 22 labels must give 44 label rows that share
    // one label_files row.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
    db.setDatabaseName(shop.home.file("journal.sqlite"));
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM label_files")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM labels")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 44);
    // The order matters to Qt: the query and then the handle must let go of the connection before
    // removeDatabase, which otherwise warns that the connection is still in use and leaves queries
    // on it broken.
    q = QSqlQuery();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
}

/// Writes one page of labels, each with the given first field.
void writeLabels(const JournalPlace& place, const QStringList& firstFields,
                 const QString& program = QStringLiteral("print")) {
    // Each call makes a new job, so two calls on an empty journal give jobs 1 and 2. The store is
    // closed on return, and what follows reads a journal nobody here holds open.
    JournalStore store;
    ASSERT_EQ(store.open(place), QString());
    JournalJobInfo job;
    job.program = program;
    job.labelContent = "{}";
    job.fieldNames = {QStringLiteral("Part"), QStringLiteral("Key")};
    // Zero stands for a job not yet in the journal, and writePage puts the new job's number here.
    // The page keeps only pointers to this variable and to job, so both must live until writePage
    // has returned.
    qint64 id = 0;
    JournalPage page;
    page.jobId = &id;
    page.job = &job;
    int place_ = 0;
    for (const QString& text : firstFields) {
        JournalLabel label;
        label.row = place_;
        // The counter moves on here, in the middle of the label: row and place count from 0, while
        // the key and the second field below use the raised value. The first label gets row 0,
        // place 0 and key K1, the second row 1, place 1 and key K2. Every call starts again at K1.
        label.place = place_++;
        label.fields = {text, QStringLiteral("K%1").arg(place_)};
        label.key = QStringLiteral("K%1").arg(place_);
        page.labels.push_back(label);
    }
    ASSERT_EQ(store.writePage(page), QString());
}

/// The search cases, against a journal of either kind.
void expectSearches(const JournalPlace& place) {
    // The texts carry the characters that mean something in SQL strings, in LIKE patterns or in
    // full-text queries: quotes, percent, underscore and backslash. Each of these stands in one
    // text only, so a character taken as a wildcard would find too many labels and show at once.
    const QStringList parts{QStringLiteral("Door left"),     QStringLiteral("O'Brien door"),
                            QStringLiteral("Shelf 50% off"), QStringLiteral("Panel \"A\" top"),
                            QStringLiteral("Back_panel"),    QStringLiteral("Drawer front"),
                            QStringLiteral("Côté gauche"),   QStringLiteral("C:\\cut\\list")};
    writeLabels(place, parts);
    struct Case {
        QString text;
        QStringList found;  // first fields, newest first
    };
    // The expected lists are in order, newest first: "door" gives "O'Brien door", written second,
    // before "Door left", written first. Every word but the last must match whole, so "door le"
    // finds a label and "doo left" does not. The last cases are SQL and full-text query syntax,
    // which must be looked for as plain text and so find nothing.
    const std::vector<Case> cases{
        {"door", {"O'Brien door", "Door left"}},
        {"DOOR LEFT", {"Door left"}},
        {"O'Brien", {"O'Brien door"}},
        {"'", {"O'Brien door"}},
        {"50%", {"Shelf 50% off"}},
        {"%", {"Shelf 50% off"}},
        {"_", {"Back_panel"}},
        {"\\", {"C:\\cut\\list"}},  // the escape character is a character too
        {"t\\l", {}},
        {"cut\\list", {"C:\\cut\\list"}},
        {"\"A\"", {"Panel \"A\" top"}},
        {"\"", {"Panel \"A\" top"}},
        {"dra", {"Drawer front"}},
        {"oor", {}},  // a word is found from its start only
        {"eft", {}},
        {"door le", {"Door left"}},  // whole words but the last
        {"doo left", {}},
        {"cote", {}},  // the text itself must be there: accents count
        {"Côté", {"Côté gauche"}},
        {"' OR '1'='1", {}},
        {"x'); DROP TABLE labels; --", {}},
        {"door*", {}},
        {"NEAR(door left)", {}},
    };
    // Found alike before and after the word index took the labels in.
    for (const bool indexed : {false, true}) {
        // The first pass runs before any indexText call, the second after it. One call with 1000
        // is enough to take in all eight labels. A PostgreSQL journal reports 0 here, yet must
        // answer the second pass just the same.
        if (indexed) {
            JournalStore store;
            ASSERT_EQ(store.open(place), QString());
            int n = 0;
            ASSERT_EQ(store.indexText(1000, &n), QString());
            EXPECT_EQ(n, place.postgres() ? 0 : static_cast<int>(parts.size()));
        }
        // The cases are the same in both passes, so an answer that depends on whether a label has
        // been indexed yet fails in one of them. Comparing the lists checks the order as well as
        // the content.
        for (const Case& c : cases) {
            QStringList found;
            for (const JournalEntry& e : find(place, JournalQuery{.text = c.text}))
                found.append(e.fields.value(0));
            EXPECT_EQ(found, c.found) << c.text.toStdString() << (indexed ? " (indexed)" : "");
        }
    }
    // Keys are bound too, and match whatever their letter case.
    EXPECT_EQ(find(place, JournalQuery{.key = QStringLiteral("k2")}).size(), 1u);
    EXPECT_EQ(find(place, JournalQuery{.key = QStringLiteral("K2' OR '1'='1")}).size(), 0u);
    // All eight labels are still there after the searches above, among them the one whose text
    // tries to drop the table.
    EXPECT_EQ(find(place, JournalQuery{.limit = 0}).size(), parts.size());
}

TEST(Journal, SearchTextsAreTextsNotSql) {
    test::TempHome home;
    expectSearches(JournalPlace{home.file("journal.sqlite"), {}});
}

// The same cases as for the SQLite file, on a database made fresh for this test. An empty name
// means the server could not be reached, and that fails the test instead of skipping it.
TEST(SharedJournal, SearchTextsAreTextsNotSql) {
    const QString database = test::freshPgDatabase();
    ASSERT_FALSE(database.isEmpty())
        << "the test PostgreSQL server (scripts/pg-test-server) is not running";
    expectSearches(JournalPlace{{}, database});
}

// In a new journal ids count from 1: A and B are labels 1 and 2 of job 1, and C is label 3 of job
// 2. The times lie ten minutes to either side of now, so the few moments between writing and
// searching cannot change a count.
TEST(Journal, DateJobAndIdNarrowASearch) {
    test::TempHome home;
    const JournalPlace place{home.file("journal.sqlite"), {}};
    writeLabels(place, {QStringLiteral("A"), QStringLiteral("B")});
    writeLabels(place, {QStringLiteral("C")});
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(find(place, JournalQuery{.job = 2}).size(), 1u);
    EXPECT_EQ(find(place, JournalQuery{.id = 2}).front().fields.value(0), QStringLiteral("B"));
    EXPECT_EQ(find(place, JournalQuery{.from = now.addSecs(-600)}).size(), 3u);
    EXPECT_EQ(find(place, JournalQuery{.from = now.addSecs(600)}).size(), 0u);
    EXPECT_EQ(find(place, JournalQuery{.to = now.addSecs(-600)}).size(), 0u);
    EXPECT_EQ(find(place, JournalQuery{.limit = 2}).size(), 2u);
}

/// A journal as the programs before wrote it (layout 2: labels indexed by job, time and key; 3: by
/// key, the jobs' label ids and times in their rows), with two programs' jobs printing at once
/// (their labels between each other's) and the words of the first three labels indexed.
void writeJournalOfLayout(int layout, const QString& path, const QDateTime& start) {
    // Only the name of the Qt connection; it serves layout 3 as well.
    const QString name = QStringLiteral("layout2");
    {
        // The handle and its query live in this inner block so that both are gone when
        // removeDatabase is called after it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // Layout 2 is always built first, and layout 3 is made from it further down. The value 3
        // for text_indexed says that labels up to id 3 are in the word index, and the trigger
        // reads it so that deleting a later label takes no words out of the index. It must agree
        // with the rows indexed below, because an FTS5 delete for a row that was never indexed can
        // damage the index.
        const QStringList statements{
            "PRAGMA journal_mode=WAL",
            "CREATE TABLE label_files (id INTEGER PRIMARY KEY, digest TEXT NOT NULL UNIQUE, "
            "content BLOB NOT NULL)",
            "CREATE TABLE jobs (id INTEGER PRIMARY KEY, started INTEGER NOT NULL, login TEXT, "
            "station TEXT, program TEXT, target TEXT, label_path TEXT, label_file INTEGER, "
            "data_name TEXT, field_names TEXT, pages_out INTEGER, status TEXT)",
            "CREATE TABLE labels (id INTEGER PRIMARY KEY, job INTEGER NOT NULL, printed INTEGER "
            "NOT NULL, page INTEGER, place INTEGER, copies INTEGER, key TEXT, fields TEXT, verify "
            "TEXT, reprint_of INTEGER)",
            "CREATE INDEX labels_printed ON labels (printed)",
            "CREATE INDEX labels_job ON labels (job)",
            "CREATE INDEX jobs_label_file ON jobs (label_file)",
            "CREATE INDEX labels_key ON labels (key COLLATE NOCASE)",
            "CREATE VIRTUAL TABLE labels_text USING fts5(fields, content='labels', "
            "content_rowid='id', tokenize='unicode61 remove_diacritics 2', detail=none)",
            "CREATE TABLE journal_state (name TEXT PRIMARY KEY, value INTEGER)",
            "INSERT INTO journal_state VALUES ('text_indexed', 3)",
            "CREATE TRIGGER labels_text_remove AFTER DELETE ON labels WHEN old.id <= (SELECT value "
            "FROM journal_state WHERE name = 'text_indexed') BEGIN INSERT INTO "
            "labels_text(labels_text, rowid, fields) VALUES ('delete', old.id, old.fields); END",
            "INSERT INTO label_files VALUES (1, 'x', '{}')",
            "PRAGMA user_version = 2",
        };
        for (const QString& s : statements) ASSERT_TRUE(q.exec(s)) << s.toStdString();
        for (int job : {1, 2})
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO jobs (id, started, program, label_file, "
                                              "field_names, pages_out, status) VALUES (%1, %2, "
                                              "'print', 1, 'Part', 1, '')")
                                   .arg(job)
                                   .arg(start.toMSecsSinceEpoch())));
        // Label i printed i hours after the start; job 2's labels came between job 1's.
        const std::vector<std::pair<int, QString>> labels{
            {1, "Door left"}, {1, "Door right"}, {2, "Shelf"}, {2, "Back"}, {1, "Drawer front"}};
        // Job 1 gets labels 1, 2 and 5 and job 2 gets labels 3 and 4, with keys K1 to K5. Label 1
        // is printed at the start itself and label 5 four hours later.
        for (size_t i = 0; i < labels.size(); ++i) {
            q.prepare(
                "INSERT INTO labels (id, job, printed, page, place, copies, key, fields) VALUES "
                "(?, ?, ?, 1, ?, 1, ?, ?)");
            q.addBindValue(qint64(i + 1));
            q.addBindValue(labels[i].first);
            q.addBindValue(start.addSecs(3600 * qint64(i)).toMSecsSinceEpoch());
            q.addBindValue(int(i + 1));
            q.addBindValue(QStringLiteral("K%1").arg(i + 1));
            q.addBindValue(labels[i].second);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        // Labels 4 and 5, "Back" and "Drawer front", stay out of the index, as text_indexed says.
        // A search must therefore find both words that are indexed and words that are not.
        ASSERT_TRUE(
            q.exec("INSERT INTO labels_text(rowid, fields) SELECT id, fields FROM labels "
                   "WHERE id <= 3"));
        // The update gives job 1 the label range 1 to 5 and job 2 the range 3 to 4. Job 1's range
        // takes in both labels of job 2, so a search that trusted the range alone would return
        // labels of the wrong job.
        if (layout == 3) {
            const QStringList to3{
                "ALTER TABLE jobs ADD COLUMN first_label INTEGER",
                "ALTER TABLE jobs ADD COLUMN last_label INTEGER",
                "ALTER TABLE jobs ADD COLUMN first_printed INTEGER",
                "ALTER TABLE jobs ADD COLUMN last_printed INTEGER",
                "UPDATE jobs SET (first_label, last_label, first_printed, last_printed) = (SELECT "
                "MIN(id), MAX(id), MIN(printed), MAX(printed) FROM labels WHERE labels.job = "
                "jobs.id)",
                "DROP INDEX labels_job",
                "DROP INDEX labels_printed",
                "CREATE INDEX jobs_last_printed ON jobs (last_printed, first_label)",
                "CREATE INDEX jobs_first_printed ON jobs (first_printed, last_label)",
                "PRAGMA user_version = 3",
            };
            for (const QString& s : to3) ASSERT_TRUE(q.exec(s)) << s.toStdString();
        }
    }
    QSqlDatabase::removeDatabase(name);
}

QStringList firstFields(const std::vector<JournalEntry>& entries) {
    QStringList texts;
    for (const JournalEntry& e : entries) texts.append(e.fields.value(0));
    return texts;
}

/// What a search of that journal finds, whatever its layout; newer: labels written since, newest
/// first, that hold "door".
void expectLayoutBeforeFinds(const JournalPlace& place, const QDateTime& start,
                             const QStringList& newer = {}) {
    const auto found = [&](const JournalQuery& query) { return firstFields(find(place, query)); };
    EXPECT_EQ(found(JournalQuery{.job = 1}),
              QStringList({"Drawer front", "Door right", "Door left"}));
    EXPECT_EQ(found(JournalQuery{.job = 2}), QStringList({"Back", "Shelf"}));
    // The start of the span counts and its end does not. Labels were printed at 0, 1, 2, 3 and 4
    // hours; from hour 1 up to hour 4 gives those at 1, 2 and 3, and leaves out "Drawer front" at
    // exactly 4.
    EXPECT_EQ(found(JournalQuery{.from = start.addSecs(3600), .to = start.addSecs(4 * 3600)}),
              QStringList({"Back", "Shelf", "Door right"}));
    EXPECT_EQ(found(JournalQuery{.job = 1, .from = start.addSecs(3600)}),
              QStringList({"Drawer front", "Door right"}));
    // The last label of the old journal was printed four hours after the start, so only labels
    // written since can be found from hour five on.
    EXPECT_EQ(found(JournalQuery{.from = start.addSecs(5 * 3600)}), newer);
    EXPECT_EQ(found(JournalQuery{.key = QStringLiteral("k4")}), QStringList({"Back"}));
    EXPECT_EQ(found(JournalQuery{.key = QStringLiteral("k2")}), QStringList({"Door right"}));
    EXPECT_EQ(found(JournalQuery{.text = QStringLiteral("door")}),
              newer + QStringList({"Door right", "Door left"}));
    // This label was not in the word index when the journal was made, unlike the two old "door"
    // labels above.
    EXPECT_EQ(found(JournalQuery{.text = QStringLiteral("drawer")}), QStringList({"Drawer front"}));
}

// Gives the layout number, -1 if the file cannot be opened or read, or -2 if the number and the
// label indexes disagree. For example, a file marked 4 that still has labels_key counts one index
// where none is expected and gives -2. A test that compares with 2, 3 or 4 so checks the indexes
// too.
int userVersion(const QString& path) {
    const QString name = QStringLiteral("version");
    int version = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Read-only and without a JournalStore, because opening a store may change the very layout
        // that is being asked for.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA user_version")) && q.next())
                version = q.value(0).toInt();
            // Layout 2 indexes the labels three ways, 3 by key, 4 not at all.
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name IN "
                                      "('labels_job', 'labels_printed', 'labels_key')")) &&
                q.next() &&
                q.value(0).toInt() != (version == 2   ? 3
                                       : version == 3 ? 1
                                                      : 0))
                version = -2;  // its indexes do not go with its layout
        }
    }
    QSqlDatabase::removeDatabase(name);
    return version;
}

TEST(Journal, AJournalOfTheLayoutBeforeIsChangedInPlaceAndFindsWhatItHeld) {
    for (int layout : {2, 3}) {
        SCOPED_TRACE(layout);
        test::TempHome home;
        const QString path = home.file("journal.sqlite");
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-3);
        writeJournalOfLayout(layout, path, start);
        // Must come before the first find(), which opens the journal and thereby changes its
        // layout.
        ASSERT_EQ(userVersion(path), layout);
        const JournalPlace place{path, {}};
        expectLayoutBeforeFinds(place, start);
        EXPECT_EQ(userVersion(path), 4);
        // Written on in its new layout: a new job, and the jobs written before are found as
        // before.
        writeLabels(place, {QStringLiteral("Door top")});
        // The journal already holds jobs 1 and 2, so the new one gets number 3. Its label is
        // printed now, about three days after the old start, which is why it comes first in the
        // searches that follow.
        EXPECT_EQ(firstFields(find(place, JournalQuery{.job = 3})), QStringList({"Door top"}));
        expectLayoutBeforeFinds(place, start, {"Door top"});
    }
}

TEST(Journal, AJournalOfTheLayoutBeforeThatAnotherProgramWritesIsSearchedAsItIs) {
    test::TempHome home;
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-3);
    for (int layout : {2, 3}) {
        SCOPED_TRACE(layout);
        const QString path = home.file(QStringLiteral("journal%1.sqlite").arg(layout));
        writeJournalOfLayout(layout, path, start);
        const QString name = QStringLiteral("writer");
        {
            // Another program in the middle of writing: the layout cannot change now.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            // Takes SQLite's write lock at once. The file is in WAL mode, so others can still read
            // it while nobody else can write. The searches must then work on the old layout
            // without waiting for the change to succeed.
            ASSERT_TRUE(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
            expectLayoutBeforeFinds(JournalPlace{path, {}}, start);
            // Nothing was written in this transaction; ending it only gives the lock back, so that
            // the next find() can change the layout.
            EXPECT_TRUE(q.exec(QStringLiteral("ROLLBACK")));
        }
        QSqlDatabase::removeDatabase(name);
        EXPECT_EQ(userVersion(path), layout);
        expectLayoutBeforeFinds(JournalPlace{path, {}}, start);  // and now it can
        EXPECT_EQ(userVersion(path), 4);
    }
}

// Follows keys through the three states a search must cover: none indexed, only some indexed, and
// all indexed and then pruned with their labels.
TEST(Journal, AKeyIsFoundBeforeAndAfterItsLabelIsIndexedAndGoesWithIt) {
    test::TempHome home;
    const JournalPlace place{home.file("journal.sqlite"), {}};
    writeLabels(place, {QStringLiteral("A"), QStringLiteral("B")});  // keys K1, K2
    const auto ofKey = [&](const char* key) {
        return firstFields(find(place, JournalQuery{.key = QString::fromLatin1(key)}));
    };
    EXPECT_EQ(ofKey("k2"), QStringList({"B"}));
    {
        JournalStore store;
        ASSERT_EQ(store.open(place), QString());
        int indexed = 0;
        ASSERT_EQ(store.indexText(1, &indexed), QString());  // K1 indexed, K2 not yet
        ASSERT_EQ(indexed, 1);
    }
    EXPECT_EQ(ofKey("k1"), QStringList({"A"}));
    EXPECT_EQ(ofKey("K2"), QStringList({"B"}));
    writeLabels(place, {QStringLiteral("C")});  // K1 again
    // Label 1 with key K1 is indexed and label 3 with the same key is not, so the answer has to
    // join both sources and still be newest first.
    EXPECT_EQ(ofKey("k1"), QStringList({"C", "A"}));
    {
        JournalStore store;
        ASSERT_EQ(store.open(place), QString());
        // Brings the index up to date before pruning, so that the removal below concerns the keys
        // of all three labels and not just that of the first.
        store.catchUpText();
        int removed = 0;
        // The cut-off lies a day ahead, so all three labels count as old although they were
        // written a moment ago.
        ASSERT_EQ(store.prune(QDateTime::currentDateTimeUtc().addDays(1), 100, &removed),
                  QString());
        ASSERT_EQ(removed, 3);
    }
    EXPECT_EQ(ofKey("k1"), QStringList());
    const QString name = QStringLiteral("keys");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(place.sqlitePath);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // Looked up in the table itself: once the labels are gone, a search that finds nothing
        // does not tell whether their keys were left behind.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM label_keys")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);  // the keys went with their labels
    }
    QSqlDatabase::removeDatabase(name);
}

TEST(Journal, AJournalThatAProgramOfTheLayoutBeforeWroteOnKeepsNoKeyOfALabelItPruned) {
    test::TempHome home;
    const JournalPlace place{home.file("journal.sqlite"), {}};
    writeLabels(place, {QStringLiteral("A"), QStringLiteral("B")});  // keys K1, K2
    {
        JournalStore store;
        ASSERT_EQ(store.open(place), QString());
        store.catchUpText();
    }
    const QString name = QStringLiteral("before");
    // Counts the keys whose label no longer exists. It uses the connection registered under this
    // name, so it can be called only between addDatabase and removeDatabase below. Its query ends
    // on return and holds no read open while find() changes the journal.
    const auto orphans = [&] {
        QSqlDatabase db = QSqlDatabase::database(name);
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM label_keys WHERE id NOT IN "
                                          "(SELECT id FROM labels)")) &&
                    q.next());
        return q.value(0).toInt();
    };
    {
        // A program of layout 2 opened it (its trigger knows no label_keys) and pruned label 1.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(place.sqlitePath);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // The order makes the case: the trigger is replaced before the label is deleted, so the
        // delete takes out the label's words but leaves its row in label_keys. The version set
        // back to 2 makes the journal look like one of the earlier layout when it is next opened.
        for (const char* s :
             {"DROP TRIGGER labels_text_remove",
              "CREATE TRIGGER labels_text_remove AFTER DELETE ON labels WHEN old.id <= (SELECT "
              "value FROM journal_state WHERE name = 'text_indexed') BEGIN INSERT INTO "
              "labels_text(labels_text, rowid, fields) VALUES ('delete', old.id, old.fields); END",
              "PRAGMA user_version = 2", "DELETE FROM labels WHERE id = 1"})
            ASSERT_TRUE(q.exec(QString::fromLatin1(s))) << s;
        // Confirms that the stray key really is there; without it the check for 0 below would
        // prove nothing.
        ASSERT_EQ(orphans(), 1);
        // This search opens the journal, and by the time it returns the stray key must be gone
        // while the key of the remaining label is still found.
        const std::vector<JournalEntry> k2 = find(place, JournalQuery{.key = QStringLiteral("k2")});
        EXPECT_EQ(firstFields(k2), QStringList({"B"}));
        EXPECT_EQ(orphans(), 0);
    }
    QSqlDatabase::removeDatabase(name);
}

// Two stores stand for two programs on one file. Their pages alternate, so the ids and times of
// either job enclose some of the other's, and neither a range of ids nor a span of time is enough
// to tell them apart.
TEST(Journal, JobsOfTwoProgramsWritingAtOnceAreFoundApart) {
    test::TempHome home;
    const JournalPlace place{home.file("journal.sqlite"), {}};
    JournalStore a, b;
    ASSERT_EQ(a.open(place), QString());
    ASSERT_EQ(b.open(place), QString());
    JournalJobInfo job;
    job.labelContent = "{}";
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
    qint64 idA = 0, idB = 0;
    // Pages of the two jobs in turn, an hour apart.
    for (int p = 0; p < 6; ++p) {
        JournalPage page;
        // Even pages go to A and odd ones to B. The ids start at 0 and are filled in by the first
        // page of each job; later pages pass the same variable and so join the job already begun.
        page.jobId = p % 2 == 0 ? &idA : &idB;
        page.job = &job;
        page.printed = start.addSecs(3600 * p);
        for (int m = 0; m < 3; ++m) {
            JournalLabel l;
            l.place = m;
            l.fields = {
                QStringLiteral("%1 page %2 label %3").arg(p % 2 == 0 ? "A" : "B").arg(p).arg(m)};
            page.labels.push_back(l);
        }
        ASSERT_EQ((p % 2 == 0 ? a : b).writePage(page), QString());
    }
    const auto found = [&](const JournalQuery& query) {
        QStringList texts = firstFields(find(place, query));
        // The three labels of a page share one print time, so the texts are sorted and the test
        // depends on which labels are found, not on their order.
        texts.sort();
        return texts;
    };
    EXPECT_EQ(found(JournalQuery{.job = idA}),
              QStringList({"A page 0 label 0", "A page 0 label 1", "A page 0 label 2",
                           "A page 2 label 0", "A page 2 label 1", "A page 2 label 2",
                           "A page 4 label 0", "A page 4 label 1", "A page 4 label 2"}));
    EXPECT_EQ(found(JournalQuery{.job = idB}).size(), 9);
    // From hour 1 up to but not including hour 3 leaves page 1, which is B's, and page 2, which is
    // A's.
    EXPECT_EQ(found(JournalQuery{.from = start.addSecs(3600), .to = start.addSecs(3 * 3600)}),
              QStringList({"A page 2 label 0", "A page 2 label 1", "A page 2 label 2",
                           "B page 1 label 0", "B page 1 label 1", "B page 1 label 2"}));
    // B's pages were printed at hours 1, 3 and 5. Only the first two lie before hour 4, and with
    // three labels each they give 6.
    EXPECT_EQ(found(JournalQuery{.job = idB, .to = start.addSecs(3600 * 4)}).size(), 6);
}

/// A job of pages labels a page, journalled through the writer.
void journalJob(PrintJournal& journal, int pages, int perPage) {
    JournalJobInfo info;
    info.program = QStringLiteral("feed");
    info.labelContent = "{}";
    const std::shared_ptr<JobJournal> job = journal.beginJob(info);
    for (int p = 0; p < pages; ++p) {
        std::vector<JournalLabel> labels;
        for (int m = 0; m < perPage; ++m) {
            JournalLabel l;
            l.page = p;
            l.place = m;
            l.fields = {QStringLiteral("Part %1-%2").arg(p).arg(m)};
            labels.push_back(l);
        }
        // Drawing a page only hands its labels over; pageOut says that the page has gone out, and
        // only then may they be recorded. The labels are moved, so the vector must not be used
        // afterwards.
        job->pageDrawn(p, std::move(labels));
        job->pageOut(p);
    }
    // Ends the job with an empty status. A job that never gets this call is found with the status
    // "printing".
    job->jobEnded(pages, {});
}

/// Labels of a page, each with its first field.
std::vector<JournalLabel> pageLabels(int page, const QStringList& parts) {
    std::vector<JournalLabel> labels;
    for (const QString& part : parts) {
        JournalLabel l;
        l.page = page;
        // The size before the label is added, so places run 0, 1, 2 within the page.
        l.place = static_cast<int>(labels.size());
        l.fields = {part};
        labels.push_back(l);
    }
    return labels;
}

TEST(Journal, AJobAndALookUpThatOutliveTheirJournalLoseNoLabelAlreadyOut) {
    Shop shop;
    test::FaultLog log;
    // Held by pointer so that the journal can be destroyed in mid-test while its jobs and its wait
    // function live on. The log is declared before it because the handler points into the log and
    // is called from the writer thread.
    auto journal = std::make_unique<PrintJournal>(shop.place());
    journal->setFaultHandler(log.handler());
    JournalJobInfo info;
    info.program = QStringLiteral("feed");
    info.labelContent = "{}";
    // A job with a page out and one drawn, and a job that ended.
    const std::shared_ptr<JobJournal> going = journal->beginJob(info);
    going->pageDrawn(0, pageLabels(0, {"Out 1", "Out 2", "Out 3"}));
    going->pageOut(0);
    going->pageDrawn(1, pageLabels(1, {"Later 1", "Later 2"}));
    const std::shared_ptr<JobJournal> done = journal->beginJob(info);
    done->pageDrawn(0, pageLabels(0, {"Done 1", "Done 2"}));
    done->pageOut(0);
    done->jobEnded(1, {});
    // A look-up on another thread waits on the journal while it closes and after.
    const std::function<bool(int)> written = journal->labelsWritten();
    std::atomic<bool> stop{false};
    std::atomic<int> waits{0};
    std::thread lookUp([&] {
        while (!stop) {
            written(20);
            ++waits;
        }
    });
    // Replaced by a journal on the same place, as new settings would.
    journal = std::make_unique<PrintJournal>(shop.place());
    // Read once the old journal is gone, so two more waits counted after this show that the
    // look-up thread keeps going against a closed journal.
    const int waitsAtClose = waits;
    // The job goes on after its journal has closed: nothing breaks, and the close said what is
    // not recorded.
    going->pageOut(1);
    going->jobEnded(2, {});
    EXPECT_TRUE(written(60000));  // at once: the journal has closed
    while (waits < waitsAtClose + 2) QThread::yieldCurrentThread();  // it went on waiting
    // The thread is joined before the next ASSERT, since returning from the test with it still
    // running would end the whole program.
    stop = true;
    lookUp.join();
    const QStringList told = log.lines();
    // The page reported out after the close and the end of the job add no lines of their own; the
    // one line told at the close covers them.
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    EXPECT_TRUE(told[0].contains("closed while a job was still printing")) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(shop.place().sqlitePath)) << told[0].toStdString();

    ASSERT_TRUE(journal->flush());
    std::vector<JournalEntry> all =
        find(shop.place(), JournalQuery{.limit = 0, .oldestFirst = true});
    // An ended job has an empty status, so its labels read "Done 1|" with nothing after the bar.
    // "Later 1" and "Later 2" must be missing, because their page was still only drawn when the
    // journal closed.
    QStringList parts;
    for (const JournalEntry& e : all) parts.append(e.fields.value(0) + "|" + e.jobStatus);
    // The ended job's first; the page out of the other as a job cut short.
    EXPECT_EQ(parts, QStringList({"Done 1|", "Done 2|", "Out 1|printing", "Out 2|printing",
                                  "Out 3|printing"}));
    // The new journal records as the old one did.
    journalJob(*journal, 1, 2);
    ASSERT_TRUE(journal->flush());
    // Five labels from the old journal and one page of two from the new one.
    EXPECT_EQ(find(shop.place(), JournalQuery{.limit = 0}).size(), 7u);
}

// Runs the same course for each fault: labels are kept while it lasts, one line tells of it, more
// labels are taken in, and after the repair all are written and one line says so.
TEST(Journal, AJournalThatCannotBeWrittenKeepsItsLabelsUntilItIsBack) {
    // Each fault, then what puts it right; the labels journalled meanwhile are all written after.
    struct Fault {
        const char* name;
        std::function<void(const QString&path)> cause, mend;
        const char* says;
    };
    // Declared outside the faults because one function takes the lock and another gives it back,
    // and the connection has to stay open between the two.
    QSqlDatabase locker;
    std::unique_ptr<test::SmallDisk> disk;
    const std::vector<Fault> faults{
        {"corrupt",
         [](const QString& path) {
             // Eight kilobytes that do not begin with SQLite's header. The repair moves the file
             // aside, which leaves the path free for the journal to be made anew.
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(8192, 'x'));
         },
         [](const QString& path) { QFile::rename(path, path + ".broken"); }, "not a database"},
        {"a folder", [](const QString& path) { QDir().mkpath(path); },
         [](const QString& path) { QDir(path).removeRecursively(); }, "is a folder"},
        {"locked",
         [&locker](const QString& path) {
             {
                 // The tables are made first, so that the insert below has a jobs table to write
                 // to and the journal later meets a lock, not a missing file.
                 JournalStore made;
                 ASSERT_EQ(made.open(JournalPlace{path, {}}), QString());
             }
             locker =
                 QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
             locker.setDatabaseName(path);
             ASSERT_TRUE(locker.open());
             QSqlQuery(locker).exec(QStringLiteral("BEGIN EXCLUSIVE"));
             // Never committed: the rollback in the repair drops this row, and only the lock
             // matters meanwhile.
             QSqlQuery(locker).exec(QStringLiteral("INSERT INTO jobs (started) VALUES (0)"));
         },
         [&locker](const QString&) {
             // The rollback frees the file for the journal's writer. The handle is then closed and
             // cleared before the name is removed, so that Qt finds the connection unused.
             QSqlQuery(locker).exec(QStringLiteral("ROLLBACK"));
             locker.close();
             locker = QSqlDatabase();
             QSqlDatabase::removeDatabase(QStringLiteral("locker"));
         },
         "locked"},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        test::TempHome home;
        const QString path = home.file("journal.sqlite");
        // The fault is there before the journal is made, so not even its first attempt to write
        // can succeed.
        fault.cause(path);
        test::FaultLog log;
        {
            PrintJournal journal(JournalPlace{path, {}});
            journal.setFaultHandler(log.handler());
            journalJob(journal, 3, 4);
            // The flush gives up and returns false while the fault lasts. None of the 3 pages of 4
            // labels has been written, so exactly 12 are still kept.
            EXPECT_FALSE(journal.flush(2000));
            EXPECT_EQ(journal.keptLabels(), 12);
            {
                const QStringList told = log.lines();
                // However often writing is tried during the flush, the fault is told once. The
                // line must name the journal and the cause, and say that printing is not held up.
                ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
                EXPECT_TRUE(told[0].contains(path)) << told[0].toStdString();
                EXPECT_TRUE(told[0].contains(QLatin1String(fault.says))) << told[0].toStdString();
                EXPECT_TRUE(told[0].contains(QLatin1String("printing goes on")))
                    << told[0].toStdString();
            }
            journalJob(journal, 1, 2);  // more while it is out: told no second time
            // Mended while the journal is alive: the same object has to notice that it can write
            // again, without being made anew.
            fault.mend(path);
            EXPECT_TRUE(journal.flush(10000));
            EXPECT_EQ(journal.keptLabels(), 0);
            const QStringList told = log.lines();
            ASSERT_EQ(told.size(), 2) << told.join('\n').toStdString();
            EXPECT_TRUE(told[1].contains(QLatin1String("written again")));
        }
        // 12 labels from before the second job and 2 from it, read after the journal has closed.
        // The exact count shows that none was lost and none written twice by a repeated attempt.
        EXPECT_EQ(find(JournalPlace{path, {}}, JournalQuery{.limit = 0}).size(), 14u);
    }
}

TEST(Journal, AFullDiskKeepsTheLabelsUntilThereIsRoom) {
    test::SmallDisk disk(8192);
    if (!disk.mounted()) GTEST_SKIP() << "needs root to mount a small disk";
    const QString path = disk.path() + "journal.sqlite";
    {
        // The tables are made while there is room, so that the shortage strikes when labels are
        // written and not when the file is created.
        JournalStore made;
        ASSERT_EQ(made.open(JournalPlace{path, {}}), QString());
    }
    test::FaultLog log;
    // Declared after the disk and the log and so destroyed before them: its thread may still call
    // the handler, and its file lies on that disk.
    PrintJournal journal(JournalPlace{path, {}});
    journal.setFaultHandler(log.handler());
    disk.fill();
    journalJob(journal, 20, 50);
    EXPECT_FALSE(journal.flush(2000));
    // Only more than 0, as some pages may still find room before the disk refuses the rest. The
    // exact figure is checked at the end, where 20 pages of 50 labels must give 1000.
    EXPECT_GT(journal.keptLabels(), 0);
    {
        const QStringList told = log.lines();
        ASSERT_GE(told.size(), 1);
        EXPECT_TRUE(told[0].contains(path)) << told[0].toStdString();
    }
    disk.unfill();
    EXPECT_TRUE(journal.flush(10000));
    EXPECT_EQ(find(JournalPlace{path, {}}, JournalQuery{.limit = 0}).size(), 1000u);
}

TEST(Journal, AReadOnlyDiskKeepsTheLabelsUntilItIsWritableAgain) {
    test::SmallDisk disk(8192);
    if (!disk.mounted()) GTEST_SKIP() << "needs root to mount a small disk";
    const QString path = disk.path() + "journal.sqlite";
    {
        JournalStore made;
        ASSERT_EQ(made.open(JournalPlace{path, {}}), QString());
    }
    // Gives true only if the mount command ended in time with exit code 0, so a remount that
    // failed stops the test instead of letting it run on the wrong kind of disk.
    const auto remount = [&disk](const char* how) {
        QProcess mount;
        mount.start("mount", {"-o", QStringLiteral("remount,%1").arg(how), disk.path()});
        return mount.waitForFinished(20000) && mount.exitCode() == 0;
    };
    // Done after the tables were made, which needs a writable disk, and before the journal opens
    // the file.
    ASSERT_TRUE(remount("ro"));
    test::FaultLog log;
    {
        PrintJournal journal(JournalPlace{path, {}});
        journal.setFaultHandler(log.handler());
        journalJob(journal, 2, 5);
        EXPECT_FALSE(journal.flush(2000));
        EXPECT_EQ(journal.keptLabels(), 10);
        {
            const QStringList told = log.lines();
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(told[0].contains(path)) << told[0].toStdString();
        }
        // The journal is still alive here and has to take up writing on its own; all 10 kept
        // labels must then reach the file.
        ASSERT_TRUE(remount("rw"));
        EXPECT_TRUE(journal.flush(10000));
    }
    EXPECT_EQ(find(JournalPlace{path, {}}, JournalQuery{.limit = 0}).size(), 10u);
}

TEST(Journal, PrintingGoesOnWhenTheJournalIsBroken) {
    Shop shop;
    shop.home.write("journal.sqlite", QByteArray(4096, 'x'));
    const test::VarnookRun run = test::runVarnook(shop.print({"--pdf", shop.home.file("out.pdf")}));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(shop.home.file("out.pdf")));
    // The output may hold other lines, so only those about the journal are counted: one that names
    // the file when the fault is met, and one that gives the number of labels not recorded.
    const QStringList lines =
        run.err.split('\n', Qt::SkipEmptyParts).filter(QStringLiteral("Print journal"));
    ASSERT_EQ(lines.size(), 2) << run.err.toStdString();
    EXPECT_TRUE(lines[0].contains(shop.home.file("journal.sqlite"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QLatin1String("22 labels could not be recorded")))
        << lines[1].toStdString();
    // The user's file is left as it was.
    EXPECT_EQ(shop.home.read("journal.sqlite"), QByteArray(4096, 'x'));
}

TEST(SharedJournal, APasswordInTheSettingsIsRefusedAndNeverShown) {
    const QString database = test::freshPgDatabase();
    ASSERT_FALSE(database.isEmpty())
        << "the test PostgreSQL server (scripts/pg-test-server) is not running";
    // Takes the text after the first "host=" up to the next space: from "host=/tmp/pg dbname=x" it
    // gives "/tmp/pg". The URI forms below need the host by itself.
    QString host = database.section(QStringLiteral("host="), 1).section(QLatin1Char(' '), 0, 0);
    // The server takes any password from this user: without the refusal every one of these would be
    // used.
    const QStringList connections{
        database + " password=Secret1",
        database + " password = 'Sec ret1'",
        "postgresql://varnook:Secret1@/journal?host=" + host,
        "postgresql:///journal?host=" + host + "&password=Secret1",
    };
    // The four connections put the password in each place it can stand: as a plain setting, as a
    // quoted one with spaces around the sign, before the host in a URI, and among the URI's
    // parameters.
    for (const QString& connection : connections) {
        SCOPED_TRACE(connection.toStdString());
        const JournalPlace place{{}, connection};
        EXPECT_TRUE(place.holdsPassword());
        EXPECT_FALSE(place.name().contains(QLatin1String("Secret1"))) << place.name().toStdString();
        Shop shop;
        shop.home.write("QUORLB.INI", "[Journal]\nDatabase=" + connection.toUtf8() + "\n");
        const test::VarnookRun run =
            test::runVarnook(shop.print({"--pdf", shop.home.file("out.pdf")}));
        // A refused connection costs only the journal; the print itself still succeeds and its PDF
        // is written.
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(QFile::exists(shop.home.file("out.pdf")));
        // Looks for the end of the password only, because one of the passwords has a space in it
        // and the full word would not match there.
        EXPECT_FALSE(run.err.contains(QLatin1String("ret1"))) << run.err.toStdString();
        const QStringList lines =
            run.err.split('\n', Qt::SkipEmptyParts).filter(QStringLiteral("Print journal"));
        ASSERT_GE(lines.size(), 1) << run.err.toStdString();
        EXPECT_TRUE(lines[0].contains(QLatin1String("~/.pgpass"))) << lines[0].toStdString();
    }
    // The other side of the rule: a connection without a password must not be refused, nor a URI
    // that gives only a user name.
    EXPECT_FALSE((JournalPlace{{}, database}).holdsPassword());
    EXPECT_FALSE((JournalPlace{{}, "postgresql://varnook@/journal?host=" + host}).holdsPassword());
}

TEST(Journal, ARetentionThatCannotBeReadPrunesNothing) {
    struct Case {
        QByteArray ini;
        int days;
    };
    // Without the setting, 365 days apply, and spaces around a number are ignored. Anything that
    // is not a plain number from 0 up gives 0, which keeps all labels: "3650 days" is not read as
    // 3650, so a slip in the file cannot delete labels.
    const std::vector<Case> cases{
        {"", 365},
        {"[Journal]\nRetentionDays=30\n", 30},
        {"[Journal]\nRetentionDays= 12 \n", 12},
        {"[Journal]\nRetentionDays=0\n", 0},
        {"[Journal]\nRetentionDays=3650 days\n", 0},
        {"[Journal]\nRetentionDays=-5\n", 0},
        {"[Journal]\nRetentionDays=never\n", 0},
    };
    for (const Case& c : cases) {
        test::TempHome home;
        home.write("QUORLB.INI", c.ini);
        EXPECT_EQ(readJournalSettings(ProfileFile(home.file("QUORLB.INI"))).retentionDays, c.days)
            << c.ini.toStdString();
    }
}

TEST(Journal, OldLabelsArePruned) {
    test::TempHome home;
    const JournalPlace place{home.file("journal.sqlite"), {}};
    {
        JournalStore store;
        ASSERT_EQ(store.open(place), QString());
        JournalJobInfo job;
        job.labelContent = "{}";
        job.started = QDateTime::currentDateTimeUtc().addDays(-400);
        // Each label is written with an id of 0 and so becomes a job of its own, with its print
        // time set back by its age. With 365 days kept, the ages 400 and 366 are just past the
        // limit or well past it, and 10 is inside.
        for (int age : {400, 366, 10}) {
            qint64 id = 0;
            JournalPage page;
            page.jobId = &id;
            page.job = &job;
            page.printed = QDateTime::currentDateTimeUtc().addDays(-age);
            JournalLabel label;
            label.fields = {QStringLiteral("Part aged %1").arg(age)};
            page.labels.push_back(label);
            ASSERT_EQ(store.writePage(page), QString());
        }
        int indexed = 0;
        // Indexed before the pruning, so that the pruning has words to take out of the index as
        // well as rows out of the table.
        ASSERT_EQ(store.indexText(100, &indexed), QString());  // their words go with them
        ASSERT_EQ(indexed, 3);
    }
    {
        PrintJournal journal(place, 365);
        // Asked for before the new job is journalled. Flushing and then leaving the block closes
        // the journal, so the search below sees the result of both.
        journal.pruneNow();
        journalJob(journal, 1, 1);
        EXPECT_TRUE(journal.flush());
    }
    QStringList left;
    for (const JournalEntry& e : find(place, JournalQuery{.limit = 0}))
        left.append(e.fields.value(0));
    // Newest first: the label written just now by journalJob, page 0 and place 0, and then the one
    // aged 10 days.
    EXPECT_EQ(left, QStringList({"Part 0-0", "Part aged 10"}));
    // Their words went with them.
    EXPECT_TRUE(find(place, JournalQuery{.text = QStringLiteral("aged 400")}).empty());
}

}  // namespace
}  // namespace varnook
