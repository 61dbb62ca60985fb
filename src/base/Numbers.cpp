/*
 * Converts between doubles and the text or integer forms the program keeps, with a point as
 * decimal separator whatever the locale. Reading is forgiving: text without a usable number gives
 * 0 instead of an error. The writers build on each other: settings text is plain text plus a sign
 * column, and single-precision text is significant-digit text at 7 digits. Nothing here keeps
 * state between calls.
 */
#include "base/Numbers.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace varnook {

double leadingNumber(const QString& text) {
    const int n = text.size();
    int i = 0;
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) ++i;
    const int start = i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) ++i;
    int digits = 0;
    // QChar::isDigit also accepts digits of other scripts, hence the limit to ASCII.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) return 0.0;
    int end = i;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E') ||
                  text[i] == QLatin1Char('d') || text[i] == QLatin1Char('D'))) {
        int j = i + 1;
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-'))) ++j;
        int expDigits = 0;
        while (j < n && text[j].isDigit() && text[j].unicode() < 128) {
            ++j;
            ++expDigits;
        }
        // An exponent mark without digits after it is left out, so "5e" or "12 days" still reads
        // as 5 or 12.
        if (expDigits > 0) end = j;
    }
    QString number = text.mid(start, end - start);
    number.replace(QLatin1Char('d'), QLatin1Char('e')).replace(QLatin1Char('D'), QLatin1Char('e'));
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return 0.0;
    return value;
}

int roundHalfEven(double value) {
    if (!std::isfinite(value)) return 0;
    const double r = std::nearbyint(value);  // the default rounding mode rounds halves to even
    // Clamped before the cast, because converting a double outside the int range is undefined
    // behaviour.
    if (r >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

int roundHalfEven16(double value) {
    return std::clamp(roundHalfEven(value), -32768, 32767);
}

QString plainNumberText(double value) {
    if (!std::isfinite(value)) return QStringLiteral("0");
    // Whole numbers below 1e15 fit a long long exactly, and going through it also turns -0.0 into
    // "0".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<long long>(value));
    // Six fixed decimals guarantee a point, so dropping zeros stops there at the latest: 0.5 goes
    // "0.500000", "0.5".
    QString text = QString::number(value, 'f', 6);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    // A tiny negative such as -0.0000001 rounds to "-0.000000" and is cut to "-0".
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
    return text;
}

QString significantNumberText(double value, int digits) {
    if (!std::isfinite(value) || value == 0.0) return QStringLiteral("0");
    // Rounded once to the digits: "-4.064000E+02" gives sign, digits and exponent.
    const QString rounded = QString::number(value, 'E', digits - 1);
    const bool negative = rounded.startsWith(QLatin1Char('-'));
    const qsizetype e = rounded.indexOf(QLatin1Char('E'));
    QString figures =
        rounded.mid(negative ? 1 : 0, e - (negative ? 1 : 0)).remove(QLatin1Char('.'));
    const int exponent = rounded.mid(e + 1).toInt();
    while (figures.size() > 1 && figures.endsWith(QLatin1Char('0'))) figures.chop(1);

    QString text;
    // The form is chosen from the rounded exponent: at 7 digits 9999999.6 has already become 1E+07
    // and takes the exponent form.
    if (exponent >= digits || exponent < -4) {
        text = figures.left(1);
        if (figures.size() > 1) text += QLatin1Char('.') + figures.mid(1);
        text += QLatin1String(exponent < 0 ? "E-" : "E+") +
                QString::number(std::abs(exponent)).rightJustified(2, QLatin1Char('0'));
    } else if (exponent >= 0) {
        // 406.4 has figures "4064" and exponent 2, so three go before the point; 100 has only "1"
        // left and is padded back with zeros.
        const qsizetype whole = exponent + 1;
        text = figures.left(whole).leftJustified(whole, QLatin1Char('0'));
        if (figures.size() > whole) text += QLatin1Char('.') + figures.mid(whole);
    } else {
        // 0.05 has exponent -2, so one zero goes between the point and the "5".
        text = QLatin1Char('.') + QString(-exponent - 1, QLatin1Char('0')) + figures;
    }
    return negative ? QLatin1Char('-') + text : text;
}

QString singleNumberText(float value) {
    return significantNumberText(static_cast<double>(value), 7);
}

QString settingsNumberText(double value) {
    const QString text = plainNumberText(value);
    // The sign is tested on the text, not the value, so a negative that rounds to zero gives " 0".
    return text.startsWith(QLatin1Char('-')) ? text : QLatin1Char(' ') + text;
}

}  // namespace varnook
