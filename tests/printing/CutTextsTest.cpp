#include <gtest/gtest.h>

#include <QFontMetricsF>

#include "base/TwipsFont.h"
#include "labeldoc/LabelEditing.h"
#include "labeldoc/NewLabel.h"
#include "labeldoc/ObjectTools.h"
#include "printing/CutTexts.h"
#include "printing/LabelObjects.h"

namespace varnook {
namespace {

/// What printing needs for a value in Arial 10: its advance and the margin it cuts to.
QString needs(const QString& value) {
    const QFontMetricsF metrics(twipsFont(QStringLiteral("Arial"), 10, false, false, false));
    // A value fits only when its advance is strictly less than the box without the margin, so one
    // twip more is what turns an exact match into a fit.
    return neededInches(metrics.horizontalAdvance(value) + kFieldPrintMargin + 1);
}

/// A label with the field "Program" (field 3) in a box of a width.
struct FieldLabel {
    explicit FieldLabel(int width) {
        ToolInput input;
        input.fieldName = "Program";
        input.fieldNumber = 3;
        name = createFromTool(doc, "DList", QPoint(100, 100), input, ToolbarStyle()).name;
        // The field has to exist before its width can be set, and it is found by the name the
        // creation returned.
        doc.setObjectW(name, width);
    }
    LabelDocument doc = newLabelDocument("Custom CSV", fallbackPageLayout());
    QString name;
};

TEST(CutTexts, DataFieldsAreMarkedWhenPrintingCutsTheListsValues) {
    const QFontMetricsF arial(twipsFont(QStringLiteral("Arial"), 10, false, false, false));
    // Dropping the fraction and adding 2 keeps the room strictly above the advance: an advance of
    // 300.7 would leave 302 after the margin.
    const int fitsW3 =
        int(arial.horizontalAdvance("W3")) + kFieldPrintMargin + 2;  // W3 whole, B600DL cut
    struct Case {
        const char* what;
        int width;
        QStringList values;
        QString tip;  // "" for no mark
    };
    // W3 and W fit in the narrow box, while B600DL, Base B600 and Drawer front do not, hence 3 of
    // 5 with the widest one named. With a single cut value the tip drops "longest" and names it
    // directly. The box of 10 twips is smaller than the margin, so only the empty list keeps that
    // case unmarked.
    const Case cases[] = {
        {"every value fits", 4000, {"B600DL", "W3", "Base B600"}, ""},
        {"no list loaded", 10, {}, ""},
        {"three of five cut",
         fitsW3,
         {"B600DL", "W3", "Base B600", "W", "Drawer front"},
         "Program: 3 of 5 values do not fit; longest Drawer front needs " + needs("Drawer front")},
        {"one cut",
         fitsW3,
         {"W3", "B600DL"},
         "Program: 1 of 2 values does not fit: B600DL needs " + needs("B600DL")},
        {"printing trims and skips blanks", fitsW3, {"  W3  ", "   ", "W"}, ""},
    };
    for (const Case& c : cases) {
        FieldLabel label(c.width);
        const QStringList values = c.values;
        const FieldValues source = [&](int field) { return field == 3 ? values : QStringList(); };
        const std::vector<CutText> cuts = cutTexts(label.doc, source);
        if (c.tip.isEmpty()) {
            EXPECT_TRUE(cuts.empty())
                << c.what << ": " << (cuts.empty() ? "" : cuts[0].tip.toStdString());
            continue;
        }
        // An assertion rather than an expectation, because the next lines read the first element.
        ASSERT_EQ(cuts.size(), 1u) << c.what;
        EXPECT_EQ(cuts[0].object, label.name) << c.what;
        EXPECT_EQ(cuts[0].tip, c.tip) << c.what;
        // Printing's own cut agrees with the count.
        EXPECT_LT(fitFieldText("B600DL", "Arial", 10, false, c.width).size(), 6) << c.what;
    }
    // Without a value source, fields are not marked at all.
    FieldLabel label(10);
    EXPECT_TRUE(cutTexts(label.doc, {}).empty());
}

TEST(CutTexts, FixedTextsCutToTheirBoxAndGroupsAreMarked) {
    // Every character 100 twips wide: exact sizes.
    const TextMeasure measure = [](const QString& text, const TextStyle&) {
        return QSize(100 * int(text.size()), 200);
    };
    LabelDocument doc = newLabelDocument("Custom CSV", fallbackPageLayout());
    ToolInput typed;
    typed.text = "Hello world";
    const QString text =
        createFromTool(doc, "ID_Text", QPoint(100, 100), typed, ToolbarStyle(), measure).name;
    EXPECT_TRUE(cutTexts(doc, {}, measure).empty());  // made as wide as it measures
    // Eleven characters measure 1100 twips. A box of 520 holds five of them, 500 twips, and a
    // sixth would need 600.
    doc.setObjectW(text, 520);
    fitTextObject(doc, text, measure);
    ASSERT_EQ(doc.object(text)->data, "Hello");
    // Fitting has shortened the object's data, yet the tip must still quote the whole text and the
    // width it needs: 1100 / 1440 is 0.7639, rounded up to 0.77.
    std::vector<CutText> cuts = cutTexts(doc, {}, measure);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0].object, text);
    EXPECT_EQ(cuts[0].tip, "Text cut to \"Hello\": \"Hello world\" needs 0.77 in");  // 1100 twips

    // A field grouped with the text: the group carries the field's mark.
    doc.setObjectW(text, 1100);
    // Fitting again at 1100 twips brings the whole text back, so that only the field can cause the
    // mark found on the group.
    fitTextObject(doc, text, measure);
    ToolInput input;
    input.fieldName = "Program";
    input.fieldNumber = 3;
    const QString field =
        createFromTool(doc, "DList", QPoint(1500, 100), input, ToolbarStyle()).name;
    doc.setObjectW(field, 100);
    doc.selectObject(QString());
    doc.selectObject(text);
    doc.selectObject(field);
    // Grouping takes no names and works on the selection, so the text and the field must both be
    // selected by now.
    const CreateResult group = groupObjects(doc, ToolbarStyle(), measure);
    ASSERT_TRUE(group.ok()) << group.error.toStdString();
    const FieldValues values = [](int f) { return f == 3 ? QStringList{"B600DL"} : QStringList(); };
    cuts = cutTexts(doc, values, measure);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0].object, group.name);
    EXPECT_EQ(cuts[0].tip, "Program: 1 of 1 values does not fit: B600DL needs " + needs("B600DL"));
}

TEST(CutTexts, NeededWidthsAreRoundedUpToAHundredthOfAnInch) {
    // 892.8 twips are 0.62 inches exactly and must not be pushed up by a rounding error in the
    // division, while 893 are 0.6201 and become 0.63. A single twip already counts as a hundredth,
    // but zero stays zero.
    const std::pair<double, const char*> cases[] = {
        {1440, "1.00 in"}, {892.8, "0.62 in"}, {893, "0.63 in"}, {1, "0.01 in"}, {0, "0.00 in"}};
    for (const auto& [twips, text] : cases) EXPECT_EQ(neededInches(twips), text) << twips;
}

}  // namespace
}  // namespace varnook
