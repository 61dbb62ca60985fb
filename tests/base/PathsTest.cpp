/*
 * Splits a path after its last slash or backslash: the folder keeps that separator, and a bare
 * file name has an empty folder.
 */
#include <gtest/gtest.h>

#include <limits>

#include "TestSupport.h"
#include "base/Paths.h"

namespace varnook {
namespace {

TEST(Paths, FolderAndFileName) {
    EXPECT_EQ(folderOf("/shop/labels/DOOR.LBL"), "/shop/labels/");
    EXPECT_EQ(fileNameOf("/shop/labels/DOOR.LBL"), "DOOR.LBL");
    EXPECT_EQ(folderOf("C:\\labels\\DOOR.LBL"), "C:\\labels\\");
    EXPECT_EQ(fileNameOf("DOOR.LBL"), "DOOR.LBL");
    EXPECT_EQ(folderOf("DOOR.LBL"), "");
}

}  // namespace
}  // namespace varnook
