/*
 * Draws a one-sheet page for measuring how far a printer shifts its output. The two small helpers
 * load a figure's or a text's settings into the surface and then trigger the drawing, so the page
 * itself is a sequence of positions in twips. Both rulers, the cross and the instructions are
 * placed from one shifted origin, and so move together with the offset. The paper size is set
 * before the document starts, and the document is ended here too.
 */
#include "printing/CalibrationPage.h"

#include <cmath>

namespace varnook {

namespace {

// An inch is 1440 twips and 25.4 mm, so a millimetre is about 56.7 twips. It stays fractional so
// that rounding does not add up along the ruler.
constexpr double kTwipsPerMm = 1440.0 / 25.4;

void line(PrintSurface& s, QPointF a, QPointF b, double width = 10) {
    s.penWidth = width;
    s.x1 = a.x();
    s.y1 = a.y();
    s.x2 = b.x();
    s.y2 = b.y();
    s.drawFigure(Figure::Line);
}

// Sets the alignment on each call, so the centred millimetre numbers do not affect the texts after
// them. Positions are twips, but the size is in points.
void text(PrintSurface& s, QPointF at, const QString& t, double points,
          TextAlign align = TextAlign::LeftTop) {
    s.font = SurfaceFont{QStringLiteral("Arial"), points};
    s.textAlign = align;
    s.currentX = at.x();
    s.currentY = at.y();
    s.printText(t);
}

QString inches(int twips) {
    return QString::number(twips / 1440.0, 'f', 3);
}

}  // namespace

void drawCalibrationPage(PrintSurface& s, QSizeF paper, QPoint offset, const QString& printer) {
    s.setPaperSize(paper);
    s.startDoc();
    const QPointF o(offset);
    s.penColor = Qt::black;
    s.textColor = Qt::black;
    // Inches: ticks down from the top edge and right from the left edge, every eighth inch.
    for (int k = 1; k * 180 < paper.width(); ++k) {
        // The longest tick marks whole inches: k = 8 gives 360 and the number 1, k = 4 gives 240,
        // k = 2 gives 160 and k = 1 gives 100.
        const double len = k % 8 == 0 ? 360 : k % 4 == 0 ? 240 : k % 2 == 0 ? 160 : 100;
        line(s, o + QPointF(k * 180, 0), o + QPointF(k * 180, len));
        if (k % 8 == 0) text(s, o + QPointF(k * 180 + 30, 200), QString::number(k / 8), 8);
    }
    for (int k = 1; k * 180 < paper.height(); ++k) {
        const double len = k % 8 == 0 ? 360 : k % 4 == 0 ? 240 : k % 2 == 0 ? 160 : 100;
        line(s, o + QPointF(0, k * 180), o + QPointF(len, k * 180));
        if (k % 8 == 0) text(s, o + QPointF(200, k * 180 + 20), QString::number(k / 8), 8);
    }
    text(s, o + QPointF(440, 40), QStringLiteral("in"), 8);
    // Millimetres: ticks up to a line 0.5 inch in from each edge, every millimetre.
    constexpr double base = 720;
    for (int k = 1; k * kTwipsPerMm < paper.width(); ++k) {
        const double x = k * kTwipsPerMm, len = k % 10 == 0 ? 200 : k % 5 == 0 ? 130 : 70;
        // Ticks inside the corner where the two rulers meet are left out. With base at 720 twips
        // (12.7 mm) the first tick is at 13 mm and the first number is 20.
        if (x > base) line(s, o + QPointF(x, base - len), o + QPointF(x, base), 6);
        if (k % 10 == 0 && x > base)
            text(s, o + QPointF(x, base + 20), QString::number(k), 6, TextAlign::CenterTop);
    }
    for (int k = 1; k * kTwipsPerMm < paper.height(); ++k) {
        const double y = k * kTwipsPerMm, len = k % 10 == 0 ? 200 : k % 5 == 0 ? 130 : 70;
        if (y > base) line(s, o + QPointF(base - len, y), o + QPointF(base, y), 6);
        // A 6 point number is about 120 twips high, so raising it by 70 centres it roughly on its
        // tick.
        if (k % 10 == 0 && y > base) text(s, o + QPointF(base + 30, y - 70), QString::number(k), 6);
    }
    text(s, o + QPointF(base + 30, base + 20), QStringLiteral("mm"), 6);
    // The cross, thin so its middle can be measured.
    const QPointF c = o + QPointF(kCalibrationCross, kCalibrationCross);
    line(s, c - QPointF(360, 0), c + QPointF(360, 0), 8);
    line(s, c - QPointF(0, 360), c + QPointF(0, 360), 8);
    text(s, c + QPointF(80, 60), QStringLiteral("X 1 in, Y 1 in (25.4 mm, 25.4 mm)"), 9);
    const QStringList lines{
        QStringLiteral("Calibration page of %1").arg(printer),
        QStringLiteral("Offset printed with: X %1 in, Y %2 in")
            .arg(inches(offset.x()), inches(offset.y())),
        QStringLiteral("Measure from the paper's left and top edges to the middle of the cross."),
        QStringLiteral(
            "Where it should be 1 inch and is more, make the offset smaller by the difference;"),
        QStringLiteral("where it is less, make it larger. Print again to check."),
    };
    for (int i = 0; i < lines.size(); ++i)
        text(s, o + QPointF(2160, 2160 + i * 300), lines[i], i == 0 ? 12 : 10);
    s.endDoc();
}

}  // namespace varnook
