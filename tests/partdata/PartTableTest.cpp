/*
 * Tests the part table directly, without files: editing rows and fields, joining a row into UTF-8
 * bytes, and sorting a block of rows. Rows are numbered from 0 and fields from 1 in all calls.
 * Reading outside the table gives empty text instead of failing.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "base/TextCodec.h"
#include "partdata/PartListLoader.h"

namespace varnook {
namespace {

TEST(PartTable, EditingRows) {
    PartTable t;
    t.fill({{"a", "1", "x"}, {"b", "2", "y"}, {"c", "3", "z"}}, 3);
    t.insertRow(1);
    EXPECT_EQ(t.rowCount(), 4);
    EXPECT_EQ(t.fields(1), QStringList({"", "", ""}));
    t.removeRow(1);
    t.insertField(2);
    EXPECT_EQ(t.fields(0), QStringList({"a", "", "1", "x"}));
    // The table has four fields by now, so position 5 is one past the last and appends.
    t.insertField(5);  // at the end
    EXPECT_EQ(t.fields(2), QStringList({"c", "", "3", "z", ""}));
    // Fields are removed from the highest number down, so the numbers still to be used do not
    // shift.
    t.removeField(5);
    t.removeField(2);
    t.removeField(1);
    EXPECT_EQ(t.fields(1), QStringList({"2", "y"}));
    t.setField(1, 2, "  new  ");
    EXPECT_EQ(t.field(1, 2), "new");
    EXPECT_EQ(t.field(9, 1), "");
    EXPECT_EQ(t.field(0, 3), "");
}

TEST(PartTable, JoinedFieldsAreTheFieldsInUtf8) {
    // Rows of a file's own lines (commas, blanks around fields, short lines, an empty one) and
    // rows built from field texts.
    PartTable t;
    t.setFieldCount(4);
    t.adoptPool(QStringLiteral("Door l\u00e9ft , 600,\t19\nShelf\n\nA,B,C,D,E\n").toUtf8());
    // The offsets passed to appendCsvLine refer to the table's own pool, so it must be adopted
    // first and searched here rather than in the source text. Each range excludes the line feed.
    const QByteArray pool = t.pool();
    qsizetype start = 0;
    for (qsizetype end; (end = pool.indexOf('\n', start)) >= 0; start = end + 1)
        t.appendCsvLine(start, end);
    t.appendRow({"Back", "", " 300 ", ""});
    t.appendRow({});
    t.appendCopyOfRow(0);
    ASSERT_EQ(t.rowCount(), 7);
    for (int r = 0; r < t.rowCount(); ++r)
        EXPECT_EQ(t.joinedFields(r, '\x1f'), t.fields(r).join(QChar(0x1F)).toUtf8()) << r;
    EXPECT_EQ(t.joinedFields(0, '|'), QStringLiteral("Door l\u00e9ft|600|19|").toUtf8());
    EXPECT_EQ(t.joinedFields(7, '|'), QByteArray());
}

TEST(PartTable, SortIsStableNumericAndCaseBlind) {
    PartTable t;
    t.fill({{"10", "b", "1"}, {"9", "B", "2"}, {"100", "a", "3"}, {"x", "A", "4"}, {"9", "c", "5"}},
           3);
    t.sortRows(0, 4, 1, false);
    QStringList order;
    for (int r = 0; r < 5; ++r) order << t.field(r, 3);
    EXPECT_EQ(order, QStringList({"2", "5", "1", "3", "4"}));  // 9, 9, 10, 100, then text
    t.sortRows(0, 4, 2, true);
    order.clear();
    for (int r = 0; r < 5; ++r) order << t.field(r, 2);
    EXPECT_EQ(order, QStringList({"c", "B", "b", "a", "A"}));  // equal keys keep their order
    // Only rows 1 and 2 swap, ordering "1" before "2"; the neighbours on both sides stay put.
    t.sortRows(1, 2, 3, false);                                // a block of rows only
    EXPECT_EQ(t.field(0, 2), "c");
    EXPECT_EQ(t.field(3, 2), "a");
}

}  // namespace
}  // namespace varnook
