#pragma once

#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QSizeF>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <variant>
#include <vector>

#include "surface/PrintSurface.h"

namespace varnook {

/// One drawing operation recorded on a page; every coordinate is twips on the page. A preview
/// keeps every page of a job, so the operations are small: coordinates are floats (exact for
/// whole twips, a hundredth of a twip otherwise), and texts, fonts, colours, polylines, paths and
/// pictures live in their page's tables (Page::text, Page::font, ...) and are named by index.
struct TextOp {
    float x = 0, y = 0;
    std::uint32_t textStart = 0;  ///< in Page::texts
    std::uint32_t textLength = 0;
    std::uint32_t font = 0;   ///< Page::fonts
    std::uint32_t color = 0;  ///< Page::colors
    TextAlign align = TextAlign::LeftTop;
    QPointF position() const { return {x, y}; }
};
struct FigureOp {
    Figure figure = Figure::Line;
    BrushStyle brush = BrushStyle::Solid;
    std::uint32_t penColor = 0, brushColor = 0;  ///< Page::colors
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float penWidth = 15;
    QPointF p1() const { return {x1, y1}; }
    QPointF p2() const { return {x2, y2}; }
};
struct PolylineOp {
    std::uint32_t points = 0;  ///< Page::polylines
    std::uint32_t color = 0;
    float penWidth = 15;
};
struct PathOp {
    std::uint32_t path = 0;  ///< Page::paths
    std::uint32_t color = 0;
};
struct PictureOp {
    float left = 0, top = 0, width = 0, height = 0;
    std::uint32_t picture = 0;  ///< Page::pictures
    QRectF rect() const { return {left, top, width, height}; }
};
using PageOp = std::variant<TextOp, FigureOp, PolylineOp, PathOp, PictureOp>;
static_assert(sizeof(PageOp) <= 40, "a preview keeps millions of operations");

/// One finished or growing page: its operations in drawing order, and the tables they index.
/// Fonts and colours are kept once per page (a page uses a handful), its texts in one pool.
struct Page {
    std::vector<PageOp> ops;
    QString texts;
    std::vector<SurfaceFont> fonts;
    std::vector<QColor> colors;
    std::vector<QPolygonF> polylines;
    std::vector<QPainterPath> paths;
    std::vector<std::shared_ptr<const QImage>> pictures;

    /// The text of a text operation, in the page's pool: valid while the page lives.
    QStringView textView(const TextOp& op) const {
        return QStringView(texts).mid(static_cast<qsizetype>(op.textStart),
                                      static_cast<qsizetype>(op.textLength));
    }
    QString text(const TextOp& op) const { return textView(op).toString(); }
    const SurfaceFont& font(const TextOp& op) const { return fonts[op.font]; }
    const QColor& color(std::uint32_t index) const { return colors[index]; }
    const QPolygonF& points(const PolylineOp& op) const { return polylines[op.points]; }
    const QPainterPath& path(const PathOp& op) const { return paths[op.path]; }
    const std::shared_ptr<const QImage>& picture(const PictureOp& op) const {
        return pictures[op.picture];
    }

    /// Gives back the room the page kept to grow in.
    void shrinkToFit();
};

/// Draws a recorded page's operations again on a surface, moved by offset (twips): recorded
/// objects put together on one page. The surface's drawing state is left as the last operation set
/// it.
void replayPage(const Page& page, PrintSurface& surface, QPointF offset = {});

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
    void drawPolyline(const QPolygonF& points) override;
    void fillPath(const QPainterPath& path, const QColor& color) override;
    void drawPicture(std::shared_ptr<const QImage> picture) override;

    int pageCount() const { return static_cast<int>(pages_.size()); }
    const Page& page(int index) const { return *pages_.at(static_cast<size_t>(index)); }
    /// A page to keep beyond the document: finished pages are never changed again.
    std::shared_ptr<const Page> sharedPage(int index) const {
        return pages_.at(static_cast<size_t>(index));
    }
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
    void startPage();
    void handOverCurrent();
    std::uint32_t fontIndex(const SurfaceFont& font);
    std::uint32_t colorIndex(const QColor& color);

    struct FontHash {
        size_t operator()(const SurfaceFont& f) const;
    };
    struct ColorHash {
        size_t operator()(const QColor& c) const;
    };

    QSizeF paper_;
    std::vector<std::shared_ptr<Page>> pages_;
    bool started_ = false;
    bool finished_ = false;
    bool aborted_ = false;
    int error_ = kSurfaceOk;
    PageHandOver handOver_;
    int handedOver_ = 0;
    // The page being drawn's fonts and colours, to find one it has already.
    std::unordered_map<SurfaceFont, std::uint32_t, FontHash> fontIndices_;
    std::unordered_map<QColor, std::uint32_t, ColorHash> colorIndices_;
    std::uint32_t lastFont_ = 0;
    std::uint32_t lastColor_ = 0;
};

}  // namespace varnook
