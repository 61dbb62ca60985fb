#include "printing/LabelObjects.h"

#include <QFontMetricsF>

#include "base/Numbers.h"
#include "base/TwipsFont.h"
#include "labeldoc/LabelObjectPainter.h"

namespace varnook {

namespace {

/// The face of an "ObjectFontName" value without its quotes.
QString unquoted(QString face) {
    face = face.trimmed();
    if (face.size() >= 2 && face.startsWith(QLatin1Char('"')) && face.endsWith(QLatin1Char('"')))
        face = face.mid(1, face.size() - 2);
    return face;
}

/// Prints a text at the object's top, aligned in its box as the designer shows it.
void printTextAt(PrintSurface& s, const QString& family, double size, const TextStyle& style,
                 const LabelObject& o, double x, double y, const QString& text) {
    s.font.family = family.isEmpty() ? QStringLiteral("Arial") : family;
    s.font.size = size > 0 ? size : 10;
    // Printed in the weight and style it was designed in.
    s.font.bold = style.bold;
    s.font.italic = style.italic;
    s.font.underline = style.underline;
    s.textAlign = style.align == 1 ? TextAlign::CenterTop : style.align == 2 ? TextAlign::RightTop : TextAlign::LeftTop;
    s.currentX = style.align == 1 ? x + o.width / 2.0 : style.align == 2 ? x + o.width : x;
    s.currentY = y;
    s.printText(text);
}

}  // namespace

QString fitFieldText(const QString& text, const QString& family, double size, bool bold, double width) {
    const QFontMetricsF metrics(twipsFont(family, size, bold, false, false));
    QString fitted = text;
    while (!fitted.isEmpty() && metrics.horizontalAdvance(fitted) >= width - 50) fitted.chop(1);
    return fitted;
}

void drawLabelObject(const LabelObject& o, double x, double y, LabelObjectContext& c) {
    const QString code = o.name.left(3).toUpper();
    const bool aboveLabel = o.y < -99;
    PrintSurface& s = c.surface;
    s.textAlign = TextAlign::LeftTop;

    if (code == QLatin1String("GEO")) {
        const QString name = o.name.toUpper();
        std::optional<Figure> figure;
        if (name.contains(QLatin1String("CIRCLE")) || name.contains(QLatin1String("OVAL"))) figure = Figure::Ellipse;
        else if (name.contains(QLatin1String("RECT"))) figure = Figure::Rectangle;
        else if (name.contains(QLatin1String("LINE"))) figure = Figure::Line;
        if (!figure) return;
        s.x1 = x;
        s.y1 = y;
        s.x2 = x + o.width;
        s.y2 = y + o.height;
        s.brushStyle = BrushStyle::Hollow;
        s.drawFigure(*figure);
        return;
    }
    if (aboveLabel) return;

    const TextStyle style = textStyleOf(o.attributes);
    const QString font = c.label.attribString(o.name, QStringLiteral("Font"));
    const double size = leadingNumber(c.label.attribString(o.name, QStringLiteral("FontSize")));
    if (code == QLatin1String("TXT")) {
        printTextAt(s, font, size, style, o, x, y, o.data);
    } else if (code == QLatin1String("DAT")) {
        const int f = roundHalfEven(leadingNumber(c.label.attribString(o.name, QStringLiteral("FldNumb"))));
        if (f > c.fieldCount) return;
        const QString face = unquoted(c.label.attribString(o.name, QStringLiteral("ObjectFontName")));
        const QString field = (f >= 1 && f <= c.record.fields.size()) ? c.record.fields[f - 1] : QString();
        const bool bold = c.label.attribValue(o.name, QStringLiteral("FontBold")) != 0;
        QString text = fitFieldText(field, face.isEmpty() ? QStringLiteral("Arial") : face,
                                    c.label.attribValue(o.name, QStringLiteral("FontSize")), bold, o.width);
        if (face.contains(QLatin1String("3 of 9"), Qt::CaseInsensitive))
            text = QLatin1Char('*') + text + QLatin1Char('*');  // start and stop of a Code 39 font
        printTextAt(s, face, size, style, o, x, y, text);
    } else if (code == QLatin1String("FLD")) {
        printTextAt(s, font, size, style, o, x, y, c.values.fieldCode.left(3));
    } else if (code == QLatin1String("DTE")) {
        printTextAt(s, font, size, style, o, x, y, c.now.date().toString(QStringLiteral("MM-dd-yyyy")));
    } else if (code == QLatin1String("TIM")) {
        printTextAt(s, font, size, style, o, x, y, c.now.time().toString(QStringLiteral("HH:mm:ss")));
    } else if (code == QLatin1String("GRP")) {
        printTextAt(s, font, size, style, o, x, y, QString());
    }
    // Barcodes, pictures, part drawings and cup tables are drawn by their own routines.
}

}  // namespace varnook
