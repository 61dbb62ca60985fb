/*
 * Checks how the strings typed for a label sheet turn into label places, messages, stored layouts
 * and label attributes. Most tests hand a set of field strings to the preview, the field check,
 * the settings slots or a label document and compare what comes out. Distances use three scales:
 * inches in the fields, 360 units to the inch for label places, and 1440 to the inch for a label's
 * own page. A refusal is tested partly by what stays the same, so the label or the settings file
 * is captured before the call and compared after it.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "base/Settings.h"
#include "labeldoc/LabelSettings.h"
#include "labeldoc/NewLabel.h"
#include "labeldoc/PageLayout.h"

namespace varnook {
namespace {

// Heights come before widths, and a swapped pair still compiles. vSpace is the gap between columns
// and hSpace the gap between rows, as the messages expected for negative values show.
PageLayoutFields fields(const char* pageH, const char* pageW, const char* labH, const char* labW,
                        const char* top, const char* left, const char* vSpace, const char* hSpace) {
    PageLayoutFields f;
    f.pageHeight = pageH;
    f.pageWidth = pageW;
    f.labHeight = labH;
    f.labWidth = labW;
    f.top = top;
    f.left = left;
    f.vSpace = vSpace;
    f.hSpace = hSpace;
    return f;
}

// The members must keep this order, because file takes its path from home and settings is built on
// file.
struct Ini {
    test::TempHome home;
    ProfileFile file{home.file("QUORLB.INI")};
    Settings settings{file};
    QByteArray text() const { return home.read("QUORLB.INI"); }
};

// The count is rows times columns, held to the 96 places there are. Three columns of 2.625 inch
// labels end at 0.1875 + 3 * 2.625 + 2 * 0.125 = 8.3125 inches, inside 8.5. The preview still
// counts 1 for a label taller than its sheet.
TEST(PageLayout, PreviewCountsLabelsPerPage) {
    struct Case {
        PageLayoutFields f;
        int perPage;
        const char* caption;
    } cases[] = {
        // Two columns of ten; the third would need 12.25 inches.
        {fields("11.0", "8.5", "1.000", "4.000", "0.500", "0.250", "0.000", "0.000"), 20,
         "Labels Per Page"},
        // Three columns of ten 2.625 x 1 labels with 0.125 between columns.
        {fields("11", "8.5", "1", "2.625", "0.5", "0.1875", "0.125", "0"), 30, "Labels Per Page"},
        // A label as wide as the sheet: one column.
        {fields("11", "8.5", "1", "8.5", "0.5", "0", "0", "0"), 10, "Labels Per Page"},
        // A label taller than the sheet leaves only the first place.
        {fields("2", "8.5", "3", "4.5", "0", "0", "0", "0"), 1, "Label Per Page"},
        // Small labels: every one of the 96 places fits, and the count says so.
        {fields("11", "8.5", "0.5", "1", "0", "0", "0", "0"), 96, "Labels Per Page"},
    };
    for (const Case& c : cases) {
        const PagePreview p = pagePreview(c.f);
        EXPECT_EQ(p.labelsPerPage, c.perPage) << c.f.labWidth.toStdString();
        EXPECT_EQ(static_cast<int>(p.labels.size()), c.perPage);
        EXPECT_EQ(labelsPerPageCaption(p.labelsPerPage), c.caption);
    }
}

// The picture and the printed sheet must put a label in the same place, or a layout that looks
// right would print elsewhere.
TEST(PageLayout, PreviewPlacesAreTheLabelPositionsOfAnOpenedLabel) {
    const PageLayoutFields f = fields("11", "8.5", "1", "4", "0.5", "0.25", "0.2", "0.1");
    const PagePreview p = pagePreview(f);
    EXPECT_EQ(p.page, QRect(kPagePictureLeft, kPagePictureTop, 3060, 3960));
    // Nine rows of 360 + 36 units fit, so eleven labels reach into the second column and the loop
    // below compares a column change too.
    ASSERT_GE(p.labels.size(), 11u);
    // The picture corner, plus the margin (0.25 * 360 = 90 across, 0.5 * 360 = 180 down), plus a
    // fixed 10 units.
    EXPECT_EQ(p.labels[0], QRect(2235 + 90 + 10, 1845 + 180 + 10, 1440, 360));
    // The row gap is hSpace, 0.1 * 360 = 36. The 0.2 in vSpace would give 72, so mixed-up gaps
    // fail here.
    EXPECT_EQ(p.labels[1].top(), 1845 + 180 + 10 + 360 + 36);

    // The same sheet applied to a label and read back as printing reads it.
    LabelDocument label = newLabelDocument("Custom CSV", fallbackPageLayout());
    ASSERT_EQ(applyPageLayout(label, f), "");
    const LabelSettings s = readLabelSettings(label);
    EXPECT_EQ(s.labelsPerPage, p.labelsPerPage);
    for (size_t i = 0; i < p.labels.size(); ++i) {
        EXPECT_EQ(s.positions[i].top, p.labels[i].top()) << i;
        EXPECT_EQ(s.positions[i].left, p.labels[i].left()) << i;
    }
}

TEST(PageLayout, NumbersTakeThePointWhateverTheLocale) {
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(inchValue("1.25"), 1.25);
    // Blanks around the number are ignored and digits may be missing on one side of the point. A
    // negative number is still parsed; refusing it is left to pageLayoutProblem, which can name
    // the field.
    EXPECT_EQ(inchValue(" .5 "), 0.5);
    EXPECT_EQ(inchValue("2."), 2.0);
    EXPECT_EQ(inchValue("1,25"), std::nullopt);
    EXPECT_EQ(inchValue(""), std::nullopt);
    EXPECT_EQ(inchValue("abc"), std::nullopt);
    EXPECT_EQ(inchValue("-0.5"), -0.5);
    // The default locale belongs to the whole process; left German, it would reach the tests that
    // run later.
    QLocale::setDefault(QLocale::c());

    // An empty problem means the fields are accepted. 1e9 is refused as no number, while 500 is
    // read as one and meets the 100 inch limit. Sums in the messages carry no trailing zeros: 0.25
    // + 8.5 gives 8.75, and 0 + 9 gives plain 9.
    struct Case {
        PageLayoutFields f;
        const char* problem;
    } cases[] = {
        {fields("11", "8.5", "1", "4", "0.5", "0.25", "0", "0"), ""},
        {fields("0", "8.5", "1", "4", "0.5", "0.25", "0", "0"), "Page Height must be more than 0."},
        {fields("11", "8.5", "0", "4", "0.5", "0.25", "0", "0"),
         "Label Height must be more than 0."},
        {fields("11", "8.5", "1", "-4", "0.5", "0.25", "0", "0"),
         "Label Width must be more than 0."},
        {fields("11", "8.5", "1", "4", "-0.5", "0.25", "0", "0"), "Top Margin cannot be negative."},
        {fields("11", "8.5", "1", "4", "0.5", "0.25", "0", "-1"),
         "Space Between Rows cannot be negative."},
        {fields("11", "8.5", "1", "4", "0.5", "0.25", "-0.1", "0"),
         "Space Between Columns cannot be negative."},
        // The first label must lie on the sheet: exactly to the edge fits, past it does not.
        {fields("11", "8.5", "1", "8.25", "0.5", "0.25", "0", "0"), ""},
        {fields("11", "8.5", "1", "4.25", "0", "4.25", "0", "0"), ""},
        {fields("11", "8.5", "1", "8.5", "0.5", "0.25", "0", "0"),
         "The labels run off the sheet: Left Margin and Label Width make 8.75 in, more than the "
         "Page Width of 8.5 in."},
        {fields("11", "8.5", "1", "9", "0.5", "0", "0", "0"),
         "The labels run off the sheet: Left Margin and Label Width make 9 in, more than the "
         "Page Width of 8.5 in."},
        {fields("2", "8.5", "1.5", "4", "0.75", "0", "0", "0"),
         "The labels run off the sheet: Top Margin and Label Height make 2.25 in, more than the "
         "Page Height of 2 in."},
        {fields("11", "8,5", "1", "4", "0.5", "0.25", "0", "0"),
         "Page Width must be a number of inches, such as 1.25."},
        {fields("11", "8.5", "1", "4", "0.5", "", "0", "0"),
         "Left Margin must be a number of inches, such as 1.25."},
        {fields("1e9", "8.5", "1", "4", "0.5", "0.25", "0", "0"),
         "Page Height must be a number of inches, such as 1.25."},
        {fields("500", "8.5", "1", "4", "0.5", "0.25", "0", "0"),
         "Page Height must be 100 inches or less."},
    };
    for (const Case& c : cases) EXPECT_EQ(pageLayoutProblem(c.f), c.problem);
}

// Only a width above zero is held, so 0.5 is raised to 1 but 0 is not. Both limits belong to the
// range.
TEST(PageLayout, LabelWidthIsHeldBetweenOneAndEightAndAHalf) {
    EXPECT_EQ(clampLabelWidth("0.5"), "1");
    EXPECT_EQ(clampLabelWidth("9"), "8.5");
    EXPECT_EQ(clampLabelWidth("2.625"), "2.625");
    EXPECT_EQ(clampLabelWidth("8.5"), "8.5");
    // What is no width is left as typed for the field check to refuse, never made 1.
    EXPECT_EQ(clampLabelWidth("-1"), "-1");
    EXPECT_EQ(clampLabelWidth("0"), "0");
    EXPECT_EQ(clampLabelWidth(""), "");
    EXPECT_EQ(clampLabelWidth("."), ".");
}

// A slot with an empty name differs from one with no name key: the first is skipped when names are
// listed, the second ends the list. The steps build on the file content left by the earlier ones,
// so their order matters.
TEST(PageLayout, NamedLayoutSlots) {
    Ini ini;
    ini.file.write("PageLayout", "Page1_Name", "Avery");
    ini.file.write("PageLayout", "Page1_Width", "2.625");
    ini.file.write("PageLayout", "Page1_Height", " 1");
    ini.file.write("PageLayout", "Page2_Name", "");
    ini.file.write("PageLayout", "Page3_Name", "Wide");
    ini.file.write("PageLayout", "Page3_Width", "8");
    ini.file.write("PageLayout", "Page5_Name", "Beyond the first absent slot");
    EXPECT_EQ(pageLayoutNames(ini.settings), QStringList({"Avery", "Wide"}));

    const std::optional<PageLayoutFields> avery = namedPageLayout(ini.settings, "AVERY");
    ASSERT_TRUE(avery);
    EXPECT_EQ(avery->labWidth, "2.625");
    EXPECT_EQ(avery->labHeight, "1");  // written back as a plain number
    EXPECT_EQ(avery->top, "0");
    // Lookup stops at the same gap as the listing, though slot 5 is in the file.
    EXPECT_FALSE(namedPageLayout(ini.settings, "Beyond the first absent slot"));

    // Save as...: the emptied slot 2 is reused; a listed name or an empty one writes nothing.
    const PageLayoutFields f = fields("11", "8.5", "1.5", "3", "0.5", "0.25", "0.1", "0.2");
    const QByteArray before = ini.text();
    EXPECT_EQ(saveNamedPageLayout(ini.settings, pageLayoutNames(ini.settings), "  ", f).outcome,
              SaveLayoutResult::Empty);
    const SaveLayoutResult exists =
        saveNamedPageLayout(ini.settings, pageLayoutNames(ini.settings), "wide", f);
    EXPECT_EQ(exists.outcome, SaveLayoutResult::Exists);
    EXPECT_EQ(exists.name, "Wide");  // as stored, for the question
    EXPECT_EQ(exists.slot, 3);
    // Listed but in no slot (the settings changed under the window): also asked about.
    const SaveLayoutResult listedOnly =
        saveNamedPageLayout(ini.settings, {"Avery", "Gone"}, "GONE", f);
    EXPECT_EQ(listedOnly.outcome, SaveLayoutResult::Exists);
    EXPECT_EQ(listedOnly.name, "Gone");
    // 0 means that no slot holds the name; slots are numbered from 1.
    EXPECT_EQ(listedOnly.slot, 0);
    EXPECT_EQ(ini.text(), before);
    // The name is trimmed before it is stored, and the emptied slot 2 is preferred to the absent
    // slot 4.
    const SaveLayoutResult saved =
        saveNamedPageLayout(ini.settings, pageLayoutNames(ini.settings), " Tall ", f);
    EXPECT_EQ(saved.outcome, SaveLayoutResult::Saved);
    EXPECT_EQ(saved.slot, 2);
    EXPECT_EQ(ini.file.read("PageLayout", "Page2_Name"), "Tall");
    EXPECT_EQ(ini.file.read("PageLayout", "Page2_Height"), "1.5");
    EXPECT_EQ(ini.file.read("PageLayout", "Page2_VSpace"), "0.1");
    EXPECT_EQ(ini.file.read("PageLayout", "Page2_HSpace"), "0.2");
    EXPECT_EQ(ini.file.read("PageLayout", "Page2_PageWidth"), "8.5");
    EXPECT_EQ(pageLayoutNames(ini.settings), QStringList({"Avery", "Tall", "Wide"}));
    // With no empty slot the first absent one is used.
    EXPECT_EQ(saveNamedPageLayout(ini.settings, pageLayoutNames(ini.settings), "Fourth", f).slot,
              4);

    // Replacing writes every value over the slot of that name and keeps its spelling.
    const PageLayoutFields wider = fields("14", "8.5", "2", "7", "0.25", "0.5", "0", "0.125");
    EXPECT_EQ(replaceNamedPageLayout(ini.settings, "Wide", wider), 3);
    // The result carries the spelling asked for, while the file keeps its own.
    EXPECT_EQ(namedPageLayout(ini.settings, "wide"),
              std::optional(
                  PageLayoutFields{"wide", "14", "8.5", "2", "7", "0.25", "0.5", "0", "0.125"}));
    EXPECT_EQ(ini.file.read("PageLayout", "Page3_Name"), "Wide");
    EXPECT_EQ(pageLayoutNames(ini.settings),
              QStringList({"Avery", "Tall", "Wide", "Fourth", "Beyond the first absent slot"}));
    ini.file.write("PageLayout", "Page3_Width", "8");

    // StoreLayoutField: one key into the slot named like the layout, nothing for unknown names.
    PageLayoutFields edited = f;
    edited.top = "0.75";
    // Index 4 selects the Top value here. The width in edited is 3, so the 8 still found in the
    // slot shows that no other field was written along with it.
    storeLayoutField(ini.settings, 4, 0, "WIDE", edited);
    EXPECT_EQ(ini.file.read("PageLayout", "Page3_Top"), "0.75");
    EXPECT_EQ(ini.file.read("PageLayout", "Page3_Width"), "8");
    const QByteArray stored = ini.text();
    storeLayoutField(ini.settings, 4, 0, "Nowhere", edited);
    storeLayoutField(ini.settings, 10, 3, "Wide", edited);
    EXPECT_EQ(ini.text(), stored);

    // Remove: every slot of the name loses its name, its values stay.
    ini.file.write("PageLayout", "Page4_Name", "avery");
    removeNamedPageLayout(ini.settings, "Avery");
    // The name key is emptied and not deleted: without Page1_Name the listing would end at slot 1
    // and hide the layouts behind it.
    EXPECT_EQ(ini.file.read("PageLayout", "Page1_Name"), "");
    EXPECT_EQ(ini.file.read("PageLayout", "Page4_Name"), "");
    EXPECT_EQ(ini.file.read("PageLayout", "Page1_Width"), "2.625");
    // Slot 4 now closes the gap before slot 5.
    EXPECT_EQ(pageLayoutNames(ini.settings),
              QStringList({"Tall", "Wide", "Beyond the first absent slot"}));
}

// Apply stores the typed strings unchanged, so 4.000 stays 4.000, and adds values worked out from
// them, such as the page width of 4 * 1440 = 5760.
TEST(PageLayout, ApplyWritesTheLabelsLayoutAndPage) {
    LabelDocument label = newLabelDocument("Custom CSV", fallbackPageLayout());
    PageLayoutFields f = fields("11.0", "8.5", "0.75", "4.000", "0.500", "0.250", "0.000", "0.000");
    f.name = "Shelf";
    ASSERT_EQ(applyPageLayout(label, f), "");
    EXPECT_TRUE(label.isChanged());
    EXPECT_EQ(label.pageWidth(), 5760);
    EXPECT_EQ(label.pageHeight(), 1440);  // under an inch high: a page of one inch
    // 26 is two columns of 13. By the typed numbers a fourteenth row would end exactly at 0.5 + 14
    // * 0.75 = 11 inches, but the fixed 10 units carry it past the edge.
    const char* expected[][2] = {
        {"PLoName", "Shelf"},   {"PLoLabWidth", "4.000"}, {"PLoLabHeight", "0.75"},
        {"PLoTop", "0.500"},    {"PLoLeft", "0.250"},     {"PLoVSpace", "0.000"},
        {"PLoHSpace", "0.000"}, {"PLoHeight", "11.0"},    {"PLoWidth", "8.5"},
        {"LabPerPage", "26"},   {"Shape1Top", "1845"},    {"Shape1Left", "2235"}};
    for (const auto& [key, value] : expected)
        EXPECT_EQ(label.attribString("Lab", key), value) << key;

    f.labHeight = "1.5";
    ASSERT_EQ(applyPageLayout(label, f), "");
    EXPECT_EQ(label.pageHeight(), 2160);

    // Refused: the label stays as it was.
    label.setChanged(false);
    const LabelDocument before = label;
    f.labHeight = "0";
    EXPECT_EQ(applyPageLayout(label, f), "Label Height must be more than 0.");
    f.labHeight = "1";
    // Attributes are key=value pairs ended by semicolons, so this name would add a second PLoTop
    // to the label.
    f.name = "a;PLoTop=9";
    EXPECT_NE(applyPageLayout(label, f), "");
    EXPECT_TRUE(label.sameContent(before));
    EXPECT_FALSE(label.isChanged());

    // Get Layout reads back what Apply wrote.
    f.name = "Shelf";
    f.labHeight = "1.5";
    applyPageLayout(label, f);
    EXPECT_EQ(pageLayoutFromLabel(label), f);
}

// A key found in the label replaces the field in current, and the others keep what current held:
// the labWidth set here, and pageHeight from the defaults of PageLayoutFields.
TEST(PageLayout, GetLayoutKeepsFieldsTheLabelLacks) {
    LabelDocument label;
    label.addObject(
        {"Lab", kKindAttributes, -1000, -1000, 0, 0, {}, {}, {}, "PLoName=Old;PLoTop=0.3;"});
    PageLayoutFields current;
    current.labWidth = "2";
    const PageLayoutFields got = pageLayoutFromLabel(label, current);
    EXPECT_EQ(got.name, "Old");
    EXPECT_EQ(got.top, "0.3");
    EXPECT_EQ(got.labWidth, "2");
    EXPECT_EQ(got.pageHeight, "11.0");
}

// Follows the default through the settings and on into a new label. The page sizes are 0.75 * 1440
// = 1080 and 2.625 * 1440 = 3780.
TEST(PageLayout, MakeDefaultWritesTheNewLabelPage) {
    Ini ini;
    PageLayoutFields f = fields("11", "8.5", "0.75", "2.625", "0.5", "0.1875", "0.125", "0");
    f.name = "Small";
    ASSERT_EQ(makeDefaultPageLayout(ini.settings, f), "");
    const PageLayoutDefault d = ini.settings.pageLayoutDefault();
    EXPECT_EQ(d.name, "Small");
    EXPECT_EQ(d.labWidth, "2.625");
    EXPECT_EQ(d.labHeight, "0.75");
    EXPECT_EQ(d.vSpace, "0.125");
    EXPECT_EQ(d.height, "11");
    EXPECT_EQ(d.labPerPage, QString::number(pagePreview(f).labelsPerPage));
    EXPECT_EQ(d.shape1Top, "1845");
    EXPECT_EQ(d.shape1Left, "2235");
    EXPECT_EQ(d.pageHeight, "1080");  // not raised to an inch, unlike Apply
    EXPECT_EQ(d.pageWidth, "3780");
    // A new label gets it.
    const LabelDocument label = newLabelDocument("Custom CSV", d);
    EXPECT_EQ(label.pageHeight(), 1080);
    EXPECT_EQ(label.attribString("Lab", "PLoName"), "Small");

    const QByteArray before = ini.text();
    f.pageWidth = "-8.5";
    EXPECT_EQ(makeDefaultPageLayout(ini.settings, f), "Page Width must be more than 0.");
    EXPECT_EQ(ini.text(), before);
}

// A column is filled from top to bottom before the next one starts. The first top is 1845 + 180 +
// 10 = 2035. An eleventh row would end at 2035 + 11 * 360 = 5995, below the sheet's end at 1845 +
// 3960 = 5805, so that label opens the second column.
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

// Zero sizes must still fill the whole list of places. With no page height each label moves right
// by 2 * 360 = 720; with no label width either, the step is 0 and the places coincide.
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

}  // namespace
}  // namespace varnook
