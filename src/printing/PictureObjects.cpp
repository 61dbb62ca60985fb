/*
 * Decodes picture files into shared, size-limited images and draws two kinds of label object:
 * pictures stretched into a rectangle and the hinge-cup table of a program. A picture object first
 * settles on a path, fixed or built from the part data, then asks the cache for an image decoded
 * near its printed size and hands that shared image to the surface. The cache counts both what it
 * holds and what it dropped while others still held it, so it can refuse a picture before decoding
 * it. The cup table takes its text from the program file and places cells by fractions of the
 * object's rectangle.
 */
#include "printing/PictureObjects.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/FileRead.h"
#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/TwipsFont.h"
#include "cnc/CupTable.h"
#include "labeldoc/AttributeText.h"
#include "labeldoc/ObjectStyle.h"
#include "printing/LabelObjects.h"

namespace varnook {

bool isPlainGraphicName(const QString& name) {
    // The test of the second character catches names such as "C:logo.bmp", which hold no separator
    // yet name a drive on Windows.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0)) &&
           name != QLatin1String(".") && name != QLatin1String("..") &&
           !QDir::isAbsolutePath(name) && !(name.size() >= 2 && name[1] == QLatin1Char(':'));
}

// Each side is bounded on its own, so the result follows the rectangle's shape rather than the
// file's. At 600 dpi a rectangle of 1440 x 720 twips asks for 600 x 300 pixels: a 2000 x 1000
// photo is reduced to that, a 400 x 200 one stays as it is, and a vector drawing is rendered at
// 600 x 300 whatever its own size.
QSize PictureCache::decodeSize(QSize natural, QSizeF drawn, bool vector) {
    if (!natural.isValid() || natural.isEmpty()) return natural;
    qint64 w = natural.width();
    qint64 h = natural.height();
    if (!drawn.isValid()) {
        // No size to draw at: a drawing is rendered large enough to stay sharp in print.
        if (vector) {
            const QSize large = natural.scaled(2048, 2048, Qt::KeepAspectRatio);
            w = large.width();
            h = large.height();
        }
    } else {
        // The cap of 1e7 twips keeps the cast and the later product w * h within 64 bits.
        // Subtracting 1e-6 stops floating-point noise from lifting an exact 600 to 601.
        const auto pixels = [](double twips) {
            return std::max<qint64>(
                1, static_cast<qint64>(
                       std::ceil(std::min(twips, 1e7) * kPictureDpi / kTwipsPerInch - 1e-6)));
        };
        w = vector ? pixels(drawn.width()) : std::min(w, pixels(drawn.width()));
        h = vector ? pixels(drawn.height()) : std::min(h, pixels(drawn.height()));
    }
    if (w * h > kMaxPicturePixels) {
        // The square root spreads the reduction over both sides: 8192 x 4096 is twice the limit,
        // so f is about 0.707 and the result 5792 x 2896.
        const double f = std::sqrt(double(kMaxPicturePixels) / double(w * h));
        w = std::max<qint64>(1, static_cast<qint64>(w * f));
        h = std::max<qint64>(1, static_cast<qint64>(h * f));
    }
    return {static_cast<int>(w), static_cast<int>(h)};
}

// Expired entries go first, so pictures that pages have released since the last call no longer
// count.
qint64 PictureCache::liveBytes() {
    qint64 live = held_;
    std::erase_if(away_, [](const auto& a) { return a.first.expired(); });
    for (const auto& [image, bytes] : away_) live += bytes;
    return live;
}

// The reference returned points into the cache or at refused_, and a later call may drop or
// overwrite it. Whoever needs the picture longer must copy the shared pointer.
const PictureCache::Entry& PictureCache::get(const QString& path, QSizeF drawn) {
    // One entry per file and drawn size: a label's picture is the same picture on every label.
    const bool sized = drawn.isValid();
    const QString key =
        sized ? QStringLiteral("%1\n%2x%3").arg(path).arg(drawn.width()).arg(drawn.height()) : path;
    auto found = slots_.find(key);
    if (found != slots_.end()) {
        // Splicing moves the list node without invalidating the iterator that the slot keeps to
        // it.
        order_.splice(order_.begin(), order_, found->second.at);
        return found->second.entry;
    }
    // A picture still in use moves from held_ to away_, which leaves liveBytes() unchanged:
    // dropping it makes room in the budget but frees no memory. The weak pointer in away_ does not
    // prolong its life.
    const auto drop = [this](std::list<QString>::iterator at) {
        auto slot = slots_.find(*at);
        if (const auto& image = slot->second.entry.image) {
            held_ -= image->sizeInBytes();
            if (image.use_count() > 1)
                away_.emplace_back(image, image->sizeInBytes());  // a page holds it
        }
        slots_.erase(slot);
        order_.erase(at);
    };
    Entry entry;
    ++decodes_;
    // Read as bytes first: a FIFO or device must not block the job, nor a huge file fill memory.
    const FileBytes file = readRegularFile(path, kImageFileLimit);
    if (!file.ok()) {
        entry.error = file.error;
    } else {
        QBuffer buffer;
        buffer.setData(file.bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        const bool vector = reader.format() == "svg" || reader.format() == "svgz";
        const QSize natural = reader.size();
        // The size is the file's own orientation; the drawn rectangle is after its rotation.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        // For a file of 3000 x 2000 that is turned upright and drawn at 1440 x 2160 twips, the
        // rectangle is swapped to 2160 x 1440, giving 900 x 600 before the rotation and 600 x 900
        // after it.
        const QSize target = decodeSize(natural, turned ? drawn.transposed() : drawn, vector);
        if (target.isValid() && !target.isEmpty() && target != natural)
            reader.setScaledSize(target);
        // Four bytes a pixel; the estimate is 0 when the reader cannot tell the size beforehand.
        const qint64 estimate = target.isValid() ? qint64(target.width()) * target.height() * 4 : 0;
        // The pictures that pages still hold stay alive whatever the cache drops: the cache gives
        // up what only it holds, and a picture beyond the limit is not decoded at all.
        for (auto at = order_.end(); at != order_.begin() && liveBytes() + estimate > liveLimit_;) {
            // The walk goes from the least recently used towards the newest, stepping over
            // pictures in use and entries without an image, since dropping those would free no
            // picture memory.
            const auto older = std::prev(at);
            const std::shared_ptr<const QImage>& image = slots_.find(*older)->second.entry.image;
            if (image && image.use_count() == 1)
                drop(older);  // at stays valid
            else
                at = older;
        }
        if (liveBytes() + estimate > liveLimit_) {
            --decodes_;
            // The refusal gets no slot, so the same picture is tried again on the next request,
            // when pages may have let go of theirs.
            refused_ = Entry{
                nullptr, QStringLiteral("The picture %1 is not drawn: the pictures of the pages "
                                        "being printed take %2 MB already.")
                             .arg(QDir::toNativeSeparators(path))
                             .arg(liveBytes() >> 20)};
            return refused_;
        }
        QImage image = reader.read();
        if (image.isNull()) {
            entry.error = QStringLiteral("The picture %1 cannot be read: %2")
                              .arg(QDir::toNativeSeparators(path), reader.errorString());
        } else {
            // Sixteen bits a channel print no better than eight, at twice the memory.
            if (image.depth() > 32)
                image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                        : QImage::Format_RGB32);
            entry.image = std::make_shared<const QImage>(std::move(image));
        }
    }
    // A failed read counts as 0 bytes but is still stored below. A picture larger than the whole
    // budget empties the cache and is kept all the same, so held_ can exceed budget_.
    const qint64 size = entry.image ? entry.image->sizeInBytes() : 0;
    // Make room: the least recently used pictures go first (pages keep what they drew).
    while (held_ + size > budget_ && !order_.empty()) drop(std::prev(order_.end()));
    // The key must be in the list before the slot is made, because the slot stores order_.begin().
    order_.push_front(key);
    held_ += size;
    return slots_.emplace(key, Slot{std::move(entry), order_.begin()}).first->second.entry;
}

namespace {

void printSmall(PrintSurface& s, double x, double y, double size, const QString& text) {
    s.font = SurfaceFont{QStringLiteral("Arial"), size};
    s.textAlign = TextAlign::LeftTop;
    s.currentX = x;
    s.currentY = y;
    s.printText(text);
}

}  // namespace

void drawPictureObject(const CompiledObject& picture, double x, double y, LabelObjectContext& c) {
    PrintSurface& s = c.surface;
    const LabelObject& o = picture.object;
    QString shown;  // the path as the error line names it
    QString path;
    QString notFound;
    if (picture.code == ObjectCode::Picture) {
        shown = o.data;
        path = picture.picturePath;
        notFound = QStringLiteral("Graphic Not Found: ");
    } else {
        const QString name =
            (picture.face6 ? c.values.face6GraphicName : c.values.graphicName).trimmed();
        if (name.isEmpty()) {
            if (!c.job.settings.suppressErrors) {
                printSmall(s, x, y, 6, QStringLiteral("Data Dependant Graphic"));
                printSmall(s, x, y + 120, 6, QStringLiteral("Not Specified"));
            }
            return;
        }
        // Checked before the name is joined to the folder, as the joined path would no longer show
        // what the part data supplied.
        if (!isPlainGraphicName(name)) {
            printSmall(s, x, y, 3, c.values.topProgram);
            c.errors.append(
                QStringLiteral("The graphic name \"%1\" leaves the picture folder.").arg(name));
            return;
        }
        shown = picture.pictureFolder + name;
        path = findPictureFile(c.job.pictureFolder, shown);
        notFound = QStringLiteral("Data Dependant Graphic Not Found: ");
    }
    if (path.isEmpty() || QFileInfo(path).isDir()) {
        printSmall(s, x, y, 3, c.values.topProgram);
        c.errors.append(notFound + shown);
        return;
    }
    // Asked before the cache opens the file.
    if (c.job.outputs && c.job.outputs->refuses(path)) {
        printSmall(s, x, y, 3, c.values.topProgram);
        c.errors.append(c.job.outputs->message());
        return;
    }
    // Serves when the job has no cache; it must live to the end of the function because found
    // refers into it.
    PictureCache own;
    // A negative width or height would make the size invalid and be taken as no size at all, hence
    // the absolute values. The corners set below keep the sign.
    const PictureCache::Entry& found =
        (c.job.pictures ? *c.job.pictures : own)
            .get(path, QSizeF(std::abs(o.width), std::abs(o.height)));
    if (!found.image) {
        printSmall(s, x, y, 3, c.values.topProgram);
        c.errors.append(found.error);
        return;
    }
    s.x1 = x;
    s.y1 = y;
    s.x2 = x + o.width;
    s.y2 = y + o.height;
    s.drawPicture(found.image);
}

void drawCupTableObject(const CompiledObject& cups, double x, double y, LabelObjectContext& c) {
    const LabelObject& o = cups.object;
    const bool face6 = cups.face6;
    QString program = face6 ? c.values.face6Program : c.values.topProgram;
    while (program.endsWith(QLatin1Char(' '))) program.chop(1);
    if (program.isEmpty()) return;
    ProgramFileCache own(c.job.cncFolder, c.job.folderListMode, c.job.outputs);
    ProgramFileCache& programs = c.programs ? *c.programs : own;
    // The file the drawing reads: the name as it stands, else with ".CNC".
    if (!programs.findDrawingProgram(program).found()) return;
    const QByteArray& bytes = programs.drawingProgramBytes(program);
    const CupTable table = readCupTable(bytes, c.job.settings.cupUnits);
    // Reported before the check for an empty table, so a program whose cup lines all lack the tag
    // still yields its error lines.
    for (const QString& line : table.linesWithoutTag)
        c.errors.append(QStringLiteral("Cup Line Without a T Tag in %1: %2").arg(program, line));
    if (table.isEmpty()) return;

    PrintSurface& s = c.surface;
    s.font = cups.font;
    s.textAlign = TextAlign::LeftTop;
    const bool mirrored = face6 ? c.values.face6Mirrored : c.values.topMirrored;
    const auto offsets = table.columnOffsets(mirrored);
    for (int k = 1; k <= CupTable::kColumns; ++k) {
        for (int r = 0; r < CupTable::kRows; ++r) {
            const QString& cell = table.cell(r, k);
            if (cell.isEmpty()) continue;
            // Columns count from 1 in the table but from 0 in offsets, which are fractions of the
            // object's width. Rows are a fifth of the height apart: with a height of 1000, row 2
            // prints 400 below y. Positions come from the indices, so an empty cell leaves its
            // gap.
            s.currentX = roundHalfEven(x + o.width * offsets[static_cast<size_t>(k - 1)]);
            s.currentY = roundHalfEven(y + o.height * 0.2 * r);
            s.printText(cell);
        }
    }
}

}  // namespace varnook
