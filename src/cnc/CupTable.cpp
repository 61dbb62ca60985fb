/*
 * Reads the hinge-cup lines at the head of a CNC program into a table of formatted texts and works
 * out where its columns print. readCupTable splits off the lines, then takes them in order with
 * one formatter, so a unit line affects the cup lines after it, not those before. The formatter
 * also keeps its number format from call to call until an empty text resets it, so the order of
 * the format calls shapes the output.
 */
#include "cnc/CupTable.h"

#include <cmath>

#include "base/Numbers.h"

namespace varnook {

namespace {

constexpr int kCharactersRead = 1000;
constexpr int kLinesRead = 10;

}  // namespace

CupUnits cupUnitsFrom(int cupMode) {
    switch (cupMode) {
        case 1:
            return CupUnits::Inch;
        case 2:
            return CupUnits::Millimetre;
        default:
            return CupUnits::AsProgram;
    }
}

QString CupValueFormatter::format(const QString& text) {
    if (text.isEmpty()) {
        format_ = Format::None;
        return {};
    }
    const auto v = static_cast<float>(leadingNumber(text) * unitFactor);
    // The scaled value chooses, sign included, and the choice then holds: after 35, a 12.5 prints
    // as 13.
    if (format_ == Format::None) format_ = v >= 30 ? Format::Whole : Format::TwoDecimals;
    // A space rather than an empty text, so that filledColumns still counts a column whose T value
    // is 0.
    if (v == 0 || !std::isfinite(v)) return QStringLiteral(" ");
    const double magnitude = std::fabs(static_cast<double>(v));
    QString body;
    if (format_ == Format::Whole) {
        const double whole = std::round(magnitude);  // halves away from zero, as the format does
        if (whole != 0) body = QString::number(whole, 'f', 0);
    } else {
        body = QString::number(std::round(magnitude * 100) / 100, 'f', 2);
        if (body.startsWith(QLatin1String("0."))) body.remove(0, 1);
    }
    // In whole format -0.4 rounds to 0 and leaves the body empty; the test avoids a lone minus
    // sign.
    if (v < 0 && !body.isEmpty()) body.prepend(QLatin1Char('-'));
    return body;
}

int CupTable::filledColumns() const {
    int n = 0;
    while (n < kColumns && !cell(0, n + 1).isEmpty()) ++n;
    return n;
}

std::array<double, CupTable::kColumns> CupTable::columnOffsets(bool mirrored) const {
    std::array<double, kColumns> offsets{};
    // Three filled columns mirrored start at 0.6, then 0.3 and about 0; the unfilled ones after
    // them go negative.
    double c = mirrored ? 0.3 * std::max(filledColumns() - 1, 0) : 0;
    for (double& offset : offsets) {
        offset = c;
        c += mirrored ? -0.3 : 0.3;
    }
    return offsets;
}

CupTable readCupTable(const QByteArray& program, CupUnits units) {
    CupTable table;
    CupValueFormatter formatter;
    formatter.format({});
    const QString text = QString::fromLatin1(program.left(kCharactersRead));
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size() && lines.size() < kLinesRead; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
        lines.append(text.mid(start, i - start));
        // CR LF is one line end; otherwise its LF would add an empty line and use up one of the
        // ten.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    // Keeps a last line that has no line end, or that the character limit cut off.
    if (lines.size() < kLinesRead && start < text.size()) lines.append(text.mid(start));

    for (const QString& raw : lines) {
        const QString line = raw.toUpper().trimmed();
        switch (units) {
            case CupUnits::Inch:
                // With G71 in force, 35 becomes 1.38; a line with neither code leaves the factor
                // as it was.
                if (line.startsWith(QLatin1String("G70")))
                    formatter.unitFactor = 1;
                else if (line.startsWith(QLatin1String("G71")))
                    formatter.unitFactor = 1 / 25.4;
                break;
            case CupUnits::Millimetre:
                if (line.startsWith(QLatin1String("G70")))
                    formatter.unitFactor = 25.4;
                else if (line.startsWith(QLatin1String("G71")))
                    formatter.unitFactor = 1;
                break;
            case CupUnits::AsProgram:
                formatter.unitFactor = 1;
                break;
        }
        if (!line.startsWith(QLatin1Char('*'))) continue;
        int column = 0;
        qsizetype tag = -1;
        // The lowest tag number found wins, wherever it stands in the line.
        for (int k = 1; k <= CupTable::kColumns && column == 0; ++k) {
            tag = line.indexOf(QStringLiteral("T%1=").arg(k));
            if (tag >= 0) column = k;
        }
        if (column == 0) {
            // Not a cup line after all: told, and the rest of the table still prints.
            table.linesWithoutTag.append(raw.trimmed());
            continue;
        }
        const auto k = static_cast<size_t>(column - 1);
        table.cells[0][k] = formatter.format(line.mid(tag + 3));
        for (int r = 1; r <= 5; ++r) {
            const qsizetype at = line.indexOf(QStringLiteral("R%1=").arg(r - 1));
            // A missing tag passes an empty text and so resets the format: in "*T1=35 R0=12.5
            // R2=12.5" R0 prints as 13, but R2 as 12.50, because R1 is absent.
            table.cells[static_cast<size_t>(r)][k] =
                formatter.format(at < 0 ? QString() : line.mid(at + 3));
        }
    }
    return table;
}

}  // namespace varnook
