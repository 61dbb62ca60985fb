/*
 * Checks the editing operations of the label designer on in-memory documents: copy and paste,
 * delete and undo, grouping, styles, table columns, saving, resizing, hit tests and stacking
 * order. A typical test builds a document, selects objects by name, calls one operation and reads
 * back positions, attributes, the selection and the changed flag. What was copied or deleted
 * travels outside the document, in a LabelClipboard or a DeletedObjects that the test hands to the
 * paste or undo. Operations that fit text take a measuring function, so the tests pass one with
 * fixed arithmetic and the expected widths don't depend on installed fonts.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <climits>

#include "labeldoc/LabelEditing.h"
#include "labeldoc/LabelFile.h"

namespace varnook {
namespace {

// Every object starts at 400 by 240 twips; a test that needs another size sets it afterwards.
LabelObject obj(const QString& name, int kind, int x, int y, const QString& data = {},
                const QString& attributes = {}) {
    LabelObject o;
    o.name = name;
    o.kind = kind;
    o.x = x;
    o.y = y;
    o.width = 400;
    o.height = 240;
    o.data = data;
    o.attributes = attributes;
    return o;
}

// The names come in document order, which is also the stacking order: later objects lie on top.
QStringList names(const LabelDocument& doc) {
    QStringList list;
    for (const LabelObject& o : doc.objects()) list << o.name;
    return list;
}

/// Lab, TXT1, a group GRP1 of DAT1 and TXT2 (off the label), BA61, CU61.
LabelDocument sample() {
    LabelDocument doc;
    doc.setPageSize(5760, 1440);
    doc.addObject(obj("Lab", kKindAttributes, -1000, -1000, {},
                      "DataSet=Custom CSV;GridHorz=20;GridVert=20;"));
    doc.addObject(obj("TXT1", kKindText, 100, 200, "Hello", "FontSize=10;Text=Hello"));
    // A grouped text is parked at -10000, -10000, and its X and Y items hold the place it returns
    // to when the group is dissolved.
    doc.addObject(obj("DAT1", kKindText, -10000, -10000, "Part", "FldNumb= 1;X=200;Y=300;"));
    doc.addObject(obj("TXT2", kKindText, -10000, -10000, "Door", "X=900;Y=300;"));
    // The group holds its members only by name, in OBJ1 and OBJ2, so renaming a member means
    // rewriting these items as well. Its own text is the members' texts joined.
    doc.addObject(
        obj("GRP1", kKindText, 200, 300, "PartDoor", "OBJ1=DAT1;OBJ2=TXT2;;Text=PartDoor"));
    doc.addObject(obj("BA61", kKindPicture, 1000, 100, {}, "BarType=8;"));
    doc.addObject(obj("CU61", kKindTable, 3000, 100, "Sup1|Sup2|Sup3|Sup3;cup|cup|cup|cup;"));
    // Cleared last, so that a test sees the flag set only by the operation it runs.
    doc.setChanged(false);
    return doc;
}

// A pasted name keeps the front of the copied name and gets a new number, starting at the object
// count plus one. In BA61 and CU61 only the last digit counts as the number, so the 6 stays: BA61
// becomes BA68, not BA8.
TEST(LabelEditing, PasteNamesFromTheObjectCountAndKeepsBottomFaceCodes) {
    struct Case {
        const char* copied;
        const char* pastedName;
    };
    // Seven objects: numbers are tried from 8 up.
    const Case cases[] = {
        {"TXT1", "TXT8"},
        {"BA61", "BA68"},
        {"CU61", "CU68"},
    };
    for (const Case& c : cases) {
        LabelDocument doc = sample();
        doc.selectObject(c.copied);
        const LabelClipboard clip = copyObjects(doc);
        EXPECT_EQ(doc.selection(), QStringList{c.copied});  // copying keeps the selection
        EXPECT_FALSE(doc.isChanged());
        const QStringList pasted = pasteObjects(doc, clip);
        ASSERT_EQ(pasted, QStringList{c.pastedName});
        const LabelObject* original = doc.object(c.copied);
        const LabelObject* copy = doc.object(c.pastedName);
        EXPECT_EQ(copy->kind, original->kind);
        // A copy lands 144 twips, a tenth of an inch, to the right and down, so it doesn't hide
        // the original.
        EXPECT_EQ(copy->x, original->x + 144);
        EXPECT_EQ(copy->y, original->y + 144);
        EXPECT_EQ(copy->attributes, original->attributes);
        EXPECT_EQ(doc.selection(), QStringList{c.pastedName});
        EXPECT_TRUE(doc.isChanged());
    }
    // Pasting TXT4 into a document of six objects names it TXT7; GEOCIRCLE2 keeps its code.
    LabelDocument six;
    for (const char* name : {"Lab", "TXT4", "TXT1", "TXT2", "GEOCIRCLE2", "TXT9"})
        six.addObject(obj(name, kKindText, 0, 0));
    // Adding and removing TXT8 brings the count back to six, so numbering starts at 7 even though
    // TXT8 was in use for a while.
    six.addObject(obj("TXT8", kKindText, 0, 0));
    six.removeObject("TXT8");
    six.selectObject("TXT4");
    six.selectObject("GEOCIRCLE2");
    const LabelClipboard clip = copyObjects(six);
    // Each paste raises the count before the next name is chosen: TXT7 makes seven objects, so the
    // circle is tried from 8.
    EXPECT_EQ(pasteObjects(six, clip), QStringList({"TXT7", "GEOCIRCLE8"}));
}

TEST(LabelEditing, CopiedGroupPastesWithItsOwnMembers) {
    LabelDocument doc = sample();
    doc.selectObject("GRP1");
    const LabelClipboard clip = copyObjects(doc);
    // Only GRP1 was selected; its two members are copied along with it.
    ASSERT_EQ(clip.entries.size(), 3u);
    // Paste into another label: the members are recognised by what was copied, not by "X".
    LabelDocument other;
    other.setPageSize(5760, 1440);
    other.addObject(obj("Lab", kKindAttributes, -1000, -1000));
    other.addObject(obj("TXT2", kKindText, 50, 50, "Mine", "X=7;"));
    const QStringList pasted = pasteObjects(other, clip);
    // The target holds two objects, so numbering starts at 3 and goes up with each object added.
    // DAT1 becomes DAT4 even though DAT1 is free here.
    ASSERT_EQ(pasted, QStringList({"GRP3", "DAT4", "TXT5"}));
    // The pasted group must name the new members. If it kept OBJ2=TXT2, it would take in the
    // unrelated TXT2 that this label already has.
    EXPECT_EQ(groupMembers(other, "GRP3"), QStringList({"DAT4", "TXT5"}));
    for (const char* member : {"DAT4", "TXT5"}) {
        // Members don't get the 144 offset: they stay parked, and only the group moves, from 200,
        // 300 to 344, 444.
        EXPECT_EQ(other.object(member)->x, -10000);
        EXPECT_EQ(other.object(member)->y, -10000);
    }
    EXPECT_EQ(other.attribString("DAT4", "X"), "200");  // the place it returns to on ungroup
    EXPECT_EQ(QPoint(other.object("GRP3")->x, other.object("GRP3")->y), QPoint(344, 444));
    // Only the group is selected, as its members are parked off the label.
    EXPECT_EQ(other.selection(), QStringList{"GRP3"});
    EXPECT_EQ(other.object("TXT2")->data, "Mine");  // the unrelated TXT2 is untouched

    // A copied object that merely carries an "X" value is not taken for a member.
    LabelDocument again = sample();
    again.selectObject("TXT2");
    const QStringList loose = pasteObjects(again, copyObjects(again));
    // Copied without its group, TXT2 is treated like any other object, so it is offset from its
    // parked place to -9856 and selected.
    EXPECT_EQ(again.object(loose[0])->x, -10000 + 144);
    EXPECT_EQ(again.selection(), loose);
}

TEST(LabelEditing, DeleteTakesGroupMembersAndUndoRestoresPlaces) {
    LabelDocument doc = sample();
    const QStringList before = names(doc);
    const LabelDocument original = doc;
    doc.selectObject("GRP1");
    doc.selectObject("BA61");
    doc.selectObject("Lab");  // the label's settings are never deleted
    DeletedObjects deleted = deleteObjects(doc);
    EXPECT_EQ(names(doc), QStringList({"Lab", "TXT1", "CU61"}));
    EXPECT_EQ(doc.selectedObjectCount(), 0);
    EXPECT_TRUE(doc.isChanged());
    // Four entries: GRP1, its members DAT1 and TXT2, and BA61. Lab was selected too, but it is
    // neither removed nor recorded.
    EXPECT_EQ(deleted.entries.size(), 4u);
    // Undo empties the record it is given, so the same deletion can't be restored twice.
    undoDelete(doc, deleted);
    EXPECT_TRUE(deleted.isEmpty());
    // Comparing the whole list shows that each object returns to its old position in the order and
    // isn't just appended.
    EXPECT_EQ(names(doc), before);
    EXPECT_TRUE(doc.sameContent(original));
}

// An undo doesn't overwrite an object that has taken a deleted name in the meantime. The restored
// object gets another name, and the group's member list follows it, so GRP1 still leads to the
// text "Door".
TEST(LabelEditing, UndoAfterTheNameWasReusedRenamesAndKeepsTheGroup) {
    LabelDocument doc = sample();
    doc.selectObject("GRP1");
    DeletedObjects deleted = deleteObjects(doc);
    doc.addObject(obj("TXT2", kKindText, 0, 0, "new"));
    const QStringList restored = undoDelete(doc, deleted);
    EXPECT_EQ(restored.size(), 3);
    EXPECT_EQ(doc.object("TXT2")->data, "new");
    const QStringList members = groupMembers(doc, "GRP1");
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members[0], "DAT1");
    EXPECT_NE(members[1], "TXT2");
    EXPECT_EQ(doc.object(members[1])->data, "Door");
}

TEST(LabelEditing, CutIsCopyThenDelete) {
    LabelDocument doc = sample();
    doc.selectObject("TXT1");
    DeletedObjects deleted;
    const LabelClipboard clip = cutObjects(doc, deleted);
    EXPECT_EQ(doc.objectIndex("TXT1"), 0);
    EXPECT_EQ(deleted.entries.size(), 1u);
    // The cut left six objects, so the paste is numbered from 7; after a plain copy of the same
    // text it would be TXT8.
    EXPECT_EQ(pasteObjects(doc, clip), QStringList{"TXT7"});
    // Nothing selected: nothing copied, nothing deleted.
    doc.selectObject(QString());
    EXPECT_TRUE(copyObjects(doc).isEmpty());
    EXPECT_TRUE(deleteObjects(doc).isEmpty());
}

// A character is 10 twips wide for each point of size and a line is 20 twips high for each point.
// "Hello" at 10 points is 5 x 100 = 500 wide and 200 high.
QSize fixedMeasure(const QString& text, const TextStyle& style) {
    return QSize(10 * static_cast<int>(style.size) * static_cast<int>(text.size()),
                 20 * static_cast<int>(style.size));
}

TEST(LabelEditing, SnapToGrid) {
    struct Case {
        int page, divisions, from, to;
    };
    // The step is the page size divided by the number of divisions, 5760 / 20 = 288. A value goes
    // to the next line only if its remainder is more than half a step, here 144; otherwise the
    // remainder is dropped, which moves negative values toward 0.
    const Case cases[] = {
        {5760, 20, 400, 288},                               // step 288, r 112: back
        {5760, 20, 450, 576},                               // r 162 > 144: on
        {5760, 20, 432, 288},                               // exactly half a step goes back
        {5760, 20, 576, 576},      {5760, 20, -400, -288},  // remainders keep the sign of X
        {5760, 20, -10000, -9792},                          // r -208: always toward 0
        {5760, 15, 400, 384},                               // step 384
        {5760, 1, 2000, 0},                                 // step 5760
        {5760, 20000, 400, 400},  // step rounds to 0: no division by zero, no move
        {0, 20, 400, 400},        // no page
    };
    for (const Case& c : cases) {
        LabelDocument doc;
        doc.setPageSize(c.page, c.page);
        doc.addObject(obj("GEORECTANGLE1", kKindRectangle, c.from, c.from));
        doc.selectObject("GEORECTANGLE1");
        snapToGrid(doc, c.divisions, c.divisions);
        EXPECT_EQ(doc.object("GEORECTANGLE1")->x, c.to)
            << c.page << "/" << c.divisions << " " << c.from;
        EXPECT_EQ(doc.object("GEORECTANGLE1")->y, c.to);
        EXPECT_EQ(doc.selection(), QStringList{"GEORECTANGLE1"});
    }
    // Zero or negative divisions, and objects not selected, are left alone.
    LabelDocument doc = sample();
    doc.selectObject("TXT1");
    EXPECT_FALSE(snapToGrid(doc, 0, 20));
    EXPECT_FALSE(snapToGrid(doc, -20, -20));
    EXPECT_FALSE(doc.isChanged());
    // The divisions come from the GridHorz and GridVert items of the Lab object.
    EXPECT_EQ(labelGrid(doc), QPoint(20, 20));
    EXPECT_TRUE(snapToGrid(doc, labelGrid(doc).x(), labelGrid(doc).y()));
    // The steps are 5760 / 20 = 288 across and 1440 / 20 = 72 down. X 100 is under 144 and goes
    // back to 0; Y 200 is 56 past 144, more than 36, and goes on to 216.
    EXPECT_EQ(QPoint(doc.object("TXT1")->x, doc.object("TXT1")->y), QPoint(0, 216));
    EXPECT_EQ(doc.object("BA61")->x, 1000);
    EXPECT_TRUE(doc.isChanged());
}

// Members are ordered by their X, not by when they were selected: TXT1 was picked first, but DAT1
// at 200 comes before it at 900, so the group reads "PartDoor".
TEST(LabelEditing, GroupOrdersByXAndUngroupRestores) {
    LabelDocument doc;
    doc.setPageSize(5760, 1440);
    doc.addObject(obj("Lab", kKindAttributes, -1000, -1000));
    doc.addObject(obj("TXT1", kKindText, 900, 100, "Door", "Text=Door"));
    doc.addObject(obj("GEOCIRCLE1", kKindCircle, 50, 50));
    doc.addObject(obj("DAT1", kKindText, 200, 150, "Part", "FldNumb= 1;Text=Part"));
    const LabelDocument before = doc;
    doc.setChanged(false);
    doc.selectObject("TXT1");
    doc.selectObject("GEOCIRCLE1");
    doc.selectObject("DAT1");
    ToolbarStyle style;
    style.fontSize = "0";  // an empty size box groups at 10
    const CreateResult group = groupObjects(doc, style, fixedMeasure);
    ASSERT_TRUE(group.ok());
    EXPECT_EQ(group.name, "GRP1");
    const LabelObject* g = doc.object("GRP1");
    EXPECT_EQ(g->data, "PartDoor");
    // The group takes the place of its leftmost member, DAT1. Its Y is therefore 150, not the 100
    // of the higher TXT1.
    EXPECT_EQ(QPoint(g->x, g->y), QPoint(200, 150));
    EXPECT_EQ(g->attributes,
              "FontName=15;ObjectFontName=\"Arial\";FontSize=10;FontBold=0;FontItalic=0;"
              "FontUnderline=0;OBJ1=DAT1;OBJ2=TXT1;;Text=PartDoor;ObjectBorderStyle=0;");
    // Eight characters at 10 points: 8 x 100 wide and 20 x 10 high.
    EXPECT_EQ(QSize(g->width, g->height), QSize(800, 200));
    EXPECT_EQ(doc.object("DAT1")->x, -10000);
    EXPECT_EQ(doc.attribString("DAT1", "X"), "200");
    EXPECT_EQ(doc.attribString("TXT1", "Y"), "100");
    EXPECT_EQ(doc.object("GEOCIRCLE1")->x, 50);  // only texts and fields join
    EXPECT_EQ(doc.selection(), QStringList{"GRP1"});
    EXPECT_TRUE(doc.isChanged());

    // An empty string means success. Ungrouping moves the members back to their stored X and Y,
    // drops those items and removes the group object.
    EXPECT_EQ(ungroupObjects(doc), "");
    EXPECT_EQ(doc.objectIndex("GRP1"), 0);
    EXPECT_EQ(QPoint(doc.object("DAT1")->x, doc.object("DAT1")->y), QPoint(200, 150));
    EXPECT_EQ(QPoint(doc.object("TXT1")->x, doc.object("TXT1")->y), QPoint(900, 100));
    EXPECT_EQ(doc.attribString("TXT1", "X"), "");

    // One object, or nothing groupable, makes no group; two selected refuse to ungroup.
    doc.selectObject(QString());
    doc.selectObject("TXT1");
    EXPECT_TRUE(groupObjects(doc, {}, fixedMeasure).name.isEmpty());
    doc.selectObject("GEOCIRCLE1");
    EXPECT_EQ(ungroupObjects(doc), "Select only one group to ungroup");
    doc.selectObject(QString());
    doc.selectObject("GEOCIRCLE1");
    doc.selectObject("Lab");
    // A circle and the Lab object are two selected objects, but neither is a text or field, so
    // there is nothing to join.
    EXPECT_TRUE(groupObjects(doc, {}, fixedMeasure).name.isEmpty());
    EXPECT_EQ(doc.objectCount(), before.objectCount());
}

// Semicolons separate the items of an attribute list, and a group writes its joined text into its
// Text item, so "a;b" would be split there. The refusal has to come before any member is parked,
// otherwise the label would be left half grouped.
TEST(LabelEditing, GroupRefusesASemicolonBeforeMovingAnything) {
    LabelDocument doc;
    doc.addObject(obj("TXT1", kKindText, 900, 100, "a;b", "Text=a"));
    doc.addObject(obj("TXT2", kKindText, 100, 100, "c", "Text=c"));
    const LabelDocument before = doc;
    doc.selectAll();
    const CreateResult refused = groupObjects(doc, {}, fixedMeasure);
    EXPECT_FALSE(refused.error.isEmpty());
    EXPECT_TRUE(doc.sameContent(before));
}

TEST(LabelEditing, StyleToolsSetTheirItems) {
    struct Case {
        const char* tool;
        bool state;
        const char* key;
        const char* value;
    };
    // Colours are stored as decimal numbers with red in the lowest byte: 255 is red, 65280
    // (0x00FF00) is green and 16711680 (0xFF0000) is blue. The three alignment tools share one
    // key, so choosing one replaces another.
    const Case cases[] = {
        {"ID_Bold", true, "FontBold", "1"},       {"ID_Bold", false, "FontBold", "0"},
        {"ID_Italic", true, "FontItalic", "1"},   {"ID_Underline", true, "FontUnderline", "1"},
        {"ID_Left", true, "ObjectAlign", "0"},    {"ID_Center", true, "ObjectAlign", "1"},
        {"ID_Right", true, "ObjectAlign", "2"},   {"ID_Black", true, "ForeColor", "0"},
        {"ID_Red", true, "ForeColor", "255"},     {"ID_Blue", true, "ForeColor", "16711680"},
        {"ID_Green", true, "ForeColor", "65280"},
    };
    for (const Case& c : cases) {
        LabelDocument doc = sample();
        doc.selectObject("TXT1");
        ASSERT_TRUE(applyStyleTool(doc, c.tool, c.state, fixedMeasure)) << c.tool;
        EXPECT_EQ(doc.attribString("TXT1", c.key), c.value) << c.tool;
        EXPECT_EQ(doc.attribString("BA61", c.key), "") << c.tool;  // not selected
        EXPECT_TRUE(doc.isChanged()) << c.tool;
        // Centre and right alignment turn the border on; left does not.
        const bool bordered = QString(c.tool) == "ID_Center" || QString(c.tool) == "ID_Right";
        EXPECT_EQ(doc.attribString("TXT1", "ObjectBorderStyle"), bordered ? "1" : "") << c.tool;
    }
    LabelDocument doc = sample();
    EXPECT_FALSE(applyStyleTool(doc, "ID_Copy", true, fixedMeasure));
    // Nothing is selected here: the border tool reaches all objects, even Lab, while the other
    // tools tried above change just the selection.
    EXPECT_TRUE(applyStyleTool(doc, "ID_Border", true, fixedMeasure));  // every object
    for (const LabelObject& o : doc.objects())
        EXPECT_EQ(doc.attribString(o.name, "ObjectBorderStyle"), "1");
    doc.selectObject("TXT1");
    applyForeColor(doc, 0x123456);
    EXPECT_EQ(doc.attribString("TXT1", "ForeColor"), QString::number(0x123456));
}

TEST(LabelEditing, FontSizeAndNameRefitFromTheTextAttribute) {
    LabelDocument doc;
    // 10 points: 100 twips a character; the box holds "Hello" exactly.
    doc.addObject(obj("TXT1", kKindText, 0, 0, "Hello",
                      "FontName=15;ObjectFontName=\"Arial\";FontSize=10;Text=Hello"));
    doc.setObjectW("TXT1", 500);
    doc.selectObject("TXT1");
    EXPECT_EQ(applyFontSize(doc, "20", fixedMeasure), "");
    EXPECT_EQ(doc.object("TXT1")->data, "He");  // 200 a character: two fit in 500
    // The height follows the font too: 20 x 20 points.
    EXPECT_EQ(doc.object("TXT1")->height, 400);
    doc.setObjectW("TXT1", 1000);
    applyFontSize(doc, "20", fixedMeasure);
    EXPECT_EQ(doc.object("TXT1")->data, "Hello");  // wider again: the whole text returns
    EXPECT_EQ(applyFontName(doc, "Courier New", fixedMeasure), "");
    // The face is stored with quotes, and the numeric FontName item beside it is left as it was.
    EXPECT_EQ(doc.attribString("TXT1", "ObjectFontName"), "\"Courier New\"");
    EXPECT_EQ(doc.attribString("TXT1", "FontName"), "15");
    // A name or size holding a semicolon would add items of its own to the attribute list, so both
    // are refused with a message. The Text item checked below shows that nothing got in.
    EXPECT_FALSE(applyFontName(doc, "Evil;Text=x", fixedMeasure).isEmpty());
    EXPECT_FALSE(applyFontSize(doc, "10;X=1", fixedMeasure).isEmpty());
    EXPECT_EQ(doc.attribString("TXT1", "Text"), "Hello");
    // A text that exactly fits keeps its last character; a narrow box may show nothing.
    fitTextObject(doc, "TXT1", fixedMeasure);
    EXPECT_EQ(doc.object("TXT1")->data, "Hello");
    doc.setObjectW("TXT1", 100);
    fitTextObject(doc, "TXT1", fixedMeasure);
    // One character needs 200 twips at 20 points, so not even the first fits in 100.
    EXPECT_EQ(doc.object("TXT1")->data, "");
    fitTextObject(doc, "", fixedMeasure);  // no object: nothing happens
}

// A field's box is sized for the values it will show, not for the field name drawn in the
// designer, so a larger font has to widen the box by the longest value. Without a list of values,
// the number of characters that fitted before the change is used.
TEST(LabelEditing, AFontChangeGrowsAFieldBoxThatWouldCut) {
    // 10 twips a point a character, 12 in bold, 15 in the family "Wide".
    const TextMeasure measure = [](const QString& text, const TextStyle& style) {
        const int perPoint = style.family == "Wide" ? 15 : style.bold ? 12 : 10;
        return QSize(perPoint * static_cast<int>(style.size) * static_cast<int>(text.size()),
                     20 * static_cast<int>(style.size));
    };
    const QStringList list{"B600DL", "Drawer front"};
    const QStringList withCut{"B600DL", "A value cut before"};
    struct Case {
        const char* what;
        QString object;
        int x, width;
        QStringList values;  ///< the list's texts of field 2; empty: no list
        const char* tool;    ///< "size", "bold", "font"
        QString value;
        int grown;
    };
    // The longest value has 12 characters, 1200 twips at 10 points, so a width of 1251 leaves 51
    // spare, and the grown boxes keep that: 12 x 200 + 51 = 2451, in bold 12 x 120 + 51 = 1491.
    // The cut value has 18 characters and needs 1800, more than the box had, so the box isn't
    // widened for it. At X 4000 only 5760 - 4000 = 1760 is left on the page.
    const Case cases[] = {
        {"list: the longest value at 20 points", "DAT1", 0, 1251, list, "size", "20", 2451},
        {"no list: the 12 characters it held", "DAT1", 0, 1251, {}, "size", "20", 2451},
        {"no list: a narrowed box keeps its 3 characters", "DAT1", 0, 351, {}, "size", "20", 651},
        {"a value cut before stays cut", "DAT1", 0, 1251, withCut, "size", "20", 1251},
        {"capped at the label's right edge", "DAT1", 4000, 1251, list, "size", "20", 1760},
        {"a smaller font never shrinks it", "DAT1", 0, 1251, list, "size", "8", 1251},
        {"bold", "DAT1", 0, 1251, list, "bold", "1", 1491},
        {"a wider family", "DAT1", 0, 1251, list, "font", "Wide", 1851},
        {"a fixed text is only refitted", "TXT1", 0, 1251, list, "size", "20", 1251},
    };
    for (const Case& c : cases) {
        LabelDocument doc;
        doc.setPageSize(5760, 1440);
        // DAT1 and TXT1 get the same attributes, field number included, so the last case shows
        // that the object's name decides whether it is treated as a field.
        doc.addObject(obj(
            c.object, kKindText, c.x, 0, "Part",
            "FontName=15;ObjectFontName=\"Arial\";FontSize=10;FontBold=0;FldNumb= 2;Text=Part"));
        doc.setObjectW(c.object, c.width);
        doc.selectObject(c.object);
        // Only field 2, the number in FldNumb, has values, so asking for another field gives an
        // empty list and a different width.
        const FieldValues values = [&c](int field) {
            return field == 2 ? c.values : QStringList();
        };
        const QString tool = c.tool;
        if (tool == "size") {
            EXPECT_EQ(applyFontSize(doc, c.value, measure, values), "");
        } else if (tool == "font") {
            EXPECT_EQ(applyFontName(doc, c.value, measure, values), "");
        } else {
            EXPECT_TRUE(applyStyleTool(doc, "ID_Bold", true, measure, values));
        }
        EXPECT_EQ(doc.object(c.object)->width, c.grown) << c.what;
        EXPECT_EQ(doc.object(c.object)->x, c.x) << c.what;
    }
}

TEST(LabelEditing, EditTextKeepsTheTextAttributeAndRefusesSemicolons) {
    LabelDocument doc = sample();
    doc.selectObject("TXT1");
    EXPECT_EQ(editObjectText(doc, "Drawer"), "");
    EXPECT_EQ(doc.object("TXT1")->data, "Drawer");
    // The text is kept twice: data is what is drawn, and the Text item is the full text that later
    // refits start from. An edit must write both.
    EXPECT_EQ(doc.attribString("TXT1", "Text"), "Drawer");
    const LabelDocument before = doc;
    EXPECT_FALSE(editObjectText(doc, "Left;Text=Right").isEmpty());
    // An empty text is ignored without an error, and the object keeps its old text.
    EXPECT_EQ(editObjectText(doc, ""), "");
    EXPECT_TRUE(doc.sameContent(before));
}

TEST(LabelEditing, CupTableColumns) {
    LabelDocument doc;
    // The four widths add up to the table's 1700, so the columns start at 1000, 1500, 1900 and
    // 2200 and the last one ends at 2700.
    LabelObject cup = obj("CUP1", kKindTable, 1000, 500, "Sup1|Sup2|Sup3|Sup3;cup|cup|cup|cup;");
    cup.width = 1700;
    cup.height = 480;
    cup.tableFormat = "500|400|300|500";
    doc.addObject(cup);
    LabelObject old = obj("CU61", kKindTable2, 0, 0, "a|b;");
    old.pens = "250|350";  // widths kept in the pen list
    doc.addObject(old);
    doc.addObject(obj("TXT1", kKindText, 1000, 500));
    struct Case {
        int x, y, previous, column;
    };
    // A column includes its left edge but not its right one: 1499 is in column 1 and 1500 in
    // column 2. The bottom edge at 980 still counts. Column 0 means no column was hit. For a
    // column being edited the range is 90 wider on both sides, so column 1 holds from 910 to 1589.
    const Case cases[] = {
        {1000, 500, 0, 1}, {1499, 980, 0, 1}, {1500, 600, 0, 2}, {1900, 600, 0, 3},
        {2699, 600, 0, 4}, {2700, 600, 0, 0}, {999, 600, 0, 0},  {1200, 981, 0, 0},
        {1550, 600, 1, 1},  // within 90 of the column being edited: it stays
        {1590, 600, 1, 2},  // 90 past its edge: the next column
        {909, 600, 1, 0},  {910, 600, 1, 1},  {1200, 600, 9, 1},  // no such column to keep
    };
    for (const Case& c : cases)
        EXPECT_EQ(tableColumnAt(doc, "CUP1", c.x, c.y, c.previous), c.column)
            << c.x << "," << c.y << " " << c.previous;
    EXPECT_EQ(tableColumnAt(doc, "TXT1", 1000, 500), 0);  // not a table
    // This table has no tableFormat, so its widths come from the pens: column 2 runs from 250 to
    // 600.
    EXPECT_EQ(tableColumnAt(doc, "CU61", 300, 0), 2);
    EXPECT_EQ(tableColumnRect(doc, "CUP1", 3), QRect(1900, 500, 300, 480));
    // A column that doesn't exist gives an empty rectangle.
    EXPECT_EQ(tableColumnRect(doc, "CUP1", 5), QRect());

    // Dragging column 3's box to start at 1800 with width 600 moves the table and widens it.
    doc.setChanged(false);
    // The table has to start 500 + 400 before column 3, at 1800 - 900 = 900. Its width becomes the
    // new sum, 500 + 400 + 600 + 500 = 2000, and the height stays 480.
    EXPECT_TRUE(resizeTableColumn(doc, "CUP1", 3, 1800, 450, 600));
    const LabelObject* t = doc.object("CUP1");
    EXPECT_EQ(t->tableFormat, "500|400|600|500");
    EXPECT_EQ(QPoint(t->x, t->y), QPoint(900, 450));
    EXPECT_EQ(t->width, 2000);
    EXPECT_EQ(tableColumnRect(doc, "CUP1", 3), QRect(1800, 450, 600, 480));
    EXPECT_TRUE(doc.isChanged());
    EXPECT_TRUE(resizeTableColumn(doc, "CU61", 1, 0, 0, 100));
    // Widths read from the pens are written back to tableFormat, including the column that didn't
    // change.
    EXPECT_EQ(doc.object("CU61")->tableFormat, "100|350");
    EXPECT_FALSE(resizeTableColumn(doc, "CUP1", 0, 0, 0, 100));
    EXPECT_FALSE(resizeTableColumn(doc, "TXT1", 1, 0, 0, 100));
}

TEST(LabelEditing, SaveWritesLabelAndBackupWithBordersOff) {
    QTemporaryDir dir;
    LabelDocument doc = sample();
    // Borders are switched on first, so that the "0" read back from the files can only come from
    // saving.
    applyBorderStyle(doc, true);
    ASSERT_TRUE(doc.isChanged());
    const QString path = dir.filePath("Door.LBL");
    EXPECT_EQ(saveDesignedLabel(doc, path, true), "");
    EXPECT_FALSE(doc.isChanged());
    EXPECT_EQ(doc.attribString("TXT1", "ObjectBorderStyle"), "1");  // the window keeps its borders
    // The backup's name is the full file name with .BAK added, and its borders are off as well.
    for (const QString& file : {path, path + ".BAK"}) {
        const LabelFileResult read = readLabelFile(file);
        ASSERT_TRUE(read.ok()) << file.toStdString();
        EXPECT_EQ(read.document.objectCount(), doc.objectCount());
        for (const LabelObject& o : read.document.objects())
            EXPECT_EQ(read.document.attribString(o.name, "ObjectBorderStyle"), "0")
                << o.name.toStdString();
    }
    // A save that cannot be written says why and leaves the label marked changed.
    doc.setObjectX("TXT1", 5);
    const QString error = saveDesignedLabel(doc, dir.filePath("missing/folder/Door.LBL"), true);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(error.contains("Door.LBL"));
    EXPECT_TRUE(doc.isChanged());
    // The close prompt's save writes no backup.
    EXPECT_EQ(saveDesignedLabel(doc, dir.filePath("Close.LBL"), false), "");
    EXPECT_FALSE(QFile::exists(dir.filePath("Close.LBL.BAK")));
}

TEST(LabelEditing, GridBoxesStoreInTheLabHolder) {
    LabelDocument doc = sample();
    EXPECT_EQ(setLabelGrid(doc, "15", "10"), "");
    EXPECT_EQ(labelGrid(doc), QPoint(15, 10));
    EXPECT_TRUE(doc.isChanged());
    // An empty box leaves its value alone: across stays 15 while down becomes 12.
    EXPECT_EQ(setLabelGrid(doc, "", "12"), "");
    EXPECT_EQ(labelGrid(doc), QPoint(15, 12));
    // The grid is stored among the other items of Lab, so a semicolon in a box could replace the
    // data set. The input is refused and DataSet keeps its value.
    EXPECT_FALSE(setLabelGrid(doc, "5;DataSet=X", "").isEmpty());
    EXPECT_EQ(doc.attribString("Lab", "DataSet"), "Custom CSV");
}

TEST(LabelEditing, MoveSelectionMovesOnlyTheSelected) {
    LabelDocument doc = sample();
    doc.selectObject("TXT1");
    doc.selectObject("BA61");
    // A move by nothing reports false and doesn't mark the label as changed.
    EXPECT_FALSE(moveSelection(doc, 0, 0));
    EXPECT_FALSE(doc.isChanged());
    EXPECT_TRUE(moveSelection(doc, 30, -50));
    EXPECT_EQ(QPoint(doc.object("TXT1")->x, doc.object("TXT1")->y), QPoint(130, 150));
    EXPECT_EQ(QPoint(doc.object("BA61")->x, doc.object("BA61")->y), QPoint(1030, 50));
    EXPECT_EQ(doc.object("CU61")->x, 3000);
    EXPECT_TRUE(doc.isChanged());
    // INT_MAX - 5 + 100 doesn't fit in an int, and signed overflow is undefined in C++, so the sum
    // has to be held at INT_MAX.
    doc.setObjectX("TXT1", INT_MAX - 5);
    moveSelection(doc, 100, 0);  // far off stays far off, without wrapping round
    EXPECT_EQ(doc.object("TXT1")->x, INT_MAX);
}

}  // namespace
}  // namespace varnook

namespace varnook {
namespace {

// Handles are numbered clockwise from the top-left corner: 0 is that corner, 1 the top edge, 3 the
// right, 4 the bottom-right corner, 5 the bottom, 6 the bottom-left corner and 7 the left.
TEST(ResizeHandles, EdgesMoveSnapAndStopAtTheOppositeEdge) {
    const QRect start(1000, 500, 2000, 400);
    const QPoint noGrid;
    const QPoint grid(20, 20);  // page 5760 x 1440: steps 288 and 72
    struct Case {
        int handle;
        QPoint delta;
        QPoint grid;
        QRect expected;
    };  // grid: divisions across and down, none here
    // The start rectangle spans 1000 to 3000 across and 500 to 900 down. An edge dragged past the
    // opposite one stops there with size 0 and doesn't turn the rectangle over: the left edge
    // would go to 4000 but stays at 3000.
    const Case cases[] = {
        {4, {100, 50}, noGrid, {1000, 500, 2100, 450}},   // bottom-right
        {0, {-100, -50}, noGrid, {900, 450, 2100, 450}},  // top-left
        {1, {500, 30}, noGrid, {1000, 530, 2000, 370}},   // top: x ignored
        {3, {0, 99}, noGrid, {1000, 500, 2000, 400}},     // right: y ignored, x unchanged
        {7, {3000, 0}, noGrid, {3000, 500, 0, 400}},      // left past the right edge stops there
        {5, {0, -900}, noGrid, {1000, 500, 2000, 0}},     // bottom past the top
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resizedRect(start, c.handle, c.delta, 5760, 1440, c.grid), c.expected)
            << c.handle;
    }
    // With the grid the moved edges land on grid lines (steps 288 and 72); the others stay.
    const QRect snapped = resizedRect(start, 4, {100, 50}, 5760, 1440, grid);
    EXPECT_EQ(snapped.topLeft(), QPoint(1000, 500));
    // The edge is computed as x plus width because QRect::right() gives one less than that.
    EXPECT_EQ(snapped.x() + snapped.width(), 3168);  // 3100: 220 past 2880, more than half a step
    EXPECT_EQ(snapped.y() + snapped.height(), 936);  // 950: 14 past 936
    const QRect left = resizedRect(start, 6, {-10, 10}, 5760, 1440, grid);
    EXPECT_EQ(left.x(), 864);  // 990: 126 past 864, under half a step
    EXPECT_EQ(left.x() + left.width(), 3000);
    EXPECT_EQ(left.y() + left.height(), 936);  // 910: 46 past 864, more than 36
}

// The same rounding as snapToGrid, for one coordinate. Without a usable step the value comes back
// unchanged.
TEST(ResizeHandles, SnapOfOneValue) {
    EXPECT_EQ(snapToGridLine(400, 5760, 20), 288);
    EXPECT_EQ(snapToGridLine(450, 5760, 20), 576);
    EXPECT_EQ(snapToGridLine(450, 5760, 0), 450);  // no grid
    EXPECT_EQ(snapToGridLine(450, 5760, -3), 450);
    EXPECT_EQ(snapToGridLine(450, 10, 1000), 450);  // a step under one twip
}

// Like obj, but with a chosen size, which may be negative for a shape drawn from right to left or
// from the bottom up.
LabelObject shape(const QString& name, int kind, int x, int y, int w, int h) {
    LabelObject o = obj(name, kind, x, y);
    o.width = w;
    o.height = h;
    return o;
}

// Frames, circles, ovals and lines are hit only near their drawn line, so a click inside them can
// reach what lies beneath. Texts and pictures are hit anywhere in their box.
TEST(ObjectHit, ShapesAreHitWhereTheyAreDrawn) {
    struct Case {
        const char* what;
        LabelObject object;
        QPoint point;
        bool hit;
    };
    const LabelObject frame = shape("GEORECTANGLE1", kKindRectangle, 1000, 1000, 2000, 1000);
    // The diameter is the shorter side, and the circle sits at the top of its box with its centre
    // at 1500, 1500. A point at 1500, 2500 is in the box but 500 away from the line.
    const LabelObject circle = shape("GEOCIRCLE1", kKindCircle, 1000, 1000, 1000, 2000);  // d 1000
    const LabelObject oval = shape("GEOOVAL1", kKindOval, 1000, 1000, 2000, 1000);
    // The line runs from corner to corner of its box, here from 1000, 1000 to 3000, 2000, so it
    // passes through 2000, 1500.
    const LabelObject line = shape("GEOHLINE1", kKindLine, 1000, 1000, 2000, 1000);  // a slope
    const LabelObject text = shape("TXT1", kKindText, 1000, 1000, 2000, 1000);
    const LabelObject picture = shape("BAR1", kKindPicture, 1000, 1000, 2000, 1000);
    // The middle is 20 from each edge, within the tolerance of 50, so a tiny frame can be picked
    // anywhere inside.
    const LabelObject tiny = shape("GEORECTANGLE2", kKindRectangle, 1000, 1000, 40, 40);
    // With negative sizes this covers the same area as the first frame, 1000 to 3000 across and
    // 1000 to 2000 down.
    const LabelObject flipped = shape("GEORECTANGLE3", kKindRectangle, 3000, 2000, -2000, -1000);
    const Case cases[] = {
        {"frame, left edge", frame, {1000, 1500}, true},
        {"frame, just inside the left edge", frame, {1040, 1500}, true},
        {"frame, middle", frame, {2000, 1500}, false},
        {"frame, bottom edge", frame, {2000, 2000}, true},
        {"frame, outside", frame, {900, 1500}, false},
        {"flipped frame, right edge", flipped, {3000, 1500}, true},
        {"flipped frame, middle", flipped, {2000, 1500}, false},
        {"tiny frame, middle", tiny, {1020, 1020}, true},
        {"circle, top", circle, {1500, 1000}, true},
        {"circle, centre", circle, {1500, 1500}, false},
        {"circle, box corner", circle, {1010, 1010}, false},
        {"circle, below it in its box", circle, {1500, 2500}, false},
        {"oval, right", oval, {3000, 1500}, true},
        {"oval, near the top", oval, {2000, 1030}, true},
        {"oval, centre", oval, {2000, 1500}, false},
        {"oval, box corner", oval, {1020, 1020}, false},
        {"line, on it", line, {2000, 1500}, true},
        {"line, near it", line, {2000, 1540}, true},
        {"line, beside it in its box", line, {2000, 1900}, false},
        {"text, middle", text, {2000, 1500}, true},
        {"text, outside", text, {3100, 1500}, false},
        {"picture, middle", picture, {2000, 1500}, true},
    };
    // The tolerance is 50 on either side of the drawn line: 1040 is 40 inside the frame's left
    // edge and hits, while 900 is 100 outside and misses.
    for (const Case& c : cases) EXPECT_EQ(objectHit(c.object, c.point, 50), c.hit) << c.what;
    LabelObject lab = text;
    // The settings object can't be hit, even at a point that hits a text with the same box.
    lab.kind = kKindAttributes;
    EXPECT_FALSE(objectHit(lab, {2000, 1500}, 50));
}

/// Lab, a text TXT1 inside a frame GEORECTANGLE1 drawn over it, and a circle beside them.
LabelDocument framedText() {
    LabelDocument doc;
    doc.setPageSize(5760, 2880);
    doc.addObject(obj("Lab", kKindAttributes, -1000, -1000, {}, "DataSet=Custom CSV;"));
    doc.addObject(shape("TXT1", kKindText, 500, 500, 1500, 300));
    doc.addObject(shape("GEORECTANGLE1", kKindRectangle, 100, 100, 5500, 2600));
    doc.addObject(shape("GEOCIRCLE1", kKindCircle, 3000, 500, 1000, 1000));
    doc.setChanged(false);
    return doc;
}

TEST(ObjectHit, ATextUnderAFrameIsFoundAndAltCyclesThroughWhatIsUnderThePoint) {
    const LabelDocument doc = framedText();
    // The frame comes later in the document and so lies on top, but its nearest edge is 550 away,
    // so the text is found.
    EXPECT_EQ(objectAt(doc, {1000, 650}, 40), "TXT1");
    EXPECT_EQ(objectAt(doc, {2500, 2000}, 40), "");  // inside the frame, nothing drawn
    EXPECT_EQ(objectAt(doc, {100, 650}, 40), "GEORECTANGLE1");
    // Where the text touches the frame's edge both are under the point, the frame on top.
    LabelDocument touching = doc;
    touching.setObjectX("TXT1", 100);
    const QPoint edge(110, 650);
    // The list runs from the topmost object down, the reverse of document order.
    EXPECT_EQ(objectsAt(touching, edge, 40), QStringList({"GEORECTANGLE1", "TXT1"}));
    EXPECT_EQ(nextObjectAt(touching, edge, 40, ""), "GEORECTANGLE1");
    EXPECT_EQ(nextObjectAt(touching, edge, 40, "GEORECTANGLE1"), "TXT1");
    EXPECT_EQ(nextObjectAt(touching, edge, 40, "TXT1"), "GEORECTANGLE1");
    // A current object that isn't under the point starts the cycle at the top again, just as an
    // empty name does.
    EXPECT_EQ(nextObjectAt(touching, edge, 40, "GEOCIRCLE1"), "GEORECTANGLE1");
    EXPECT_EQ(nextObjectAt(touching, {2500, 2000}, 40, "TXT1"), "");
}

TEST(ObjectHit, ABandMeetsWhatIsDrawnInIt) {
    const LabelDocument doc = framedText();
    const auto meets = [&](const QRect& band) {
        QStringList found;
        for (const LabelObject& o : doc.objects())
            if (objectMeets(o, band)) found << o.name;
        return found;
    };
    // The band covers 400 to 1200 across and 400 to 700 down. It reaches the text but none of the
    // frame's edges; the next band starts at 0 and crosses the left edge at 100.
    EXPECT_EQ(meets(QRect(400, 400, 800, 300)), QStringList{"TXT1"});  // inside the frame
    EXPECT_EQ(meets(QRect(0, 400, 800, 300)), QStringList({"TXT1", "GEORECTANGLE1"}));
    // The circle has its centre at 3500, 1000 and a radius of 500. The corners of this band are
    // about 141 from the centre, so the band lies wholly inside the line and doesn't touch it.
    EXPECT_EQ(meets(QRect(3400, 900, 200, 200)), QStringList{});              // inside the circle
    EXPECT_EQ(meets(QRect(3400, 400, 200, 200)), QStringList{"GEOCIRCLE1"});  // over its top
    LabelObject line = shape("GEOHLINE1", kKindLine, 1000, 1000, 2000, 1000);
    EXPECT_TRUE(objectMeets(line, QRect(1900, 1400, 200, 200)));
    // Between 1900 and 2100 across, the line lies between 1450 and 1550, above this band, although
    // the band is inside the line's box.
    EXPECT_FALSE(objectMeets(line, QRect(1900, 1700, 200, 200)));
}

TEST(ZOrder, FrontAndBackMoveTheSelectionAndKeepTheLabHolder) {
    LabelDocument doc = framedText();
    doc.addObject(shape("TXT2", kKindText, 500, 1000, 1500, 300));
    doc.setChanged(false);
    EXPECT_FALSE(bringToFront(doc));  // nothing selected
    doc.selectObject("GEOCIRCLE1");
    doc.selectObject("TXT1");
    EXPECT_TRUE(bringToFront(doc));
    // The moved objects keep their order among themselves: TXT1 was below the circle before and
    // still is, although the circle was selected first. The selection itself keeps the order of
    // picking.
    EXPECT_EQ(names(doc), QStringList({"Lab", "GEORECTANGLE1", "TXT2", "TXT1", "GEOCIRCLE1"}));
    EXPECT_EQ(doc.selection(), QStringList({"GEOCIRCLE1", "TXT1"}));
    EXPECT_TRUE(doc.isChanged());
    doc.setChanged(false);
    EXPECT_FALSE(bringToFront(doc));  // on top already
    EXPECT_FALSE(doc.isChanged());
    doc.selectObject("");
    doc.selectObject("TXT2");
    doc.selectObject("Lab");
    EXPECT_TRUE(sendToBack(doc));
    // Lab was selected too but stays first, so the back of the stack is the place right after it.
    EXPECT_EQ(names(doc), QStringList({"Lab", "TXT2", "GEORECTANGLE1", "TXT1", "GEOCIRCLE1"}));
    // The frame sent back no longer covers the text at its edge.
    doc.selectObject("");
    doc.setObjectX("TXT1", 100);
    doc.selectObject("GEORECTANGLE1");
    sendToBack(doc);
    EXPECT_EQ(objectAt(doc, {110, 650}, 40), "TXT1");
    // Delete and undo put the objects back in the new order.
    doc.selectObject("");
    doc.selectObject("TXT2");
    DeletedObjects deleted = deleteObjects(doc);
    undoDelete(doc, deleted);
    // TXT2 returns to its place between the frame and TXT1, so undo follows the order at the time
    // of deletion.
    EXPECT_EQ(names(doc), QStringList({"Lab", "GEORECTANGLE1", "TXT2", "TXT1", "GEOCIRCLE1"}));
    // The file keeps the order.
    QTemporaryDir dir;
    const QString path = dir.filePath("ORDER.LBL");
    ASSERT_EQ(saveDesignedLabel(doc, path, false), "");
    const LabelFileResult read = readLabelFile(path);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(names(read.document), names(doc));
}

}  // namespace
}  // namespace varnook
