#include "printing/BarcodePrint.h"

#include "barcode/BarcodeReader.h"

namespace varnook {

std::shared_ptr<const QImage> DotImages::image(const BarcodeSymbol& symbol, const DotLayout& layout, double shave) {
    const qint64 key = symbol.modules.cacheKey();
    for (const Entry& e : entries_)
        if (e.modules == key && e.moduleDots == layout.moduleDots && e.rowDots == layout.rowDots && e.shave == shave)
            return e.image;
    Entry entry{key, layout.moduleDots, layout.rowDots, shave, std::make_shared<const QImage>(dotModuleImage(symbol, layout, shave))};
    std::shared_ptr<const QImage> image = entry.image;
    if (entries_.size() < kKept) {
        entries_.push_back(std::move(entry));
    } else {
        entries_[next_] = std::move(entry);
        next_ = (next_ + 1) % kKept;
    }
    return image;
}

void BarcodeVerification::check(const QString& object, const BarcodeSymbol& symbol, int designerNumber,
                                const DotLayout& layout, double shave, const QString& shown, QStringList& errors) {
    if (designerNumber != 0 && !canReadBack(designerNumber)) {
        if (!uncheckedObjects_.contains(object)) {
            uncheckedObjects_.insert(object);
            unchecked_.append(QStringLiteral("Barcode %1 is not read back: the reader does not read its symbology").arg(object));
        }
        return;
    }
    ++checked_;
    // Equal symbols at equal layouts print the same dots: read once.
    QByteArray key = symbol.data;
    key += '\0' + QByteArray::number(designerNumber) + ',' + QByteArray::number(layout.moduleDots) + ',' +
           QByteArray::number(layout.rowDots) + ',' + QByteArray::number(layout.dots.height()) + ',' +
           QByteArray::number(shave) + ',' + QByteArray::number(symbol.rows) + ',' + QByteArray::number(symbol.modules.width());
    auto found = known_.constFind(key);
    if (found == known_.constEnd()) {
        // A quiet zone of ten modules: what a linear symbol needs, more than a 2D one does.
        const std::optional<QByteArray> read = readBack(printedRaster(symbol, layout, shave, designerNumber == 0 ? 2 : 10), designerNumber);
        const bool ok = read && readsAsCarried(*read, symbol.data, designerNumber);
        if (known_.size() >= 4096) known_.clear();
        found = known_.insert(key, ok);
    }
    if (*found) return;
    ++failed_;
    if (unreadLabels_.empty() || unreadLabels_.back() != label_) unreadLabels_.push_back(label_);
    errors.append(QStringLiteral("Barcode %1 on label %2 does not read back at %3 dpi: %4")
                      .arg(object).arg(label_).arg(dpi_).arg(shown));
}

}  // namespace varnook
