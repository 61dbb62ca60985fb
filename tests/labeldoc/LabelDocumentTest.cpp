/*
 * Checks the label document model from attribute strings up to saved files. The first tests cover
 * the "key=value;" text that objects carry, because object lookups, label settings and file
 * contents all rest on it. Later ones edit a LabelDocument through its named objects, work out
 * label positions on a sheet, and read the settings held by the object named Lab. The last tests
 * write a document, read it back and compare both content and bytes, then feed broken input to the
 * parser and expect an error naming the path.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "labeldoc/AttributeText.h"
#include "labeldoc/LabelDocument.h"
#include "labeldoc/LabelFile.h"
#include "labeldoc/LabelSettings.h"

namespace varnook {
namespace {

// The name doubles as the data, so an object made as TXT1 also shows "TXT1". CanvasOperations
// relies on this when it checks that a modify with the data flag off left the data alone.
LabelObject text(const QString& name, const QString& attributes = {}) {
    return LabelObject{name, kKindText, 100, 100, 1000, 200, name, {}, {}, attributes};
}

// Items are applied one by one from left to right. A key already present is replaced where it
// stands, a new key goes to the end, and a key without "=" removes its entry. The result is closed
// with ";" even when the input was not: "A=1;B=2" plus "C=4" gives "A=1;B=2;C=4;".
TEST(AttributeText, MergeRules) {
    struct Case {
        const char* before;
        const char* items;
        const char* after;
    };
    const Case cases[] = {
        {"A=1;B=2;", "B=3", "A=1;B=3;"},            // replace
        {"A=1;B=2", "C=4", "A=1;B=2;C=4;"},          // add
        {"A=1;B=2;", "a", "B=2;"},                   // a bare key removes, any case
        {"A=1;B=2;", "B=", "A=1;B=;"},               // empty value kept
        {"", "KFd1;KFd2;KFd3= 6", "KFd3= 6;"},       // clear then assign
        {"FontName=15;;Text=x", "FontBold=1", "FontName=15;;Text=x;FontBold=1;"},  // empty item kept
        {"A=1;", "Missing", "A=1;"},
    };
    for (const Case& c : cases) EXPECT_EQ(mergeAttributes(c.before, c.items), c.after) << c.before;
}

// The stored value is " 6" with a space, and this reader drops it, while attributeValue below
// returns values as written. A missing key and an empty key both give "", so a caller cannot tell
// absent from empty here.
TEST(AttributeText, ReadLabelAttribute) {
    const QString lab = "DataSet=Custom CSV;KFd10=4;KFd3= 6;Printer=Labels;KFd1=2";
    EXPECT_EQ(readLabelAttribute(lab, "KFd3"), "6");        // leading space dropped
    EXPECT_EQ(readLabelAttribute(lab, "kfd10"), "4");       // case ignored
    EXPECT_EQ(readLabelAttribute(lab, "KFd1"), "");         // not inside KFd10; last without ";"
    EXPECT_EQ(readLabelAttribute(lab, "KFd7"), "");
    EXPECT_EQ(readLabelAttribute(lab, ""), "");
    EXPECT_EQ(readLabelAttribute("XKFd3=9;", "KFd3"), "");  // only whole keys
}

// The optional separates an empty value from no value: "Lim=" gives "" while "NoValue", which has
// no "=", gives nullopt. Only the first "=" splits an item, so "Text=a=b" reads as "a=b". Keys
// must match whole, so "pe" does not find "Tpe".
TEST(AttributeText, AttributeValue) {
    const QString text = "Tpe=111; Itm = 32 ;Lim=;Text=a=b;FontBold=1;;NoValue;Last= x ";
    const struct {
        const char* key;
        std::optional<QString> value;
    } cases[] = {
        {"Tpe", "111"},   {"tpe", "111"},    {" Itm ", " 32 "},   // keys trimmed, value as written
        {"Lim", ""},      {"Text", "a=b"},   {"FontBold", "1"},   {"Last", " x "},
        {"NoValue", std::nullopt},  {"Font", std::nullopt},  {"", std::nullopt},  {"pe", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(attributeValue(text, c.key), c.value) << c.key;
    EXPECT_EQ(attributeValue("", "Tpe"), std::nullopt);
    EXPECT_EQ(attributeValue("Tpe=1;Tpe=2", "Tpe"), "1");  // the first wins
}

TEST(LabelDocument, CanvasOperations) {
    LabelDocument doc;
    doc.addObject(text("TXT1"));
    doc.addObject(text("TXT3", "FontName=15;ObjectFontName=\"Arial\";FontSize=12;Text=TXT3"));
    EXPECT_FALSE(doc.addObject(text("TXT1")));  // names are unique
    // The lowest unused number is taken, not the highest plus one: with TXT1 and TXT3 present the
    // gap gives TXT2.
    EXPECT_EQ(doc.nextFreeObjectName("TXT"), "TXT2");
    EXPECT_EQ(doc.nextFreeObjectName("GEOCIRCLE"), "GEOCIRCLE1");
    // Indexes count from 1, which leaves 0 free to mean that no object has the name. Object names
    // are matched by exact case, unlike attribute keys.
    EXPECT_EQ(doc.objectIndex("TXT3"), 2);
    EXPECT_EQ(doc.objectIndex("txt3"), 0);

    // Asking a text object for "Font" answers with its ObjectFontName and without the quotes that
    // the attribute text stores around it.
    EXPECT_EQ(doc.attribString("TXT3", "Font"), "Arial");  // the face of a text object
    EXPECT_EQ(doc.attribValue("TXT3", "FontSize"), 12);
    EXPECT_EQ(doc.attribString("TXT3", "Nothing"), "");
    // FontSize keeps its place in the string and only its value changes, while the new FontBold is
    // appended. Order matters to the comparison below, which is made on the whole string.
    doc.setObjectAttrib("TXT3", "FontSize=14;FontBold=1");
    EXPECT_EQ(doc.object("TXT3")->attributes,
              "FontName=15;ObjectFontName=\"Arial\";FontSize=14;Text=TXT3;FontBold=1;");

    LabelObject moved = *doc.object("TXT1");
    moved.x = 500;
    moved.data = "changed";
    // The first flag governs the data and is off, so the new x is taken over but "changed" is not.
    doc.modifyObject(moved, {false, true});
    EXPECT_EQ(doc.object("TXT1")->x, 500);
    EXPECT_EQ(doc.object("TXT1")->data, "TXT1");  // data flag off

    // Selection order is the order of the calls, not the document order. An unknown name adds
    // nothing, and an empty name clears the whole selection.
    doc.selectObject("TXT3");
    doc.selectObject("TXT1");
    doc.selectObject("nothing");
    EXPECT_EQ(doc.selection(), QStringList({"TXT3", "TXT1"}));
    doc.selectObject("");
    EXPECT_EQ(doc.selectedObjectCount(), 0);

    // A stored object is an independent copy: it can be loaded back under another name, and it
    // survives the removal of TXT3 from the document. The count ends at 2 because TXT2 was added
    // before TXT3 went.
    doc.storeMemObject("TXT3", "copy");
    EXPECT_EQ(doc.memObjectName(1), "TXT3");
    EXPECT_TRUE(doc.loadMemObject("TXT3", "TXT2"));
    EXPECT_EQ(doc.object("TXT2")->attributes, doc.object("TXT3")->attributes);
    doc.removeObject("TXT3");
    EXPECT_EQ(doc.objectCount(), 2);
    EXPECT_EQ(doc.memObjectCount(), 1);

    EXPECT_EQ(stringToArray("a|b||c", "|"), QStringList({"a", "b", "", "c"}));
    EXPECT_EQ(parseStr("first,second"), "first");
}

// A label size of 1 becomes 360 position units. Labels run down a column first: index 9 is the
// tenth row, at 2035 + 9 * 360 = 5275, and index 10 starts again at the top, moved right by the
// label width of 4 * 360 = 1440.
TEST(LabelPositions, ElevenInchSheet) {
    PageLayoutValues p;
    p.pageHeight = 11;
    p.labelHeight = 1;
    p.labelWidth = 4;
    p.top = 0.5f;
    p.shape1Top = 1845;
    const LabelPositions pos = computeLabelPositions(p);
    EXPECT_EQ(pos[0].top, 2035);
    EXPECT_EQ(pos[1].top, 2395);
    EXPECT_EQ(pos[9].top, 2035 + 9 * 360);
    EXPECT_EQ(pos[9].left, pos[0].left);
    EXPECT_EQ(pos[10].top, 2035);  // second column
    EXPECT_EQ(pos[10].left, pos[0].left + 4 * 360);
}

// A page height or label width of zero must still fill every position. With width 2 each new
// column lies 720 further right; with width 0 the columns add nothing, so all labels land on the
// first one.
TEST(LabelPositions, DegenerateSheets) {
    PageLayoutValues p;
    p.labelWidth = 2;
    p.labelHeight = 1;
    LabelPositions pos = computeLabelPositions(p);  // page height 0: every label a new column
    for (int i = 1; i < kLabelPositionCount; ++i) {
        EXPECT_EQ(pos[i].top, pos[0].top);
        EXPECT_EQ(pos[i].left, pos[i - 1].left + 720);
    }
    p.labelWidth = 0;
    pos = computeLabelPositions(p);
    for (const LabelPosition& e : pos) EXPECT_EQ(e, pos[0]);
}

// Key fields are stored under the number in their key, so KFd10 fills slot 10 and must not be
// mistaken for KFd1. Slot 7 has no key and reads 0. The data type keeps its written case.
TEST(LabelSettings, PublishedFromTheLabObject) {
    LabelDocument doc;
    doc.addObject(LabelObject{"Lab", kKindAttributes, -1000, -1000, 0, 0, {}, {}, {},
                              "DataSet=custom csv;FieldSet=Doors;KFd1=2;KFd3= 6;KFd10=4;KFd17=5;"
                              "LabPerPage=20.5;PLoName=Avery 5161;PLoLabHeight=1;PLoHeight=11;"
                              "PLoTop=0.5;Shape1Top=1845;Printer=Labels;"});
    const LabelSettings s = readLabelSettings(doc);
    EXPECT_EQ(s.dataType, "custom csv");
    EXPECT_EQ(dataTypeCode(s.dataType), 4);  // compared upper-cased
    EXPECT_EQ(s.fieldSet, "Doors");
    EXPECT_EQ(s.printer, "Labels");
    EXPECT_EQ(s.labelsPerPage, 20);  // halves to even
    EXPECT_EQ(s.keyFields[1], 2);
    EXPECT_EQ(s.keyFields[3], 6);
    EXPECT_EQ(s.keyFields[7], 0);
    EXPECT_EQ(s.keyFields[10], 4);
    EXPECT_EQ(s.keyFields[17], 5);
    EXPECT_EQ(s.page.name, "Avery 5161");
    EXPECT_EQ(s.positions[1].top, 2395);
}

// Names outside the known set, the empty one included, map to 0 instead of failing. A key field
// number without a name likewise gives an empty string.
TEST(DataTypeCodes, ByUpperCasedName) {
    const std::pair<const char*, int> cases[] = {{"Non Data Labels", 1}, {"ORVALIS", 2},
                                                 {"marlovex", 3},        {"Custom CSV", 4},
                                                 {"PXOut", 5},           {"", 0},
                                                 {"CSV", 0}};
    for (const auto& [name, code] : cases) EXPECT_EQ(dataTypeCode(name), code) << name;
    EXPECT_EQ(keyFieldName(19), "Unique ID");
    EXPECT_EQ(keyFieldName(22), "");
}

// The objects are chosen to strain the format: negative coordinates, separators inside data, pens
// and table widths, and attributes with quotes, a semicolon and a non-ASCII letter. An empty
// string from writeLabelFile means success.
TEST(LabelFile, SavedDocumentLoadsBackUnchanged) {
    test::TempHome home;
    LabelDocument doc;
    doc.setPageSize(5760, 1440);
    doc.addObject(LabelObject{"Lab", kKindAttributes, -1000, -1000, 0, 0, "", "", "",
                              "DataSet=Custom CSV;Fld1=Part;"});
    doc.addObject(LabelObject{"CUP1", kKindTable, 3000, 100, 2000, 900,
                              "Sup1|Sup2|Sup3|Sup3;cup|cup|cup|cup;", "500|500|500|500", "",
                              "ObjectBorderStyle=1"});
    doc.addObject(LabelObject{"ICN1", kKindPolyline, -20, 0, 800, 800, "0 0 0 1000 |5 5 6 6",
                              "", "PenStyle=0;PenWidth=10|PenStyle=0;PenWidth=30",
                              QString::fromUtf8("Aspect=0;Text=Épaisseur \"18\" ; ok")});
    const QString path = home.file("ROUND.LBL");
    ASSERT_EQ(writeLabelFile(doc, path), "");
    const LabelFileResult back = readLabelFile(path);
    ASSERT_TRUE(back.ok()) << back.error.toStdString();
    EXPECT_TRUE(back.document.sameContent(doc));
    // The same bytes again: writing is stable.
    EXPECT_EQ(labelFileBytes(back.document), labelFileBytes(doc));
}

// Each input breaks at a different stage: no JSON, a foreign format name, a version above the
// supported one, JSON cut off inside a string, a repeated object name, and no bytes. The message
// must carry both the path and the reason, since the user sees only that text.
TEST(LabelFile, BadFilesAreRefusedWithTheirName) {
    struct Case {
        const char* bytes;
        const char* says;
    };
    const Case cases[] = {
        {"not json at all", "is not a label file"},
        {R"({"format": "something-else", "version": 1})", "format is not"},
        {R"({"format": "tallimo-label", "version": 2, "objects": []})", "newer version"},
        {R"({"format": "tallimo-label", "version": 1, "objects": [{"name": "TXT1", "kind)",
         "is not a label file"},
        {R"({"format": "tallimo-label", "version": 1, "objects": [{"name": "A"}, {"name": "A"}]})",
         "used twice"},
        {"", "is not a label file"},
    };
    for (const Case& c : cases) {
        const LabelFileResult r = parseLabelFile(c.bytes, "/shop/BAD.LBL");
        EXPECT_FALSE(r.ok()) << c.bytes;
        EXPECT_TRUE(r.error.contains("/shop/BAD.LBL")) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(c.says)) << r.error.toStdString();
    }
    // Missing members read as empty or 0; unknown members are ignored.
    const LabelFileResult lenient = parseLabelFile(
        R"({"format":"tallimo-label","version":1,"future":true,"objects":[{"name":"GEORECTANGLE1","kind":9}]})",
        "x");
    ASSERT_TRUE(lenient.ok());
    EXPECT_EQ(lenient.document.object("GEORECTANGLE1")->width, 0);
    EXPECT_EQ(lenient.document.pageWidth(), 0);
    EXPECT_FALSE(readLabelFile("/nonexistent/NOPE.LBL").ok());
}

}  // namespace
}  // namespace varnook
