#include <gtest/gtest.h>

#include "TestSupport.h"
#include "base/Settings.h"
#include "cnc/MachineFields.h"

namespace varnook {
namespace {

TEST(MachineFieldCoder, InchesAgainstMillimetres) {
    MachineFieldSetup setup;
    setup.halfLimitX = "600";
    setup.halfLimitY = "800";
    for (int i = 0; i < kMachineFieldCount; ++i) {
        setup.entries[static_cast<size_t>(i)].code =
            machineFieldName(i).right(1) + QString::number(i);
        setup.entries[static_cast<size_t>(i)].flag = 1;
    }
    setup.entries[FFS].code = "FRONT";  // longer codes are marked O1
    MachineFieldCoder coder(setup);
    // 50 x 100 is in inches: limits 31.496 wide and 23.622 long, so nothing fits: SFN.
    EXPECT_EQ(coder.code(0, 50, 100), "N0 S");
    EXPECT_EQ(coder.code(0, 20, 10), "T16S");    // alternation on now: FFT first (both fit)
    EXPECT_EQ(coder.code(0, 20, 10), "FROO1S");  // off again: FFS, a five-letter code
    // 50 x 150 is millimetres: 800 and 600; both fit.
    EXPECT_EQ(coder.code(-1, 50, 150), "R17M");   // alternation on: FFR
    EXPECT_EQ(coder.code(-1, 900, 700), "M1 M");  // nothing fits: the fall-back SFM

    MachineFieldSetup none;  // no zone enabled: always the fall-backs
    none.entries[SFN].code = "A";
    none.entries[SFM].code = "B";
    MachineFieldCoder plain(none);
    EXPECT_EQ(plain.code(0, 10, 10), "A  S");
    EXPECT_EQ(plain.code(-1, 10, 10), "B  M");
}

TEST(MachineFieldSetup, StoredAndLoaded) {
    test::TempHome home;
    ProfileFile ini(home.file("QUORLB.INI"));
    Settings settings(ini);
    MachineFieldSetup setup;
    setup.entries[SFS] = {"ab", 0};
    setup.entries[FFA] = {"front", 1};
    setup.halfLimitX = "600 mm";
    setup.save(settings);
    EXPECT_EQ(ini.read("MachineFields", "FieldCode_SFS"), "AB");  // upper-cased
    EXPECT_EQ(ini.readRaw("MachineFields", "FieldFlag_SFS", ""), "0");
    EXPECT_TRUE(home.read("QUORLB.INI").contains("FieldFlag_SFS= 0"));
    EXPECT_TRUE(home.read("QUORLB.INI").contains("FieldFlag_SFN= 1"));
    EXPECT_EQ(ini.read("MachineFields", "HalfLimitX"), "600 mm");  // as typed
    const MachineFieldSetup back = MachineFieldSetup::load(settings);
    EXPECT_EQ(back.entries[FFA].code, "FRONT");
    EXPECT_TRUE(back.enabled(FFA));
    EXPECT_FALSE(back.enabled(SFS));
    // An absent key keeps the value of the entry before it.
    ini.removeKey("MachineFields", "FieldCode_SFA");
    EXPECT_EQ(MachineFieldSetup::load(settings).entries[SFA].code, "AB");
}

}  // namespace
}  // namespace varnook
