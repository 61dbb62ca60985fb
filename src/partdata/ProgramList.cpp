/*
 * Holds the rules for a list of CNC programs: how type and count choices change its rows, how many
 * labels a row makes, and how rows become part table records. Counts stay text in the rows and are
 * turned into numbers when a command or a label total needs them. Choices come from the commands
 * on selected rows or from a choice file through applyProgramChoices. fillPartTableFromPrograms
 * then expands the rows, and the label limit is checked before the expansion so that an oversized
 * list is never built in memory.
 */
#include "partdata/ProgramList.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/Numbers.h"
#include "base/TextCodec.h"

namespace varnook {

// The order must follow the values of ProgramType, because the enum serves as the index into this
// list.
const QStringList& programTypeTexts() {
    static const QStringList texts{QString(), QStringLiteral("Auto"), QStringLiteral("Norm"),
                                   QStringLiteral("Mirror"), QStringLiteral("N & M")};
    return texts;
}

QString ProgramRow::column(int c) const {
    switch (c) {
        case 1:
            return programTypeTexts().value(static_cast<int>(type));
        case 2:
            return count;
        case 3:
            return name;
        case 4:
            return comment;
        case 5:
            return length;
        case 6:
            return width;
        case 7:
            return thickness;
        case 8:
            return date;
        case 9:
            return units;
        default:
            return {};
    }
}

const QStringList& programListHeaders() {
    // The field names a new CNC label gives these fields.
    static const QStringList headers{
        QStringLiteral("Norm/Mir"), QStringLiteral("Count"),  QStringLiteral("Program Name"),
        QStringLiteral("Comment"),  QStringLiteral("Length"), QStringLiteral("Width"),
        QStringLiteral("Thick"),    QStringLiteral("Date"),   QStringLiteral("I/M")};
    return headers;
}

QString programNumberText(double value) {
    return significantNumberText(value, 15);
}

double numberAfterTag(QStringView text) {
    // Blanks anywhere in the number are skipped, as BASIC's Val does ("8 00" is 800).
    QString number;
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto skipBlanks = [&] {
        while (i < n && blank(text[i])) ++i;
    };
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    skipBlanks();
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) number += text[i++];
    int digits = 0;
    bool point = false;
    for (;; ++i) {
        skipBlanks();
        if (i >= n) break;
        if (isDigit(text[i])) {
            number += text[i];
            ++digits;
        } else if (text[i] == QLatin1Char('.') && !point) {
            number += text[i];
            point = true;
        } else {
            break;
        }
    }
    // A lone sign or point is no number, and an exponent needs digits before it, so "E5" gives 0.
    if (digits == 0) return 0.0;
    if (i < n && (text[i] == QLatin1Char('E') || text[i] == QLatin1Char('e') ||
                  text[i] == QLatin1Char('D') || text[i] == QLatin1Char('d'))) {
        qsizetype j = i + 1;
        QString exponent = QStringLiteral("e");
        while (j < n && blank(text[j])) ++j;
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            exponent += text[j++];
        int expDigits = 0;
        for (;; ++j) {
            while (j < n && blank(text[j])) ++j;
            if (j >= n || !isDigit(text[j])) break;
            exponent += text[j];
            ++expDigits;
        }
        // A letter without exponent digits is not part of the number. This matters for texts such
        // as "800 DH=500", where the D of the next tag follows the number: the result is 800.
        if (expDigits > 0) number += exponent;
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    // A number too large for a double, such as "1E999", gives 0 rather than infinity.
    return ok && std::isfinite(value) ? value : 0.0;
}

namespace {

/// 200000 as "200,000", whatever the system's language.
QString labelCountText(qint64 n) {
    return QLocale(QLocale::English).toString(n);
}

/// The count's value as Ok and the commands read it.
double countValue(const QString& count) {
    return leadingNumber(count);
}

// Runs change once per entry of selected, not once per row: a row listed twice gains 2 from Add.
template <typename Change>
void forSelected(std::vector<ProgramRow>& rows, const std::vector<int>& selected, Change change) {
    for (const int r : selected)
        if (r >= 0 && r < static_cast<int>(rows.size())) change(rows[static_cast<size_t>(r)]);
}

}  // namespace

void applyProgramCommand(std::vector<ProgramRow>& rows, const std::vector<int>& selected,
                         ProgramCommand command) {
    // Makes the row change for one type. A count whose value is 0 becomes 1, so that choosing a
    // type is enough to get a label; other counts are kept.
    const auto typed = [](ProgramType type) {
        return [type](ProgramRow& row) {
            row.type = type;
            if (countValue(row.count) == 0) row.count = QStringLiteral("1");
        };
    };
    switch (command) {
        case ProgramCommand::Clear:
            forSelected(rows, selected, [](ProgramRow& row) {
                row.type = ProgramType::None;
                row.count = QStringLiteral("0");
            });
            break;
        case ProgramCommand::Auto:
            forSelected(rows, selected, typed(ProgramType::Auto));
            break;
        case ProgramCommand::Norm:
            forSelected(rows, selected, typed(ProgramType::Norm));
            break;
        case ProgramCommand::Mirror:
            forSelected(rows, selected, typed(ProgramType::Mirror));
            break;
        case ProgramCommand::NandM:
            forSelected(rows, selected, typed(ProgramType::NandM));
            break;
        case ProgramCommand::Add:
            forSelected(rows, selected, [](ProgramRow& row) {
                row.count = settingsNumberText(countValue(row.count) + 1);
            });
            break;
        // There is no lower bound here: 0 goes to -1, and programRowLabels makes no labels from
        // it.
        case ProgramCommand::Subtract:
            forSelected(rows, selected, [](ProgramRow& row) {
                row.count = settingsNumberText(countValue(row.count) - 1);
            });
            break;
    }
}

void setProgramCount(std::vector<ProgramRow>& rows, const std::vector<int>& selected, int n) {
    forSelected(rows, selected, [n](ProgramRow& row) { row.count = settingsNumberText(n); });
}

void clearProgramTypes(std::vector<ProgramRow>& rows) {
    for (ProgramRow& row : rows) row.type = ProgramType::None;
}

void clearProgramCounts(std::vector<ProgramRow>& rows) {
    for (ProgramRow& row : rows) row.count.clear();
}

qint64 programRowLabels(const ProgramRow& row) {
    if (row.type == ProgramType::None) return 0;
    // Counts beyond any list are held where they cannot overflow; the limit refuses them.
    const double value = std::clamp(countValue(row.count), -1.0, 1e9);
    // Half to even means 2.5 gives 2, 3.5 gives 4 and 0.5 gives 0, thus no labels. The doubling
    // for "N & M" comes after the rounding: 2.5 there gives 4, not 5.
    const qint64 n = static_cast<qint64>(roundHalfEven(value));
    if (n <= 0) return 0;
    return row.type == ProgramType::NandM ? 2 * n : n;
}

// Adds up in list order and stops at the first row that crosses the limit, so that row is the one
// named. Exactly the limit is allowed: rows of 150,000 and 50,000 labels pass, and one label more
// in a third row names the third.
QString programListLimitError(const std::vector<ProgramRow>& rows) {
    qint64 total = 0;
    for (const ProgramRow& row : rows) {
        total += programRowLabels(row);
        if (total > kMaxProgramListLabels)
            return QCoreApplication::translate(
                       "ProgramList",
                       "The program %1 (count %2) takes the list past %3 labels, the most "
                       "one list may make; lower the counts.")
                .arg(row.name.trimmed().left(80), row.count.trimmed().left(20),
                     labelCountText(kMaxProgramListLabels));
    }
    return {};
}

// An oversized list gives an empty result, just like a list without labels. A caller that must
// tell them apart has to ask programListLimitError.
std::vector<QStringList> programTableRecords(const std::vector<ProgramRow>& rows) {
    std::vector<QStringList> records;
    if (!programListLimitError(rows).isEmpty()) return records;
    bool nextIsN = true;  // "N & M" rows alternate, beginning with N at every Ok
    for (const ProgramRow& row : rows) {
        const qint64 labels = programRowLabels(row);
        if (labels == 0) continue;
        const bool nm = row.type == ProgramType::NandM;
        // Built once per row and copied for each label; within a row only field 1 can differ, and
        // only for "N & M".
        QStringList fields;
        fields.reserve(kProgramListColumns);
        fields << programTypeTexts().value(static_cast<int>(row.type))
               << settingsNumberText(labels);
        for (int c = 3; c <= kProgramListColumns; ++c) fields << row.column(c);
        for (qint64 k = 0; k < labels; ++k) {
            // A count of 2 gives N, M, N, M. Each such row makes an even number of records, so the
            // next "N & M" row begins with N again, even with other types in between.
            if (nm) {
                fields[0] = nextIsN ? QStringLiteral("N  (N&M)") : QStringLiteral("M (N&M)");
                nextIsN = !nextIsN;
            }
            records.push_back(fields);
        }
    }
    return records;
}

int fillPartTableFromPrograms(PartTable& table, const std::vector<ProgramRow>& rows,
                              const std::array<int, 22>& keyFields) {
    // Must come before the rest: programTableRecords would return nothing for an oversized list,
    // and the code below would then still change the table's fields and keys.
    if (!programListLimitError(rows).isEmpty()) return 0;
    const std::vector<QStringList> records = programTableRecords(rows);
    // Filled apart, so the caller's table keeps its rows until there are new ones to replace them.
    PartTable filled;
    filled.setFieldCount(kProgramListColumns);
    filled.reserve(static_cast<int>(records.size()));
    for (const QStringList& record : records) filled.appendRow(record);
    const int made = filled.rowCount();
    if (made > 0)
        table = std::move(filled);
    else
        table.setFieldCount(kProgramListColumns);
    // Names and key fields are set after the move, because the move replaces the whole table
    // object.
    table.setFieldNames(programListHeaders());
    // Slot 0 and the slots after 16 are not read. A key field that points outside the nine list
    // columns is left out.
    std::vector<int> keys;
    for (int n = 1; n <= 16; ++n)
        if (keyFields[static_cast<size_t>(n)] >= 1 &&
            keyFields[static_cast<size_t>(n)] <= kProgramListColumns)
            keys.push_back(keyFields[static_cast<size_t>(n)]);
    table.setKeyFields(keys);
    return made;
}

QString applyProgramChoices(std::vector<ProgramRow>& rows, const QByteArray& bytes,
                            const QString& fileName) {
    const auto tr = [](const char* text) {
        return QCoreApplication::translate("ProgramList", text);
    };
    // All changes go to this copy, which replaces rows only at the very end, so each error return
    // leaves the caller's list untouched.
    std::vector<ProgramRow> chosen = rows;
    clearProgramTypes(chosen);
    clearProgramCounts(chosen);
    // Two lookups by trimmed name, as written and case-folded. Each keeps a list of positions
    // because several programs can share a name.
    QHash<QString, std::vector<size_t>> exact;
    QHash<QString, std::vector<size_t>> folded;
    for (size_t i = 0; i < chosen.size(); ++i) {
        const QString name = chosen[i].name.trimmed();
        exact[name].push_back(i);
        folded[name.toCaseFolded()].push_back(i);
    }
    const QStringList lines =
        decodeText(bytes).split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r")));
    QHash<QString, int> seen;  // folded name -> line
    qint64 total = 0;          // labels chosen so far
    for (int l = 0; l < lines.size(); ++l) {
        const QString line = lines[l].trimmed();
        if (line.isEmpty()) continue;
        // Blank lines are skipped but still counted, so the number matches what an editor shows.
        const QString where = tr("%1, line %2").arg(fileName).arg(l + 1);
        const QStringList parts = line.split(QLatin1Char(','));
        // There is no quoting: a name with a comma in it gives more than three parts and is
        // refused.
        if (parts.size() != 3)
            return tr("%1: expected \"name,type,count\", found \"%2\".").arg(where, line.left(80));
        const QString name = parts[0].trimmed();
        const QString typeText = parts[1].trimmed();
        ProgramType type = ProgramType::None;
        // The file spells the double type "N+M", unlike the "N & M" of programTypeTexts.
        if (typeText.compare(QLatin1String("Norm"), Qt::CaseInsensitive) == 0)
            type = ProgramType::Norm;
        else if (typeText.compare(QLatin1String("Mirror"), Qt::CaseInsensitive) == 0)
            type = ProgramType::Mirror;
        else if (typeText.compare(QLatin1String("N+M"), Qt::CaseInsensitive) == 0)
            type = ProgramType::NandM;
        else if (typeText.compare(QLatin1String("Auto"), Qt::CaseInsensitive) == 0)
            type = ProgramType::Auto;
        else
            return tr("%1: the type \"%2\" is not one of Norm, Mirror, N+M, Auto.")
                .arg(where, typeText.left(40));
        bool ok = false;
        const int count = parts[2].trimmed().toInt(&ok);
        // toInt accepts the whole text or nothing, so "2.5", "3x" and an empty count are refused
        // here too.
        if (!ok || count < 0 || count > kMaxProgramChoiceCount)
            return tr("%1: the count \"%2\" is not a whole number from 0 to %3.")
                .arg(where, parts[2].trimmed().left(40))
                .arg(kMaxProgramChoiceCount);
        // An exact match wins over the folded one. With programs "Part" and "PART", the name
        // "Part" selects the first alone, while "part" selects both.
        const auto found = exact.constFind(name);
        const std::vector<size_t>* matches = found != exact.constEnd() ? &*found : nullptr;
        if (!matches) {
            const auto f = folded.constFind(name.toCaseFolded());
            if (f != folded.constEnd()) matches = &*f;
        }
        if (!matches)
            return tr("%1: there is no program \"%2\" in the folder.").arg(where, name.left(80));
        const QString key = name.toCaseFolded();
        // Repeats are found by folded name, so "Part" after "PART" is a repeat even if both
        // programs exist. It also means a program is set by one line at most, so its labels enter
        // total once.
        if (seen.contains(key))
            return tr("%1: the program \"%2\" is listed twice (first on line %3).")
                .arg(where, name.left(80))
                .arg(seen.value(key));
        seen.insert(key, l + 1);
        for (const size_t i : *matches) {
            chosen[i].type = type;
            chosen[i].count = QString::number(count);
            total += programRowLabels(chosen[i]);
        }
        // Tested after each line, so the message can name the line that crosses the limit.
        if (total > kMaxProgramListLabels)
            return tr("%1: the list comes to more than %2 labels, the most one list may make (N+M "
                      "counts twice).")
                .arg(where, labelCountText(kMaxProgramListLabels));
    }
    rows = std::move(chosen);
    return {};
}

}  // namespace varnook
