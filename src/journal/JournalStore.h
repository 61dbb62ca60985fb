#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "partdata/PartTable.h"
#include "printing/JobJournal.h"

class QSqlDatabase;
class QSqlQuery;
struct sqlite3;
struct sqlite3_stmt;

namespace varnook {

/// Where the journal is: an SQLite file (the default, journal.sqlite in the program home) or a
/// PostgreSQL database named by a libpq connection string.
struct JournalPlace {
    QString sqlitePath;  ///< used when connection is empty
    QString connection;  ///< "host=/run/pg dbname=journal user=shop"; password from ~/.pgpass or
                         ///< PGPASSWORD
    bool postgres() const { return !connection.isEmpty(); }
    /// For messages: the file, or the connection without any password in it.
    QString name() const;
    /// The connection string holds a password (refused: it belongs in ~/.pgpass or PGPASSWORD).
    bool holdsPassword() const;
};

/// What a job row holds: who printed, where it went, and the label it printed.
struct JournalJobInfo {
    QString program;  ///< "window", "print" or "feed"
    QString login;
    QString station;  ///< the computer's host name
    QString target;   ///< the printer queue, or the file or folder written
    QString labelPath;
    QByteArray labelContent;  ///< the label file's bytes as the job printed it
    QString dataName;         ///< the data source's name
    QStringList fieldNames;   ///< field 1 first
    QDateTime started = QDateTime::currentDateTimeUtc();
    /// For a reprint: the journal id of the label each row of the job's table prints again.
    std::vector<qint64> originals;
    /// The job's rows: a label given without its fields takes them, and its key (field keyField),
    /// from its row here when it is written, off the job's thread.
    std::shared_ptr<const PartTable> table;
    int keyField = 0;
};

/// One label printed, as the journal lists it.
struct JournalEntry {
    qint64 id = 0;
    qint64 job = 0;
    QDateTime printed;  ///< UTC
    QString login, station, program, target, labelPath, dataName;
    int page = 0, place = 0, copies = 1;
    QString key;
    QStringList fields, fieldNames;
    QString verify;  ///< the barcode check's result; empty when none was made
    qint64 reprintOf = 0;
    qint64 labelFile = 0;  ///< the stored label content's id
    QString jobStatus;  ///< empty when the output completed; "printing" while it runs (or when it
                        ///< was cut short), else why it failed
};

/// What to look for. Every given condition must hold; texts are bound, never part of the SQL.
struct JournalQuery {
    qint64 id = 0;
    qint64 job = 0;
    QString key{};   ///< the index key, letter case ignored
    QString text{};  ///< a text in any field of the record, case ignored: whole words, the last one
                     ///< from its start
    QDateTime from{}, to{};    ///< printed at or after from, before to (either may be invalid)
    int limit = 1000;          ///< the newest ones; 0 for every one
    bool oldestFirst = false;  ///< in the order printed (else newest first)
};

/// One page of labels of a job, to be written in one transaction.
struct JournalPage {
    qint64* jobId = nullptr;  ///< the job's row, 0 until the first page makes it
    const JournalJobInfo* job = nullptr;
    std::vector<JournalLabel> labels;
    QDateTime printed = QDateTime::currentDateTimeUtc();
};

/// One connection to the journal database, used on the thread that opened it. The schema is
/// made when missing. Errors are values: each call returns an empty text or one line that names
/// the journal and says what is wrong.
class JournalStore {
public:
    JournalStore();
    ~JournalStore();
    JournalStore(const JournalStore&) = delete;
    JournalStore& operator=(const JournalStore&) = delete;

    QString open(const JournalPlace& place);
    void close();
    bool isOpen() const;
    const JournalPlace& place() const { return place_; }

    /// Writes one page's labels (and the job's row and label content the first time).
    QString writePage(JournalPage& page);
    /// Writes pages in one transaction: all of them or none.
    QString writePages(const std::vector<JournalPage*>& pages);
    /// Sets the job's end: the pages that went out and why it failed (empty: complete).
    QString endJob(qint64 jobId, int pagesOut, const QString& status);
    /// Adds up to batch labels written since the last call to the word index of the text search
    /// (SQLite); indexed tells how many. A search finds labels not indexed yet all the same.
    QString indexText(int batch, int* indexed);
    /// Indexes every label not in the word index yet (a journal written by commands only, which
    /// end before it is idle). Quietly does nothing when another program holds the journal.
    void catchUpText();
    /// SQLite: copies what was written since the last time from the write-ahead log into the
    /// journal file, unless a reader holds it (the log is merged only when the writer is idle, or
    /// when it grows past a bound).
    void mergeLog();
    /// Removes labels printed before cutoff, at most batch of them; removed tells how many.
    QString prune(const QDateTime& cutoff, int batch, int* removed);

    /// The labels found, newest first; each is given to visit until it returns false.
    QString search(const JournalQuery& query,
                   const std::function<bool(const JournalEntry&)>& visit);
    QString search(const JournalQuery& query, std::vector<JournalEntry>& entries);
    /// The label file's bytes kept under id.
    QString labelContent(qint64 labelFile, QByteArray& content);

private:
    QString fail(const QString& what) const;
    /// Runs body in one transaction; a statement that fails (body gives false) rolls it back and
    /// gives "cannot be <doing> (why)".
    /// Begins a write transaction on db, the store's connection; an error line if it cannot.
    QString beginWrite(QSqlDatabase& db);
    QString inTransaction(const QString& doing, const std::function<bool(QSqlQuery&)>& body);
    QString connect();
    QString makeSchema();
    QString migrate(QSqlQuery& q, int version);
    /// SQLite: the labels of the pages, straight through the driver's connection.
    bool insertSqliteLabels(const std::vector<JournalPage*>& pages,
                            const std::vector<qint64>& jobIds, QString& why);
    sqlite3_stmt* statement(const QByteArray& sql);
    void finalizeStatements();

    JournalPlace place_;
    QString connectionName_;
    std::unique_ptr<QSqlQuery> insertLabel_;  // PostgreSQL: prepared once per connection
    sqlite3* sqlite_ = nullptr;               // the QSQLITE driver's own connection
    std::vector<std::pair<QByteArray, sqlite3_stmt*>> statements_;  // prepared once per connection
    /// The layout keeps each job's label ids and print times in its jobs row (SQLite from layout
    /// 3), which then serve the job and date searches in place of two indexes on labels.
    bool rangesInJobs_ = false;
    /// The index keys are in label_keys, added with the words when the writer is idle (SQLite from
    /// layout 4): indexing them as the labels were written took half of a label's time.
    bool keysInTable_ = false;
    bool unmerged_ = false;  // written since the log was last merged
};

/// The journal's own text of a record's fields (unit separators between them) and back.
QString journalFieldText(const QStringList& fields);
QStringList journalFields(const QString& text);

/// The full-text query for a search text: each word quoted, so nothing the user typed is read as
/// query syntax, the last one as a prefix; empty when the text has no word.
QString journalTextQuery(const QString& text);

}  // namespace varnook
