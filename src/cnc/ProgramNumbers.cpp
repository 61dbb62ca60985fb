#include "cnc/ProgramNumbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "cnc/ExpressionEvaluator.h"

namespace varnook {

namespace {

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool isAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

/// Powers of ten a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t kExactMantissa = std::uint64_t{1} << 53;

/// A decimal text (ASCII, at most 47 characters) by the full parser: the nearest double.
bool parseDecimal(QStringView text, double* value) {
    char buffer[48];
    if (text.size() >= static_cast<qsizetype>(sizeof buffer)) return false;
    qsizetype out = 0;
    for (const QChar c : text) {
        if (c.unicode() > 127) return false;
        buffer[out++] = static_cast<char>(c.unicode());
    }
    double v = 0;
    const auto [end, error] = std::from_chars(buffer, buffer + out, v);
    if (error != std::errc() || end != buffer + out) {
        bool ok = false;
        v = text.toString().toDouble(&ok);
        if (!ok) return false;
    }
    *value = v;
    return true;
}

/// A number as the evaluator reads back what it wrote for it (evaluatorNumberText).
double writtenBack(double v) {
    if (v == 0) return 0;
    if (std::fabs(v) < 1e15 && v == std::trunc(v)) return v;
    double back = 0;
    return parseDecimal(evaluatorNumberText(v), &back) ? back : 0;
}

}  // namespace

bool readPlainNumber(QStringView text, double* value) {
    const qsizetype n = text.size();
    if (n == 0 || n > 40) return false;
    qsizetype i = 0;
    const bool negative = text[0] == u'-';
    if (negative || text[0] == u'+') ++i;
    int digits = 0;
    int decimals = 0;
    bool point = false;
    std::uint64_t mantissa = 0;
    for (qsizetype j = i; j < n; ++j) {
        const char16_t c = text[j].unicode();
        if (isDigit(c)) {
            if (++digits <= 19) mantissa = mantissa * 10 + (c - u'0');
            if (point) ++decimals;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (digits == 0) return false;
    // Both exact, so their quotient is the nearest double: what a full parser gives.
    if (digits <= 19 && mantissa <= kExactMantissa && decimals <= 22) {
        double v = static_cast<double>(mantissa);
        if (decimals > 0) v /= kExactPowers[decimals];
        *value = negative ? -v : v;
        return true;
    }
    // A "+" is no part of the full parser's numbers.
    return parseDecimal(text.mid(text[0] == u'+' ? 1 : 0), value);
}

bool simpleArithmeticValue(QStringView text,
                           const std::array<float, DrawingContext::kVariables>& variables,
                           double* value) {
    // The evaluator's steps: products and quotients from the left, then sums from the left, each
    // result written back as text and read again.
    const qsizetype n = text.size();
    qsizetype i = 0;
    const bool negative = n > 0 && text[0] == u'-';
    if (negative) ++i;
    constexpr int kMostTerms = 64;
    double terms[kMostTerms];
    bool minus[kMostTerms];  // the term is taken away from the sum before it
    int count = 0;
    char16_t op = 0;  // the operator before the operand being read
    bool first = true;
    for (;;) {
        if (i >= n) return false;  // an operator without its right operand
        double operand = 0;
        const char16_t c = text[i].unicode();
        if (isAsciiLetter(c)) {
            const auto letter = static_cast<char16_t>(c | 0x20);
            ++i;
            while (i < n && (isAsciiLetter(text[i].unicode()) || isDigit(text[i].unicode()) ||
                             text[i] == u'_'))
                ++i;
            // A to S: variables 1 to 19; other letters have no value.
            const float v =
                letter <= u's' ? variables[static_cast<size_t>(letter - u'a' + 1)] : 0.0f;
            if (!std::isfinite(v)) return false;
            operand = writtenBack(static_cast<double>(v));
        } else if (isDigit(c) || c == u'.') {
            const qsizetype start = i;
            while (i < n && (isDigit(text[i].unicode()) || text[i] == u'.')) ++i;
            // After a number that ends in its point a "-" is no operator: the evaluator's own way.
            if (text[i - 1] == u'.' || !readPlainNumber(text.mid(start, i - start), &operand))
                return false;
        } else {
            return false;
        }
        if (first && negative) operand = -operand;
        first = false;
        if (op == u'*' || op == u'/') {
            double& term = terms[count - 1];
            if (op == u'/' && operand == 0) {
                *value = 0;  // a division by zero fails the expression
                return true;
            }
            const double result = op == u'*' ? term * operand : term / operand;
            if (!std::isfinite(result)) {
                *value = 0;  // an overflow faults it
                return true;
            }
            term = writtenBack(result);
        } else {
            if (count == kMostTerms) return false;
            terms[count] = operand;
            minus[count] = op == u'-';
            ++count;
        }
        if (i >= n) break;
        op = text[i].unicode();
        if (op != u'+' && op != u'-' && op != u'*' && op != u'/') return false;
        ++i;
    }
    double sum = terms[0];
    for (int t = 1; t < count; ++t) {
        const double result = minus[t] ? sum - terms[t] : sum + terms[t];
        if (!std::isfinite(result)) {
            *value = 0;
            return true;
        }
        sum = writtenBack(result);
    }
    *value = sum;
    return true;
}

}  // namespace varnook
