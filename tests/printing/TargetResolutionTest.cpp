#include <gtest/gtest.h>

#include "printing/TargetResolution.h"

namespace varnook {
namespace {

// The private CUPS server of the test run: "Thermal" says 203 dpi in its PPD, "Labels" says none.
TEST(TargetResolution, QueueThenDpiFactorThenTheDefaults) {
    EXPECT_EQ(queueResolution("Thermal"), 203);
    EXPECT_EQ(queueResolution("NoSuchQueue"), 0);
    EXPECT_EQ(queueResolution(""), 0);
    EXPECT_EQ(queueResolution(kPdfFilePrinter), 0);
    struct Case {
        const char* printer;
        const char* pdfDpi;
        double dpi;
    };
    const double labels = queueResolution("Labels");
    const Case cases[] = {
        {"Thermal", "", 203},
        {"Thermal", "600", 203},  // the queue's own first
        {"NoSuchQueue", "", 203},
        {"NoSuchQueue", " 300 ", 300},  // else DPI Factor, else 203
        {"PDF file", "", 300},
        {"PDF file", "600", 600},  // a PDF file: DPI Factor, else 300
        {"PDF file", "1.5", 300},
        {"PDF file", "abc", 300},  // a factor that is no resolution
        {"", "", 203},
    };
    for (const Case& c : cases)
        EXPECT_EQ(targetResolution(PrintTarget{c.printer, {}}, c.pdfDpi), c.dpi)
            << c.printer << " / " << c.pdfDpi;
    EXPECT_EQ(targetResolution(PrintTarget{"Labels", {}}, "400"), labels > 0 ? labels : 400);
}

}  // namespace
}  // namespace varnook
