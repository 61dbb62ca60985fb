/*
 * Draws a recorded page by replaying its operations through a QPainter whose units are twips.
 * renderPage sets the smoothing hints, then sends each operation in stored order to the matching
 * Replayer overload, so later ones cover earlier ones. Fonts and metrics pass through one TextFont
 * that lives as long as the replay. renderPageImage supplies the twips coordinate system by
 * scaling a painter on an image.
 */
#include "surface/RenderPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <cmath>
#include <optional>

#include "base/TwipsFont.h"

namespace varnook {

namespace {

// Square caps run half the width past each end: a 20 twip pen from 0 to 100 covers -10 to 110.
// Miter joins keep rectangle corners pointed.
QPen penOf(const QColor& color, double width) {
    QPen pen(color, width);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

/// The painter's font while a page is replayed: a page's texts share a few fonts, and making a
/// font and its metrics for every text cost more than drawing it.
struct TextFont {
    explicit TextFont(QPainter& painter) : p(painter) {}
    QPainter& p;
    bool set = false;
    SurfaceFont surfaceFont;
    std::optional<QFontMetricsF> metrics;

    // Returns metrics measured for the painter's own device. The reference holds until a call with
    // another font replaces them.
    const QFontMetricsF& use(const SurfaceFont& font) {
        // Without the set flag, a first text in the default SurfaceFont would match and metrics
        // would be read while empty.
        if (!set || !(font == surfaceFont)) {
            const QFont qfont = twipsFont(font);
            metrics.emplace(qfont, p.device());
            surfaceFont = font;
            p.setFont(qfont);
            set = true;
        }
        return *metrics;
    }
};

struct Replayer {
    QPainter& p;
    TextFont& textFont;
    const Page& page;

    void operator()(const TextOp& op) const {
        const QFontMetricsF& metrics = textFont.use(page.font(op));
        p.setPen(page.color(op.color));
        const QStringView view = page.textView(op);
        // The string borrows the page's characters, so it must not outlive the page.
        const QString text = QString::fromRawData(view.data(), view.size());  // no copy
        // op.x is the left edge, right edge or centre of the text. With x 1000 and an advance of
        // 300, drawing starts at 1000, 700 or 850.
        double x = op.x;
        if (op.align == TextAlign::RightTop) x -= metrics.horizontalAdvance(text);
        if (op.align == TextAlign::CenterTop) x -= metrics.horizontalAdvance(text) / 2;
        // drawText places the baseline, so the ascent is added to keep op.y the top of the text.
        p.drawText(QPointF(x, op.y + metrics.ascent()), text);
    }
    void operator()(const FigureOp& op) const {
        // Qt draws a pen of width 0 as a one-pixel line, so a figure without an outline needs
        // NoPen.
        p.setPen(op.penWidth > 0 ? penOf(page.color(op.penColor), op.penWidth) : QPen(Qt::NoPen));
        p.setBrush(op.brush == BrushStyle::Solid ? QBrush(page.color(op.brushColor))
                                                 : QBrush(Qt::NoBrush));
        // The corners may come in any order. A line uses its own points instead, because
        // normalizing would turn some diagonals the other way.
        const QRectF rect = QRectF(op.p1(), op.p2()).normalized();
        switch (op.figure) {
            case Figure::Line:
                p.drawLine(op.p1(), op.p2());
                break;
            case Figure::Rectangle:
                p.drawRect(rect);
                break;
            case Figure::Ellipse:
                p.drawEllipse(rect);
                break;
        }
    }
    void operator()(const PolylineOp& op) const {
        p.setPen(penOf(page.color(op.color), op.penWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(page.points(op));
    }
    void operator()(const PathOp& op) const {
        // Bars land on whole device pixels: sharp edges scan better than smoothed ones.
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(page.color(op.color));
        p.drawPath(page.path(op));
        p.restore();
    }
    void operator()(const PictureOp& op) const {
        const std::shared_ptr<const QImage>& picture = page.picture(op);
        if (!picture || picture->isNull()) return;
        // One-bit pictures are barcode modules: scaled without smoothing, they stay sharp, and
        // PDFs keep them lossless (never JPEG, whose blur smears module edges).
        const bool modules = picture->format() == QImage::Format_Mono;
        // The hints hold for this picture only; restore() gives later operations the page's
        // settings back.
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform, !modules);
        p.setRenderHint(QPainter::LosslessImageRendering, modules);
        p.drawImage(op.rect(), *picture);
        p.restore();
    }
};

}  // namespace

QFont twipsFont(const SurfaceFont& font) {
    return twipsFont(font.family, font.size, font.bold, font.italic, font.underline);
}

void renderPage(const Page& page, QPainter& painter) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Made anew for each replay: restore() below puts back the painter's old font, which a cache
    // kept longer would not notice.
    TextFont textFont(painter);
    const Replayer replay{painter, textFont, page};
    for (const PageOp& op : page.ops) std::visit(replay, op);
    painter.restore();
}

QImage renderPageImage(const PageDocument& document, int pageIndex, double dpi) {
    const double scale = dpi / kTwipsPerInch;
    // Rounded to whole pixels: at 144 dpi the scale is 0.1, so 11906 twips become 1191 pixels.
    const QSize size(static_cast<int>(std::lround(document.paperSize().width() * scale)),
                     static_cast<int>(std::lround(document.paperSize().height() * scale)));
    QImage image(size, QImage::Format_RGB32);
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage holds undefined pixels, so the paper is filled before anything is drawn.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    renderPage(document.page(pageIndex), painter);
    return image;
}

}  // namespace varnook
