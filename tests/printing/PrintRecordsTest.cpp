/*
 * Checks how the texts of a part table turn into the values a label is printed from: numbers out
 * of free text, program names with their mirror state, and the number of copies. The mirror cases
 * go through gatherOne, which builds a table of one row and gathers its record with
 * gatherPrintRecords. The number and quantity cases call their functions directly.
 */
#include <gtest/gtest.h>

#include "partdata/PartTable.h"
#include "printing/PrintRecords.h"

namespace varnook {
namespace {

TEST(NumericFieldValue, KeepsNumbersAndOperators) {
    // Terms parted by blanks are added, so "12 3/4" is 12 + 0.75. Letters are dropped first, which
    // makes "12 in 5" 12 + 5 = 17 and leaves "abc" as 0.
    const std::pair<const char*, float> cases[] = {
        {"12 3/4", 12.75f}, {"1 2 3", 6.0f},   {"12 in 5", 17.0f}, {"", 0.0f},
        {"  600 ", 600.0f}, {"18.5mm", 18.5f}, {"abc", 0.0f},      {"2*3", 6.0f}};
    for (const auto& [text, value] : cases) EXPECT_FLOAT_EQ(numericFieldValue(text), value) << text;
    // A field of many terms: "1 1 1 ..." sums them, "2 x 2 x ..." likewise (letters dropped).
    QString ones, mixed;
    for (int i = 0; i < 20000; ++i) {
        ones += i ? " 1" : "1";
        // The x is a letter and not a multiplication sign, so the sum is 20,000 * 2 = 40,000.
        mixed += i ? " x 2" : "2";
    }
    EXPECT_FLOAT_EQ(numericFieldValue(ones), 20000.0f);
    EXPECT_FLOAT_EQ(numericFieldValue(mixed), 40000.0f);
}

/// Gathers one record from one row with the program field in 1 and the mirror field in 2; an
/// empty mirror text leaves the label without a mirror key field.
PrintRecord gatherOne(const QString& program, const QString& mirror, const QString& mirrorFlag = {},
                      bool mirrorFirst = false) {
    PartTable table;
    table.fill({mirrorFirst ? QStringList{mirror, program, "100", "50"}
                            : QStringList{program, mirror, "100", "50"}},
               4);
    GatherInput in;
    in.table = &table;
    // Key fields hold column numbers counted from 1, and 0 means the label has no such field.
    // Swapping the two columns lets a test choose which field is met first.
    in.keyFields[1] = mirrorFirst ? 2 : 1;
    in.keyFields[6] = mirror.isEmpty() ? 0 : (mirrorFirst ? 1 : 2);
    in.keyFields[2] = 3;
    in.keyFields[3] = 4;
    in.mirrorFlag = mirrorFlag;
    const auto records = gatherPrintRecords(in);
    EXPECT_EQ(records.size(), 1u);
    // EXPECT does not end the function, so an empty result must not reach front().
    return records.empty() ? PrintRecord{} : records.front();
}

TEST(PrintRecords, ProgramNamesAndMirrorStates) {
    struct Case {
        const char* program;
        const char* mirror;
        const char* name;
        int state;
    };
    // The part before "~" is cut from the name. "R~" or a bare "~" before a name gives state -1,
    // while another letter such as X leaves 0. A lone "~" has no name and gives 2. In the mirror
    // field the words yes, On, 1, Mirror and R give -1.
    const Case cases[] = {
        {"R~1234", "", "1234", -1},
        {"X~1234", "", "1234", 0},
        {"~", "", "", 2},
        {"~5678", "", "5678", -1},
        {"PLAIN", "", "PLAIN", 0},
        {"PLAIN", "yes", "PLAIN", -1},
        {"PLAIN", "On", "PLAIN", -1},
        {"PLAIN", "1", "PLAIN", -1},
        {"PLAIN", "Mirror", "PLAIN", -1},
        {"PLAIN", "R", "PLAIN", -1},
        {"PLAIN", "2", "PLAIN", 0},
        {"R~1234", "no", "1234", 0},  // later field wins
    };
    for (const Case& c : cases) {
        const PrintRecord r = gatherOne(c.program, c.mirror);
        EXPECT_EQ(r.topProgram, c.name) << c.program << " " << c.mirror;
        EXPECT_EQ(r.topMirror, c.state) << c.program << " " << c.mirror;
    }
    // The flag text "lh" is found within a longer field and whatever its case.
    EXPECT_EQ(gatherOne("PLAIN", "left hand LH", "lh").topMirror, -1);  // the MirrorFlag text
    EXPECT_EQ(gatherOne("~", "").topFieldCode, "***");
    // A mirror field before the program field stays in force; the prefix only sets a state
    // that is still 0.
    EXPECT_EQ(gatherOne("X~1234", "yes", {}, true).topMirror, -1);
    // Here "no" leaves the state at 0, so the later R prefix sets -1. With the program column
    // first, the same two texts end at 0, as the table above shows.
    EXPECT_EQ(gatherOne("R~1234", "no", {}, true).topMirror, -1);
}

TEST(PrintRecords, LabelCopiesFromAQuantity) {
    // Blank means one label without complaint. Whole numbers are accepted with blanks, leading
    // zeros, a plus sign or zero decimals, so "4.00" is 4. Above 999 the count is cut and
    // reported, even with too many digits for an integer. Anything else, 0 and negatives included,
    // prints one label and is reported. The "%1 %2" case checks that place markers in the text
    // come back unchanged.
    struct Case {
        const char* text;
        int copies;
        const char* problem;
    } cases[] = {
        {"", 1, ""},
        {"   ", 1, ""},
        {"3", 3, ""},
        {" 12 ", 12, ""},
        {"007", 7, ""},
        {"+2", 2, ""},
        {"4.00", 4, ""},
        {"999", 999, ""},
        {"1000", 999, "quantity 1000 is more than 999; 999 labels printed"},
        {"123456789012345678901234567890", 999,
         "quantity 123456789012345678901234567890 is more than 999; 999 labels printed"},
        {"0", 1, "quantity \"0\" is not a number of labels; 1 label printed"},
        {"-2", 1, "quantity \"-2\" is not a number of labels; 1 label printed"},
        {"2.5", 1, "quantity \"2.5\" is not a number of labels; 1 label printed"},
        {"3 pcs", 1, "quantity \"3 pcs\" is not a number of labels; 1 label printed"},
        {"abc", 1, "quantity \"abc\" is not a number of labels; 1 label printed"},
        {"1e3", 1, "quantity \"1e3\" is not a number of labels; 1 label printed"},
        {"\xd9\xa3", 1,
         "quantity \"\xd9\xa3\" is not a number of labels; 1 label printed"},  // Arabic-Indic 3
        {"%1 %2", 1, "quantity \"%1 %2\" is not a number of labels; 1 label printed"},
    };
    for (const Case& c : cases) {
        // A new string for each case, so a message from one cannot pass for that of the next.
        QString problem;
        EXPECT_EQ(labelCopies(QString::fromUtf8(c.text), &problem), c.copies) << c.text;
        EXPECT_EQ(problem, QString::fromUtf8(c.problem)) << c.text;
    }
    // A long value is named by its start.
    QString problem;
    EXPECT_EQ(labelCopies(QString(5000, 'x'), &problem), 1);
    // The value has 5,000 characters, so a message under 100 cannot be quoting it whole.
    EXPECT_LT(problem.size(), 100);
}

}  // namespace
}  // namespace varnook
