/*
 * Checks that label settings are read from the attribute text of the document's Lab object, and
 * that data types and key fields map between names and numbers.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "labeldoc/LabelSettings.h"

namespace varnook {
namespace {

TEST(LabelSettings, PublishedFromTheLabObject) {
    LabelDocument doc;
    doc.addObject(LabelObject{"Lab",
                              kKindAttributes,
                              -1000,
                              -1000,
                              0,
                              0,
                              {},
                              {},
                              {},
                              "DataSet=custom csv;FieldSet=Doors;KFd1=2;KFd3= 6;KFd10=4;KFd17=5;"
                              "LabPerPage=20.5;PLoName=Avery 5161;PLoLabHeight=1;PLoHeight=11;"
                              "PLoTop=0.5;Shape1Top=1845;Printer=Labels;"});
    const LabelSettings s = readLabelSettings(doc);
    // The data type keeps the case it was written in; folding is left to the code lookup.
    EXPECT_EQ(s.dataType, "custom csv");
    EXPECT_EQ(dataTypeCode(s.dataType), 4);  // compared upper-cased
    EXPECT_EQ(s.fieldSet, "Doors");
    EXPECT_EQ(s.printer, "Labels");
    EXPECT_EQ(s.labelsPerPage, 20);  // halves to even
    EXPECT_EQ(s.keyFields[1], 2);
    // Written as "KFd3= 6": the space before the number is skipped.
    EXPECT_EQ(s.keyFields[3], 6);
    // A key that is absent reads as 0.
    EXPECT_EQ(s.keyFields[7], 0);
    EXPECT_EQ(s.keyFields[10], 4);
    EXPECT_EQ(s.keyFields[17], 5);
    EXPECT_EQ(s.page.name, "Avery 5161");
    // This is 550 more than the stored Shape1Top of 1845, so a position is not the raw attribute
    // value.
    EXPECT_EQ(s.positions[1].top, 2395);
}

TEST(DataTypeCodes, ByUpperCasedName) {
    // Case is ignored but the whole name must match: CSV alone gives 0, as does an empty name.
    const std::pair<const char*, int> cases[] = {
        {"Non Data Labels", 1}, {"ORVALIS", 2}, {"marlovex", 3}, {"Custom CSV", 4},
        {"PXOut", 5},           {"", 0},        {"CSV", 0}};
    for (const auto& [name, code] : cases) EXPECT_EQ(dataTypeCode(name), code) << name;
    EXPECT_EQ(keyFieldName(19), "Unique ID");
    EXPECT_EQ(keyFieldName(22), "");
}

}  // namespace
}  // namespace varnook
