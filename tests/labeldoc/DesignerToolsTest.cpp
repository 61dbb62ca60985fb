/*
 * Checks the designer's helpers that need no window: the toolbar style worked out from a
 * selection, the enabled state of popup and toolbar tools, and the zoom and window-size
 * arithmetic. sample() builds one label in memory, and table-driven cases select objects in it and
 * compare the plain values the helpers return. The selection lives in the document, so each case
 * starts from a fresh sample(), while the CurrentFont passed to selectionStyle carries the font
 * name and size from one call to the next.
 */
#include <gtest/gtest.h>

#include <climits>

#include "labeldoc/DesignerTools.h"

namespace varnook {
namespace {

LabelObject obj(const QString& name, const QString& attributes) {
    LabelObject o;
    o.name = name;
    // Every object gets the text kind, BAR1, CUP1 and GRP1 included, so the popup cases below can
    // tell them apart only by name or attributes.
    o.kind = kKindText;
    o.attributes = attributes;
    return o;
}

LabelDocument sample() {
    // TXT1 and TXT2 share size 12 but not the font, TXT1 and DAT1 share Arial but not the size,
    // and BAR1 has no font attributes, which gives the style cases their matches and conflicts.
    LabelDocument doc;
    doc.addObject(obj("TXT1",
                      "FontName=15;ObjectFontName=\"Arial\";FontSize=12;FontBold=1;FontItalic=0;"
                      "FontUnderline=1;ObjectAlign=2;;Text=a"));
    doc.addObject(
        obj("TXT2", "FontName=15;ObjectFontName=\"Courier New\";FontSize=12;FontBold=0;;Text=b"));
    doc.addObject(
        obj("DAT1", "FontName=15;ObjectFontName=\"Arial\";FontSize=9;ObjectAlign=1;;Text=c"));
    doc.addObject(obj("BAR1", "BarType=8;"));
    doc.addObject(obj("GRP1", "OBJ1=TXT9;"));
    doc.addObject(obj("CUP1", "ObjectBorderStyle=1"));
    doc.addObject(obj("PDF1", ""));
    // The flag is cleared last so that isChanged() later shows only what selectionStyle did.
    doc.setChanged(false);
    return doc;
}

TEST(DesignerTools, ToolbarFollowsTheSelection) {
    struct Case {
        QStringList selected;
        const char *font, *size;
        bool bold, underline, left, center, right;
    };
    // A name or size that differs goes blank, while bold, underline and alignment come from the
    // object selected first: BAR1 then TXT1 shows bold off and left, although TXT1 is bold and
    // right-aligned.
    const Case cases[] = {
        {{"TXT1"}, "Arial", "12", true, true, false, false, true},
        {{"DAT1"}, "Arial", "9", false, false, false, true, false},
        {{"TXT1", "TXT2"}, "", "12", true, true, false, false, true},     // fonts differ
        {{"TXT1", "DAT1"}, "Arial", "", true, true, false, false, true},  // sizes differ
        {{"BAR1"}, "", "10", false, false, true, false, false},           // no size: the box's
        {{"BAR1", "TXT1"}, "", "", false, false, true, false, false},
    };
    ToolbarStyle toolbar;
    toolbar.fontName = "";
    for (const Case& c : cases) {
        LabelDocument doc = sample();
        for (const QString& name : c.selected) doc.selectObject(name);
        const LabelDocument before = doc;
        CurrentFont current;
        const ToolbarStyle shown = selectionStyle(doc, toolbar, current);
        const QString label = c.selected.join(',');
        EXPECT_EQ(shown.fontName, c.font) << label.toStdString();
        EXPECT_EQ(shown.fontSize, c.size) << label.toStdString();
        EXPECT_EQ(shown.bold, c.bold) << label.toStdString();
        EXPECT_EQ(shown.underline, c.underline) << label.toStdString();
        EXPECT_EQ(shown.alignLeft, c.left) << label.toStdString();
        EXPECT_EQ(shown.alignCenter, c.center) << label.toStdString();
        EXPECT_EQ(shown.alignRight, c.right) << label.toStdString();
        EXPECT_TRUE(doc.sameContent(before));
        EXPECT_FALSE(doc.isChanged());
    }
    // Nothing selected: the boxes set the current font, or show it when empty or 0.
    LabelDocument doc = sample();
    // One CurrentFont serves both calls: the first stores Verdana and 14 in it, and the second,
    // given an empty name and size 0, gets them back.
    CurrentFont current;
    ToolbarStyle boxes;
    boxes.fontName = "Verdana";
    boxes.fontSize = "14";
    selectionStyle(doc, boxes, current);
    EXPECT_EQ(current.name, "Verdana");
    EXPECT_EQ(current.size, "14");
    boxes.fontName = "";
    boxes.fontSize = "0";
    const ToolbarStyle shown = selectionStyle(doc, boxes, current);
    EXPECT_EQ(shown.fontName, "Verdana");
    EXPECT_EQ(shown.fontSize, "14");
}

TEST(DesignerTools, PopupMenuTools) {
    struct Case {
        QStringList selected;
        bool deletionMade;
        // ModifyBarcode, EditText, ResizeCups, UnGroup, Group, UndoDelete, Delete
        std::array<bool, 7> enabled;
    };
    // Group needs several objects with no group among them and UnGroup a single group, so TXT1
    // with GRP1 enables Delete alone. Undo Delete needs no selection, just a deletion made before.
    const Case cases[] = {
        {{}, false, {false, false, false, false, false, false, false}},
        {{}, true, {false, false, false, false, false, true, false}},
        {{"BAR1"}, false, {true, false, false, false, false, false, true}},
        {{"PDF1"}, false, {true, false, false, false, false, false, true}},
        {{"TXT1"}, false, {false, true, false, false, false, false, true}},
        {{"CUP1"}, false, {false, false, true, false, false, false, true}},
        {{"GRP1"}, false, {false, false, false, true, false, false, true}},
        {{"TXT1", "DAT1"}, false, {false, false, false, false, true, false, true}},
        {{"TXT1", "GRP1"}, false, {false, false, false, false, false, false, true}},
    };
    for (const Case& c : cases) {
        LabelDocument doc = sample();
        for (const QString& name : c.selected) doc.selectObject(name);
        const QList<ToolState> states = popupToolStates(doc, c.deletionMade);
        ASSERT_EQ(states.size(), 7);
        EXPECT_EQ(states[0].toolId, "ID_ModifyBarcode");
        EXPECT_EQ(states[6].toolId, "ID_Delete");
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(states[i].enabled, c.enabled[static_cast<size_t>(i)])
                << c.selected.join(',').toStdString() << " " << states[i].toolId.toStdString();
    }
}

TEST(DesignerTools, ToolsByDataType) {
    // A misspelt or dropped id is reported as a failure, as the returned false alone would let an
    // EXPECT_FALSE pass.
    const auto enabled = [](bool on, const QString& type, const char* tool) {
        for (const ToolState& s : designerToolStates(on, type))
            if (s.toolId == tool) return s.enabled;
        ADD_FAILURE() << tool;
        return false;
    };
    EXPECT_TRUE(enabled(true, "Custom CSV", "ID_Field"));
    EXPECT_TRUE(enabled(true, "PXOut", "ID_Field"));
    EXPECT_FALSE(enabled(true, "Orvalis", "ID_Field"));
    EXPECT_TRUE(enabled(true, "Orvalis", "ID_BCode"));
    for (const char* tool : {"ID_Data", "ID_BCode", "ID_Icon", "ID_Bitmap", "ID_Cups", "ID_MacFld"})
        EXPECT_FALSE(enabled(true, "Non Data Labels", tool)) << tool;
    for (const char* tool :
         {"ID_BCode6", "ID_Icon6", "ID_Bitmap6", "ID_Cups6", "ID_Text", "ID_Save", "ID_SaveAs"})
        EXPECT_TRUE(enabled(true, "Non Data Labels", tool)) << tool;
    for (const ToolState& s : designerToolStates(false, "Custom CSV"))
        EXPECT_FALSE(s.enabled) << s.toolId.toStdString();
    EXPECT_EQ(designerToolStates(true, "Orvalis").size(), 36);
    EXPECT_FALSE(dataPanelShown(true, "Non Data Labels"));
    EXPECT_TRUE(dataPanelShown(true, "Marlovex"));
    EXPECT_FALSE(dataPanelShown(false, "Marlovex"));
}

// The window size is worked out in whole numbers. For the first label 9/10 of 1000 x 600 is 900 x
// 540, less the frame 890 x 510; the page with both margins is 6240 x 1920, so the height is 890 *
// 1920 / 6240 = 273 plus 30. Turned upright, 510 bounds it and the width is 156 plus 10.
TEST(DesignerTools, ZoomStepsAndWindowHeight) {
    const int percents[] = {0, 20, 40, 60, 80, 100, 150, 200, 400, 0};
    for (int step = 0; step <= 9; ++step) EXPECT_EQ(zoomPercent(step), percents[step]) << step;
    EXPECT_EQ(nextZoomStep(0), 1);
    EXPECT_EQ(nextZoomStep(3), 4);
    EXPECT_EQ(nextZoomStep(5), 6);
    EXPECT_EQ(nextZoomStep(8), 1);
    EXPECT_EQ(nextZoomStep(9), 1);
    // A 4 x 1 inch label (margin 240) in a 1000 x 600 area: as wide as 9/10 of it allows.
    EXPECT_EQ(labelWindowSize(5760, 1440, 240, {1000, 600}, {10, 30}),
              QSize(900, 30 + 890 * 1920 / 6240));
    // A tall label is bounded by the height.
    EXPECT_EQ(labelWindowSize(1440, 5760, 240, {1000, 600}, {10, 30}),
              QSize(10 + 510 * 1920 / 6240, 540));
    EXPECT_EQ(labelWindowSize(0, 1440, 240, {1000, 600}, {10, 30}), QSize(500, 300));
    EXPECT_EQ(labelWindowHeight(5760, 1440, 8000, 3000), 2400);
    EXPECT_EQ(labelWindowHeight(0, 1440, 8000, 3000), 3000);  // no page width: no division
    // The product of 4 * 10^18 fits 64 bits but not the int result, which is held at INT_MAX.
    EXPECT_EQ(labelWindowHeight(1, 2'000'000'000, 2'000'000'000, 3000), INT_MAX);
}

}  // namespace
}  // namespace varnook
