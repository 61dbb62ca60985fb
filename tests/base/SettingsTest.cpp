/*
 * Checks the typed layer over ProfileFile: Settings turns keys into lists, flags and bounded
 * numbers, and its writers put them back in their own text forms. Both objects are used on the
 * same file, so a value written through one is read through the other at once, and some checks go
 * to the raw bytes because reading hides the blank before a number.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TestSupport.h"
#include "base/FileRead.h"
#include "base/Settings.h"

namespace varnook {
namespace {

using test::TempHome;

TEST(Settings, NumberedKeyFamiliesAndNames) {
    TempHome home;
    home.write("QUORLB.INI",
               "[FieldSets]\nSet0=A\nSet1=\nSet2=B\n"
               "[Marlovex]\nPath1=/shop/cnc1\nPath2=x\nPath3=/shop/cnc2\nINDEX=1\n"
               "SelectMirrorByName=1\n"
               "[Preferences]\nDrillSize=5\nCupMode= 7\nHeader= 1\n");
    ProfileFile ini(home.file("QUORLB.INI"));
    Settings s(ini);
    // An empty entry ends the list: Set1 is empty, so Set2=B is not reached.
    EXPECT_EQ(s.fieldSetNames(), QStringList({"A"}));
    const CncFolderSettings cnc = s.cncFolders();
    // A path of x is passed over without ending the list, so Path3 is still read.
    EXPECT_EQ(cnc.paths, QStringList({"/shop/cnc1", "/shop/cnc2"}));
    EXPECT_EQ(cnc.index, 1);
    EXPECT_TRUE(cnc.selectMirrorByName);
    EXPECT_EQ(Settings::fieldSetSection("My Set"), "Fields_My_Set");

    Preferences p = s.preferences();
    EXPECT_EQ(p.drillSize, "30");  // below 10
    EXPECT_TRUE(p.header);
    EXPECT_EQ(p.cupMode, 0);  // out of range: "As Prg"
    ini.write("Preferences", "DrillSize", " 12");
    EXPECT_EQ(s.preferences().drillSize, "12");
    // The flag is read as a word as well as a number: True counts like the 1 above.
    ini.write("Marlovex", "SelectMirrorByName", "True");
    EXPECT_TRUE(s.cncFolders().selectMirrorByName);
    ini.write("Marlovex", "SelectMirrorByName", "False");
    EXPECT_FALSE(s.cncFolders().selectMirrorByName);
}

TEST(Settings, WritersUseTheirValueForms) {
    TempHome home;
    ProfileFile ini(home.file("QUORLB.INI"));
    Settings s(ini);
    FieldSetSettings set;
    set.fieldNames = {"Part", "Program", "Length"};
    // The index is the number in the key, so keyFields[1] is stored as KFd1. Field names count
    // from zero in the list but from one in the file: the second is Fld2.
    set.keyFields[1] = 2;
    set.keyFields[2] = 3;
    s.setFieldSet("My Set", set);
    s.setFieldSetNames({"My Set", "Other"});
    s.setLabelDialogPlace({1500, 2200});
    Preferences p;
    p.drillSize = "25";
    p.maxZoom = 400;
    p.cupMode = 2;
    s.setPreferences(p);

    EXPECT_EQ(ini.read("Fields_My_Set", "Fld2"), "Program");
    EXPECT_EQ(ini.readRaw("Fields_My_Set", "KFd1", "END.-"), "2");
    EXPECT_FALSE(ini.present("Fields_My_Set", "KFd3"));  // unassigned key fields are not written
    const QByteArray text = home.read("QUORLB.INI");
    EXPECT_TRUE(text.contains("KFd1= 2\n"));
    EXPECT_TRUE(text.contains("Top=1500\nLeft=2200\n"));  // dialog places without the space
    EXPECT_TRUE(text.contains("DrillSize= 25\nDrillFill= 0\n"));
    EXPECT_TRUE(text.contains("CupMode= 2\n"));
    EXPECT_EQ(s.fieldSetNames(), QStringList({"My Set", "Other"}));
    const FieldSetSettings back = s.fieldSet("My Set");
    EXPECT_EQ(back.fieldNames, set.fieldNames);
    EXPECT_EQ(back.keyFields, set.keyFields);

    // A shorter list must not leave the old second entry readable, or Other would come back twice.
    s.setFieldSetNames({"Other"});
    EXPECT_EQ(s.fieldSetNames(), QStringList({"Other"}));
}

TEST(Settings, SerialQuietTimeHasADefaultAndBounds) {
    // Zero, negative and unreadable values fall back to 1000, while a value that is too large is
    // cut to 60000.
    const struct {
        const char* line;
        int quietMs;
    } cases[] = {{"", 1000},
                 {"SerialQuietMs= 250\n", 250},
                 {"SerialQuietMs= 0\n", 1000},
                 {"SerialQuietMs=-5\n", 1000},
                 {"SerialQuietMs=abc\n", 1000},
                 {"SerialQuietMs= 900000\n", 60000}};
    for (const auto& c : cases) {
        TempHome home;
        home.write("QUORLB.INI", QByteArray("[CommSpecs]\nDataMethod= 2\n") + c.line);
        ProfileFile ini(home.file("QUORLB.INI"));
        Settings s(ini);
        EXPECT_EQ(s.feed().serialQuietMs, c.quietMs) << c.line;
        s.setFeed(s.feed());  // the Data Source dialog's OK never writes it
        // c.line[0] is zero just for the case without the line: there the key stays absent, and in
        // the others setFeed leaves it in the file.
        EXPECT_EQ(ini.present("CommSpecs", "SerialQuietMs"), c.line[0] != 0) << c.line;
    }
}

TEST(Settings, MachineFieldsTellAbsentFromEmpty) {
    TempHome home;
    home.write("QUORLB.INI",
               "[MachineFields]\nFieldCode_SFN=A\nFieldFlag_SFN= 1\nFieldCode_SFS=\n");
    ProfileFile ini(home.file("QUORLB.INI"));
    Settings s(ini);
    EXPECT_EQ(s.machineFieldCode("SFN"), QString("A"));
    EXPECT_EQ(s.machineFieldFlag("SFN"), 1);
    // The result is an optional, so an absent key would fail this comparison: a stored empty code
    // is a value, and BFN below has none.
    EXPECT_EQ(s.machineFieldCode("SFS"), QString(""));
    EXPECT_FALSE(s.machineFieldCode("BFN").has_value());
    EXPECT_EQ(Settings::machineFieldCodes().size(), 18);
}

}  // namespace
}  // namespace varnook
