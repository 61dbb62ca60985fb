#include <gtest/gtest.h>

#include <cmath>

#include "base/Numbers.h"
#include "cnc/GcodeReader.h"
#include "surface/PageDocument.h"

namespace varnook {
namespace {

using Variables = std::array<float, DrawingContext::kVariables>;

// ---- The line reader -------------------------------------------------------------------------

TEST(GcodeLine, WordValues) {
    Variables vars{};
    vars[1] = 5;     // A
    vars[2] = -2.5;  // B
    vars[12] = 600;  // L
    struct Case {
        const char* text;
        std::optional<float> value;
    } cases[] = {
        {"12.5", 12.5f},    {"  -3 Y4", -3.0f},     {"", 0.0f},
        {"abc", 0.0f},      {"=A*2", 10.0f},        {"=a*2 X7", 10.0f},
        {"=L/2+B", 297.5f}, {"= B", 0.0f},          {"=1/0", 0.0f},
        {"1D2", 100.0f},    {"1D39", std::nullopt}, {"=10^400", std::nullopt},
        {"+.5", 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<float> v = readGcodeValue(c.text, vars);
        ASSERT_EQ(v.has_value(), c.value.has_value());
        if (v) {
            EXPECT_FLOAT_EQ(*v, *c.value);
        }
    }
}

TEST(GcodeLine, TextCommentsAndCupLines) {
    struct Case {
        const char* line;
        const char* text;
        const char* words;
    } cases[] = {
        {"G1 X1E3 Ye", "G1 X1c3 Yc", "G1 X1c3 Yc"},
        {"!A=5", "G150() A=5", "G150   A=5"},
        {"  !B=2", "G150() B=2", "G150   B=2"},
        {"G1 X5 (Y9 G2) Y3", "G1 X5 (Y9 G2) Y3", "G1 X5         Y3"},
        {"G1 X5 (open", "G1 X5 (opcn", "G1 X5      "},
        {"*T1=35 G1 X5", "*T1=35 G1 X5", ""},
        {"  *T1=35", "  *T1=35", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const GcodeLine g = splitGcodeLine(c.line);
        EXPECT_EQ(g.text, c.text);
        EXPECT_EQ(g.words, c.words);
    }
}

TEST(GcodeLine, ToolTexts) {
    struct Case {
        const char* line;
        std::optional<std::string> tool;
    } cases[] = {
        {"G81 X10 T1=0103", "0103"},
        {"G81 T1=03|06 X5", "03040506"},
        {"G81 T1=06|03", "06050403"},
        {"G81 T1=01|03X5", "010203"},
        {"G81 T1=0102|04|06", "01020304|06"},  // only the first range
        {"G81 T1=01/02", "01"},
        {"G81 T1=a|b", "a|b"},
        {"G81 T1=", ""},
        {"G81 X5 T1", std::nullopt},  // no room after the T
        {"G81 X5", std::nullopt},
        {"G81 (T1=0102) X5", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(splitGcodeLine(c.line).toolText(), c.tool);
    }
}

TEST(GcodeLine, GNumbersInHandlingOrder) {
    struct Case {
        const char* line;
        std::vector<int> numbers;
    } cases[] = {
        {"G1 X5", {1}},      {"G0 G1", {1, 0}}, {"G71G54 X5", {54, 71}},
        {"G1 (G2) X5", {1}}, {"GOTO 5", {}},    {"G1 GX G 3", {3, 1}},
        {"X5 Y5", {}},       {"G1.5 X1", {}},   {"G183 G85", {85, 183}},
        {"G", {}},           {"G1 G", {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(splitGcodeLine(c.line).gNumbers(), c.numbers);
    }
}

TEST(GcodeLine, VariableTextAndLineEnds) {
    EXPECT_EQ(splitGcodeLine("G150() A=1 D=2").variableText(), " A=1 !D=2");
    EXPECT_EQ(splitGcodeLine("G150()A").variableText(), "");
    EXPECT_EQ(splitGcodeLine("G150 A=1").variableText(), "");

    std::vector<std::string> lines;
    forEachProgramLine("a\r\nb\nc\rd\r\n\re", [&](std::string_view l) { lines.emplace_back(l); });
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
}

// ---- Drawings --------------------------------------------------------------------------------

QString num(double v) {
    QString t = QString::number(std::round(v * 100) / 100, 'f', 2);
    while (t.endsWith('0')) t.chop(1);
    if (t.endsWith('.')) t.chop(1);
    return t == "-0" ? "0" : t;
}

/// The page's operations, one a line, as --ops writes them.
QStringList ops(const Page& page) {
    QStringList out;
    for (const PageOp& op : page.ops) {
        if (const auto* f = std::get_if<FigureOp>(&op)) {
            const char* kind = f->figure == Figure::Line        ? "line"
                               : f->figure == Figure::Rectangle ? "rect"
                                                                : "ellipse";
            QString s = QStringLiteral("%1 %2 %3 %4 %5")
                            .arg(kind, num(f->x1), num(f->y1), num(f->x2), num(f->y2));
            if (f->figure != Figure::Line)
                s += f->brush == BrushStyle::Solid ? " solid" : " hollow";
            out << s;
        } else if (const auto* p = std::get_if<PolylineOp>(&op)) {
            QString s = "polyline";
            for (const QPointF& pt : page.points(*p)) s += " " + num(pt.x()) + " " + num(pt.y());
            out << s;
        } else {
            out << "other";
        }
    }
    return out;
}

struct Drawn {
    QStringList ops;
    QStringList errors;
    Variables variables{};
    int figures = 0;  ///< attempted
    bool cutShort = false;
};

/// Draws a program into the box (1000, 1000) 2000 x 1000 twips: a 1000 x 500 panel has scale 2,
/// so program (x, y) lands on the page at (1000 + 2x, 2000 - 2y).
Drawn draw(const QByteArray& program, bool mirror = false, float partLength = 0,
           float partWidth = 0, const SpindleTable* spindles = nullptr) {
    PageDocument doc;
    doc.startDoc();
    DrawingContext dc(doc);
    dc.partLength = partLength;
    dc.partWidth = partWidth;
    dc.beginDrawing(1000, 1000, 2000, 1000, mirror);
    Drawn d;
    GcodeProgram p;
    p.name = "PROG1";
    p.mirror = mirror;
    p.spindles = spindles;
    readGcodeProgram(dc, p, program, d.errors);
    d.ops = ops(doc.page(0));
    d.variables = dc.programVariables;
    d.figures = dc.figuresAttempted();
    d.cutShort = dc.cutShort();
    return d;
}

const QByteArray kHeader = "G71 X1000 Y500 Z18\r\n";
const QString kBorder = "rect 1000 1000 3000 2000 hollow";
const QString kMarker = "ellipse 930 930 1020 1020 solid";

TEST(GcodeDrawing, HeaderLinesAndLineEnds) {
    const Drawn d = draw(kHeader + "G0 X100 Y100\nG1 X500 Y100\rG1 X500 Y400\r\nG1 Y450\n");
    EXPECT_EQ(d.ops, (QStringList{kBorder, kMarker, "line 1200 1800 2000 1800",
                                  "line 2000 1800 2000 1200", "line 2000 1200 2000 1100"}));
    EXPECT_TRUE(d.errors.isEmpty()) << d.errors.join('\n').toStdString();
    EXPECT_EQ(d.variables[12], 1000);  // l
    EXPECT_EQ(d.variables[8], 500);    // h
    EXPECT_EQ(d.variables[19], 18);    // s
}

TEST(GcodeDrawing, RoundedCorners) {
    // A right-angle corner of radius 50: the first line stops 50 short, an arc joins them.
    Drawn d = draw(kHeader + "G0 X100 Y100\nG1 X500 Y100 U50\nG1 X500 Y400\n");
    ASSERT_EQ(d.ops.size(), 5);
    EXPECT_EQ(d.ops[2], "line 1200 1800 1900 1800");
    const QStringList arc = d.ops[3].split(' ');
    // From T2 (500, 150) to T1 (450, 100), clockwise on the page about (450, 150).
    EXPECT_EQ(arc.mid(1, 2), (QStringList{"2000", "1700"}));
    EXPECT_EQ(arc.mid(arc.size() - 2), (QStringList{"1900", "1800"}));
    EXPECT_EQ(arc.size(), 1 + 2 * 19);  // 90 degrees in 5-degree steps, and the end
    EXPECT_EQ(d.ops[4], "line 2000 1700 2000 1200");

    // A right turn.
    d = draw(kHeader + "G0 X100 Y400\nG1 X500 Y400 U50\nG1 X500 Y100\n");
    ASSERT_EQ(d.ops.size(), 5);
    EXPECT_EQ(d.ops[2], "line 1200 1200 1900 1200");
    EXPECT_TRUE(d.ops[3].startsWith("polyline 1900 1200 ")) << d.ops[3].toStdString();
    EXPECT_TRUE(d.ops[3].endsWith(" 2000 1300")) << d.ops[3].toStdString();
    EXPECT_EQ(d.ops[4], "line 2000 1300 2000 1800");

    // A corner not followed by another G1 still draws its line, to the corner.
    for (const char* next : {"G0 X0 Y0\n", "G81 X0 Y0 P0 R54=5\n", ""}) {
        SCOPED_TRACE(next);
        d = draw(kHeader + "G0 X100 Y100\nG1 X500 Y100 U50\n" + next);
        ASSERT_GE(d.ops.size(), 3);
        EXPECT_EQ(d.ops[2], "line 1200 1800 2000 1800");
    }
}

TEST(GcodeDrawing, ArcsBothWays) {
    struct Case {
        const char* line;
        const char* middle;  // the point half way (the arc's top or bottom)
    } cases[] = {
        {"G2 X300 Y100 I100 J0", "1400 1600"},  // I/J without origin: centre = start + (I, J)
        {"G3 X300 Y100 I100 J0", "1400 2000"},
        {"G2 X300 Y100 U100", "1400 1600"},
        {"G3 X300 Y100 U100", "1400 2000"},
        {"G2 X300 Y100 U10", "1400 1600"},  // shorter than half the chord: half the chord
        {"G12 X300 Y100 I100", "1400 1600"},
        {"G38 X300 Y100 I100", "1400 2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Drawn d = draw(kHeader + "G0 X100 Y100\n" + c.line + "\nG1 X300 Y200\n");
        ASSERT_EQ(d.ops.size(), 4);
        const QStringList arc = d.ops[2].split(' ');
        ASSERT_EQ(arc.size(), 1 + 2 * 37);  // 180 degrees
        const bool clockwise = QString(c.middle) == "1400 1600";
        // Drawn from the start for a clockwise arc, from the end otherwise.
        EXPECT_EQ(arc.mid(1, 2).join(' '), clockwise ? "1200 1800" : "1600 1800");
        EXPECT_EQ(arc.mid(arc.size() - 2).join(' '), clockwise ? "1600 1800" : "1200 1800");
        EXPECT_EQ(arc.mid(1 + 2 * 18, 2).join(' '), c.middle);
        EXPECT_EQ(d.ops[3], "line 1600 1800 1600 1600");  // the next line starts at the arc's end
    }
    // Start and end the same: a full circle.
    const Drawn d = draw(kHeader + "G0 X100 Y100\nG2 X100 Y100 I50 J0\n");
    EXPECT_EQ(d.ops.mid(2), QStringList{"ellipse 1200 1700 1400 1900 hollow"});
}

TEST(GcodeDrawing, HolesOnEveryFace) {
    struct Case {
        const char* line;
        QStringList ops;
    } cases[] = {
        {"G81 X200 Y200 P5 R54=8", {"ellipse 1385 1585 1415 1615 solid"}},
        {"G81 X200 Y20 P1 R54=10",
         {"line 1390 1000 1390 1040", "line 1390 1040 1410 1040", "line 1410 1040 1410 1000"}},
        {"G81 X200 Y20 P2 R54=10",
         {"line 1390 2000 1390 1960", "line 1390 1960 1410 1960", "line 1410 1960 1410 2000"}},
        {"G81 X30 Y250 P3 R54=10",
         {"line 1000 1510 1060 1510", "line 1060 1510 1060 1490", "line 1060 1490 1000 1490"}},
        {"G81 X30 Y250 P4 R54=10",
         {"line 3000 1510 2940 1510", "line 2940 1510 2940 1490", "line 2940 1490 3000 1490"}},
        {"G81 X200 Y200 P0 R54=8", {}},
        {"G81 X200 Y200 P6 R54=8", {}},
        {"G81 X200 Y200 P5", {}},  // no tool text yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Drawn d = draw(kHeader + c.line + "\n");
        EXPECT_EQ(d.ops.mid(2), c.ops);
    }
    // Face mode stays until a line gives P.
    const Drawn d = draw(kHeader + "G81 X200 Y200 P0 R54=8\nG81 X300 R54=8\nG81 X100 P5 R54=8\n");
    EXPECT_EQ(d.ops.mid(2), QStringList{"ellipse 1185 1585 1215 1615 solid"});
}

TEST(GcodeDrawing, SpindleGroupsAndRows) {
    SpindleTable spindles;
    spindles.spindles[0] = {0, 0};
    spindles.spindles[1] = {32, 0};
    spindles.spindles[2] = {64, 0};
    spindles.spindles[3] = {0, 32};
    // A group: each spindle at the target less its offset from the first; 81 does not exist.
    Drawn d = draw(kHeader + "G81 X100 Y100 P5 T1=8101|03\n", false, 0, 0, &spindles);
    EXPECT_EQ(d.ops.mid(2),
              (QStringList{"ellipse 1185 1785 1215 1815 solid", "ellipse 1121 1785 1151 1815 solid",
                           "ellipse 1057 1785 1087 1815 solid"}));
    // The next G81 without T drills with the same spindles.
    d = draw(kHeader + "G81 X100 Y100 P5 T1=0104\nG81 X200 Y200\n", false, 0, 0, &spindles);
    EXPECT_EQ(
        d.ops.mid(2),
        (QStringList{"ellipse 1185 1785 1215 1815 solid", "ellipse 1185 1849 1215 1879 solid",
                     "ellipse 1385 1585 1415 1615 solid", "ellipse 1385 1649 1415 1679 solid"}));

    // Single-hole rows: from the target towards I (J), by K.
    d = draw(kHeader + "G185 X100 Y100 I300 K100 P5 R54=8\n");
    EXPECT_EQ(d.ops.mid(2),
              (QStringList{"ellipse 1185 1785 1215 1815 solid", "ellipse 1385 1785 1415 1815 solid",
                           "ellipse 1585 1785 1615 1815 solid"}));
    d = draw(kHeader + "G186 X100 Y300 J100 K150 P5 R54=8\n");
    EXPECT_EQ(d.ops.mid(2), (QStringList{"ellipse 1185 1385 1215 1415 solid",
                                         "ellipse 1185 1685 1215 1715 solid"}));
    d = draw(kHeader + "G185 X100 Y100 I300 K0 P5 R54=8\n");
    EXPECT_EQ(d.ops.size(), 3);

    // Spindle rows: pitch = span of the group / (spindles - 1), here 64 / 2.
    d = draw(kHeader + "G183 X100 Y100 I200 P5 T1=01|03\n", false, 0, 0, &spindles);
    EXPECT_EQ(
        d.ops.mid(2),
        (QStringList{"ellipse 1185 1785 1215 1815 solid", "ellipse 1249 1785 1279 1815 solid",
                     "ellipse 1313 1785 1343 1815 solid", "ellipse 1377 1785 1407 1815 solid"}));
    d = draw(kHeader + "G184 X100 Y150 J100 P5 T1=0104\n", false, 0, 0,
             &spindles);  // ascending: 100, 132
    EXPECT_EQ(d.ops.mid(2), (QStringList{"ellipse 1185 1785 1215 1815 solid",
                                         "ellipse 1185 1721 1215 1751 solid"}));
}

TEST(GcodeDrawing, RowsStopAtTheCap) {
    const Drawn d = draw(kHeader + "G185 X0 Y100 I1000 K0.00001 P5 R54=8\n");
    EXPECT_EQ(d.errors, QStringList{"Gcode Holes Stopped at 10000 in One Block: PROG1"});
    EXPECT_EQ(d.ops.size(), 2 + 10000);
}

TEST(GcodeDrawing, ToolWordsAreBoundedAndEveryHoleCounts) {
    // A tool word of 100,000 spindles that are not there, walked by 21 drillings: cut to 80.
    QByteArray longTool = kHeader + "G81 X100 Y100 P5 T1=" + QByteArray(200000, '9') + "\n";
    for (int k = 0; k < 20; ++k) longTool += "G81 X100 Y100\n";
    const Drawn d = draw(longTool);
    EXPECT_EQ(d.errors, QStringList{"Gcode Tool Word Cut at 80 Spindles: PROG1"});
    EXPECT_EQ(d.figures, 2 + 21 * kGcodeToolSpindles);
    EXPECT_EQ(d.ops.size(), 2);

    // Holes that draw nothing count too: on face 0, beyond the box, of spindles not there.
    struct Case {
        QByteArray first, line;
        int times;
    } cases[] = {
        {"", "G185 X0 Y100 I1000 K0.1 P0 R54=8\n", 60},
        {"", "G185 X5000 Y100 I6000 K0.1 P5 R54=8\n", 60},
        {"G81 X1 Y1 P5 T1=" + QByteArray(160, '9') + "\n", "G81 X1 Y1\n", 6300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        QByteArray program = kHeader + c.first;
        for (int k = 0; k < c.times; ++k) program += c.line;
        const Drawn r = draw(program);
        EXPECT_TRUE(r.cutShort);
        EXPECT_EQ(r.figures, DrawingContext::kFiguresPerLabel);
        EXPECT_EQ(r.ops.size(), 2);
    }
}

TEST(GcodeDrawing, Mirrored) {
    const Drawn d = draw(kHeader +
                             "G0 X100 Y100\nG1 X500 Y100\nG1 Y200\nG2 X700 Y200 I100 J0\n"
                             "G81 X30 Y250 P3 R54=10\nG81 X30 Y250 P4 R54=10\n",
                         true);
    ASSERT_EQ(d.ops.size(), 2 + 3 + 6);
    EXPECT_EQ(d.ops[1], "ellipse 3070 930 2980 1020 solid");  // the origin marker on the right
    EXPECT_EQ(d.ops[2], "line 2800 1800 2000 1800");
    EXPECT_EQ(d.ops[3], "line 2000 1800 2000 1600");
    // The arc turns the other way seen mirrored: clockwise becomes counter-clockwise.
    const QStringList arc = d.ops[4].split(' ');
    EXPECT_EQ(arc.mid(1, 2).join(' '), "1600 1600");
    EXPECT_EQ(arc.mid(1 + 2 * 18, 2).join(' '), "1800 1400");  // still over the top
    // Face 3 is the right edge, face 4 the left; depth 30 from each.
    EXPECT_EQ(d.ops[5], "line 3000 1510 2940 1510");
    EXPECT_EQ(d.ops[8], "line 1000 1510 1060 1510");
}

TEST(GcodeDrawing, WithoutSizeHeader) {
    // The part's size stands in for the missing header.
    Drawn d = draw("G0 X100 Y100\nG1 X500 Y100\n", false, 1000, 500);
    EXPECT_EQ(d.ops, (QStringList{kBorder, kMarker, "line 1200 1800 2000 1800"}));
    EXPECT_EQ(
        d.errors,
        QStringList{"  Border Created from Part Size: No G70/G71 Panel Size in Gcode File: PROG1"});
    // Without it nothing is drawn, and never above the box.
    d = draw("G71 X0 Y0\nG0 X100 Y100\nG1 X500 Y100\n");
    EXPECT_TRUE(d.ops.isEmpty());
    EXPECT_EQ(d.errors,
              QStringList{"No G70/G71 Panel Size in Gcode File: PROG1   (Nothing Drawn)"});
    // A program that draws nothing still gets its border and the line.
    d = draw("G150() A=1\n", false, 1000, 500);
    EXPECT_EQ(d.ops, (QStringList{kBorder, kMarker}));
    EXPECT_EQ(d.errors.size(), 1);
}

TEST(GcodeDrawing, NothingOutsideTheBox) {
    const Drawn d = draw(
        kHeader + "G0 X500 Y250\nG1 X500 Y5000\nG2 X600 Y5000 I50 J0\nG81 X-900 Y250 P5 R54=8\n");
    ASSERT_EQ(d.ops.size(), 3);
    EXPECT_EQ(d.ops[2], "line 2000 1500 2000 930");  // cut at the box, less the marker's reach
}

TEST(GcodeDrawing, CommentsCupLinesAndVariables) {
    Drawn d = draw(kHeader +
                   "*T1=35 G1 X900 Y400\nG0 X100 Y100 (G1 X900)\n!A=10\nG150() B=L/5 D=4\n"
                   "G1 X=A*10 Y=B\n");
    EXPECT_EQ(d.ops.mid(2), QStringList{"line 1200 1800 1200 1600"});
    EXPECT_EQ(d.variables[1], 10);
    EXPECT_EQ(d.variables[2], 200);  // L is the panel length
    EXPECT_EQ(d.variables[4], 4);
    // A value whose arithmetic fails keeps the word's last value.
    d = draw(kHeader + "G0 X100 Y100\nG1 X=10^400 Y200\n");
    EXPECT_EQ(d.ops.mid(2), QStringList{"line 1200 1800 1200 1600"});
}

TEST(GcodeDrawing, EveryDrawingStartsAfresh) {
    // An origin command, a tool and a waiting corner of one drawing never reach the next.
    PageDocument doc;
    doc.startDoc();
    DrawingContext dc(doc);
    QStringList errors;
    GcodeProgram p;
    p.name = "A";
    dc.beginDrawing(1000, 1000, 2000, 1000, false);
    readGcodeProgram(dc, p, kHeader + "G56\nG0 X100 Y100\nG81 X1 Y1 P5 T1=01\nG1 X200 Y200 U5\n",
                     errors);
    const size_t before = doc.page(0).ops.size();
    dc.beginDrawing(1000, 1000, 2000, 1000, false);
    readGcodeProgram(dc, p, kHeader + "G1 X100 Y100\nG81 X5 Y5\n", errors);
    const QStringList second = ops(doc.page(0)).mid(static_cast<qsizetype>(before));
    EXPECT_EQ(second, (QStringList{kBorder, kMarker, "line 1000 2000 1200 1800"}));
}

TEST(GcodeDrawing, MissingNamesAndFiles) {
    PageDocument doc;
    doc.startDoc();
    DrawingContext dc(doc);
    dc.partLength = 1000;
    dc.partWidth = 500;
    dc.beginDrawing(1000, 1000, 2000, 1000, false);
    QStringList errors;
    GcodeProgram p;
    p.name = "  ";
    readGcodeProgram(dc, p, "G71 X1 Y1", errors);
    p.suppressErrors = true;
    readGcodeProgram(dc, p, "G71 X1 Y1", errors);
    p.name = "NOFILE ";
    readGcodeProgram(dc, p, {}, errors);
    EXPECT_EQ(errors, (QStringList{
                          "No Gcode Filename",
                          "  Border Created but Gcode File Not Found for: NOFILE   (Check Path)"}));
    EXPECT_EQ(ops(doc.page(0)).count(kBorder), 3);
}

}  // namespace
}  // namespace varnook
