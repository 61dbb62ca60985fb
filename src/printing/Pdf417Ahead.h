#pragma once

#include <QByteArray>
#include <QThreadPool>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "barcode/Pdf417.h"
#include "base/Settings.h"
#include "printing/CompiledLabel.h"
#include "printing/PrintRecords.h"
#include "printing/ProgramFiles.h"

namespace varnook {

/// Where a label's 2D sets come from besides encodePdf417 on the drawing thread.
class Pdf417Sets {
public:
    virtual ~Pdf417Sets() = default;
    /// The set of key (made of its content, the symbols allowed, aspect and preferences) into e;
    /// false when the caller encodes it itself.
    virtual bool encoding(const QByteArray& key, const QByteArray& content, int allowed,
                          double aspect, const Preferences& preferences, Pdf417Encoding& e) = 0;
};

/// One label's 2D sets, encoded or being encoded on other threads, and the program files they
/// read, which the label's other objects then share.
class LabelPdf417Sets : public Pdf417Sets {
public:
    /// Takes the set of key, waiting until it is made; false when it was not made ahead.
    bool encoding(const QByteArray& key, const QByteArray& content, int allowed, double aspect,
                  const Preferences& preferences, Pdf417Encoding& e) override;
    std::optional<ProgramFileCache> programs;

private:
    friend class Pdf417Ahead;
    std::vector<std::pair<QByteArray, std::shared_future<Pdf417Encoding>>> sets_;
};

/// Encodes the 2D sets of the labels ahead of the job: a thread of its own works out each label's
/// contents as the job would (drawing only its 2D objects, with requests standing in for the
/// encoder) and hands every set to a pool of encoders, so the job's thread finds its labels'
/// symbols made, or being made, when it comes to them. A set's payload deflate and encoding are
/// most of the time of a label with PDF417 sets. It keeps at most kWindow labels ahead of the job.
class Pdf417Ahead {
public:
    /// Draws one label's 2D objects (record, label index from 0) with sets standing in for the
    /// encoder, reading program files through programs; runs on the thread.
    using LabelRequests = std::function<void(const PrintRecord& record, int label, Pdf417Sets& sets,
                                             ProgramFileCache& programs)>;
    /// Makes the program file cache of a label.
    using MakePrograms = std::function<ProgramFileCache()>;

    Pdf417Ahead(const GatherInput& gather, int labels, LabelRequests requests,
                MakePrograms programs);
    ~Pdf417Ahead();
    Pdf417Ahead(const Pdf417Ahead&) = delete;
    Pdf417Ahead& operator=(const Pdf417Ahead&) = delete;

    /// Label j's sets (waiting until its contents are worked out), or nothing when the thread
    /// gave up before it. Labels are taken in order.
    std::optional<LabelPdf417Sets> take(int label);

    /// Labels the thread can be ahead of the job.
    static constexpr int kWindow = 24;

private:
    class Requests;
    void run(GatherInput gather, int labels);

    LabelRequests requests_;
    MakePrograms programs_;
    QThreadPool encoders_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<int, LabelPdf417Sets> ready_;
    int jobLabel_ = 0;   ///< the label the job's thread is at
    int doneUpTo_ = -1;  ///< labels up to here are worked out, or will never be
    bool stopping_ = false;
    std::thread thread_;
};

/// Whether a label has 2D barcodes of its own (those of groups are encoded by the job's thread).
bool hasPdf417(const CompiledLabel& label);

}  // namespace varnook
