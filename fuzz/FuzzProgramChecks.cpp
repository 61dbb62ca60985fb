/*
 * Tests the program folder readers by treating the same bytes first as an index file, then as the
 * start of a program file. The rows from both are then given types and counts and turned into
 * table records, whose number must match a sum worked out separately. Every stage returns at its
 * first broken property, so later stages can rely on the earlier ones.
 */
#include "FuzzProgramChecks.h"

#include "partdata/ProgramIndex.h"
#include "partdata/ProgramList.h"
#include "partdata/ProgramScan.h"

namespace varnook::fuzz {

namespace {

/// A size as the list shows it reads back as itself.
bool isNumberText(const QString& text) {
    return !text.isEmpty() && programNumberText(numberAfterTag(text)) == text &&
           !text.startsWith(QLatin1Char(' '));
}

}  // namespace

QString checkProgramList(const QByteArray& bytes) {
    const std::vector<ProgramRow> index = parseProgramIndex(bytes);
    // The division rounds down: a partial record at the end makes no row.
    if (static_cast<qsizetype>(index.size()) != bytes.size() / kProgramIndexRecord)
        return QStringLiteral("index: %1 rows from %2 bytes").arg(index.size()).arg(bytes.size());
    for (const ProgramRow& row : index) {
        // The texts must keep their full field widths, padding included.
        if (row.name.size() != 12 || row.comment.size() != 25 || row.date.size() != 8 ||
            row.units.size() != 1)
            return QStringLiteral("index: a text of the wrong width");
        for (const QString* size : {&row.length, &row.width, &row.thickness}) {
            // Single precision shows 7 digits; the list's reading of it may differ in the last.
            if (size->isEmpty() || size->startsWith(QLatin1Char(' ')))
                return QStringLiteral("index: size text \"%1\"").arg(*size);
        }
    }

    const QByteArray head = bytes.left(kProgramHeadBytes);
    const QStringList lines = programHeadLines(head);
    if (lines.size() > 4) return QStringLiteral("head: more than four lines");
    for (const QString& line : lines)
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
            return QStringLiteral("head: a line end inside a line");
    const std::optional<ProgramRow> row = recogniseProgram(head, QStringLiteral("f"));
    // Most bytes are no program, so a missing row is fine.
    if (row) {
        if (row->units != QLatin1String("M") && row->units != QLatin1String("I"))
            return QStringLiteral("head: units \"%1\"").arg(row->units);
        for (const QString* size : {&row->length, &row->width, &row->thickness})
            if (!isNumberText(*size)) return QStringLiteral("head: size text \"%1\"").arg(*size);
        if (row->name != QLatin1String("f")) return QStringLiteral("head: name changed");
    }

    // What Ok makes of the rows, with every type, is bounded by their counts.
    std::vector<ProgramRow> typed = index;
    if (row) typed.push_back(*row);
    // Types cycle through 1 to 4 and counts through 0 to 2: row 5 gets type 2 and count 2.
    for (size_t i = 0; i < typed.size() && i < 64; ++i) {
        typed[i].type = static_cast<ProgramType>(1 + i % 4);
        typed[i].count = QString::number(i % 3);
    }
    // Drops the rows that were given no type or count above.
    typed.resize(std::min<size_t>(typed.size(), 64));
    const std::vector<QStringList> records = programTableRecords(typed);
    size_t expected = 0;
    for (const ProgramRow& r : typed) {
        const size_t n = static_cast<size_t>(r.count.toInt());
        // A NandM row makes two records per piece, so a count of 2 adds 4.
        expected += r.type == ProgramType::NandM ? 2 * n : n;
    }
    if (records.size() != expected)
        return QStringLiteral("ok: %1 rows, expected %2").arg(records.size()).arg(expected);
    return {};
}

}  // namespace varnook::fuzz
