/*
 * Valid UTF-8 is decoded without its mark, other bytes as Windows-1252; encoding writes a question
 * mark for ż, which that code page lacks.
 */
#include <gtest/gtest.h>

#include <limits>

#include "TestSupport.h"
#include "base/TextCodec.h"

namespace varnook {
namespace {

TEST(TextCodec, Utf8OrWindows1252) {
    EXPECT_EQ(decodeText("\xEF\xBB\xBF"
                         "Caf\xC3\xA9"),
              QString::fromUtf8("Café"));
    EXPECT_EQ(decodeText("Caf\xE9 \x80"), QString::fromUtf8("Café €"));
    EXPECT_EQ(encodeWindows1252(QString::fromUtf8("É€ż")), QByteArray("\xC9\x80?"));
}

}  // namespace
}  // namespace varnook
