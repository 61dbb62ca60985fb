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

/// A single-precision value as text: at most 7 significant digits, trailing zeros and a trailing
/// point dropped, no zero before the point (406.4 -> "406.4", 0.75 -> ".75", -0.5 -> "-.5",
/// 1234567.8 -> "1234568"). Values from 1E+07 up and below 1E-04 take the exponent form
/// ("1E+08", "1.234568E+07", "1.5E-05"); zero and values that are not finite give "0".
QString singleNumberText(float value);

/// The same text for any number of significant digits: singleNumberText is 7 digits, 15 gives a
/// double as BASIC writes it.
QString significantNumberText(double value, int digits);

}  // namespace varnook
