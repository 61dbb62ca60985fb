#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "journal/JournalStore.h"
#include "printing/PrintJob.h"

namespace varnook {

class ProfileFile;

/// [Journal] in the settings file.
struct JournalSettings {
    QString
        database;  ///< Database=: a libpq connection string; empty for journal.sqlite in the home
    int retentionDays = 365;  ///< RetentionDays=: labels older than this are pruned (0, or a value
                              ///< not a number, keeps them all)
};
JournalSettings readJournalSettings(const ProfileFile& file);
/// Where the journal of a home is, by its settings.
JournalPlace journalPlace(const QString& home, const JournalSettings& settings);

/// The print journal of a program run: jobs hand it their labels page by page and a thread of its
/// own writes them, one transaction per page. A journal that cannot be written is told once
/// (faultHandler) and its rows are kept in memory, up to kKeptLabels, to be written when it is
/// back; printing never waits for it.
///
/// The journal's state is shared with the records beginJob gives and with labelsWritten's waits:
/// either may outlive the journal. Closing (the destructor) writes what the records have handed
/// out so far; what a record is told after that is not recorded, and the close says so.
class PrintJournal {
public:
    static constexpr int kKeptLabels = 200000;
    static constexpr int kRetryMs = 5000;

    explicit PrintJournal(JournalPlace place, int retentionDays = 365);
    /// Writes what is kept (waiting at most a few seconds for a journal that is back), then stops.
    ~PrintJournal();
    PrintJournal(const PrintJournal&) = delete;
    PrintJournal& operator=(const PrintJournal&) = delete;

    const JournalPlace& place() const;

    /// The record of a job that is about to start: give it to PrintJobInput::journal.
    std::shared_ptr<JobJournal> beginJob(JournalJobInfo info);
    /// The same, with what the job's input says: the label's content, the data source, the
    /// table's field names (the login and host are this run's).
    /// labelPath empty: the input's label folder and name.
    std::shared_ptr<JobJournal> beginJob(const PrintJobInput& input, const QString& program,
                                         const QString& target, const QString& labelPath = {},
                                         std::vector<qint64> originals = {});

    /// What beginJob(input, ...) records of the job: the label's content, the data source, the
    /// table's field names, where it went.
    static JournalJobInfo jobInfo(const PrintJobInput& input, const QString& program,
                                  const QString& target, const QString& labelPath = {},
                                  std::vector<qint64> originals = {});

    /// Records pages of a job that was drawn before (a preview's, kept by DrawnPages) as they go
    /// out now to info's target: each page's labels, with the fields of the rows of table.
    void recordPrinted(JournalJobInfo info, const class DrawnPages& drawn, const PartTable& table,
                       int firstPage, int lastPage, const QString& error);

    /// Told on the journal's thread, once when writing fails ("Print journal ...: cannot be written
    /// (...); N labels kept ...") and once when it works again.
    void setFaultHandler(std::function<void(const QString& line)> handler);
    /// Tries again now and waits up to timeoutMs until every kept row is written, and what the
    /// journal tells of it has been told; true when none is left.
    bool flush(int timeoutMs = 10000);
    /// For work on another thread that reads what the journal wrote (a saw's reprint look-up):
    /// waits up to timeoutMs until the labels handed to the writer so far are written, and not at
    /// all while the journal is down or once it has closed; true when they are written. It may be
    /// called after the journal has gone.
    std::function<bool(int timeoutMs)> labelsWritten() const;
    /// Labels waiting to be written.
    int keptLabels() const;
    /// Labels that could not be kept (beyond kKeptLabels) and so are not in the journal.
    int lostLabels() const;
    /// The fault now, one line; empty when the journal is written.
    QString fault() const;
    /// Prunes now (it also runs at start and every day).
    void pruneNow();

private:
    friend class JournalJobRecord;
    class Writer;
    std::shared_ptr<Writer> writer_;
};

/// A job drawn to be looked at first (the print preview): it keeps which rows each page shows, so
/// that the pages printed from it later are recorded (PrintJournal::recordPrinted).
class DrawnPages : public JobJournal {
public:
    void pageDrawn(int page, std::vector<JournalLabel> labels) override;
    void pageOut(int) override {}
    void jobEnded(int, const QString&) override {}
    /// The labels of a page, without their fields.
    std::vector<JournalLabel> page(int page) const;

private:
    mutable std::mutex mutex_;
    std::map<int, std::vector<JournalLabel>> pages_;
};

/// The journal of a program home, as its settings file places it.
std::unique_ptr<PrintJournal> homeJournal(const QString& home, const ProfileFile& settings);

}  // namespace varnook
