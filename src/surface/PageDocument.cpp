/*
 * Records drawing calls as compact operations on pages and plays recorded pages back onto another
 * surface. A drawing call reads the surface's current state, turns fonts and colours into indexes
 * of the page's tables, stores its bulky data there and then appends the operation. The index maps
 * describe the last page alone, so they are emptied whenever another page takes that place. With a
 * hand-over function set, newPage, endDoc and abortDoc give the last page away instead of keeping
 * it. Drawing before startDoc begins the document through current().
 */
#include "surface/PageDocument.h"

#include <QStringList>
#include <charconv>
#include <functional>

namespace varnook {

PageDocument::PageDocument(QSizeF paperTwips) : paper_(paperTwips) {}

// This may move the tables' storage, so views and references taken from the page earlier become
// invalid.
void Page::shrinkToFit() {
    ops.shrink_to_fit();
    texts.squeeze();
    fonts.shrink_to_fit();
    colors.shrink_to_fit();
    polylines.shrink_to_fit();
    paths.shrink_to_fit();
    pictures.shrink_to_fit();
}

// The size's hash is shifted by three bits to leave bits 0 to 2 to the style flags: fonts that
// differ in these alone get different hashes.
size_t PageDocument::FontHash::operator()(const SurfaceFont& f) const {
    return qHash(f.family) ^ (std::hash<double>()(f.size) << 3) ^ (f.bold ? 1u : 0u) ^
           (f.italic ? 2u : 0u) ^ (f.underline ? 4u : 0u);
}

size_t PageDocument::ColorHash::operator()(const QColor& c) const {
    return std::hash<quint64>()(c.rgba64());
}

// The maps hold positions in the previous page's tables. lastFont_ and lastColor_ may stay, since
// their users check them against the new tables.
void PageDocument::startPage() {
    pages_.push_back(std::make_shared<Page>());
    fontIndices_.clear();
    colorIndices_.clear();
}

std::uint32_t PageDocument::fontIndex(const SurfaceFont& font) {
    // current() comes first: on an empty document it starts one, which clears the map searched
    // below. A lastFont_ left from an earlier page fails the size check or the comparison.
    Page& page = current();
    // Texts mostly come in runs of one font.
    if (lastFont_ < page.fonts.size() && page.fonts[lastFont_] == font) return lastFont_;
    // The size before the push is the index the new font will get: with two fonts stored, a third
    // is entered as 2 and pushed to that place.
    const auto [at, added] =
        fontIndices_.try_emplace(font, static_cast<std::uint32_t>(page.fonts.size()));
    if (added) page.fonts.push_back(font);
    lastFont_ = at->second;
    return lastFont_;
}

std::uint32_t PageDocument::colorIndex(const QColor& color) {
    Page& page = current();
    if (lastColor_ < page.colors.size() && page.colors[lastColor_] == color) return lastColor_;
    const auto [at, added] =
        colorIndices_.try_emplace(color, static_cast<std::uint32_t>(page.colors.size()));
    if (added) page.colors.push_back(color);
    lastColor_ = at->second;
    return lastColor_;
}

// Pages already shared live on with their holders. The hand-over function stays set, but its count
// restarts at 0.
void PageDocument::startDoc() {
    pages_.clear();
    handedOver_ = 0;
    startPage();
    started_ = true;
    finished_ = false;
    aborted_ = false;
    error_ = kSurfaceOk;
}

// As the very first call this starts the document and then a second page, so page one is blank.
void PageDocument::newPage() {
    if (!started_) startDoc();
    handOverCurrent();
    startPage();
}

void PageDocument::handOverCurrent() {
    if (!handOver_ || pages_.empty()) return;
    // The list is emptied and the count raised before the call, so the receiver already sees the
    // document without this page.
    std::shared_ptr<const Page> page = std::move(pages_.back());
    pages_.clear();
    ++handedOver_;
    handOver_(std::move(page), paper_);
}

void PageDocument::compactLastPage() {
    if (!pages_.empty()) pages_.back()->shrinkToFit();
}

// The cast fits a const page into the list. Start a new page before drawing again: current()
// returns the last page, and this one may be shared.
void PageDocument::appendPage(std::shared_ptr<const Page> page) {
    started_ = true;
    pages_.push_back(std::const_pointer_cast<Page>(std::move(page)));
    fontIndices_.clear();
    colorIndices_.clear();
}

void PageDocument::endDoc() {
    handOverCurrent();
    finished_ = true;
}

// The partly drawn page is handed on too. An aborted document also counts as finished, so check
// aborted() to tell the two apart.
void PageDocument::abortDoc() {
    handOverCurrent();
    aborted_ = true;
    finished_ = true;
}

Page& PageDocument::current() {
    if (pages_.empty()) startDoc();
    // Pages are held by pointer, so this reference survives growth of the list, but not the page's
    // hand-over.
    return *pages_.back();
}

void PageDocument::printText(const QString& text) {
    const std::uint32_t fontAt = fontIndex(font);
    const std::uint32_t colorAt = colorIndex(textColor);
    Page& page = current();
    TextOp op;
    op.x = static_cast<float>(currentX);
    op.y = static_cast<float>(currentY);
    // Taken before the text is appended: with "Total" in the pool, the next text starts at 5.
    // Lengths count UTF-16 units.
    op.textStart = static_cast<std::uint32_t>(page.texts.size());
    op.textLength = static_cast<std::uint32_t>(text.size());
    op.font = fontAt;
    op.color = colorAt;
    op.align = textAlign;
    page.texts += text;
    page.ops.push_back(op);
}

void PageDocument::drawFigure(Figure figure) {
    FigureOp op;
    op.figure = figure;
    op.brush = brushStyle;
    op.penColor = colorIndex(penColor);
    op.brushColor = colorIndex(brushColor);
    op.x1 = static_cast<float>(x1);
    op.y1 = static_cast<float>(y1);
    op.x2 = static_cast<float>(x2);
    op.y2 = static_cast<float>(y2);
    op.penWidth = static_cast<float>(penWidth);
    current().ops.push_back(op);
}

namespace {

/// A number of the point list; false when the word is not one.
bool pointNumber(QStringView word, double* value) {
    // Plain decimal words, the usual case, are read without Qt's locale machinery.
    char buffer[64];
    qsizetype n = 0;
    // Leaves the word at most 63 characters, which fit the buffer.
    bool plain = word.size() < static_cast<qsizetype>(sizeof buffer);
    for (qsizetype i = 0; plain && i < word.size(); ++i) {
        const char16_t c = word[i].unicode();
        plain = (c >= u'0' && c <= u'9') || c == u'.' || c == u'e' || c == u'E' || c == u'+' ||
                c == u'-';
        if (plain) buffer[n++] = static_cast<char>(c);
    }
    if (plain) {
        const char* from = buffer;
        if (n > 0 && *from == '+') ++from;  // from_chars takes no plus sign
        if (from != buffer + n && *from != '+') {
            const auto [end, error] = std::from_chars(from, buffer + n, *value);
            // The whole word must be used up: "1.5.2" stops after 1.5 and goes on to Qt's
            // conversion. A number too large for a double is refused just below.
            if (error == std::errc() && end == buffer + n) return true;
            if (error == std::errc::result_out_of_range) return false;
        }
    }
    bool ok = false;
    *value = word.toString().toDouble(&ok);
    return ok;
}

}  // namespace

QPolygonF PageDocument::parsePoints(const QString& points) {
    QPolygonF polygon;
    polygon.reserve(points.size() / 10 + 1);  // a point takes some twenty characters
    // Numbers are opened by a space or a minus sign: "-12-5" is two numbers; a minus after an
    // exponent letter belongs to its number.
    double pending = 0;
    bool havePending = false;
    bool pendingOk = false;
    const qsizetype size = points.size();
    qsizetype i = 0;
    while (i < size) {
        if (points[i] == QLatin1Char(' ')) {
            ++i;
            continue;
        }
        // The first character is taken unseen, so a leading minus does not end its own number:
        // "-12-5" gives "-12", then "-5", while "1e-3" stays whole.
        const qsizetype start = i++;
        while (i < size && points[i] != QLatin1Char(' ')) {
            if (points[i] == QLatin1Char('-') && points[i - 1] != QLatin1Char('e') &&
                points[i - 1] != QLatin1Char('E'))
                break;
            ++i;
        }
        double value = 0;
        const bool ok = pointNumber(QStringView(points).mid(start, i - start), &value);
        if (!havePending) {
            pending = value;
            pendingOk = ok;
            havePending = true;
        } else {
            // A bad number drops its pair but still counts as half of it, so later pairs stay
            // aligned: "1 x 3 4" gives the single point (3, 4).
            if (pendingOk && ok) polygon.append(QPointF(pending, value));
            havePending = false;
        }
    }
    return polygon;
}

void PrintSurface::drawPolyline(const QPolygonF& points) {
    QString text;
    // Seventeen significant digits bring a double back unchanged from its text.
    for (const QPointF& p : points)
        text += QStringLiteral(" %1 %2").arg(p.x(), 0, 'g', 17).arg(p.y(), 0, 'g', 17);
    drawPolyline(text);
}

void PageDocument::drawPolyline(const QPolygonF& points) {
    const std::uint32_t colorAt = colorIndex(penColor);
    Page& page = current();
    page.polylines.push_back(points);
    page.ops.push_back(PolylineOp{static_cast<std::uint32_t>(page.polylines.size() - 1), colorAt,
                                  static_cast<float>(penWidth)});
}

void PageDocument::drawPolyline(const QString& points) {
    const std::uint32_t colorAt = colorIndex(penColor);
    Page& page = current();
    // A text without a valid pair still records an operation, with an empty polyline.
    page.polylines.push_back(parsePoints(points));
    page.ops.push_back(PolylineOp{static_cast<std::uint32_t>(page.polylines.size() - 1), colorAt,
                                  static_cast<float>(penWidth)});
}

void PageDocument::fillPath(const QPainterPath& path, const QColor& color) {
    const std::uint32_t colorAt = colorIndex(color);
    Page& page = current();
    page.paths.push_back(path);
    page.ops.push_back(PathOp{static_cast<std::uint32_t>(page.paths.size() - 1), colorAt});
}

void PageDocument::drawPicture(std::shared_ptr<const QImage> picture) {
    if (!picture) return;
    // Corners may come in either order: x1 = 300 and x2 = 100 give left 100 and width 200.
    const QRectF rect = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    Page& page = current();
    page.pictures.push_back(std::move(picture));
    page.ops.push_back(PictureOp{static_cast<float>(rect.left()), static_cast<float>(rect.top()),
                                 static_cast<float>(rect.width()),
                                 static_cast<float>(rect.height()),
                                 static_cast<std::uint32_t>(page.pictures.size() - 1)});
}

void replayPage(const Page& page, PrintSurface& surface, QPointF offset) {
    const double dx = offset.x(), dy = offset.y();
    for (const PageOp& any : page.ops) {
        // A new kind of operation needs its own branch: this chain passes over a kind it does not
        // know without a compile error.
        if (const auto* op = std::get_if<TextOp>(&any)) {
            surface.font = page.font(*op);
            surface.textColor = page.color(op->color);
            surface.textAlign = op->align;
            surface.currentX = op->x + dx;
            surface.currentY = op->y + dy;
            surface.printText(page.text(*op));
        } else if (const auto* op = std::get_if<FigureOp>(&any)) {
            surface.x1 = op->x1 + dx;
            surface.y1 = op->y1 + dy;
            surface.x2 = op->x2 + dx;
            surface.y2 = op->y2 + dy;
            surface.brushStyle = op->brush;
            surface.penColor = page.color(op->penColor);
            surface.brushColor = page.color(op->brushColor);
            surface.penWidth = op->penWidth;
            surface.drawFigure(op->figure);
        } else if (const auto* op = std::get_if<PolylineOp>(&any)) {
            surface.penColor = page.color(op->color);
            surface.penWidth = op->penWidth;
            surface.drawPolyline(page.points(*op).translated(dx, dy));
        } else if (const auto* op = std::get_if<PathOp>(&any)) {
            surface.fillPath(page.path(*op).translated(dx, dy), page.color(op->color));
        } else if (const auto* op = std::get_if<PictureOp>(&any)) {
            const QRectF r = op->rect().translated(dx, dy);
            surface.x1 = r.left();
            surface.y1 = r.top();
            surface.x2 = r.right();
            surface.y2 = r.bottom();
            surface.drawPicture(page.picture(*op));
        }
    }
}

}  // namespace varnook
