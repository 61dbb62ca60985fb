#pragma once

#include <QString>
#include <QStringList>
#include <algorithm>
#include <deque>
#include <functional>

#include "sawfeed/RecordSplitter.h"

namespace varnook {

/// A print job the feed asks for.
struct FeedJob {
    enum class Kind { Page, Key };
    Kind kind = Kind::Page;
    QStringList records;  ///< Page: complete label records, one label each, in arrival order
    QString key;          ///< Key: the index key, upper-cased
    QString
        lastIn;  ///< what the status strip shows: the record that completed the page, or the key
    bool reprint = false;  ///< Key: the last label of the key printed again, from the print journal
};

/// What the feed engine is set to.
struct FeedMethod {
    int dataMethod = 0;       ///< 1 complete label records, 2 index by unique ID, 3 by program name
    int dataFieldNumber = 0;  ///< field of the index key (methods 2 and 3)
    int labelsPerPage = 1;    ///< a page job holds this many records (taken as at least 1)
    int minRecordLength = 3;  ///< a complete label record is accepted when longer than this
    int passOverLength = 0;  ///< any record this long or shorter is passed over (the file feed: 10)
    qint64 quietMs =
        RecordSplitter::kDefaultQuietMs;  ///< an unterminated tail is taken after this quiet
    /// A record "PREFIX,KEY" (any letter case) asks for the last label of KEY again, whatever the
    /// data method; empty: no record does.
    QString reprintPrefix{};
};

/// The saw feed without windows or ports: records cut from the received bytes (RecordSplitter),
/// label-printer jobs reduced to their field data, and the data methods turning records into
/// print jobs. Jobs wait in arrival order until the host takes them, so records that arrive
/// while a job runs are never lost or reordered; a record that makes no job gets an error line
/// that names it. Time is passed in.
class FeedEngine {
public:
    /// Offcut labels go here unchanged (the raw job text); it returns an error text, empty when
    /// sent.
    using OffcutSender = std::function<QString(const QString& job)>;

    void setMethod(const FeedMethod& method) {
        method_ = method;
        splitter_.setQuietMs(method.quietMs);
    }
    const FeedMethod& method() const { return method_; }
    void setOffcutSender(OffcutSender sender) { offcut_ = std::move(sender); }

    /// Received bytes.
    void receive(const QByteArray& bytes, qint64 nowMs);
    /// A tick without input: a tail left alone long enough is taken.
    void poll(qint64 nowMs);
    /// Stopping: the waiting tail is taken alone and an unfinished page becomes a job.
    void finish();

    /// One record, as cut (tests and the file feed's own records).
    void processRecord(const SplitRecord& record);

    bool hasJob() const { return !jobs_.empty(); }
    FeedJob takeJob();
    /// A job taken that must run again first (its output failed).
    void putBack(FeedJob job) { jobs_.push_front(std::move(job)); }
    /// Every record of the waiting jobs and of the unfinished page, in order, as job texts.
    QStringList waitingRecords() const;
    size_t waitingJobs() const { return jobs_.size(); }
    /// Records of the unfinished page (method 1), in arrival order.
    const QStringList& pending() const { return pending_; }
    /// Empties the unfinished page.
    void clearPending() { pending_.clear(); }
    /// Drops the first n records of the unfinished page (Print printed them, or a part list
    /// replaced them); records that came after them stay.
    void dropPendingFront(qsizetype n) {
        pending_.remove(0, std::clamp<qsizetype>(n, 0, pending_.size()));
    }
    QStringList takeErrors();

    /// The index key of a record: field k (the last when the record has fewer), trimmed and
    /// upper-cased; the text after the first "@" when one stands at the second character or later;
    /// then the text before the first "#" when one stands at the second character or later.
    /// A field number of 0 or less takes the whole record.
    static QString indexKey(const QString& record, int fieldNumber);

    /// What a job prints, for a message: its records, or its key.
    static QString jobText(const FeedJob& job);

private:
    void takeSplit();
    /// A record that asks for a reprint becomes its job (or its error line); false for any other.
    bool takeReprint(const QString& record);

    FeedMethod method_;
    OffcutSender offcut_;
    RecordSplitter splitter_;
    QStringList pending_;
    std::deque<FeedJob> jobs_;
    QStringList errors_;
};

}  // namespace varnook
