/*
 * Turns the text of a G-code program into lines, circles and arcs on a DrawingContext. Each
 * program line is split into words, the words update values that carry over from line to line, and
 * then each G number on the line acts on those values. Points stay in program units until the last
 * step, where they are scaled and flipped onto the page, which needs a drawing box set up first
 * from the panel header or the part size. A line that asks for a rounded corner is held back until
 * the next move is known, so other moves must flush it before they change the start point, and the
 * reader must be finished after the last line. Program variables live in the context, where
 * headers and assignments write them and expressions read them.
 */
#include "cnc/GcodeReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "base/Numbers.h"
#include "cnc/ExpressionEvaluator.h"

namespace varnook {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

/// The number at the start of a text, as leadingNumber reads it (blanks, sign, digits, point,
/// exponent with E or D); 0 when there is none.
double numberAt(std::string_view s, bool* found = nullptr) {
    size_t i = 0;
    const size_t n = s.size();
    while (i < n && isBlank(s[i])) ++i;
    const size_t start = i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    // Digits on both sides of the point are counted together, so "5." and ".5" are numbers, while
    // "." or "-" alone is not.
    size_t digits = 0;
    while (i < n && isDigit(s[i])) ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && isDigit(s[i])) ++i, ++digits;
    }
    // Set from the digits alone: a number too large for a double still counts as found, although 0
    // is returned for it.
    if (found) *found = digits > 0;
    if (digits == 0) return 0;
    // The end moves past an exponent only when that has digits, so "12E" and "12D+" are both read
    // as 12.
    size_t end = i;
    if (i < n && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        size_t j = i + 1;
        if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
        size_t expDigits = 0;
        while (j < n && isDigit(s[j])) ++j, ++expDigits;
        if (expDigits > 0) end = j;
    }
    std::string number(s.substr(start, end - start));
    if (!number.empty() && number.front() == '+') number.erase(0, 1);
    // std::from_chars accepts neither a leading plus nor a D exponent, so both are rewritten in
    // this copy before parsing.
    for (char& c : number)
        if (c == 'd' || c == 'D' || c == 'E') c = 'e';
    double value = 0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || !std::isfinite(value)) return 0;
    return value;
}

/// A double as single precision; nothing when it is beyond single precision (an overflow fault).
std::optional<float> single(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const auto f = static_cast<float>(value);
    // A value such as 1e39 is finite as a double but not as a float, so it needs this second test.
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

/// A variable's value as it is put into an expression: a space before it when not negative.
QString variableText(float value) {
    const QString text = singleNumberText(value);
    // The evaluator removes spaces, so this one does not alter a result. A negative value brings
    // its own sign: "=3-A" with A at -5 becomes "3--5", which the evaluator's sign rules reduce to
    // "3+5".
    return value < 0 ? text : QLatin1Char(' ') + text;
}

}  // namespace

// Reads the text after a word letter: a plain number, or after "=" an expression in the variables
// A to S. Empty text gives 0. Nothing is returned when the arithmetic faults or the result exceeds
// single precision, and callers then keep the value they had.
std::optional<float> readGcodeValue(
    std::string_view text, const std::array<float, DrawingContext::kVariables>& variables) {
    text = trimmed(text);
    if (text.empty()) return 0.0f;
    if (text.front() != '=') return single(numberAt(text));
    text.remove_prefix(1);
    // The expression ends at the first space, so in "=L/2 Y10" only "L/2" is evaluated and the
    // next word stays out of it.
    const size_t space = text.find(' ');
    if (space != std::string_view::npos) text = text.substr(0, space);
    QString expression;
    expression.reserve(static_cast<qsizetype>(text.size()) + 16);
    for (const char raw : text) {
        // Letters map to slots from 1, so A is variables[1] and L is variables[12]. D and E are
        // variables here too, so an exponent cannot be written directly in an expression.
        const char c = (raw >= 'a' && raw <= 'z') ? static_cast<char>(raw - 'a' + 'A') : raw;
        if (c >= 'A' && c <= 'S')
            expression += variableText(variables[static_cast<size_t>(c - 'A' + 1)]);
        else
            expression += QChar::fromLatin1(c);
    }
    const Evaluation e = evaluateExpression(expression);
    // The two kinds of failure differ for the caller: "=5/0" breaks a rule and yields 0, while
    // "=-8^0.5" is a fault and yields nothing.
    if (e.status == EvaluationStatus::Fault) return std::nullopt;
    if (e.status == EvaluationStatus::Failed) return 0.0f;
    return single(e.value);
}

// Makes two versions of a line: text keeps the parenthesised parts, and words has them overwritten
// with blanks, so a letter inside a comment is not taken for a word.
GcodeLine splitGcodeLine(std::string_view line) {
    GcodeLine g;
    size_t first = 0;
    while (first < line.size() && isBlank(line[first])) ++first;
    if (first < line.size() && line[first] == '!') {
        // A leading "!" is short for a variable assignment: "!A5" becomes "G150() A5". The empty
        // parentheses matter, because variableText starts reading after the first ")".
        g.text = "G150() ";
        g.text.append(line.substr(first + 1));
    } else {
        g.text.assign(line);
    }
    // With E gone, a number in the line cannot have an E exponent: "X1E3" reads as 1, not 1000.
    for (char& c : g.text)
        if (c == 'E' || c == 'e') c = 'c';
    // Returning here leaves words empty, which is what makes readLine skip the line.
    if (first < line.size() && line[first] == '*') return g;  // a cup line: a comment to the reader
    g.words = g.text;
    bool comment = false;
    for (char& c : g.words) {
        if (c == '(') comment = true;
        // The closing parenthesis is noted before it is overwritten, so it is blanked as well.
        // Comments do not nest: the first ")" ends one, and a "(" that is never closed blanks the
        // rest of the line.
        const bool closing = c == ')';
        if (comment) c = ' ';
        if (closing) comment = false;
    }
    return g;
}

// Writes out a range of two-digit spindle numbers: "01|04" becomes "01020304" and "04|01" becomes
// "04030201". Only the first bar is expanded, and text around the range is kept. Without two
// digits on each side of the bar, the text comes back unchanged.
std::string expandSpindleRange(std::string_view tool) {
    const size_t bar = tool.find('|');
    // The length tests must stay ahead of the digit tests, which index two places to either side
    // of the bar.
    if (bar == std::string_view::npos || bar < 2 || bar + 3 > tool.size() ||
        !isDigit(tool[bar - 2]) || !isDigit(tool[bar - 1]) || !isDigit(tool[bar + 1]) ||
        !isDigit(tool[bar + 2]))
        return std::string(tool);
    const int from = (tool[bar - 2] - '0') * 10 + (tool[bar - 1] - '0');
    const int to = (tool[bar + 1] - '0') * 10 + (tool[bar + 2] - '0');
    std::string out(tool.substr(0, bar - 2));
    const int step = from <= to ? 1 : -1;
    // The end test follows the writing, so both ends are included and equal ends give one number.
    for (int n = from;; n += step) {
        out += static_cast<char>('0' + n / 10);
        out += static_cast<char>('0' + n % 10);
        if (n == to) break;
    }
    out.append(tool.substr(bar + 3));
    return out;
}

// Takes the text from the third character after the first T up to a stop character: "T1=0102|04
// X5" gives "01020304". An empty result replaces the current tool, whereas nothing returned leaves
// it in force.
std::optional<std::string> GcodeLine::toolText() const {
    const size_t t = words.find('T');
    if (t == std::string::npos || t + 2 >= words.size()) return std::nullopt;
    size_t end = t + 3;
    const auto stops = [](char c) {
        return (c >= 'A' && c <= 'Z') || c == '/' || c == '\\' || c == '+' || c == '-' ||
               c == '*' || c == '!' || c == '(' || c == ')' || c == ' ';
    };
    while (end < words.size() && !stops(words[end])) ++end;
    const size_t start = std::min(t + 3, words.size());
    return expandSpindleRange(std::string_view(words).substr(start, end - start));
}

// Lists the line's first G number last, so the others act before it: "G88 X10 G54" gives 54, then
// 88, and the origin is set before the point is used. Fractional numbers such as G5.1 are dropped.
std::vector<int> GcodeLine::gNumbers() const {
    std::vector<int> numbers;
    const size_t first = words.find('G');
    if (first == std::string::npos) return numbers;
    const auto numberAfter = [this](size_t g) -> std::optional<int> {
        bool found = false;
        const double v = numberAt(std::string_view(words).substr(g + 1), &found);
        // The limit of 1e6 keeps the conversion to int within range.
        if (!found || v != std::floor(v) || std::fabs(v) > 1e6) return std::nullopt;
        return static_cast<int>(v);
    };
    for (size_t g = words.find('G', first + 1); g != std::string::npos;
         g = words.find('G', g + 1)) {
        // Codes below 58 cover the digits, signs and blanks a number can begin with, so a G
        // followed by a letter is passed over.
        if (g + 1 >= words.size() || static_cast<unsigned char>(words[g + 1]) >= 58) continue;
        if (const auto n = numberAfter(g)) numbers.push_back(*n);
    }
    if (const auto n = numberAfter(first)) numbers.push_back(*n);
    return numbers;
}

std::string GcodeLine::variableText() const {
    const size_t close = text.find(')');
    if (close == std::string::npos) return {};
    const std::string_view rest = std::string_view(text).substr(close + 1);
    if (rest.size() < 2) return {};
    std::string out;
    out.reserve(rest.size() + 8);
    for (const char c : rest) {
        // The "!" ends the number before it. Otherwise "A5D3" would be read as A with the exponent
        // form 5D3, which is 5000, instead of A = 5 and D = 3.
        if (c == 'D' || c == 'E') out += '!';
        out += c;
    }
    return out;
}

namespace {

// Serves for program points and page points alike. Only page() converts between them, so the two
// must not be mixed.
struct Point {
    float x = 0, y = 0;
};

float distance(Point a, Point b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}
bool finitePoint(Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

/// The reader's state for one drawing.
class GcodeDrawing {
public:
    // The context, program and error list are held by reference and must outlive this object.
    GcodeDrawing(DrawingContext& context, const GcodeProgram& program, QStringList& errors)
        : c_(context), program_(program), errors_(errors), mirror_(program.mirror) {}

    void readLine(std::string_view raw);
    void finish();
    /// The label's figures are spent.
    bool stopped() const { return c_.cutShort(); }

private:
    // Words.
    void readWords(const GcodeLine& line);
    void handle(int g, const GcodeLine& text);
    void setTarget();

    // Steps.
    void header();
    void straightLine();
    void arc(bool clockwise);
    void drill();
    void drillHole(Point at, float radius);
    void singleRow(bool alongX);
    void spindleRow(bool alongX);
    void variables(const GcodeLine& line);
    void flushCorner();

    // Drawing.
    bool ensureBox();
    bool setUpBox(float length, float width);
    // Valid only once a box is set up. Y is flipped: with scale 0.1, page origin 100 and drawn
    // height 60, y = 0 lands at 160 and y = 600 at 100.
    Point page(Point p) const {
        return {p.x * c_.drawScale + c_.pageOriginX,
                c_.pageOriginY + drawnHeight_ - p.y * c_.drawScale};
    }
    void line(Point a, Point b);
    void circle(Point centre, float diameter, bool scaled, bool hollow);
    void pageArc(Point centre, Point second, Point third);
    // Program units in millimetres; until a G70 or G71 is met, the unit counts as 1 mm.
    float unitFactor() const { return unitFactor_ != 0 ? unitFactor_ : 1.0f; }
    const SpindleTable::Spindle* spindle(int n) const;
    void cutOff();

    DrawingContext& c_;
    const GcodeProgram& program_;
    QStringList& errors_;
    const bool mirror_;

    // Words of the current line; they keep their values from line to line.
    float x_ = 0, y_ = 0, z_ = 0, q_ = 0, i_ = 0, j_ = 0, k_ = 0, u_ = 0, a_ = 0;
    // Unlike the values above, these are set afresh for each line and tell whether the word stands
    // on that line.
    bool hasU_ = false, hasA_ = false, hasR54_ = false, hasX_ = false;
    float holeDiameter_ = 0;
    // Two characters per spindle number, kept until another T word replaces it.
    std::string tool_;
    int faceMode_ = 0;

    // start_ is where the next element begins and target_ is the current X and Y seen from the
    // origin. previousStart_ gives a waiting line its beginning and a tangential arc its
    // direction.
    Point start_, target_, previousStart_;
    // Fixed by the first of G54 to G57 and used for X and Y. The later pair follows each such
    // command and affects only the Q end of G85 and G86.
    int originX_ = 0, originY_ = 0;
    int laterOriginX_ = 0, laterOriginY_ = 0;
    bool originSet_ = false;
    float unitFactor_ = 0;
    // Stays 0 until a mirrored box is set up, and X is not mirrored before that.
    float mirrorLength_ = 0;
    float drawnHeight_ = 0;
    // A radius other than 0 means that the line from previousStart_ to start_ is waiting to be
    // drawn.
    float cornerRadius_ = 0, cornerHeading_ = 0;

    bool boxReady_ = false;  // the panel border is drawn and the transform is known
    bool noBox_ = false;     // no box can be had: nothing is drawn
    bool headerMissingTold_ = false;
    bool capTold_ = false;
    bool toolCutTold_ = false;
};

void GcodeDrawing::readLine(std::string_view raw) {
    const GcodeLine line = splitGcodeLine(raw);
    if (line.words.empty()) return;
    // The whole line's words are read before any G number acts, so a G number can use words that
    // stand after it.
    readWords(line);
    for (const int g : line.gNumbers()) {
        if (stopped()) return;
        handle(g, line);
    }
}

void GcodeDrawing::readWords(const GcodeLine& line) {
    const std::string_view w = line.words;
    const auto& vars = c_.programVariables;
    // Returns whether the letter is on the line, even when its value could not be used and the old
    // one was kept.
    const auto word = [&](char letter, float& value) {
        const size_t at = w.find(letter);
        if (at == std::string_view::npos) return false;
        if (const auto v = readGcodeValue(w.substr(at + 1), vars)) value = *v;
        return true;
    };
    hasX_ = word('X', x_);
    word('Y', y_);
    word('Z', z_);
    word('Q', q_);
    word('I', i_);
    word('J', j_);
    word('K', k_);
    hasU_ = word('U', u_);
    hasA_ = word('A', a_);
    if (const size_t p = w.find('P'); p != std::string_view::npos) {
        const std::string_view after = trimmed(w.substr(p + 1));
        // The face must be a plain number: an expression after P selects face 0, which draws no
        // hole.
        faceMode_ = !after.empty() && after.front() == '=' ? 0 : roundHalfEven(numberAt(after));
    }
    // Only an X read from this line is mirrored. With a length of 800, X100 becomes 700; mirroring
    // the carried-over value on the next line would turn it back into 100.
    if (hasX_ && mirror_ && mirrorLength_ != 0) x_ = mirrorLength_ - x_;
    const size_t r54 = w.find("R54=");
    hasR54_ = r54 != std::string_view::npos;
    if (hasR54_)
        if (const auto v = readGcodeValue(w.substr(r54 + 4), vars)) holeDiameter_ = *v;
    if (auto tool = line.toolText()) {
        constexpr size_t kLength = 2 * kGcodeToolSpindles;
        // Cut on a whole spindle number, since each takes two characters. The message is given
        // once per program.
        if (tool->size() > kLength) {
            tool->resize(kLength);
            if (!toolCutTold_) {
                toolCutTold_ = true;
                errors_.append(
                    QStringLiteral("Gcode Tool Word Cut at %1 Spindles: ").arg(kGcodeToolSpindles) +
                    program_.name);
            }
        }
        tool_ = std::move(*tool);
    }
}

// Measures X and Y from the edges the origin names. After G56 on a panel of 800 by 600, X100 Y50
// becomes (700, 550). Without an origin command both are taken as they are.
void GcodeDrawing::setTarget() {
    target_.x = originX_ < 0 ? c_.panelLength - x_ : x_;
    target_.y = originY_ < 1 ? y_ : c_.panelWidth - y_;
}

void GcodeDrawing::handle(int g, const GcodeLine& text) {
    // Done again for each G number, because an earlier one on the same line may have changed the
    // origin or the panel size.
    setTarget();
    switch (g) {
        case 0:
            // A rapid move ends any contour and starts the next one where it goes.
            flushCorner();
            // Lets a tangential arc right after a rapid move take the direction of that move.
            previousStart_ = start_;
            start_ = target_;
            break;
        case 1:
            straightLine();
            break;
        case 2:
        case 12:
        case 37:
            flushCorner();
            arc(true);
            break;
        case 3:
        case 13:
        case 38:
            flushCorner();
            arc(false);
            break;
        case 54:
        case 55:
        case 56:
        case 57: {
            laterOriginX_ = g == 56 || g == 57 ? -1 : 1;
            laterOriginY_ = g == 54 || g == 56 ? 1 : -1;
            if (!originSet_) {
                originSet_ = true;
                originX_ = laterOriginX_;
                originY_ = laterOriginY_;
                setTarget();
            }
            break;
        }
        case 70:
        case 71:
            // The waiting line must be drawn with the present box before the header sets up
            // another.
            flushCorner();
            unitFactor_ = g == 70 ? 25.4f : 1.0f;
            header();
            break;
        case 81:
            flushCorner();
            drill();
            break;
        case 85: {
            flushCorner();
            start_ = target_;
            float q = mirror_ && mirrorLength_ != 0 ? mirrorLength_ - q_ : q_;
            // Q follows the most recent origin command, while X and Y follow the first. On a panel
            // of 800, Q100 measured from the far end becomes 700.
            if (laterOriginX_ < 0) q = c_.panelLength - q;
            line(start_, {q, start_.y});
            break;
        }
        case 86: {
            flushCorner();
            start_ = target_;
            const float q = laterOriginY_ > 0 ? c_.panelWidth - q_ : q_;
            line(start_, {start_.x, q});
            break;
        }
        case 88:
            flushCorner();
            start_ = target_;
            break;
        case 150:
            // Passes the line with its parentheses, since assignments begin after the first ")"
            // and their expressions may contain more.
            variables(text);
            break;
        case 183:
            flushCorner();
            spindleRow(true);
            break;
        case 184:
            flushCorner();
            spindleRow(false);
            break;
        case 185:
            flushCorner();
            singleRow(true);
            break;
        case 186:
            flushCorner();
            singleRow(false);
            break;
        default:
            break;  // recognised without effect, or unknown
    }
}

void GcodeDrawing::header() {
    c_.programVariables[DrawingContext::kVariableH] = target_.y;
    c_.programVariables[DrawingContext::kVariableL] = target_.x;
    c_.programVariables[DrawingContext::kVariableS] = z_;
    // The variables above are set even when a zero size or an empty box means that no panel is
    // drawn.
    if (x_ * y_ == 0 || c_.boxIsEmpty()) return;
    // A usable header lifts an earlier decision to draw nothing, so figures after it appear.
    if (setUpBox(x_, y_)) noBox_ = false;
}

// Changes the reader's state only on success. drawnHeight_ is taken after the call so that it uses
// the scale of the new box.
bool GcodeDrawing::setUpBox(float length, float width) {
    if (!c_.setUpDrawingBox(length, width, mirror_)) return false;
    drawnHeight_ = width * c_.drawScale;
    if (mirror_) mirrorLength_ = length;
    boxReady_ = true;
    return true;
}

// Each drawing method calls this before page(). Without a header the box comes from the part's
// size, and when that fails too, noBox_ prevents another try for each figure.
bool GcodeDrawing::ensureBox() {
    if (boxReady_) return true;
    if (noBox_ || c_.boxIsEmpty()) return false;
    // No header gave the panel's size: the part's own size stands in, or nothing is drawn at all
    // (a drawing without a border would land above the box, over the label before).
    const bool sized = c_.partLength * c_.partWidth > 0 && setUpBox(c_.partLength, c_.partWidth);
    if (!headerMissingTold_) {
        headerMissingTold_ = true;
        errors_.append(
            sized ? QStringLiteral(
                        "  Border Created from Part Size: No G70/G71 Panel Size in Gcode File: ") +
                        program_.name
                  : QStringLiteral("No G70/G71 Panel Size in Gcode File: ") + program_.name +
                        QStringLiteral("   (Nothing Drawn)"));
    }
    if (!sized) noBox_ = true;
    return sized;
}

// The waiting line goes first, as drawing it may itself set up the box. A program that drew
// nothing still gets its border or the message about the missing size.
void GcodeDrawing::finish() {
    flushCorner();
    if (!boxReady_ && !noBox_ && !c_.boxIsEmpty()) ensureBox();
}

// Every figure counts, also one that has no box to go into.
void GcodeDrawing::line(Point a, Point b) {
    if (!ensureBox()) {
        c_.attempt();
        return;
    }
    const Point pa = page(a), pb = page(b);
    c_.drawPageLine(pa.x, pa.y, pb.x, pb.y);
}

/// A circle about a program point; its diameter in program units when scaled, else on the page.
void GcodeDrawing::circle(Point centre, float diameter, bool scaled, bool hollow) {
    if (!ensureBox()) {
        c_.attempt();
        return;
    }
    const Point p = page(centre);
    c_.drawPageCircle(p.x, p.y, scaled ? diameter * c_.drawScale : diameter, hollow);
}

// The arc runs counter-clockwise from second to third in program coordinates, so callers swap the
// two points for a clockwise one.
void GcodeDrawing::pageArc(Point centre, Point second, Point third) {
    if (!ensureBox()) {
        c_.attempt();
        return;
    }
    const Point pc = page(centre), p2 = page(second), p3 = page(third);
    c_.drawPageArc(pc.x, pc.y, p2.x, p2.y, p3.x, p3.y);
}

void GcodeDrawing::flushCorner() {
    // A line that asked for a rounded corner but met no next line is drawn to its end.
    if (cornerRadius_ == 0) return;
    // Uses start_ as the end of the waiting line, so callers must flush before they move it.
    cornerRadius_ = 0;
    line(previousStart_, start_);
}

// Works one line behind when corners are rounded: it first settles the corner with the waiting
// line, then either draws the present line or, with a U word, holds it back in turn.
void GcodeDrawing::straightLine() {
    const float heading = DrawingContext::headingAngle(start_.x, start_.y, target_.x, target_.y);
    if (cornerRadius_ != 0) {
        // The corner at start_ between the waiting line and this one, rounded with a true fillet
        // of the asked radius (for a right angle the same as a corner arc of the tangent length).
        float turn = heading - cornerHeading_;
        while (turn > 180) turn -= 360;
        while (turn <= -180) turn += 360;
        const float radius = std::fabs(cornerRadius_);
        const float t = radius * std::tan(radians(std::fabs(turn) / 2));
        // A reversal has no finite tangent length and a straight continuation has no corner, so
        // the waiting line is drawn to its full end.
        if (!std::isfinite(turn) || !std::isfinite(t) || std::fabs(turn) >= 179.99f || turn == 0) {
            flushCorner();
        } else {
            // For (0, 0) to (100, 0) with U10 and then (100, 50), the turn is 90 and t is 10. The
            // first line stops at (90, 0), the arc about (90, 10) ends at (100, 10), and the
            // second line starts there.
            const Point corner = start_;
            const Point t1{corner.x - t * std::cos(radians(cornerHeading_)),
                           corner.y - t * std::sin(radians(cornerHeading_))};
            const Point t2{corner.x + t * std::cos(radians(heading)),
                           corner.y + t * std::sin(radians(heading))};
            const float normal = cornerHeading_ + (turn > 0 ? 90.0f : -90.0f);
            const Point centre{t1.x + radius * std::cos(radians(normal)),
                               t1.y + radius * std::sin(radians(normal))};
            line(previousStart_, t1);
            // A left turn runs counter-clockwise from T1 to T2, so clockwise from T2 to T1.
            if (turn > 0)
                pageArc(centre, t1, t2);
            else
                pageArc(centre, t2, t1);
            start_ = t2;
            cornerRadius_ = 0;
        }
    }
    if (hasU_ && u_ != 0) {
        cornerRadius_ = u_;
        cornerHeading_ = heading;
    } else {
        line(start_, target_);
    }
    // Must come before start_ moves on. After a fillet this is the fillet's end, so a line held
    // back again starts in the right place.
    previousStart_ = start_;
    start_ = target_;
}

void GcodeDrawing::arc(bool clockwise) {
    Point centre;
    Point end = target_;
    float radius = 0;
    if (hasU_) {
        if (mirror_) clockwise = !clockwise;
        // The sign chooses the side of the chord for the centre. A negative U puts it on the
        // opposite side, which gives the longer arc.
        radius = clockwise ? u_ : -u_;
        const float h = distance(start_, target_) / 2;
        // A radius shorter than half the chord cannot reach: the arc takes half the chord.
        if (std::fabs(radius) < h) radius = radius < 0 || (radius == 0 && !clockwise) ? -h : h;
        // The centre is found from the end point, turning from the chord by b, where cos b is half
        // the chord over the radius. Clockwise from (0, 0) to (10, 0) with U10, a is 180 and b is
        // 60, so the centre is (5, -8.66).
        const float a = DrawingContext::headingAngle(target_.x, target_.y, start_.x, start_.y);
        const float ratio = h / radius;
        // Equal end points with a radius of 0 give 0/0, and nothing is drawn.
        if (!std::isfinite(ratio)) return;
        const float b = ratio == 1              ? 0.0f
                        : std::fabs(ratio) >= 1 ? 180.0f
                                                : degrees(std::acos(ratio));
        centre = {target_.x + radius * std::cos(radians(a + b)),
                  target_.y + radius * std::sin(radians(a + b))};
    } else if (hasA_) {
        // X and Y are the centre here, and the end lies at angle A on the circle through the
        // start. Mirroring negates only the horizontal part.
        centre = target_;
        radius = distance(start_, centre);
        const float cosine = std::cos(radians(a_));
        end = {centre.x + radius * (mirror_ ? -cosine : cosine),
               centre.y + radius * std::sin(radians(a_))};
        if (mirror_) clockwise = !clockwise;
    } else {
        radius = std::sqrt(i_ * i_ + j_ * j_);
        if (radius != 0) {
            // Without an origin command the centre is the start plus (I, J).
            const float ox = originX_ != 0 ? static_cast<float>(originX_) : 1.0f;
            const float oy = originY_ != 0 ? static_cast<float>(originY_) : -1.0f;
            // The offsets follow the origin's directions: after G56, I10 J5 puts the centre 10 to
            // the left of the start and 5 below it.
            centre = {start_.x + i_ * ox * (mirror_ ? -1.0f : 1.0f), start_.y - j_ * oy};
        } else {
            // Tangential: the arc goes on in the direction of the element before.
            float n = DrawingContext::headingAngle(previousStart_.x, previousStart_.y, start_.x,
                                                   start_.y) +
                      90;
            if (n > 360) n -= 360;
            if (n < 0) n += 360;
            const float m = DrawingContext::headingAngle(start_.x, start_.y, target_.x, target_.y);
            const float d = std::min({n - m, 360 - n + m, n + 360 - m});
            // Half the chord over the cosine of its angle to the normal. Coming from (0, 0) to
            // (10, 0) and going on to (20, 10), d is 45, the radius 10 and the centre (10, 10).
            // Going to (20, -10) the cosine is negative, which moves the centre to (10, -10).
            radius = distance(start_, target_) / 2 / std::cos(radians(d));
            centre = {start_.x + radius * std::cos(radians(n)),
                      start_.y + radius * std::sin(radians(n))};
        }
        if (mirror_) clockwise = !clockwise;
    }
    if (!finitePoint(centre) || !finitePoint(end) || !std::isfinite(radius)) return;
    // Ends within 0.02 of each other on both axes mean a full circle, since an arc between equal
    // points would have no extent.
    if (std::fabs(start_.x - end.x) < 0.02f && std::fabs(start_.y - end.y) < 0.02f) {
        circle(centre, 2 * radius, true, true);
    } else if (clockwise) {
        pageArc(centre, end, start_);
    } else {
        pageArc(centre, start_, end);
    }
    start_ = end;
}

const SpindleTable::Spindle* GcodeDrawing::spindle(int n) const {
    static const SpindleTable none;
    // A program without a table gets a default one, so its spindle numbers are still accepted if
    // they are in range.
    const SpindleTable& table = program_.spindles ? *program_.spindles : none;
    if (n < 1 || n > SpindleTable::kSpindles) return nullptr;
    return &table.spindles[static_cast<size_t>(n - 1)];
}

void GcodeDrawing::cutOff() {
    if (capTold_) return;
    capTold_ = true;
    errors_.append(
        QStringLiteral("Gcode Holes Stopped at %1 in One Block: ").arg(kGcodeHolesPerBlock) +
        program_.name);
}

void GcodeDrawing::drillHole(Point at, float r) {
    const float pw = c_.panelWidth, pl = c_.panelLength;
    // Draws three sides of a hole seen from the side, open at the panel edge, and leaves start_ at
    // the second inner corner.
    const auto edge = [this](Point a, Point b, Point c, Point d) {
        line(a, b);
        line(b, c);
        line(c, d);
        start_ = c;
    };
    switch (faceMode_) {
        case 5:
            circle(at, c_.holeSymbolSize, false, c_.holeSymbolHollow);
            break;
        case 1:
            // Depth is the Y word itself, not target_, so the origin does not affect it. With
            // panel width 600, Y30 and radius 4 at x = 100, the outline runs from (96, 600) down
            // to 570 and back up at x = 104.
            edge({at.x - r, pw}, {at.x - r, pw - y_}, {at.x + r, pw - y_}, {at.x + r, pw});
            break;
        case 2:
            edge({at.x - r, 0}, {at.x - r, y_}, {at.x + r, y_}, {at.x + r, 0});
            break;
        case 3:
            // Mirrored, face 3 is the edge at x = the panel length; X is already mirrored.
            if (mirror_)
                edge({pl, at.y - r}, {x_, at.y - r}, {x_, at.y + r}, {pl, at.y + r});
            else
                edge({0, at.y - r}, {x_, at.y - r}, {x_, at.y + r}, {0, at.y + r});
            break;
        case 4:
            // X is already mirrored, so subtracting it restores the depth: on a length of 800, X30
            // is held as 770, and 800 - 770 gives 30 from the edge at 0.
            if (mirror_)
                edge({0, at.y - r}, {pl - x_, at.y - r}, {pl - x_, at.y + r}, {0, at.y + r});
            else
                edge({pl, at.y - r}, {pl - x_, at.y - r}, {pl - x_, at.y + r}, {pl, at.y + r});
            break;
        default:
            c_.attempt();
            break;  // face 0 and beyond 5: not drawn, but it counts
    }
}

void GcodeDrawing::drill() {
    // An R54 on this line means one hole of that diameter at the target; otherwise the current
    // tool's spindles are drilled.
    if (hasR54_) {
        drillHole(target_, holeDiameter_ / 2);
        return;
    }
    const SpindleTable::Spindle* reference = nullptr;
    const Point at = target_;
    int holes = 0;
    for (size_t k = 0; k + 1 <= tool_.size() && !stopped(); k += 2) {
        const int n = roundHalfEven(numberAt(std::string_view(tool_).substr(k, 2)));
        // A spindle number of 0, or text that is no number, ends the list.
        if (n == 0) break;
        const SpindleTable::Spindle* s = spindle(n);
        if (!s) {
            c_.attempt();  // no such spindle: skipped, but it counts
            continue;
        }
        // The first existing spindle sits on the target and the others are placed relative to it.
        if (!reference) reference = s;
        if (++holes > kGcodeHolesPerBlock) {
            cutOff();
            break;
        }
        const float uf = unitFactor();
        const float r = 4 / uf;  // no spindle has a known diameter: each counts as 8 mm
        const bool edgeFace = faceMode_ >= 1 && faceMode_ <= 4;
        // Table offsets are in millimetres and are subtracted: with G71 and the target at x = 100,
        // a spindle 32 further along in the table drills at 68. On an edge face the spindles share
        // one position.
        const Point p =
            edgeFace ? at
                     : Point{at.x - (s->x - reference->x) / uf, at.y - (s->y - reference->y) / uf};
        drillHole(p, r);
    }
}

void GcodeDrawing::singleRow(bool alongX) {
    if (!hasR54_) return;
    float from = alongX ? target_.x : target_.y;
    float to = alongX ? (mirror_ && mirrorLength_ != 0 ? mirrorLength_ - i_ : i_) : j_;
    const float step = std::fabs(k_);
    if (!std::isfinite(from) || !std::isfinite(to)) return;
    const float direction = from > to ? -1.0f : 1.0f;
    const double span = std::fabs(static_cast<double>(to) - from);
    // The small allowance keeps the last hole when rounding makes an exact fit come out just
    // short: 320 at a step of 32 gives 11 holes. A step of 0 gives one hole.
    const double holes = step == 0 ? 1 : std::floor(span / step + 1e-4) + 1;
    // The limit is applied while the count is still a double, since a tiny step could exceed the
    // range of int.
    const int n = holes > kGcodeHolesPerBlock ? kGcodeHolesPerBlock : static_cast<int>(holes);
    const Point at = target_;
    for (int h = 0; h < n && !stopped(); ++h) {
        const float v = from + direction * step * static_cast<float>(h);
        drillHole(alongX ? Point{v, at.y} : Point{at.x, v}, holeDiameter_ / 2);
    }
    if (holes > kGcodeHolesPerBlock) cutOff();
}

void GcodeDrawing::spindleRow(bool alongX) {
    const size_t length = tool_.size();
    if (length < 2) return;
    const int first = roundHalfEven(numberAt(std::string_view(tool_).substr(0, 2)));
    const int last = roundHalfEven(numberAt(std::string_view(tool_).substr(length - 2, 2)));
    const SpindleTable::Spindle* a = spindle(first);
    const SpindleTable::Spindle* b = spindle(last);
    if (!a || !b) return;  // a spindle that does not exist: the row is skipped
    const float span = std::fabs(alongX ? a->x - b->x : a->y - b->y);
    // The divisor is the number of gaps: eight characters are four spindles with three gaps, so a
    // span of 96 mm gives a pitch of 32. A single spindle gives 0/0, which the next test rejects.
    const float pitch = span / ((static_cast<float>(length) - 4) / 2 + 1) / unitFactor();
    if (!std::isfinite(pitch) || !(pitch > 1)) return;
    float from = alongX ? target_.x : target_.y;
    float to = alongX ? i_ : j_;  // as the program gives it, mirrored or not
    // The row is walked upwards, so the pattern begins at the smaller coordinate whichever end the
    // program names first.
    if (from > to) std::swap(from, to);
    const float r = 4 / unitFactor();
    const Point at = target_;
    const size_t spindles = length / 2;
    for (int j = 1; !stopped(); ++j) {
        if (j > kGcodeHolesPerBlock) {
            cutOff();
            break;
        }
        const float v = from + pitch * static_cast<float>(j - 1);
        const size_t k = static_cast<size_t>(j - 1) % std::max<size_t>(spindles, 1) * 2;
        const int n = roundHalfEven(numberAt(std::string_view(tool_).substr(k, 2)));
        // A missing spindle leaves a gap, and the positions after it do not shift.
        if (spindle(n))
            drillHole(alongX ? Point{v, at.y} : Point{at.x, v}, r);
        else
            c_.attempt();
        // Tested after the hole is placed, so even a row shorter than one pitch gets one.
        if (from + pitch * static_cast<float>(j) > to) break;
    }
}

void GcodeDrawing::variables(const GcodeLine& line) {
    const std::string text = line.variableText();
    if (text.empty()) return;
    for (char letter = 'A'; letter <= 'I'; ++letter) {
        const size_t at = text.find(letter);
        if (at == std::string::npos) continue;
        if (const auto v =
                readGcodeValue(std::string_view(text).substr(at + 1), c_.programVariables))
            c_.programVariables[static_cast<size_t>(letter - 'A' + 1)] = *v;
    }
}

}  // namespace

// Draws one program, or only the part's border when there is no name or no text. The setting that
// suppresses errors affects just the message about a missing name.
void readGcodeProgram(DrawingContext& context, const GcodeProgram& program, const QByteArray& text,
                      QStringList& errors) {
    QString name = program.name;
    while (name.endsWith(QLatin1Char(' '))) name.chop(1);
    // The drawing keeps a reference to this copy with the trimmed name, so it must live until
    // finish() has run.
    GcodeProgram p = program;
    p.name = name;
    const auto borderFromPart = [&context, &p] {
        if (context.partLength * context.partWidth > 0)
            return context.setUpDrawingBox(context.partLength, context.partWidth, p.mirror);
        return false;
    };
    if (name.isEmpty()) {
        borderFromPart();
        if (!program.suppressErrors) errors.append(QStringLiteral("No Gcode Filename"));
        return;
    }
    if (text.isEmpty()) {
        const bool border = borderFromPart();
        errors.append((border ? QStringLiteral("  Border Created but ") : QString()) +
                      QStringLiteral("Gcode File Not Found for: ") + name +
                      QStringLiteral("   (Check Path)"));
        return;
    }
    GcodeDrawing drawing(context, p, errors);
    forEachProgramLine(std::string_view(text.constData(), static_cast<size_t>(text.size())),
                       [&drawing](std::string_view line) {
                           // Once the label's figures are spent, the remaining lines are passed
                           // over, so their variables and words have no effect either.
                           if (!drawing.stopped()) drawing.readLine(line);
                       });
    drawing.finish();
}

}  // namespace varnook
