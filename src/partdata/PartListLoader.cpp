/*
 * Reads a part list file into a PartTable, either from comma-separated text or from an optimizer
 * file of tagged lines. loadPartList reads the bytes and picks the parser; both parsers refuse
 * binary data first and report through PartListResult, with error for a refused file and
 * information for one that gives no rows. The text parser hands the whole file to the table as its
 * pool and adds rows by position in it. The optimizer parser first gathers orders, parts and cuts,
 * then lays out the pieces of each order, and at last makes a row for each labelled piece of every
 * cut.
 */
#include "partdata/PartListLoader.h"

#include <QCoreApplication>
#include <QFile>
#include <array>
#include <climits>
#include <cmath>
#include <map>
#include <vector>

#include "base/FileRead.h"
#include "base/Numbers.h"
#include "base/TextCodec.h"

namespace varnook {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("PartList", text);
}

/// A limit that keeps a damaged optimizer file from asking for unbounded memory: pieces over all
/// orders, and labels over all cuts (a saw cuts a few thousand pieces a day).
constexpr qsizetype kMaxPieces = 1'000'000;
constexpr qsizetype kMaxLabels = 200'000;
/// Label records repeat the header and offcut texts for every part and pattern: their texts may
/// take this much beyond three times the file's size, no more.
constexpr qsizetype kLabelRecordAllowance = 256LL << 20;

}  // namespace

// A quote opens a quoted field only at its start, where spaces before it are dropped. The line a,
// "b,""c""",d gives a then b,"c" then d. Text after the closing quote is added as it is, and a
// further quote in that field is an ordinary character. A quote left open runs to the end of the
// line. An empty line gives one empty field, and a comma at the end gives an empty last one.
QStringList splitCsvLine(QStringView line) {
    QStringList fields;
    QString field;
    bool quoted = false;     // inside a quoted field
    bool wasQuoted = false;  // the current field began with a quote
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char(',')) {
            fields.append(field);
            field.clear();
            wasQuoted = false;
        } else if (c == QLatin1Char('"') && !wasQuoted && field.trimmed().isEmpty()) {
            quoted = true;
            wasQuoted = true;
            field.clear();
        } else {
            field += c;
        }
    }
    fields.append(field);
    return fields;
}

// LF, CR and CR LF each end one line. Empty lines are kept, so an index plus 1 is the line number
// in the file. A line end at the very end adds no further line: "a\r\nb\n" gives "a" and "b".
QStringList textLines(const QByteArray& bytes) {
    QString text = decodeText(bytes);
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
            start = i + 1;
        }
    }
    if (start < n) lines.append(text.mid(start));
    return lines;
}

bool looksBinary(const QByteArray& bytes) {
    // Control characters that text files hold: tab, line feed, form feed, carriage return and
    // the end-of-file mark (Ctrl+Z) of old DOS programs.
    constexpr quint32 kTextControls =
        (1u << '\t') | (1u << '\n') | (1u << '\f') | (1u << '\r') | (1u << 0x1A);
    qsizetype odd = 0;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are not counted, so accented letters in either encoding do not make a
        // file binary. The test for b < 32 comes first because the shift is valid only for those
        // values.
        odd += (b < 32 && !((kTextControls >> b) & 1u)) || b == 0x7F;
    }
    // More than 3 such bytes and more than one in twenty are needed. In 100 bytes, 5 pass (5 * 20
    // is not above 100) and 6 do not; a tiny file with 3 still counts as text.
    return odd > 3 && odd * 20 > bytes.size();
}

namespace {

/// Windows-1252 bytes as UTF-8, byte by byte, without a text of twice the file's size between.
QByteArray windows1252ToUtf8(const QByteArray& bytes) {
    // Built once, at the first call, and then shared by later calls.
    static const std::array<QByteArray, 256> utf8Of = [] {
        std::array<QByteArray, 256> table;
        for (int b = 0; b < 256; ++b)
            table[static_cast<size_t>(b)] =
                decodeWindows1252(QByteArray(1, static_cast<char>(b))).toUtf8();
        return table;
    }();
    // The exact size is added up first so that the output is allocated once and does not grow
    // while it is filled.
    qsizetype size = 0;
    for (const char c : bytes) size += utf8Of[static_cast<unsigned char>(c)].size();
    QByteArray out;
    out.reserve(size);
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) < 0x80)
            out.append(c);
        else
            out.append(utf8Of[static_cast<unsigned char>(c)]);
    }
    return out;
}

QString fileName(const QString& name) {
    return name.isEmpty() ? tr("The part list") : name;
}

QString notAPartList(const QString& name) {
    return tr("%1 does not look like a part list: it holds binary data (NUL or other control "
              "characters), not lines of text.")
        .arg(fileName(name));
}

QString tooManyFields(const QString& name, qsizetype line, qsizetype fields) {
    return tr("%1, line %2: the record has %3 fields; a part list may have at most %4.")
        .arg(fileName(name))
        .arg(line)
        .arg(fields)
        .arg(kMaxPartListFields);
}

}  // namespace

PartListResult parseCustomCsv(const QByteArray& bytes, const QString& name) {
    PartListResult result;
    if (looksBinary(bytes)) {
        result.error = notAPartList(name);
        return result;
    }
    PartTable& table = result.table;
    // The file's bytes become the table's text pool: UTF-8 as it is, other files converted once.
    QByteArray utf8 = isValidUtf8(bytes) ? bytes : windows1252ToUtf8(bytes);
    if (utf8.size() > PartTable::kMaxPoolBytes) {
        result.error = tr("%1 is too large for a part list.").arg(fileName(name));
        return result;
    }
    // The byte order mark stays in the pool, and the first line simply begins after it. Positions
    // therefore always count from the start of the pool.
    qsizetype start = utf8.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    table.adoptPool(std::move(utf8));
    // Taken from the table after the move, since utf8 no longer holds the bytes.
    const char* data = table.pool().constData();
    const qsizetype n = table.pool().size();

    // Room for the lines that can be records (longer than 3 bytes), no more: a file of empty
    // lines takes no memory for rows.
    qsizetype candidates = 0;
    // Runs up to and including n so that a last line without a line end is counted; i == n is
    // tested first, so data[n] is not looked at. A CR LF pair adds an empty piece that does not
    // count. A record needs more than 3 characters and so more than 3 bytes, which means no record
    // is missed.
    for (qsizetype i = start, lineStart = start; i <= n; ++i) {
        if (i == n || data[i] == '\n' || data[i] == '\r') {
            candidates += i - lineStart > 3;
            lineStart = i + 1;
        }
    }
    // reserve takes an int, so the count is capped before the cast.
    table.reserve(static_cast<int>(std::min<qsizetype>(candidates, INT_MAX)));

    bool first = true;
    qsizetype lineNumber = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && data[end] != '\n' && data[end] != '\r') ++end;
        const qsizetype lineStart = start;
        start = end + 1;
        // The LF of a CR LF is stepped over here, or it would count as an empty line and shift the
        // line numbers in messages.
        if (end < n && data[end] == '\r' && start < n && data[start] == '\n') ++start;
        ++lineNumber;
        if (end - lineStart > PartTable::kMaxRowBytes) {
            // The rows read so far are dropped, so a refused file does not leave half a list in
            // the result.
            result.table = PartTable();
            result.error = tr("%1, line %2: the line is longer than %3 bytes.")
                               .arg(fileName(name))
                               .arg(lineNumber)
                               .arg(PartTable::kMaxRowBytes);
            return result;
        }
        // Three characters take at most 12 bytes in UTF-8, so longer lines are kept without
        // decoding. "äöü" has 6 bytes but 3 characters and is skipped; "a,bc" has 4 characters and
        // is kept.
        const QByteArrayView bytesOfLine(data + lineStart, end - lineStart);
        // Lines of 3 characters or fewer are skipped; count characters, not bytes.
        if (bytesOfLine.size() <= 3 ||
            (bytesOfLine.size() <= 12 && QString::fromUtf8(bytesOfLine).size() <= 3))
            continue;
        // Only a line with quotes is decoded and split here. Any other line is handed over as a
        // range of the pool, which spares a copy of its text.
        const bool quoted = bytesOfLine.contains('"');
        QStringList quotedFields;
        if (quoted) quotedFields = splitCsvLine(QString::fromUtf8(bytesOfLine));
        // The first line that is kept, not the first of the file, sets the number of fields for
        // the table. Without quotes it is the commas plus one: "a,b,,c" has 4.
        if (first) {
            const qsizetype fields = quoted ? quotedFields.size() : bytesOfLine.count(',') + 1;
            if (fields > kMaxPartListFields) {
                result.table = PartTable();
                result.error = tooManyFields(name, lineNumber, fields);
                return result;
            }
            table.setFieldCount(static_cast<int>(fields));
            first = false;
        }
        if (quoted)
            table.appendRowOverLine(quotedFields, lineStart,
                                    end);  // the pool may move: read it again
        else
            table.appendCsvLine(lineStart, end);
        data = table.pool().constData();
    }
    // A list without parts is refused like a damaged one: the table keeps the list it has.
    if (table.rowCount() == 0) {
        result.table = PartTable();
        result.information =
            tr("%1 holds no parts: no line is longer than 3 characters.").arg(fileName(name));
    }
    return result;
}

namespace {

/// The numeric value of a text rounded to a whole number.
int wholeNumber(const QString& text) {
    return roundHalfEven(leadingNumber(text));
}

/// True when a text is a number and nothing else (spaces around allowed).
bool isNumber(const QString& text, double& value) {
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

// Filled from two kinds of lines: ORD1 gives the piece count, ORD3 the first part and the span.
// hasPieces tells a missing ORD1 line from one with a count of 0.
struct Order {
    int pieces = 0;
    bool hasPieces = false;
    int span = 0;
    int firstPart = 0;
};

// record holds the PRT1 values without the tag, followed by those of the PRT2 to PRT5 lines.
// Pieces of a part with labelSwitch 0 are cut but get no label.
struct Part {
    QString record;
    int quantity = 0;
    int labelSwitch = 0;
    int line = 0;  ///< its PRT1 line
};

// size and pattern are those of the PAT1 line in force when the cut was read; order counts from 1.
struct Cut {
    int order = 0;
    int size = 0;
    int pattern = 0;
    int line = 0;
};

}  // namespace

// All lines are read before any label is made, because a label joins texts that may stand anywhere
// in the file. Orders, parts and patterns have no numbers of their own here: each is numbered from
// 1 by its place among lines of its kind.
PartListResult parsePxout(const QByteArray& bytes, const QString& name) {
    PartListResult result;
    if (looksBinary(bytes)) {
        result.error = notAPartList(name);
        return result;
    }
    // A line number of 0 stands for a problem that belongs to no single line, and the message then
    // leaves it out.
    auto fail = [&](int line, const QString& what) {
        result.error = line > 0 ? tr("%1, line %2: %3").arg(name).arg(line).arg(what)
                                : tr("%1: %2").arg(name, what);
        return result;
    };

    QString header;
    QString inventory;
    QStringList offcuts;
    std::vector<Order> orders;  // by ORD1 and ORD3 counts
    int ord1Count = 0;
    int ord3Count = 0;
    std::vector<Part> parts;
    std::vector<Cut> cuts;
    int pattern = 0;
    int cutSize = 0;

    const QStringList lines = textLines(bytes);
    for (int n = 0; n < lines.size(); ++n) {
        const QString& line = lines[n];
        const int lineNumber = n + 1;
        const QString tag = line.left(4).toUpper();
        // The body keeps the comma after the tag: "HDR1,a,b" gives ",a,b". Bodies can therefore be
        // appended to a record without a separator.
        const QString body = line.mid(4);
        const QStringList fields = line.split(QLatin1Char(','));
        // Value 0 is the tag itself, and a value past the end of the line reads as empty text.
        auto value = [&](int k) { return k < fields.size() ? fields[k] : QString(); };
        // ORD1 and ORD3 lines may come in any order, so whichever reaches an order first makes
        // room for it. The reference holds only until the next call, which may move the vector.
        auto orderAt = [&](int index) -> Order& {
            if (static_cast<int>(orders.size()) < index) orders.resize(static_cast<size_t>(index));
            return orders[static_cast<size_t>(index - 1)];
        };
        if (tag == QLatin1String("HDR1") || tag == QLatin1String("HDR2") ||
            tag == QLatin1String("HDR3")) {
            header += body;
        } else if (tag == QLatin1String("INV2")) {
            // A later INV2 line replaces this text, while the header lines add up.
            inventory = QLatin1Char(',') + value(1).trimmed();
        } else if (tag == QLatin1String("OFF1")) {
            offcuts.append(body);
        } else if (tag == QLatin1String("ORD1")) {
            Order& o = orderAt(++ord1Count);
            o.pieces = wholeNumber(value(2));
            o.hasPieces = true;
        } else if (tag == QLatin1String("ORD3")) {
            Order& o = orderAt(++ord3Count);
            o.span = wholeNumber(value(1));
            o.firstPart = wholeNumber(value(2));
        } else if (tag == QLatin1String("PRT1")) {
            // The second value is raised by 1 in the record. "PRT1,4,0,600,300,1" gives the record
            // "4,1,600,300,1", quantity 4 and label switch 1; the first 5 characters, tag and
            // comma, are cut off.
            QStringList f = fields;
            double second = 0;
            if (f.size() < 3 || !isNumber(f[2], second))
                return fail(lineNumber,
                            tr("the second value of the part line (PRT1) is not a number."));
            f[2] = plainNumberText(second + 1);
            const QString joined = f.join(QLatin1Char(','));
            Part part;
            part.record = joined.mid(5);
            part.quantity = wholeNumber(value(1));
            part.labelSwitch = wholeNumber(value(5));
            part.line = lineNumber;
            parts.push_back(part);
        } else if (tag == QLatin1String("PRT2") || tag == QLatin1String("PRT3") ||
                   tag == QLatin1String("PRT4") || tag == QLatin1String("PRT5")) {
            if (parts.empty())
                return fail(lineNumber,
                            tr("a %1 line comes before any part line (PRT1).").arg(tag));
            // Continuation lines belong to the latest PRT1 line, so their order in the file
            // matters.
            parts.back().record += body;
        } else if (tag == QLatin1String("PAT1")) {
            ++pattern;
            // Holds for all CUT1 lines up to the next PAT1. A cut before the first PAT1 has size 0
            // and gives no labels.
            cutSize = wholeNumber(value(3));
        } else if (tag == QLatin1String("CUT1")) {
            // The order number is the last three characters of the line, so trailing spaces must
            // go first: a line ending in "012  " names order 12. A cut with order 0 is left out.
            QString trimmed = line;
            while (trimmed.endsWith(QLatin1Char(' '))) trimmed.chop(1);
            const int order = wholeNumber(trimmed.right(3));
            if (order != 0) cuts.push_back(Cut{order, cutSize, pattern, lineNumber});
        }
    }

    // Piece sequences: one part number (three digits, so taken modulo 1000) per piece of each
    // order. Kept as numbers: a few hundred bytes of file can ask for a million pieces.
    const int partCount = static_cast<int>(parts.size());
    std::vector<std::vector<qint16>> sequences(static_cast<size_t>(ord3Count));
    qsizetype allPieces = 0;
    for (int i = 1; i <= ord3Count; ++i) {
        // Every ORD3 line has made its entry through orderAt, so this index exists even when ORD1
        // lines are missing.
        const Order& o = orders[static_cast<size_t>(i - 1)];
        if (!o.hasPieces) return fail(0, tr("order %1 has no piece count (ORD1 line).").arg(i));
        if (o.firstPart < 1 || o.firstPart > partCount)
            return fail(0, tr("order %1 starts at part %2, but the file has %3 parts.")
                               .arg(i)
                               .arg(o.firstPart)
                               .arg(partCount));
        if (o.pieces > kMaxPieces)
            return fail(0, tr("order %1 asks for %2 pieces.").arg(i).arg(o.pieces));
        // Parts are taken in turn with their whole quantity until the piece count is reached, so
        // the sequence may end up longer. With first part 2, span 1, quantities 2 and 1 for parts
        // 2 and 3, and 5 pieces, it becomes 2, 2, 3, 3, 3: after the span the last part repeats.
        std::vector<qint16>& sequence = sequences[static_cast<size_t>(i - 1)];
        int p = o.firstPart;
        qsizetype count = 0;
        // The body runs at least once, so even an order for 0 pieces has a sequence that is not
        // empty. The cuts below read it without checking.
        do {
            // A span that reaches past the last part starts again at the order's first part.
            if (p > partCount) p = o.firstPart;
            const int quantity = parts[static_cast<size_t>(p - 1)].quantity;
            // A quantity of 0 would never bring count nearer to the piece count, and the loop
            // would not end.
            if (quantity <= 0)
                return fail(
                    0, tr("part %1 of order %2 has a quantity of %3.").arg(p).arg(i).arg(quantity));
            if (allPieces + quantity > kMaxPieces)
                return fail(0, tr("the orders ask for more than %1 pieces.").arg(kMaxPieces));
            allPieces += quantity;
            sequence.insert(sequence.end(), static_cast<size_t>(quantity),
                            static_cast<qint16>(p % 1000));
            count += quantity;
            if (p - o.firstPart < o.span) ++p;
        } while (count < o.pieces);
    }

    // One label record per piece of every cut, in cutting order. The pieces of one part in one
    // pattern have the same record: it is kept once and shared by their rows.
    PartTable& table = result.table;
    std::map<std::pair<int, int>, int> rowOfRecord;  // (part, pattern) -> first row with it
    // The place reached in each order carries over from cut to cut. With the sequence 2, 2, 3, a
    // cut of 2 takes 2, 2 and the next cut of 2 takes 3, 3.
    std::vector<qsizetype> readAt(static_cast<size_t>(ord3Count), 0);
    for (const Cut& cut : cuts) {
        if (cut.order < 1 || cut.order > ord3Count)
            return fail(cut.line, tr("the cut names order %1, but the file has %2 orders.")
                                      .arg(cut.order)
                                      .arg(ord3Count));
        const std::vector<qint16>& sequence = sequences[static_cast<size_t>(cut.order - 1)];
        qsizetype& at = readAt[static_cast<size_t>(cut.order - 1)];
        // Tested before the pieces are walked, with the full size of the cut, so pieces that get
        // no label count here too.
        if (static_cast<qsizetype>(table.rowCount()) + cut.size > kMaxLabels)
            return fail(cut.line, tr("the file asks for more than %1 labels.").arg(kMaxLabels));
        for (int piece = 0; piece < cut.size; ++piece) {
            // Past the end the last piece repeats.
            const int u = sequence[static_cast<size_t>(at)];
            if (at + 1 < static_cast<qsizetype>(sequence.size())) ++at;
            // Part 1000 is kept as 0 after the modulo, and this check stops it before it becomes
            // index -1.
            if (u < 1 || u > partCount)
                return fail(cut.line,
                            tr("the cut reaches part %1, which is not in the file.").arg(u));
            const Part& part = parts[static_cast<size_t>(u - 1)];
            // Comes after the step forward in the sequence, so a piece without a label still uses
            // up its place.
            if (part.labelSwitch == 0) continue;
            const auto known = rowOfRecord.find({u, cut.pattern});
            if (known != rowOfRecord.end()) {
                table.appendCopyOfRow(known->second);
                continue;
            }
            // The nth OFF1 line belongs to part n; a part without one gets placeholders, which
            // keep the later fields in their columns.
            const QString offcut = u <= offcuts.size() ? offcuts[u - 1] : QStringLiteral(",*,*,*");
            // Part "4,1,600", header ",Job", inventory ",Oak", no offcut line and pattern 2 give
            // "4,1,600,Job,Oak,*,*,*,2", which is 9 fields. The texts are joined before splitting
            // so that quotes are handled once for the whole record.
            const QStringList record =
                splitCsvLine(part.record + header + inventory + offcut + QLatin1Char(',') +
                             QString::number(cut.pattern));
            // The first record sets the number of fields for the table, so the limit is checked
            // only then.
            if (table.rowCount() == 0) {
                if (record.size() > kMaxPartListFields) {
                    result.table = PartTable();
                    return fail(part.line, tr("the label record of part %1 has %2 fields; a part "
                                              "list may have at most %3.")
                                               .arg(u)
                                               .arg(record.size())
                                               .arg(kMaxPartListFields));
                }
                table.setFieldCount(static_cast<int>(record.size()));
            }
            // The row count before the append is the index of the new row; taken afterwards it
            // would be one too high.
            rowOfRecord.emplace(std::make_pair(u, cut.pattern), table.rowCount());
            table.appendRow(record);
            // Checked after each new record, while rows that share a record skip it. For a file of
            // 1 MB the limit is 3 + 256 = 259 MB.
            if (static_cast<qsizetype>(table.pool().size()) >
                3 * bytes.size() + kLabelRecordAllowance) {
                result.table = PartTable();
                return fail(cut.line, tr("the label records would take more than %1 MB.")
                                          .arg((3 * bytes.size() + kLabelRecordAllowance) >> 20));
            }
        }
    }
    // This also covers a file whose parts all have their labels switched off, so it is a notice
    // and not an error.
    if (table.rowCount() == 0) result.information = tr("No Labels in this file");
    return result;
}

PartListResult loadPartList(const QString& path, int dataTypeCode) {
    FileBytes file = readRegularFile(path, kPartListFileLimit);
    if (!file.ok()) {
        PartListResult result;
        result.error = file.error;
        return result;
    }
    const QByteArray bytes = std::move(file.bytes);
    // Code 5 selects the optimizer format and any other code is read as comma-separated text. The
    // path serves as the name in messages.
    return dataTypeCode == 5 ? parsePxout(bytes, path) : parseCustomCsv(bytes, path);
}

}  // namespace varnook
