#include "journal/PrintJournal.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <thread>

#include "base/ProfileFile.h"
#include "labeldoc/LabelFile.h"

namespace varnook {

namespace {

/// Labels of a job that wait for its end before they are written, at most: a short job that
/// fails leaves nothing, a long one is written while it goes on.
constexpr size_t kHandedLabels = 500;
/// Quiet time after the last write before the word index catches up.
constexpr int kIdleMs = 500;
/// Labels added to the word index in one transaction.
constexpr int kIndexBatch = 2000;
/// Labels written in one transaction at most, when pages queued up.
constexpr int kBatchLabels = 2000;
/// The longest the end of a job waits for its labels to be written.
constexpr int kEndWaitMs = 2000;
/// Labels pruned in one transaction, so the writer is never held long.
constexpr int kPruneBatch = 5000;

QString loginName() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString hostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return QString::fromLocal8Bit(name);
}

}  // namespace

JournalSettings readJournalSettings(const ProfileFile& file) {
    JournalSettings s;
    const QString section = QStringLiteral("Journal");
    s.database = file.readWhole(section, QStringLiteral("Database")).trimmed();
    if (file.present(section, QStringLiteral("RetentionDays"))) {
        bool ok = false;
        const int days = file.read(section, QStringLiteral("RetentionDays")).trimmed().toInt(&ok);
        // A value that cannot be read prunes nothing: a mistyped "3650 days" must not cut it to
        // 365.
        s.retentionDays = ok && days >= 0 ? days : 0;
    }
    return s;
}

JournalPlace journalPlace(const QString& home, const JournalSettings& settings) {
    JournalPlace place;
    place.connection = settings.database;
    place.sqlitePath = QDir(home).filePath(QStringLiteral("journal.sqlite"));
    return place;
}

std::unique_ptr<PrintJournal> homeJournal(const QString& home, const ProfileFile& settings) {
    const JournalSettings s = readJournalSettings(settings);
    return std::make_unique<PrintJournal>(journalPlace(home, s), s.retentionDays);
}

class JournalJobRecord;

/// What the journal, its jobs' records and the look-ups share: the queue and the thread that
/// writes it. It lives as long as any of them; the journal closes it.
class PrintJournal::Writer {
public:
    struct Job {
        JournalJobInfo info;
        qint64 id = 0;  // the journal's thread alone
    };
    struct Item {
        std::shared_ptr<Job> job;
        std::vector<JournalLabel> labels;
        QDateTime printed;
        bool end = false;
        int pagesOut = 0;
        QString status;
        quint64 ticket = 0;
    };

    Writer(JournalPlace place, int retentionDays)
        : place_(std::move(place)), retentionDays_(retentionDays) {}
    ~Writer() {
        if (thread_.joinable()) close();
    }
    void start() {
        thread_ = std::thread([this] { run(); });
    }
    /// Writes what the records have handed out and what is kept (waiting at most a few seconds),
    /// then stops the thread; from then on nothing is queued.
    void close();

    /// Queues an item; returns its ticket (0 once closed: the item is not kept).
    quint64 post(Item item);
    /// Waits until the ticket is written, the journal fails or closes, or timeoutMs pass.
    void waitWritten(quint64 ticket, int timeoutMs);
    bool flush(int timeoutMs);
    void addRecord(const std::shared_ptr<JournalJobRecord>& record);

    const JournalPlace place_;
    const int retentionDays_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, written_;
    std::deque<Item> items_;
    int keptLabels_ = 0;
    int lostLabels_ = 0;
    quint64 nextTicket_ = 1;
    quint64 writtenTicket_ = 0;  // every ticket up to this one is written
    quint64 attempts_ = 0;       // writes tried, for flush
    bool telling_ = false;       // a fault or its end is being told: flush waits for it
    bool stopping_ = false;      // closing: nothing more is queued
    bool retryNow_ = false;
    bool pruneNow_ = false;
    QString fault_;
    std::function<void(const QString&)> faultHandler_;
    std::vector<std::weak_ptr<JournalJobRecord>> records_;  // the jobs' records, for the close

private:
    void run();
    bool writeItems(JournalStore& store, std::vector<Item>& items, QString& error);
    void tell(const QString& line);

    std::thread thread_;
};

/// A job's record: the labels of each page drawn wait here until the page goes out. It holds the
/// journal's writer, so a job that outlives the journal never reaches a journal that is gone.
class JournalJobRecord : public JobJournal {
public:
    using Writer = PrintJournal::Writer;
    JournalJobRecord(std::shared_ptr<Writer> writer, std::shared_ptr<Writer::Job> job)
        : writer_(std::move(writer)), job_(std::move(job)) {}

    void pageDrawn(int page, std::vector<JournalLabel> labels) override {
        std::lock_guard lock(mutex_);
        drawn_[page] = std::move(labels);
    }
    void pageOut(int page) override {
        std::vector<Writer::Item> due;
        {
            std::lock_guard lock(mutex_);
            const auto it = drawn_.find(page);
            if (it == drawn_.end()) return;
            Writer::Item item;
            item.job = job_;
            item.labels = std::move(it->second);
            item.printed = QDateTime::currentDateTimeUtc();
            drawn_.erase(it);
            handedLabels_ += item.labels.size();
            handed_.push_back(std::move(item));
            // A long job's pages are written as it goes, so memory stays bounded; a failure after
            // them is kept as the job's status.
            if (handedLabels_ >= kHandedLabels) {
                due = std::move(handed_);
                handed_.clear();
                handedLabels_ = 0;
                posted_ = true;
            }
        }
        for (Writer::Item& item : due) writer_->post(std::move(item));
    }
    void jobEnded(int pagesOut, const QString& error) override {
        std::vector<Writer::Item> due;
        bool posted;
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
            // Pages of an output that failed were not printed (a file or printer job is complete
            // or not there at all).
            if (error.isEmpty()) due = std::move(handed_);
            handed_.clear();
            handedLabels_ = 0;
            drawn_.clear();
            posted = posted_ || !due.empty();
        }
        for (Writer::Item& item : due) writer_->post(std::move(item));
        if (!posted) return;
        Writer::Item item;
        item.job = job_;
        item.end = true;
        item.pagesOut = pagesOut;
        item.status = error;
        // What went out is in the journal before the job is reported done, so a kill after the
        // report finds it there; a journal out of order is not waited for.
        writer_->waitWritten(writer_->post(std::move(item)), kEndWaitMs);
    }
    /// The journal closes while the job goes on: the pages out so far are written as a long job's
    /// are (the job row stays "printing", as for a job cut short). True when the job had begun
    /// and not ended.
    bool handOver() {
        std::vector<Writer::Item> due;
        bool going;
        {
            std::lock_guard lock(mutex_);
            if (ended_) return false;
            going = posted_ || !handed_.empty() || !drawn_.empty();
            due = std::move(handed_);
            handed_.clear();
            handedLabels_ = 0;
            posted_ = posted_ || !due.empty();
        }
        for (Writer::Item& item : due) writer_->post(std::move(item));
        return going;
    }

private:
    const std::shared_ptr<Writer> writer_;
    const std::shared_ptr<Writer::Job> job_;
    std::mutex mutex_;
    std::map<int, std::vector<JournalLabel>> drawn_;
    std::vector<Writer::Item> handed_;  // out, not yet written
    size_t handedLabels_ = 0;
    bool posted_ = false;
    bool ended_ = false;
};

PrintJournal::PrintJournal(JournalPlace place, int retentionDays)
    : writer_(std::make_shared<Writer>(std::move(place), retentionDays)) {
    writer_->start();
}

PrintJournal::~PrintJournal() {
    writer_->close();
}

void PrintJournal::Writer::close() {
    // Records of jobs still going on hand over what went out so far.
    std::vector<std::weak_ptr<JournalJobRecord>> records;
    {
        std::lock_guard lock(mutex_);
        records.swap(records_);
    }
    int going = 0;
    for (const std::weak_ptr<JournalJobRecord>& weak : records)
        if (const std::shared_ptr<JournalJobRecord> record = weak.lock();
            record && record->handOver())
            ++going;
    flush(3000);
    if (going > 0)
        tell(QStringLiteral("Print journal %1: closed while %2 still printing; what was printed "
                            "so far is recorded, the rest is not.")
                 .arg(place_.name(), going == 1 ? QStringLiteral("a job was")
                                                : QStringLiteral("%1 jobs were").arg(going)));
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    written_.notify_all();
    if (thread_.joinable()) thread_.join();
}

const JournalPlace& PrintJournal::place() const {
    return writer_->place_;
}

void PrintJournal::Writer::addRecord(const std::shared_ptr<JournalJobRecord>& record) {
    std::lock_guard lock(mutex_);
    std::erase_if(records_, [](const std::weak_ptr<JournalJobRecord>& r) { return r.expired(); });
    records_.push_back(record);
}

std::shared_ptr<JobJournal> PrintJournal::beginJob(JournalJobInfo info) {
    auto job = std::make_shared<Writer::Job>();
    if (info.login.isEmpty()) info.login = loginName();
    if (info.station.isEmpty()) info.station = hostName();
    job->info = std::move(info);
    auto record = std::make_shared<JournalJobRecord>(writer_, std::move(job));
    writer_->addRecord(record);
    return record;
}

std::shared_ptr<JobJournal> PrintJournal::beginJob(const PrintJobInput& input,
                                                   const QString& program, const QString& target,
                                                   const QString& labelPath,
                                                   std::vector<qint64> originals) {
    return beginJob(jobInfo(input, program, target, labelPath, std::move(originals)));
}

void DrawnPages::pageDrawn(int page, std::vector<JournalLabel> labels) {
    for (JournalLabel& l : labels) l.fields.clear();  // the table has them
    std::lock_guard lock(mutex_);
    pages_[page] = std::move(labels);
}

std::vector<JournalLabel> DrawnPages::page(int page) const {
    std::lock_guard lock(mutex_);
    const auto it = pages_.find(page);
    return it == pages_.end() ? std::vector<JournalLabel>() : it->second;
}

void PrintJournal::recordPrinted(JournalJobInfo info, const DrawnPages& drawn,
                                 const PartTable& table, int firstPage, int lastPage,
                                 const QString& error) {
    const std::shared_ptr<JobJournal> job = beginJob(std::move(info));
    int pages = 0;
    for (int p = firstPage; p <= lastPage; ++p) {
        std::vector<JournalLabel> labels = drawn.page(p);
        if (labels.empty()) continue;
        for (JournalLabel& l : labels) l.fields = table.fields(l.row);
        job->pageDrawn(p, std::move(labels));
        job->pageOut(p);
        ++pages;
    }
    job->jobEnded(pages, error);
}

JournalJobInfo PrintJournal::jobInfo(const PrintJobInput& input, const QString& program,
                                     const QString& target, const QString& labelPath,
                                     std::vector<qint64> originals) {
    JournalJobInfo info;
    info.program = program;
    info.target = target;
    info.labelPath = labelPath.isEmpty() ? input.pictureFolder + input.labelName : labelPath;
    info.labelContent = labelFileBytes(input.label);
    info.dataName = input.dataName;
    if (input.table)
        for (int k = 1; k <= input.table->fieldCount(); ++k)
            info.fieldNames.append(input.table->fieldName(k));
    info.originals = std::move(originals);
    info.table = input.table;
    info.keyField = journalKeyField(input.dataMethod, input.labelSettings.keyFields[19],
                                    input.labelSettings.keyFields[1]);
    return info;
}

void PrintJournal::setFaultHandler(std::function<void(const QString&)> handler) {
    std::lock_guard lock(writer_->mutex_);
    writer_->faultHandler_ = std::move(handler);
}

quint64 PrintJournal::Writer::post(Item item) {
    quint64 ticket;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            // Closed: the close has said that the rest of the job is not recorded.
            lostLabels_ += static_cast<int>(item.labels.size());
            return 0;
        }
        ticket = item.ticket = nextTicket_++;
        keptLabels_ += static_cast<int>(item.labels.size());
        items_.push_back(std::move(item));
        // Bounded: the oldest pages give way, and are counted as lost.
        while (keptLabels_ > kKeptLabels && items_.size() > 1) {
            const int n = static_cast<int>(items_.front().labels.size());
            keptLabels_ -= n;
            lostLabels_ += n;
            items_.pop_front();
        }
    }
    wake_.notify_all();
    return ticket;
}

void PrintJournal::Writer::waitWritten(quint64 ticket, int timeoutMs) {
    std::unique_lock lock(mutex_);
    if (!fault_.isEmpty() || stopping_) return;
    written_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                      [&] { return writtenTicket_ >= ticket || !fault_.isEmpty() || stopping_; });
}

bool PrintJournal::flush(int timeoutMs) {
    return writer_->flush(timeoutMs);
}

std::function<bool(int)> PrintJournal::labelsWritten() const {
    return [writer = writer_](int timeoutMs) {
        quint64 ticket;
        {
            std::lock_guard lock(writer->mutex_);
            ticket = writer->nextTicket_ - 1;
        }
        writer->waitWritten(ticket, timeoutMs);
        std::lock_guard lock(writer->mutex_);
        return writer->writtenTicket_ >= ticket;
    };
}

bool PrintJournal::Writer::flush(int timeoutMs) {
    std::unique_lock lock(mutex_);
    if (stopping_) return items_.empty();
    const quint64 target = nextTicket_ - 1;
    const quint64 attempts = attempts_;
    if (writtenTicket_ >= target) {
        // Nothing to try; but all may just have been written and "written again" not yet told.
        written_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !telling_; });
        return items_.empty();
    }
    retryNow_ = true;
    wake_.notify_all();
    // Written, or the try failed; either way once what it tells has been told.
    written_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return !telling_ && ((writtenTicket_ >= target && fault_.isEmpty()) ||
                             (!fault_.isEmpty() && attempts_ > attempts));
    });
    return writtenTicket_ >= target && items_.empty();
}

int PrintJournal::keptLabels() const {
    std::lock_guard lock(writer_->mutex_);
    return writer_->keptLabels_;
}

int PrintJournal::lostLabels() const {
    std::lock_guard lock(writer_->mutex_);
    return writer_->lostLabels_;
}

QString PrintJournal::fault() const {
    std::lock_guard lock(writer_->mutex_);
    return writer_->fault_;
}

void PrintJournal::pruneNow() {
    {
        std::lock_guard lock(writer_->mutex_);
        writer_->pruneNow_ = true;
    }
    writer_->wake_.notify_all();
}

void PrintJournal::Writer::tell(const QString& line) {
    std::function<void(const QString&)> handler;
    {
        std::lock_guard lock(mutex_);
        handler = faultHandler_;
    }
    if (handler)
        handler(line);
    else
        std::fprintf(stderr, "%s\n", qPrintable(line));
}

bool PrintJournal::Writer::writeItems(JournalStore& store, std::vector<Item>& items,
                                      QString& error) {
    if (items.size() == 1 && items.front().end) {
        const Item& item = items.front();
        if (item.job->id == 0) return true;  // nothing of it went out
        error = store.endJob(item.job->id, item.pagesOut, item.status);
        return error.isEmpty();
    }
    std::vector<JournalPage> pages(items.size());
    std::vector<JournalPage*> pointers;
    for (size_t i = 0; i < items.size(); ++i) {
        pages[i].jobId = &items[i].job->id;
        pages[i].job = &items[i].job->info;
        pages[i].labels = std::move(items[i].labels);
        pages[i].printed = items[i].printed;
        pointers.push_back(&pages[i]);
    }
    error = store.writePages(pointers);
    for (size_t i = 0; i < items.size(); ++i) items[i].labels = std::move(pages[i].labels);
    return error.isEmpty();
}

void PrintJournal::Writer::run() {
    JournalStore store;
    QDateTime lastPrune;
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!fault_.isEmpty() && !retryNow_ && !stopping_) {
            wake_.wait_for(lock, std::chrono::milliseconds(kRetryMs),
                           [&] { return retryNow_ || stopping_; });
        } else if (fault_.isEmpty()) {
            wake_.wait(lock,
                       [&] { return !items_.empty() || stopping_ || pruneNow_ || retryNow_; });
        }
        const bool last = stopping_;
        const bool retry = retryNow_;
        retryNow_ = false;
        if (last && items_.empty()) break;
        // A journal that is down at the close was just tried by its flush.
        if (last && !fault_.isEmpty() && !retry) break;
        // Nothing to write: a journal is never made, or opened, for nothing.
        if (items_.empty() && !pruneNow_) continue;
        bool failed = false;
        QString error;
        if (!store.isOpen()) {
            lock.unlock();
            error = store.open(place_);
            lock.lock();
            failed = !error.isEmpty();
        }
        while (!failed && !items_.empty()) {
            // Pages that queued up while the writer was busy go in one transaction (a page is
            // never half written either way), so a writer behind catches up.
            std::vector<Item> batch;
            int n = 0;
            do {
                n += static_cast<int>(items_.front().labels.size());
                batch.push_back(std::move(items_.front()));
                items_.pop_front();
            } while (!batch.back().end && !items_.empty() && !items_.front().end &&
                     n < kBatchLabels);
            lock.unlock();
            const bool ok = writeItems(store, batch, error);
            lock.lock();
            if (!ok) {
                for (auto it = batch.rbegin(); it != batch.rend(); ++it)
                    items_.push_front(std::move(*it));
                failed = true;
                break;
            }
            keptLabels_ -= n;
            writtenTicket_ = batch.back().ticket;
            written_.notify_all();
        }
        if (failed) {
            store.close();  // opened again for the next try: a file replaced or a server back
            ++attempts_;
            const bool first = fault_.isEmpty();
            fault_ = error;
            if (first) {
                const QString line = QStringLiteral(
                                         "%1; printing goes on, and its labels are kept to be "
                                         "written when it is back.")
                                         .arg(error);
                telling_ = true;
                lock.unlock();
                tell(line);
                lock.lock();
                telling_ = false;
            }
            written_.notify_all();
            if (last) break;
            continue;
        }
        ++attempts_;
        if (!fault_.isEmpty()) {
            fault_.clear();
            const int lost = lostLabels_;
            telling_ = true;
            lock.unlock();
            tell(QStringLiteral("Print journal %1: written again; the kept labels are recorded%2.")
                     .arg(place_.name(),
                          lost > 0
                              ? QStringLiteral(" (%1 more could not be kept and are not)").arg(lost)
                              : QString()));
            lock.lock();
            telling_ = false;
            written_.notify_all();
        }
        // Old labels leave in small steps between pages.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        if (retentionDays_ > 0 &&
            (pruneNow_ || !lastPrune.isValid() || lastPrune.secsTo(now) > 86400)) {
            pruneNow_ = false;
            lastPrune = now;
            const QDateTime cutoff = now.addDays(-retentionDays_);
            int removed = kPruneBatch;
            while (removed == kPruneBatch && items_.empty() && !stopping_) {
                lock.unlock();
                const QString pruneError = store.prune(cutoff, kPruneBatch, &removed);
                lock.lock();
                if (!pruneError.isEmpty()) break;
            }
        }
        pruneNow_ = false;
        // The text search's word index catches up once the journal is idle for a moment, so
        // that it never competes with a job that is printing.
        if (!stopping_ && items_.empty())
            wake_.wait_for(lock, std::chrono::milliseconds(kIdleMs),
                           [&] { return !items_.empty() || stopping_; });
        int indexed = kIndexBatch;
        while (indexed == kIndexBatch && items_.empty() && !stopping_) {
            lock.unlock();
            const QString indexError = store.indexText(kIndexBatch, &indexed);
            lock.lock();
            if (!indexError.isEmpty()) break;
        }
        if (items_.empty() && !stopping_) {
            lock.unlock();
            store.mergeLog();
            lock.lock();
        }
        if (last) break;
    }
    const int left = keptLabels_;
    const QString fault =
        fault_.isEmpty() ? QStringLiteral("Print journal %1").arg(place_.name()) : fault_;
    lock.unlock();
    if (left > 0)
        tell(QStringLiteral("%1; %2 label%3 could not be recorded.")
                 .arg(fault)
                 .arg(left)
                 .arg(left == 1 ? "" : "s"));
}

}  // namespace varnook
