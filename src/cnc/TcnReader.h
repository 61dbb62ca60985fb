#pragma once

#include <QPointF>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cmath>

#include "base/Numbers.h"
#include "cnc/DrawingContext.h"
#include "cnc/ProgramNumbers.h"

namespace varnook {

/// Reads a TCN program line by line and draws each machining block at once through the part
/// drawing context: holes on the faces and edges, rows and circles of holes, grooves and routed
/// contours, with the program's value and text variables and its conditions. It keeps no list:
/// what lasts from line to line is the small reader state below, which lasts for one drawing.
class TcnReader {
public:
    /// Holes one row or circle block draws at most; the rest is left out with an error line.
    static constexpr int kMaxHolesPerBlock = 10000;
    static constexpr int kTextVariables = 301;  ///< r0 to r299; entry 300 switches them on
    /// Characters a line may have once its text variables are pasted in; a longer line is not
    /// read (with an error line), so variables that paste each other cannot grow without end.
    static constexpr qsizetype kMaxLineLength = 32768;
    /// Characters text variables may paste into the lines of one drawing, all lines together.
    static constexpr qsizetype kMaxPastedPerDrawing = 4'000'000;

    explicit TcnReader(DrawingContext& context) : context_(&context) {}

    /// The program's name for error lines, and where they go (nullptr: nowhere).
    void setProgram(const QString& name, QStringList* errors) {
        programName_ = name;
        errors_ = errors;
    }

    /// Starts a drawing: the reader state is cleared and blocks are drawn (ProgramActive).
    /// The program variables belong to the context and are left as they are.
    void beginDrawing();
    /// ReadTcnLine: handles one line (its line end already taken off).
    void readLine(QStringView line);
    /// Reads every line of a program text in order; lines end in CR LF, LF or CR. Running out
    /// of memory stops the drawing with an error line.
    void readProgram(QStringView text);

    /// EvaluateTcnValue: the value of a parameter or condition text. Letters name the program
    /// variables by their first letter in either case (A to S; others are 0), so D and E are
    /// never exponents. Plain numbers are read at once; arithmetic goes to the expression
    /// evaluator; conditions add the comparisons < <= > >= = <> and the joins & and | (0 false).
    /// A text that cannot be evaluated is 0.
    static double evaluateValue(QStringView text,
                                const std::array<float, DrawingContext::kVariables>& variables);

    /// Calls f(key, text) for each parameter of a block line, in order: the fields at spaces ("#"
    /// and tabs count as spaces) of the text after the line's first "{" or "}" up to the next
    /// one, each "key=value" whose key is a whole number from 0 to 100000; the value ends at a
    /// second "=". Each field is read in one pass.
    template <typename F>
    static void forEachBlockParameter(QStringView line, F&& f);

    /// The reader state, for tests.
    bool programActive() const { return programActive_; }
    int currentSide() const { return currentSide_; }
    QPointF routePoint() const { return {routeX_, routeY_}; }
    const QString& textVariable(int n) const { return textVariables_.at(static_cast<size_t>(n)); }

    /// ArcCentreFromRadius: the centre of the arc of radius |r| from (x1, y1) to (x2, y2), on the
    /// left of the chord seen from the first point when r > 0, on the right otherwise. A radius
    /// shorter than half the chord takes half the chord.
    static QPointF arcCentreFromRadius(float x1, float y1, float x2, float y2, float r);

private:
    struct Block;
    void readBlockParameters(QStringView line, Block& b);
    void drawBlock(int keyword, const Block& b);
    void drawHole(float x, float y, float z, float diameter, int side);
    void drawCircleOfHoles(const Block& b);
    void drawRowOfHoles(int keyword, const Block& b);
    void routeLineTo(float x, float y);
    void routeArcTo(float cx, float cy, float x, float y, bool clockwise);
    void drawPanelOutline();
    void tooManyHoles();
    void error(bool& told, const QString& text);
    bool substituteTextVariables(QStringView line, QString& out);

    DrawingContext* context_;
    QString programName_;
    QStringList* errors_ = nullptr;

    bool programActive_ = true;
    int currentSide_ = 0;
    bool inOffsetSection_ = false;
    bool inValueVariableSection_ = false;
    bool inTextVariableSection_ = false;
    float lastX_ = 0, lastY_ = 0, lastZ_ = 0;
    float routeX_ = 0, routeY_ = 0;
    int routeSide_ = 0;
    std::array<QString, kTextVariables> textVariables_;
    bool reportedTooMany_ = false;
    bool reportedLongLine_ = false;
    bool reportedPasted_ = false;
    qsizetype pasted_ = 0;  ///< characters text variables pasted into this drawing's lines
};

template <typename F>
void TcnReader::forEachBlockParameter(QStringView line, F&& f) {
    const char16_t* d = line.utf16();
    const qsizetype n = line.size();
    const auto brace = [](char16_t c) { return c == u'{' || c == u'}'; };
    const auto space = [](char16_t c) { return c == u' ' || c == u'#' || c == u'\t'; };
    qsizetype i = 0;
    while (i < n && !brace(d[i])) ++i;
    ++i;
    while (i < n) {
        while (i < n && space(d[i])) ++i;
        if (i >= n || brace(d[i])) break;
        const qsizetype start = i;
        qsizetype equals = -1, second = -1;
        for (; i < n && !space(d[i]) && !brace(d[i]); ++i) {
            if (d[i] != u'=') continue;
            if (equals < 0)
                equals = i;
            else if (second < 0)
                second = i;
        }
        if (equals < 0) continue;
        const QStringView keyText = line.mid(start, equals - start);
        int key = 0;
        qsizetype digit = 0;
        while (digit < keyText.size() && digit < 7 && keyText[digit] >= u'0' &&
               keyText[digit] <= u'9')
            key = key * 10 + (keyText[digit++].unicode() - u'0');
        if (digit == 0 || digit < keyText.size()) {
            double keyValue = 0;  // not a plain whole number: "1.0", "+2", "3e1"
            if (!readPlainNumber(keyText, &keyValue)) keyValue = leadingNumber(keyText.toString());
            if (!(keyValue >= 0 && keyValue <= 100000) || keyValue != std::floor(keyValue))
                continue;
            key = static_cast<int>(keyValue);
        } else if (key > 100000) {
            continue;
        }
        f(key, line.mid(equals + 1, (second < 0 ? i : second) - equals - 1));
    }
}

/// Draws a whole TCN program through the context: a fresh reader state, every line in order,
/// until the label's figures are spent (DrawingContext::cutShort).
void drawTcnProgram(DrawingContext& context, QStringView text, const QString& programName,
                    QStringList* errors);

}  // namespace varnook
