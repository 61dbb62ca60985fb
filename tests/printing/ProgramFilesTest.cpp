/*
 * Checks how a program name becomes a path below a folder and how that file is read, first through
 * the free functions and then through ProgramFileCache. In the cache, find looks a file up without
 * reading it, while bytes reads it on the first request and then keeps returning that content. The
 * tests rewrite files between calls, so the order of writes and lookups matters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TestSupport.h"
#include "base/FileRead.h"
#include "printing/ProgramFiles.h"

namespace varnook {
namespace {

TEST(ProgramFiles, PathsStayInsideTheFolder) {
    // With the flag false the name is split up: PANELSIDE12 gives the folder P, the next eight
    // letters ANELSIDE and, after a dot, the remaining 12. PANEL has nothing left for an
    // extension, and the single letter X goes whole into folder 00.
    EXPECT_EQ(programFilePath("/cnc", "PANELSIDE12", false), "/cnc/SRG/P/ANELSIDE.12");
    EXPECT_EQ(programFilePath("/cnc/", "PANEL", false), "/cnc/SRG/P/ANEL");
    EXPECT_EQ(programFilePath("/cnc", "X", false), "/cnc/SRG/00/X");
    // With the flag true the name is kept as it is, directly in the folder.
    EXPECT_EQ(programFilePath("/cnc", "PART.TCN", true), "/cnc/PART.TCN");
    EXPECT_EQ(programFilePath("/cnc", "", false), "");
    for (const char* bad : {"../etc/passwd", "/etc/passwd", "A/B", "..", "C:\\x"}) {
        // Reset for each name, so a true from the previous one cannot carry over. The flag is
        // checked as well because an empty path alone is also what an empty name gives.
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

TEST(ProgramFileCache, ReadsEachFileOnceAndLooksBeforeReading) {
    test::TempHome home;
    home.write("cnc/PART.NC", "G0 X0\r\n");
    ProgramFileCache programs(home.file("cnc"), true);
    const ProgramFile& part = programs.find("PART.NC");
    ASSERT_TRUE(part.found());
    // Five characters plus CR and LF; the size is known from the lookup, before any read.
    EXPECT_EQ(part.size, 7);
    home.write("cnc/PART.NC", "G0 X1 changed\r\n");  // looked up, not read yet: the read sees this
    EXPECT_EQ(programs.bytes("PART.NC"), "G0 X1 changed\r\n");
    home.write("cnc/PART.NC", "G0 X2\r\n");  // read once: the label keeps what it read
    EXPECT_EQ(programs.bytes("PART.NC"), "G0 X1 changed\r\n");
    EXPECT_EQ(programs.bytes("part.nc"), "G0 X1 changed\r\n");  // another name, the same file
    EXPECT_FALSE(programs.find("MISSING.NC").found());
    EXPECT_TRUE(programs.bytes("MISSING.NC").isEmpty());
    EXPECT_TRUE(programs.find("../x").refused);
    EXPECT_TRUE(programs.find("../x").refused);  // also the second time
    EXPECT_FALSE(programs.find("").found());
    ProgramFileCache next(home.file("cnc"), true);  // the next label reads it again
    EXPECT_EQ(next.bytes("PART.NC"), "G0 X2\r\n");
}

TEST(ProgramFileCache, SpecialAndHugeFilesAreRefusedByName) {
    test::TempHome home;
    home.write("cnc/.keep", "");
    // Opening a pipe for reading normally blocks until a writer appears, so the file type has to
    // be checked before the open.
    ASSERT_EQ(mkfifo(qPrintable(home.file("cnc/PIPE.NC")), 0600), 0);
    // One byte over the limit is the smallest size that must be refused.
    test::makeSparse(home.file("cnc/HUGE.NC"), kProgramFileLimit + 1);
    ProgramFileCache programs(home.file("cnc"), true);
    struct Case {
        const char* name;
        const char* says;
    } cases[] = {{"PIPE.NC", "not a regular file"},
                 {"pipe.nc", "not a regular file"},
                 {"HUGE.NC", "too large"}};
    for (const Case& c : cases) {
        EXPECT_TRUE(programs.bytes(c.name).isEmpty()) << c.name;  // no hang, nothing read
        const ProgramFile& f = programs.find(c.name);
        // found() stays true for a refused file; the reason is in error, so callers have to look
        // at both.
        EXPECT_TRUE(f.found());
        EXPECT_TRUE(f.error.contains(f.path)) << qPrintable(f.error);
        EXPECT_TRUE(f.error.contains(QLatin1String(c.says))) << qPrintable(f.error);
    }
    EXPECT_TRUE(readProgramFile(home.file("cnc"), "PIPE.NC", true).isEmpty());
}

}  // namespace
}  // namespace varnook
