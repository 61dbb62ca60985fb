/*
 * Records drawing calls as operations on the current page, the last one in pages_, and starts the
 * document by itself when something is drawn before startDoc(). Position, font, colours and pen
 * are copied into an operation when it is recorded, so changing them later leaves it as it was.
 * Without a hand-over callback the pages collect here; with one, newPage(), endDoc() and
 * abortDoc() pass the current page on and empty the list.
 */
#include "printing/surface/PageDocument.h"

#include <QStringList>

namespace varnook {

PageDocument::PageDocument(QSizeF paperTwips) : paper_(paperTwips) {}

void PageDocument::startDoc() {
    pages_.clear();
    handedOver_ = 0;
    pages_.push_back(std::make_shared<Page>());
    started_ = true;
    finished_ = false;
    aborted_ = false;
    error_ = kSurfaceOk;
}

void PageDocument::newPage() {
    // An unstarted document gets its first page here, and the page added below is then its second.
    if (!started_) startDoc();
    handOverCurrent();
    pages_.push_back(std::make_shared<Page>());
}

void PageDocument::handOverCurrent() {
    if (!handOver_ || pages_.empty()) return;
    std::shared_ptr<const Page> page = std::move(pages_.back());
    // The move left an empty pointer in the list, so it is cleared. List and counter are settled
    // before the callback runs, which therefore sees this page as handed over.
    pages_.clear();
    ++handedOver_;
    handOver_(std::move(page), paper_);
}

void PageDocument::compactLastPage() {
    if (!pages_.empty()) pages_.back()->ops.shrink_to_fit();
}

void PageDocument::appendPage(std::shared_ptr<const Page> page) {
    // Marked as started so that a later newPage() does not call startDoc() and clear the gathered
    // pages.
    started_ = true;
    // The cast only fits the list's type. The page may be shared, so nothing should be drawn after
    // it without a newPage().
    pages_.push_back(std::const_pointer_cast<Page>(std::move(page)));
}

void PageDocument::endDoc() {
    handOverCurrent();
    finished_ = true;
}

void PageDocument::abortDoc() {
    // The page being drawn is passed on as well, as far as it got.
    handOverCurrent();
    aborted_ = true;
    finished_ = true;
}

Page& PageDocument::current() {
    // With a callback the list is also empty after endDoc(), so drawing then begins a new document
    // and resets the counter.
    if (pages_.empty()) startDoc();
    return *pages_.back();
}

void PageDocument::printText(const QString& text) {
    current().ops.push_back(TextOp{{currentX, currentY}, text, font, textColor, textAlign});
}

void PageDocument::drawFigure(Figure figure) {
    current().ops.push_back(
        FigureOp{figure, {x1, y1}, {x2, y2}, brushStyle, penColor, brushColor, penWidth});
}

QPolygonF PageDocument::parsePoints(const QString& points) {
    QPolygonF polygon;
    // Numbers are opened by a space or a minus sign: "-12-5" is two numbers.
    QString spaced;
    spaced.reserve(points.size() + 16);
    for (qsizetype i = 0; i < points.size(); ++i) {
        // The minus in "1e-5" belongs to the exponent and must not split the number.
        const bool exponentSign = i > 0 && (points[i - 1] == QLatin1Char('e') ||
                                            points[i - 1] == QLatin1Char('E'));
        if (points[i] == QLatin1Char('-') && !exponentSign) spaced += QLatin1Char(' ');
        spaced += points[i];
    }
    const QStringList words = spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Words are taken in fixed pairs, and a pair with an unreadable number is dropped whole: "1 2
    // x 4 5 6" gives (1,2) and (5,6).
    for (qsizetype i = 0; i + 1 < words.size(); i += 2) {
        bool okX = false, okY = false;
        const double x = words[i].toDouble(&okX);
        const double y = words[i + 1].toDouble(&okY);
        if (okX && okY) polygon.append(QPointF(x, y));
    }
    return polygon;
}

void PageDocument::drawPolyline(const QString& points) {
    current().ops.push_back(PolylineOp{parsePoints(points), penColor, penWidth});
}

void PageDocument::fillPath(const QPainterPath& path, const QColor& color) {
    current().ops.push_back(PathOp{path, color});
}

void PageDocument::drawPicture(std::shared_ptr<const QImage> picture) {
    if (!picture) return;
    // The corners may come in either order: x1 500 and x2 100 give a rectangle from 100, 400 wide.
    current().ops.push_back(
        PictureOp{QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized(), std::move(picture)});
}

}  // namespace varnook
