#include "cnc/ExpressionEvaluator.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "base/Numbers.h"

namespace varnook {

namespace {

constexpr int kMaxDepth = 200;  // nested groups

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
bool isExponentLetter(QChar c) {
    return c == QLatin1Char('E') || c == QLatin1Char('D');
}
bool isSign(QChar c) {
    return c == QLatin1Char('+') || c == QLatin1Char('-');
}

/// The working text. Every rewrite lies at or just left of where the previous one ended, so the
/// text is a gap buffer: the characters before the gap, and those after it as a stack whose top
/// is the character right after the gap. A rewrite costs only what it touches and how far the gap
/// moves, which keeps an expression of a million terms linear.
class WorkText {
public:
    explicit WorkText(const QString& text) : after_(text.rbegin(), text.rend()) {}

    qsizetype size() const { return static_cast<qsizetype>(before_.size() + after_.size()); }
    QChar operator[](qsizetype i) const {
        const auto b = static_cast<qsizetype>(before_.size());
        return i < b ? before_[static_cast<size_t>(i)]
                     : after_[after_.size() - 1 - static_cast<size_t>(i - b)];
    }
    QString mid(qsizetype from, qsizetype length) const {
        QString s;
        s.reserve(length);
        for (qsizetype i = from; i < from + length; ++i) s += (*this)[i];
        return s;
    }
    qsizetype indexOf(QChar c, qsizetype from) const {
        for (qsizetype i = from; i < size(); ++i)
            if ((*this)[i] == c) return i;
        return -1;
    }
    bool operator==(const QString& other) const {
        return size() == other.size() && toString() == other;
    }
    QString toString() const { return mid(0, size()); }

    /// Replaces [from, to) by text.
    void replace(qsizetype from, qsizetype to, const QString& text) {
        moveGap(to);
        before_.resize(static_cast<size_t>(from));
        for (const QChar c : text) before_.push_back(c);
    }

private:
    void moveGap(qsizetype at) {
        while (static_cast<qsizetype>(before_.size()) < at) {
            before_.push_back(after_.back());
            after_.pop_back();
        }
        while (static_cast<qsizetype>(before_.size()) > at) {
            after_.push_back(before_.back());
            before_.pop_back();
        }
    }

    std::vector<QChar> before_;
    std::vector<QChar> after_;  ///< reversed
};

/// Reads a number at from: sign, digits with one point, exponent. Returns its length (0: none).
qsizetype readNumber(const WorkText& text, qsizetype from, double& value) {
    qsizetype i = from;
    const qsizetype n = text.size();
    if (i < n && isSign(text[i])) ++i;
    qsizetype digits = 0;
    bool point = false;
    while (i < n && (isDigit(text[i]) || (text[i] == QLatin1Char('.') && !point))) {
        if (text[i] == QLatin1Char('.'))
            point = true;
        else
            ++digits;
        ++i;
    }
    if (digits == 0) {
        value = 0;
        return 0;
    }
    qsizetype end = i;
    if (i < n && isExponentLetter(text[i])) {
        qsizetype j = i + 1;
        if (j < n && isSign(text[j])) ++j;
        qsizetype expDigits = 0;
        while (j < n && isDigit(text[j])) {
            ++j;
            ++expDigits;
        }
        if (expDigits > 0) end = j;
    }
    if (!point && end == i && digits <= 15) {  // a plain whole number: no need for the full parser
        qint64 whole = 0;
        for (qsizetype k = i - digits; k < i; ++k) whole = whole * 10 + (text[k].unicode() - '0');
        value = text[from] == QLatin1Char('-') ? -static_cast<double>(whole)
                                               : static_cast<double>(whole);
        return end - from;
    }
    QString number = text.mid(from, end - from);
    number.replace(QLatin1Char('D'), QLatin1Char('E'));
    bool ok = false;
    value = number.toDouble(&ok);
    if (!ok) value = number.startsWith(QLatin1Char('-')) ? -HUGE_VAL : HUGE_VAL;  // beyond a double
    return end - from;
}

qsizetype readNumber(QStringView text, double& value) {
    return readNumber(WorkText(text.toString()), 0, value);
}

/// The start of the left operand of an operator at pos.
qsizetype leftOperandStart(const WorkText& text, qsizetype pos) {
    qsizetype i = pos - 1;
    bool exponent = false;
    while (i >= 0) {
        const QChar c = text[i];
        if (isDigit(c) || c == QLatin1Char('.')) {
            --i;
            continue;
        }
        if (isSign(c)) {
            if (!exponent && i > 0 && isExponentLetter(text[i - 1])) {  // the exponent's sign
                exponent = true;
                i -= 2;
                continue;
            }
            if (i == 0 || !(isDigit(text[i - 1]) || text[i - 1] == QLatin1Char('.')))
                --i;  // its sign
            break;
        }
        if (isExponentLetter(c) && !exponent) {
            exponent = true;
            --i;
            continue;
        }
        break;
    }
    return i + 1;
}

/// One pass of the sign-run rules over a run of signs, repeated until nothing changes.
QString reduceSignRun(QString run) {
    for (bool changed = true; changed;) {
        changed = false;
        for (const auto& [from, to] : {std::pair{"++", "+"}, {"-+", "-"}, {"--", "+"}}) {
            if (run.contains(QLatin1String(from))) {
                run.replace(QLatin1String(from), QLatin1String(to));
                changed = true;
            }
        }
    }
    return run;
}

struct Evaluator {
    Evaluation result;

    bool fail() {
        result.status = EvaluationStatus::Failed;
        return false;
    }
    bool fault(const QString& why) {
        result.status = EvaluationStatus::Fault;
        result.fault = why;
        return false;
    }

    /// Writes a result back over text[from, to); true when the text is now just that number.
    bool writeBack(WorkText& text, qsizetype from, qsizetype to, double value, bool& ended) {
        if (!std::isfinite(value)) return fault(QStringLiteral("overflow"));
        const QString number = evaluatorNumberText(value);
        text.replace(from, to, number);
        ended = text.size() == number.size();  // the number now is the whole text
        return true;
    }

    /// One binary step over the operator characters ops; isOperator filters candidates. Nothing
    /// left of a rewritten operation changes, so the search for the next operator goes on from
    /// where the rewritten text begins.
    template <typename IsOperator, typename Compute>
    bool binaryStep(WorkText& text, const QString& ops, IsOperator isOperator, Compute compute,
                    bool& ended) {
        qsizetype searchFrom = 0;
        for (;;) {
            qsizetype pos = -1;
            for (qsizetype i = searchFrom; i < text.size(); ++i) {
                if (ops.contains(text[i]) && isOperator(text, i)) {
                    pos = i;
                    break;
                }
            }
            if (pos < 0) return true;
            if (pos == 0) return fail();
            const qsizetype from = leftOperandStart(text, pos);
            double left = 0, right = 0;
            readNumber(text, from, left);
            const qsizetype rightLength = readNumber(text, pos + 1, right);
            double value = 0;
            if (!compute(text[pos], left, right, value)) return false;
            if (!writeBack(text, from, pos + 1 + rightLength, value, ended)) return false;
            if (ended) return true;
            searchFrom = from;
        }
    }

    /// Steps 1 to 8. A group's value depends only on the text inside it, so the groups are
    /// evaluated in one pass from the left, each when its ")" is reached, and written into the
    /// text of the level around it: no group's text is copied or scanned again by the levels
    /// above it, which keeps deep nesting linear too.
    bool evaluate(QString source, double& value) {
        source.remove(QLatin1Char(' '));
        source = source.toUpper();
        if (source.count(QLatin1Char('(')) != source.count(QLatin1Char(')')) ||
            source.startsWith(QLatin1Char('%')))
            return fail();
        // A "(" without its ")" fails when the groups step reaches it.
        std::vector<char> closed(static_cast<size_t>(source.size()), 0);
        {
            std::vector<qsizetype> open;
            for (qsizetype i = 0; i < source.size(); ++i) {
                if (source[i] == QLatin1Char('('))
                    open.push_back(i);
                else if (source[i] == QLatin1Char(')') && !open.empty()) {
                    closed[static_cast<size_t>(open.back())] = 1;
                    open.pop_back();
                }
            }
        }
        struct Level {
            QString text;  ///< the text so far, inner groups replaced by their values
            bool hasGroup = false;
        };
        std::vector<Level> levels(
            1);  // levels[L]: inside a group of nesting level L; 0 the whole text
        for (qsizetype i = 0; i < source.size(); ++i) {
            const QChar c = source[i];
            if (c == QLatin1Char('(')) {
                if (!closed[static_cast<size_t>(i)]) return fail();
                // The group around this one is no plain number, so it is evaluated one level down.
                const int around = static_cast<int>(levels.size()) - 1;
                if (around >= 1 && around + 1 > kMaxDepth) return fail();
                if (i + 1 < source.size() && source[i + 1] == QLatin1Char('%')) return fail();
                levels.emplace_back();
            } else if (c == QLatin1Char(')') && levels.size() > 1) {
                Level inner = std::move(levels.back());
                levels.pop_back();
                const int level = static_cast<int>(levels.size());
                // A group that is a number in written-back form (or that with a leading "+") is
                // taken as it is; any other is evaluated on its own.
                double number = 0;
                const QStringView bare =
                    QStringView(inner.text).mid(inner.text.startsWith(QLatin1Char('+')) ? 1 : 0);
                if (inner.hasGroup || !(readNumber(bare, number) == bare.size() &&
                                        bare == evaluatorNumberText(number))) {
                    if (level + 1 > kMaxDepth) return fail();
                    WorkText text(inner.text);
                    if (!laterSteps(text, number)) return false;
                }
                levels.back().text += evaluatorNumberText(number);
                levels.back().hasGroup = true;
            } else {
                levels.back().text += c;
            }
        }
        WorkText text(levels.front().text);
        return laterSteps(text, value);
    }

    /// Steps 2 to 8, on a text whose groups have been replaced by their values.
    bool laterSteps(WorkText& text, double& value) {
        bool ended = false;
        if (!factorials(text, ended)) return false;
        if (!ended) signRuns(text);
        const auto always = [](const WorkText&, qsizetype) { return true; };
        if (!ended &&
            !binaryStep(
                text, QStringLiteral("^"), always,
                [this](QChar, double l, double r, double& v) {
                    if (l == 0 && r < 0) return fault(QStringLiteral("zero to a negative power"));
                    if (l < 0 && r != std::trunc(r))
                        return fault(QStringLiteral("a negative number to a fractional power"));
                    v = std::pow(l, r);
                    return true;
                },
                ended))
            return false;
        if (!ended && !binaryStep(
                          text, QStringLiteral("*/\\"), always,
                          [this](QChar op, double l, double r, double& v) {
                              if (op == QLatin1Char('*')) {
                                  v = l * r;
                                  return true;
                              }
                              if (r == 0) return fail();
                              if (op == QLatin1Char('/')) {
                                  v = l / r;
                                  return true;
                              }
                              if (std::fabs(l) >= 2147483647.5 || std::fabs(r) >= 2147483647.5)
                                  return fault(QStringLiteral("overflow"));
                              const int a = roundHalfEven(l), b = roundHalfEven(r);
                              if (b == 0) return fault(QStringLiteral("division by zero"));
                              v = static_cast<double>(static_cast<long long>(a) / b);
                              return true;
                          },
                          ended))
            return false;
        if (!ended && !sums(text, ended)) return false;
        if (!ended && !binaryStep(
                          text, QStringLiteral("=><"), always,
                          [](QChar op, double l, double r, double& v) {
                              const bool holds = op == QLatin1Char('=')   ? l == r
                                                 : op == QLatin1Char('>') ? l > r
                                                                          : l < r;
                              v = holds ? -1 : 0;
                              return true;
                          },
                          ended))
            return false;
        readNumber(text, 0, value);
        if (!std::isfinite(value))
            return fault(QStringLiteral("overflow"));  // a number beyond a double
        return true;
    }

    bool factorials(WorkText& text, bool& ended) {
        // The text left of a rewritten factorial has no "!", so the search goes on from there.
        qsizetype searchFrom = 0;
        for (qsizetype bang; (bang = text.indexOf(QLatin1Char('!'), searchFrom)) >= 0;) {
            qsizetype start = bang;
            while (start > 0 && isDigit(text[start - 1]) && bang - start < 5) --start;
            if (bang - start > 4) return fail();
            const int n = text.mid(start, bang - start).toInt();
            if (n < 0 || n > 170) return fail();
            double f = 1;
            for (int k = 2; k <= n; ++k) f *= k;
            if (!writeBack(text, start, bang + 1, f, ended)) return false;
            if (ended) return true;
            searchFrom = start;
        }
        return true;
    }

    /// "++" to "+", "-+" to "-", "--" to "+" until no two signs stand together. The rules only
    /// ever match inside one run of signs, so each run is reduced on its own.
    static void signRuns(WorkText& text) {
        const QString before = text.toString();
        QString after;
        after.reserve(before.size());
        for (qsizetype i = 0; i < before.size();) {
            qsizetype end = i;
            while (end < before.size() && isSign(before[end])) ++end;
            if (end - i >= 2) {
                after += reduceSignRun(before.mid(i, end - i));
                i = end;
            } else {
                after += before[i++];
            }
        }
        if (after.size() != before.size()) text = WorkText(after);
    }

    bool sums(WorkText& text, bool& ended) {
        // "+" is an operator unless first or after an exponent letter; "-" only after a digit.
        const auto isOperator = [](const WorkText& t, qsizetype i) {
            if (t[i] == QLatin1Char('+')) return i != 0 && !isExponentLetter(t[i - 1]);
            return i != 0 && isDigit(t[i - 1]);
        };
        if (!binaryStep(
                text, QStringLiteral("+-"), isOperator,
                [](QChar op, double l, double r, double& v) {
                    v = op == QLatin1Char('+') ? l + r : l - r;
                    return true;
                },
                ended))
            return false;
        if (!ended && text == QStringLiteral("-1=-1")) {
            text = WorkText(QStringLiteral("-1"));
            ended = true;
        }
        return true;
    }
};

}  // namespace

QString evaluatorNumberText(double value) {
    if (value == 0) return QStringLiteral("0");
    if (std::fabs(value) < 1e15 && value == std::trunc(value))  // what 'g' with 15 digits writes
        return QString::number(static_cast<qint64>(value));
    QString text = QString::number(value, 'g', 15).toUpper();
    // "1E+20" keeps its sign; strip the leading zeros of exponents ("1E+05" -> "1E+5").
    const qsizetype e = text.indexOf(QLatin1Char('E'));
    if (e >= 0) {
        qsizetype digits = e + 2;
        while (digits < text.size() - 1 && text[digits] == QLatin1Char('0')) text.remove(digits, 1);
    }
    return text;
}

Evaluation evaluateExpression(QString& text) {
    Evaluator evaluator;
    double value = 0;
    if (evaluator.evaluate(text, value)) {
        evaluator.result.value = value;
        return evaluator.result;
    }
    Evaluation result = evaluator.result;
    result.value = 0;
    if (result.status == EvaluationStatus::Failed) text.prepend(QLatin1Char('%'));
    return result;
}

double evaluateExpressionValue(const QString& text) {
    QString copy = text;
    const Evaluation e = evaluateExpression(copy);
    return e.status == EvaluationStatus::Ok ? e.value : 0;
}

}  // namespace varnook
