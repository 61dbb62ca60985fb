#include "printing/BarcodePrint.h"

#include <QThread>
#include <QThreadPool>
#include <chrono>
#include <future>

#include "barcode/BarcodeReader.h"
#include "base/HandOver.h"

namespace varnook {

std::shared_ptr<const QImage> DotImages::image(const BarcodeSymbol& symbol, const DotLayout& layout,
                                               double shave) {
    const qint64 key = symbol.modules.cacheKey();
    for (const Entry& e : entries_)
        if (e.modules == key && e.moduleDots == layout.moduleDots && e.rowDots == layout.rowDots &&
            e.shave == shave)
            return e.image;
    Entry entry{key, layout.moduleDots, layout.rowDots, shave,
                std::make_shared<const QImage>(dotModuleImage(symbol, layout, shave))};
    std::shared_ptr<const QImage> image = entry.image;
    if (entries_.size() < kKept) {
        entries_.push_back(std::move(entry));
    } else {
        entries_[next_] = std::move(entry);
        next_ = (next_ + 1) % kKept;
    }
    return image;
}

namespace {

/// Threads that read symbols back: a pool of their own, so that jobs busy on Qt's global pool do
/// not hold the readings up.
QThreadPool& readerPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        return p;
    }();
    return *pool;
}

/// Readings waiting at most, and the most their rasters may hold: beyond, the job waits for the
/// oldest (a symbol at 2400 dpi is megabytes).
constexpr size_t kMostPending = 32;
constexpr qint64 kMostPendingBytes = 64LL << 20;

}  // namespace

struct BarcodeVerification::Reading {
    int label = 0;
    QString object, shown;
    QByteArray key;
    std::shared_future<bool> read;
    qint64 bytes = 0;  ///< of the raster it reads, while it waits
};

BarcodeVerification::BarcodeVerification(double dpi) : dpi_(dpi) {}

BarcodeVerification::~BarcodeVerification() {
    for (const auto& r : pending_)
        r->read.wait();  // the readers hold nothing of ours, but finish first
}

void BarcodeVerification::check(const QString& object, const BarcodeSymbol& symbol,
                                int designerNumber, const DotLayout& layout, double shave,
                                const QString& shown) {
    if (designerNumber != 0 && !canReadBack(designerNumber)) {
        if (!uncheckedObjects_.contains(object)) {
            uncheckedObjects_.insert(object);
            unchecked_.append(
                QStringLiteral(
                    "Barcode %1 is not read back: the reader does not read its symbology")
                    .arg(object));
        }
        return;
    }
    ++checked_;
    ++readOn_[label_];
    // Equal symbols at equal layouts print the same dots: read once.
    QByteArray key = symbol.data;
    key += '\0' + QByteArray::number(designerNumber) + ',' + QByteArray::number(layout.moduleDots) +
           ',' + QByteArray::number(layout.rowDots) + ',' +
           QByteArray::number(layout.dots.height()) + ',' + QByteArray::number(shave) + ',' +
           QByteArray::number(symbol.rows) + ',' + QByteArray::number(symbol.modules.width());
    auto reading = std::make_unique<Reading>();
    reading->label = label_;
    reading->object = object;
    reading->shown = shown;
    if (const auto known = known_.constFind(key); known != known_.constEnd()) {
        std::promise<bool> done;
        done.set_value(*known);
        reading->read = done.get_future().share();
    } else {
        // The same symbol still being read (the label before had it): its reading serves.
        for (auto it = pending_.rbegin(); it != pending_.rend() && !reading->read.valid(); ++it)
            if ((*it)->key == key) reading->read = (*it)->read;
        if (!reading->read.valid()) {
            // A quiet zone of ten modules: what a linear symbol needs, more than a 2D one does.
            const int quietModules = designerNumber == 0 ? 2 : 10;
            const qint64 quiet = 2LL * quietModules * layout.moduleDots;
            reading->bytes = (layout.dots.width() + quiet + 3) * (layout.dots.height() + quiet);
            pendingBytes_ += reading->bytes;
            // The raster is made on the reader's thread: still in its cache when the reader
            // goes over it, where one made here would be long out of it. The reader gets a
            // symbol of its own (a few KB): no count shared with the job's copy inside Qt.
            BarcodeSymbol dots;
            dots.modules = symbol.modules.copy();
            dots.size = symbol.size;
            dots.moduleCount = symbol.moduleCount;
            dots.rows = symbol.rows;
            dots.bars = symbol.bars;
            reading->read =
                runOnPool(readerPool(), [dots = std::move(dots), layout, shave, quietModules,
                                         designerNumber, carried = symbol.data] {
                    const QImage raster = printedRaster(dots, layout, shave, quietModules);
                    const std::optional<QByteArray> read = readBack(raster, designerNumber);
                    return read && readsAsCarried(*read, carried, designerNumber);
                }).share();
        }
    }
    reading->key = std::move(key);
    pending_.push_back(std::move(reading));
    if (pending_.size() > kMostPending || pendingBytes_ > kMostPendingBytes) settle(false);
}

void BarcodeVerification::settle(bool all, int throughLabel) {
    size_t done = 0;
    for (; done < pending_.size(); ++done) {
        Reading& r = *pending_[done];
        // Waits for the oldest when there are too many or its label is asked for, else takes
        // only what is ready.
        if (!all && r.label > throughLabel && pending_.size() - done <= kMostPending / 2 &&
            pendingBytes_ <= kMostPendingBytes / 2 &&
            r.read.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            break;
        const bool ok = r.read.get();
        pendingBytes_ -= r.bytes;
        if (known_.size() >= 4096) known_.clear();
        known_.insert(r.key, ok);
        if (ok) continue;
        ++failed_;
        if (unreadLabels_.empty() || unreadLabels_.back() != r.label)
            unreadLabels_.push_back(r.label);
        if (!unreadOn_[r.label].contains(r.object)) unreadOn_[r.label].append(r.object);
        unread_.append(QStringLiteral("Barcode %1 on label %2 does not read back at %3 dpi: %4")
                           .arg(r.object)
                           .arg(r.label)
                           .arg(dpi_)
                           .arg(r.shown));
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(done));
}

QString BarcodeVerification::labelResult(int label) {
    settle(false, label);
    const int read = readOn_.take(label);
    const QStringList unread = unreadOn_.take(label);
    if (read == 0) return {};
    if (unread.isEmpty()) return QStringLiteral("read at %1 dpi").arg(dpi_);
    return QStringLiteral("%1 not read at %2 dpi").arg(unread.join(QStringLiteral(", "))).arg(dpi_);
}

void BarcodeVerification::finish(QStringList& errors) {
    settle(true);
    errors.append(unread_);
    errors.append(unchecked_);
    unread_.clear();
    unchecked_.clear();
}

}  // namespace varnook
