#pragma once

#include <QStringView>
#include <array>

#include "cnc/DrawingContext.h"

namespace varnook {

/// A plain decimal number: an optional sign, digits and at most one point, nothing else (at most
/// 40 characters). The value is the nearest double, as a full decimal parser gives it; short
/// numbers are read without one.
bool readPlainNumber(QStringView text, double* value);

/// Where the variable name that begins at start (an ASCII letter) ends: past the letters,
/// digits and "_" after it.
inline qsizetype variableNameEnd(QStringView text, qsizetype start) {
    qsizetype i = start + 1;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const auto lower = static_cast<char16_t>(c | 0x20);
        if (!((lower >= u'a' && lower <= u'z') || (c >= u'0' && c <= u'9') || c == u'_')) break;
    }
    return i;
}

/// A variable letter's value: A to S are variables 1 to 19; other letters have no value (0).
inline float variableValue(QChar letter,
                           const std::array<float, DrawingContext::kVariables>& variables) {
    const auto c = static_cast<char16_t>(letter.unicode() | 0x20);
    if (c >= u'a' && c <= u's') return variables[static_cast<size_t>(c - u'a' + 1)];
    return 0;
}

/// Arithmetic that needs no rewriting: plain numbers and variable letters (a letter and the
/// letters, digits and "_" after it, named by the first letter, A to S; other letters are 0)
/// joined by + - * /, with an optional "-" in front and no spaces, groups or other operators.
/// Its value is the one the expression evaluator gives for the text with every variable put in
/// as evaluatorNumberText writes it: each step rounded to 15 significant digits, a division by
/// zero or an overflow 0. False, with nothing set, for any other text.
bool simpleArithmeticValue(QStringView text,
                           const std::array<float, DrawingContext::kVariables>& variables,
                           double* value);

}  // namespace varnook
