/*
 * Reads a ten-byte file back whole, then tries paths that must be refused: each gives no bytes and
 * an error that holds both the path and the reason. A pipe, a device, a directory and a sparse
 * file stand beside the ordinary one, so the kind and size of a path are tested as well as its
 * presence.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>

#include "base/FileRead.h"

using namespace varnook;

TEST(FileRead, ReadsRegularFilesAndRefusesTheRestByName) {
    QTemporaryDir dir;
    const QString small = dir.filePath("small.txt");
    {
        // The block ends f's life before the read: closing flushes the ten bytes to disk.
        QFile f(small);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0123456789");
    }
    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(mkfifo(qPrintable(fifo), 0600), 0);
    const QString sparse = dir.filePath("sparse.bin");
    {
        QFile f(sparse);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(3) << 30));  // 3 GB of nothing: refused from its size
    }

    // The limit is inclusive: ten bytes pass with 10 and fail with 9 below.
    const FileBytes ok = readRegularFile(small, 10);
    EXPECT_TRUE(ok.ok());
    EXPECT_EQ(ok.bytes, QByteArray("0123456789"));

    struct Case {
        QString path;
        qint64 limit;
        const char* says;
    } cases[] = {
        {small, 9, "too large"},
        {fifo, 1 << 20, "not a regular file"},  // would block for ever if opened
        {QStringLiteral("/dev/zero"), 1 << 20, "not a regular file"},
        {dir.path(), 1 << 20, "not a regular file"},
        {dir.filePath("missing"), 1 << 20, "does not exist"},
        {sparse, kProgramFileLimit, "too large"},
    };
    for (const Case& c : cases) {
        const FileBytes r = readRegularFile(c.path, c.limit);
        EXPECT_FALSE(r.ok()) << qPrintable(c.path);
        EXPECT_TRUE(r.error.contains(c.path)) << qPrintable(r.error);
        EXPECT_TRUE(r.error.contains(QLatin1String(c.says))) << qPrintable(r.error);
        EXPECT_TRUE(r.bytes.isEmpty());
    }
}
