/*
 * Pins the number conversions with tables of input and expected result: text to double, double to
 * int, and numbers to the text forms used in settings and for single precision.
 */
#include <gtest/gtest.h>

#include <limits>

#include "TestSupport.h"
#include "base/Numbers.h"

namespace varnook {
namespace {

TEST(Numbers, LeadingNumber) {
    // Reading skips leading blanks and stops at the first character that cannot continue the
    // number. D works as an exponent letter like E, so 1D2 is 100, while an exponent without
    // digits is dropped: 2e is 2.
    const std::pair<const char*, double> cases[] = {
        {"", 0},     {"abc", 0},     {" 1200", 1200}, {"12.5mm", 12.5},     {"-3", -3},
        {".5", 0.5}, {"1E+3", 1000}, {"2e", 2},       {"  -0.25 x", -0.25}, {"+7", 7},
        {"1 2", 1},  {"1D2", 100},
    };
    for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(leadingNumber(text), value) << text;
}

TEST(Numbers, RoundsHalvesToEven) {
    // A value beyond int is held at its maximum: 1e12 gives 2147483647.
    const std::pair<double, int> cases[] = {{0.5, 0},  {1.5, 2},  {2.5, 2},          {-2.5, -2},
                                            {2.51, 3}, {-0.4, 0}, {1e12, 2147483647}};
    for (const auto& [value, rounded] : cases) EXPECT_EQ(roundHalfEven(value), rounded) << value;
}

TEST(Numbers, SettingsNumberText) {
    // A number that is not negative gets a blank where the minus would stand.
    EXPECT_EQ(settingsNumberText(1200), " 1200");
    EXPECT_EQ(settingsNumberText(0), " 0");
    EXPECT_EQ(settingsNumberText(-15), "-15");
    EXPECT_EQ(settingsNumberText(0.5), " 0.5");
    EXPECT_EQ(settingsNumberText(2.125), " 2.125");
}

// Seven significant digits are kept and the zero before the point is dropped. 9999999.0f still
// prints plainly, but 9999999.7f is already 10000000 as a float and so takes the exponent form.
TEST(Numbers, SingleNumberText) {
    // Most of these are not exact in binary: 406.4f is 406.399993896...
    const std::pair<float, const char*> cases[] = {
        {406.4f, "406.4"},
        {0.1f, ".1"},
        {1.0f / 3.0f, ".3333333"},
        {2.0f / 3.0f, ".6666667"},
        {19.05f, "19.05"},
        {12.5f, "12.5"},
        {1234567.8f, "1234568"},
        {0.75f, ".75"},
        {-0.5f, "-.5"},
        {-406.4f, "-406.4"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {600.0f, "600"},
        {1000000.0f, "1000000"},
        {9999999.0f, "9999999"},
        {1.1f + 2.2f, "3.3"},
        {2.675f, "2.675"},
        {123.456789f, "123.4568"},
        {0.0001f, ".0001"},
        {0.00012345678f, ".0001234568"},
        {1e7f, "1E+07"},
        {1e8f, "1E+08"},
        {12345678.0f, "1.234568E+07"},
        {9999999.7f, "1E+07"},
        {-2.5e9f, "-2.5E+09"},
        {3.4028235e38f, "3.402823E+38"},
        {0.00001f, "1E-05"},
        {-0.000015f, "-1.5E-05"},
        {1e-30f, "1E-30"},
        {std::numeric_limits<float>::quiet_NaN(), "0"},
        {std::numeric_limits<float>::infinity(), "0"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(singleNumberText(value), QString(text)) << text;
}

}  // namespace
}  // namespace varnook
