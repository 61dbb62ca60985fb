#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include <QPen>
#include <QPolygonF>
#include <QSizeF>

#include "printing/surface/PrintSurface.h"

namespace varnook {

/// One drawing operation recorded on a page; every coordinate is twips on the page.
struct TextOp {
    QPointF position;
    QString text;
    SurfaceFont font;
    QColor color;
    TextAlign align = TextAlign::LeftTop;
};
struct FigureOp {
    Figure figure = Figure::Line;
    QPointF p1, p2;
    BrushStyle brush = BrushStyle::Solid;
    QColor penColor, brushColor;
    double penWidth = 15;
};
struct PolylineOp {
    QPolygonF points;
    QColor color;
    double penWidth = 15;
};
struct PathOp {
    QPainterPath path;
    QColor color;
};
struct PictureOp {
    QRectF rect;
    std::shared_ptr<const QImage> picture;
};
using PageOp = std::variant<TextOp, FigureOp, PolylineOp, PathOp, PictureOp>;

/// One finished or growing page.
struct Page {
    std::vector<PageOp> ops;
};

/// A print surface that records each page's operations, so that pages can be replayed onto any
/// paint device: the preview, a PDF, PNG images or a printer.
class PageDocument : public PrintSurface {
public:
    /// Paper of letter size unless set.
    explicit PageDocument(QSizeF paperTwips = QSizeF(12240, 15840));

    QSizeF paperSize() const { return paper_; }
    void setPaperSize(QSizeF twips) override { paper_ = twips; }

    void startDoc() override;
    void newPage() override;
    void endDoc() override;
    void abortDoc() override;
    int errorCode() const override { return error_; }

    void printText(const QString& text) override;
    void drawFigure(Figure figure) override;
    void drawPolyline(const QString& points) override;
    void fillPath(const QPainterPath& path, const QColor& color) override;
    void drawPicture(std::shared_ptr<const QImage> picture) override;

    int pageCount() const { return static_cast<int>(pages_.size()); }
    const Page& page(int index) const { return *pages_.at(static_cast<size_t>(index)); }
    /// A page to keep beyond the document: finished pages are never changed again.
    std::shared_ptr<const Page> sharedPage(int index) const { return pages_.at(static_cast<size_t>(index)); }
    /// Gives back the room the last page kept to grow in: call it when the page is finished,
    /// before it is shared.
    void compactLastPage();
    /// Adds a finished page (a preview gathers a running job's pages this way).
    void appendPage(std::shared_ptr<const Page> page);
    /// Hands every finished page on instead of keeping it: a page is finished when the next one
    /// starts or the document ends or is aborted. The document then holds only the page being
    /// drawn, so a job of any length takes the memory of one page.
    using PageHandOver = std::function<void(std::shared_ptr<const Page> page, QSizeF paperTwips)>;
    void setPageHandOver(PageHandOver handOver) { handOver_ = std::move(handOver); }
    /// Pages handed on so far.
    int pagesHandedOver() const { return handedOver_; }
    bool started() const { return started_; }
    bool finished() const { return finished_; }
    bool aborted() const { return aborted_; }

    /// Parses "x y x y ..." point pairs; a trailing odd number is ignored.
    static QPolygonF parsePoints(const QString& points);

private:
    Page& current();
    void handOverCurrent();

    QSizeF paper_;
    std::vector<std::shared_ptr<Page>> pages_;
    bool started_ = false;
    bool finished_ = false;
    bool aborted_ = false;
    int error_ = kSurfaceOk;
    PageHandOver handOver_;
    int handedOver_ = 0;
};

}  // namespace varnook
