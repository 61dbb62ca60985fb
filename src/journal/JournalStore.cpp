#include "journal/JournalStore.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QVariant>
#include <algorithm>
#include <array>
#include <atomic>
#include <optional>

#include "journal/PgConnection.h"

namespace varnook {

namespace {

constexpr QChar kFieldSeparator(0x1F);
constexpr char kFieldSeparatorByte = 0x1F;
/// How long a PostgreSQL server may take to answer a connection.
constexpr int kConnectTimeoutSeconds = 10;
/// The SQLite journal's layout (PRAGMA user_version): 2 indexes the text after the rows are
/// written; 3 keeps each job's label ids and print times in its row instead of indexing the
/// labels by job and time; 4 indexes the keys with the text (label_keys).
constexpr int kSchemaVersion = 4;
/// Labels in one INSERT at most: a page of labels goes in one statement.
constexpr int kRowsPerInsert = 32;
/// Pages of the write-ahead log (4 KB each) that are merged into the file while a job is being
/// written; below it, the log is merged when the writer is idle (mergeLog).
constexpr int kBusyLogPages = 16384;

std::atomic<int> connectionCount{0};

QString sqlError(const QSqlError& error) {
    QString text = error.databaseText().trimmed();
    if (text.isEmpty()) text = error.driverText().trimmed();
    if (text.isEmpty()) text = error.text().trimmed();
    return text.simplified();
}

/// A LIKE pattern that finds text anywhere, its wildcards and the escape taken literally.
QString likeAnywhere(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

qint64 msOf(const QDateTime& time) {
    return time.toMSecsSinceEpoch();
}

/// A label given without its fields takes them, and its key, from the job's table.
const PartTable* tableOf(const JournalJobInfo& job, const JournalLabel& label) {
    const PartTable* table = job.table.get();
    return label.fields.isEmpty() && table && label.row >= 0 && label.row < table->rowCount()
               ? table
               : nullptr;
}

QString labelKey(const JournalJobInfo& job, const JournalLabel& label) {
    const PartTable* table = tableOf(job, label);
    if (!table) return label.key;
    return job.keyField > 0 ? table->field(label.row, job.keyField).trimmed() : QString();
}

QStringList labelFields(const JournalJobInfo& job, const JournalLabel& label) {
    const PartTable* table = tableOf(job, label);
    return table ? table->fields(label.row) : label.fields;
}

/// The journal id the label prints again, if it is a reprint.
std::optional<qint64> reprintOf(const JournalJobInfo& job, const JournalLabel& label) {
    const size_t row = static_cast<size_t>(label.row);
    if (label.row >= 0 && row < job.originals.size()) return job.originals[row];
    return std::nullopt;
}

}  // namespace

namespace {

// A password in the connection string: "password=..." (also in a URI's query) or a URI's
// "user:secret@".
const QRegularExpression& passwordKeyword() {
    static const QRegularExpression re(QStringLiteral(R"((password\s*=\s*)('[^']*'|[^\s&]+))"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}
const QRegularExpression& passwordInUri() {
    static const QRegularExpression re(
        QStringLiteral(R"(^(\s*postgres(?:ql)?://[^:@/?]*:)([^@/?]*)@)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

}  // namespace

bool JournalPlace::holdsPassword() const {
    return postgres() &&
           (connection.contains(passwordKeyword()) || connection.contains(passwordInUri()));
}

QString JournalPlace::name() const {
    if (!postgres()) return sqlitePath;
    QString shown = connection;
    shown.replace(passwordKeyword(), QStringLiteral("\\1***"));
    shown.replace(passwordInUri(), QStringLiteral("\\1***@"));
    return QStringLiteral("PostgreSQL \"%1\"").arg(shown);
}

QString journalFieldText(const QStringList& fields) {
    return fields.join(kFieldSeparator);
}

QStringList journalFields(const QString& text) {
    if (text.isEmpty()) return {};
    return text.split(kFieldSeparator);
}

namespace {

/// The words of a search text: its runs of letters and digits.
QStringList textWords(const QString& text) {
    QStringList words;
    QString word;
    const auto endWord = [&] {
        if (!word.isEmpty()) words.append(word);
        word.clear();
    };
    for (QChar c : text) {
        if (c.isLetterOrNumber() || c.isMark())
            word += c;
        else
            endWord();
    }
    endWord();
    return words;
}

}  // namespace

QString journalTextQuery(const QString& text) {
    QStringList words = textWords(text);
    for (QString& word : words) word = QLatin1Char('"') + word + QLatin1Char('"');
    // The last word may be cut short (typed so far); a prefix of a word every label has
    // ("Cabinet"*) reads the whole index, so the words before it are whole.
    if (!words.isEmpty()) words.last() += QLatin1Char('*');
    return words.join(QLatin1Char(' '));
}

JournalStore::JournalStore()
    : connectionName_(QStringLiteral("varnook-journal-%1").arg(connectionCount.fetch_add(1))) {}

JournalStore::~JournalStore() {
    close();
}

bool JournalStore::isOpen() const {
    return QSqlDatabase::contains(connectionName_) &&
           QSqlDatabase::database(connectionName_, false).isOpen();
}

void JournalStore::close() {
    insertLabel_.reset();
    finalizeStatements();  // the driver cannot close a connection with statements left
    sqlite_ = nullptr;
    rangesInJobs_ = false;
    keysInTable_ = false;
    if (!QSqlDatabase::contains(connectionName_)) return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

QString JournalStore::fail(const QString& what) const {
    // SQLite gives its -wal and -shm files the journal's permissions: mending the journal alone is
    // not enough.
    if (!place_.postgres() &&
        what.contains(QLatin1String("readonly database"), Qt::CaseInsensitive))
        return QStringLiteral(
                   "Print journal %1: %2; it and its -wal and -shm files beside it must be "
                   "writable")
            .arg(place_.name(), what);
    return QStringLiteral("Print journal %1: %2").arg(place_.name(), what);
}

QString JournalStore::open(const JournalPlace& place) {
    close();
    place_ = place;
    const QString error = connect();
    if (!error.isEmpty()) close();
    return error;
}

QString JournalStore::connect() {
    const JournalPlace& place = place_;
    const QString driver = place.postgres() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
    if (!QSqlDatabase::isDriverAvailable(driver))
        return fail(QStringLiteral("Qt's %1 driver is not installed (Debian: %2)")
                        .arg(driver, place.postgres() ? QStringLiteral("libqt6sql6-psql")
                                                      : QStringLiteral("libqt6sql6-sqlite")));
    if (!place.postgres() && QFileInfo(place.sqlitePath).isDir())
        return fail(QStringLiteral("is a folder, not a journal file"));
    // A password kept in the settings file is readable by everyone who can read that file.
    if (place.holdsPassword())
        return fail(QStringLiteral(
            "Database= in the settings file holds a password, which is not used: put it in "
            "~/.pgpass or PGPASSWORD and take it out of Database="));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, connectionName_);
        if (place.postgres()) {
            // The whole libpq connection string: the driver adds its options after its own (none).
            // A server that takes the connection and never answers would hold the caller for ever
            // (a search, a reprint at the saw): it counts as down after a while, unless told
            // otherwise.
            QString why;
            QString options = pgKeywordString(place.connection, &why);  // the driver takes no URL
            if (!why.isEmpty()) return fail(why);
            if (!options.contains(QLatin1String("connect_timeout"), Qt::CaseInsensitive))
                options += QStringLiteral(" connect_timeout=%1").arg(kConnectTimeoutSeconds);
            db.setConnectOptions(options);
        } else {
            db.setDatabaseName(place.sqlitePath);
            // Another writer holding the file is waited for briefly, then the rows are kept.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=250"));
        }
        if (!db.open())
            return fail(QStringLiteral("cannot be opened (%1)").arg(sqlError(db.lastError())));
        if (place.postgres()) {
            // "already exists, skipping" and the like are not for the user's terminal.
            QSqlQuery(db).exec(QStringLiteral("SET client_min_messages TO warning"));
        } else {
            QSqlQuery q(db);
            // WAL: readers never stop the writer, and a killed program leaves every committed page.
            if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next())
                return fail(QStringLiteral("cannot be used (%1)").arg(sqlError(q.lastError())));
            q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
            // Labels go in straight through the driver's connection: binding each value through a
            // QVariant took as long as SQLite's own work.
            const QVariant handle = db.driver()->handle();
            if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
                sqlite_ = *static_cast<sqlite3* const*>(handle.constData());
            if (!sqlite_) return fail(QStringLiteral("cannot be used (no SQLite connection)"));
            // Merging the log every 1,000 pages took an eighth of the writer's time during a job.
            sqlite3_wal_autocheckpoint(sqlite_, kBusyLogPages);
            q.exec(QStringLiteral("PRAGMA journal_size_limit=%1").arg(8 << 20));
        }
    }
    return makeSchema();
}

sqlite3_stmt* JournalStore::statement(const QByteArray& sql) {
    for (const auto& [text, st] : statements_)
        if (text == sql) return st;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(sqlite_, sql.constData(), static_cast<int>(sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return nullptr;
    }
    statements_.emplace_back(sql, st);
    return st;
}

void JournalStore::finalizeStatements() {
    for (const auto& [text, st] : statements_) sqlite3_finalize(st);
    statements_.clear();
}

QString JournalStore::makeSchema() {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    const bool pg = place_.postgres();
    const QString id = pg ? QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                          : QStringLiteral("INTEGER PRIMARY KEY");
    const QString blob = pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    const QString integer = pg ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER");
    // SQLite: a job's labels, and when they were printed, in its row (its labels follow each
    // other but where another program wrote at the same time), so the labels need no index by
    // job or time.
    const QString jobRanges =
        pg ? QString()
           : QStringLiteral(
                 ", first_label INTEGER, last_label INTEGER, first_printed INTEGER, last_printed "
                 "INTEGER");
    QStringList statements{
        QStringLiteral("CREATE TABLE IF NOT EXISTS label_files (id %1, digest TEXT NOT NULL "
                       "UNIQUE, content %2 NOT NULL)")
            .arg(id, blob),
        QStringLiteral("CREATE TABLE IF NOT EXISTS jobs (id %1, started %2 NOT NULL, login TEXT, "
                       "station TEXT, program TEXT, "
                       "target TEXT, label_path TEXT, label_file %2, data_name TEXT, field_names "
                       "TEXT, pages_out %2, status TEXT%3)")
            .arg(id, integer, jobRanges),
        QStringLiteral("CREATE TABLE IF NOT EXISTS labels (id %1, job %2 NOT NULL, printed %2 NOT "
                       "NULL, page %2, place %2, "
                       "copies %2, key TEXT, fields TEXT, verify TEXT, reprint_of %2)")
            .arg(id, integer),
        QStringLiteral("CREATE INDEX IF NOT EXISTS jobs_label_file ON jobs (label_file)"),
    };
    if (pg) {
        statements
            << QStringLiteral("CREATE INDEX IF NOT EXISTS labels_printed ON labels (printed)")
            << QStringLiteral("CREATE INDEX IF NOT EXISTS labels_job ON labels (job)")
            << QStringLiteral("CREATE INDEX IF NOT EXISTS labels_key ON labels (lower(key))");
    } else {
        statements
            // The keys of the labels indexed so far (text_indexed), added with their words.
            << QStringLiteral("DROP INDEX IF EXISTS labels_key")
            << QStringLiteral(
                   "CREATE TABLE IF NOT EXISTS label_keys (key TEXT NOT NULL COLLATE NOCASE, id "
                   "INTEGER NOT NULL, PRIMARY KEY (key, id)) WITHOUT ROWID")
            // The first label printed at or after a time, the last before it (date searches).
            << QStringLiteral(
                   "CREATE INDEX IF NOT EXISTS jobs_last_printed ON jobs (last_printed, "
                   "first_label)")
            << QStringLiteral(
                   "CREATE INDEX IF NOT EXISTS jobs_first_printed ON jobs (first_printed, "
                   "last_label)")
            // Words of the fields, for search. Rows are indexed after they are written, in
            // the background (indexText): indexing as they are written took four fifths of
            // a row's time. text_indexed is the last row indexed; a search reads the rows
            // after it directly.
            << QStringLiteral(
                   "CREATE VIRTUAL TABLE IF NOT EXISTS labels_text USING fts5(fields, "
                   "content='labels', "
                   "content_rowid='id', tokenize='unicode61 remove_diacritics 2', detail=none)")
            << QStringLiteral(
                   "CREATE TABLE IF NOT EXISTS journal_state (name TEXT PRIMARY KEY, value "
                   "INTEGER)")
            << QStringLiteral("INSERT OR IGNORE INTO journal_state VALUES ('text_indexed', 0)")
            << QStringLiteral("DROP TRIGGER IF EXISTS labels_text_remove")
            << QStringLiteral(
                   "CREATE TRIGGER labels_text_remove AFTER DELETE ON labels "
                   "WHEN old.id <= (SELECT value FROM journal_state WHERE name = 'text_indexed') "
                   "BEGIN "
                   "INSERT INTO labels_text(labels_text, rowid, fields) VALUES ('delete', old.id, "
                   "old.fields); DELETE FROM label_keys WHERE key = old.key AND id = old.id; END");
    }
    QSqlQuery q(db);
    // A journal made by this version is used as it is: opening it to read writes nothing.
    int version = 0;
    if (!pg && q.exec(QStringLiteral("PRAGMA user_version")) && q.next())
        version = q.value(0).toInt();
    q.finish();
    if (!pg && version == kSchemaVersion) {
        rangesInJobs_ = keysInTable_ = true;
        return {};
    }
    // The layout before, when it cannot be changed now (a journal only to be read, or another
    // program writing): it works as it is, and is changed when it is next opened to write.
    const auto asBefore = [&](const QString& error) {
        if (pg || (version != 2 && version != 3)) return error;
        rangesInJobs_ = version == 3;
        return QString();
    };
    if (!db.transaction())
        return asBefore(
            fail(QStringLiteral("cannot be written (%1)").arg(sqlError(db.lastError()))));
    // Two stations starting at once must not both create the tables.
    if (pg && !q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7346101)"))) {
        const QString why = sqlError(q.lastError());
        db.rollback();
        return fail(QStringLiteral("cannot be used (%1)").arg(why));
    }
    // Made by another station already: its tables are not touched again, since even a CREATE ... IF
    // NOT EXISTS takes locks that deadlock with that station's inserts.
    if (pg && q.exec(QStringLiteral("SELECT to_regclass('labels_key') IS NOT NULL")) && q.next() &&
        q.value(0).toBool())
        statements.clear();
    if (!pg &&
        q.exec(QStringLiteral(
            "SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = 'labels_text_add'")) &&
        q.next()) {
        q.finish();
        // A journal that indexed its rows as they were written: every row is indexed.
        statements << QStringLiteral("DROP TRIGGER labels_text_add")
                   << QStringLiteral(
                          "UPDATE journal_state SET value = (SELECT COALESCE(MAX(id), 0) FROM "
                          "labels) WHERE name = 'text_indexed'");
    }
    q.finish();
    if (!pg) {
        const QString why = migrate(q, version);
        if (!why.isEmpty()) {
            q.finish();
            db.rollback();
            return asBefore(fail(QStringLiteral("cannot be used (%1)").arg(why)));
        }
    }
    for (const QString& statement : statements) {
        if (!q.exec(statement)) {
            const QString why = sqlError(q.lastError());
            db.rollback();
            return asBefore(fail(QStringLiteral("cannot be used (%1)").arg(why)));
        }
    }
    // The keys of the labels indexed before, from a layout that indexed them as written; keys of
    // labels that a program of that layout pruned go.
    if (!pg && version < 4 &&
        (!q.exec(QStringLiteral("INSERT OR IGNORE INTO label_keys (key, id) SELECT key, id FROM "
                                "labels WHERE id <= (SELECT value FROM journal_state WHERE name = "
                                "'text_indexed') AND key IS NOT NULL AND key <> ''")) ||
         !q.exec(QStringLiteral("DELETE FROM label_keys WHERE NOT EXISTS (SELECT 1 FROM labels "
                                "WHERE labels.id = label_keys.id)")))) {
        const QString why = sqlError(q.lastError());
        db.rollback();
        return asBefore(fail(QStringLiteral("cannot be used (%1)").arg(why)));
    }
    if (!pg && !q.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion))) {
        const QString why = sqlError(q.lastError());
        db.rollback();
        return asBefore(fail(QStringLiteral("cannot be used (%1)").arg(why)));
    }
    if (!db.commit()) {
        const QString why = sqlError(db.lastError());
        db.rollback();
        return asBefore(fail(QStringLiteral("cannot be written (%1)").arg(why)));
    }
    rangesInJobs_ = keysInTable_ = !pg;
    return {};
}

QString JournalStore::migrate(QSqlQuery& q, int version) {
    // A new journal: the tables are made as they are now.
    if (!q.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = "
                               "'jobs'")) ||
        !q.next()) {
        q.finish();
        return {};
    }
    q.finish();
    // Layout 3 and later keep the jobs' ranges.
    if (version >= 3) return {};
    QStringList columns;
    if (!q.exec(QStringLiteral("PRAGMA table_info(jobs)"))) return sqlError(q.lastError());
    while (q.next()) columns << q.value(1).toString();
    q.finish();
    QStringList steps;
    for (const char* column : {"first_label", "last_label", "first_printed", "last_printed"})
        if (!columns.contains(QLatin1String(column)))
            steps << QStringLiteral("ALTER TABLE jobs ADD COLUMN %1 INTEGER")
                         .arg(QLatin1String(column));
    // Every job's range again: a program of the layout before may have written since.
    steps << QStringLiteral("CREATE INDEX IF NOT EXISTS labels_job ON labels (job)")
          << QStringLiteral(
                 "UPDATE jobs SET (first_label, last_label, first_printed, last_printed) = (SELECT "
                 "MIN(id), MAX(id), MIN(printed), MAX(printed) FROM labels WHERE labels.job = "
                 "jobs.id)")
          << QStringLiteral("DROP INDEX labels_job")
          << QStringLiteral("DROP INDEX IF EXISTS labels_printed");
    for (const QString& step : steps)
        if (!q.exec(step)) return sqlError(q.lastError());
    q.finish();
    return {};
}

QString JournalStore::beginWrite(QSqlDatabase& db) {
    if (!isOpen()) return fail(QStringLiteral("is not open"));
    db = QSqlDatabase::database(connectionName_, false);
    if (!db.transaction())
        return fail(QStringLiteral("cannot be written (%1)").arg(sqlError(db.lastError())));
    unmerged_ = true;
    return {};
}

QString JournalStore::writePage(JournalPage& page) {
    std::vector<JournalPage*> one{&page};
    return writePages(one);
}

QString JournalStore::writePages(const std::vector<JournalPage*>& pages) {
    QSqlDatabase db;
    if (QString error = beginWrite(db); !error.isEmpty()) return error;
    QSqlQuery q(db);
    const auto failed = [&](QSqlQuery& query) {
        const QString why = sqlError(query.lastError());
        query.finish();
        db.rollback();
        return fail(QStringLiteral("cannot be written (%1)").arg(why));
    };
    // Job rows made in this transaction: their ids are the jobs' only once it is committed.
    std::vector<std::pair<qint64*, qint64>> made;
    std::vector<qint64> jobIds;
    jobIds.reserve(pages.size());
    for (JournalPage* page : pages) {
        qint64 jobId = *page->jobId;
        for (const auto& [of, id] : made)
            if (of == page->jobId) jobId = id;
        if (jobId == 0) {
            const JournalJobInfo& job = *page->job;
            const QString digest = QString::fromLatin1(
                QCryptographicHash::hash(job.labelContent, QCryptographicHash::Sha256).toHex());
            q.prepare(
                QStringLiteral("INSERT INTO label_files (digest, content) VALUES (?, ?) ON "
                               "CONFLICT (digest) DO NOTHING"));
            q.addBindValue(digest);
            q.addBindValue(job.labelContent);
            if (!q.exec()) return failed(q);
            q.prepare(QStringLiteral("SELECT id FROM label_files WHERE digest = ?"));
            q.addBindValue(digest);
            if (!q.exec() || !q.next()) return failed(q);
            const qint64 labelFile = q.value(0).toLongLong();
            // "printing" until the job's end says how it went: a job cut short by a kill keeps it.
            q.prepare(
                QStringLiteral("INSERT INTO jobs (started, login, station, program, target, "
                               "label_path, label_file, data_name, "
                               "field_names, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "'printing') RETURNING id"));
            q.addBindValue(msOf(job.started));
            q.addBindValue(job.login);
            q.addBindValue(job.station);
            q.addBindValue(job.program);
            q.addBindValue(job.target);
            q.addBindValue(job.labelPath);
            q.addBindValue(labelFile);
            q.addBindValue(job.dataName);
            q.addBindValue(journalFieldText(job.fieldNames));
            if (!q.exec() || !q.next()) return failed(q);
            jobId = q.value(0).toLongLong();
            q.finish();  // RETURNING runs until it is reset
            made.emplace_back(page->jobId, jobId);
        }
        jobIds.push_back(jobId);
    }
    if (sqlite_) {
        QString why;
        if (!insertSqliteLabels(pages, jobIds, why)) {
            db.rollback();
            return fail(QStringLiteral("cannot be written (%1)").arg(why));
        }
    } else {
        if (!insertLabel_) {
            insertLabel_ = std::make_unique<QSqlQuery>(db);
            insertLabel_->prepare(
                QStringLiteral("INSERT INTO labels (job, printed, page, place, copies, key, "
                               "fields, reprint_of, verify) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        }
        QSqlQuery& insert = *insertLabel_;
        for (size_t i = 0; i < pages.size(); ++i) {
            const JournalPage* page = pages[i];
            const qint64 printed = msOf(page->printed);
            for (const JournalLabel& label : page->labels) {
                const std::optional<qint64> original = reprintOf(*page->job, label);
                insert.bindValue(0, jobIds[i]);
                insert.bindValue(1, printed);
                insert.bindValue(2, label.page + 1);
                insert.bindValue(3, label.place + 1);
                insert.bindValue(4, label.copies);
                insert.bindValue(5, labelKey(*page->job, label));
                insert.bindValue(6, journalFieldText(labelFields(*page->job, label)));
                insert.bindValue(
                    7, original ? QVariant(*original) : QVariant(QMetaType(QMetaType::LongLong)));
                insert.bindValue(8, label.verify);
                if (!insert.exec()) return failed(insert);
            }
            insert.finish();  // kept prepared, but done: the commit needs no statement running
        }
    }
    if (!db.commit()) {
        const QString why = sqlError(db.lastError());
        db.rollback();
        return fail(QStringLiteral("cannot be written (%1)").arg(why));
    }
    for (const auto& [of, id] : made) *of = id;
    return {};
}

namespace {

/// "INSERT INTO labels ... VALUES (...), (...)" for rows labels.
QByteArray insertLabelsSql(int rows) {
    QByteArray sql =
        "INSERT INTO labels (job, printed, page, place, copies, key, fields, reprint_of, verify) "
        "VALUES ";
    for (int r = 0; r < rows; ++r) sql += r == 0 ? "(?,?,?,?,?,?,?,?,?)" : ",(?,?,?,?,?,?,?,?,?)";
    return sql;
}

/// A text bound as SQLite text (UTF-8), a null one as NULL, as the driver binds them.
void bindText(sqlite3_stmt* st, int at, const QString& text, QByteArray& bytes) {
    if (text.isNull()) {
        sqlite3_bind_null(st, at);
        return;
    }
    bytes = text.toUtf8();
    sqlite3_bind_text(st, at, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_STATIC);
}

}  // namespace

bool JournalStore::insertSqliteLabels(const std::vector<JournalPage*>& pages,
                                      const std::vector<qint64>& jobIds, QString& why) {
    // Each job's labels and print times, for its row.
    struct Range {
        qint64 job, firstLabel, lastLabel, firstPrinted, lastPrinted;
    };
    std::vector<Range> ranges;
    std::array<QByteArray, kRowsPerInsert * 3> texts;  // kept until the statement has run
    const auto failed = [&](sqlite3_stmt* st) {
        why = QString::fromUtf8(sqlite3_errmsg(sqlite_));
        if (st) sqlite3_reset(st);
        return false;
    };
    for (size_t i = 0; i < pages.size(); ++i) {
        const JournalPage& page = *pages[i];
        const JournalJobInfo& job = *page.job;
        const qint64 printed = msOf(page.printed);
        const size_t count = page.labels.size();
        for (size_t start = 0; start < count; start += kRowsPerInsert) {
            const int rows = static_cast<int>(std::min<size_t>(kRowsPerInsert, count - start));
            sqlite3_stmt* st = statement(insertLabelsSql(rows));
            if (!st) return failed(nullptr);
            for (int r = 0; r < rows; ++r) {
                const JournalLabel& label = page.labels[start + static_cast<size_t>(r)];
                const int at = r * 9;
                sqlite3_bind_int64(st, at + 1, jobIds[i]);
                sqlite3_bind_int64(st, at + 2, printed);
                sqlite3_bind_int(st, at + 3, label.page + 1);
                sqlite3_bind_int(st, at + 4, label.place + 1);
                sqlite3_bind_int(st, at + 5, label.copies);
                bindText(st, at + 6, labelKey(job, label), texts[r * 3]);
                // The table's own UTF-8, joined as journalFieldText joins them.
                QByteArray& bytes = texts[r * 3 + 1];
                const PartTable* table = tableOf(job, label);
                if (table) bytes = table->joinedFields(label.row, kFieldSeparatorByte);
                if (table && QByteArrayView(bytes).isValidUtf8())
                    sqlite3_bind_text(st, at + 7, bytes.constData(), static_cast<int>(bytes.size()),
                                      SQLITE_STATIC);
                else
                    bindText(st, at + 7, journalFieldText(labelFields(job, label)), bytes);
                if (const std::optional<qint64> original = reprintOf(job, label))
                    sqlite3_bind_int64(st, at + 8, *original);
                else
                    sqlite3_bind_null(st, at + 8);
                bindText(st, at + 9, label.verify, texts[r * 3 + 2]);
            }
            if (sqlite3_step(st) != SQLITE_DONE) return failed(st);
            sqlite3_reset(st);
            // The rows of one statement take the ids after the last one (the journal is locked
            // for writing meanwhile).
            const qint64 last = sqlite3_last_insert_rowid(sqlite_);
            const qint64 first = last - rows + 1;
            auto range = std::find_if(ranges.begin(), ranges.end(),
                                      [&](const Range& r) { return r.job == jobIds[i]; });
            if (range == ranges.end())
                ranges.push_back(Range{jobIds[i], first, last, printed, printed});
            else
                *range =
                    Range{range->job, std::min(range->firstLabel, first),
                          std::max(range->lastLabel, last), std::min(range->firstPrinted, printed),
                          std::max(range->lastPrinted, printed)};
        }
    }
    if (!rangesInJobs_) return true;
    sqlite3_stmt* st = statement(
        "UPDATE jobs SET first_label = MIN(COALESCE(first_label, ?1), ?1), last_label = "
        "MAX(COALESCE(last_label, ?2), ?2), first_printed = MIN(COALESCE(first_printed, ?3), ?3), "
        "last_printed = MAX(COALESCE(last_printed, ?4), ?4) WHERE id = ?5");
    if (!st) return failed(nullptr);
    for (const Range& range : ranges) {
        sqlite3_bind_int64(st, 1, range.firstLabel);
        sqlite3_bind_int64(st, 2, range.lastLabel);
        sqlite3_bind_int64(st, 3, range.firstPrinted);
        sqlite3_bind_int64(st, 4, range.lastPrinted);
        sqlite3_bind_int64(st, 5, range.job);
        if (sqlite3_step(st) != SQLITE_DONE) return failed(st);
        sqlite3_reset(st);
    }
    return true;
}

void JournalStore::mergeLog() {
    if (!sqlite_ || !unmerged_) return;
    unmerged_ = false;
    sqlite3_wal_checkpoint_v2(sqlite_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

QString JournalStore::inTransaction(const QString& doing,
                                    const std::function<bool(QSqlQuery&)>& body) {
    QSqlDatabase db;
    if (QString error = beginWrite(db); !error.isEmpty()) return error;
    QSqlQuery q(db);
    if (!body(q)) {
        const QString why = sqlError(q.lastError());
        q.finish();  // a statement still running would keep the rollback from ending the
                     // transaction
        db.rollback();
        return fail(QStringLiteral("cannot be %1 (%2)").arg(doing, why));
    }
    q.finish();
    if (!db.commit())
        return fail(QStringLiteral("cannot be %1 (%2)").arg(doing, sqlError(db.lastError())));
    return {};
}

QString JournalStore::indexText(int batch, int* indexed) {
    if (indexed) *indexed = 0;
    if (place_.postgres()) return {};
    int n = 0;
    const QString error = inTransaction(QStringLiteral("indexed"), [&](QSqlQuery& q) {
        if (!q.exec(
                QStringLiteral("SELECT value FROM journal_state WHERE name = 'text_indexed'")) ||
            !q.next())
            return false;
        const qint64 from = q.value(0).toLongLong();
        q.finish();
        q.prepare(
            QStringLiteral("SELECT MAX(id), COUNT(*) FROM (SELECT id FROM labels WHERE id > ? "
                           "ORDER BY id LIMIT ?)"));
        q.addBindValue(from);
        q.addBindValue(batch);
        if (!q.exec() || !q.next()) return false;
        const qint64 to = q.value(0).toLongLong();
        n = q.value(1).toInt();
        q.finish();
        if (n == 0) return true;
        q.prepare(
            QStringLiteral("INSERT INTO labels_text(rowid, fields) SELECT id, fields FROM labels "
                           "WHERE id > ? AND id <= ?"));
        q.addBindValue(from);
        q.addBindValue(to);
        if (!q.exec()) return false;
        if (keysInTable_) {
            q.prepare(
                QStringLiteral("INSERT OR IGNORE INTO label_keys (key, id) SELECT key, id FROM "
                               "labels WHERE id > ? "
                               "AND id <= ? AND key IS NOT NULL AND key <> ''"));
            q.addBindValue(from);
            q.addBindValue(to);
            if (!q.exec()) return false;
        }
        q.prepare(QStringLiteral("UPDATE journal_state SET value = ? WHERE name = 'text_indexed'"));
        q.addBindValue(to);
        return q.exec();
    });
    if (error.isEmpty() && indexed) *indexed = n;
    return error;
}

void JournalStore::catchUpText() {
    for (int n = 1; n > 0;)
        if (!indexText(20000, &n).isEmpty()) return;
}

QString JournalStore::endJob(qint64 jobId, int pagesOut, const QString& status) {
    if (!isOpen()) return fail(QStringLiteral("is not open"));
    unmerged_ = true;
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    q.prepare(QStringLiteral("UPDATE jobs SET pages_out = ?, status = ? WHERE id = ?"));
    q.addBindValue(pagesOut);
    q.addBindValue(status);
    q.addBindValue(jobId);
    if (!q.exec())
        return fail(QStringLiteral("cannot be written (%1)").arg(sqlError(q.lastError())));
    return {};
}

QString JournalStore::prune(const QDateTime& cutoff, int batch, int* removed) {
    if (removed) *removed = 0;
    int n = 0;
    const QString error = inTransaction(QStringLiteral("pruned"), [&](QSqlQuery& q) {
        if (rangesInJobs_) {
            q.prepare(QStringLiteral(
                "DELETE FROM labels WHERE id IN (SELECT id FROM labels WHERE id <= (SELECT "
                "MAX(last_label) FROM jobs WHERE first_printed < ?) AND printed < ? ORDER BY id "
                "LIMIT ?)"));
            q.addBindValue(msOf(cutoff));
        } else {
            q.prepare(
                QStringLiteral("DELETE FROM labels WHERE id IN (SELECT id FROM labels WHERE "
                               "printed < ? ORDER BY printed LIMIT ?)"));
        }
        q.addBindValue(msOf(cutoff));
        q.addBindValue(batch);
        if (!q.exec()) return false;
        n = q.numRowsAffected();
        if (n == 0) return true;
        q.prepare(
            rangesInJobs_
                ? QStringLiteral("DELETE FROM jobs WHERE started < ? AND NOT EXISTS (SELECT 1 "
                                 "FROM labels WHERE labels.id BETWEEN jobs.first_label AND "
                                 "jobs.last_label AND labels.job = jobs.id)")
                : QStringLiteral("DELETE FROM jobs WHERE started < ? AND NOT EXISTS (SELECT 1 "
                                 "FROM labels WHERE labels.job = jobs.id)"));
        q.addBindValue(msOf(cutoff));
        if (!q.exec()) return false;
        return q.exec(
            QStringLiteral("DELETE FROM label_files WHERE NOT EXISTS (SELECT 1 FROM jobs WHERE "
                           "jobs.label_file = label_files.id)"));
    });
    if (error.isEmpty() && removed) *removed = n;
    return error;
}

QString JournalStore::search(const JournalQuery& query,
                             const std::function<bool(const JournalEntry&)>& visit) {
    if (!isOpen()) return fail(QStringLiteral("is not open"));
    const bool pg = place_.postgres();
    QStringList where;
    QVariantList values;
    if (query.id > 0) {
        where << QStringLiteral("l.id = ?");
        values << query.id;
    }
    if (query.job > 0) {
        if (rangesInJobs_) {
            where << QStringLiteral(
                "l.id BETWEEN (SELECT first_label FROM jobs WHERE id = ?) AND (SELECT last_label "
                "FROM jobs WHERE id = ?) AND l.job = ?");
            values << query.job << query.job;
        } else {
            where << QStringLiteral("l.job = ?");
        }
        values << query.job;
    }
    if (!query.key.isEmpty()) {
        if (keysInTable_) {
            // The labels indexed so far through label_keys, those after them read directly.
            where << QStringLiteral(
                "l.id IN (SELECT id FROM label_keys WHERE key = ? UNION ALL SELECT id FROM labels "
                "WHERE id > (SELECT value FROM journal_state WHERE name = 'text_indexed') AND key "
                "= ? COLLATE NOCASE)");
            values << query.key;
        } else {
            where << (pg ? QStringLiteral("lower(l.key) = lower(?)")
                         : QStringLiteral("l.key = ? COLLATE NOCASE"));
        }
        values << query.key;
    }
    if (!query.text.isEmpty()) {
        const QString words = journalTextQuery(query.text);
        if (!pg && !words.isEmpty()) {
            // The word index finds the candidates; LIKE keeps those holding the text itself.
            // One set of ids, so that each half is read through its index (an OR read every row).
            // The rows the index has not taken in yet are held to the same word rule by patterns.
            QString unindexed;
            QVariantList patterns;
            const QStringList textWordList = textWords(query.text);
            for (qsizetype k = 0; k < textWordList.size(); ++k) {
                const QString w = textWordList[k].toLower();
                const bool whole = k + 1 < textWordList.size();
                const QStringList forms = whole ? QStringList{w, w + "[^a-z0-9]*", "*[^a-z0-9]" + w,
                                                              "*[^a-z0-9]" + w + "[^a-z0-9]*"}
                                                : QStringList{w + "*", "*[^a-z0-9]" + w + "*"};
                QStringList any;
                for (const QString& form : forms) {
                    any << QStringLiteral("lower(fields) GLOB ?");
                    patterns << form;
                }
                unindexed +=
                    QStringLiteral(" AND (") + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
            }
            where
                << QStringLiteral(
                       "l.id IN (SELECT rowid FROM labels_text WHERE labels_text MATCH ? UNION ALL "
                       "SELECT id FROM labels WHERE id > (SELECT value FROM journal_state WHERE "
                       "name = 'text_indexed')%1)")
                       .arg(unindexed);
            values << words << patterns;
        }
        // PostgreSQL has no word index here: the words are matched as the SQLite one matches them,
        // whole but the last, which starts a word. A word holds letters and digits only: no pattern
        // syntax.
        if (pg) {
            const QStringList words = textWords(query.text);
            for (qsizetype k = 0; k < words.size(); ++k) {
                where << QStringLiteral("l.fields ~* ?");
                values << QStringLiteral("(^|[^[:alnum:]])") + words[k] +
                              (k + 1 < words.size() ? QStringLiteral("([^[:alnum:]]|$)")
                                                    : QString());
            }
        }
        where << (pg ? QStringLiteral("l.fields ILIKE ? ESCAPE '\\'")
                     : QStringLiteral("l.fields LIKE ? ESCAPE '\\'"));
        values << likeAnywhere(query.text);
    }
    // The labels printed in the time lie between the first label of a job that ended in it or
    // later and the last label of a job that began before its end.
    if (query.from.isValid()) {
        if (rangesInJobs_) {
            where << QStringLiteral(
                "l.id >= (SELECT MIN(first_label) FROM jobs WHERE last_printed >= ?)");
            values << msOf(query.from);
        }
        where << QStringLiteral("l.printed >= ?");
        values << msOf(query.from);
    }
    if (query.to.isValid()) {
        if (rangesInJobs_) {
            where << QStringLiteral(
                "l.id <= (SELECT MAX(last_label) FROM jobs WHERE first_printed < ?)");
            values << msOf(query.to);
        }
        where << QStringLiteral("l.printed < ?");
        values << msOf(query.to);
    }
    QString sql = QStringLiteral(
        "SELECT l.id, l.job, l.printed, l.page, l.place, l.copies, l.key, l.fields, l.verify, "
        "l.reprint_of, "
        "j.login, j.station, j.program, j.target, j.label_path, j.data_name, j.field_names, "
        "j.label_file, j.status "
        "FROM labels l JOIN jobs j ON j.id = l.job");
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += query.oldestFirst && query.limit <= 0 ? QStringLiteral(" ORDER BY l.id")
                                                 : QStringLiteral(" ORDER BY l.id DESC");
    if (query.limit > 0) {
        sql += QStringLiteral(" LIMIT ?");
        values << query.limit;
    }
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return fail(QStringLiteral("cannot be searched (%1)").arg(sqlError(q.lastError())));
    for (const QVariant& value : values) q.addBindValue(value);
    if (!q.exec())
        return fail(QStringLiteral("cannot be searched (%1)").arg(sqlError(q.lastError())));
    while (q.next()) {
        JournalEntry e;
        e.id = q.value(0).toLongLong();
        e.job = q.value(1).toLongLong();
        e.printed = QDateTime::fromMSecsSinceEpoch(q.value(2).toLongLong(), Qt::UTC);
        e.page = q.value(3).toInt();
        e.place = q.value(4).toInt();
        e.copies = q.value(5).toInt();
        e.key = q.value(6).toString();
        e.fields = journalFields(q.value(7).toString());
        e.verify = q.value(8).toString();
        e.reprintOf = q.value(9).toLongLong();
        e.login = q.value(10).toString();
        e.station = q.value(11).toString();
        e.program = q.value(12).toString();
        e.target = q.value(13).toString();
        e.labelPath = q.value(14).toString();
        e.dataName = q.value(15).toString();
        e.fieldNames = journalFields(q.value(16).toString());
        e.labelFile = q.value(17).toLongLong();
        e.jobStatus = q.value(18).toString();
        if (!visit(e)) break;
    }
    if (q.lastError().isValid())
        return fail(QStringLiteral("cannot be searched (%1)").arg(sqlError(q.lastError())));
    return {};
}

QString JournalStore::search(const JournalQuery& query, std::vector<JournalEntry>& entries) {
    entries.clear();
    return search(query, [&entries](const JournalEntry& e) {
        entries.push_back(e);
        return true;
    });
}

QString JournalStore::labelContent(qint64 labelFile, QByteArray& content) {
    if (!isOpen()) return fail(QStringLiteral("is not open"));
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    q.prepare(QStringLiteral("SELECT content FROM label_files WHERE id = ?"));
    q.addBindValue(labelFile);
    if (!q.exec()) return fail(QStringLiteral("cannot be read (%1)").arg(sqlError(q.lastError())));
    if (!q.next()) return fail(QStringLiteral("holds no label file %1").arg(labelFile));
    content = q.value(0).toByteArray();
    return {};
}

}  // namespace varnook
