#pragma once

#include <QString>

namespace varnook {

/// The numeric value of the number at the start of a text: leading spaces are skipped, then an
/// optional sign, digits with an optional decimal point and an optional exponent are read.
/// A text that does not start with a number reads as 0.
double leadingNumber(const QString& text);

/// Nearest integer, halves to even (2.5 -> 2, 3.5 -> 4).
int roundHalfEven(double value);

/// Nearest integer, halves to even, held to the 16-bit range.
int roundHalfEven16(double value);

/// A number as the settings file keeps it: decimal, one leading space when not negative,
/// no exponent and no trailing zeros (" 12", " 0.5", "-3").
QString settingsNumberText(double value);

/// A number as plain decimal text without leading space (" 12" -> "12").
QString plainNumberText(double value);

}  // namespace varnook
