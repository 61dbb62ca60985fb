#include "cnc/ExpressionEvaluator.h"

#include <cmath>
#include <optional>

#include "base/Numbers.h"

namespace varnook {

namespace {

constexpr int kMaxDepth = 200;  // nested groups

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool isExponentLetter(QChar c) { return c == QLatin1Char('E') || c == QLatin1Char('D'); }
bool isSign(QChar c) { return c == QLatin1Char('+') || c == QLatin1Char('-'); }

/// Reads a number at from: sign, digits with one point, exponent. Returns its length (0: none).
qsizetype readNumber(const QString& text, qsizetype from, double& value) {
    qsizetype i = from;
    const qsizetype n = text.size();
    if (i < n && isSign(text[i])) ++i;
    qsizetype digits = 0;
    bool point = false;
    while (i < n && (isDigit(text[i]) || (text[i] == QLatin1Char('.') && !point))) {
        if (text[i] == QLatin1Char('.')) point = true; else ++digits;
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
        while (j < n && isDigit(text[j])) { ++j; ++expDigits; }
        if (expDigits > 0) end = j;
    }
    QString number = text.mid(from, end - from);
    number.replace(QLatin1Char('D'), QLatin1Char('E'));
    bool ok = false;
    value = number.toDouble(&ok);
    if (!ok) value = number.startsWith(QLatin1Char('-')) ? -HUGE_VAL : HUGE_VAL;  // beyond a double
    return end - from;
}

/// The start of the left operand of an operator at pos.
qsizetype leftOperandStart(const QString& text, qsizetype pos) {
    qsizetype i = pos - 1;
    bool exponent = false;
    while (i >= 0) {
        const QChar c = text[i];
        if (isDigit(c) || c == QLatin1Char('.')) { --i; continue; }
        if (isSign(c)) {
            if (!exponent && i > 0 && isExponentLetter(text[i - 1])) {  // the exponent's sign
                exponent = true;
                i -= 2;
                continue;
            }
            if (i == 0 || !(isDigit(text[i - 1]) || text[i - 1] == QLatin1Char('.'))) --i;  // its sign
            break;
        }
        if (isExponentLetter(c) && !exponent) { exponent = true; --i; continue; }
        break;
    }
    return i + 1;
}

struct Evaluator {
    int depth = 0;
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
    bool writeBack(QString& text, qsizetype from, qsizetype to, double value, bool& ended) {
        if (!std::isfinite(value)) return fault(QStringLiteral("overflow"));
        const QString number = evaluatorNumberText(value);
        text.replace(from, to - from, number);
        ended = text == number;
        return true;
    }

    /// One binary step over the operator characters ops; isOperator filters candidates.
    template <typename IsOperator, typename Compute>
    bool binaryStep(QString& text, const QString& ops, IsOperator isOperator, Compute compute, bool& ended) {
        for (;;) {
            qsizetype pos = -1;
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (ops.contains(text[i]) && isOperator(text, i)) { pos = i; break; }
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
        }
    }

    bool evaluate(QString text, double& value) {
        if (++depth > kMaxDepth) return fail();
        text.remove(QLatin1Char(' '));
        text = text.toUpper();
        if (text.count(QLatin1Char('(')) != text.count(QLatin1Char(')')) || text.startsWith(QLatin1Char('%')))
            return fail();
        bool ended = false;
        if (!groups(text, ended)) return false;
        if (!ended && !factorials(text, ended)) return false;
        if (!ended) signRuns(text);
        const auto always = [](const QString&, qsizetype) { return true; };
        if (!ended && !binaryStep(text, QStringLiteral("^"), always,
                                  [this](QChar, double l, double r, double& v) {
                                      if (l == 0 && r < 0) return fault(QStringLiteral("zero to a negative power"));
                                      if (l < 0 && r != std::trunc(r))
                                          return fault(QStringLiteral("a negative number to a fractional power"));
                                      v = std::pow(l, r);
                                      return true;
                                  }, ended))
            return false;
        if (!ended && !binaryStep(text, QStringLiteral("*/\\"), always,
                                  [this](QChar op, double l, double r, double& v) {
                                      if (op == QLatin1Char('*')) { v = l * r; return true; }
                                      if (r == 0) return fail();
                                      if (op == QLatin1Char('/')) { v = l / r; return true; }
                                      if (std::fabs(l) >= 2147483647.5 || std::fabs(r) >= 2147483647.5)
                                          return fault(QStringLiteral("overflow"));
                                      const int a = roundHalfEven(l), b = roundHalfEven(r);
                                      if (b == 0) return fault(QStringLiteral("division by zero"));
                                      v = static_cast<double>(static_cast<long long>(a) / b);
                                      return true;
                                  }, ended))
            return false;
        if (!ended && !sums(text, ended)) return false;
        if (!ended && !binaryStep(text, QStringLiteral("=><"), always,
                                  [](QChar op, double l, double r, double& v) {
                                      const bool holds = op == QLatin1Char('=') ? l == r
                                                         : op == QLatin1Char('>') ? l > r : l < r;
                                      v = holds ? -1 : 0;
                                      return true;
                                  }, ended))
            return false;
        readNumber(text, 0, value);
        if (!std::isfinite(value)) return fault(QStringLiteral("overflow"));  // a number beyond a double
        --depth;
        return true;
    }

    bool groups(QString& text, bool& ended) {
        qsizetype from = 0;
        for (;;) {
            const qsizetype open = text.indexOf(QLatin1Char('('), from);
            if (open < 0) return true;
            int level = 0;
            qsizetype close = -1;
            for (qsizetype i = open; i < text.size(); ++i) {
                if (text[i] == QLatin1Char('(')) ++level;
                if (text[i] == QLatin1Char(')') && --level == 0) { close = i; break; }
            }
            if (close < 0) return fail();
            const QString inner = text.mid(open + 1, close - open - 1);
            double value = 0;
            const QString bare = inner.startsWith(QLatin1Char('+')) ? inner.mid(1) : inner;
            if (!(readNumber(bare, 0, value) == bare.size() && bare == evaluatorNumberText(value))) {
                Evaluator nested;
                nested.depth = depth;
                if (!nested.evaluate(inner, value)) {
                    result = nested.result;
                    return false;
                }
            }
            const QString number = evaluatorNumberText(value);
            text.replace(open, close - open + 1, number);
            if (text == number) {
                ended = true;
                return true;
            }
            from = open + number.size();
        }
    }

    bool factorials(QString& text, bool& ended) {
        for (qsizetype bang; (bang = text.indexOf(QLatin1Char('!'))) >= 0;) {
            qsizetype start = bang;
            while (start > 0 && isDigit(text[start - 1]) && bang - start < 5) --start;
            if (bang - start > 4) return fail();
            const int n = text.mid(start, bang - start).toInt();
            if (n < 0 || n > 170) return fail();
            double f = 1;
            for (int k = 2; k <= n; ++k) f *= k;
            if (!writeBack(text, start, bang + 1, f, ended)) return false;
            if (ended) return true;
        }
        return true;
    }

    static void signRuns(QString& text) {
        for (bool changed = true; changed;) {
            changed = false;
            for (const auto& [from, to] : {std::pair{"++", "+"}, {"-+", "-"}, {"--", "+"}}) {
                if (text.contains(QLatin1String(from))) {
                    text.replace(QLatin1String(from), QLatin1String(to));
                    changed = true;
                }
            }
        }
    }

    bool sums(QString& text, bool& ended) {
        // "+" is an operator unless first or after an exponent letter; "-" only after a digit.
        const auto isOperator = [](const QString& t, qsizetype i) {
            if (t[i] == QLatin1Char('+')) return i != 0 && !isExponentLetter(t[i - 1]);
            return i != 0 && isDigit(t[i - 1]);
        };
        if (!binaryStep(text, QStringLiteral("+-"), isOperator,
                        [](QChar op, double l, double r, double& v) {
                            v = op == QLatin1Char('+') ? l + r : l - r;
                            return true;
                        }, ended))
            return false;
        if (!ended && text == QLatin1String("-1=-1")) {
            text = QStringLiteral("-1");
            ended = true;
        }
        return true;
    }
};

}  // namespace

QString evaluatorNumberText(double value) {
    if (value == 0) return QStringLiteral("0");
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
