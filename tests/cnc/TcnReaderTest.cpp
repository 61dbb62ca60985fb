/*
 * Feeds small TCN programs to TcnReader and compares what lands on the page with operations worked
 * out by hand. Drawing ties a page, a drawing context and a reader together; the box must be set
 * up and the reader started before a program is read, and ops() then returns only what the program
 * drew. Further tests look at the reader's state directly: variables, the open side, conditions
 * and error messages. Others push against the limits on holes, pasted text and figures, or feed it
 * broken input. The last test compares the splitting of block parameters with a plain reference
 * version.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "base/Numbers.h"
#include "cnc/ProgramNumbers.h"
#include "cnc/TcnReader.h"
#include "surface/OpsWriter.h"
#include "surface/PageDocument.h"

namespace varnook {
namespace {

// Reading this line draws the four lines of the panel's outline, which is why the tests below skip
// four operations or add 4 to their counts. It also sets l = 500 and h = 250 for the expressions
// in the blocks.
const char* const kHeader = "::UNm DL=500 DH=250 DS=18";

/// A panel of 500 x 250 in a box of 1000 x 500 twips at (1000, 2000): scale 2, so a program
/// point (x, y) lands on the page at (1000 + 2x, 2500 - 2y), mirrored at (2000 - 2x, 2500 - 2y).
struct Drawing {
    // The order of these members matters: the context is built on the document and the reader on
    // the context, and members are initialised in the order they are declared.
    PageDocument doc;
    DrawingContext dc{doc};
    TcnReader reader{dc};
    QStringList errors;
    // Number of operations the box itself put on the page, which ops() leaves out.
    size_t setUpOps = 0;

    // The default part fits the box at 1000 / 500 = 500 / 250 = 2, so both directions give the
    // same scale.
    explicit Drawing(bool mirror = false, float length = 500, float width = 250) {
        doc.startDoc();
        dc.beginDrawing(1000, 2000, 1000, 500, mirror);
        dc.setUpDrawingBox(length, width, mirror);
        // Counted after the box is drawn and before the reader starts, so that all a program draws
        // comes later.
        setUpOps = doc.page(0).ops.size();
        // The name turns up in the reader's messages, which the tests on limits look for, and the
        // messages are collected in errors.
        reader.setProgram(QStringLiteral("P100"), &errors);
        reader.beginDrawing();
    }
    // Calls may follow each other on one Drawing: sides, variables and conditions left open by one
    // text still hold for the next.
    void read(const QString& program) { reader.readProgram(program); }
    /// The operations drawn since the box was set up, one a line.
    QStringList ops() const {
        QStringList lines =
            pageOpsText(doc.page(0), 1).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The extra 1 skips the first line of the text, which stands for the page and is no
        // operation.
        return lines.mid(1 + static_cast<qsizetype>(setUpOps));
    }
};

// A letter's slot is its place in the alphabet, a = 1 to l = 12 and r = 18, in either case. Values
// go in as text: in 2E3 the name e3 stands for e, so "2" and "0.5" join to 20.5. Comparisons give
// 1 or 0, and an empty or broken expression gives 0.
TEST(TcnValue, Evaluation) {
    std::array<float, DrawingContext::kVariables> vars{};
    vars[1] = 3;     // a
    vars[4] = 4;     // d
    vars[5] = 0.5f;  // e
    vars[12] = 600;  // l
    vars[8] = 400;   // h
    vars[18] = 7;    // r
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"100", 100},
        {" 12.5 ", 12.5},
        {"=-3", -3},
        {".5", 0.5},
        {"-.25", -0.25},
        {"l/2", 300},
        {"L-37", 563},
        {"(h-100)/2+a", 153},
        {"D+1", 5},  // a variable, not an exponent
        {"2*E", 1},
        {"2E3", 20.5},  // 2 and then e (0.5): never 2000
        {"u+1", 1},     // a letter without a slot
        {"r10", 7},     // an undefined text variable reads as r
        {"a*-2", -6},
        {"", 0},
        {"((", 0},
        {"600>=500", 1},
        {"600<500", 0},
        {"3<>3", 0},
        {"3=3", 1},
        {"-5<3", 1},
        {"1<2 & 3>4", 0},
        {"1<2 | 3>4", 1},
        {"1>2 | 3>4 & 5>4", 0},
        {"600<700 &  &  & ", 1},  // operands not given leave empty terms
        {"l>500 & h<500", 1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(TcnReader::evaluateValue(QString::fromLatin1(c.text), vars), c.value, 1e-9)
            << c.text;
}

// Both spellings of the header must give the same panel. DL goes to l (slot 12), DH to h (slot 8)
// and DS to s (slot 19). The outline starts at the program's origin, page (1000, 2500), goes up
// the left side, along the top, down the right side and back.
TEST(TcnReader, HeaderSetsPanelAndDrawsOutline) {
    for (const char* header : {"::UNm DL=500 DH=250 DS=18.5", "::UNi DL=500 DH=250 DS=18.5"}) {
        Drawing d;
        d.read(QString::fromLatin1(header));
        EXPECT_EQ(d.dc.programVariables[12], 500);
        EXPECT_EQ(d.dc.programVariables[8], 250);
        EXPECT_EQ(d.dc.programVariables[19], 18);  // rounded half to even
        EXPECT_EQ(d.ops(),
                  QStringList({"line 1000 2500 1000 2000 15", "line 1000 2000 2000 2000 15",
                               "line 2000 2000 2000 2500 15", "line 2000 2500 1000 2500 15"}));
    }
}

/// Blocks and what they draw, worked out by hand from the rules (scale 2, see Drawing).
TEST(TcnReader, BlocksDrawByHand) {
    // The expected operations hold only what the blocks add; the outline is cut off before the
    // comparison, so an empty list means that the blocks drew nothing.
    struct Case {
        const char* name;
        bool mirror;
        QString program;
        QStringList ops;
    };
    // The header comes first in each program because blocks use its values: the conditions on l
    // compare 500 with 400.
    const QString h = QString::fromLatin1(kHeader) + QLatin1Char('\n');
    // Top holes get a fixed symbol, 15 twips around the centre: (100, 50) lands at (1200, 2400)
    // for diameter 35 and, without the mirror, would do so for 8 too. Holes in an edge are drawn
    // to scale as three lines open towards the edge: diameter 8 spans 16 twips and depth 10
    // reaches 20 twips inwards, whatever the sign of the depth. A depth of 200, more than half the
    // width, is drawn only 100 twips long.
    const Case cases[] = {
        {"top hole, any diameter: the symbol",
         false,
         h + "SIDE#1{\nW#81{ ::WTh #1=100 #2=50 #3=10 #1002=35 }W\n",
         {"ellipse 1185 2385 1215 2415 solid 15"}},
        {"top hole mirrored",
         true,
         h + "SIDE#1{\nW#81{ #1=100 #2=50 #3=10 #1002=8 }W\n",
         {"ellipse 1785 2385 1815 2415 solid 15"}},
        {"bottom face and no side: nothing",
         false,
         h + "W#81{ #1=100 #2=50 }W\nSIDE#2{\nW#81{ #1=100 #2=50 }W\n}SIDE\nW#81{ #1=10 #2=5 }W\n",
         {}},
        {"edge 5 (y = h)",
         false,
         h + "SIDE#5{\nW#81{ #1=100 #3=10 #1002=8 }W\n",
         {"line 1192 2000 1192 2020 15", "line 1192 2020 1208 2020 15",
          "line 1208 2020 1208 2000 15"}},
        {"edge 5, deeper than half the width",
         false,
         h + "SIDE#5{\nW#81{ #1=100 #3=200 #1002=8 }W\n",
         {"line 1192 2000 1192 2100 15", "line 1192 2100 1208 2100 15",
          "line 1208 2100 1208 2000 15"}},
        {"edge 3 (y = 0)",
         false,
         h + "SIDE#3{\nW#81{ #1=100 #3=-10 #1002=8 }W\n",
         {"line 1192 2500 1192 2480 15", "line 1192 2480 1208 2480 15",
          "line 1208 2480 1208 2500 15"}},
        {"edge 3 mirrored",
         true,
         h + "SIDE#3{\nW#81{ #1=100 #3=10 #1002=8 }W\n",
         {"line 1808 2500 1808 2480 15", "line 1808 2480 1792 2480 15",
          "line 1792 2480 1792 2500 15"}},
        {"edge 6 (x = 0)",
         false,
         h + "SIDE#6{\nW#81{ #1=120 #3=15 #1002=8 }W\n",
         {"line 1000 2268 1030 2268 15", "line 1030 2268 1030 2252 15",
          "line 1000 2252 1030 2252 15"}},
        {"edge 4 (x = l)",
         false,
         h + "SIDE#4{\nW#81{ #1=120 #3=15 #1002=8 }W\n",
         {"line 2000 2268 1970 2268 15", "line 1970 2268 1970 2252 15",
          "line 1970 2252 2000 2252 15"}},
        {"edge 6 mirrored lies at x = l",
         true,
         h + "SIDE#6{\nW#81{ #1=120 #3=15 #1002=8 }W\n",
         {"line 2000 2268 1970 2268 15", "line 1970 2268 1970 2252 15",
          "line 2000 2252 1970 2252 15"}},
        {"polar hole",
         false,
         h + "SIDE#1{\nW#83{ #31=100 #32=50 #8017=20 #8044=90 }W\n",
         {"ellipse 1185 2345 1215 2375 solid 15"}},
        {"row along x",
         false,
         h + "SIDE#1{\nW#1902{ #8510=100 #8517=200 #8520=50 #8021=40 }W\n",
         {"ellipse 1185 2405 1215 2435 solid 15", "ellipse 1285 2405 1315 2435 solid 15",
          "ellipse 1385 2405 1415 2435 solid 15"}},
        {"row along x backwards, the end within 0.1",
         false,
         h + "SIDE#1{\nW#1001{ #8510=200 #8517=100.05 #8520=50 #8021=40 }W\n",
         {"ellipse 1385 2405 1415 2435 solid 15", "ellipse 1285 2405 1315 2435 solid 15",
          "ellipse 1185 2405 1215 2435 solid 15"}},
        {"row on edge 6 takes Z along the edge",
         false,
         h + "SIDE#6{\nW#1902{ #3=10 #8510=100 #8517=120 #8520=20 #8021=30 #1002=8 }W\n",
         {"line 1000 2488 1060 2488 15", "line 1060 2488 1060 2472 15",
          "line 1000 2472 1060 2472 15", "line 1000 2488 1060 2488 15",
          "line 1060 2488 1060 2472 15", "line 1000 2472 1060 2472 15"}},
        {"row along y",
         false,
         h + "SIDE#1{\nW#1903{ #8511=20 #8519=100 #8520=40 #8020=60 }W\n",
         {"ellipse 1105 2445 1135 2475 solid 15", "ellipse 1105 2365 1135 2395 solid 15",
          "ellipse 1105 2285 1135 2315 solid 15"}},
        {"row along a line",
         false,
         h + "SIDE#1{\nW#1904{ #8510=0 #8511=0 #8517=30 #8519=40 #8520=25 }W\n",
         {"ellipse 985 2485 1015 2515 solid 15", "ellipse 1015 2445 1045 2475 solid 15",
          "ellipse 1045 2405 1075 2435 solid 15"}},
        {"row along a line by angle",
         false,
         h + "SIDE#1{\nW#1904{ #8510=10 #8511=10 #8528=1 #8526=90 #8527=30 #8520=15 }W\n",
         {"ellipse 1005 2465 1035 2495 solid 15", "ellipse 1005 2435 1035 2465 solid 15",
          "ellipse 1005 2405 1035 2435 solid 15"}},
        {"no pitch: no row", false, h + "SIDE#1{\nW#1902{ #8510=100 #8517=200 #8520=0 }W\n", {}},
        {"circle of holes, clockwise",
         false,
         h + "SIDE#1{\nW#1010{ #1=250 #2=125 #8509=4 #8510=0 #8511=50 #8513=90 }W\n",
         {"ellipse 1585 2235 1615 2265 solid 15", "ellipse 1485 2335 1515 2365 solid 15",
          "ellipse 1385 2235 1415 2265 solid 15", "ellipse 1485 2135 1515 2165 solid 15"}},
        {"circle of holes spread over 360",
         false,
         h + "SIDE#1{\nW#1010{ #1=250 #2=125 #8509=2 #8510=90 #8511=50 #8513=10 #8517=1 }W\n",
         {"ellipse 1485 2135 1515 2165 solid 15", "ellipse 1485 2335 1515 2365 solid 15"}},
        {"groove along x",
         false,
         h + "SIDE#1{\nW#1050{ #8510=50 #8511=100 #8517=450 }W\n",
         {"line 1100 2300 1900 2300 15"}},
        {"groove along x mirrored",
         true,
         h + "SIDE#1{\nW#1050{ #8510=50 #8511=100 #8517=450 }W\n",
         {"line 1900 2300 1100 2300 15"}},
        {"groove along y, on any side",
         false,
         h + "SIDE#2{\nW#1051{ #8510=50 #8511=20 #8517=200 }W\n",
         {"line 1100 2460 1100 2100 15"}},
        {"route lines",
         false,
         h + "SIDE#1{\nW#89{ #1=50 #2=50 }W\nW#2201{ #1=150 #2=50 }W\nW#2203{ #8017=100 #8044=90 "
             "}W\n",
         {"line 1100 2400 1300 2400 15", "line 1300 2400 1300 2200 15"}},
        {"route lines mirrored",
         true,
         h + "SIDE#1{\nW#89{ #1=50 #2=50 }W\nW#2201{ #1=150 #2=50 }W\n",
         {"line 1900 2400 1700 2400 15"}},
        {"route on another side draws nothing",
         false,
         h + "SIDE#3{\nW#89{ #1=50 #2=50 }W\n}SIDE\nSIDE#1{\nW#2201{ #1=150 #2=50 }W\n",
         {}},
        {"relative coordinates",
         false,
         h + "SIDE#1{\nW#81{ #1=100 #2=50 }W\nW#81{ #8015=1 #2=10 }W\n",
         {"ellipse 1185 2385 1215 2415 solid 15", "ellipse 1185 2365 1215 2395 solid 15"}},
        {"condition true, else, end",
         false,
         h + "SIDE#1{\nW#2001{ #8070=l #8060=2 #8073=400 }W\nW#81{ #1=10 #2=10 }W\nW#2005{ "
             "}W\nW#81{ #1=20 #2=20 }W\n"
             "W#2002{ }W\nW#81{ #1=30 #2=30 }W\n",
         {"ellipse 1005 2465 1035 2495 solid 15", "ellipse 1045 2425 1075 2455 solid 15"}},
        {"condition false: the else part",
         false,
         h + "SIDE#1{\nW#2001{ #8070=l #8060=0 #8073=400 }W\nW#81{ #1=10 #2=10 }W\nW#2005{ "
             "}W\nW#81{ #1=20 #2=20 }W\n"
             "W#2002{ }W\n",
         {"ellipse 1025 2445 1055 2475 solid 15"}},
        {"a condition inside a false one is skipped",
         false,
         h + "SIDE#1{\nW#2001{ #8070=1 #8060=2 #8073=2 }W\nW#2001{ #8070=2 #8060=2 #8073=1 "
             "}W\nW#81{ #1=10 #2=10 }W\n"
             "W#2002{ }W\nW#81{ #1=30 #2=30 }W\n",
         {"ellipse 1045 2425 1075 2455 solid 15"}},
        {"value variables",
         false,
         h + "VARV{\n#0=x|100\n#7=y|60\n}VARV\nSIDE#1{\nW#81{ #1=v0 #2=v7-i/2 }W\n",
         {"ellipse 1185 2425 1215 2455 solid 15"}},
        {"text variables",
         false,
         h + "VAR{\n#1=20\n#10=40\n}VAR\nSIDE#1{\nW#81{ #1=r10 #2=r1+r1 }W\n",
         {"ellipse 1065 2405 1095 2435 solid 15"}},
    };
    // A fresh Drawing for each case keeps sides, variables and conditions of one program out of
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawing d(c.mirror);
        d.read(c.program);
        QStringList ops = d.ops();
        // Dropping the outline before the comparison also means that its lines are not checked
        // here; HeaderSetsPanelAndDrawsOutline does that.
        ops = ops.mid(4);  // the outline of the header
        EXPECT_EQ(ops, c.ops);
        EXPECT_TRUE(d.errors.isEmpty());
    }
}

/// Polyline points as numbers.
std::vector<QPointF> polylinePoints(const QString& op) {
    const QStringList words = op.split(QLatin1Char(' '));
    std::vector<QPointF> points;
    // The first two words are the operation's name and its pen width, so the coordinates start at
    // word 2. A last word without a partner is ignored.
    for (qsizetype i = 2; i + 1 < words.size(); i += 2)
        points.emplace_back(words[i].toDouble(), words[i + 1].toDouble());
    return points;
}

// Centre, radius and end points are in page twips, so a program radius of 50 is 100 here. The
// points are expected in page order, which may be the reverse of the program's direction. With a
// point every 5 degrees, the count fixes the sweep: 180 degrees give 36 steps and 37 points.
void expectArc(const QString& op, QPointF centre, double radius, QPointF first, QPointF last,
               size_t count) {
    ASSERT_TRUE(op.startsWith(QLatin1String("polyline 15 "))) << op.toStdString();
    const std::vector<QPointF> points = polylinePoints(op);
    // The count is asserted before front() and back() are used, as both need at least one point.
    ASSERT_EQ(points.size(), count) << op.toStdString();
    for (const QPointF& p : points)
        EXPECT_NEAR(std::hypot(p.x() - centre.x(), p.y() - centre.y()), radius, 0.02);
    EXPECT_NEAR(points.front().x(), first.x(), 0.02);
    EXPECT_NEAR(points.front().y(), first.y(), 0.02);
    EXPECT_NEAR(points.back().x(), last.x(), 0.02);
    EXPECT_NEAR(points.back().y(), last.y(), 0.02);
}

// Page arcs run clockwise, so an arc that is counter-clockwise on the page comes out with its end
// as the first point. The mirror turns the direction round once more.
TEST(TcnReader, ArcsBothWays) {
    // W#89 sets the route's starting point to (150, 50), page (1300, 2400), and draws nothing
    // itself, so the arc is the only operation after the outline.
    const QString start = QString::fromLatin1(kHeader) + "\nSIDE#1{\nW#89{ #1=150 #2=50 }W\n";
    {
        // Counter-clockwise half circle by its centre's offsets (none given: the middle) from
        // (150, 50) to (150, 150): through (200, 100). The page arc runs clockwise from the end
        // (page angle 270) to the start (90 + 360): 270, 275, ..., 445, 450.
        Drawing d;
        d.read(start + "W#2101{ #1=150 #2=150 #34=1 }W\n");
        const QStringList ops = d.ops().mid(4);
        ASSERT_EQ(ops.size(), 1);
        expectArc(ops[0], {1300, 2300}, 100, {1300, 2200}, {1300, 2400}, 37);
        EXPECT_NEAR(polylinePoints(ops[0])[18].x(), 1400,
                    0.02);  // page angle 360: program (200, 100)
    }
    {
        // The same clockwise: through (100, 100); page arc from the start (90) to the end (270).
        Drawing d;
        d.read(start + "W#2101{ #1=150 #2=150 #34=0 }W\n");
        const QStringList ops = d.ops().mid(4);
        ASSERT_EQ(ops.size(), 1);
        expectArc(ops[0], {1300, 2300}, 100, {1300, 2400}, {1300, 2200}, 37);
        // Point 18 lies at 90 + 18 * 5 = 180 degrees, 100 twips left of the centre. It pins the
        // side the arc passes on, which the centre and the radius alone leave open.
        EXPECT_NEAR(polylinePoints(ops[0])[18].x(), 1200, 0.02);
    }
    {
        // Mirrored, counter-clockwise in program coordinates still passes x = 200, now at
        // page x = 2000 - 400 = 1600; the page arc runs from the start to the end.
        Drawing d(true);
        d.read(start + "W#2101{ #1=150 #2=150 #34=1 }W\n");
        const QStringList ops = d.ops().mid(4);
        ASSERT_EQ(ops.size(), 1);
        // The mirrored centre is 2000 - 2 * 150 = 1700, while y is the same as without the mirror.
        expectArc(ops[0], {1700, 2300}, 100, {1700, 2400}, {1700, 2200}, 37);
        EXPECT_NEAR(polylinePoints(ops[0])[18].x(), 1600, 0.02);
    }
    {
        // A rounded corner by radius: from (150, 50) to (200, 100), radius 50, the centre on the
        // left of the chord at (150, 100), counter-clockwise. On the page the start lies at angle
        // 90 from the centre and the end at 0: the page arc runs from the end to the start.
        Drawing d;
        d.read(start + "W#2111{ #1=200 #2=100 #8017=50 #34=1 }W\n");
        const QStringList ops = d.ops().mid(4);
        ASSERT_EQ(ops.size(), 1);
        // From 0 to 90 degrees there are 18 steps, which makes 19 points. The same radius and end
        // points the long way round would give 55.
        expectArc(ops[0], {1300, 2300}, 100, {1400, 2300}, {1300, 2400}, 19);
    }
    {
        // W#2112 takes the centre of the other sign: with direction 0 the radius is +50, the
        // centre (150, 100), and the arc runs clockwise the long way, 270 degrees: the page arc
        // from the start (90) to the end (0 + 360), 54 steps and the end.
        Drawing d;
        d.read(start + "W#2112{ #1=200 #2=100 #8017=50 #34=0 }W\n");
        const QStringList ops = d.ops().mid(4);
        ASSERT_EQ(ops.size(), 1);
        expectArc(ops[0], {1300, 2300}, 100, {1300, 2400}, {1400, 2300}, 55);
    }
    {
        // Through a point: (150, 50), (200, 100), (150, 150); direction 0 is counter-clockwise
        // here.
        Drawing d;
        d.read(start + "W#2104{ #8020=200 #8021=100 #1=150 #2=150 #34=0 }W\n");
        const QStringList ops = d.ops().mid(4);
        ASSERT_EQ(ops.size(), 1);
        // The three points lie on the circle around (150, 100), so centre, order and count match
        // the first half circle above.
        expectArc(ops[0], {1300, 2300}, 100, {1300, 2200}, {1300, 2400}, 37);
    }
    {
        // By centre and end angle: centre offsets (0, 50) from (150, 50), radius 50, end at 0
        // degrees (200, 100), counter-clockwise.
        Drawing d;
        d.read(start + "W#2113{ #31=0 #32=50 #8044=0 #34=1 }W\n");
        const QStringList ops = d.ops().mid(4);
        ASSERT_EQ(ops.size(), 1);
        expectArc(ops[0], {1300, 2300}, 100, {1400, 2300}, {1300, 2400}, 19);
    }
    {
        // The same with an absolute centre (150, 100).
        Drawing d;
        // The prefix a: marks a coordinate as absolute; without it #31 and #32 count from the
        // current point, as in the block before.
        d.read(start + "W#2113{ #31=a:150 #32=a:100 #8044=0 #34=1 }W\n");
        const QStringList ops = d.ops().mid(4);
        ASSERT_EQ(ops.size(), 1);
        expectArc(ops[0], {1300, 2300}, 100, {1400, 2300}, {1300, 2400}, 19);
    }
    {
        // The end equals the start: a full circle of the radius to it, hollow.
        Drawing d;
        d.read(start + "W#2101{ #1=150 #2=50 #31=0 #32=25 }W\n");
        // The centre is (150, 75), page (1300, 2350), and the radius of 25 gives 50 twips to each
        // side. Start and end coincide, so no sweep can be taken from them.
        EXPECT_EQ(d.ops().mid(4), QStringList({"ellipse 1250 2300 1350 2400 hollow 15"}));
    }
}

// The centre lies on the line through the middle of the chord, sqrt(r * r - half * half) away from
// it. For a chord of 60 and a radius of 50 this is sqrt(2500 - 900) = 40.
TEST(TcnReader, ArcCentreFromRadius) {
    QPointF c = TcnReader::arcCentreFromRadius(0, 0, 100, 0, 50);  // a half circle: the middle
    EXPECT_NEAR(c.x(), 50, 1e-3);
    EXPECT_NEAR(c.y(), 0, 1e-3);
    c = TcnReader::arcCentreFromRadius(0, 0, 60, 0, 50);  // left of the chord: above
    EXPECT_NEAR(c.x(), 30, 1e-3);
    EXPECT_NEAR(c.y(), 40, 1e-3);
    // A negative radius puts the centre on the other side of the chord at the same distance.
    c = TcnReader::arcCentreFromRadius(0, 0, 60, 0, -50);
    EXPECT_NEAR(c.y(), -40, 1e-3);
    // A radius of 10 cannot span half a chord of 30, and the root would be of a negative number,
    // so the middle of the chord is taken.
    c = TcnReader::arcCentreFromRadius(0, 0, 60, 0, 10);  // too short: half the chord
    EXPECT_NEAR(c.x(), 30, 1e-3);
    EXPECT_NEAR(c.y(), 0, 1e-3);
}

// All reads here go to one Drawing, so each step starts from what the one before left behind.
TEST(TcnReader, SectionsAndVariables) {
    Drawing d;
    // A "VARV{" line without "|" is entry 0 of its own section: a = 0.
    d.dc.programVariables[1] = 9;
    d.read(QStringLiteral("VARV{\n#8=x|12\n#18=x|5\n#19=x|99\n#-1=x|1\n}VARV\n"));
    // The 9 set before makes the 0 prove that the slot was written and not just empty from the
    // start.
    EXPECT_EQ(d.dc.programVariables[1], 0);
    // Entries do not map to slots by one fixed step: entry 0 is slot 1, but entry 8 is slot 10 and
    // entry 18 slot 20. The letter h, slot 8, holds the panel's width.
    EXPECT_EQ(d.dc.programVariables[10], 12);  // entry 8: j
    EXPECT_EQ(d.dc.programVariables[20], 5);   // entry 18: t
    EXPECT_EQ(d.dc.programVariables[0], 1);    // entry -1 + 1 = 0

    // Text variables: whole numbers only; references to an empty one stay.
    d.read(QStringLiteral("VAR{\n#1=5\n#10=7\n#301=9\n#-1=3\n}VAR\nSIDE#1{\n"));
    EXPECT_EQ(d.reader.textVariable(1), QStringLiteral("5"));
    EXPECT_EQ(d.reader.textVariable(10), QStringLiteral("7"));
    EXPECT_EQ(d.reader.textVariable(300), QStringLiteral("1"));
    EXPECT_EQ(d.reader.currentSide(), 1);

    // Offsets have no effect; a side closes.
    d.read(QStringLiteral("OFFS{\nW#81{ #1=1 #2=1 }W\n}OFFS\n}SIDE\n"));
    EXPECT_EQ(d.reader.currentSide(), 0);
    // No header was read, so there is no outline either and the page must show nothing beyond the
    // box. The hole inside OFFS came while side 1 was still open, so it is the section that held
    // it back.
    EXPECT_TRUE(d.ops().isEmpty());

    // "W#2005{" while inactive sets it again.
    d.read(QStringLiteral("W#2001{ #8070=1 #8060=2 #8073=5 }W\n"));
    // The condition compares 1 with 5 under the code that holds for 500 against 400, so it fails
    // and the reader stays inactive into the next read.
    EXPECT_FALSE(d.reader.programActive());
    d.read(QStringLiteral("W#2005{ }W\n"));
    EXPECT_TRUE(d.reader.programActive());
}

// The last block has no line end after it and must still be read in all three forms.
TEST(TcnReader, LineEnds) {
    const QString lf =
        QString::fromLatin1(kHeader) + "\nSIDE#1{\nW#81{ #1=100 #2=50 }W\nW#81{ #1=200 #2=50 }W";
    QString crlf = lf, cr = lf;
    crlf.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    cr.replace(QLatin1String("\n"), QLatin1String("\r"));
    Drawing a, b, c;
    a.read(lf);
    b.read(crlf);
    c.read(cr);
    // Four outline lines and two holes. The exact count is needed, as three empty lists would also
    // be equal to each other.
    EXPECT_EQ(a.ops().size(), 6);
    EXPECT_EQ(a.ops(), b.ops());
    EXPECT_EQ(a.ops(), c.ops());
}

// The blocks ask for 50000 holes, for 1000000000 / 0.000001 = 10^15 and for 100000 / 0.001 = 10^8.
// Without a cap the second would practically never finish.
TEST(TcnReader, TooManyHolesStopAtTheCap) {
    Drawing d;
    d.read(QString::fromLatin1(kHeader) +
           "\nSIDE#1{\nW#1010{ #1=250 #2=125 #8509=50000 #8511=50 #8513=1 }W\n"
           "W#1902{ #8510=0 #8517=1000000000 #8520=0.000001 }W\nW#1902{ #8510=0 #8517=100000 "
           "#8520=0.001 }W\n");
    // The holes that are kept stay within the box, even 10000 steps of 0.001 being only 10 units,
    // so none is cut away and the count is exact.
    EXPECT_EQ(d.ops().size(), 4 + 3 * TcnReader::kMaxHolesPerBlock);
    // Three blocks go over the cap, yet only one message is given.
    ASSERT_EQ(d.errors.size(), 1);  // once a drawing
    EXPECT_TRUE(d.errors[0].contains(QLatin1String("P100")));
    EXPECT_TRUE(d.errors[0].contains(QLatin1String("10000")));
}

TEST(TcnReader, PastedTextVariablesAreBounded) {
    // Variables that paste each other double at every line: 10 characters times 2^40.
    QString doubling = QString::fromLatin1(kHeader) + "\nVAR{\n#0=abcdefghij\n";
    // Line k holds 10 * 2^k characters. r11 with 20480 still fits into 32768, while r12 would have
    // 40960.
    for (int k = 1; k <= 40; ++k) doubling += QStringLiteral("#%1=r%2r%2\n").arg(k).arg(k - 1);
    doubling += "}VAR\nSIDE#1{\nW#81{ #1=100 #2=50 }W\n";
    // One variable of 30,000 characters (a hole's X and blanks) pasted into 200 hole lines.
    QString many = QString::fromLatin1(kHeader) + "\nVAR{\n#1=100" +
                   QString(29997, QLatin1Char(' ')) + "\n}VAR\nSIDE#1{\n";
    for (int k = 0; k < 200; ++k) many += "W#81{ #1=r1 #2=50 }W\n";
    struct Case {
        QString program;
        int holes;
        const char* error;
    } cases[] = {
        {doubling, 1, "longer than 32768 characters"},
        {many, static_cast<int>(TcnReader::kMaxPastedPerDrawing / 30000),
         "paste more than 4000000 characters"},
    };
    for (const Case& c : cases) {
        Drawing d;
        d.read(c.program);
        // All text variables are checked, not only the first one that would be too long, since a
        // later line could paste from it again.
        for (int n = 0; n < TcnReader::kTextVariables; ++n)
            EXPECT_LE(d.reader.textVariable(n).size(), TcnReader::kMaxLineLength);
        // Going over a limit stops the pasting but does not undo the drawing: the hole with plain
        // numbers after the doubling variables is still there.
        EXPECT_EQ(d.ops().size(), 4 + c.holes) << c.error;  // the outline, then the holes
        ASSERT_EQ(d.errors.size(), 1) << c.error;           // once a drawing
        EXPECT_TRUE(d.errors[0].contains(QLatin1String(c.error))) << d.errors[0].toStdString();
        EXPECT_TRUE(d.errors[0].contains(QLatin1String("P100")));
    }
}

TEST(TcnReader, NothingOutsideTheBox) {
    // A hole far beyond a 500 mm panel, a route line that leaves the box and an arc that pokes
    // out of it: the hole is left out, the line and the arc are cut at the box grown by 70.
    Drawing d;
    // The first hole would land at x = 1000 + 2 * 1500 = 4000. The route goes up at x = 1500
    // towards program y = 5000. The arc has its centre at (500, 125) and a radius of 50, so its
    // end at page x = 2100 lies outside the limit of 2070.
    d.read(QString::fromLatin1(kHeader) +
           "\nSIDE#1{\nW#81{ #1=1500 #2=100 }W\nW#81{ #1=100 #2=100 }W\nW#89{ #1=250 #2=125 }W\n"
           "W#2201{ #1=250 #2=5000 }W\nW#89{ #1=450 #2=125 }W\nW#2101{ #1=550 #2=125 }W\n");
    // The same margin of 70 twips that the cut leaves around the box; QRectF::contains counts
    // points on the border as inside.
    const QRectF area = QRectF(1000, 2000, 1000, 500).adjusted(-70, -70, 70, 70);
    // The raw operations are used here and not ops(), so the figures drawn with the box are looked
    // at too.
    const Page& page = d.doc.page(0);
    int ellipses = 0, polylines = 0;
    for (const PageOp& op : page.ops) {
        if (const auto* f = std::get_if<FigureOp>(&op)) {
            EXPECT_TRUE(area.contains(f->x1, f->y1) && area.contains(f->x2, f->y2))
                << f->x1 << " " << f->y1;
            ellipses += f->figure == Figure::Ellipse;
        } else if (const auto* p = std::get_if<PolylineOp>(&op)) {
            ++polylines;
            for (const QPointF& q : page.points(*p))
                EXPECT_TRUE(area.contains(q)) << q.x() << " " << q.y();
        }
    }
    EXPECT_EQ(ellipses, 2);  // the origin marker and the hole at 100
    // Cutting shortens the arc but must leave it in one piece.
    EXPECT_EQ(polylines, 1);
    // The route keeps its start at y = 2250 and ends at 2000 - 70 = 1930, with x unchanged.
    EXPECT_TRUE(d.ops().contains("line 1500 2250 1500 1930 15"))
        << d.ops().join('\n').toStdString();
}

TEST(TcnReader, FiguresStopAtTheLabelsLimit) {
    // Rows of 10,000 holes: on the top face, on the bottom face (nothing drawn) and beyond the
    // panel (cut away). Every hole counts, so each program stops at the label's limit.
    const auto rows = [](const char* side, int x) {
        // From x to x + 99.99 in steps of 0.01 makes 10000 holes, just as many as one block may
        // have, so the cap on a block does not step in. Sixty rows ask for 600000 figures.
        QString program =
            QString::fromLatin1(kHeader) + QStringLiteral("\nSIDE#%1{\n").arg(QLatin1String(side));
        for (int k = 0; k < 60; ++k)
            program += QStringLiteral("W#1902{ #8510=%1 #8517=%2 #8520=.01 #8021=100 }W\n")
                           .arg(x)
                           .arg(x + 99.99);
        // The last hole is on the top face and inside the panel, so it would show as one more
        // operation if reading went on past the limit.
        return program + "}SIDE\nSIDE#1{\nW#81{ #1=100 #2=100 }W\n";
    };
    struct Case {
        QString program;
        size_t ops;  // on the page, the box's two figures included
    } cases[] = {
        {rows("1", 0), DrawingContext::kFiguresPerLabel},
        {rows("2", 0), 2 + 4},
        {rows("1", 2000), 2 + 4},
    };
    for (const Case& c : cases) {
        Drawing d;
        d.read(c.program);
        EXPECT_TRUE(d.dc.cutShort());
        // The box's figures and the outline count as well: for the top face the operations on the
        // page add up to exactly the limit.
        EXPECT_EQ(d.dc.figuresAttempted(), DrawingContext::kFiguresPerLabel);
        EXPECT_EQ(d.doc.page(0).ops.size(), c.ops);
        // The next drawing of the label draws nothing; the next label starts afresh.
        d.dc.beginDrawing(1000, 2000, 1000, 500, false);
        d.dc.setUpDrawingBox(500, 250, false);
        // beginDrawing does not reset the count, so further drawings of the same label stay empty.
        EXPECT_EQ(d.doc.page(0).ops.size(), c.ops);  // not even its border
        EXPECT_TRUE(d.dc.cutShort());
        // Only the start of a new label clears the count and the mark that the drawing was cut
        // short.
        d.dc.beginLabel();
        EXPECT_FALSE(d.dc.cutShort());
        EXPECT_EQ(d.dc.figuresAttempted(), 0);
    }
}

// The first program leaves r1 = 100, side 1, a route point, a false condition and an open VARV
// section behind. Each of them could change how the second one is read.
TEST(TcnReader, ReaderStateIsPerDrawing) {
    // A program that leaves a side, a section, text variables and a route open.
    const QString first = QString::fromLatin1(kHeader) +
                          "\nVAR{\n#1=100\n}VAR\nSIDE#1{\nW#89{ #1=50 #2=50 }W\nW#2001{ #8070=1 "
                          "#8060=2 #8073=5 }W\nVARV{\n";
    // This program opens no side, so its hole and route must draw nothing; a side left over from
    // before could let them through.
    const QString second =
        QString::fromLatin1(kHeader) + "\nW#81{ #1=r1 #2=50 }W\nW#2201{ #1=150 #2=50 }W\n";
    // The second program on a fresh reader gives the expected result.
    Drawing alone;
    alone.read(second);
    Drawing after;
    after.read(first);
    // This call must clear the reader's state; without it the reads would simply go on from each
    // other.
    after.reader.beginDrawing();
    // Taken after the first program, so that only what the second one adds is compared.
    const size_t before = after.doc.page(0).ops.size();
    after.read(second);
    const Page& page = after.doc.page(0);
    QStringList ops = pageOpsText(page, 1)
                          .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                          .mid(1 + static_cast<qsizetype>(before));
    EXPECT_EQ(ops, alone.ops());
    EXPECT_FALSE(after.reader.textVariable(1).size());
    EXPECT_EQ(after.reader.currentSide(), 0);
}

TEST(TcnReader, ScaleFromTheProgramWhenThePartHasNone) {
    PageDocument doc;
    doc.startDoc();
    DrawingContext dc(doc);
    dc.beginDrawing(0, 0, 1000, 1000, false);
    // A part without a size gives no scale, and the box draws nothing, so the program's header has
    // to supply both.
    EXPECT_FALSE(dc.setUpDrawingBox(0, 0, false));
    drawTcnProgram(dc, u"::UNm DL=200 DH=100 DS=18\nSIDE#1{\nW#81{ #1=100 #2=50 }W\n",
                   QStringLiteral("P"), nullptr);
    // The smaller of 1000 / 200 = 5 and 1000 / 100 = 10 is taken, so that the whole panel fits.
    EXPECT_FLOAT_EQ(dc.drawScale, 5);
    const QStringList ops =
        pageOpsText(doc.page(0), 1).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line for the page, four for the outline and one for the hole.
    ASSERT_EQ(ops.size(), 6);
    EXPECT_EQ(ops[2], QStringLiteral("line 0 0 1000 0 15"));
    EXPECT_EQ(ops[5], QStringLiteral("ellipse 485 235 515 265 solid 15"));
}

// Nothing is checked about the drawing: the test passes when each read returns. The texts hold
// unclosed blocks, a variable that refers to itself, keys and sizes too large for their types, a
// negative count, a tiny pitch and unbalanced brackets.
TEST(TcnReader, OddInputNeverFails) {
    const char* const programs[] = {
        "W#81{",
        "W#81{ #=5 #1 =3 # #",
        "VAR{\n#299=r299r299\n}VAR\nW#81{ #1=r299 }W",
        "SIDE#9{\nSIDE#0{",
        "VARV{\n#1e30=x|1\n#-1e30=x|1\n#nan=x|1",
        "W#2001{ #8060=99 #8065=-7 #8070=1 }W",
        "SIDE#1{\nW#89{ }W\nW#2104{ }W\nW#2111{ #8017=1e38 #1=1e38 }W\nW#2113{ #31=a #32=a }W",
        "::UNm DL=-5 DH=1e39",
        "SIDE#1{\nW#1010{ #8509=-5 }W\nW#1904{ #8520=1e-30 #8517=1e30 }W",
        "v0v1v2v3v4v5v6v7v8v9 r0 r1",
        "W#81{ #1=((((((((((((((((((((1 }W",
    };
    for (const char* program : programs) {
        Drawing d;
        d.read(QString::fromLatin1(program));
    }
    SUCCEED();
}

}  // namespace
}  // namespace varnook

namespace varnook {
namespace {

/// How block parameters were split before: the text between the first two braces, its fields
/// at spaces, each key read by the full parser and each value cut at a second "=".
std::vector<std::pair<int, QString>> bracesFieldsParameters(QStringView line) {
    std::vector<std::pair<int, QString>> out;
    QStringView p;
    qsizetype start = 0;
    // Either brace ends a field, and the second field is the one wanted. So "}#1=5{" yields 1 = 5,
    // "W#81{{ #1=1 }W" yields nothing because the field between the two braces is empty, and a
    // line without a closing brace is read to its end.
    for (int field = 1; start <= line.size(); ++field) {
        qsizetype end = start;
        while (end < line.size() && line[end] != QLatin1Char('{') && line[end] != QLatin1Char('}'))
            ++end;
        if (field == 2) {
            p = line.mid(start, end - start);
            break;
        }
        start = end + 1;
    }
    qsizetype i = 0;
    while (i < p.size()) {
        // "#" is only a separator like a space or a tab, so "1=2" without it is a parameter too.
        while (i < p.size() &&
               (p[i] == QLatin1Char(' ') || p[i] == QLatin1Char('#') || p[i] == QLatin1Char('\t')))
            ++i;
        const qsizetype from = i;
        while (i < p.size() && p[i] != QLatin1Char(' ') && p[i] != QLatin1Char('#') &&
               p[i] != QLatin1Char('\t'))
            ++i;
        const QStringView field = p.mid(from, i - from);
        qsizetype equals = 0;
        while (equals < field.size() && field[equals] != QLatin1Char('=')) ++equals;
        // A field without "=" is dropped; i has already moved past it, so the loop goes on.
        if (equals == field.size()) continue;
        double keyValue = 0;
        const QStringView keyText = field.left(equals);
        // readPlainNumber refuses an empty key and one with a letter such as 3e1; these go to
        // leadingNumber.
        if (!readPlainNumber(keyText, &keyValue)) keyValue = leadingNumber(keyText.toString());
        // Written as a negated range so that a NaN is dropped as well, and placed before the cast
        // to int. The key 1.0 counts as 1, while 1.5, -1 and 100001 are dropped.
        if (!(keyValue >= 0 && keyValue <= 100000) || keyValue != std::floor(keyValue)) continue;
        QStringView text = field.mid(equals + 1);
        qsizetype next = 0;
        while (next < text.size() && text[next] != QLatin1Char('=')) ++next;
        // "#2=3=4" gives 2 with "3", and "#1==5" gives 1 with an empty text. Repeated keys are all
        // kept, in the order of the line.
        out.emplace_back(static_cast<int>(keyValue), text.left(next).toString());
    }
    return out;
}

TEST(TcnReader, BlockParametersSplitAsBefore) {
    std::vector<QString> lines = {
        "W#81{ ::WTh #1=12 #2=-3.5 #3=12 }W",
        "W#81 #1=12",
        "W#81{ #1=12",
        "W#81{#1=1}#2=2}",
        "W#81{{ #1=1 }W",
        "}#1=5{",
        "W#81{ #1==5 #2=3=4 #=7 #x=1 #1.0=8 #+2=9 #0000001=3 }W",
        "W#81{ #12345678=1 #100000=2 #100001=3 #3e1=4 #-1=5 #1.5=6 }W",
        "W#81{\t#1=1\t#2=2}",
        "W#81{ # # #1= #2 }W",
        "",
        "{",
        "}",
        "{}",
        "W#81{ 1=2 }W",
    };
    std::mt19937 random(3);
    const char* const keys[] = {"1",  "2",       "31",       "1002", "8517", "1.0",
                                "+2", "0000001", "12345678", "3e1",  "",     "x",
                                "-1", "100000",  "100001",   "01.50"};
    // Some values hold a brace, a blank or another "=", so they end the block early, split into
    // two fields or are cut short.
    const char* const values[] = {"12", "-3.5", "l-5", "", "=", "5.", "1=2", "a b", "{", "}"};
    const char* const separators[] = {" ", "#", "\t", "  ", "# ", ""};
    const char* const ends[] = {" }W", "}W", "", " }W }", " {x}", "{"};
    for (int k = 0; k < 20000; ++k) {
        // Half of the lines start without a brace; they yield parameters only if a value or the
        // ending brings one in.
        QString line = random() % 2 ? QStringLiteral("W#81{ ::WTh") : QStringLiteral("W#81");
        const int fields = static_cast<int>(random() % 7);
        for (int f = 0; f < fields; ++f)
            line += QLatin1String(separators[random() % std::size(separators)]) +
                    QLatin1String(keys[random() % std::size(keys)]) +
                    QLatin1String(random() % 4   ? "="
                                  : random() % 2 ? "=="
                                                 : "") +
                    QLatin1String(values[random() % std::size(values)]);
        line += QLatin1String(ends[random() % std::size(ends)]);
        lines.push_back(line);
    }
    for (const QString& line : lines) {
        std::vector<std::pair<int, QString>> got;
        // The callback gets a view of the text, so each value is copied into a string for the
        // comparison after the call. Order and repeated keys must match too.
        TcnReader::forEachBlockParameter(
            line, [&](int key, QStringView text) { got.emplace_back(key, text.toString()); });
        ASSERT_EQ(got, bracesFieldsParameters(line)) << line.toStdString();
    }
}

}  // namespace
}  // namespace varnook
