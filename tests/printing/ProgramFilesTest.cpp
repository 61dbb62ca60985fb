#include <gtest/gtest.h>

#include "TestSupport.h"
#include "printing/ProgramFiles.h"

namespace varnook {
namespace {

TEST(ProgramFiles, PathsStayInsideTheFolder) {
    EXPECT_EQ(programFilePath("/cnc", "PANELSIDE12", false), "/cnc/SRG/P/ANELSIDE.12");
    EXPECT_EQ(programFilePath("/cnc/", "PANEL", false), "/cnc/SRG/P/ANEL");
    EXPECT_EQ(programFilePath("/cnc", "X", false), "/cnc/SRG/00/X");
    EXPECT_EQ(programFilePath("/cnc", "PART.TCN", true), "/cnc/PART.TCN");
    EXPECT_EQ(programFilePath("/cnc", "", false), "");
    for (const char* bad : {"../etc/passwd", "/etc/passwd", "A/B", "..", "C:\\x"}) {
        bool refused = false;
        EXPECT_EQ(programFilePath("/cnc", bad, true, &refused), "") << bad;
        EXPECT_TRUE(refused) << bad;
    }
    test::TempHome home;
    home.write("srg/p/anelside.12", "G0 X0\n");
    EXPECT_EQ(readProgramFile(home.path(), "PANELSIDE12", false),
              "G0 X0\n");  // letter case ignored
    EXPECT_EQ(readProgramFile(home.path(), "MISSING", false), "");
}

}  // namespace
}  // namespace varnook
