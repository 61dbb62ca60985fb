// The saw feed without ports: records from bytes, label-printer jobs, data methods, keys.
#include <gtest/gtest.h>

#include "sawfeed/LabelPrinterJob.h"

namespace varnook {
namespace {

// A field runs from ^FD to the next ^FS and adds its text and a comma, so an empty one still gives
// ",". Without ^FS it adds nothing.
TEST(LabelPrinterJob, FieldData) {
    const struct {
        const char* job;
        const char* data;
    } cases[] = {
        {"^XA^FO50,50^FDP-17^FS^FO50,90^FD600 x 400^FS^XZ", "P-17,600 x 400,"},
        {"^XA^FD^FS^FDb^FS^XZ", ",b,"},
        {"^XA^FO1,1^XZ", ""},
        {"^XA^FDa^FS^FDno end^XZ", "a,"},
        {"^XA^fdlower^fs^XZ", ""},
        {"^XA^FDa^FDb^FS^XZ", "a^FDb,b,"},  // the search goes on inside the data
    };
    for (const auto& c : cases) EXPECT_EQ(labelJobFieldData(c.job), QString(c.data)) << c.job;
    EXPECT_TRUE(isOffcutLabel("offcut 12,"));
    EXPECT_TRUE(isOffcutLabel("A,OffCut,"));
    EXPECT_FALSE(isOffcutLabel("OFF CUT,"));
    EXPECT_EQ(offcutPortName("LPT1:"), "LPT1");
    EXPECT_EQ(offcutPortName("com2:"), "COM2");
    EXPECT_EQ(offcutPortName("COM3:"), "");
    EXPECT_EQ(offcutPortName("usb://zebra"), "");
}

// Each ^FD reaches to the one ^FS at the end, so the pieces shrink by 3 characters from about
// 60000 to 0. Added up they would be some 600 million characters, hence the limit.
TEST(LabelPrinterJob, NestedFieldsStayBounded) {
    QString job = QStringLiteral("^XA");
    for (int i = 0; i < 20000; ++i) job += QStringLiteral("^FD");
    job += QStringLiteral("^FS^XZ");
    EXPECT_LE(labelJobFieldData(job).size(), 300 * 1024);
}

}  // namespace
}  // namespace varnook
