/*
 * Takes a single LabelDocument through adding, attribute edits, selection and stored copies in one
 * run, so later counts and names depend on the objects that earlier steps left behind.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "labeldoc/LabelDocument.h"
#include "labeldoc/TextObject.h"

namespace varnook {
namespace {

using test::text;

TEST(LabelDocument, CanvasOperations) {
    LabelDocument doc;
    doc.addObject(text("TXT1"));
    doc.addObject(text("TXT3", "FontName=15;ObjectFontName=\"Arial\";FontSize=12;Text=TXT3"));
    EXPECT_FALSE(doc.addObject(text("TXT1")));  // names are unique
    // TXT1 and TXT3 exist, so the lowest free number is 2.
    EXPECT_EQ(doc.nextFreeObjectName("TXT"), "TXT2");
    EXPECT_EQ(doc.nextFreeObjectName("GEOCIRCLE"), "GEOCIRCLE1");
    // Positions count from 1, and 0 means no such name; names match by case.
    EXPECT_EQ(doc.objectIndex("TXT3"), 2);
    EXPECT_EQ(doc.objectIndex("txt3"), 0);

    EXPECT_EQ(doc.attribString("TXT3", "Font"), "Arial");  // the face of a text object
    EXPECT_EQ(doc.attribValue("TXT3", "FontSize"), 12);
    EXPECT_EQ(doc.attribString("TXT3", "Nothing"), "");
    doc.setObjectAttrib("TXT3", "FontSize=14;FontBold=1");
    // An existing key keeps its place in the list, and a new one is appended at the end.
    EXPECT_EQ(doc.object("TXT3")->attributes,
              "FontName=15;ObjectFontName=\"Arial\";FontSize=14;Text=TXT3;FontBold=1;");

    LabelObject moved = *doc.object("TXT1");
    moved.x = 500;
    moved.data = "changed";
    doc.modifyObject(moved, {false, true});
    EXPECT_EQ(doc.object("TXT1")->x, 500);
    EXPECT_EQ(doc.object("TXT1")->data, "TXT1");  // data flag off

    doc.selectObject("TXT3");
    doc.selectObject("TXT1");
    doc.selectObject("nothing");
    EXPECT_EQ(doc.selection(), QStringList({"TXT3", "TXT1"}));
    doc.selectObject("");
    EXPECT_EQ(doc.selectedObjectCount(), 0);

    doc.storeMemObject("TXT3", "copy");
    EXPECT_EQ(doc.memObjectName(1), "TXT3");
    // The stored copy is loaded under the free name TXT2. Removing TXT3 afterwards leaves TXT1 and
    // TXT2, and the stored copy stays.
    EXPECT_TRUE(doc.loadMemObject("TXT3", "TXT2"));
    EXPECT_EQ(doc.object("TXT2")->attributes, doc.object("TXT3")->attributes);
    doc.removeObject("TXT3");
    EXPECT_EQ(doc.objectCount(), 2);
    EXPECT_EQ(doc.memObjectCount(), 1);

    EXPECT_EQ(stringToArray("a|b||c", "|"), QStringList({"a", "b", "", "c"}));
    EXPECT_EQ(parseStr("first,second"), "first");
}

}  // namespace
}  // namespace varnook
