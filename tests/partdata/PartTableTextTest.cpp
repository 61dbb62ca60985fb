/*
 * Covers the texts shown around the part table, and saving the table as a CSV file. Sort captions
 * carry the key column as text, and sortKeyColumn reads it back from there. Saving pads fields for
 * alignment and relies on the loader to trim them.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "base/TextCodec.h"
#include "partdata/PartListLoader.h"
#include "partdata/PartTableText.h"

namespace varnook {
namespace {

TEST(PartTableText, CaptionsAndSizes) {
    EXPECT_EQ(tableSizeText(1, 1), " 1 Row    1 Col ");
    EXPECT_EQ(tableSizeText(12, 9), " 12 Rows   9 Cols");
    // The caption shows the column less one, and sortKeyColumn adds it back: 4 becomes "(3)" and
    // returns as 4. At most three digits are read, so "(12345)" gives 123 + 1 = 124, and a caption
    // without a number gives 1.
    EXPECT_EQ(sortCaptionForCell(4, "Program"), "Sort by Column (3) at Cursor.  [Program]");
    EXPECT_EQ(sortCaptionForRows(true, 4, "Program"), "Sort Selected by Column (3).  [Program]");
    EXPECT_EQ(sortCaptionForRows(false, 4, "Program"),
              "First, Click on Column to Sort by Then Select Rows.");
    EXPECT_EQ(sortKeyColumn("Sort by Column (3) at Cursor.  [Program]"), 4);
    EXPECT_EQ(sortKeyColumn("Sort by Column (12345) at Cursor"), 124);
    EXPECT_EQ(sortKeyColumn(kSortCaption), 1);
}

TEST(PartTableText, SavedListLoadsBack) {
    test::TempHome home;
    PartTable t;
    t.setFieldNames({"Part", "Qty", "Code"});
    t.fill({{"Door", "1", "ABC"}, {"Side panel", "12", "ABCDEFG"}}, 3);
    // An unmarked row is still saved.
    t.setMarked(0, false);
    ASSERT_EQ(savePartList(t, home.file("out.csv")), "");
    // Widths: Part 11 ("Side panel" + 1), Qty 4 (name + 1), Code 8 ("ABCDEFG" + 1).
    EXPECT_EQ(home.read("out.csv"), "Door       ,1   ,ABC     \r\nSide panel ,12  ,ABCDEFG \r\n");
    const PartListResult back = loadPartList(home.file("out.csv"), 4);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.table.fields(0), t.fields(0));
    EXPECT_EQ(back.table.fields(1), t.fields(1));
    EXPECT_TRUE(back.table.isMarked(0));  // marks are not kept: every loaded row is marked
}

}  // namespace
}  // namespace varnook
