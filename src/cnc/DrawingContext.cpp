#include "cnc/DrawingContext.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "base/Numbers.h"

namespace varnook {

namespace {

bool finite(float a) {
    return std::isfinite(a);
}

template <typename... T>
bool allFinite(T... values) {
    return (finite(values) && ...);
}

}  // namespace

float* DrawingContext::variable(QChar letter) {
    const char16_t c = letter.toLower().unicode();
    // Slot 0 belongs to no letter: "a" gives 1 and "t" gives 20, the last index of the array.
    if (c < u'a' || c > u't') return nullptr;
    return &programVariables[static_cast<size_t>(c - u'a' + 1)];
}

void DrawingContext::beginDrawing(float left, float top, float width, float height, bool mirror) {
    pageOriginX = left;
    pageOriginY = top;
    boxWidth = width;
    boxHeight = height;
    mirrorDrawing = mirror;
    drawScale = 0;
    panelLength = 0;
    panelWidth = 0;
    cutShort_ = false;
    clipLeft_ = left - kOriginMarkerOut;
    clipTop_ = top - kOriginMarkerOut;
    clipRight_ = left + width + kOriginMarkerOut;
    clipBottom_ = top + height + kOriginMarkerOut;
}

bool DrawingContext::attempt(int figures) {
    if (figures_ + figures > kFiguresPerLabel) {
        figures_ = kFiguresPerLabel;
        cutShort_ = true;
        return false;
    }
    figures_ += figures;
    return true;
}

QString DrawingContext::cutShortMessage(const QString& program) {
    return QStringLiteral("Part Drawing Stopped after %1 Figures on One Label: ")
               .arg(kFiguresPerLabel) +
           program;
}

bool DrawingContext::boxIsEmpty() const {
    return !(boxWidth > 0 && boxHeight > 0 &&
             allFinite(boxWidth, boxHeight, pageOriginX, pageOriginY));
}

bool DrawingContext::canDraw() const {
    // The scale can overflow to infinity when fitPanel divides by a tiny panel size, so being
    // positive is not enough.
    return !boxIsEmpty() && drawScale > 0 && finite(drawScale);
}

bool DrawingContext::fitPanel(float length, float width) {
    if (boxIsEmpty() || !(length > 0 && width > 0) || !allFinite(length, width)) return false;
    panelLength = length;
    panelWidth = width;
    // The relatively longer direction fills the box. A 1000 x 400 panel in a 4000 x 2000 box has
    // ratio 2.5 against 2, so the scale is 4000 / 1000 = 4 and the drawing is 1600 high.
    drawScale = length / width >= boxWidth / boxHeight ? boxWidth / length : boxHeight / width;
    return true;
}

bool DrawingContext::setUpDrawingBox(float length, float width, bool mirror) {
    if (!fitPanel(length, width)) return false;
    const float left = pageOriginX;
    const float top = pageOriginY;
    const float right = length * drawScale + left;
    const float bottom = width * drawScale + top;
    // The border and the marks lie in the clip area by their making: not cut.
    const auto rectangle = [this](float x1, float y1, float x2, float y2) {
        figure(Figure::Rectangle, BrushStyle::Hollow, x1, y1, x2, y2);
    };
    rectangle(left, top, right, bottom);

    // The origin marker sits on the corner where x = 0 and y = the panel width.
    if (mirror)
        figure(Figure::Ellipse, BrushStyle::Solid, right + kOriginMarkerOut, top - kOriginMarkerOut,
               right - kOriginMarkerIn, top + kOriginMarkerIn);
    else
        figure(Figure::Ellipse, BrushStyle::Solid, left - kOriginMarkerOut, top - kOriginMarkerOut,
               left + kOriginMarkerIn, top + kOriginMarkerIn);

    // Edge band marks stay on the edges the flags name, mirrored or not.
    const auto banded = [this](int i) {
        return edgeBandFlags.size() > i && edgeBandFlags[i] == QLatin1Char('1');
    };
    if (banded(1)) rectangle(left, top, left - kEdgeBandDepth, bottom);
    if (banded(2)) rectangle(left, top, right, top - kEdgeBandDepth);
    if (banded(3)) rectangle(right + kEdgeBandDepth, top, right, bottom);
    if (banded(0)) rectangle(left, bottom + kEdgeBandDepth, right, bottom);
    return true;
}

void DrawingContext::figure(Figure kind, BrushStyle brush, float x1, float y1, float x2, float y2) {
    if (!attempt() || !canDraw() || !allFinite(x1, y1, x2, y2)) return;
    PrintSurface& s = *surface_;
    s.x1 = x1;
    s.y1 = y1;
    s.x2 = x2;
    s.y2 = y2;
    s.brushStyle = brush;
    s.drawFigure(kind);
}

void DrawingContext::drawPartLine(float x1, float y1, float x2, float y2) {
    drawPageLine(x1 * drawScale + pageOriginX, toPageY(y1), x2 * drawScale + pageOriginX,
                 toPageY(y2));
}

bool DrawingContext::clipSegment(QPointF& a, QPointF& b) const {
    // Liang-Barsky against the box grown by the origin marker's reach.
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - clipLeft_, clipRight_ - a.x(), a.y() - clipTop_,
                         clipBottom_ - a.y()};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0) return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    const QPointF from = a;
    if (t0 > 0) a = QPointF(from.x() + t0 * dx, from.y() + t0 * dy);
    if (t1 < 1) b = QPointF(from.x() + t1 * dx, from.y() + t1 * dy);
    // Far-away ends lose the digits that place the cut exactly; the cut lies on the edge anyway.
    const auto hold = [this](QPointF& p) {
        p = QPointF(std::clamp<double>(p.x(), clipLeft_, clipRight_),
                    std::clamp<double>(p.y(), clipTop_, clipBottom_));
    };
    hold(a);
    hold(b);
    return true;
}

void DrawingContext::drawPageLine(float x1, float y1, float x2, float y2) {
    if (!attempt() || !canDraw() || !allFinite(x1, y1, x2, y2)) return;
    QPointF a(x1, y1), b(x2, y2);
    if (!clipSegment(a, b)) return;
    PrintSurface& s = *surface_;
    s.x1 = static_cast<float>(a.x());
    s.y1 = static_cast<float>(a.y());
    s.x2 = static_cast<float>(b.x());
    s.y2 = static_cast<float>(b.y());
    s.brushStyle = BrushStyle::Hollow;
    s.drawFigure(Figure::Line);
}

void DrawingContext::drawPageRectangle(float x1, float y1, float x2, float y2) {
    if (!insideClip(x1, y1) || !insideClip(x2, y2)) {
        attempt();
        return;
    }
    figure(Figure::Rectangle, BrushStyle::Hollow, x1, y1, x2, y2);
}

void DrawingContext::drawPageCircle(float cx, float cy, float diameter, bool hollow) {
    const float half = std::fabs(diameter) / 2;
    if (!allFinite(cx, cy, half) || cx - half < clipLeft_ || cx + half > clipRight_ ||
        cy - half < clipTop_ || cy + half > clipBottom_) {
        attempt();  // would reach outside the box
        return;
    }
    figure(Figure::Ellipse, hollow ? BrushStyle::Hollow : BrushStyle::Solid, cx - half, cy - half,
           cx + half, cy + half);
}

void DrawingContext::drawHoleSymbol(float x, float y) {
    // The position is scaled and mirrored, but the symbol size is already in page units and stays
    // the same at any scale.
    drawPageCircle(toPageX(x), toPageY(y), holeSymbolSize, holeSymbolHollow);
}

float DrawingContext::headingAngle(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    float a = 0;
    // The arctangent only covers -90 to 90 degrees, so the lines below move it to the right
    // quadrant: (-1, 1) gives -45 + 180 = 135, and (1, -1) gives -45 + 360 = 315. The product test
    // keeps dx = 0 out of the division.
    if (dx * dy != 0) a = static_cast<float>(std::atan(static_cast<double>(dy / dx)) / kDegree);
    if (dx > 0 && dy > 0) return a;
    if (dy == 0) return dx >= 0 ? 0.0f : 180.0f;
    if (dx < 0) return a + 180;
    if (dx > 0 && dy < 0) return a + 360;
    if (dx == 0) return dy < 0 ? 270.0f : 90.0f;
    return a;  // not a number
}

namespace {

/// cos and sin of an angle in degrees, remembered by the angle's bits: arcs of the same shape
/// (holes, rounded corners, routed arcs at many places) step through the same angles again,
/// and sincos was a tenth of drawing a part. The values are those of the call itself.
struct CosSin {
    double cos = 1, sin = 0;
};
CosSin cosSinDegrees(float angle) {
    struct Entry {
        quint32 bits = 0;
        bool known = false;
        CosSin value;
    };
    static constexpr int kBits = 12;
    thread_local std::array<Entry, 1 << kBits> table;
    quint32 bits;
    std::memcpy(&bits, &angle, sizeof bits);
    Entry& e = table[(bits * 2654435761u) >> (32 - kBits)];
    if (!e.known || e.bits != bits) {
        const double a = static_cast<double>(angle * kDegree);
        e = {bits, true, {std::cos(a), std::sin(a)}};
    }
    return e.value;
}

}  // namespace

std::vector<QPointF> DrawingContext::arcPoints(float cx, float cy, float x2, float y2, float x3,
                                               float y3) {
    std::vector<QPointF> points;
    if (!allFinite(cx, cy, x2, y2, x3, y3)) return points;
    float end = headingAngle(cx, cy, x2, y2);
    const float start = headingAngle(cx, cy, x3, y3);
    const float r = std::sqrt((x2 - cx) * (x2 - cx) + (y2 - cy) * (y2 - cy));
    if (!allFinite(end, start, r)) return points;
    if (end < start) end += 360;
    const auto point = [&](float angle) {
        const CosSin a = cosSinDegrees(angle);
        const auto x = static_cast<float>(r * a.cos + cx);
        const auto y = static_cast<float>(r * a.sin + cy);
        return QPointF(x, y);
    };
    points.reserve(static_cast<size_t>((end - start) / 5) + 3);
    float angle = start;
    do {
        points.push_back(point(angle));
        angle += 5;
    } while (angle < end);
    points.push_back(point(end));
    return points;
}

namespace {

/// Points as the surface would read them back from their text (seven significant digits),
/// handed over as numbers.
double sevenDigitsOf(float v);

QPolygonF pagePolyline(const std::vector<QPointF>& points) {
    QPolygonF line(static_cast<qsizetype>(points.size()));
    QPointF* out = line.data();
    for (const QPointF& p : points)
        *out++ = QPointF(sevenDigitsOf(static_cast<float>(p.x())),
                         sevenDigitsOf(static_cast<float>(p.y())));
    return line;
}

}  // namespace

void DrawingContext::drawPageArc(float cx, float cy, float x2, float y2, float x3, float y3) {
    if (!attempt() || !canDraw()) return;
    const std::vector<QPointF> points = arcPoints(cx, cy, x2, y2, x3, y3);
    if (points.empty()) return;
    for (const QPointF& p : points) {
        if (!insideClip(p.x(), p.y())) {
            polyline(points);
            return;
        }
    }
    surface_->drawPolyline(pagePolyline(points));
}

void DrawingContext::polyline(const std::vector<QPointF>& points) {
    // Cut into the runs of points inside the clip area; each run is one polyline, and every run
    // after the first counts as a figure of its own.
    std::vector<QPointF> run;
    bool first = true;
    const auto put = [&] {
        if (run.size() >= 2 && (first || attempt())) {
            surface_->drawPolyline(pagePolyline(run));
            first = false;
        }
        run.clear();
    };
    for (size_t k = 1; k < points.size() && !cutShort_; ++k) {
        QPointF a = points[k - 1], b = points[k];
        if (!clipSegment(a, b)) {
            put();
            continue;
        }
        if (run.empty() || run.back() != a) {
            put();
            run.push_back(a);
        }
        run.push_back(b);
        if (b != points[k]) put();
    }
    put();
}

namespace {

/// The decimal exponents of seven-digit rounding: for the powers of two from 2^-14 to 2^23 (the
/// binades of 1E-04 to 1E+07), the exponent of the binade's smallest value and the decade
/// boundary inside the binade, if any. A binade is narrower than a decade, so it holds one at
/// most.
struct Binade {
    int exponent = 0;
    double next = 0;  ///< values from here up have exponent + 1; 0: none
};
constexpr int kFirstBinade = -14;
constexpr int kBinades = 38;
constexpr double kDecades[] = {1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};

/// The exponent by comparison with the decades: exact at every power of ten.
constexpr int decimalExponent(double m) {
    int exponent = -4;
    for (const double decade : kDecades) {
        if (m < decade) break;
        ++exponent;
    }
    return exponent;
}

constexpr std::array<Binade, kBinades> kBinadeTable = [] {
    std::array<Binade, kBinades> t{};
    double low = 1;
    for (int b = 0; b > kFirstBinade; --b) low /= 2;
    for (size_t b = 0; b < t.size(); ++b, low *= 2) {
        t[b].exponent = decimalExponent(low);
        for (const double decade : kDecades)
            if (decade > low && decade < 2 * low) t[b].next = decade;
    }
    return t;
}();

/// Beyond the table's range: the text round trip itself. Rare, and kept out of the way of the
/// common path, which then is small enough to go inline into the loops over points.
[[gnu::noinline]] double sevenDigitsByText(float v) {
    return leadingNumber(singleNumberText(v));
}

inline double sevenDigitsOf(float v) {
    const float magnitude = std::fabs(v);
    if (magnitude == 0) return 0;  // common in programs, and the text round trip is slow
    if (!(magnitude >= 1e-4f && magnitude < 1e7f)) return sevenDigitsByText(v);
    // Rounded to seven significant digits: 10^(6 - exponent) takes the digits before the point.
    // The exponent from the binade, and one comparison with the decade boundary inside it.
    static constexpr double kPowers[] = {1e-0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    const auto m = static_cast<double>(magnitude);
    quint32 bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int binade = static_cast<int>(bits >> 23) - 127;  // magnitude in [2^binade, 2^(binade+1))
    const Binade& b = kBinadeTable[static_cast<size_t>(binade - kFirstBinade)];
    const int exponent = b.exponent + (b.next != 0 && m >= b.next ? 1 : 0);
    const double scale = kPowers[6 - exponent];
    return std::nearbyint(static_cast<double>(v) * scale) / scale;
}

}  // namespace

double DrawingContext::sevenDigits(double value) {
    return sevenDigitsOf(static_cast<float>(value));
}

QString DrawingContext::polylineText(const std::vector<QPointF>& points) {
    QString text;
    text.reserve(static_cast<qsizetype>(points.size()) * 24);
    const auto add = [&text](double value) {
        const auto v = static_cast<float>(value);
        if (!(v < 0)) text += QLatin1Char(' ');
        const float magnitude = std::fabs(v);
        if (!(magnitude >= 1e-4f && magnitude < 1e7f)) {
            text += singleNumberText(v);
            return;
        }
        // Seven significant digits without an exponent, and no zero before the point.
        char buffer[32];
        const auto [end, error] =
            std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 7);
        if (error != std::errc()) {
            text += singleNumberText(v);
            return;
        }
        const char* from = buffer;
        if (*from == '-') {
            text += QLatin1Char('-');
            ++from;
        }
        if (from[0] == '0' && from + 1 < end && from[1] == '.') ++from;
        text += QLatin1String(from, end);
    };
    for (const QPointF& p : points) {
        add(p.x());
        add(p.y());
    }
    return text;
}

float holeSymbolSizeFrom(const QString& drillSize) {
    const double size = leadingNumber(drillSize);
    // "12.5" gives 12.5, while "9" or a negative size gives 30.
    return size < 10 ? 30.0f : static_cast<float>(size);
}

}  // namespace varnook
