#pragma once

#include <QStringView>
#include <array>

#include "cnc/DrawingContext.h"

namespace varnook {

/// A plain decimal number: an optional sign, digits and at most one point, nothing else (at most
/// 40 characters). The value is the nearest double, as a full decimal parser gives it; short
/// numbers are read without one.
bool readPlainNumber(QStringView text, double* value);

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
