/*
 * Runs stored input files through check functions that take the bytes and return a QString, empty
 * when there is nothing to report. A table pairs each folder name with its function; the
 * parameterised test walks the folder of one row, and a plain test holds the table against the
 * folders on disk, since a folder without a row would never be read.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "FuzzChecks.h"
#include "FuzzProgramChecks.h"
#include "TestSupport.h"

// Every input a fuzz target found lies in tests/data/fuzz-found/<target>/ and is run again through
// the target's own checks; under scripts/sanitize the sanitizers watch the same run.

namespace varnook::fuzz {
namespace {

struct Reader {
    const char* folder;
    QString (*check)(const QByteArray&);
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Reader;
// without it a parameter prints as raw bytes.
void PrintTo(const Reader& reader, std::ostream* out) {
    *out << reader.folder;
}

// Fits checkSettingsFile, which also needs a path, to the one-argument signature of the table.
// Each call gets its own directory, removed on return, so no input meets a file left by another.
QString checkSettingsInScratch(const QByteArray& bytes) {
    QTemporaryDir scratch;
    return checkSettingsFile(bytes, scratch.filePath(QStringLiteral("QUORLB.INI")));
}

const Reader kReaders[] = {
    {"partlists", checkPartLists},
    {"labelfile", checkLabelFile},
    {"settings", checkSettingsInScratch},
    {"expression", checkExpression},
    {"pdf417payload", checkPdf417Payload},
    {"pdf417encoder", checkPdf417Encoder},
    {"sawfeed", checkSawFeed},
    {"programlist", checkProgramList},
    {"tcn", checkTcnProgram},
    {"gcode", checkGcodeProgram},
    {"cuptable", checkCupTable},
};

const QString kFound = QStringLiteral(VARNOOK_TEST_DATA "/fuzz-found/");

class FuzzFound : public ::testing::TestWithParam<Reader> {};

TEST_P(FuzzFound, InputsReadCleanly) {
    const Reader& reader = GetParam();
    const QDir dir(kFound + reader.folder);
    // A folder that does not exist lists as empty, so a row may stand in the table before it has
    // inputs.
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(reader.check(f.readAll()), QString())
            << reader.folder << "/" << name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, FuzzFound, ::testing::ValuesIn(kReaders),
                         [](const ::testing::TestParamInfo<Reader>& info) {
                             // The folder becomes part of the test name, so it must be unique and
                             // hold only letters, digits and underscores.
                             return std::string(info.param.folder);
                         });

TEST(FuzzFound, EveryFixtureHasItsReader) {
    const QDir found(kFound);
    ASSERT_TRUE(found.exists());
    EXPECT_EQ(found.entryList(QDir::Files), QStringList())
        << "fixtures go in a folder named after their target";
    QStringList known;
    for (const Reader& r : kReaders) known.append(QString::fromLatin1(r.folder));
    for (const QString& folder : found.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        EXPECT_TRUE(known.contains(folder)) << folder.toStdString();
    // The loop above passes on an empty listing; this needs real files in one folder.
    EXPECT_FALSE(QDir(kFound + "partlists").entryList(QDir::Files).isEmpty());
}

}  // namespace
}  // namespace varnook::fuzz
