#pragma once

#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "barcode/BarcodeDots.h"

namespace varnook {

/// A job's 2D symbol images on the dot grid: the same symbol at the same layout is the same
/// image, so a PDF writes it once however many labels show it.
class DotImages {
public:
    std::shared_ptr<const QImage> image(const BarcodeSymbol& symbol, const DotLayout& layout,
                                        double shave);

private:
    struct Entry {
        qint64 modules = 0;
        int moduleDots = 0, rowDots = 0;
        double shave = 0;
        std::shared_ptr<const QImage> image;
    };
    static constexpr size_t kKept = 16;  ///< a label's symbols, and a few more
    std::vector<Entry> entries_;
    size_t next_ = 0;
};

/// Every barcode of a job read back at the target resolution: each symbol as the printer prints it
/// (printedRaster), decoded with the barcode reader and compared with what it carries. The raster
/// is made and read on other threads while the job goes on, and finish() waits for them.
class BarcodeVerification {
public:
    explicit BarcodeVerification(double dpi);
    ~BarcodeVerification();
    BarcodeVerification(const BarcodeVerification&) = delete;
    BarcodeVerification& operator=(const BarcodeVerification&) = delete;
    double dpi() const { return dpi_; }
    /// The job's label `label` (counted from 1) begins.
    void beginLabel(int label) { label_ = label; }
    /// Reads one symbol of the object back. designerNumber: the linear symbology, 0 for PDF417;
    /// shown: what it carries, for the user. Symbologies the reader cannot read are named once.
    void check(const QString& object, const BarcodeSymbol& symbol, int designerNumber,
               const DotLayout& layout, double shave, const QString& shown);
    /// Waits for every reading and appends, in label order, "Barcode BAR1 on label 17 does not
    /// read back at 203 dpi: " + shown for each symbol that did not read as it carries, and one
    /// line for each object whose symbology could not be checked.
    void finish(QStringList& errors);
    /// What the reading says of one label (counted from 1), for the print journal: "" when none
    /// of its barcodes was read, "read at 203 dpi", or "BAR1, PDF1 not read at 203 dpi". Waits for
    /// the readings of that label and those before it; later labels are asked later.
    QString labelResult(int label);
    int checked() const { return checked_; }
    int failed() const { return failed_; }
    /// The labels with a barcode that did not read back, in order, each once (after finish()).
    const std::vector<int>& unreadLabels() const { return unreadLabels_; }

private:
    struct Reading;
    /// Takes the readings that are done from the front, or all of them, or all up to a label.
    void settle(bool all, int throughLabel = 0);

    double dpi_;
    int label_ = 0;
    int checked_ = 0, failed_ = 0;
    std::vector<int> unreadLabels_;
    QStringList unread_, unchecked_;
    QSet<QString> uncheckedObjects_;
    QHash<QByteArray, bool> known_;  ///< symbols already read: equal symbols read alike
    std::vector<std::unique_ptr<Reading>> pending_;  ///< in the order drawn
    qint64 pendingBytes_ = 0;                        ///< their rasters
    /// Per label not yet asked for by labelResult: symbols read, and the objects that did not read.
    QHash<int, int> readOn_;
    QHash<int, QStringList> unreadOn_;
};

}  // namespace varnook
