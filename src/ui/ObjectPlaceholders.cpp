/*
 * Draws sample pictures of label objects straight onto a painter whose units are twips.
 * paintPlaceholder() chooses the picture from the first three letters of the object's name and
 * from whether a note is given; the helpers above it draw tables, outline figures and captions.
 * Nothing is kept between calls except one PDF417 image. The painter's state is saved on entry and
 * restored on each way out, so the helpers change pens, brushes and fonts freely.
 */
#include "ui/ObjectPlaceholders.h"

#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <algorithm>

#include "barcode/Barcodes.h"
#include "barcode/Pdf417.h"
#include "base/Numbers.h"
#include "base/Settings.h"
#include "labeldoc/AttributeText.h"
#include "labeldoc/ObjectStyle.h"

namespace varnook {

namespace {

// A missing attribute and a blank one both come back as an empty string, so callers need only one
// test.
QString attr(const QString& attributes, const char* key) {
    return attributeValue(attributes, QLatin1String(key)).value_or(QString()).trimmed();
}

// The width is held at 1 or more because Qt draws a pen of width 0 as one device pixel at any
// zoom. Square caps and mitred joins keep box corners filled.
QPen twipsPen(const QColor& color, double width) {
    QPen pen(color, std::max(1.0, width));
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

QRectF rectOf(const LabelObject& o) {
    return QRectF(o.x, o.y, o.width, o.height);
}

/// A cup table's cells as the label holds them (the cups come from the program).
void paintTable(QPainter& p, const LabelObject& o) {
    // Rows are separated by ";" and cells by "|". Empty rows at the end are dropped, so "a|b;c|d;"
    // gives two rows, not three; empty rows in between keep their place.
    QStringList rows = o.data.split(QLatin1Char(';'));
    while (!rows.isEmpty() && rows.back().isEmpty()) rows.removeLast();
    if (rows.isEmpty()) return;
    QStringList widthTexts = (o.tableFormat.isEmpty() ? o.pens : o.tableFormat)
                                 .split(QLatin1Char('|'), Qt::SkipEmptyParts);
    // The first row alone sets the number of columns. Shorter rows get empty boxes, and surplus
    // cells in longer rows are not drawn.
    const int columns = static_cast<int>(rows.front().split(QLatin1Char('|')).size());
    QList<double> widths;
    for (int c = 0; c < columns; ++c) {
        // A column without a positive width of its own gets an equal share of the box, or 500
        // twips if the box has no width. With a box 3000 wide, three columns and widths
        // "1200|800", the third column becomes 1000.
        const double w = c < widthTexts.size() ? leadingNumber(widthTexts[c]) : 0;
        widths.append(w > 0 ? w : (o.width > 0 ? double(o.width) / columns : 500));
    }
    const double rowHeight = o.height > 0 ? double(o.height) / rows.size() : 240;
    TextStyle style = textStyleOf(o.attributes);
    // An object that names no font size is drawn at size 8 instead of the default of
    // textStyleOf().
    if (attr(o.attributes, "FontSize").isEmpty()) style.size = 8;
    p.setFont(twipsFont(style));
    p.setPen(twipsPen(QColor(90, 90, 90), 10));
    p.setBrush(Qt::NoBrush);
    double y = o.y;
    for (const QString& row : rows) {
        const QStringList cells = row.split(QLatin1Char('|'));
        double x = o.x;
        for (int c = 0; c < columns; ++c) {
            const QRectF cell(x, y, widths[c], rowHeight);
            p.drawRect(cell);
            if (c < cells.size())
                p.drawText(cell.adjusted(20, 0, -20, 0), Qt::AlignCenter, cells[c]);
            x += widths[c];
        }
        y += rowHeight;
    }
}

/// A part drawing's outline figure: segments separated by "|", each "x y" pairs, scaled into the
/// box.
void paintPolyline(QPainter& p, const LabelObject& o) {
    const QStringList segments = o.data.split(QLatin1Char('|'));
    const QStringList pens = o.pens.split(QLatin1Char('|'));
    QList<QPolygonF> polygons;
    QRectF bounds;
    for (const QString& segment : segments) {
        const QStringList words = segment.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QPolygonF polygon;
        // Numbers are taken in pairs; an odd one left at the end is ignored.
        for (qsizetype i = 0; i + 1 < words.size(); i += 2)
            polygon.append(QPointF(leadingNumber(words[i]), leadingNumber(words[i + 1])));
        // Even an empty segment is appended, so that the index of a polygon stays the index of its
        // pen.
        polygons.append(polygon);
        if (!polygon.isEmpty())
            bounds =
                bounds.isNull() ? polygon.boundingRect() : bounds.united(polygon.boundingRect());
    }
    // A figure with no extent either way has nothing to scale. A straight horizontal or vertical
    // line passes, and its flat direction takes scale 1 below, which avoids a division by zero.
    if (bounds.width() <= 0 && bounds.height() <= 0) return;
    const double sx = bounds.width() > 0 ? o.width / bounds.width() : 1;
    const double sy = bounds.height() > 0 ? o.height / bounds.height() : 1;
    p.setBrush(Qt::NoBrush);
    for (qsizetype i = 0; i < polygons.size(); ++i) {
        const QString pen = i < pens.size() ? pens[i] : QString();
        const double width = leadingNumber(attr(pen, "PenWidth"));
        p.setPen(twipsPen(QColor(90, 90, 90), width > 0 ? width : 10));
        QPolygonF mapped;
        // Each axis is scaled on its own, so the figure fills the box without keeping its
        // proportions. With points from x 10 to 60 and a box 1000 wide, sx is 20 and x 35 lands
        // 500 twips from the left edge.
        for (const QPointF& pt : polygons[i])
            mapped.append(
                QPointF(o.x + (pt.x() - bounds.left()) * sx, o.y + (pt.y() - bounds.top()) * sy));
        p.drawPolyline(mapped);
    }
}

// Leaves its font and pen set on the painter; callers rely on their own restore.
void paintCaption(QPainter& p, const QRectF& r, const QString& text, double size) {
    TextStyle style;
    style.size = size;
    p.setFont(twipsFont(style));
    p.setPen(QColor(60, 60, 60));
    p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, text);
}

}  // namespace

void paintPlaceholder(QPainter& p, const LabelObject& o, const QString& note, bool captions) {
    p.save();
    const QString code = o.name.left(3).toUpper();
    const QRectF r = rectOf(o);
    // Cup tables are drawn from the object's own data even when there is a note, so this test
    // comes before those that look at it.
    if (code == QLatin1String("CUP") || code == QLatin1String("CU6")) {
        paintTable(p, o);
        p.restore();
        return;
    }
    // With a note the figure is skipped and the object falls through to the crossed box.
    if ((code == QLatin1String("ICN") || code == QLatin1String("IC6")) && note.isEmpty()) {
        paintPolyline(p, o);
        p.restore();
        return;
    }
    // From here on every kind gets the grey box first. It is all that shows when a sample cannot
    // be made.
    p.setPen(twipsPen(QColor(90, 90, 90), 10));
    p.setBrush(QColor(245, 245, 245));
    p.drawRect(r);
    const QRectF inner =
        r.adjusted(r.width() * 0.04, r.height() * 0.08, -r.width() * 0.04, -r.height() * 0.08);
    if (note.isEmpty() && (code == QLatin1String("BAR") || code == QLatin1String("BA6"))) {
        // A real sample of the object's symbology, from zint's bars.
        const int number = barcodeSymbologyOf(attr(o.attributes, "Tpe"));
        const BarcodeSymbol symbol = encodeLinearBarcode(number, barcodeSampleData(number));
        const QString caption = captions ? attr(o.attributes, "Cap") : QString();
        QRectF bars = inner;
        if (!caption.isEmpty())
            bars.setBottom(inner.bottom() - std::min(inner.height() / 3, 200.0));
        if (symbol.ok() && symbol.size.width() > 0 && symbol.size.height() > 0) {
            // The inner save keeps the stretch to the bars' area away from the caption, which is
            // drawn in plain twips afterwards.
            p.save();
            p.translate(bars.topLeft());
            p.scale(bars.width() / symbol.size.width(), bars.height() / symbol.size.height());
            p.fillPath(symbol.path, Qt::black);
            p.restore();
        }
        if (!caption.isEmpty())
            paintCaption(
                p,
                QRectF(inner.left(), bars.bottom(), inner.width(), inner.bottom() - bars.bottom()),
                caption, 6);
        p.restore();
        return;
    }
    if (note.isEmpty() && (code == QLatin1String("PDF") || code == QLatin1String("PD6"))) {
        // A real PDF417 symbol of 100 spaces, made once.
        static const QImage sample = [] {
            const Pdf417Encoding encoded =
                encodePdf417(QByteArray(100, ' '), 1, 3.0, Preferences{});
            return encoded.status == 1 && !encoded.symbols.empty() ? encoded.symbols.front().modules
                                                                   : QImage();
        }();
        if (!sample.isNull()) {
            // Without smoothing the modules keep hard edges when the small image is stretched.
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.drawImage(inner, sample);
        }
        p.restore();
        return;
    }
    if (note.isEmpty() && (code == QLatin1String("GPH") || code == QLatin1String("GP6"))) {
        // A framed landscape: the picture file the part's record names is printed here.
        const QRectF frame =
            r.adjusted(r.width() * 0.08, r.height() * 0.08, -r.width() * 0.08, -r.height() * 0.25);
        p.setBrush(Qt::white);
        p.setPen(twipsPen(QColor(40, 40, 40), 15));
        p.drawRect(frame);
        p.setPen(twipsPen(QColor(40, 40, 40), 10));
        p.setBrush(Qt::NoBrush);
        // Turns fractions of the frame into label points, with y running down: in a frame 1000 by
        // 400, at(0.5, 0.25) is 500 right of and 100 below its top left corner.
        const auto at = [&frame](double fx, double fy) {
            return QPointF(frame.left() + frame.width() * fx, frame.top() + frame.height() * fy);
        };
        const QPointF hills[] = {at(0.05, 0.9), at(0.35, 0.45), at(0.55, 0.7), at(0.72, 0.5),
                                 at(0.95, 0.9)};
        p.drawPolyline(hills, 5);
        const double sun = std::min(frame.width(), frame.height()) * 0.08;
        p.drawEllipse(at(0.75, 0.25), sun, sun);
        paintCaption(p, QRectF(r.left(), frame.bottom(), r.width(), r.bottom() - frame.bottom()),
                     code == QLatin1String("GP6") ? QStringLiteral("Picture from data, bottom")
                                                  : QStringLiteral("Picture from data"),
                     6);
        p.restore();
        return;
    }
    // What printing could not draw: a crossed box and why.
    p.setPen(twipsPen(QColor(120, 120, 120), 10));
    p.setBrush(Qt::NoBrush);
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topRight());
    // Reached by objects with a note, cup tables aside, and by names whose first three letters
    // match none of the kinds above.
    paintCaption(p, r, note.isEmpty() ? o.name : note, 7);
    p.restore();
}

}  // namespace varnook
