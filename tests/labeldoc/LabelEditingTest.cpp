#include <gtest/gtest.h>

#include "labeldoc/LabelEditing.h"

namespace varnook {
namespace {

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

QStringList names(const LabelDocument& doc) {
    QStringList list;
    for (const LabelObject& o : doc.objects()) list << o.name;
    return list;
}

/// Lab, TXT1, a group GRP1 of DAT1 and TXT2 (off the label), BA61, CU61.
LabelDocument sample() {
    LabelDocument doc;
    doc.setPageSize(5760, 1440);
    doc.addObject(obj("Lab", kKindAttributes, -1000, -1000, {}, "DataSet=Custom CSV;GridHorz=20;GridVert=20;"));
    doc.addObject(obj("TXT1", kKindText, 100, 200, "Hello", "FontSize=10;Text=Hello"));
    doc.addObject(obj("DAT1", kKindText, -10000, -10000, "Part", "FldNumb= 1;X=200;Y=300;"));
    doc.addObject(obj("TXT2", kKindText, -10000, -10000, "Door", "X=900;Y=300;"));
    doc.addObject(obj("GRP1", kKindText, 200, 300, "PartDoor", "OBJ1=DAT1;OBJ2=TXT2;;Text=PartDoor"));
    doc.addObject(obj("BA61", kKindPicture, 1000, 100, {}, "BarType=8;"));
    doc.addObject(obj("CU61", kKindTable, 3000, 100, "Sup1|Sup2|Sup3|Sup3;cup|cup|cup|cup;"));
    doc.setChanged(false);
    return doc;
}

TEST(LabelEditing, PasteNamesFromTheObjectCountAndKeepsBottomFaceCodes) {
    struct Case {
        const char* copied;
        const char* pastedName;
    };
    // Seven objects: numbers are tried from 8 up.
    const Case cases[] = {
        {"TXT1", "TXT8"}, {"BA61", "BA68"}, {"CU61", "CU68"},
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
    six.addObject(obj("TXT8", kKindText, 0, 0));
    six.removeObject("TXT8");
    six.selectObject("TXT4");
    six.selectObject("GEOCIRCLE2");
    const LabelClipboard clip = copyObjects(six);
    EXPECT_EQ(pasteObjects(six, clip), QStringList({"TXT7", "GEOCIRCLE8"}));
}

TEST(LabelEditing, CopiedGroupPastesWithItsOwnMembers) {
    LabelDocument doc = sample();
    doc.selectObject("GRP1");
    const LabelClipboard clip = copyObjects(doc);
    ASSERT_EQ(clip.entries.size(), 3u);
    // Paste into another label: the members are recognised by what was copied, not by "X".
    LabelDocument other;
    other.setPageSize(5760, 1440);
    other.addObject(obj("Lab", kKindAttributes, -1000, -1000));
    other.addObject(obj("TXT2", kKindText, 50, 50, "Mine", "X=7;"));
    const QStringList pasted = pasteObjects(other, clip);
    ASSERT_EQ(pasted, QStringList({"GRP3", "DAT4", "TXT5"}));
    EXPECT_EQ(groupMembers(other, "GRP3"), QStringList({"DAT4", "TXT5"}));
    for (const char* member : {"DAT4", "TXT5"}) {
        EXPECT_EQ(other.object(member)->x, -10000);
        EXPECT_EQ(other.object(member)->y, -10000);
    }
    EXPECT_EQ(other.attribString("DAT4", "X"), "200");  // the place it returns to on ungroup
    EXPECT_EQ(QPoint(other.object("GRP3")->x, other.object("GRP3")->y), QPoint(344, 444));
    EXPECT_EQ(other.selection(), QStringList{"GRP3"});
    EXPECT_EQ(other.object("TXT2")->data, "Mine");  // the unrelated TXT2 is untouched

    // A copied object that merely carries an "X" value is not taken for a member.
    LabelDocument again = sample();
    again.selectObject("TXT2");
    const QStringList loose = pasteObjects(again, copyObjects(again));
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
    EXPECT_EQ(deleted.entries.size(), 4u);
    undoDelete(doc, deleted);
    EXPECT_TRUE(deleted.isEmpty());
    EXPECT_EQ(names(doc), before);
    EXPECT_TRUE(doc.sameContent(original));
}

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
    EXPECT_EQ(pasteObjects(doc, clip), QStringList{"TXT7"});
    // Nothing selected: nothing copied, nothing deleted.
    doc.selectObject(QString());
    EXPECT_TRUE(copyObjects(doc).isEmpty());
    EXPECT_TRUE(deleteObjects(doc).isEmpty());
}

}  // namespace
}  // namespace varnook
