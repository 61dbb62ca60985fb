/*
 * Reads a drilling and routing program line by line and draws it on a DrawingContext. Each line
 * has its variable names rewritten, then updates the section state, and a block line is parsed
 * into a Block and drawn. The order of lines matters: sections fill the variables that later
 * expressions use, the route point and the last x, y and z carry over from block to block, and
 * condition blocks switch drawing on and off. Expressions pass from joined conditions down to
 * comparisons and then to arithmetic.
 */
#include "cnc/TcnReader.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "base/Numbers.h"
#include "cnc/ExpressionEvaluator.h"
#include "cnc/ProgramNumbers.h"

namespace varnook {

namespace {

constexpr int kVariables = DrawingContext::kVariables;
using Variables = std::array<float, kVariables>;

/// Whether a character is one of a few: a plain loop, where QStringView::contains for every
/// character of a line cost more than the rest of reading it.
bool isOneOf(QChar c, QStringView set) {
    return std::find(set.begin(), set.end(), c) != set.end();
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
bool isAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

/// Separators of the keyword and the units header: carriage return, space, "=" (and tab).
bool isKeySeparator(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('=') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\t');
}

/// Field n (from 1) of a text split at the keyword separators, runs of them counting as one.
QStringView keyField(QStringView text, int n) {
    qsizetype i = 0;
    const qsizetype size = text.size();
    for (int field = 1;; ++field) {
        while (i < size && isKeySeparator(text[i])) ++i;
        if (i >= size) return {};
        const qsizetype start = i;
        while (i < size && !isKeySeparator(text[i])) ++i;
        if (field == n) return text.mid(start, i - start);
    }
}

/// Field n (from 1) of a text split at any of the given characters; adjacent separators give
/// an empty field, a field beyond the last is empty.
QStringView splitField(QStringView text, int n, QStringView separators) {
    // Unlike keyField, an empty field keeps its number: "3=|x" split at "=" and "|" has the fields
    // "3", "" and "x", so field 2 is empty and "x" is field 3.
    qsizetype start = 0;
    for (int field = 1; start <= text.size(); ++field) {
        qsizetype end = start;
        while (end < text.size() && !isOneOf(text[end], separators)) ++end;
        if (field == n) return text.mid(start, end - start);
        start = end + 1;
    }
    return {};
}

/// The leading number of a text with every "#" read as a space.
double numberOfKey(QStringView key) {
    QString spaced = key.toString();
    spaced.replace(QLatin1Char('#'), QLatin1Char(' '));
    return leadingNumber(spaced);
}

/// QStringView::trimmed, without its call where neither end can be a space (a character above
/// the space and below 128, as nearly every parameter is).
QStringView trimmedText(QStringView text) {
    const auto plain = [](QChar c) { return c.unicode() > u' ' && c.unicode() < 128; };
    if (!text.isEmpty() && plain(text.front()) && plain(text.back())) return text;
    return text.trimmed();
}

double variableValue(QChar letter, const Variables& variables) {
    const char16_t c = letter.toLower().unicode();
    // A to S: variables 1 to 19; other letters have no value.
    if (c >= u'a' && c <= u's') return variables[static_cast<size_t>(c - u'a' + 1)];
    return 0;
}

/// Arithmetic: the variables put in place by their first letter, then the expression evaluator.
double arithmeticValue(QStringView text, const Variables& variables) {
    // The cheap readings come first and the general evaluator last. simpleArithmeticValue takes
    // sums and products without brackets; a text it refuses is rewritten below with numbers in
    // place of the names.
    text = trimmedText(text);
    double value = 0;
    if (readPlainNumber(text, &value)) return value;
    if (text.isEmpty()) return 0;
    if (simpleArithmeticValue(text, variables, &value)) return value;
    QString expression;
    expression.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size();) {
        if (!isAsciiLetter(text[i])) {
            expression += text[i++];
            continue;
        }
        // The first letter alone picks the variable, and the loop swallows the rest of the name:
        // "lx2" is read as l.
        const QChar letter = text[i++];
        while (i < text.size() &&
               (isAsciiLetter(text[i]) || isDigit(text[i]) || text[i] == QLatin1Char('_')))
            ++i;
        expression += evaluatorNumberText(variableValue(letter, variables));
    }
    value = evaluateExpressionValue(expression);
    // An infinite or NaN result becomes 0, so the drawing code gets a finite number from here.
    return std::isfinite(value) ? value : 0;
}

/// Where the first character of a set lies outside parentheses, or -1.
qsizetype topLevelIndex(QStringView text, QStringView set) {
    // Brackets only move the depth and are no match themselves. In "(a<b)&c" a search for "&"
    // gives 5, while a search for "<" gives -1. With an unclosed "(" nothing after it is found.
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && isOneOf(c, set))
            return i;
    }
    return -1;
}

double comparisonValue(QStringView term, const Variables& variables) {
    // Without a comparison outside brackets the arithmetic value itself is returned, not 0 or 1.
    // evaluateValue relies on this for ordinary numbers such as a coordinate.
    const qsizetype at = topLevelIndex(term, u"<>=");
    if (at < 0) return arithmeticValue(term, variables);
    const QChar first = term[at];
    // A null character at the end of the term matches none of the second characters tested below.
    const QChar second = at + 1 < term.size() ? term[at + 1] : QChar();
    int length = 1;
    // The two-character operators are tested before the single ones; otherwise "a<=5" would split
    // at "<" and leave "=5" as its right side. "=" needs no test, being the default.
    enum { Less, LessEqual, Greater, GreaterEqual, Equal, NotEqual } op = Equal;
    if (first == QLatin1Char('<') && second == QLatin1Char('='))
        op = LessEqual, length = 2;
    else if (first == QLatin1Char('<') && second == QLatin1Char('>'))
        op = NotEqual, length = 2;
    else if (first == QLatin1Char('>') && second == QLatin1Char('='))
        op = GreaterEqual, length = 2;
    else if (first == QLatin1Char('<'))
        op = Less;
    else if (first == QLatin1Char('>'))
        op = Greater;
    const double left = arithmeticValue(term.left(at), variables);
    const double right = arithmeticValue(term.mid(at + length), variables);
    bool holds = false;
    switch (op) {
        case Less:
            holds = left < right;
            break;
        case LessEqual:
            holds = left <= right;
            break;
        case Greater:
            holds = left > right;
            break;
        case GreaterEqual:
            holds = left >= right;
            break;
        case Equal:
            holds = left == right;
            break;
        case NotEqual:
            holds = left != right;
            break;
    }
    return holds ? 1 : 0;
}

constexpr float kEndSlack = 0.1f;  // rows run to their end give or take this

double cosDegrees(float angle) {
    return std::cos(static_cast<double>(angle * kDegree));
}
double sinDegrees(float angle) {
    return std::sin(static_cast<double>(angle * kDegree));
}

/// A value as a pattern with that many decimals writes it and reads it back.
float roundedTo(float value, double scale) {
    if (!std::isfinite(value)) return value;
    return static_cast<float>(std::round(static_cast<double>(value) * scale) / scale);
}

float distance(float x1, float y1, float x2, float y2) {
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

/// The number of a block keyword "W#<n>{", or -1.
int blockNumber(QStringView keyword) {
    // The length bounds leave room for one to six digits between "W#" and "{", so the number fits
    // an int without a check for overflow. "W#81{" gives 81.
    if (keyword.size() < 4 || keyword.size() > 9 || keyword[0] != QLatin1Char('W') ||
        keyword[1] != QLatin1Char('#') || !keyword.endsWith(QLatin1Char('{')))
        return -1;
    int n = 0;
    for (qsizetype i = 2; i < keyword.size() - 1; ++i) {
        if (!isDigit(keyword[i])) return -1;
        n = n * 10 + (keyword[i].unicode() - u'0');
    }
    return n;
}

// Must list the same numbers as the switch in drawBlock: readLine drops a block missing here
// before its parameters are read, and so it does not move the last x, y and z either. Block 2001
// draws nothing but belongs here because drawBlock evaluates its condition.
bool isDrawnBlock(int n) {
    switch (n) {
        case 81:
        case 83:
        case 1010:
        case 1902:
        case 1001:
        case 1903:
        case 1904:
        case 1050:
        case 1051:
        case 89:
        case 2201:
        case 2203:
        case 2101:
        case 2104:
        case 2111:
        case 2112:
        case 2113:
        case 2001:
            return true;
        default:
            return false;
    }
}

// The order is part of the program format, since block parameters hold indexes into this table: a
// join is 0 or 1, and a comparison is stored as 0 to 5 with 2 added on reading.
const char* const kOperators[] = {" & ", " | ", "<", "<=", ">", ">=", "=", "<>"};

QLatin1String operatorText(int index) {
    if (index < 0 || index >= 8) return QLatin1String();
    return QLatin1String(kOperators[index]);
}

}  // namespace

/// The parameters of one block line; what a block does not give is 0.
struct TcnReader::Block {
    float x = 0, y = 0, z = 0;
    float cx = 0, cy = 0;
    // A centre offset of 0 differs from one not given, hence the flags: block 2101 works out its
    // own offset when one is missing. cxAbsolute speaks for both coordinates in block 2113.
    bool cxAbsolute = false, cxGiven = false, cyGiven = false;
    int direction = 0;
    float diameter = 0;
    bool relative = false;
    float length = 0, x2 = 0, y2 = 0, angle = 0;
    // The default 0 is the index of " & ", so an unused comparison adds just another "&" between
    // empty terms, which evaluateValue skips.
    int compare[3] = {0, 0, 0};
    int join[2] = {0, 0};
    QString left[3], right[3];
    int count = 0;
    // Some of these change their role with the block: drawCircleOfHoles takes startX as the first
    // angle, startY as the radius and endX as a switch, and block 1051 takes endX as a y.
    float startX = 0, startY = 0, step = 0, endX = 0, endY = 0, pitch = 0, rowLength = 0;
    bool angleGiven = false;
};

// Returns a plain number for arithmetic and 1 or 0 for a comparison or joined conditions. One
// leading "=" is dropped first, so that it is not taken for a comparison with nothing on its left.
double TcnReader::evaluateValue(QStringView text, const Variables& variables) {
    text = trimmedText(text);
    if (text.startsWith(QLatin1Char('='))) text = text.mid(1);
    double value = 0;
    if (readPlainNumber(text, &value)) return value;
    if (topLevelIndex(text, u"&|") < 0) return comparisonValue(text, variables);
    // Joined conditions: "|" of "&" groups; an empty term (an operand not given) is passed over.
    bool any = false, result = false, group = true, groupHasTerm = false;
    qsizetype start = 0;
    int depth = 0;
    // Runs one step past the last character so that the end closes the last term and group with
    // the same code as an operator does. In "1&0|1" the first group gives 0 at the "|", the second
    // gives 1 at the end, and the result is 1.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        const QChar c = end ? QChar() : text[i];
        if (c == QLatin1Char('(')) ++depth;
        if (c == QLatin1Char(')')) --depth;
        // Operators inside brackets do not split the text; they stay in the term.
        if (!end && (depth != 0 || (c != QLatin1Char('&') && c != QLatin1Char('|')))) continue;
        const QStringView term = text.mid(start, i - start).trimmed();
        if (!term.isEmpty()) {
            const bool holds = comparisonValue(term, variables) != 0;
            group = groupHasTerm ? group && holds : holds;
            groupHasTerm = true;
        }
        if (end || c == QLatin1Char('|')) {
            // A group without a single term has no say, so empty operands neither fail an "&" nor
            // satisfy an "|".
            if (groupHasTerm) {
                result = any ? result || group : group;
                any = true;
            }
            groupHasTerm = false;
            group = true;
        }
        start = i + 1;
    }
    // If no term was found at all, the condition counts as false.
    return any && result ? 1 : 0;
}

// Clears what the reader remembers from line to line, and must run before readProgram. The
// variables kept in the drawing context are not touched here.
void TcnReader::beginDrawing() {
    programActive_ = true;
    currentSide_ = 0;
    inOffsetSection_ = inValueVariableSection_ = inTextVariableSection_ = false;
    lastX_ = lastY_ = lastZ_ = 0;
    routeX_ = routeY_ = 0;
    routeSide_ = 0;
    textVariables_.fill(QString());
    reportedTooMany_ = reportedLongLine_ = reportedPasted_ = false;
    pasted_ = 0;
}

void TcnReader::readProgram(QStringView text) {
    qsizetype start = 0;
    const qsizetype size = text.size();
    qsizetype nextLf = -2;  // the next LF at or after start, -1 none, -2 not looked for yet
    // The context can end the drawing early; the check between lines stops the reading too, and
    // the lines drawn so far remain.
    while (start < size && !context_->cutShort()) {
        // The line ends at the first CR or LF: both looked for with Qt's vector search.
        if (nextLf != -1 && nextLf < start) nextLf = text.indexOf(QLatin1Char('\n'), start);
        // Once a search has found no LF, nextLf stays -1 and the text is not searched again for
        // each line of a program that ends its lines with CR alone.
        const qsizetype lf = nextLf < 0 ? size : nextLf;
        // Searched only as far as the LF, so a program with LF alone is not scanned to its end for
        // each line. In "ab\r\ncd" the LF is at 3, the CR at 2, and the line is "ab".
        const qsizetype cr = text.mid(start, lf - start).indexOf(QLatin1Char('\r'));
        qsizetype end = cr < 0 ? lf : start + cr;
        try {
            readLine(text.mid(start, end - start));
        } catch (const std::bad_alloc&) {
            // A fresh flag rather than a member, so an earlier message cannot keep this one from
            // being reported.
            bool told = false;
            error(told,
                  QStringLiteral("Not enough memory to draw program %1: the drawing stops there.")
                      .arg(programName_.trimmed()));
            return;
        }
        // CR LF counts as one line end; without this step an extra empty line would be read after
        // each such line.
        if (end < size && text[end] == QLatin1Char('\r') && end + 1 < size &&
            text[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
}

// Replaces "r" and its number by the text variable of that number. False means the line must be
// dropped, and out is then incomplete. Pasted text goes straight to out and is not scanned again,
// so a text variable that contains another's name is not expanded further.
bool TcnReader::substituteTextVariables(QStringView line, QString& out) {
    out.clear();
    out.reserve(std::min(line.size(), kMaxLineLength));
    for (qsizetype i = 0; i < line.size();) {
        if (line[i] == QLatin1Char('r') && i + 1 < line.size() && isDigit(line[i + 1])) {
            qsizetype j = i + 1;
            while (j < line.size() && isDigit(line[j])) ++j;
            int n = -1;
            // Six digits at most keep the sum within an int. A longer number leaves n at -1, and
            // the text stays as written.
            if (j - i - 1 <= 6) {
                n = 0;
                for (qsizetype k = i + 1; k < j; ++k) n = n * 10 + (line[k].unicode() - u'0');
            }
            // The last slot is excluded because it holds the "1" that says text variables are in
            // use, not a text. An unset variable keeps its name in the line.
            if (n >= 0 && n < kTextVariables - 1 &&
                !textVariables_[static_cast<size_t>(n)].isEmpty()) {
                const QString& text = textVariables_[static_cast<size_t>(n)];
                // Checked before pasting: a line may never hold more than the bound.
                if (out.size() + text.size() > kMaxLineLength) {
                    error(reportedLongLine_,
                          QStringLiteral(
                              "Text variables make a line of program %1 longer than %2 characters: "
                              "such lines are not read.")
                              .arg(programName_.trimmed(), QString::number(kMaxLineLength)));
                    return false;
                }
                // pasted_ adds up over all lines until beginDrawing clears it, so many lines that
                // each keep within the line limit are bounded as well.
                if (pasted_ + text.size() > kMaxPastedPerDrawing) {
                    error(reportedPasted_,
                          QStringLiteral(
                              "Text variables paste more than %2 characters into program %1: "
                              "the lines after are not read.")
                              .arg(programName_.trimmed(), QString::number(kMaxPastedPerDrawing)));
                    return false;
                }
                pasted_ += text.size();
                out += text;
            } else {
                out += line.mid(i, j - i);
            }
            i = j;
            continue;
        }
        out += line[i++];
    }
    return true;
}

void TcnReader::readLine(QStringView line) {
    QString rewritten;
    // Variable names v0 to v7 are the letters a to g and i (h is the panel width).
    if (line.contains(QLatin1Char('v'))) {
        // The digit is the index: "v3" becomes d and "v7" becomes i. Text variables need no such
        // pass after pasting, because their own section lines went through this one when they were
        // read.
        static const char16_t kLetters[] = u"abcdefgi";
        QString out;
        out.reserve(line.size());
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            if (c == QLatin1Char('v') && i + 1 < line.size() && line[i + 1] >= QLatin1Char('0') &&
                line[i + 1] <= QLatin1Char('7')) {
                out += QChar(kLetters[line[i + 1].unicode() - u'0']);
                ++i;
            } else {
                out += c;
            }
        }
        rewritten = std::move(out);
        line = rewritten;
    }
    if (textVariables_[kTextVariables - 1] == QLatin1String("1") &&
        line.contains(QLatin1Char('r'))) {
        // line may be a view into rewritten, so the new text is built in a string of its own and
        // moved over only when the old one has been read through.
        QString out;
        if (!substituteTextVariables(line, out)) return;
        rewritten = std::move(out);
        line = rewritten;
    }

    const QStringView keyword = keyField(line, 1);
    DrawingContext& dc = *context_;
    const QChar lead = keyword.isEmpty() ? QChar() : keyword[0];
    // Most of this is a shortcut past the comparisons below; section entries and blocks are dealt
    // with further down, from the same keyword.
    if (lead == QLatin1Char('W') || lead == QLatin1Char('$') || lead == QLatin1Char('#')) {
        // Blocks, comments and section entries name no section.
    } else if (keyword == u"::UNm" || keyword == u"::UNi") {
        // Runs of separators count as one, so names and values alternate: in "::UNm a=800 b=450
        // c=18" the fields 3, 5 and 7 are 800, 450 and 18.
        const auto length = static_cast<float>(leadingNumber(keyField(line, 3).toString()));
        const auto width = static_cast<float>(leadingNumber(keyField(line, 5).toString()));
        const int thickness = roundHalfEven(leadingNumber(keyField(line, 7).toString()));
        dc.panelLength = length;
        dc.panelWidth = width;
        // The sizes are also stored as variables, since expressions look them up by letter and
        // drawPanelOutline and drawHole take them from there. They must be set before the outline
        // is drawn below.
        dc.programVariables[DrawingContext::kVariableL] = length;
        dc.programVariables[DrawingContext::kVariableH] = width;
        dc.programVariables[DrawingContext::kVariableS] = static_cast<float>(thickness);
        // A part without a size of its own takes its scale from the program, never from an
        // earlier label.
        if (!dc.canDraw()) dc.fitPanel(length, width);
        drawPanelOutline();
    } else if (keyword == u"OFFS{") {
        inOffsetSection_ = true;
    } else if (keyword == u"}OFFS") {
        inOffsetSection_ = false;
    } else if (keyword == u"VARV{") {
        inValueVariableSection_ = true;
    } else if (keyword == u"}VARV") {
        inValueVariableSection_ = false;
    } else if (keyword == u"VAR{") {
        inTextVariableSection_ = true;
    } else if (keyword == u"}VAR") {
        inTextVariableSection_ = false;
    } else if (keyword.size() == 7 && keyword.startsWith(u"SIDE#") &&
               keyword[6] == QLatin1Char('{') && keyword[5] >= QLatin1Char('1') &&
               keyword[5] <= QLatin1Char('6')) {
        currentSide_ = keyword[5].unicode() - u'0';
    } else if (keyword == u"}SIDE") {
        currentSide_ = 0;
    }

    // Section contents.
    if (inOffsetSection_) return;
    // The section flags were updated above for this same line, so a closing line is no longer
    // taken for an entry.
    if (inValueVariableSection_) {
        const double n = numberOfKey(keyword);
        // Entries 0 to 6 go to indexes 1 to 7, the letters a to g, and entry 7 goes to index 9,
        // the letter i. Index 8 is h, the panel width, and is passed over just as in the table of
        // letters above.
        const int index = roundHalfEven(n < 7 ? n + 1 : n + 2);
        // Entry numbers come from the program, so an index outside the array is ignored.
        if (index >= 0 && index < kVariables)
            dc.programVariables[static_cast<size_t>(index)] =
                static_cast<float>(leadingNumber(splitField(line, 2, u"|").toString()));
        return;
    }
    if (inTextVariableSection_) {
        const int n = roundHalfEven(numberOfKey(keyword));
        if (n >= 0 && n < kTextVariables) {
            QString text = splitField(line, 2, u"=|").toString();
            // Asked before the move, which leaves text without a dependable content. An empty text
            // is stored, which unsets the variable, but does not switch substitution on.
            const bool given = !text.isEmpty();
            textVariables_[static_cast<size_t>(n)] = std::move(text);
            if (given) textVariables_[kTextVariables - 1] = QStringLiteral("1");
        }
        return;
    }

    const int block = blockNumber(keyword);
    // Blocks in a part that is switched off are not even parsed, so they leave the last position
    // and the route point alone, and a condition among them is not evaluated.
    if (programActive_ && isDrawnBlock(block)) {
        Block b;
        readBlockParameters(line, b);
        drawBlock(block, b);
    }
    // These two act even while drawing is off. After a condition in block 2001, block 2005 works
    // as an else by flipping the state, and 2002 as an end by switching drawing on again.
    if (block == 2005)
        programActive_ = !programActive_;
    else if (block == 2002)
        programActive_ = true;
}

void TcnReader::readBlockParameters(QStringView line, Block& b) {
    const Variables& vars = context_->programVariables;
    // Values are computed in double and then narrowed to float, the precision of the drawing.
    const auto value = [&](QStringView text) {
        return static_cast<float>(evaluateValue(text, vars));
    };
    // Parameters are applied as they are handed over, and several keys share a field, such as 3,
    // 8512 and 8514 for z; the one handled last wins.
    forEachBlockParameter(line, [&](int key, QStringView text) {
        switch (key) {
            case 1:
                b.x = value(text);
                break;
            case 2:
                b.y = value(text);
                break;
            case 3:
                b.z = std::fabs(value(text));
                break;
            case 31:
            case 32: {
                // An absolute value starts with "a" and one more character, and both are cut off:
                // "a;50" is read as 50. The bound keeps the cut inside a text that is only "a",
                // which then counts as 0.
                const bool absolute = text.startsWith(QLatin1Char('a'));
                const float v =
                    value(absolute ? text.mid(std::min<qsizetype>(2, text.size())) : text);
                if (key == 31) {
                    b.cx = v;
                    b.cxAbsolute = absolute;
                    b.cxGiven = true;
                } else {
                    b.cy = v;
                    b.cyGiven = true;
                }
                break;
            }
            case 34:
                b.direction = roundHalfEven(value(text));
                break;
            case 1002:
                b.diameter = value(text);
                break;
            case 8015:
                b.relative = value(text) != 0;
                break;
            case 8017:
                b.length = value(text);
                break;
            case 8020:
                b.x2 = value(text);
                break;
            case 8021:
                b.y2 = value(text);
                break;
            case 8044:
                b.angle = value(text);
                break;
            case 8060:
            case 8061:
            case 8062:
                // Moves the comparison past the two join operators in kOperators: 0 becomes 2,
                // which is "<", and 5 becomes 7, which is "<>".
                b.compare[key - 8060] = roundHalfEven(static_cast<double>(value(text)) + 2);
                break;
            case 8065:
            case 8066:
                b.join[key - 8065] = roundHalfEven(value(text));
                break;
            case 8070:
            case 8071:
            case 8072:
                // The operand is evaluated here and kept as number text, so the condition built in
                // drawBlock holds no variable names. An operand not given stays an empty string.
                b.left[key - 8070] = plainNumberText(value(text));
                break;
            case 8073:
            case 8074:
            case 8075:
                b.right[key - 8073] = plainNumberText(value(text));
                break;
            case 8509:
                b.count = roundHalfEven(value(text));
                break;
            case 8510:
                b.startX = value(text);
                break;
            case 8511:
                b.startY = value(text);
                break;
            case 8512:
                b.z = std::fabs(value(text));
                break;
            case 8513:
                // Sets the diameter as well as the step; if 1002 or 8516 is handled after it, that
                // value replaces the diameter and leaves the step.
                b.step = b.diameter = value(text);
                break;
            case 8514:
                // The sign is kept here, unlike with keys 3 and 8512.
                b.z = value(text);
                break;
            case 8516:
                b.diameter = value(text);
                break;
            case 8517:
            case 8518:
                b.endX = value(text);
                break;
            case 8519:
                b.endY = value(text);
                break;
            case 8520:
                b.pitch = value(text);
                break;
            case 8526:
                b.angle = value(text);
                break;
            case 8527:
                b.rowLength = value(text);
                break;
            case 8528:
                b.angleGiven = value(text) != 0;
                break;
            default:
                break;  // tools and numbers the drawing does not use
        }
    });
    // Relative to the last block read, whatever its kind. z is added after its sign was dropped
    // under keys 3 and 8512.
    if (b.relative) {
        b.x += lastX_;
        b.y += lastY_;
        b.z += lastZ_;
    }
    // Saved after the addition, so relative blocks build on each other: x 10 followed by two
    // relative blocks with x 5 gives 15 and then 20.
    lastX_ = b.x;
    lastY_ = b.y;
    lastZ_ = b.z;
}

// The flag given by the caller makes a message appear once, so a fault repeated on many lines does
// not flood the list. Without a list the call does nothing and the flag stays clear.
void TcnReader::error(bool& told, const QString& text) {
    if (told || !errors_) return;
    told = true;
    errors_->append(text);
}

void TcnReader::tooManyHoles() {
    error(reportedTooMany_,
          QStringLiteral("Too many holes in one block of program %1: only the first %2 are drawn.")
              .arg(programName_.trimmed())
              .arg(kMaxHolesPerBlock));
}

void TcnReader::drawBlock(int keyword, const Block& b) {
    switch (keyword) {
        case 81:
            drawHole(b.x, b.y, b.z, b.diameter, currentSide_);
            break;
        case 83:
            // The hole is given in polar form: length and angle from the point (cx, cy).
            drawHole(static_cast<float>(b.cx + b.length * cosDegrees(b.angle)),
                     static_cast<float>(b.cy + b.length * sinDegrees(b.angle)), b.z, b.diameter,
                     currentSide_);
            break;
        case 1010:
            drawCircleOfHoles(b);
            break;
        case 1902:
        case 1001:
        case 1903:
        case 1904:
            drawRowOfHoles(keyword, b);
            break;
        case 1050: {
            const DrawingContext& dc = *context_;
            context_->drawPartLine(dc.mirrorX(b.startX), b.startY, dc.mirrorX(b.endX), b.startY);
            break;
        }
        case 1051: {
            const DrawingContext& dc = *context_;
            // The line keeps startX, and its far end in y comes from endX.
            context_->drawPartLine(dc.mirrorX(b.startX), b.startY, dc.mirrorX(b.startX), b.endX);
            break;
        }
        case 89:
            // The side is fixed where the route starts. The line and arc blocks after it test
            // routeSide_, not the side that is current when they are read.
            routeX_ = b.x;
            routeY_ = b.y;
            routeSide_ = currentSide_;
            break;
        case 2201:
            routeLineTo(b.x, b.y);
            break;
        case 2203:
            routeLineTo(static_cast<float>(routeX_ + b.length * cosDegrees(b.angle)),
                        static_cast<float>(routeY_ + b.length * sinDegrees(b.angle)));
            break;
        case 2101: {
            // A missing offset is half the way to the end point: from route x 10 to x 30 it is 10,
            // which puts the centre at 20.
            const float cx = b.cxGiven ? b.cx : (b.x - routeX_) / 2;
            const float cy = b.cyGiven ? b.cy : (b.y - routeY_) / 2;
            routeArcTo(routeX_ + cx, routeY_ + cy, b.x, b.y, b.direction == 0);
            break;
        }
        case 2104: {
            // The centre of the circle through the route point, (X2, Y2) and (X, Y).
            const double ax = routeX_, ay = routeY_, bx = b.x2, by = b.y2, cx = b.x, cy = b.y;
            // d is four times the signed area of the triangle, so it is 0 when the points lie on a
            // line. For (0,0), (1,1) and (2,0) d is -4 and the centre comes out at (1,0). The sums
            // use double because squared coordinates would soon exhaust a float.
            const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
            if (d == 0 || !std::isfinite(d)) {
                routeLineTo(b.x, b.y);  // three points on a line: no circle through them
                break;
            }
            const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
            const double ux = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
            const double uy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
            // Here a direction other than 0 means clockwise, the reverse of the other arc blocks.
            routeArcTo(static_cast<float>(ux), static_cast<float>(uy), b.x, b.y, b.direction != 0);
            break;
        }
        case 2111:
        case 2112: {
            // The sign picks the side of the chord for arcCentreFromRadius. For 2111 the centre
            // lies left of the travel when the arc runs counterclockwise and right when it runs
            // clockwise, which gives the shorter arc; 2112 flips the sign for the longer one.
            float r = b.direction != 0 ? b.length : -b.length;
            if (keyword == 2112) r = -r;
            const QPointF centre = arcCentreFromRadius(routeX_, routeY_, b.x, b.y, r);
            routeArcTo(static_cast<float>(centre.x()), static_cast<float>(centre.y()), b.x, b.y,
                       b.direction == 0);
            break;
        }
        case 2113: {
            float cx = 0, cy = 0, radius = 0;
            // An absolute centre has its radius measured from the route point. Otherwise cx and cy
            // are offsets from that point, so their length is the radius already.
            if (b.cxAbsolute) {
                cx = b.cx;
                cy = b.cy;
                radius = distance(routeX_, routeY_, cx, cy);
            } else {
                cx = routeX_ + b.cx;
                cy = routeY_ + b.cy;
                radius = std::sqrt(b.cx * b.cx + b.cy * b.cy);
            }
            // The block gives no end point, only its angle seen from the centre, so the end is put
            // on the circle at that angle.
            const auto ex = static_cast<float>(cx + radius * cosDegrees(b.angle));
            const auto ey = static_cast<float>(cy + radius * sinDegrees(b.angle));
            routeArcTo(cx, cy, ex, ey, b.direction == 0);
            break;
        }
        case 2001: {
            QString condition;
            // With only the first comparison given, say 5 = 5, the text is "5=5" followed by four
            // "&" with blanks between them. evaluateValue skips the empty terms, and the condition
            // holds.
            for (int k = 0; k < 3; ++k) {
                condition += b.left[k];
                condition += operatorText(b.compare[k]);
                condition += b.right[k];
                if (k < 2) condition += operatorText(b.join[k]);
            }
            // From here on drawing stays off if the condition fails, until block 2005 or 2002
            // changes the state.
            programActive_ = evaluateValue(condition, context_->programVariables) != 0;
            break;
        }
        default:
            break;
    }
}

void TcnReader::drawCircleOfHoles(const Block& b) {
    // Also keeps a count of 0 away from the division below.
    if (b.count <= 0) return;
    float step = b.step;
    // With endX set the holes are spread evenly over the full circle: 8 holes are 45 degrees
    // apart. The whole count is used, so the spacing stays right even if the cap cuts the number
    // drawn.
    if (b.endX != 0) step = 360.0f / static_cast<float>(b.count);
    float a = b.startX;
    const float r = b.startY;
    const int count = std::min(b.count, kMaxHolesPerBlock);
    for (int i = 1; i <= count && !context_->cutShort(); ++i) {
        drawHole(static_cast<float>(b.x + r * cosDegrees(a)),
                 static_cast<float>(b.y + r * sinDegrees(a)), b.z, b.diameter, currentSide_);
        a -= step;  // clockwise
    }
    if (b.count > kMaxHolesPerBlock) tooManyHoles();
}

void TcnReader::drawRowOfHoles(int keyword, const Block& b) {
    // Written this way so that NaN is refused along with 0 and negative pitches; with a pitch of 0
    // the loops below would never move on.
    if (!(b.pitch > 0)) return;
    int holes = 0;
    // False once the cap is reached.
    const auto room = [&] {
        // Called before each hole, and it counts that hole. The cap also ends a row whose pitch is
        // too small to change a large float position when added.
        if (context_->cutShort()) return false;  // the label's figures are spent
        if (holes < kMaxHolesPerBlock) {
            ++holes;
            return true;
        }
        tooManyHoles();
        return false;
    };
    if (keyword == 1904) {
        float sx = b.startX, sy = b.startY, direction = b.angle, length = b.rowLength;
        // With an angle given, the row follows it for rowLength as it stands. Otherwise direction
        // and length come from the two end points.
        if (!b.angleGiven) {
            direction = DrawingContext::headingAngle(b.startX, b.startY, b.endX, b.endY);
            // The slack makes up for rounding in the running sum: with ends 96 apart and a pitch
            // of 32 the holes fall at 0, 32, 64 and 96, and the last must not be lost to a tiny
            // excess.
            length = distance(b.startX, b.startY, b.endX, b.endY) + kEndSlack;
        }
        // An infinite length would fill the row up to the cap.
        if (!std::isfinite(length)) return;
        const double c = cosDegrees(direction), s = sinDegrees(direction);
        for (float d = 0; d <= length; d += b.pitch) {
            if (!room()) return;
            drawHole(static_cast<float>(sx + d * c), static_cast<float>(sy + d * s), b.z,
                     b.diameter, currentSide_);
        }
        return;
    }
    // Block 1903 runs along y; 1902 and 1001, the others that get this far, run along x.
    const bool alongY = keyword == 1903;
    const float start = alongY ? b.startY : b.startX;
    const float end = alongY ? b.endY : b.endX;
    const auto hole = [&](float p) {
        if (alongY)
            drawHole(b.x2, p, b.z, b.diameter, currentSide_);
        else if (currentSide_ == 4 || currentSide_ == 6)
            drawHole(b.z, p, b.y2, b.diameter, currentSide_);
        else
            drawHole(p, b.y2, b.z, b.diameter, currentSide_);
    };
    // A row may be given from its far end. The pitch is positive, so it is subtracted here and the
    // slack moves to the other side of the end.
    if (start > end) {
        for (float p = start; p >= end - kEndSlack; p -= b.pitch) {
            if (!room()) return;
            hole(p);
        }
    } else {
        for (float p = start; p <= end + kEndSlack; p += b.pitch) {
            if (!room()) return;
            hole(p);
        }
    }
}

// What the arguments mean depends on the side. Side 1 uses x and y as the place of the symbol;
// sides 3 and 5 use x along the edge and z as the depth and ignore y. The diameter shows only on
// the edge sides, as the width of the outline.
void TcnReader::drawHole(float x, float y, float z, float diameter, int side) {
    DrawingContext& dc = *context_;
    const float half = diameter / 2;
    switch (side) {
        case 1:
            dc.drawHoleSymbol(x, y);
            break;
        case 3:
        case 5: {
            // Into the edge y = h (side 5) or y = 0 (side 3): the three inner sides of the hole.
            const float h = dc.programVariables[DrawingContext::kVariableH];
            // A z past the middle is replaced by its distance from h, so the drawn depth stays
            // within half of h: with h 400, z 380 gives 20 and z 30 stays 30.
            const float depth = z > h / 2 ? h - z : z;
            const float x1 = dc.mirrorX(x - half);
            const float x2 = dc.mirrorX(x + half);
            const float edge = side == 5 ? h : 0;
            const float bottom = side == 5 ? h - depth : depth;
            dc.drawPartLine(x1, edge, x1, bottom);
            dc.drawPartLine(x1, bottom, x2, bottom);
            dc.drawPartLine(x2, bottom, x2, edge);
            break;
        }
        case 4:
        case 6: {
            // Into the edge x = 0 (side 6) or x = l (side 4), mirrored drawings the other way.
            const float l = dc.programVariables[DrawingContext::kVariableL];
            // On these sides x is the position along the edge and is drawn as y, while z is the
            // depth and is drawn as x.
            const float p = x;
            const float d = z;
            // Mirrors about the program's own length: with l 800 a hole of depth 30 on side 6 runs
            // from 800 to 770 instead of from 0 to 30.
            const auto mx = [&](float v) { return dc.mirrorDrawing ? l - v : v; };
            if (side == 6) {
                dc.drawPartLine(mx(0), p - half, mx(d), p - half);
                dc.drawPartLine(mx(d), p - half, mx(d), p + half);
                dc.drawPartLine(mx(0), p + half, mx(d), p + half);
            } else {
                dc.drawPartLine(mx(l), p - half, mx(l - d), p - half);
                dc.drawPartLine(mx(l - d), p - half, mx(l - d), p + half);
                dc.drawPartLine(mx(l - d), p + half, mx(l), p + half);
            }
            break;
        }
        default:
            dc.attempt();  // side 2 (the bottom) and outside any side: nothing, but it counts
            break;
    }
}

// For a route on another side this neither draws nor moves the route point. Otherwise the end
// becomes the start of the next piece, so the update must come after the line is drawn.
void TcnReader::routeLineTo(float x, float y) {
    if (routeSide_ != 1) return;
    DrawingContext& dc = *context_;
    dc.drawPageLine(dc.toPageX(routeX_), dc.toPageY(routeY_), dc.toPageX(x), dc.toPageY(y));
    routeX_ = x;
    routeY_ = y;
}

void TcnReader::routeArcTo(float cx, float cy, float x, float y, bool clockwise) {
    if (routeSide_ != 1) return;
    DrawingContext& dc = *context_;
    const float radius = distance(cx, cy, x, y);
    // The angles serve only to tell a full circle from an arc. Rounding to four decimals lets an
    // end point that returns to the start match despite small float errors.
    const float start = roundedTo(
        DrawingContext::headingAngle(dc.mirrorX(cx), cy, dc.mirrorX(routeX_), routeY_), 1e4);
    const float end =
        roundedTo(DrawingContext::headingAngle(dc.mirrorX(cx), cy, dc.mirrorX(x), y), 1e4);
    const float pcx = dc.toPageX(cx), pcy = dc.toPageY(cy);
    // Mirroring reverses the sense of rotation, so the order of the two end points below depends
    // on both the direction and the mirror flag.
    if (start != end) {
        const float sx = dc.toPageX(routeX_), sy = dc.toPageY(routeY_);
        const float ex = dc.toPageX(x), ey = dc.toPageY(y);
        // The page arc runs clockwise from its third point to its second.
        if (clockwise != dc.mirrorDrawing)
            dc.drawPageArc(pcx, pcy, ex, ey, sx, sy);
        else
            dc.drawPageArc(pcx, pcy, sx, sy, ex, ey);
    } else {
        // Start and end lie in the same direction from the centre, which is read as a full turn,
        // not as an arc of no length.
        dc.drawPageCircle(pcx, pcy, 2 * radius * dc.drawScale, true);
    }
    // The route goes on from the end point as the program gives it, even if that point is not
    // quite on the circle.
    routeX_ = x;
    routeY_ = y;
}

void TcnReader::drawPanelOutline() {
    DrawingContext& dc = *context_;
    const float l = dc.programVariables[DrawingContext::kVariableL];
    const float h = dc.programVariables[DrawingContext::kVariableH];
    dc.drawPartLine(0, 0, 0, h);
    dc.drawPartLine(0, h, l, h);
    dc.drawPartLine(l, h, l, 0);
    dc.drawPartLine(l, 0, 0, 0);
}

// Goes from the middle of the chord at a right angle to the centre; a positive r puts it left of
// the way from the first point to the second. From (0,0) to (6,0) with r 5 half the chord is 3,
// the distance is 4 and the centre is (3,4); with r -5 it is (3,-4).
QPointF TcnReader::arcCentreFromRadius(float x1, float y1, float x2, float y2, float r) {
    float big = roundedTo(std::fabs(r), 1e5);
    const float half = roundedTo(distance(x1, y1, x2, y2) / 2, 1e5);
    // This also keeps the root below from getting a negative number. The centre is then the middle
    // of the chord and the arc a half circle.
    if (big < half) big = half;  // too short to reach: half the chord
    const float theta = DrawingContext::headingAngle(x1, y1, x2, y2);
    const auto mx = static_cast<float>(x1 + half * cosDegrees(theta));
    const auto my = static_cast<float>(y1 + half * sinDegrees(theta));
    const float d = std::sqrt(big * big - half * half);
    const float phi = r > 0 ? theta + 90 : theta - 90;
    return {static_cast<float>(mx + d * cosDegrees(phi)),
            static_cast<float>(my + d * sinDegrees(phi))};
}

// A new reader is made for each program, so nothing passes from one to the next except what the
// context itself keeps. beginDrawing has to come before readProgram, since it switches drawing on.
void drawTcnProgram(DrawingContext& context, QStringView text, const QString& programName,
                    QStringList* errors) {
    TcnReader reader(context);
    reader.setProgram(programName, errors);
    reader.beginDrawing();
    reader.readProgram(text);
}

}  // namespace varnook
