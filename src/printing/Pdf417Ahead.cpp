#include "printing/Pdf417Ahead.h"

#include <QThread>
#include <algorithm>
#include <deque>

#include "base/HandOver.h"

namespace varnook {

bool LabelPdf417Sets::encoding(const QByteArray& key, const QByteArray&, int, double,
                               const Preferences&, Pdf417Encoding& e) {
    const auto it =
        std::find_if(sets_.begin(), sets_.end(), [&](const auto& set) { return set.first == key; });
    if (it == sets_.end()) return false;
    e = it->second.get();  // a set met again on a later label shares the future
    sets_.erase(it);
    return true;
}

/// The encoder as the thread's labels see it: every set goes to the pool, and the label is drawn
/// with no symbols (only its contents matter here).
class Pdf417Ahead::Requests : public Pdf417Sets {
public:
    /// The sets asked for lately, so that a part met again a few labels on is not encoded again.
    struct Recent {
        QByteArray lastKey;
        std::deque<std::pair<QByteArray, std::shared_future<Pdf417Encoding>>> sets;
    };
    static constexpr size_t kRecent = 256;

    Requests(QThreadPool& pool, Recent& recent) : pool_(pool), recent_(recent) {}
    bool encoding(const QByteArray& key, const QByteArray& content, int allowed, double aspect,
                  const Preferences& preferences, Pdf417Encoding& e) override {
        // The job's thread reuses a set equal to the one before it without asking.
        if (key != recent_.lastKey) {
            const auto known = std::find_if(recent_.sets.begin(), recent_.sets.end(),
                                            [&](const auto& set) { return set.first == key; });
            if (known != recent_.sets.end()) {
                out.sets_.push_back(*known);
            } else {
                out.sets_.emplace_back(key,
                                       runOnPool(pool_, [content, allowed, aspect, preferences] {
                                           return encodePdf417(pdf417Payload(content), allowed,
                                                               aspect, preferences);
                                       }).share());
                recent_.sets.push_back(out.sets_.back());
                if (recent_.sets.size() > kRecent) recent_.sets.pop_front();
            }
        }
        recent_.lastKey = key;
        e = Pdf417Encoding{};
        return true;
    }
    LabelPdf417Sets out;

private:
    QThreadPool& pool_;
    Recent& recent_;
};

Pdf417Ahead::Pdf417Ahead(const GatherInput& gather, int labels, LabelRequests requests,
                         MakePrograms programs)
    : requests_(std::move(requests)), programs_(std::move(programs)) {
    // Each set's symbols are made one after another on the encoder's thread.
    encoders_.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
    thread_ = std::thread([this, gather, labels] { run(gather, labels); });
}

Pdf417Ahead::~Pdf417Ahead() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
    ready_.clear();
    encoders_.waitForDone();  // sets not taken finish before the pool goes
}

void Pdf417Ahead::run(GatherInput gather, int labels) {
    // A reader of its own: records come in the job's order, and the machine field coder counts
    // through every one of them.
    PrintRecordReader records(gather);
    PrintRecord record;
    Requests::Recent recent;
    for (int j = 0; j < labels; ++j) {
        if (!records.next(record)) break;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || j <= jobLabel_ + kWindow; });
            if (stopping_) break;
        }
        Requests requests(encoders_, recent);
        bool ok = true;
        try {
            requests.out.programs.emplace(programs_());
            requests_(record, j, requests, *requests.out.programs);
        } catch (...) {
            ok = false;  // the job's thread encodes this label and whatever follows itself
        }
        {
            std::lock_guard lock(mutex_);
            if (ok) ready_.emplace(j, std::move(requests.out));
            doneUpTo_ = ok ? j : labels;
        }
        changed_.notify_all();
        if (!ok) return;
    }
    {
        std::lock_guard lock(mutex_);
        doneUpTo_ = labels;
    }
    changed_.notify_all();
}

std::optional<LabelPdf417Sets> Pdf417Ahead::take(int label) {
    std::unique_lock lock(mutex_);
    jobLabel_ = label;
    changed_.notify_all();
    changed_.wait(lock, [&] { return ready_.count(label) > 0 || doneUpTo_ >= label; });
    const auto it = ready_.find(label);
    if (it == ready_.end()) return std::nullopt;
    LabelPdf417Sets sets = std::move(it->second);
    ready_.erase(it);
    return sets;
}

bool hasPdf417(const CompiledLabel& label) {
    return std::any_of(label.objects.begin(), label.objects.end(),
                       [](const CompiledObject& o) { return o.code == ObjectCode::Pdf417; });
}

}  // namespace varnook
