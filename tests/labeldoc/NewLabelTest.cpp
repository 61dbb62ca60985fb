/*
 * Checks the document that newLabelDocument builds from a data type and a default page layout. The
 * layout ends up as attributes of the hidden "Lab" object, and readLabelSettings and
 * labelDataFields read their results back from there, so the tests check the written text as well
 * as what the readers make of it. Both a filled layout and an empty one are covered.
 */
#include <gtest/gtest.h>

#include <QRect>

#include "labeldoc/LabelSettings.h"
#include "labeldoc/NewLabel.h"

namespace varnook {
namespace {

// A complete layout for the tests. The sheet measures are in inches, while pageWidth and
// pageHeight give one label in twips, 1440 to the inch: 2.625 x 1440 = 3780.
PageLayoutDefault sheet() {
    PageLayoutDefault p;
    p.name = "Avery";
    p.labWidth = "2.625";
    p.labHeight = "1";
    p.top = "0.5";
    p.left = "0.1875";
    p.vSpace = "0.125";
    p.hSpace = "0";
    p.height = "11";
    p.width = "8.5";
    p.labPerPage = "30";
    p.shape1Top = "1845";
    p.shape1Left = "300";
    p.pageHeight = "1440";
    p.pageWidth = "3780";
    return p;
}

TEST(NewLabel, HolderCarriesTypeGridAndDefaultPage) {
    const LabelDocument doc = newLabelDocument("Custom CSV", sheet());
    EXPECT_EQ(doc.pageWidth(), 3780);
    EXPECT_EQ(doc.pageHeight(), 1440);
    ASSERT_EQ(doc.objectCount(), 1);
    const LabelObject& lab = doc.objects().front();
    EXPECT_EQ(lab.name, "Lab");
    EXPECT_EQ(lab.kind, kKindAttributes);
    // QRect serves as a plain holder of four numbers here, so one comparison covers place and
    // size. The holder has no size and lies outside the label.
    EXPECT_EQ(QRect(lab.x, lab.y, lab.width, lab.height), QRect(-1000, -1000, 0, 0));
    EXPECT_EQ(
        lab.attributes,
        "DataSet=Custom CSV;GridHorz=20;GridVert=20;PLoName=Avery;PLoLabWidth=2.625;PLoLabHeight=1;"
        "PLoTop=0.5;PLoLeft=0.1875;PLoVSpace=0.125;PLoHSpace=0;PLoHeight=11;PLoWidth=8.5;"
        "LabPerPage=30;Shape1Top=1845;Shape1Left=300;");
    // Page size and holder have been set by now, yet a new label must count as unchanged.
    EXPECT_FALSE(doc.isChanged());
    const LabelSettings settings = readLabelSettings(doc);
    EXPECT_EQ(settings.dataType, "Custom CSV");
    EXPECT_EQ(settings.labelsPerPage, 30);
    EXPECT_EQ(settings.keyFields[1], 0);
    EXPECT_TRUE(labelDataFields(doc, "Custom CSV").isEmpty());  // until fields are set up
}

TEST(NewLabel, SawFilesGetTheirFixedFields) {
    for (const char* type : {"Orvalis", "Marlovex"}) {
        const LabelDocument doc = newLabelDocument(type, sheet());
        const LabelSettings settings = readLabelSettings(doc);
        // Entry 0 is a filler, as key fields are numbered from 1 and the loop starts there. A 0
        // further on means that no field is assigned to that key.
        const int expected[] = {0, 3, 5, 6, 7, 0, 1, 0};
        for (int n = 1; n <= 7; ++n) EXPECT_EQ(settings.keyFields[n], expected[n]) << type << n;
        EXPECT_EQ(doc.attribString("Lab", "Fld1"), "Norm/Mir");
        EXPECT_EQ(doc.attribString("Lab", "Fld9"), "I/M");
        const QList<DataField> fields = labelDataFields(doc, type);
        ASSERT_EQ(fields.size(), 8);
        // The list does not follow the field numbers: number 3 comes first and number 1 last. Each
        // entry therefore carries its own number, and a position in the list must not be used in
        // its place.
        EXPECT_EQ(fields[0], (DataField{"Program Name", 3}));
        EXPECT_EQ(fields[5], (DataField{"Thickness", 7}));
        EXPECT_EQ(fields[7], (DataField{"Norm/Mir", 1}));
    }
    EXPECT_EQ(newLabelDocument("PXOut", sheet()).attribString("Lab", "KFd1"), "");
}

TEST(NewLabel, NoDefaultLayoutGivesFourByOneOnLetter) {
    const LabelDocument doc = newLabelDocument("Non Data Labels", PageLayoutDefault{});
    EXPECT_EQ(doc.pageWidth(), 4 * 1440);
    EXPECT_EQ(doc.pageHeight(), 1440);
    const LabelSettings settings = readLabelSettings(doc);
    EXPECT_EQ(settings.labelsPerPage, 20);
    // Twenty places on the sheet, two columns of ten, all inside 8.5 x 11 inches.
    EXPECT_EQ(settings.positions[9].left, settings.positions[0].left);
    // Positions run down a column before moving right, so index 9 ends the first column and index
    // 10 starts the second at the height of index 0.
    EXPECT_NE(settings.positions[10].left, settings.positions[0].left);
    EXPECT_EQ(settings.positions[10].top, settings.positions[0].top);
    // Positions count 360 to the inch and include an inset of 10, which is taken off before the
    // label's own width of 4 x 360 is added.
    EXPECT_LE((settings.positions[19].left - 10) + 4 * 360, 8.5 * 360);
    EXPECT_LE((settings.positions[19].top - 10) + 360, 11 * 360);
    EXPECT_TRUE(labelDataFields(doc, "Non Data Labels").isEmpty());
}

TEST(NewLabel, CustomFieldsSkipUnnamedAndStopAtTheFirstEmpty) {
    LabelDocument doc = newLabelDocument("Custom CSV", sheet());
    // A lone backquote marks a field without a name, which is skipped while later ones keep their
    // numbers. Fld4 is absent, so reading stops there and Fld5 is not reached. The type is then
    // asked for in capitals to show that case does not matter.
    doc.setObjectAttrib("Lab", "Fld1=Part;Fld2=`;Fld3=Program;Fld5=Lost");
    EXPECT_EQ(labelDataFields(doc, "CUSTOM CSV"), (QList<DataField>{{"Part", 1}, {"Program", 3}}));
    // A value with ";" in the settings stays inside its own key.
    PageLayoutDefault evil = sheet();
    evil.name = "A;DataSet=Other";
    EXPECT_EQ(newLabelDocument("PXOut", evil).attribString("Lab", "DataSet"), "PXOut");
}

}  // namespace
}  // namespace varnook
