#pragma once

#include <QPointF>
#include <QString>
#include <algorithm>
#include <array>
#include <vector>

#include "surface/PrintSurface.h"

namespace varnook {

/// Degrees to radians, in single precision; every reader turns angles with this one constant.
inline constexpr float kDegree = 0.017453294f;

/// Page units (twips) beside the border that the origin marker and the edge band marks take.
inline constexpr float kOriginMarkerOut = 70;
inline constexpr float kOriginMarkerIn = 20;
inline constexpr float kEdgeBandDepth = 12;

/// The part drawing context that the CNC readers draw through: the part's size, the drawing box
/// on the page, the scale, the mirror state and the program variables, and the page figures
/// (lines, rectangles, circles, arcs as polylines). Every value is single precision, as the
/// programs are read. Program coordinates have y upwards with the origin at the panel's
/// bottom-left corner; page coordinates are twips with y downwards.
///
/// One context serves one print job: the job sets the box and the part for each drawing
/// (beginDrawing), the program variables and the figure count for each label (beginLabel).
///
/// Every figure is cut to the drawing box grown by the origin marker's reach: a line to the part
/// inside, an arc to its pieces inside, a circle that would reach outside is left out. Every figure
/// attempted counts, drawn or not; the drawings of one label stop at kFiguresPerLabel.
class DrawingContext {
public:
    explicit DrawingContext(PrintSurface& surface) : surface_(&surface) {}

    PrintSurface& surface() const { return *surface_; }

    // The part being drawn, from its record.
    float partLength = 0;
    float partWidth = 0;
    /// Which edges carry edge banding: character 1 bottom, 2 left, 3 top, 4 right ("1" or "0").
    QString edgeBandFlags;

    // The drawing box on the page.
    float pageOriginX = 0;
    float pageOriginY = 0;
    float boxWidth = 0;
    float boxHeight = 0;

    /// The panel size in program units that the transform uses (the program's DL and DH).
    float panelLength = 0;
    float panelWidth = 0;
    /// Page units per program unit; 0 while no scale is known, and then nothing is drawn.
    float drawScale = 0;
    /// The drawing is mirrored left to right (the part seen from its other face).
    bool mirrorDrawing = false;

    /// Program variables 0 to 20: index n is the n-th letter (A = 1 ... T = 20). 12 (l) holds
    /// the panel length, 8 (h) its width, 19 (s) its thickness.
    static constexpr int kVariables = 21;
    std::array<float, kVariables> programVariables{};
    static constexpr int kVariableL = 12;
    static constexpr int kVariableH = 8;
    static constexpr int kVariableS = 19;
    /// The variable named by a letter (either case), or nullptr for a letter without a slot.
    float* variable(QChar letter);

    /// The top-face hole symbol: its diameter on the page and whether it is an outline.
    float holeSymbolSize = 30;
    bool holeSymbolHollow = false;

    /// Figures the part drawings of one label may attempt together (lines, circles, pieces of
    /// arcs, holes), counting those cut away at the box and those that draw nothing.
    static constexpr int kFiguresPerLabel = 500000;

    /// Starts a drawing into the box (page twips): the box and mirror state are set, and the
    /// scale and panel size of any earlier drawing are forgotten, so that a part without a size
    /// never takes the previous label's scale.
    void beginDrawing(float left, float top, float width, float height, bool mirror);
    /// Starts a label: no program variables (its two faces share them) and no figures counted.
    void beginLabel() {
        resetProgramVariables();
        figures_ = 0;
        cutShort_ = false;
    }
    /// Clears the program variables.
    void resetProgramVariables() { programVariables.fill(0); }

    /// Counts figures attempted; false (draw nothing more) once the label's figures are spent,
    /// which cuts the drawing short.
    bool attempt(int figures = 1);
    /// The label's figures are spent and this drawing has been refused one: readers stop.
    bool cutShort() const { return cutShort_; }
    /// Figures attempted on this label so far.
    int figuresAttempted() const { return figures_; }
    int figuresLeft() const { return kFiguresPerLabel - figures_; }
    /// Takes over another drawing's figures, such as a recording put on the page.
    void addFigures(int figures) {
        figures_ = std::min(kFiguresPerLabel, figures_ + std::max(figures, 0));
    }
    /// The error line of a drawing cut short.
    static QString cutShortMessage(const QString& program);

    /// The box has no area: nothing is drawn into it.
    bool boxIsEmpty() const;
    /// Drawing is possible: the box has an area and the scale is known and finite.
    bool canDraw() const;

    /// The scale step of SetUpDrawingBox alone: panel size and the scale that fits the panel
    /// into the box in one direction keeping its proportions. False (nothing changed) when the
    /// size is not positive or the box is empty.
    bool fitPanel(float length, float width);
    /// SetUpDrawingBox: fits the panel into the box and draws its border, the origin marker and
    /// the edge band marks. Does nothing and returns false when length or width is not positive
    /// or the box is empty.
    bool setUpDrawingBox(float length, float width, bool mirror);

    // The transform.
    float mirrorX(float x) const { return mirrorDrawing ? panelLength - x : x; }
    float toPageX(float x) const { return mirrorX(x) * drawScale + pageOriginX; }
    float toPageY(float y) const { return (panelWidth - y) * drawScale + pageOriginY; }

    /// A line between two program points, x not mirrored (callers mirror where a figure needs it).
    void drawPartLine(float x1, float y1, float x2, float y2);
    /// A straight line between two page points, cut to the box.
    void drawPageLine(float x1, float y1, float x2, float y2);
    /// The outline of the rectangle with these opposite page corners; left out unless inside.
    void drawPageRectangle(float x1, float y1, float x2, float y2);
    /// A circle of the given page diameter about a page point: filled unless hollow. Left out
    /// when it would reach outside the box.
    void drawPageCircle(float cx, float cy, float diameter, bool hollow);
    /// An arc about the page point (cx, cy) from the point (x3, y3) to the point (x2, y2),
    /// clockwise on the page, drawn as a polyline with a point every 5 degrees; cut to the box,
    /// each piece inside its own polyline.
    void drawPageArc(float cx, float cy, float x2, float y2, float x3, float y3);
    /// The top-face hole symbol at a program point.
    void drawHoleSymbol(float x, float y);

    /// The direction from the first point to the second in degrees, 0 <= angle < 360. In page
    /// coordinates a growing angle turns clockwise, in program coordinates counter-clockwise.
    static float headingAngle(float x1, float y1, float x2, float y2);
    /// The points of drawPageArc's polyline.
    static std::vector<QPointF> arcPoints(float cx, float cy, float x2, float y2, float x3,
                                          float y3);
    /// Points as the surface takes a polyline: each number with at most seven significant
    /// digits, opened by a space or its minus sign (" 10.5-3 7 .25").
    static QString polylineText(const std::vector<QPointF>& points);
    /// A coordinate as it reads back from that text.
    static double sevenDigits(double value);

    /// Whether a page point lies in the box grown by the origin marker's reach.
    bool insideClip(double x, double y) const {
        return x >= clipLeft_ && x <= clipRight_ && y >= clipTop_ && y <= clipBottom_;
    }

private:
    void figure(Figure kind, BrushStyle brush, float x1, float y1, float x2, float y2);
    bool clipSegment(QPointF& a, QPointF& b) const;
    void polyline(const std::vector<QPointF>& points);

    PrintSurface* surface_;
    int figures_ = 0;        ///< attempted on this label
    bool cutShort_ = false;  ///< this drawing was refused a figure
    float clipLeft_ = 0, clipTop_ = 0, clipRight_ = 0, clipBottom_ = 0;
};

/// Degrees to radians and back with the one constant.
inline float radians(float degrees) {
    return degrees * kDegree;
}
inline float degrees(float radians) {
    return radians / kDegree;
}

/// The hole symbol size that the "Size" preference gives: below 10 (or no number) is 30.
float holeSymbolSizeFrom(const QString& drillSize);

}  // namespace varnook
