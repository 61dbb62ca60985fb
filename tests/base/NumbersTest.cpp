#include <gtest/gtest.h>

#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/TextCodec.h"

namespace varnook {
namespace {

TEST(Numbers, LeadingNumber) {
    const std::pair<const char*, double> cases[] = {
        {"", 0},       {"abc", 0},      {" 1200", 1200}, {"12.5mm", 12.5}, {"-3", -3},
        {".5", 0.5},   {"1E+3", 1000},  {"2e", 2},       {"  -0.25 x", -0.25}, {"+7", 7},
        {"1 2", 1},    {"1D2", 100},
    };
    for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(leadingNumber(text), value) << text;
}

TEST(Numbers, RoundsHalvesToEven) {
    const std::pair<double, int> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-2.5, -2},
                                            {2.51, 3}, {-0.4, 0}, {1e12, 2147483647}};
    for (const auto& [value, rounded] : cases) EXPECT_EQ(roundHalfEven(value), rounded) << value;
}

TEST(Numbers, SettingsNumberText) {
    EXPECT_EQ(settingsNumberText(1200), " 1200");
    EXPECT_EQ(settingsNumberText(0), " 0");
    EXPECT_EQ(settingsNumberText(-15), "-15");
    EXPECT_EQ(settingsNumberText(0.5), " 0.5");
    EXPECT_EQ(settingsNumberText(2.125), " 2.125");
}

TEST(TextCodec, Utf8OrWindows1252) {
    EXPECT_EQ(decodeText("\xEF\xBB\xBF" "Caf\xC3\xA9"), QString::fromUtf8("Café"));
    EXPECT_EQ(decodeText("Caf\xE9 \x80"), QString::fromUtf8("Café €"));
    EXPECT_EQ(encodeWindows1252(QString::fromUtf8("É€ż")), QByteArray("\xC9\x80?"));
}

TEST(Paths, FolderAndFileName) {
    EXPECT_EQ(folderOf("/shop/labels/DOOR.LBL"), "/shop/labels/");
    EXPECT_EQ(fileNameOf("/shop/labels/DOOR.LBL"), "DOOR.LBL");
    EXPECT_EQ(folderOf("C:\\labels\\DOOR.LBL"), "C:\\labels\\");
    EXPECT_EQ(fileNameOf("DOOR.LBL"), "DOOR.LBL");
    EXPECT_EQ(folderOf("DOOR.LBL"), "");
}

}  // namespace
}  // namespace varnook
