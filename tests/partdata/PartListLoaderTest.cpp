/*
 * Checks the two part list readers, parseCustomCsv for comma-separated text and parsePxout for
 * record-based cutting files, along with loadPartList, which reads a file from disk. Both parsers
 * turn bytes into a PartListResult holding a table, an error text and an information text; ok() is
 * false when either a fault or a lack of parts leaves nothing to use. The CSV tests also pin how
 * the table stores rows compactly and stays editable after loading. Table rows count from 0 and
 * fields from 1, while errors name file lines from 1.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>

#include "TestSupport.h"
#include "base/TextCodec.h"
#include "partdata/PartListLoader.h"

namespace varnook {
namespace {

QStringList rowOf(const PartTable& t, int r) {
    return t.fields(r);
}

// The first line that is kept fixes four columns for the whole table. Of the six lines, "ab" is
// too short and is skipped, while "x,yz" with exactly 4 characters is kept, which leaves five
// rows.
TEST(CustomCsv, FirstLineDecidesTheColumns) {
    const PartListResult r = parseCustomCsv(
        "A,B,C,D\r\n"
        "1,2,3,4,5,6\r\n"                                        // extra fields dropped
        "ab\r\n"                                                 // 3 characters or fewer: skipped
        "x,yz\r\n"                                               // missing fields empty
        "  O'Brien  ,\"a, b\",\"say \"\"hi\"\"\",\xC3\x89tag\n"  // trimmed, quotes, apostrophe, É
        "last,line,no,newline");
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.table.fieldCount(), 4);
    ASSERT_EQ(r.table.rowCount(), 5);
    EXPECT_EQ(rowOf(r.table, 1), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(rowOf(r.table, 2), QStringList({"x", "yz", "", ""}));
    EXPECT_EQ(rowOf(r.table, 3),
              QStringList({"O'Brien", "a, b", "say \"hi\"", QString::fromUtf8("Étag")}));
    // Loading marks every row.
    EXPECT_EQ(r.table.countMarked(), 5);
}

TEST(CustomCsv, EncodingsAndEmptyFiles) {
    // Windows-1252 when the bytes are not UTF-8; a byte-order mark is dropped.
    EXPECT_EQ(parseCustomCsv("Caf\xE9,1,2\n").table.field(0, 1), QString::fromUtf8("Café"));
    EXPECT_EQ(parseCustomCsv("\xEF\xBB\xBFPart,1\n").table.field(0, 1), "Part");
    // Byte 0x80 cannot start a UTF-8 character, so this text is sure to take the Windows-1252
    // path.
    QByteArray high;  // every byte of the code page's upper half
    for (int b = 0x80; b <= 0xFF; ++b) high += static_cast<char>(b);
    EXPECT_EQ(parseCustomCsv("x," + high + ",y\n").table.field(0, 2), decodeWindows1252(high));
    // The lines here have 2, 0 and 1 characters, or the file is empty apart from a byte-order
    // mark, so no line sets the columns. That is reported as information rather than as an error.
    for (const QByteArray& nothing :
         {QByteArray("ab\n\n,\n"), QByteArray(), QByteArray("\xEF\xBB\xBF\r\n")}) {
        const PartListResult empty = parseCustomCsv(nothing, "empty.csv");
        EXPECT_FALSE(empty.ok());
        EXPECT_EQ(empty.information,
                  "empty.csv holds no parts: no line is longer than 3 characters.");
        EXPECT_EQ(empty.table.rowCount(), 0);
    }
    const PartListResult missing = loadPartList("/nonexistent/parts.csv", 4);
    EXPECT_TRUE(missing.error.contains("/nonexistent/parts.csv"));
}

TEST(CustomCsv, FieldsAreBoundedAndNamedByFileAndLine) {
    // Builds "f1,f2,...", so a field's text tells its own column number.
    const auto fieldsLine = [](int fields) {
        QByteArray line = "f1";
        for (int k = 2; k <= fields; ++k) line += ",f" + QByteArray::number(k);
        return line;
    };
    const PartListResult most =
        parseCustomCsv(fieldsLine(kMaxPartListFields) + "\nx,y\n", "most.csv");
    ASSERT_TRUE(most.ok()) << most.error.toStdString();
    EXPECT_EQ(most.table.fieldCount(), kMaxPartListFields);
    EXPECT_EQ(most.table.field(0, kMaxPartListFields), "f10000");
    const PartListResult tooMany = parseCustomCsv(
        "ab\r\n\r\n" + fieldsLine(kMaxPartListFields + 1) + "\r\nx,y\r\n", "/shop/wide.csv");
    EXPECT_FALSE(tooMany.ok());
    EXPECT_TRUE(tooMany.error.contains("/shop/wide.csv, line 3")) << tooMany.error.toStdString();
    EXPECT_TRUE(tooMany.error.contains("10001 fields")) << tooMany.error.toStdString();
    // The quoted "a,b" is one field, and with 9999 more the first line reaches exactly the limit
    // of 10000. The second line has 30000 fields; those past the column count are dropped without
    // an error, since only the first line is bound by the limit.
    EXPECT_EQ(tooMany.table.rowCount(), 0);
    // Quoted fields count as the quotes say; later lines may have any number of fields.
    const PartListResult quoted = parseCustomCsv("\"a,b\"," + fieldsLine(kMaxPartListFields - 1) +
                                                 "\n" + fieldsLine(3 * kMaxPartListFields) + "\n");
    ASSERT_TRUE(quoted.ok()) << quoted.error.toStdString();
    EXPECT_EQ(quoted.table.field(0, 1), "a,b");
    EXPECT_EQ(quoted.table.field(1, kMaxPartListFields), "f10000");
}

// Guards the storage scheme: 3002 rows by 5000 columns would be about 15 million cells if each
// were stored, though nearly all are empty.
TEST(CustomCsv, RowsKeepOnlyTheFieldsTheyHave) {
    // A wide first line and many short rows: the rows cost what their lines cost.
    QByteArray file;
    for (int k = 1; k <= 5000; ++k) file += (k > 1 ? "," : "") + QByteArray::number(k);
    file += "\n";
    for (int r = 0; r < 3000; ++r)
        file += "row" + QByteArray::number(r) + ",  " + QByteArray::number(r % 7) + "\t\n";
    file += "  \"quoted, with comma\" , \"say \"\"hi\"\"\" ,,last\n";
    const PartListResult r = parseCustomCsv(file, "wide.csv");
    ASSERT_TRUE(r.ok());
    const PartTable& t = r.table;
    ASSERT_EQ(t.rowCount(), 3002);
    EXPECT_EQ(t.field(0, 5000), "5000");
    // Row 0 is the line of numbers, so row 17 comes from r = 16, and its second field is 16 % 7 =
    // 2 with the blanks and the tab trimmed off.
    EXPECT_EQ(t.field(17, 1), "row16");
    EXPECT_EQ(t.field(17, 2), "2");
    EXPECT_EQ(t.field(17, 3), "");
    EXPECT_EQ(t.field(17, 5000), "");
    EXPECT_EQ(t.fields(17).size(), 5000);
    EXPECT_EQ(t.fields(3001).mid(0, 5),
              QStringList({"quoted, with comma", "say \"hi\"", "", "last", ""}));
    // The length is that of the decoded text: say "hi" has 8 characters once the doubled quotes
    // are folded and the outer ones removed.
    EXPECT_EQ(t.fieldLength(3001, 2), 8);
    // Widths are indexed by field number, and each is the longest text or column name plus 1. For
    // field 5000 that is "5000", giving 4 + 1 = 5.
    const std::vector<int> widths = t.columnWidths();
    EXPECT_EQ(widths[1], 19);  // "quoted, with comma" + 1
    EXPECT_EQ(widths[4], 5);   // "last" + 1 (the name "4" is shorter)
    EXPECT_EQ(widths[5000], 5);
    // Ties memory to the size of the file rather than to rows times columns.
    EXPECT_LE(t.memoryBytes(), 3 * static_cast<size_t>(file.size()));
}

// Loaded rows refer to the file's text, and editing has to work on them just as on rows filled
// field by field.
TEST(CustomCsv, LoadedRowsEditLikeFilledOnes) {
    const PartListResult loaded = parseCustomCsv("b , 2,x\n\"a\",1,\"y,z\"\ncc,3\n", "e.csv");
    ASSERT_TRUE(loaded.ok());
    PartTable t = loaded.table;
    // Taken before the edits, so it shows that copies do not see each other's changes even if they
    // share storage.
    const PartTable copy = t;  // the print job's copy keeps its texts while the grid edits
    t.setField(1, 3, "  changed ");
    t.insertField(2);
    // Sorts rows 0 to 2, both ends included, by field 1, so "a" moves ahead of "b" and the edited
    // text travels with its row.
    t.sortRows(0, 2, 1, false);
    EXPECT_EQ(t.fields(0), QStringList({"a", "", "1", "changed"}));
    EXPECT_EQ(t.fields(1), QStringList({"b", "", "2", "x"}));
    EXPECT_EQ(t.fields(2), QStringList({"cc", "", "3", ""}));
    // Removing field 1 leaves the inserted empty field first. The new row goes in at the end, and
    // deleting row 0, the "a" row, then brings "b" to the top and the empty row to index 2.
    t.removeField(1);
    t.insertRow(3);
    t.removeRow(0);
    EXPECT_EQ(t.fields(0), QStringList({"", "2", "x"}));
    EXPECT_EQ(t.fields(2), QStringList({"", "", ""}));
    EXPECT_EQ(copy.fields(1), QStringList({"a", "1", "y,z"}));
    // Many edits of one cell leave no growing pool behind.
    for (int i = 0; i < 5000; ++i) t.setField(0, 1, QString(500, QChar('a' + i % 26)));
    // The last edit has i = 4999, and 4999 % 26 = 7, so the cell ends up holding 500 times "h".
    // The next row is checked too, since rewriting the stored text must not disturb other rows.
    EXPECT_EQ(t.field(0, 1), QString(500, QChar('a' + 4999 % 26)));
    EXPECT_EQ(t.fields(1), QStringList({"", "3", ""}));
    EXPECT_LT(t.memoryBytes(), size_t(8) << 20);
}

TEST(PartLists, BinaryFilesAreRefusedByName) {
    test::TempHome home;
    QByteArray noise(20000, '\0');
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator random(8);
    for (char& c : noise) c = static_cast<char>(random.bounded(256));
    // Plain text with a NUL after each character, as UTF-16 stores it: readable to a person, but
    // to be refused here.
    QByteArray utf16;
    for (const char c : QByteArray("Part,Length,Width\r\nDoor,700,400\r\n"))
        utf16 += QByteArray(1, c) + '\0';
    static const char png[] = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\b\x06\0\0\0";
    // The PNG bytes contain NULs, so the length comes from sizeof, less 1 for the literal's own
    // terminator.
    for (const QByteArray& bytes : {noise, QByteArray(png, sizeof png - 1), utf16}) {
        home.write("list.csv", bytes);
        // Both list codes must refuse the file before parsing, with the same message and an empty
        // table.
        for (const int code : {4, 5}) {
            const PartListResult r = loadPartList(home.file("list.csv"), code);
            EXPECT_EQ(r.table.rowCount(), 0);
            EXPECT_TRUE(r.error.contains(home.file("list.csv") + " does not look like a part list"))
                << code << " " << r.error.toStdString();
        }
    }
    // Text with a few odd bytes still loads: a NUL in a field, a DOS end-of-file mark, a form
    // feed, Windows-1252 text and a byte-order mark.
    const struct {
        // Held as a QByteArray because one text contains a NUL, which would cut short a plain C
        // string.
        QByteArray bytes;
        int rows;
        QString firstField;
    } texts[] = {
        {QByteArray("Door,700,400\r\nSide,7\0"
                    "20,300\r\nShelf,560,300\r\n\x1A",
                    46),
         3, "Door"},
        {"Door,700,400\r\n\fSide,720,300\r\n", 2, "Door"},
        {"Caf\xE9 door,700\r\nT\xFCr,720\r\n\x80uro,1\r\n", 3, QString::fromUtf8("Café door")},
        {"\xEF\xBB\xBFPart,1\r\n\x01\x02,2\r\n", 2, "Part"},
    };
    for (const auto& text : texts) {
        // The check for binary content and the parser are tested on the same bytes, since a file
        // must pass the first before the second matters.
        EXPECT_FALSE(looksBinary(text.bytes)) << text.bytes.toStdString();
        const PartListResult r = parseCustomCsv(text.bytes, "ok.csv");
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.table.rowCount(), text.rows);
        EXPECT_EQ(r.table.field(0, 1), text.firstField);
    }
}

// Cut 1 yields two labels of part 1. Cut 2 yields four pieces, of which part 2 gets no label and
// part 3 gets three, so the table has 2 + 3 = 5 rows.
TEST(Pxout, OneRecordPerPieceInCuttingOrder) {
    QFile f(VARNOOK_TEST_DATA "/sample.pxout");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const PartListResult r = parsePxout(f.readAll(), "sample.pxout");
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // Order 1: first part 1 (quantity 2), span 0, 3 pieces -> 001 001 001 001.
    // Order 2: first part 2, span 1, 4 pieces -> 002 003 003 003 (the span stops at part 3);
    // part 2 has label switch 0. Cut 1: pattern 1, size 2 from order 1; cut 2: pattern 2,
    // size 4 from order 2; a cut for order 0 is ignored.
    ASSERT_EQ(r.table.rowCount(), 5);
    const QStringList panelA = {"2",       "1",          "Panel A", "700", "1",   "edge", "JOB42",
                                "Kitchen", "2026-12-14", "BIRCH18", "300", "200", "A",    "1"};
    EXPECT_EQ(rowOf(r.table, 0), panelA);  // value 2 of PRT1 raised by one (0 -> 1)
    EXPECT_EQ(rowOf(r.table, 1), panelA);
    // Repeated pieces produce repeated rows, because each physical piece needs its own label.
    EXPECT_EQ(rowOf(r.table, 2).mid(0, 3), QStringList({"1", "10", "Panel C"}));
    // Panel C has no PRT2 values, so its later fields sit one place earlier; no OFF1 line 3.
    EXPECT_EQ(rowOf(r.table, 2).mid(8), QStringList({"BIRCH18", "*", "*", "*", "2", ""}));
    EXPECT_EQ(rowOf(r.table, 3), rowOf(r.table, 2));
    EXPECT_EQ(rowOf(r.table, 4), rowOf(r.table, 2));
    // Pieces of one part share their record; editing one of them leaves the others.
    PartTable t = r.table;
    // The edit must give row 3 a record of its own first; written in place, it would also change
    // rows 2 and 4.
    t.setField(3, 3, "Edited");
    EXPECT_EQ(t.field(3, 3), "Edited");
    EXPECT_EQ(t.field(2, 3), "Panel C");
    EXPECT_EQ(t.field(4, 3), "Panel C");
}

TEST(Pxout, PieceSequenceOfTheWorkedExample) {
    // Span 0, first part 5, piece count 3, part 5 of quantity 2: four entries of 005.
    QByteArray file = "ORD1,1,3\nORD3,0,5\n";
    // Parts 1 to 4 exist only so that part 5 can be the fifth PRT1 line; an order whose first part
    // lies beyond the parts listed is an error.
    for (int p = 1; p <= 5; ++p)
        file +=
            QByteArray("PRT1,") + (p == 5 ? "2" : "1") + ",0,P" + QByteArray::number(p) + ",0,1\n";
    file +=
        "PAT1,1,1,6\nCUT1,001";  // six pieces: the last part of the sequence repeats; no newline
    const PartListResult r = parsePxout(file, "x");
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    ASSERT_EQ(r.table.rowCount(), 6);
    // Four sequence entries serve six pieces, so pieces 5 and 6 reuse the last entry, and all of
    // them are part 5.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(r.table.field(i, 3), "P5");
}

TEST(Pxout, BrokenFilesNameTheirLine) {
    struct Case {
        std::string text;
        const char* says;
    };
    const Case cases[] = {
        {"ORD1,1,1\nORD3,0,1\nPRT1,1,abc,P,0,1\nPAT1,1,1,1\nCUT1,001\n", "line 3"},
        {"ORD1,1,1\nORD3,0,4\nPRT1,1,0,P,0,1\nPAT1,1,1,1\nCUT1,001\n", "starts at part 4"},
        {"ORD1,1,1\nORD3,0,1\nPRT1,0,0,P,0,1\nPAT1,1,1,1\nCUT1,001\n", "quantity of 0"},
        {"ORD1,1,1\nORD3,0,1\nPRT1,-2,0,P,0,1\nPAT1,1,1,1\nCUT1,001\n", "quantity of -2"},
        {"ORD1,1,1\nORD3,0,1\nPRT1,1,0,P,0,1\nPAT1,1,1,1\nCUT1,007\n", "order 7"},
        {"ORD3,0,1\nPRT1,1,0,P,0,1\nPAT1,1,1,1\nCUT1,001\n", "no piece count"},
        {"ORD1,1,99999999\nORD3,0,1\nPRT1,1,0,P,0,1\n", "pieces"},
        {"PRT2,early\n", "before any part line"},
        {"ORD1,1,1\nORD3,0,1\nPRT1,1,0,P,0,1\nPAT1,1,1,1\nCUT1,-01\n", "order -1"},
        {"ORD1,1,1\nORD3,0,1\nPRT1,1,0,P,0,1\nPAT1,1,1,1\nCUT1,001\nHDR1" +
             QByteArray(10000, ',').toStdString() + "\n",
         "line 3: the label record of part 1 has 10009 fields; a part list may have at most 10000"},
    };
    for (const Case& c : cases) {
        const PartListResult r = parsePxout(QByteArray::fromStdString(c.text), "/shop/PXout.1");
        // The text is cut to 80 characters because one case holds 10000 commas and would flood the
        // failure output.
        EXPECT_FALSE(r.error.isEmpty()) << c.text.substr(0, 80);
        EXPECT_TRUE(r.error.contains("/shop/PXout.1")) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(c.says)) << r.error.toStdString();
    }
    // A well-formed file without cuts is no error; the user gets information instead. The same
    // goes for the next file, where the final 0 of PRT1 switches off the label of its only part.
    const PartListResult noCuts = parsePxout("ORD1,1,1\nORD3,0,1\nPRT1,1,0,P,0,1\n", "x");
    EXPECT_EQ(noCuts.information, "No Labels in this file");
    const PartListResult noSwitch =
        parsePxout("ORD1,1,1\nORD3,0,1\nPRT1,1,0,P,0,0\nPAT1,1,1,3\nCUT1,001\n", "x");
    EXPECT_EQ(noSwitch.information, "No Labels in this file");
}

TEST(Pxout, InputsFoundByFuzzingAreRefusedCleanly) {
    for (const char* name : {"pxout-negative-order"}) {
        QFile f(QString(VARNOOK_TEST_DATA "/fuzz-found/partlists/") + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = f.readAll();
        const PartListResult r = parsePxout(bytes, name);
        EXPECT_FALSE(r.ok()) << name;
        // There is no expectation on the result: the call just has to return when given bytes
        // meant for the other format.
        parseCustomCsv(bytes);
    }
}

}  // namespace
}  // namespace varnook
