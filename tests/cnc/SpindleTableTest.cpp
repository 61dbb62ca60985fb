/*
 * Lays out machine parameter files in memory and checks how their bytes become a spindle table and
 * how the file is found from a program folder. The first test decodes the bytes directly, whole
 * and cut short; the second stores them in a temporary user folder beside PROG and reads them back
 * through the program path.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "cnc/SpindleTable.h"

namespace varnook {
namespace {

// Byte 0 stays zero, the x floats start at byte 1 and the y floats at byte 321, four bytes each,
// so index 79 ends at byte 640 and 641 bytes hold everything. A float that would cross the end is
// left out whole.
QByteArray parameterBytes(int size) {
    QByteArray bytes(size, '\0');
    for (int k = 0; k < SpindleTable::kSpindles; ++k) {
        if (1 + 4 * k + 4 <= size) qToLittleEndian<float>(10.5f + k, bytes.data() + 1 + 4 * k);
        if (321 + 4 * k + 4 <= size) qToLittleEndian<float>(-2.25f * k, bytes.data() + 321 + 4 * k);
    }
    return bytes;
}

TEST(SpindleTable, OffsetsFromBytes) {
    const SpindleTable full = spindleTableFromBytes(parameterBytes(700));
    EXPECT_EQ(full.spindles[0].x, 10.5f);
    EXPECT_EQ(full.spindles[0].y, 0.0f);
    EXPECT_EQ(full.spindles[79].x, 89.5f);
    EXPECT_EQ(full.spindles[79].y, -2.25f * 79);

    // A file cut inside the y offsets fills what it reaches.
    const SpindleTable cut = spindleTableFromBytes(parameterBytes(329));
    // 329 bytes end just after the y of index 1 (bytes 325 to 328), so index 2 keeps its zero.
    EXPECT_EQ(cut.spindles[79].x, 89.5f);
    EXPECT_EQ(cut.spindles[1].y, -2.25f);
    EXPECT_EQ(cut.spindles[2].y, 0.0f);
    EXPECT_EQ(spindleTableFromBytes({}), SpindleTable{});
}

TEST(SpindleTable, FileBesideTheProgramFolder) {
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath("PROG"));
    ASSERT_TRUE(QDir(home.path()).mkpath("user"));
    QFile file(home.path() + "/user/OSTRIN1.PAR");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(parameterBytes(641));
    file.close();

    EXPECT_EQ(machineParameterFilePath(home.path() + "/PROG/"), home.path() + "/user/OSTRIN1.PAR");
    QString error;
    EXPECT_EQ(readMachineParameters(home.path() + "/PROG", &error).spindles[3].x, 13.5f);
    EXPECT_TRUE(error.isEmpty());

    // Another folder without the file clears the table instead of keeping the last one.
    ASSERT_TRUE(QDir(home.path()).mkpath("other/PROG"));
    EXPECT_EQ(readMachineParameters(home.path() + "/other/PROG", &error), SpindleTable{});
    EXPECT_EQ(readMachineParameters(QString(), &error), SpindleTable{});
}

}  // namespace
}  // namespace varnook
