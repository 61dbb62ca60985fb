#pragma once

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "labeldoc/LabelObject.h"

namespace varnook {

struct CompiledObject;
struct LabelObjectContext;

/// A graphic name from part data may only name a file inside its folder: no separator, no "..",
/// no absolute path, no NUL.
bool isPlainGraphicName(const QString& name);

/// Pictures decoded once per print job, however many labels show them. A picture drawn into a
/// rectangle is decoded at the size it prints: kPictureDpi over the rectangle, never more pixels
/// than the file has, at most kMaxPicturePixels. Holds the most recently used pictures up to a
/// memory budget; a picture that cannot be read is remembered as such. The pictures it handed out
/// that pages still hold count too: when they and the cache fill kMaxLiveBytes, a further
/// picture is refused with a message, so no sheet of pictures can ask for unbounded memory.
class PictureCache {
public:
    /// The resolution a picture is decoded at, over the size it is drawn: a printer's.
    static constexpr double kPictureDpi = 600;
    /// The most pixels one decoded picture may have (64 MB): a larger drawing gets fewer dpi.
    static constexpr qint64 kMaxPicturePixels = 16LL << 20;
    /// The most bytes of decoded pictures alive at once, in the cache and on pages.
    static constexpr qint64 kMaxLiveBytes = 1LL << 30;

    explicit PictureCache(qint64 budgetBytes = 256LL << 20, qint64 liveLimit = kMaxLiveBytes)
        : budget_(budgetBytes), liveLimit_(liveLimit) {}

    struct Entry {
        std::shared_ptr<const QImage> image;  ///< null when the file cannot be read
        QString error;                        ///< why, naming the file
    };
    /// The picture of an existing file at its own size (an SVG drawing 2048 pixels at most).
    const Entry& get(const QString& path) { return get(path, QSizeF()); }
    /// The picture of an existing file for drawing into a rectangle of drawnTwips (a valid size).
    const Entry& get(const QString& path, QSizeF drawnTwips);
    /// Files decoded so far (each once while it stays in the cache).
    int decodes() const { return decodes_; }
    /// Bytes of the pictures in the cache.
    qint64 heldBytes() const { return held_; }
    /// Bytes of the pictures handed out that are still alive, in the cache or not.
    qint64 liveBytes();

    /// The pixel size a picture of naturalSize (in the file's orientation) is decoded at for a
    /// rectangle of drawnTwips; vector drawings have no pixels of their own to stay below.
    static QSize decodeSize(QSize naturalSize, QSizeF drawnTwips, bool vector);

private:
    qint64 budget_;
    qint64 liveLimit_;
    qint64 held_ = 0;
    int decodes_ = 0;
    std::list<QString> order_;  // most recent first
    struct Slot {
        Entry entry;
        std::list<QString>::iterator at;
    };
    std::unordered_map<QString, Slot> slots_;
    /// Pictures that left the cache while pages still held them, with their sizes.
    std::vector<std::pair<std::weak_ptr<const QImage>, qint64>> away_;
    Entry refused_;  // the last picture refused for want of memory
};

/// "IMG", "GPH" and "GP6": a fixed picture or the picture that the part data names, stretched
/// into the object's rectangle at (x, y); a missing one prints the program name small and adds
/// an error line.
void drawPictureObject(const CompiledObject& object, double x, double y,
                       LabelObjectContext& context);

/// "CUP" and "CU6": the hinge-cup table read from the program's cup lines, a column per cup,
/// from right to left on a mirrored face.
void drawCupTableObject(const CompiledObject& object, double x, double y,
                        LabelObjectContext& context);

}  // namespace varnook
