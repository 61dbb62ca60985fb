/*
 * Checks that two paths count as one file by the file they reach, not by spelling or equal
 * contents; one table of names drives both sameFile and inputNamedBy.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <atomic>
#include <cstdlib>

#include "TestSupport.h"
#include "surface/OutputFile.h"
#include "surface/RenderPage.h"

namespace varnook {
namespace {

TEST(OutputFile, SameFileFollowsLinks) {
    test::TempHome home;
    home.write("parts.csv", "a,b\n");
    home.write("copy.csv", "a,b\n");
    ASSERT_TRUE(QFile::link(home.file("parts.csv"), home.file("soft.csv")));
    // QFile::link makes symbolic links on Unix, so a hard link needs the POSIX call, which takes
    // encoded bytes.
    ASSERT_EQ(::link(QFile::encodeName(home.file("parts.csv")).constData(),
                     QFile::encodeName(home.file("hard.csv")).constData()),
              0);
    const struct {
        const char* other;
        bool same;
    } cases[] = {
        {"parts.csv", true},    {"./parts.csv", true}, {"soft.csv", true},
        {"hard.csv", true},     {"copy.csv", false},  // same bytes, another file
        {"missing.csv", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sameFile(home.file("parts.csv"), home.file(c.other)), c.same) << c.other;
        // An empty input stands before the real one, so the search must get past it to find
        // parts.csv.
        EXPECT_EQ(inputNamedBy(home.file(c.other), {QString(), home.file("parts.csv")}).isEmpty(),
                  !c.same)
            << c.other;
    }
}

}  // namespace
}  // namespace varnook
