/*
 * Paints the objects of a label in twips, so the painter has to arrive scaled to that unit.
 * paintDesignObject picks a helper by the object's kind, and the attribute text becomes fonts and
 * colours on the way. Pictures take the longest path: the code at the start of the name decides
 * between a file and a drawn sample, and a file that cannot be found, read or decoded ends as a
 * crossed box. The helpers change pen, brush and font freely and return early, because
 * paintDesignObject saves and restores the painter around them.
 */
#include "labeldoc/LabelObjectPainter.h"

#include <cmath>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QSvgRenderer>

#include "barcode/Pdf417.h"
#include "base/FileRead.h"
#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/TwipsFont.h"
#include "barcode/Barcodes.h"
#include "labeldoc/AttributeText.h"

namespace varnook {

namespace {

QString attr(const QString& attributes, const char* key) {
    return attributeValue(attributes, QLatin1String(key)).value_or(QString()).trimmed();
}

bool flag(const QString& attributes, const char* key) {
    return leadingNumber(attr(attributes, key)) != 0;
}

// Qt draws a pen of width 0 one pixel wide at any scale, so the width is kept at 1 twip or more to
// follow the zoom. Square caps and mitred joins keep corners closed and sharp.
QPen twipsPen(const QColor& color, double width) {
    QPen pen(color, std::max(1.0, width));
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

QRectF rectOf(const LabelObject& o) { return QRectF(o.x, o.y, o.width, o.height); }

void paintText(QPainter& p, const LabelObject& o) {
    const TextStyle style = textStyleOf(o.attributes);
    p.setFont(twipsFont(style));
    p.setPen(style.color);
    // Alignment numbers other than 1 and 2 fall to the left.
    const Qt::Alignment h = style.align == 1 ? Qt::AlignHCenter
                            : style.align == 2 ? Qt::AlignRight
                                               : Qt::AlignLeft;
    // Text larger than the box runs past its edges instead of being cut, and without a wrap flag
    // it breaks only where the data has a line break.
    p.drawText(rectOf(o), h | Qt::AlignTop | Qt::TextDontClip, o.data);
}

// Rows end with ";" and cells are separated by "|": "A|B;C|D;" gives two rows of two cells, as
// empty rows at the end are dropped.
void paintTable(QPainter& p, const LabelObject& o) {
    QStringList rows = o.data.split(QLatin1Char(';'));
    while (!rows.isEmpty() && rows.back().isEmpty()) rows.removeLast();
    if (rows.isEmpty()) return;
    QStringList widthTexts = (o.tableFormat.isEmpty() ? o.pens : o.tableFormat)
                                 .split(QLatin1Char('|'), Qt::SkipEmptyParts);
    // The first row fixes the column count for the whole table: shorter rows get empty boxes, and
    // cells beyond the count are not drawn. Splitting an empty text still gives one part, so the
    // count is at least 1 and can be divided by.
    const int columns = static_cast<int>(rows.front().split(QLatin1Char('|')).size());
    QList<double> widths;
    for (int c = 0; c < columns; ++c) {
        const double w = c < widthTexts.size() ? leadingNumber(widthTexts[c]) : 0;
        // A column without a positive width takes an equal share of the box, 1200 twips over 3
        // columns giving 400. The other columns are not adjusted, so the table may end up wider or
        // narrower than its box.
        widths.append(w > 0 ? w : (o.width > 0 ? double(o.width) / columns : 500));
    }
    const double rowHeight = o.height > 0 ? double(o.height) / rows.size() : 240;
    TextStyle style = textStyleOf(o.attributes);
    if (attr(o.attributes, "FontSize").isEmpty()) style.size = 8;
    p.setFont(twipsFont(style));
    // This pen draws the cell text as well as the grid, so the object's ForeColor has no effect in
    // a table.
    p.setPen(twipsPen(Qt::black, 10));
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

/// A stand-in for pictures that are made at print time (barcodes, part drawings) or missing.
void paintPlaceholder(QPainter& p, const LabelObject& o, const QString& code, const QString& note = {}) {
    // The grey frame is shared by all codes; each branch below draws over it and returns.
    const QRectF r = rectOf(o);
    p.setPen(twipsPen(QColor(90, 90, 90), 10));
    p.setBrush(QColor(245, 245, 245));
    p.drawRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    if (code == QLatin1String("BAR") || code == QLatin1String("BA6")) {
        // A real sample of the object's symbology, drawn live from zint's bars.
        const int number = barcodeSymbologyOf(attr(o.attributes, "Tpe"));
        const BarcodeSymbol symbol = encodeLinearBarcode(number, barcodeSampleData(number));
        // A symbol that could not be encoded leaves the plain frame. The size tests keep the scale
        // below from dividing by zero.
        if (symbol.ok() && symbol.size.width() > 0 && symbol.size.height() > 0) {
            const QRectF inner = r.adjusted(r.width() * 0.04, r.height() * 0.08, -r.width() * 0.04,
                                            -r.height() * 0.08);
            p.save();
            // Maps symbol units onto the inner box, each axis by its own factor: a symbol 100
            // units wide in 1840 twips is scaled by 18.4 across.
            p.translate(inner.topLeft());
            p.scale(inner.width() / symbol.size.width(), inner.height() / symbol.size.height());
            p.fillPath(symbol.path, Qt::black);
            p.restore();
        }
        return;
    }
    if (code == QLatin1String("PDF") || code == QLatin1String("PD6")) {
        // A real PDF417 symbol of 100 spaces, made once and drawn live: no picture file.
        static const QImage sample = [] {
            // A failed encoding gives a null image, which is kept for later calls too and leaves
            // the frame empty.
            const Pdf417Encoding encoded = encodePdf417(QByteArray(100, ' '), 1, 3.0, Preferences{});
            return encoded.status == 1 && !encoded.symbols.empty() ? encoded.symbols.front().modules
                                                                   : QImage();
        }();
        if (!sample.isNull()) {
            const QRectF inner = r.adjusted(r.width() * 0.04, r.height() * 0.08, -r.width() * 0.04,
                                            -r.height() * 0.08);
            p.save();
            // Without smoothing, the enlarged modules keep hard edges.
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.drawImage(inner, sample);
            p.restore();
        }
        return;
    }
    if (code == QLatin1String("GPH") || code == QLatin1String("GP6")) {
        // A framed landscape: the picture file the part's record names is printed here.
        const QRectF frame = r.adjusted(r.width() * 0.08, r.height() * 0.08, -r.width() * 0.08,
                                        -r.height() * 0.25);
        p.setBrush(Qt::white);
        p.setPen(twipsPen(QColor(40, 40, 40), 15));
        p.drawRect(frame);
        p.setPen(twipsPen(QColor(40, 40, 40), 10));
        p.setBrush(Qt::NoBrush);
        // Turns fractions of the frame into points, so the drawing grows with the box: (0.5, 0.5)
        // is the centre.
        const auto at = [&frame](double fx, double fy) {
            return QPointF(frame.left() + frame.width() * fx, frame.top() + frame.height() * fy);
        };
        const QPointF hills[] = {at(0.05, 0.9), at(0.35, 0.45), at(0.55, 0.7), at(0.72, 0.5), at(0.95, 0.9)};
        p.drawPolyline(hills, 5);
        const double sun = std::min(frame.width(), frame.height()) * 0.08;
        p.drawEllipse(at(0.75, 0.25), sun, sun);
        TextStyle style;
        style.size = 6;
        p.setFont(twipsFont(style));
        p.setPen(QColor(60, 60, 60));
        // The caption fills the strip under the frame, a quarter of the box height.
        p.drawText(QRectF(r.left(), frame.bottom(), r.width(), r.bottom() - frame.bottom()),
                   Qt::AlignCenter | Qt::TextWordWrap,
                   code == QLatin1String("GP6") ? QStringLiteral("Picture from data, bottom")
                                                : QStringLiteral("Picture from data"));
        return;
    }
    // Missing pictures: a crossed box and the name.
    p.setPen(twipsPen(QColor(120, 120, 120), 10));
    // Codes that no branch above handles end here too, not only IMG objects without a usable file.
    p.setBrush(Qt::NoBrush);
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topRight());
    TextStyle style;
    style.size = 7;
    p.setFont(twipsFont(style));
    p.setPen(QColor(60, 60, 60));
    // The note is the read error of a file that was found but not read; otherwise the name tells
    // which object is meant.
    p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, note.isEmpty() ? o.name : note);
}

void paintPicture(QPainter& p, const LabelObject& o, const QString& folder) {
    const QString code = objectCode(o.name);
    if (code != QLatin1String("IMG")) {
        paintPlaceholder(p, o, code);
        return;
    }
    const QString path = findPictureFile(folder, o.data);
    if (path.isEmpty()) {
        paintPlaceholder(p, o, code);
        return;
    }
    // Read as bytes first: a FIFO or device must not block the window, nor a huge file fill memory.
    const FileBytes file = readRegularFile(path, kImageFileLimit);
    if (!file.ok()) {
        paintPlaceholder(p, o, code, file.error);
        return;
    }
    // The suffix selects the SVG renderer, but content that is not valid SVG goes on to the image
    // reader below.
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer svg(file.bytes);
        if (svg.isValid()) {
            svg.render(&p, rectOf(o));
            return;
        }
    }
    // The bytes go in before the buffer is opened, since QBuffer ignores setData while open.
    QBuffer buffer;
    buffer.setData(file.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QImage image = reader.read();
    if (image.isNull()) {
        paintPlaceholder(p, o, code);
        return;
    }
    // The image is stretched to the box, whatever its own proportions.
    p.drawImage(rectOf(o), image);
}

void paintPolyline(QPainter& p, const LabelObject& o) {
    // Segments separated by "|", each a list of "x y" pairs; scaled into the object's box.
    const QStringList segments = o.data.split(QLatin1Char('|'));
    // Empty parts are kept so that pen i belongs to segment i: "|PenWidth=20" sets the second
    // segment and not the first.
    const QStringList pens = o.pens.split(QLatin1Char('|'));
    QList<QPolygonF> polygons;
    QRectF bounds;
    for (const QString& segment : segments) {
        const QStringList words = segment.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QPolygonF polygon;
        // A last word without a partner is dropped: "0 0 50" is one point.
        for (qsizetype i = 0; i + 1 < words.size(); i += 2)
            polygon.append(QPointF(leadingNumber(words[i]), leadingNumber(words[i + 1])));
        // Empty segments are added as well, to keep the index in step with the pens.
        polygons.append(polygon);
        // One rectangle spans all segments, so they keep their places relative to each other when
        // scaled.
        if (!polygon.isEmpty()) bounds = bounds.isNull() ? polygon.boundingRect() : bounds.united(polygon.boundingRect());
    }
    // Points that all coincide have no extent to scale. A level or upright line still has one and
    // is drawn.
    if (bounds.width() <= 0 && bounds.height() <= 0) return;
    // A direction without extent is scaled by 1 to avoid dividing by zero. With x from 10 to 60 in
    // a box 1000 wide, sx is 20, and x 35 in an object at 200 lands on 200 + 25 * 20 = 700.
    const double sx = bounds.width() > 0 ? o.width / bounds.width() : 1;
    const double sy = bounds.height() > 0 ? o.height / bounds.height() : 1;
    p.setBrush(Qt::NoBrush);
    for (qsizetype i = 0; i < polygons.size(); ++i) {
        const QString pen = i < pens.size() ? pens[i] : QString();
        const double width = leadingNumber(attr(pen, "PenWidth"));
        p.setPen(twipsPen(Qt::black, width > 0 ? width : 10));
        QPolygonF mapped;
        for (const QPointF& pt : polygons[i])
            mapped.append(QPointF(o.x + (pt.x() - bounds.left()) * sx,
                                  o.y + (pt.y() - bounds.top()) * sy));
        p.drawPolyline(mapped);
    }
}

}  // namespace

// Red is the lowest byte, the reverse of RRGGBB: 255 is pure red and 65280 pure green.
QColor colorFromWindows(long value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

// Family, size and colour keep their TextStyle defaults unless the attribute holds a usable value;
// a size of 0 or less is passed over.
TextStyle textStyleOf(const QString& attributes) {
    TextStyle s;
    const QString face = unquoted(attr(attributes, "ObjectFontName"));
    if (!face.isEmpty()) s.family = face;
    const double size = leadingNumber(attr(attributes, "FontSize"));
    if (size > 0) s.size = size;
    s.bold = flag(attributes, "FontBold");
    s.italic = flag(attributes, "FontItalic");
    s.underline = flag(attributes, "FontUnderline");
    const QString color = attr(attributes, "ForeColor");
    if (!color.isEmpty()) s.color = colorFromWindows(static_cast<long>(leadingNumber(color)));
    s.align = roundHalfEven(leadingNumber(attr(attributes, "ObjectAlign")));
    return s;
}

QFont twipsFont(const TextStyle& style) {
    return twipsFont(style.family, style.size, style.bold, style.italic, style.underline);
}

// "Img12" gives "IMG" and "BA63" gives "BA6", but "BAR6" gives "BAR", because the 6 counts only
// after exactly two letters.
QString objectCode(const QString& name) {
    qsizetype n = 0;
    while (n < name.size() && name[n].isLetter()) ++n;
    // Face-6 variants end their code with "6" (BA6, PD6, GP6, IC6, CU6).
    if (n == 2 && n < name.size() && name[n] == QLatin1Char('6')) ++n;
    return name.left(n).toUpper();
}

// An empty result means no such file, which paintPicture shows as a crossed box. The path as
// stored wins over one that differs in letter case.
QString findPictureFile(const QString& folder, const QString& storedPath) {
    QString path = storedPath.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty() || path.contains(QChar(0))) return {};
    QString base;
    if (QDir::isRelativePath(path)) {
        base = folder;
        base.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!base.isEmpty() && !base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    }
    const QString exact = base + path;
    if (QFileInfo::exists(exact)) return exact;
    // Walk down ignoring letter case (pictures copied from Windows).
    QString at = QDir::isAbsolutePath(path) ? QStringLiteral("/") : (base.isEmpty() ? QStringLiteral("./") : base);
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Here the path built so far ends with "/" and is the directory to search. "." and ".."
        // are steps, not names to look up, so they pass unchanged.
        const QString& part = parts[i];
        QString found = part == QLatin1String(".") || part == QLatin1String("..") ? part : findIgnoringCase(at, part);
        if (found.isEmpty()) return {};
        at += found;
        if (i + 1 < parts.size()) at += QLatin1Char('/');
    }
    return QFileInfo::exists(at) ? at : QString();
}

void paintDesignObject(QPainter& p, const LabelObject& o, const QString& pictureFolder) {
    p.save();
    switch (o.kind) {
        case kKindText: paintText(p, o); break;
        case kKindTable:
        case kKindTable2: paintTable(p, o); break;
        case kKindPicture: paintPicture(p, o, pictureFolder); break;
        // Width and height are offsets to the far end, so a negative one runs the line left or up.
        case kKindLine:
            p.setPen(twipsPen(Qt::black, 15));
            p.drawLine(QPointF(o.x, o.y), QPointF(o.x + o.width, o.y + o.height));
            break;
        case kKindRectangle:
            p.setPen(twipsPen(Qt::black, 15));
            p.setBrush(Qt::NoBrush);
            p.drawRect(rectOf(o));
            break;
        case kKindCircle: {
            // The shorter side is the diameter, and the circle stays at the top-left corner: a box
            // of 1000 by 600 gets a circle of 600.
            const double d = std::min(o.width, o.height);
            p.setPen(twipsPen(Qt::black, 15));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(o.x, o.y, d, d));
            break;
        }
        case kKindOval:
            p.setPen(twipsPen(Qt::black, 15));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(rectOf(o));
            break;
        case kKindPolyline: paintPolyline(p, o); break;
        default: break;  // the "Lab" holder and edit boxes are invisible
    }
    p.restore();
}

}  // namespace varnook
