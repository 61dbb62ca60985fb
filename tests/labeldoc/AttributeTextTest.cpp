#include <gtest/gtest.h>

#include "TestSupport.h"
#include "labeldoc/AttributeText.h"
#include "labeldoc/LabelObject.h"

namespace varnook {
namespace {

TEST(AttributeText, MergeRules) {
    struct Case {
        const char* before;
        const char* items;
        const char* after;
    };
    const Case cases[] = {
        {"A=1;B=2;", "B=3", "A=1;B=3;"},        // replace
        {"A=1;B=2", "C=4", "A=1;B=2;C=4;"},     // add
        {"A=1;B=2;", "a", "B=2;"},              // a bare key removes, any case
        {"A=1;B=2;", "B=", "A=1;B=;"},          // empty value kept
        {"", "KFd1;KFd2;KFd3= 6", "KFd3= 6;"},  // clear then assign
        {"FontName=15;;Text=x", "FontBold=1",
         "FontName=15;;Text=x;FontBold=1;"},  // empty item kept
        {"A=1;", "Missing", "A=1;"},
    };
    for (const Case& c : cases) EXPECT_EQ(mergeAttributes(c.before, c.items), c.after) << c.before;
}

TEST(AttributeText, ReadLabelAttribute) {
    const QString lab = "DataSet=Custom CSV;KFd10=4;KFd3= 6;Printer=Labels;KFd1=2";
    EXPECT_EQ(readLabelAttribute(lab, "KFd3"), "6");   // leading space dropped
    EXPECT_EQ(readLabelAttribute(lab, "kfd10"), "4");  // case ignored
    EXPECT_EQ(readLabelAttribute(lab, "KFd1"), "");    // not inside KFd10; last without ";"
    EXPECT_EQ(readLabelAttribute(lab, "KFd7"), "");
    EXPECT_EQ(readLabelAttribute(lab, ""), "");
    EXPECT_EQ(readLabelAttribute("XKFd3=9;", "KFd3"), "");  // only whole keys
}

TEST(AttributeText, AttributeValue) {
    const QString text = "Tpe=111; Itm = 32 ;Lim=;Text=a=b;FontBold=1;;NoValue;Last= x ";
    const struct {
        const char* key;
        std::optional<QString> value;
    } cases[] = {
        {"Tpe", "111"},
        {"tpe", "111"},
        {" Itm ", " 32 "},  // keys trimmed, value as written
        {"Lim", ""},
        {"Text", "a=b"},
        {"FontBold", "1"},
        {"Last", " x "},
        {"NoValue", std::nullopt},
        {"Font", std::nullopt},
        {"", std::nullopt},
        {"pe", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(attributeValue(text, c.key), c.value) << c.key;
    EXPECT_EQ(attributeValue("", "Tpe"), std::nullopt);
    EXPECT_EQ(attributeValue("Tpe=1;Tpe=2", "Tpe"), "1");  // the first wins
}

}  // namespace
}  // namespace varnook
