/*
 * Drives label loading, object editing and attribute merging at their size limits.
 * labelWithObjects builds label JSON in memory, TempHome puts it on disk and readLabelFile turns
 * it into a result that holds either an error or a document. The editing test works on one
 * document from start to end, so each expected index depends on the edits above it. The attribute
 * test needs no files and works on strings alone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QImage>
#include <QPainter>

#include "TestSupport.h"
#include "base/FileRead.h"
#include "labeldoc/AttributeText.h"
#include "labeldoc/LabelDocument.h"
#include "labeldoc/LabelFile.h"
#include "labeldoc/LabelSettings.h"
#include "labeldoc/ObjectStyle.h"

namespace varnook {
namespace {

/// A label file's JSON with a Lab object and count text objects TXT1, TXT2...
QByteArray labelWithObjects(int count,
                            const QByteArray& labAttributes = "DataSet=Custom CSV;LabPerPage=4;") {
    QByteArray json =
        R"({"format":"tallimo-label","version":1,"pageWidth":5760,"pageHeight":1440,"objects":[)";
    json += R"({"name":"Lab","kind":12,"x":-1000,"y":-1000,"attributes":")" + labAttributes + "\"}";
    // Lab comes first, so TXTn sits at index n + 1. Up to 4999, x repeats the number in the name,
    // which lets a test prove that a lookup by name reached the right object.
    for (int i = 1; i <= count; ++i)
        json += R"(,{"name":"TXT)" + QByteArray::number(i) + R"(","kind":1,"x":)" +
                QByteArray::number(i % 5000) +
                R"(,"y":10,"width":100,"height":100,"data":"t","attributes":"FontSize=8;Text=t"})";
    return json + "]}";
}

TEST(LabelFile, SpecialHugeAndCrowdedFilesAreRefusedByName) {
    test::TempHome home;
    // Opening a FIFO for reading waits for a writer, and none comes here. A reader that opened it
    // before checking the file type would hang the test instead of failing it.
    const QString fifo = home.file("PIPE.LBL");
    ASSERT_EQ(mkfifo(qPrintable(fifo), 0600), 0);
    const QString sparse = home.file("HUGE.LBL");
    {
        QFile f(sparse);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Growing the file sets its size to one byte past the limit without writing any content.
        ASSERT_TRUE(f.resize(kLabelFileLimit + 1));
    }
    home.write("CROWDED.LBL",
               labelWithObjects(kLabelObjectLimit));  // and the Lab object: one too many
    // The 20000 below is literal text while CROWDED.LBL is sized from kLabelObjectLimit, so a
    // change of the limit must be made here too.
    struct Case {
        QString path;
        const char* says;
    } cases[] = {
        {fifo, "not a regular file"},
        {sparse, "too large"},
        {home.file("CROWDED.LBL"), "at most 20000"},
        {QStringLiteral("/dev/zero"), "not a regular file"},
        {home.file("MISSING.LBL"), "does not exist"},
    };
    for (const Case& c : cases) {
        const LabelFileResult r = readLabelFile(c.path);
        EXPECT_FALSE(r.ok()) << qPrintable(c.path);
        EXPECT_TRUE(r.error.contains(c.path)) << qPrintable(r.error);
        EXPECT_TRUE(r.error.contains(QLatin1String(c.says))) << qPrintable(r.error);
        // A refused file leaves no partly loaded objects behind, even when the count is what broke
        // the limit.
        EXPECT_EQ(r.document.objectCount(), 0);
    }
    home.write("FULL.LBL", labelWithObjects(kLabelObjectLimit - 1));  // exactly at the limit loads
    EXPECT_EQ(readLabelFile(home.file("FULL.LBL")).document.objectCount(), kLabelObjectLimit);
}

TEST(LabelFile, ThousandsOfObjectsLoadAndKeepTheirNames) {
    test::TempHome home;
    home.write("MANY.LBL", labelWithObjects(3000));
    LabelFileResult r = readLabelFile(home.file("MANY.LBL"));
    ASSERT_TRUE(r.ok()) << qPrintable(r.error);
    LabelDocument& doc = r.document;
    ASSERT_EQ(doc.objectCount(), 3001);
    // Indexes count from 1, because 0 is the answer for a name that is not there.
    EXPECT_EQ(doc.objectIndex("Lab"), 1);
    EXPECT_EQ(doc.objectIndex("TXT3000"), 3001);
    EXPECT_EQ(doc.object("TXT1500")->x, 1500);
    EXPECT_EQ(readLabelSettings(doc).labelsPerPage, 4);
    // Removing from the middle moves the later objects up; names still find them.
    ASSERT_TRUE(doc.removeObject("TXT10"));
    EXPECT_EQ(doc.objectIndex("TXT10"), 0);
    // TXT11 was at 12 before the removal.
    EXPECT_EQ(doc.objectIndex("TXT11"), 11);
    EXPECT_EQ(doc.object("TXT3000")->x, 3000);
    // The gap left by TXT10 is offered again, not TXT3001.
    EXPECT_EQ(doc.nextFreeObjectName("TXT"), "TXT10");
    EXPECT_TRUE(doc.addObject(LabelObject{"TXT10", kKindText, 7, 0, 0, 0, {}, {}, {}, {}}));
    // A new object goes to the end, not into the old gap: 3000 were left, so it becomes number
    // 3001.
    EXPECT_EQ(doc.objectIndex("TXT10"), 3001);
    EXPECT_FALSE(doc.addObject(LabelObject{"TXT11", kKindText, 0, 0, 0, 0, {}, {}, {}, {}}));
    // A copy keeps its own index.
    LabelDocument copy = doc;
    // Losing Lab moves TXT11 from 11 to 10 in the copy only; an index shared by both documents
    // would fail one of the next two checks.
    copy.removeObject("Lab");
    EXPECT_EQ(copy.objectIndex("TXT11"), 10);
    EXPECT_EQ(doc.objectIndex("TXT11"), 11);
    doc.clear();
    EXPECT_EQ(doc.objectIndex("TXT11"), 0);
    // Clearing must forget the names as well as the objects, or this add would be refused as a
    // duplicate.
    EXPECT_TRUE(doc.addObject(LabelObject{"TXT11", kKindText, 0, 0, 0, 0, {}, {}, {}, {}}));
    EXPECT_EQ(doc.objectIndex("TXT11"), 1);
}

TEST(AttributeText, ManyItemsAndRepeatedKeys) {
    // Items for a key that appears twice change its first remaining occurrence, in order.
    EXPECT_EQ(mergeAttributes("A=1;a=2;B=3;", "A;A=9"), "A=9;B=3;");
    EXPECT_EQ(mergeAttributes("A=1;a=2;", "A;A"), "");
    // Items see the result of earlier ones: C=1 is appended, c=2 changes it and C removes it
    // again.
    EXPECT_EQ(mergeAttributes("A=1;", "C=1;c=2;C"), "A=1;");
    EXPECT_EQ(mergeAttributes("A;A=1;", "A"), "A;");  // an item without "=" is no key
    EXPECT_EQ(attributeValue(" A =x;A=y", "a"), "x");
    // A key without "=" has no value at all, while "B=" has an empty one; callers can tell the two
    // apart.
    EXPECT_EQ(attributeValue("A=x;B", "B"), std::nullopt);
    EXPECT_EQ(attributeValue("A=x;B=", "b"), "");

    QString many;
    QString items;
    for (int i = 1; i <= 5000; ++i) {
        many += QStringLiteral("Fld%1=N%1;").arg(i);
        // Removes the even fields using lower-case keys, so the odd ones must remain in their old
        // order.
        if (i % 2 == 0) items += QStringLiteral("fld%1;").arg(i);
    }
    items += QStringLiteral("Fld1=one;New=x");
    const QString merged = mergeAttributes(many, items);
    EXPECT_TRUE(merged.startsWith("Fld1=one;Fld3=N3;Fld5=N5;"));
    EXPECT_TRUE(merged.endsWith("Fld4999=N4999;New=x;"));
    // FLD7 repeats a key already present, so the size stays 5000 and the first value, N7, wins.
    // Index keys are lower case.
    const QHash<QString, QString> index = attributeIndex(many + QStringLiteral("FLD7=later;"));
    EXPECT_EQ(index.size(), 5000);
    EXPECT_EQ(index.value("fld7"), "N7");
    EXPECT_EQ(index.value("fld5000"), "N5000");
}

}  // namespace
}  // namespace varnook
