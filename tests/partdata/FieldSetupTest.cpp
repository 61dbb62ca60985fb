/*
 * Exercises field sets: the ordered field names of a part list, the key field each row may hold,
 * and the row that carries the quantity. Rows go from a table of FieldRow values into a label's
 * "Lab" attributes and into a "Fields_" section of the INI file, and are read back from both to
 * prove the round trip. The last tests cover the sample side, where one line of a CSV file is
 * split for display and the names file is written and read. Rows are indexed from 0 in code but
 * numbered from 1 in the stored text.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "base/Settings.h"
#include "labeldoc/LabelSettings.h"
#include "labeldoc/NewLabel.h"
#include "partdata/FieldSetup.h"
#include "partdata/PartListLoader.h"

namespace varnook {
namespace {

// The member order matters: the profile file needs the temporary folder's path and the settings
// need the profile file, so they are built in this order and destroyed in reverse.
struct Ini {
    test::TempHome home;
    ProfileFile file{home.file("QUORLB.INI")};
    Settings settings{file};
};

// Builds the smallest label the row reader accepts here: a single "Lab" object whose attribute
// text is the case under test.
LabelDocument labelWith(const QString& attributes) {
    LabelDocument label;
    label.addObject({"Lab", kKindAttributes, -1000, -1000, 0, 0, {}, {}, {}, attributes});
    return label;
}

TEST(FieldSetup, KeyFieldChoices) {
    const QStringList c = keyFieldChoices();
    // Valid key field numbers are 0 to 21, and 0 means that the row has no key field, which the
    // list shows as ".".
    ASSERT_EQ(c.size(), 22);
    EXPECT_EQ(c[0], ".");
    EXPECT_EQ(c[1], "CNC Prog Name");
    EXPECT_EQ(c[16], "Variable I");
    EXPECT_EQ(c[21], "Graphic Face 6");
}

TEST(FieldSetup, RowsFromALabel) {
    // KFd<n>=<row> is stored from the key field's side, while a FieldRow stores it from the row's
    // side. So "KFd1= 3" puts key field 1 on row 3, and the blank before the number is accepted. A
    // lone "`" is a row without a name, which lets the names after it still be read.
    struct Case {
        const char* attributes;
        FieldRows rows;
    } cases[] = {
        {"DataSet=Custom CSV;", {{"", 0}}},
        {"Fld1=Part;Fld2=`;Fld3=Program;KFd1= 3;KFd3=1;", {{"Part", 3}, {"", 0}, {"Program", 1}}},
        // A key field beyond the names adds rows up to it; "KFd1" is not read out of KFd10.
        {"Fld1=A;KFd10=4;KFd21=2;", {{"A", 0}, {"", 21}, {"", 0}, {"", 10}}},
        // Names stop at the first empty one; nonsense key fields are dropped.
        {"Fld1=A;Fld2=;Fld3=C;KFd2=-3;KFd3=99999999;", {{"A", 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fieldRowsFromLabel(labelWith(c.attributes)), c.rows) << c.attributes;
}

TEST(FieldSetup, AKeyFieldBelongsToOneRow) {
    FieldRows rows(6);
    assignKeyField(rows, 4, 3);  // row 5: "Part Width"
    // Key field 3 moves from row index 4 to row index 2, because a label has just one KFd3 entry
    // and could not record two rows for it.
    assignKeyField(rows, 2, 3);  // row 3 takes it
    EXPECT_EQ(rows[4].keyField, 0);
    EXPECT_EQ(rows[2].keyField, 3);
    assignKeyField(rows, 0, 21);
    assignKeyField(rows, 2, 0);
    EXPECT_EQ(rows[2].keyField, 0);
    EXPECT_EQ(rows[0].keyField, 21);
    assignKeyField(rows, 9, 1);  // beyond the rows: nothing
    EXPECT_EQ(rows, FieldRows({{"", 21}, {}, {}, {}, {}, {}}));
}

TEST(FieldSetup, SavingAndChoosingASet) {
    Ini ini;
    QStringList listed = {"Doors"};
    const FieldRows rows = {{"Part", 0}, {"", 2}, {"Program", 1}, {"Back", 21}};
    // The new name is appended to the caller's list, and the blank in "My Set" becomes "_" in the
    // section name.
    ASSERT_TRUE(saveFieldSet(ini.settings, listed, "My Set", rows));
    EXPECT_EQ(listed, QStringList({"Doors", "My Set"}));
    // Unnamed rows keep their Fld key, so the row count and positions survive. Key fields are
    // written only where a row has one, hence no KFd3 to KFd20.
    EXPECT_EQ(ini.file.keys("Fields_My_Set"),
              QStringList({"Fld1", "Fld2", "Fld3", "Fld4", "KFd1", "KFd2", "KFd21"}));
    EXPECT_EQ(ini.file.read("Fields_My_Set", "KFd21"), "4");
    // The fields after the unnamed one come back, and so does key field 21.
    EXPECT_EQ(fieldRowsFromSettings(ini.settings, "My Set"), rows);

    // Saving again replaces the section; an empty name writes nothing at all.
    ASSERT_TRUE(saveFieldSet(ini.settings, listed, "My Set", {{"Only", 1}}));
    // Had the four old keys been left in place, Fld2 to Fld4 would come back as extra rows here.
    EXPECT_EQ(fieldRowsFromSettings(ini.settings, "My Set"), FieldRows({{"Only", 1}}));
    EXPECT_EQ(listed.size(), 2);
    // The raw bytes are compared, so even a harmless rewrite of the file by a refused save would
    // show up. A blank name and a name with ";" are both refused, and the list stays as it was.
    const QByteArray before = ini.home.read("QUORLB.INI");
    EXPECT_FALSE(saveFieldSet(ini.settings, listed, "  ", rows));
    EXPECT_FALSE(saveFieldSet(ini.settings, listed, "a;b", rows));
    EXPECT_EQ(ini.home.read("QUORLB.INI"), before);
    EXPECT_EQ(listed.size(), 2);

    deleteFieldSet(ini.settings, listed, "My Set");
    EXPECT_EQ(listed, QStringList({"Doors"}));
    EXPECT_TRUE(ini.file.keys("Fields_My_Set").isEmpty());
}

TEST(FieldSetup, OkWritesTheLabelAndTheSet) {
    Ini ini;
    LabelDocument label = newLabelDocument("Custom CSV", fallbackPageLayout());
    // The old set is longer than the new one and uses another key field, so leftovers such as Fld4
    // and KFd7 would be noticed.
    label.setObjectAttrib("Lab", "FieldSet=Old;Fld1=a;Fld2=b;Fld3=c;Fld4=d;KFd7=4;KFd1= 1");
    label.setChanged(false);
    const LabelDocument before = label;
    // The return value is the message for the user, empty on success. A refusal must leave the
    // label exactly as it was.
    EXPECT_EQ(applyFieldSetToLabel(label, ini.settings, " ", {{"x", 1}}), "Field Set not selected");
    EXPECT_TRUE(label.sameContent(before));

    const FieldRows rows = {{"Part", 0}, {"", 0}, {"Program", 1}};
    ASSERT_EQ(applyFieldSetToLabel(label, ini.settings, "Doors", rows), "");
    EXPECT_TRUE(label.isChanged());
    EXPECT_EQ(label.attribString("Lab", "FieldSet"), "Doors");
    // The label marks an unnamed row with "`" because an empty name would end the list when read
    // back. The INI section stores the same row as an empty value.
    EXPECT_EQ(label.attribString("Lab", "Fld2"), "`");
    EXPECT_EQ(label.attribString("Lab", "Fld3"), "Program");
    EXPECT_EQ(label.attribString("Lab", "Fld4"), "");
    // An absent attribute also reads as "", so the raw text is searched to prove that the entry
    // itself is gone.
    EXPECT_FALSE(label.object("Lab")->attributes.contains("Fld4"));
    EXPECT_FALSE(label.object("Lab")->attributes.contains("KFd7"));
    EXPECT_EQ(label.attribString("Lab", "KFd1"), " 3");
    const LabelSettings s = readLabelSettings(label);
    EXPECT_EQ(s.keyFields[1], 3);
    EXPECT_EQ(s.keyFields[7], 0);
    EXPECT_EQ(s.fieldSet, "Doors");
    EXPECT_EQ(fieldRowsFromLabel(label), rows);
    EXPECT_EQ(fieldRowsFromSettings(ini.settings, "Doors"), rows);
    EXPECT_EQ(ini.file.read("Fields_Doors", "Fld2"), "");

    // A ";" ends an attribute, so this name would smuggle a second KFd1 entry into the label if it
    // were accepted.
    EXPECT_NE(applyFieldSetToLabel(label, ini.settings, "Doors", {{"a;KFd1=9", 0}}), "");
    EXPECT_EQ(fieldRowsFromLabel(label), rows);
}

TEST(FieldSetup, TheQuantityFieldTravelsWithTheSet) {
    // Read from a label: one row at most, beyond the names it adds rows, nonsense is dropped.
    struct Case {
        const char* attributes;
        FieldRows rows;
    } cases[] = {
        {"Fld1=Part;Fld2=Qty;QtyFld= 2;", {{"Part", 0, false}, {"Qty", 0, true}}},
        {"Fld1=Part;KFd1= 1;QtyFld=1;", {{"Part", 1, true}}},  // also a key field
        {"Fld1=Part;QtyFld= 3;", {{"Part", 0, false}, {}, {"", 0, true}}},
        {"Fld1=Part;QtyFld=0;", {{"Part", 0, false}}},
        {"Fld1=Part;QtyFld=-2;", {{"Part", 0, false}}},
        {"Fld1=Part;QtyFld=99999999;", {{"Part", 0, false}}},
        {"Fld1=Part;QtyFld=x;", {{"Part", 0, false}}},
    };
    // QtyFld holds a row number from 1. With one name, "QtyFld= 3" adds rows 2 and 3 and ticks row
    // 3, while 0, negative, huge and non-numeric values tick nothing.
    for (const Case& c : cases)
        EXPECT_EQ(fieldRowsFromLabel(labelWith(c.attributes)), c.rows) << c.attributes;

    FieldRows rows = {{"Part", 0}, {"Qty", 0}, {"Program", 1}};
    assignQuantityField(rows, 2, true);
    assignQuantityField(rows, 1, true);  // the other row loses it
    EXPECT_EQ(rows, FieldRows({{"Part", 0}, {"Qty", 0, true}, {"Program", 1}}));
    assignQuantityField(rows, 7, true);  // beyond the rows: nothing
    EXPECT_TRUE(rows[1].quantity);

    // OK writes it into the label and the set, and both give it back.
    Ini ini;
    LabelDocument label = newLabelDocument("Custom CSV", fallbackPageLayout());
    ASSERT_EQ(applyFieldSetToLabel(label, ini.settings, "Doors", rows), "");
    EXPECT_EQ(label.attribString("Lab", "QtyFld"), " 2");
    EXPECT_EQ(readLabelSettings(label).quantityField, 2);
    EXPECT_EQ(ini.file.read("Fields_Doors", "QtyFld"), "2");
    // The file holds the number with a leading blank, as the label does; reading the key through
    // the profile file strips it.
    EXPECT_TRUE(ini.home.read("QUORLB.INI").contains("QtyFld= 2"));
    EXPECT_EQ(fieldRowsFromLabel(label), rows);
    EXPECT_EQ(fieldRowsFromSettings(ini.settings, "Doors"), rows);

    // No row ticked: the label and the set lose it.
    assignQuantityField(rows, 1, false);
    ASSERT_EQ(applyFieldSetToLabel(label, ini.settings, "Doors", rows), "");
    EXPECT_FALSE(label.object("Lab")->attributes.contains("QtyFld"));
    EXPECT_EQ(readLabelSettings(label).quantityField, 0);
    EXPECT_FALSE(ini.file.keys("Fields_Doors").contains("QtyFld"));
    EXPECT_EQ(fieldRowsFromSettings(ini.settings, "Doors"), rows);
}

TEST(FieldSetup, SampleLinesSplitLikeThePartList) {
    struct Case {
        // Each expected pair is the trimmed text and the length before trimming. " 600 " gives
        // "600" with length 5, whereas enclosing quotes are not counted, so "12345" in quotes also
        // has length 5.
        const char* line;
        std::vector<SampleField> fields;
    } cases[] = {
        {"A1,Door, 600 ,400", {{"A1", 2}, {"Door", 4}, {"600", 5}, {"400", 3}}},
        {"\"12345\",x", {{"12345", 5}, {"x", 1}}},
        {"P1,\"Smith, J\",3", {{"P1", 2}, {"Smith, J", 8}, {"3", 1}}},
        {"a,,", {{"a", 1}, {"", 0}, {"", 0}}},
        {"", {{"", 0}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sampleFields(c.line), c.fields) << c.line;
        // Sample and loader must agree on the field count, or the names set up against the sample
        // would sit on the wrong columns.
        EXPECT_EQ(static_cast<int>(c.fields.size()),
                  static_cast<int>(splitCsvLine(QString(c.line)).size()));
    }
    // The part table gives the quoted record the same fields.
    const PartListResult table = parseCustomCsv("P1,\"Smith, J\",3\n", "x.csv");
    ASSERT_TRUE(table.ok());
    EXPECT_EQ(table.table.fieldCount(), 3);
}

TEST(FieldSetup, ReadingSampleLines) {
    test::TempHome home;
    QByteArray text;
    for (int i = 1; i <= 10; ++i)
        text += "L" + QByteArray::number(i) + ",f" + QByteArray::number(i) + "\r\n";
    home.write("ten.csv", text);
    SampleLine line = readSampleLine(home.file("ten.csv"), 3);
    EXPECT_EQ(line.number, 3);
    EXPECT_EQ(line.fields, std::vector<SampleField>({{"L3", 2}, {"f3", 2}}));
    // Asking past the end yields the last line, and number reports the line really read: 10 for a
    // request of 50.
    line = readSampleLine(home.file("ten.csv"), 50);
    EXPECT_EQ(line.number, 10);
    EXPECT_EQ(line.fields[0].text, "L10");

    home.write("mac.csv", "a,b\rc,d,e");  // CR line ends, no final line end
    line = readSampleLine(home.file("mac.csv"), 2);
    EXPECT_EQ(line.number, 2);
    EXPECT_EQ(line.fields.size(), 3u);

    home.write("latin.csv", "\xC9t\xE9,1\n");  // Windows-1252
    EXPECT_EQ(readSampleLine(home.file("latin.csv"), 1).fields[0].text, QString::fromUtf8("Été"));
    home.write("bom.csv", "\xEF\xBB\xBFx,y\n");
    EXPECT_EQ(readSampleLine(home.file("bom.csv"), 1).fields[0].text, "x");

    home.write("empty.csv", "");
    EXPECT_EQ(readSampleLine(home.file("empty.csv"), 1).number, 0);
    line = readSampleLine(home.file("missing.csv"), 1);
    EXPECT_TRUE(line.error.contains("missing.csv"));
}

TEST(FieldSetup, SampleFieldNamesFile) {
    test::TempHome home;
    const QString path = home.file("CSVfield.SMP");
    // A names file that does not exist yet reads as an empty list.
    EXPECT_TRUE(readSampleFieldNames(path).isEmpty());
    ASSERT_EQ(writeSampleFieldNames(path, {"Part", "", "Längd"}), "");
    EXPECT_EQ(readSampleFieldNames(path), QStringList({"Part", "", "Längd"}));
}

}  // namespace
}  // namespace varnook
