/*
 * Draws through a DrawingContext into an in-memory PageDocument and checks the operations recorded
 * on its page. The usual order is startDoc, beginDrawing with the box and mirror state, then
 * setUpDrawingBox or fitPanel, which derive the scale that later drawing calls depend on.
 * setUpDrawingBox also draws the border, origin marker and edge bands, while fitPanel leaves the
 * page alone. The static helpers for angles, arc points and number texts are tested without a
 * page.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "base/Numbers.h"
#include "cnc/DrawingContext.h"
#include "surface/PageDocument.h"

namespace varnook {
namespace {

// Both at() and std::get throw on a missing index or another kind of operation, so a wrong page
// fails the test instead of being misread.
const FigureOp& figureAt(const Page& page, size_t i) {
    return std::get<FigureOp>(page.ops.at(i));
}

// The corners are compared in the order they were drawn, so a rectangle given from right to left
// does not match the same rectangle given from left to right.
void expectFigure(const FigureOp& op, Figure figure, BrushStyle brush, float x1, float y1, float x2,
                  float y2) {
    EXPECT_EQ(op.figure, figure);
    EXPECT_EQ(op.brush, brush);
    EXPECT_FLOAT_EQ(op.x1, x1);
    EXPECT_FLOAT_EQ(op.y1, y1);
    EXPECT_FLOAT_EQ(op.x2, x2);
    EXPECT_FLOAT_EQ(op.y2, y2);
}

// Angles are in degrees from 0 up to 360, growing from the x axis towards positive y. Two equal
// points have no direction and give 0.
TEST(DrawingContext, HeadingAngleCases) {
    struct Case {
        float x2, y2, angle;
    } cases[] = {
        {1, 0, 0},    {0, 0, 0},          {-1, 0, 180},        {0, 1, 90},
        {0, -1, 270}, {1, 1, 45},         {-1, 1, 135},        {-1, -1, 225},
        {1, -1, 315}, {2, 1, 26.565051f}, {-3, 1, 161.56505f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x2 << "," << c.y2);
        EXPECT_NEAR(DrawingContext::headingAngle(0, 0, c.x2, c.y2), c.angle, 1e-3);
        // Only the difference counts.
        EXPECT_NEAR(DrawingContext::headingAngle(10, -5, 10 + c.x2, -5 + c.y2), c.angle, 1e-3);
    }
    // NaN has to come through as NaN; it compares unequal to everything, so this needs isnan
    // rather than an expected value.
    EXPECT_TRUE(std::isnan(DrawingContext::headingAngle(0, 0, NAN, 1)));
}

TEST(DrawingContext, DegreeConstant) {
    // The comparison is exact on purpose: this literal is one float step above the float nearest
    // to pi / 180, so a constant worked out from pi would fail here.
    EXPECT_EQ(kDegree, 0.017453294f);
    EXPECT_FLOAT_EQ(radians(180), 180 * 0.017453294f);
    EXPECT_FLOAT_EQ(degrees(radians(90)), 90);
}

TEST(DrawingContext, ScaleChoiceAndBorder) {
    // The panel's length / width is compared with the box's. At or above it the scale is boxW /
    // length, below it boxH / width: 400 x 1000 in 2000 x 1000 has 0.4 against 2, so the scale is
    // 1000 / 1000 = 1.
    struct Case {
        float length, width, boxW, boxH, scale;
    } cases[] = {
        {1000, 500, 2000, 2000, 2},  // longer than the box's ratio: by the width
        {500, 500, 1000, 1000, 2},   // square in a square: the width branch (>=)
        {400, 1000, 2000, 1000, 1},  // taller: by the height
        {800, 400, 1600, 800, 2},    // the same ratio: by the width
    };
    for (const Case& c : cases) {
        PageDocument doc;
        doc.startDoc();
        DrawingContext dc(doc);
        dc.beginDrawing(100, 200, c.boxW, c.boxH, false);
        ASSERT_TRUE(dc.setUpDrawingBox(c.length, c.width, false));
        EXPECT_FLOAT_EQ(dc.drawScale, c.scale);
        EXPECT_FLOAT_EQ(dc.panelLength, c.length);
        EXPECT_FLOAT_EQ(dc.panelWidth, c.width);
        const Page& page = doc.page(0);
        // The border follows the scaled panel, not the box. The first case fills the width of its
        // 2000 x 2000 box but only 1000 of its height, ending at (2100, 1200).
        ASSERT_EQ(page.ops.size(), 2u);  // border and origin marker, no edge banding
        expectFigure(figureAt(page, 0), Figure::Rectangle, BrushStyle::Hollow, 100, 200,
                     100 + c.length * c.scale, 200 + c.width * c.scale);
    }
}

TEST(DrawingContext, OriginMarkerAndEdgeBands) {
    for (const bool mirror : {false, true}) {
        SCOPED_TRACE(mirror);
        PageDocument doc;
        doc.startDoc();
        DrawingContext dc(doc);
        dc.edgeBandFlags = QStringLiteral("1111");
        dc.beginDrawing(1000, 500, 1000, 1000, mirror);
        ASSERT_TRUE(dc.setUpDrawingBox(200, 100, mirror));  // scale 5: 1000 x 500 twips
        const Page& page = doc.page(0);
        // Six operations: the border, the origin marker and one band for each of the four flags.
        ASSERT_EQ(page.ops.size(), 6u);
        expectFigure(figureAt(page, 0), Figure::Rectangle, BrushStyle::Hollow, 1000, 500, 2000,
                     1000);
        // The marker reaches 70 twips outside the border's corner and 20 inside. Mirrored, it sits
        // on the right corner with x counted the other way: 2000 + 70 = 2070 to 2000 - 20 = 1980.
        if (mirror)
            expectFigure(figureAt(page, 1), Figure::Ellipse, BrushStyle::Solid, 2070, 430, 1980,
                         520);
        else
            expectFigure(figureAt(page, 1), Figure::Ellipse, BrushStyle::Solid, 930, 430, 1020,
                         520);
        // Left, top, right, bottom, the same mirrored or not.
        expectFigure(figureAt(page, 2), Figure::Rectangle, BrushStyle::Hollow, 1000, 500, 988,
                     1000);
        // Each band is 12 twips thick and lies outside the border, so the top one reaches from 500
        // up to 488.
        expectFigure(figureAt(page, 3), Figure::Rectangle, BrushStyle::Hollow, 1000, 500, 2000,
                     488);
        expectFigure(figureAt(page, 4), Figure::Rectangle, BrushStyle::Hollow, 2012, 500, 2000,
                     1000);
        expectFigure(figureAt(page, 5), Figure::Rectangle, BrushStyle::Hollow, 1000, 1012, 2000,
                     1000);
    }
}

// Only the character 1 marks an edge, and only the first four characters count, so YYYY gives no
// bands and a fifth 1 adds nothing.
TEST(DrawingContext, EdgeBandFlagsPresentOnly) {
    struct Case {
        const char* flags;
        size_t marks;
    } cases[] = {{"", 0}, {"1", 1}, {"01", 1}, {"0110", 2}, {"YYYY", 0}, {"11111", 4}};
    for (const Case& c : cases) {
        PageDocument doc;
        doc.startDoc();
        DrawingContext dc(doc);
        dc.edgeBandFlags = QString::fromLatin1(c.flags);
        dc.beginDrawing(0, 0, 1000, 1000, false);
        ASSERT_TRUE(dc.setUpDrawingBox(10, 10, false));
        EXPECT_EQ(doc.page(0).ops.size(), 2 + c.marks) << c.flags;
    }
    // "1" alone is the bottom edge.
    PageDocument doc;
    doc.startDoc();
    DrawingContext dc(doc);
    dc.edgeBandFlags = QStringLiteral("1");
    dc.beginDrawing(0, 0, 100, 100, false);
    dc.setUpDrawingBox(10, 10, false);
    // The flags are not in drawing order: the first flag is the bottom edge, which is drawn last
    // when all four are set. A 10 x 10 panel at scale 10 ends at y = 100, so its band runs from
    // 112 to 100.
    expectFigure(figureAt(doc.page(0), 2), Figure::Rectangle, BrushStyle::Hollow, 0, 112, 100, 100);
}

// Each size has to be checked by itself, not through the ratio or the scale. -100 / -50 is a
// positive ratio, and a box of infinite width would still give a finite scale by its height, 1000
// / 50 = 20.
TEST(DrawingContext, NoSizeOrEmptyBoxDrawsNothing) {
    struct Case {
        float length, width, boxW, boxH;
    } cases[] = {{0, 100, 1000, 1000},  {100, 0, 1000, 1000},     {-100, -50, 1000, 1000},
                 {100, 50, 0, 1000},    {100, 50, 1000, 0},       {100, 50, -10, 100},
                 {NAN, 50, 1000, 1000}, {100, 50, INFINITY, 1000}};
    for (const Case& c : cases) {
        PageDocument doc;
        doc.startDoc();
        DrawingContext dc(doc);
        dc.beginDrawing(0, 0, c.boxW, c.boxH, false);
        EXPECT_FALSE(dc.setUpDrawingBox(c.length, c.width, false));
        EXPECT_FALSE(dc.canDraw());
        // Drawing calls after a failed setup must leave the page untouched, so a caller that
        // ignores the false result adds no stray figures.
        dc.drawPageLine(0, 0, 10, 10);
        dc.drawPageArc(0, 0, 10, 0, 0, 10);
        EXPECT_TRUE(doc.page(0).ops.empty());
    }
}

TEST(DrawingContext, NewDrawingForgetsTheScale) {
    PageDocument doc;
    doc.startDoc();
    DrawingContext dc(doc);
    dc.beginDrawing(0, 0, 1000, 1000, false);
    ASSERT_TRUE(dc.setUpDrawingBox(100, 100, false));
    // A second drawing on the same page must be fitted anew: beginDrawing clears the scale and
    // panel size and takes the new mirror state, and canDraw stays false until then.
    dc.beginDrawing(0, 2000, 1000, 1000, true);
    EXPECT_EQ(dc.drawScale, 0);
    EXPECT_EQ(dc.panelLength, 0);
    EXPECT_TRUE(dc.mirrorDrawing);
    EXPECT_FALSE(dc.canDraw());
    EXPECT_TRUE(dc.fitPanel(200, 100));
    EXPECT_FLOAT_EQ(dc.drawScale, 5);
    // The two operations are the border and marker of the first drawing.
    EXPECT_EQ(doc.page(0).ops.size(), 2u);  // fitting draws nothing
}

TEST(DrawingContext, Transform) {
    PageDocument doc;
    doc.startDoc();
    DrawingContext dc(doc);
    dc.beginDrawing(1000, 500, 2000, 1000, false);
    dc.fitPanel(200, 100);  // scale 10
    // Program y grows upwards and page y downwards, so program 0 lies on the lower edge, 500 + 100
    // * 10 = 1500, and the panel's full width of 100 on the upper edge, 500.
    EXPECT_FLOAT_EQ(dc.toPageX(0), 1000);
    EXPECT_FLOAT_EQ(dc.toPageX(50), 1500);
    EXPECT_FLOAT_EQ(dc.toPageY(0), 1500);
    EXPECT_FLOAT_EQ(dc.toPageY(100), 500);
    // The flag is read at each call, so it can change after fitting. mirrorX(50) is 200 - 50 =
    // 150, which lands on page x 1000 + 150 * 10 = 2500.
    dc.mirrorDrawing = true;
    EXPECT_FLOAT_EQ(dc.mirrorX(50), 150);
    EXPECT_FLOAT_EQ(dc.toPageX(0), 3000);
    EXPECT_FLOAT_EQ(dc.toPageX(50), 2500);
    // Part lines are never mirrored by the context.
    dc.drawPartLine(50, 0, 50, 100);
    // x = 50 stays at page x 1500 although toPageX(50) now gives 2500; a caller that wants the
    // line mirrored has to pass x through mirrorX first.
    expectFigure(figureAt(doc.page(0), 0), Figure::Line, BrushStyle::Hollow, 1500, 1500, 1500, 500);
}

TEST(DrawingContext, CirclesAndHoleSymbols) {
    PageDocument doc;
    doc.startDoc();
    DrawingContext dc(doc);
    dc.beginDrawing(0, 0, 1000, 1000, false);
    dc.fitPanel(100, 100);  // scale 10
    // Page circles take page coordinates and a diameter, not a radius: 60 about (500, 400) spans
    // 470 to 530 and 370 to 430. The last argument chooses a hollow circle.
    dc.drawPageCircle(500, 400, 60, true);
    dc.drawPageCircle(500, 400, 60, false);
    dc.holeSymbolSize = 40;
    dc.holeSymbolHollow = true;
    // Hole symbols take program coordinates, but their size is in twips and is not scaled. (10,
    // 20) becomes page (100, 1000 - 200 = 800), and a size of 40 adds 20 on each side.
    dc.drawHoleSymbol(10, 20);
    const Page& page = doc.page(0);
    expectFigure(figureAt(page, 0), Figure::Ellipse, BrushStyle::Hollow, 470, 370, 530, 430);
    expectFigure(figureAt(page, 1), Figure::Ellipse, BrushStyle::Solid, 470, 370, 530, 430);
    expectFigure(figureAt(page, 2), Figure::Ellipse, BrushStyle::Hollow, 80, 780, 120, 820);
    EXPECT_FLOAT_EQ(holeSymbolSizeFrom("5"), 30);
    EXPECT_FLOAT_EQ(holeSymbolSizeFrom(""), 30);
    EXPECT_FLOAT_EQ(holeSymbolSizeFrom(" 12"), 12);
}

TEST(DrawingContext, ArcPointsEveryFiveDegreesFromThirdToSecond) {
    // From 0 degrees (third point) to 90 (second point): 0, 5, ..., 85, then 90.
    auto points = DrawingContext::arcPoints(0, 0, 0, 100, 100, 0);
    // 90 degrees make 18 steps of five, and the end point is added to them, which gives 19.
    ASSERT_EQ(points.size(), 19u);
    EXPECT_NEAR(points.front().x(), 100, 1e-4);
    EXPECT_NEAR(points.front().y(), 0, 1e-4);
    EXPECT_NEAR(points[1].x(), 100 * std::cos(5 * 0.017453294), 1e-3);
    EXPECT_NEAR(points[1].y(), 100 * std::sin(5 * 0.017453294), 1e-3);
    EXPECT_NEAR(points.back().x(), 0, 1e-3);
    EXPECT_NEAR(points.back().y(), 100, 1e-3);

    // End angle below the start: through 360 (from 270 to 90 is 180 degrees, 37 points).
    points = DrawingContext::arcPoints(10, 10, 10, 20, 10, 0);
    // The end of 90 becomes 450, so the sweep is 180 degrees: 36 steps and the end point. Point 18
    // lies at 270 + 18 * 5 = 360.
    ASSERT_EQ(points.size(), 37u);
    EXPECT_NEAR(points.front().y(), 0, 1e-3);
    EXPECT_NEAR(points[18].x(), 20, 1e-3);  // 360 degrees: the point right of the centre
    EXPECT_NEAR(points.back().y(), 20, 1e-3);

    // Less than five degrees: the start and the end only.
    points = DrawingContext::arcPoints(0, 0, 100 * std::cos(0.05f), 100 * std::sin(0.05f), 100, 0);
    // 0.05 radians are about 2.9 degrees, so the first step already passes the end.
    ASSERT_EQ(points.size(), 2u);

    // Not a number anywhere: nothing, never an endless loop.
    EXPECT_TRUE(DrawingContext::arcPoints(0, 0, NAN, 0, 1, 0).empty());
    // Squaring 1e30 overflows a float, but the number of points must depend on the angles alone. A
    // full 360 degrees gives 72 steps and the end, 73 points, so the bound leaves one to spare.
    EXPECT_TRUE(DrawingContext::arcPoints(0, 0, 1e30f, 1e30f, 1, 0).size() <= 74u);
}

TEST(DrawingContext, ArcPointsAreTheSameFromTheAngleMemo) {
    // Thousands of arcs, each met three times with other arcs in between, so the remembered
    // angles are found, missed and overwritten: every point stays what cos and sin give.
    const auto expected = [](float cx, float cy, float x2, float y2, float x3, float y3) {
        std::vector<QPointF> points;
        float end = DrawingContext::headingAngle(cx, cy, x2, y2);
        const float start = DrawingContext::headingAngle(cx, cy, x3, y3);
        const float r = std::sqrt((x2 - cx) * (x2 - cx) + (y2 - cy) * (y2 - cy));
        // Arcs run towards growing angles, so an end below the start is taken one turn further on.
        if (end < start) end += 360;
        // The angle is turned into radians as a float, cos and sin work in double, and the result
        // is cut back to float. Changing where the precision drops can change the last bit of a
        // point.
        const auto point = [&](float angle) {
            const double a = static_cast<double>(angle * kDegree);
            return QPointF(static_cast<float>(r * std::cos(a) + cx),
                           static_cast<float>(r * std::sin(a) + cy));
        };
        float angle = start;
        // The start is stored before the first comparison, so even an arc without any sweep gives
        // two points.
        do {
            points.push_back(point(angle));
            angle += 5;
        } while (angle < end);
        points.push_back(point(end));
        return points;
    };
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 3000; ++i) {
            const float cx = 100.0f + i, cy = 50.0f + (i * 7) % 300;
            // a and b are radians here. Rounds 0 and 2 ask for the same arcs, while round 1 turns
            // the third point by one radian and keeps the second.
            const float a = static_cast<float>(i * 0.7),
                        b = static_cast<float>(i * 1.3 + round % 2);
            const float r = 5.0f + i % 40;
            const float x2 = cx + r * std::cos(a), y2 = cy + r * std::sin(a);
            const float x3 = cx + r * std::cos(b), y3 = cy + r * std::sin(b);
            // QPointF compares with a relative tolerance near 1e-12, much finer than a float step,
            // so these coordinates have to be the same floats.
            ASSERT_EQ(DrawingContext::arcPoints(cx, cy, x2, y2, x3, y3),
                      expected(cx, cy, x2, y2, x3, y3))
                << "arc " << i << " round " << round;
        }
}

TEST(DrawingContext, PolylineText) {
    // A positive number or zero starts with a blank and a negative one with its minus sign, which
    // is then the only separator. The zero before a decimal point is dropped.
    EXPECT_EQ(DrawingContext::polylineText({QPointF(10.5, -3), QPointF(0.25, 0)}),
              QStringLiteral(" 10.5-3 .25 0"));
    EXPECT_EQ(DrawingContext::polylineText({QPointF(1234.5678, -0.5)}),
              QStringLiteral(" 1234.568-.5"));
    // The surface reads it back.
    const QPolygonF back = PageDocument::parsePoints(
        DrawingContext::polylineText({QPointF(10.5, -3), QPointF(-7, 2e-5)}));
    ASSERT_EQ(back.size(), 2);
    // The first point is written as 10.5-3, so the parser has to split numbers at a minus sign as
    // well as at a blank.
    EXPECT_DOUBLE_EQ(back[0].y(), -3);
    EXPECT_DOUBLE_EQ(back[1].x(), -7);
    EXPECT_NEAR(back[1].y(), 2e-5, 1e-9);
}

TEST(DrawingContext, ArcOnThePage) {
    PageDocument doc;
    doc.startDoc();
    DrawingContext dc(doc);
    dc.beginDrawing(0, 0, 1000, 1000, false);
    dc.fitPanel(100, 100);
    // The coordinates are page twips already, so the scale of 10 is not applied. The arc starts at
    // the third point, (600, 500), and ends at the second, (500, 600).
    dc.drawPageArc(500, 500, 500, 600, 600, 500);
    const Page& page = doc.page(0);
    ASSERT_EQ(page.ops.size(), 1u);
    const QPolygonF& line = page.points(std::get<PolylineOp>(page.ops[0]));
    ASSERT_EQ(line.size(), 19);
    EXPECT_NEAR(line.first().x(), 600, 1e-3);
    EXPECT_NEAR(line.last().y(), 600, 1e-3);
}

TEST(DrawingContext, VariablesByLetter) {
    PageDocument doc;
    DrawingContext dc(doc);
    *dc.variable(QLatin1Char('l')) = 600;
    // A letter's slot is its place in the alphabet in either case, so l and L share slot 12. A to
    // T are accepted; U and digits give a null pointer, which callers must check for.
    EXPECT_EQ(dc.programVariables[DrawingContext::kVariableL], 600);
    EXPECT_EQ(dc.variable(QLatin1Char('H')), &dc.programVariables[8]);
    EXPECT_EQ(dc.variable(QLatin1Char('A')), &dc.programVariables[1]);
    EXPECT_EQ(dc.variable(QLatin1Char('t')), &dc.programVariables[20]);
    EXPECT_EQ(dc.variable(QLatin1Char('u')), nullptr);
    EXPECT_EQ(dc.variable(QLatin1Char('1')), nullptr);
    dc.resetProgramVariables();
    EXPECT_EQ(dc.programVariables[12], 0);
}

}  // namespace
}  // namespace varnook

namespace varnook {
namespace {

TEST(DrawingContext, ArcPointsAsTheirTextReadsBack) {
    // An arc's points go to the surface as numbers rounded as their text would be.
    for (double v = -20000; v < 20000; v += 7.77777) {
        // The factors spread the values from about 1e-5 to 2.5 million, which takes in both sides
        // of 1e-4, where seven-digit rounding changes its method.
        for (double f : {1.0, 1e-3, 1e-6, 123.456}) {
            const double value = v * f;
            const QPolygonF back =
                PageDocument::parsePoints(DrawingContext::polylineText({QPointF(value, 0)}));
            ASSERT_EQ(back.size(), 1);
            EXPECT_NEAR(DrawingContext::sevenDigits(value), back[0].x(),
                        std::fabs(back[0].x()) * 1e-12)
                << value;
        }
    }
}

}  // namespace
}  // namespace varnook

namespace varnook {
namespace {

/// Seven-digit rounding as it was first worked out: the exponent by comparison with every decade.
double decadeSevenDigits(double value) {
    const auto v = static_cast<float>(value);
    const float magnitude = std::fabs(v);
    // Negative zero returns plain zero here, and the bitwise comparison below holds sevenDigits to
    // the same sign.
    if (magnitude == 0) return 0;
    // Written as a negated range so that NaN, which fails both comparisons, also takes the path
    // through the text.
    if (!(magnitude >= 1e-4f && magnitude < 1e7f)) return leadingNumber(singleNumberText(v));
    static constexpr double kPowers[] = {1e-0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    static constexpr double kDecades[] = {1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    const auto m = static_cast<double>(magnitude);
    // Starts at the decade of 1e-4 and rises by one for each decade reached. 1234.5678 passes 1e-3
    // up to 1e3, seven entries, and ends at 3.
    int exponent = -4;
    for (const double decade : kDecades) {
        if (m < decade) break;
        ++exponent;
    }
    // Leaves seven digits before the point: for 1234.5678 the scale is 10^3, 1234567.8 rounds to
    // 1234568, and dividing gives 1234.568. Exponents from -4 to 6 use indexes 10 down to 0.
    const double scale = kPowers[6 - exponent];
    // Divides by the power instead of multiplying by its inverse: powers of ten up to 1e10 are
    // exact doubles, negative powers are not.
    return std::nearbyint(static_cast<double>(v) * scale) / scale;
}

TEST(DrawingContext, SevenDigitsAsByEveryDecade) {
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 1e-4f,
                                 9.999999e-5f,
                                 1e7f,
                                 9999999.0f,
                                 1e-30f,
                                 3e38f,
                                 -3e38f,
                                 std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
    // Every float within a few thousand steps of each decade and each power of two in range.
    for (int e = -5; e <= 7; ++e) {
        float around = static_cast<float>(std::pow(10.0, e));
        // Goes back 3000 floats first, so the 6000 steps that follow cover both sides of the
        // decade.
        for (int step = 0; step < 3000; ++step) around = std::nextafter(around, 0.0f);
        for (int step = 0; step < 6000; ++step) {
            values.push_back(around);
            values.push_back(-around);
            around = std::nextafter(around, 1e30f);
        }
    }
    // Float spacing changes at each power of two. 2^-15 is about 3e-5 and 2^24 about 16.8 million,
    // so both ends lie outside the plain range.
    for (int b = -15; b <= 24; ++b) {
        float around = std::ldexp(1.0f, b);
        for (int step = 0; step < 50; ++step) around = std::nextafter(around, 0.0f);
        for (int step = 0; step < 100; ++step) {
            values.push_back(around);
            around = std::nextafter(around, 1e30f);
        }
    }
    std::mt19937 random(5);
    // Drawing the exponent rather than the value gives small and large decades an equal share of
    // the samples.
    std::uniform_real_distribution<double> exponent(-5, 7.5);
    for (int k = 0; k < 1000000; ++k)
        values.push_back(static_cast<float>((k % 2 ? -1 : 1) * std::pow(10.0, exponent(random))));
    for (const float v : values) {
        const double got = DrawingContext::sevenDigits(v);
        const double expected = decadeSevenDigits(v);
        // Comparing bytes tells 0 from -0 and lets a NaN match an identical NaN, which == would
        // not do.
        ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
            << v << ": " << got << " " << expected;
    }
}

}  // namespace
}  // namespace varnook
