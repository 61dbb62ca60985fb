#include <gtest/gtest.h>

#include "barcode/Barcodes.h"

namespace varnook {
namespace {

TEST(BarcodeSample, EverySymbologyEncodesItsSample) {
    // A sample no symbology can take would keep that symbology off every label.
    for (int number : {8, 9, 10, 13, 15, 18, 26, 34, 35, 36, 37}) {
        const BarcodeSymbol symbol = encodeLinearBarcode(number, barcodeSampleData(number));
        EXPECT_TRUE(symbol.ok()) << number << " " << symbol.error.toStdString();
        EXPECT_GT(symbol.size.width(), 0) << number;
    }
    // The symbology comes from the last two places of "Tpe"; anything else falls back to 8.
    const std::pair<const char*, int> tpes[] = {{"11109", 9}, {"11115", 15}, {"91013", 13},
                                                {"11199", 8}, {"", 8},       {"1x", 8}};
    for (const auto& [tpe, number] : tpes) EXPECT_EQ(barcodeSymbologyOf(tpe), number) << tpe;
}

}  // namespace
}  // namespace varnook
