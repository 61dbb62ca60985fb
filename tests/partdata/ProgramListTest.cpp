/*
 * Checks the program list that labels are made from, beginning with the text of a size and ending
 * with a filled PartTable. Most tests build rows with rowsWith, hand them to the library and
 * compare the rows, records or table that result. Commands and choices change type and count on
 * the rows, programTableRecords turns them into one record per label, and
 * fillPartTableFromPrograms puts the records into a table. A list beyond 200,000 labels is refused
 * before rows or table change.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "partdata/ProgramList.h"

namespace varnook {
namespace {

// Names follow the position, P1 for the first pair and P2 for the second, and several tests expect
// a record or an error to name a row that way. The other fields are constants that RowsPerLabel
// expects again in fields 4 to 9 of each record, so the two must change together.
std::vector<ProgramRow> rowsWith(const std::vector<std::pair<ProgramType, QString>>& typeCounts) {
    std::vector<ProgramRow> rows;
    int n = 0;
    for (const auto& [type, count] : typeCounts) {
        ProgramRow row;
        row.type = type;
        row.count = count;
        row.name = QStringLiteral("P%1").arg(++n);
        row.comment = "C";
        row.length = "800";
        row.width = "600";
        row.thickness = "18";
        row.date = "12/14/2";
        row.units = "M";
        rows.push_back(row);
    }
    return rows;
}

// numberAfterTag reads the text and programNumberText formats the value that was read, so "0.50"
// gives 0.5 and is shown as ".5". Blanks inside a number are skipped and reading stops at a
// character that cannot continue it: "  8 00 Y1" gives 800. A text with no number at its front
// gives 0, and so does one too large for a double, such as "1e999".
TEST(ProgramNumbers, TextsAndTags) {
    struct Case {
        const char* text;
        double value;
        const char* shown;
    } cases[] = {
        {"800", 800, "800"},
        {"18.5", 18.5, "18.5"},
        {".5", 0.5, ".5"},
        {"0.50", 0.5, ".5"},
        {"-0.25", -0.25, "-.25"},
        {"", 0, "0"},
        {"abc", 0, "0"},
        {"  8 00 Y1", 800, "800"},
        {"- 3", -3, "-3"},
        {"+12.", 12, "12"},
        {"12.5.3", 12.5, "12.5"},
        {"1e3", 1000, "1000"},
        {"2.5E-1x", 0.25, ".25"},
        {"7E", 7, "7"},
        {"0.0001", 0.0001, ".0001"},
        {"0.00001", 0.00001, "1E-05"},
        {"1e20", 1e20, "1E+20"},
        {"123456789012345", 123456789012345.0, "123456789012345"},
        {"1e999", 0, "0"},
        {"19.000", 19, "19"},
        {"X5", 0, "0"},
    };
    for (const Case& c : cases) {
        const double value = numberAfterTag(QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        EXPECT_EQ(programNumberText(value), QString::fromLatin1(c.shown)) << c.text;
    }
}

// A command changes the selected rows in place. The cases for Auto, Mirror and N & M turn a zero
// or empty count into 1, while another count keeps its very text, so " 2" stays " 2" with its
// blank. Add and Subtract rewrite the count, with a leading blank unless it is negative: " 5"
// becomes " 6" and " 0" becomes "-1".
TEST(ProgramCommands, TypesAndCounts) {
    using T = ProgramType;
    using C = ProgramCommand;
    struct Case {
        const char* what;
        C command;
        std::vector<std::pair<T, QString>> before;
        std::vector<int> selected;
        std::vector<std::pair<T, QString>> after;
    } cases[] = {
        {"Auto sets 1 only where the count is 0",
         C::Auto,
         {{T::None, "0"}, {T::Norm, "3"}},
         {0, 1},
         {{T::Auto, "1"}, {T::Auto, "3"}}},
        {"an empty count counts as 0",
         C::Mirror,
         {{T::None, ""}, {T::None, " 0"}},
         {0, 1},
         {{T::Mirror, "1"}, {T::Mirror, "1"}}},
        {"only selected rows",
         C::NandM,
         {{T::None, ""}, {T::None, ""}},
         {1},
         {{T::None, ""}, {T::NandM, "1"}}},
        {"Norm", C::Norm, {{T::Auto, " 2"}}, {0}, {{T::Norm, " 2"}}},
        {"Clear",
         C::Clear,
         {{T::Norm, " 5"}, {T::Mirror, "2"}},
         {0},
         {{T::None, "0"}, {T::Mirror, "2"}}},
        {"+ keeps the type",
         C::Add,
         {{T::Norm, " 5"}, {T::None, ""}},
         {0, 1},
         {{T::Norm, " 6"}, {T::None, " 1"}}},
        {"- has no lower bound",
         C::Subtract,
         {{T::Norm, " 0"}, {T::Norm, "2"}},
         {0, 1},
         {{T::Norm, "-1"}, {T::Norm, " 1"}}},
        {"rows out of range are ignored", C::Norm, {{T::None, ""}}, {-1, 5}, {{T::None, ""}}},
    };
    for (const Case& c : cases) {
        std::vector<ProgramRow> rows = rowsWith(c.before);
        applyProgramCommand(rows, c.selected, c.command);
        // The loop below indexes both vectors by the same number, so a difference in size has to
        // end the test here.
        ASSERT_EQ(rows.size(), c.after.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].type, c.after[i].first) << c.what << " row " << i;
            EXPECT_EQ(rows[i].count, c.after[i].second) << c.what << " row " << i;
        }
    }
    std::vector<ProgramRow> rows = rowsWith({{T::Norm, " 5"}, {T::Auto, ""}, {T::None, "2"}});
    // Row 1 is not selected and keeps its empty count. No count has three forms: setting 0 writes
    // " 0", the Clear command writes "0" and clearProgramCounts leaves an empty text.
    setProgramCount(rows, {0, 2}, 7);
    EXPECT_EQ(rows[0].count, " 7");
    EXPECT_EQ(rows[1].count, "");
    EXPECT_EQ(rows[2].count, " 7");
    setProgramCount(rows, {1}, 0);
    EXPECT_EQ(rows[1].count, " 0");
    // Types and counts are cleared independently, so the count of 7 must survive this call.
    clearProgramTypes(rows);
    for (const ProgramRow& row : rows) EXPECT_EQ(row.type, T::None);
    EXPECT_EQ(rows[0].count, " 7");
    clearProgramCounts(rows);
    for (const ProgramRow& row : rows) EXPECT_EQ(row.count, "");
}

// A row gives as many records as its count. N & M gives a pair for each, so 2 makes N, M, N, M and
// the count field shows 4, the labels made. Rounded half to even, 2.5 becomes 2, 0.5 becomes 0 and
// 1.5 becomes 2, so P1 and P3 give two records each and P2 none.
TEST(ProgramOk, RowsPerLabel) {
    using T = ProgramType;
    struct Case {
        const char* what;
        std::vector<std::pair<T, QString>> rows;
        std::vector<QStringList> records;  // fields 1 to 3
    } cases[] = {
        {"N & M count 2 gives four rows",
         {{T::NandM, "2"}},
         {{"N  (N&M)", " 4", "P1"},
          {"M (N&M)", " 4", "P1"},
          {"N  (N&M)", " 4", "P1"},
          {"M (N&M)", " 4", "P1"}}},
        {"no type or no count gives none",
         {{T::Norm, "0"}, {T::None, "3"}, {T::Mirror, ""}, {T::Auto, "-2"}},
         {}},
        {"types in list order",
         {{T::Mirror, " 1"}, {T::Norm, "2"}, {T::Auto, "1"}},
         {{"Mirror", " 1", "P1"},
          {"Norm", " 2", "P2"},
          {"Norm", " 2", "P2"},
          {"Auto", " 1", "P3"}}},
        {"counts rounded half to even",
         {{T::Norm, "2.5"}, {T::Norm, "0.5"}, {T::Norm, "1.5"}},
         {{"Norm", " 2", "P1"}, {"Norm", " 2", "P1"}, {"Norm", " 2", "P3"}, {"Norm", " 2", "P3"}}},
    };
    for (const Case& c : cases) {
        const std::vector<QStringList> records = programTableRecords(rowsWith(c.rows));
        ASSERT_EQ(records.size(), c.records.size()) << c.what;
        for (size_t i = 0; i < records.size(); ++i) {
            ASSERT_EQ(records[i].size(), kProgramListColumns);
            EXPECT_EQ(records[i].mid(0, 3), c.records[i]) << c.what << " row " << i;
            EXPECT_EQ(records[i].mid(3), QStringList({"C", "800", "600", "18", "12/14/2", "M"}))
                << c.what;
        }
    }
}

// The bound is on the sum over the list, and the error names the program at which the running sum
// passes it: 150,000 + 50,001 is 200,001, so P2 is named. In the fourth case the sum is 1 +
// 200,000 at P2, although the last row makes only 1. A count of 1e300 is held at 1,000,000,000.
TEST(ProgramOk, LabelsOfAListAreBounded) {
    using T = ProgramType;
    struct Case {
        const char* what;
        std::vector<std::pair<T, QString>> rows;
        qint64 labels;      // of the last row
        QString refusedAt;  // the program named, empty when the list may be made
    } cases[] = {
        {"at the bound", {{T::Norm, "150000"}, {T::Mirror, "50000"}}, 50000, {}},
        {"one past it", {{T::Norm, "150000"}, {T::Auto, "50001"}}, 50001, "P2"},
        {"N & M counts twice", {{T::NandM, "100000"}}, 200000, {}},
        {"N & M one past", {{T::Norm, "1"}, {T::NandM, "100000"}, {T::Norm, "1"}}, 1, "P2"},
        {"a typed count far beyond", {{T::Norm, "1e300"}}, 1000000000, "P1"},
        {"no type, any count", {{T::None, "1e300"}, {T::Norm, "-1e300"}}, 0, {}},
    };
    for (const Case& c : cases) {
        const std::vector<ProgramRow> rows = rowsWith(c.rows);
        EXPECT_EQ(programRowLabels(rows.back()), c.labels) << c.what;
        const QString error = programListLimitError(rows);
        if (c.refusedAt.isEmpty()) {
            EXPECT_TRUE(error.isEmpty()) << c.what << ": " << error.toStdString();
            continue;
        }
        EXPECT_TRUE(error.contains("The program " + c.refusedAt + " (count"))
            << c.what << ": " << error.toStdString();
        EXPECT_TRUE(error.contains("past 200,000 labels")) << error.toStdString();
        // Nothing is built, and the table stays as it was.
        EXPECT_TRUE(programTableRecords(rows).empty()) << c.what;
        PartTable table;
        table.fill({{"old", "row"}}, 2);
        // A refused list also leaves the two columns alone, unlike a list with nothing to print,
        // which gets nine columns in FillsThePartTable.
        EXPECT_EQ(fillPartTableFromPrograms(table, rows, {}), 0) << c.what;
        EXPECT_EQ(table.rowCount(), 1);
        EXPECT_EQ(table.fieldCount(), 2);
        EXPECT_EQ(table.field(0, 1), "old");
    }
}

TEST(ProgramChoices, ListPastTheBoundNamesItsLine) {
    // Eleven programs at N+M 9999 ask for 219,978 labels from a 200-byte file.
    std::vector<std::pair<ProgramType, QString>> none(11, {ProgramType::None, ""});
    std::vector<ProgramRow> rows = rowsWith(none);
    QByteArray choices;
    for (int i = 1; i <= 11; ++i) choices += "P" + QByteArray::number(i) + ",N+M,9999\n";
    const std::vector<ProgramRow> before = rows;
    // The choices apply as a whole or not at all. Each line asks for 2 * 9999 = 19,998 labels, so
    // ten lines come to 199,980 and the eleventh passes the bound; the first ten must then leave
    // no trace in the rows.
    const QString error = applyProgramChoices(rows, choices, "today.txt");
    EXPECT_EQ(error,
              "today.txt, line 11: the list comes to more than 200,000 labels, the most one list "
              "may make "
              "(N+M counts twice).");
    EXPECT_EQ(rows, before);
    // Ten of them fit.
    EXPECT_EQ(applyProgramChoices(rows, choices.left(choices.indexOf("P11")), "today.txt"), "");
    qint64 total = 0;
    for (const ProgramRow& row : rows) total += programRowLabels(row);
    EXPECT_EQ(total, 199980);
    EXPECT_TRUE(programListLimitError(rows).isEmpty());
}

TEST(ProgramOk, FillsThePartTable) {
    // The index is the number of a key field and the value a column of the list, counted from 1.
    // Elements left at 0 mark no column.
    std::array<int, 22> keys{};
    keys[1] = 3;   // program name
    keys[6] = 1;   // mirror
    keys[16] = 9;  // Variable I
    keys[17] = 4;  // face-6 program: not one of the key fields 1 to 16
    keys[2] = 40;  // beyond the list's columns
    PartTable table;
    table.fill({{"old", "row"}}, 2);
    // The count of 2 makes two marked records that replace the old row. programTableRecords writes
    // such a count as " 2", while the table gives it back as "2".
    EXPECT_EQ(fillPartTableFromPrograms(table, rowsWith({{ProgramType::Mirror, "2"}}), keys), 2);
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.fieldCount(), 9);
    EXPECT_EQ(table.countMarked(), 2);
    EXPECT_EQ(table.fields(1),
              QStringList({"Mirror", "2", "P1", "C", "800", "600", "18", "12/14/2", "M"}));
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(table.fieldName(k), programListHeaders()[k - 1]);
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(table.isKeyField(k), k == 1 || k == 3 || k == 9) << k;

    // Nothing to print: the rows stay, columns and headers change.
    PartTable kept;
    kept.fill({{"old", "row"}}, 2);
    EXPECT_EQ(fillPartTableFromPrograms(kept, rowsWith({{ProgramType::None, "2"}}), keys), 0);
    EXPECT_EQ(kept.rowCount(), 1);
    EXPECT_EQ(kept.fieldCount(), 9);
    EXPECT_EQ(kept.field(0, 1), "old");
    EXPECT_EQ(kept.fieldName(3), "Program Name");
}

}  // namespace
}  // namespace varnook
