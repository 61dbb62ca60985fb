/*
 * Writes a page document out as lines of text, so that two documents can be compared as string
 * lists and a difference shows up as the line that differs. Each page gives a heading and then one
 * line per operation, in the order the page holds them. Fonts, colours, texts, points, paths and
 * pictures are looked up through the page, so the lines show the values themselves and not where
 * the page keeps them. Path elements and pixels go in as SHA-1 digests, which keeps the lines
 * short.
 */
#pragma once

#include <QCryptographicHash>
#include <QStringList>

#include "surface/PageDocument.h"

namespace varnook::test {

// Nine significant digits are enough to tell any two different floats apart. A double can lose its
// tail here, so path elements are written with 17 digits instead.
inline QString exactNumber(double v) {
    return QString::number(v, 'g', 9);
}

/// Every operation of every page with all it holds: coordinates to the last bit of a float,
/// colours, pens, fonts and texts, each path's elements and each picture's pixels.
inline QStringList exactOps(const PageDocument& doc) {
    const auto number = exactNumber;
    QStringList out;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const Page& page = doc.page(p);
        // The heading is written for a page without operations too, so a missing or an additional
        // empty page also makes a difference.
        out << QStringLiteral("page %1").arg(p + 1);
        for (const PageOp& op : page.ops) {
            // The visitor is compiled once for each operation type. The branches must be "if
            // constexpr", since the types have different members and an ordinary "if" would not
            // compile.
            std::visit(
                [&](const auto& o) {
                    using T = std::decay_t<decltype(o)>;
                    if constexpr (std::is_same_v<T, TextOp>) {
                        const SurfaceFont& f = page.font(o);
                        // Bold, italic and underline stand together as three digits, such as 100
                        // for bold alone. The text goes in with the last call, so a percent sign
                        // and digit inside it are not taken for a place to fill.
                        out << QStringLiteral("text %1 %2 %3 %4 %5 %6%7%8 %9 %10")
                                   .arg(number(o.x), number(o.y))
                                   .arg(int(o.align))
                                   .arg(f.family, number(f.size))
                                   .arg(int(f.bold))
                                   .arg(int(f.italic))
                                   .arg(int(f.underline))
                                   .arg(page.color(o.color).name(QColor::HexArgb), page.text(o));
                    } else if constexpr (std::is_same_v<T, FigureOp>) {
                        out << QStringLiteral("figure %1 %2 %3 %4 %5 %6 %7 %8 %9")
                                   .arg(int(o.figure))
                                   .arg(int(o.brush))
                                   .arg(number(o.x1), number(o.y1), number(o.x2), number(o.y2),
                                        number(o.penWidth))
                                   .arg(page.color(o.penColor).name(QColor::HexArgb),
                                        page.color(o.brushColor).name(QColor::HexArgb));
                    } else if constexpr (std::is_same_v<T, PolylineOp>) {
                        QString line =
                            QStringLiteral("polyline %1 %2")
                                .arg(number(o.penWidth), page.color(o.color).name(QColor::HexArgb));
                        // Points are listed in their stored order, so the same outline begun at
                        // another point reads as a different polyline.
                        for (const QPointF& q : page.points(o))
                            line +=
                                QLatin1Char(' ') + number(q.x()) + QLatin1Char(' ') + number(q.y());
                        out << line;
                    } else if constexpr (std::is_same_v<T, PathOp>) {
                        const QPainterPath& path = page.path(o);
                        QByteArray elements;
                        for (int i = 0; i < path.elementCount(); ++i) {
                            const QPainterPath::Element e = path.elementAt(i);
                            // 17 digits reproduce a double exactly. The spaces and the semicolon
                            // keep numbers apart, as otherwise 1 followed by 23 and 12 followed by
                            // 3 would give the same bytes.
                            elements += QByteArray::number(int(e.type)) + ' ' +
                                        QByteArray::number(e.x, 'g', 17) + ' ' +
                                        QByteArray::number(e.y, 'g', 17) + ';';
                        }
                        // The bounds and the element count are readable hints beside the digest,
                        // which only tells that something differs.
                        const QRectF r = path.boundingRect();
                        out << QStringLiteral("path %1 %2 %3 %4 %5 elements %6 %7")
                                   .arg(number(r.left()), number(r.top()), number(r.width()),
                                        number(r.height()))
                                   .arg(page.color(o.color).name(QColor::HexArgb))
                                   .arg(path.elementCount())
                                   .arg(QString::fromLatin1(
                                       QCryptographicHash::hash(elements, QCryptographicHash::Sha1)
                                           .toHex()));
                    } else {
                        // Whatever type is not named above lands here, so a new operation type
                        // needs its own branch unless it has a picture's members. The word "none"
                        // keeps an operation without an image apart from one with an image.
                        QString pixels = QStringLiteral("none");
                        if (const auto& image = page.picture(o)) {
                            QCryptographicHash hash(QCryptographicHash::Sha1);
                            // Converting first makes images of different storage formats
                            // comparable, at four bytes a pixel. The bytes are hashed as they lie
                            // in memory, so a digest depends on the byte order of the machine.
                            const QImage rgb = image->convertToFormat(QImage::Format_ARGB32);
                            for (int y = 0; y < rgb.height(); ++y)
                                hash.addData(QByteArrayView(
                                    reinterpret_cast<const char*>(rgb.constScanLine(y)),
                                    rgb.width() * 4));
                            // The digest covers the pixels but not the shape: 2x8 and 4x4 images
                            // of one colour both hash the same 64 bytes. The size written in front
                            // tells them apart.
                            pixels = QStringLiteral("%1x%2 %3")
                                         .arg(image->width())
                                         .arg(image->height())
                                         .arg(QString::fromLatin1(hash.result().toHex()));
                        }
                        out << QStringLiteral("picture %1 %2 %3 %4 %5")
                                   .arg(number(o.left), number(o.top), number(o.width),
                                        number(o.height), pixels);
                    }
                },
                op);
        }
    }
    return out;
}

}  // namespace varnook::test
