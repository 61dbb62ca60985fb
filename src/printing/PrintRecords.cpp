/*
 * Turns the rows of a part table into records, one for each label, and a record into the texts its
 * label shows. PrintRecordReader walks the rows in order: printable() picks a row by selection key
 * and mark, copiesOf() reads how often it prints, and record() fills a PrintRecord from the key
 * fields. count() runs the same selection without moving the reader, so it can be called before or
 * between calls of next(). The reader's place in the table and the machine field coder are its
 * changing state, which is why next() and record() are not const.
 */
#include "printing/PrintRecords.h"

#include <algorithm>
#include <limits>

#include "base/Numbers.h"
#include "cnc/ExpressionEvaluator.h"

namespace varnook {

// Builds an expression from the text and leaves the arithmetic to evaluateExpressionValue.
// Trimming first keeps outer blanks from becoming plus signs.
float numericFieldValue(const QString& text) {
    const QString trimmed = text.trimmed();
    QString expression;
    bool spaceTaken = false;
    for (const QChar c : trimmed) {
        const char16_t u = c.unicode();
        // Codes 42 to 57 are the run "*+,-./0123456789", so one range test keeps the operators and
        // digits.
        if (u >= 42 && u <= 57) {
            expression += c;
            // Only a kept character allows the next plus. In "12 in 5" the space before "in" gives
            // "+", the letters are dropped and the second space finds spaceTaken still set, so the
            // result is "12+5" and not "12++5".
            spaceTaken = false;
        } else if (c == QLatin1Char(' ') && !spaceTaken) {
            expression += QLatin1Char('+');
            spaceTaken = true;
        }
    }
    return static_cast<float>(evaluateExpressionValue(expression));
}

// Scans the text once by hand: an optional plus sign, digits, then maybe a point followed by zeros
// alone. Whatever is left over makes it no whole number. The result is from 1 to kMaxLabelCopies
// on every path, so callers need no check for zero or negative counts.
int labelCopies(const QString& quantity, QString* problem) {
    const QString text = quantity.trimmed();
    if (text.isEmpty()) return 1;
    // A whole number, maybe written "3.00" by a spreadsheet; the value is held to the cap as
    // the digits are read, so no length of digits overflows.
    qsizetype i = text.startsWith(QLatin1Char('+')) ? 1 : 0;
    const qsizetype digitsFrom = i;
    long long value = 0;
    // The test for codes below 128 is needed because isDigit() also accepts digits of other
    // scripts, for which subtracting '0' gives nonsense. The cap is one above the maximum so that
    // "too many" stays recognisable: "5000" runs 5, 50, 500, 1000, and 1000 fails the limit test
    // below.
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i)
        value = std::min<long long>(value * 10 + (text[i].unicode() - '0'), kMaxLabelCopies + 1LL);
    // At least one digit is required, so "+" or ".00" alone is not a number.
    bool whole = i > digitsFrom;
    if (whole && i < text.size() && text[i] == QLatin1Char('.'))
        for (++i; i < text.size() && text[i] == QLatin1Char('0'); ++i) {
        }
    // The scan must have used up the text: "3.00" and "3." reach the end and count as 3, while
    // "3.5" stops at the 5 and is rejected.
    whole = whole && i == text.size();
    const auto say = [&](const QString& line) {
        if (problem) *problem = line;
    };
    // Long texts are cut to 40 characters and an ellipsis for the message only; the value was read
    // from the full text.
    const QString shown = text.size() > 40 ? text.left(40) + QChar(0x2026) : text;
    if (whole && value >= 1 && value <= kMaxLabelCopies) return static_cast<int>(value);
    if (whole && value > kMaxLabelCopies) {
        say(QStringLiteral("quantity %1 is more than %2; %2 labels printed")
                .arg(shown)
                .arg(kMaxLabelCopies));
        return kMaxLabelCopies;
    }
    // A whole 0 also ends here, since it passes neither of the tests above.
    say(QStringLiteral("quantity \"%1\" is not a number of labels; 1 label printed").arg(shown));
    return 1;
}

namespace {

// NUL characters count as blanks here, and an empty text is blank.
bool isBlank(const QString& text) {
    for (const QChar c : text)
        if (c != QLatin1Char(' ') && c != QChar(0)) return false;
    return true;
}

/// The program name field: "R~1234" names program 1234, mirrored.
void readProgramName(const QString& text, QString& program, int& mirror) {
    // A blank field changes nothing, so the mirror state stays 0 and not 2, the state for no
    // program.
    if (isBlank(text)) return;
    const qsizetype tilde = text.indexOf(QLatin1Char('~'));
    // The tilde is a prefix mark only as the first or second character; further on it is part of
    // the name.
    if (tilde == 0 || tilde == 1) {
        program = text.mid(tilde + 1);
        const QChar first = text[0];
        const bool prefix = first == QLatin1Char('~') || first == QLatin1Char('R') ||
                            first == QLatin1Char('M') || first == QLatin1Char('A');
        // A mirror state that is already set is kept. Otherwise "R~1234" gives -1, "X~1234" gives
        // 0 because X is no mirror prefix, and "R~" with nothing after it gives 2.
        if (mirror == 0) mirror = program.trimmed().isEmpty() ? 2 : (prefix ? -1 : 0);
    } else {
        program = text;
    }
}

/// The mirror field: "ON", "YES", "1", or beginning with "M" or "R", or holding the mirror flag.
void readMirror(const QString& text, const QString& mirrorFlag, int& mirror) {
    // Upper-casing the text requires mirrorFlag to be upper case too, which the reader's
    // constructor sees to.
    const QString t = text.trimmed().toUpper();
    mirror = (t == QLatin1String("ON") || t == QLatin1String("YES") || t == QLatin1String("1") ||
              t.startsWith(QLatin1Char('M')) || t.startsWith(QLatin1Char('R')))
                 ? -1
                 : 0;
    if (!mirrorFlag.isEmpty() && t.contains(mirrorFlag)) mirror = -1;
}

}  // namespace

// noFields_ stands in when the job has no machine fields. It is declared before coder_ in the
// class, so it is already built when coder_ is set up from it; the order of those members matters.
PrintRecordReader::PrintRecordReader(const GatherInput& input)
    : in_(input),
      mirrorFlag_(input.mirrorFlag.toUpper()),
      coder_(input.machineFields ? *input.machineFields : noFields_) {
    const auto& kf = in_.keyFields;
    // The field that the selection key is compared with: key field 19 for method 2, key field 1
    // for method 3. With other methods it is 0, and then a non-empty key matches no row.
    indexField_ = in_.dataMethod == 2 ? kf[19] : in_.dataMethod == 3 ? kf[1] : 0;
    // Only key fields are read: a field is found by walking its row, so reading every field of a
    // row of thousands would cost the square of its length.
    const int fields = std::max(in_.table->fieldCount(), 0);
    // One extra place lets the vector be indexed by field number, which starts at 1. Key fields
    // that are 0 or beyond the table's last field are passed over.
    isKey_.assign(static_cast<size_t>(fields) + 1, 0);
    for (const int k : kf)
        if (k >= 1 && k <= fields) isKey_[static_cast<size_t>(k)] = 1;
}

bool PrintRecordReader::printable(int r, std::vector<int>* matchedRows) const {
    const PartTable& table = *in_.table;
    if (!in_.key.isEmpty()) {
        const QString rowKey = indexField_ > 0 ? table.field(r, indexField_).trimmed() : QString();
        if (rowKey.compare(in_.key, in_.keyCaseBlind ? Qt::CaseInsensitive : Qt::CaseSensitive) !=
            0)
            return false;
        // The row is listed before its mark is looked at, so an unmarked match reaches the list
        // though it does not print.
        if (matchedRows) matchedRows->push_back(r);
    }
    return table.isMarked(r);
}

// A quantity field outside the table means one label. The message is put together only if the
// caller asked for one.
int PrintRecordReader::copiesOf(int row, QString* problem) const {
    const int q = in_.quantityField;
    if (q < 1 || q > in_.table->fieldCount()) return 1;
    QString what;
    const int copies = labelCopies(in_.table->field(row, q), problem ? &what : nullptr);
    if (problem && !what.isEmpty()) {
        // Named by its number and its first field, which is what a feed's record starts with.
        const QString first = in_.table->field(row, 1).trimmed();
        *problem = first.isEmpty() || q == 1
                       ? QStringLiteral("Row %1: %2").arg(row + 1).arg(what)
                       : QStringLiteral("Row %1 (%2): %3")
                             .arg(row + 1)
                             .arg(first.size() > 40 ? first.left(40) + QChar(0x2026) : first, what);
    }
    return copies;
}

// The scan goes on after a keyed job's first printable match, because matchedRows needs the later
// ones. The sum is kept in 64 bits and held to the largest int at the end.
int PrintRecordReader::count(std::vector<int>* matchedRows, QStringList* problems) const {
    long long n = 0;
    bool first = true;
    for (int r = 0; r < in_.table->rowCount(); ++r) {
        if (!printable(r, matchedRows)) continue;
        // A keyed job prints the first match alone; later matches are only listed.
        if (!in_.key.isEmpty() && !first) continue;
        first = false;
        QString problem;
        n += copiesOf(r, &problem);
        if (problems && !problem.isEmpty()) problems->append(problem);
    }
    return static_cast<int>(std::min<long long>(n, std::numeric_limits<int>::max()));
}

bool PrintRecordReader::next(PrintRecord& rec) {
    const PartTable& table = *in_.table;
    // Both counters start at 0, so the first call looks for a row. copiesOf() gives at least 1, so
    // a row that was found yields at least one record.
    if (copy_ >= copies_) {
        while (row_ < table.rowCount() && !printable(row_, nullptr)) ++row_;
        if (row_ >= table.rowCount()) return false;
        // row_ already points past the row being given, so the next search starts behind it.
        current_ = row_++;
        copies_ = copiesOf(current_, nullptr);
        copy_ = 0;
    }
    rec = record(current_);
    rec.copy = ++copy_;
    rec.copies = copies_;
    return true;
}

// Walks the fields in number order and tests each against the key field numbers. The tests are
// separate ifs, not a chain, because one field may serve as several key fields.
PrintRecord PrintRecordReader::record(int r) {
    const PartTable& table = *in_.table;
    const auto& kf = in_.keyFields;
    PrintRecord rec;
    rec.row = r;
    for (int k = 1; k <= table.fieldCount(); ++k) {
        if (!isKey_[static_cast<size_t>(k)]) continue;
        const QString text = table.field(r, k).trimmed();
        if (k == kf[1]) readProgramName(text, rec.topProgram, rec.topMirror);
        if (k == kf[2]) rec.length = numericFieldValue(text);
        if (k == kf[3]) rec.width = numericFieldValue(text);
        if (k == kf[4]) rec.thickness = numericFieldValue(text);
        // Edge marks become digits: "ynny" turns into "1001"; other characters stay, in upper
        // case.
        if (k == kf[5])
            rec.edging = text.toUpper()
                             .replace(QLatin1Char('Y'), QLatin1Char('1'))
                             .replace(QLatin1Char('N'), QLatin1Char('0'));
        // Fields are taken in number order, so a mirror field that comes after the program field
        // replaces the state its prefix set, while one before it is kept by readProgramName()
        // unless it is 0.
        if (k == kf[6]) readMirror(text, mirrorFlag_, rec.topMirror);
        if (k == kf[7]) rec.exclusion = roundHalfEven16(numericFieldValue(text));
        if (k == kf[8]) rec.listName = text;
        for (int v = 0; v < 8; ++v)
            if (k == kf[9 + v]) rec.variables[static_cast<size_t>(v)] = text;
        if (k == kf[17]) readProgramName(text, rec.face6Program, rec.face6Mirror);
        if (k == kf[18]) readMirror(text, mirrorFlag_, rec.face6Mirror);
        if (k == kf[20]) rec.graphicName = text;
        if (k == kf[21]) rec.face6GraphicName = text;
    }
    // The codes wait until the loop is over because the width and length may lie in later fields
    // than the program. For state 2 the coder is not called, so such a face is not passed to it.
    rec.topFieldCode = rec.topMirror == 2 ? QStringLiteral("***")
                                          : coder_.code(rec.topMirror, rec.width, rec.length);
    rec.face6FieldCode = rec.face6Mirror == 2 ? QStringLiteral("***")
                                              : coder_.code(rec.face6Mirror, rec.width, rec.length);
    return rec;
}

std::vector<PrintRecord> gatherPrintRecords(const GatherInput& in, std::vector<int>* matchedRows) {
    PrintRecordReader reader(in);
    std::vector<PrintRecord> records;
    // This count fills matchedRows as well as sizing the vector; next() passes no list, so rows
    // are not listed twice.
    records.reserve(static_cast<size_t>(reader.count(matchedRows)));
    PrintRecord record;
    while (reader.next(record)) records.push_back(std::move(record));
    return records;
}

LabelValues labelValuesOf(const PrintRecord& r, bool folderListMode) {
    LabelValues v;
    v.topProgram = r.topProgram.trimmed();
    if (v.topProgram.isEmpty()) v.topProgram = QStringLiteral(" ");
    v.face6Program = r.face6Program.trimmed();
    if (v.face6Program.isEmpty()) v.face6Program = QStringLiteral(" ");
    v.graphicName = r.graphicName.trimmed();
    v.face6GraphicName = r.face6GraphicName.trimmed();
    // A code longer than 4 characters gives "O1": "***" becomes "***O0", or " ***" in folder-list
    // mode.
    v.fieldCode = folderListMode
                      ? QLatin1Char(' ') + r.topFieldCode.left(3)
                      : r.topFieldCode.left(3) + (r.topFieldCode.size() > 4 ? QStringLiteral("O1")
                                                                            : QStringLiteral("O0"));
    v.face6FieldCode = r.face6FieldCode.left(3);
    // Mirroring is read from the end of the finished code and not from the record's mirror state,
    // so the side letters follow the code.
    v.topMirrored = r.topFieldCode.endsWith(QLatin1Char('M'));
    v.face6Mirrored = r.face6FieldCode.endsWith(QLatin1Char('M'));
    v.topSideLetter = v.topMirrored ? QStringLiteral("W") : QStringLiteral("P");
    v.face6SideLetter = v.face6Mirrored ? QStringLiteral("W") : QStringLiteral("P");
    v.lengthText = singleNumberText(r.length);
    v.widthText = singleNumberText(r.width);
    v.thicknessText = singleNumberText(r.thickness);
    v.exclusionText = QString::number(r.exclusion);
    return v;
}

}  // namespace varnook
