/*
 * Pins down the exact bytes the label writer produces. One test loads example files and compares
 * the output with what is on disk; the other builds a document in memory, pulls the member names
 * out of its JSON in order, then parses it back to compare values. A change to indentation, member
 * order or omitted members shows up here.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "TestSupport.h"
#include "labeldoc/LabelFile.h"

namespace varnook {
namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed open is recorded
    // and the caller goes on with empty bytes.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

TEST(LabelFileWrite, HandKeptFilesSaveBackByteForByte) {
    // The example labels are written as people write them: documented member order, four-space
    // indents. Saving one without changes must give the same bytes.
    for (const char* name : {"labels/CABINET PARTS.LBL", "labels/SAW PIECES.LBL"}) {
        // The parts are joined without a separator, so examplesDir() must end with a slash.
        const QString path = test::examplesDir() + name;
        const LabelFileResult label = readLabelFile(path);
        ASSERT_TRUE(label.ok()) << label.error.toStdString();
        EXPECT_EQ(labelFileBytes(label.document), fileBytes(path)) << name;
    }
}

TEST(LabelFileWrite, MembersInTheDocumentedOrder) {
    LabelDocument doc;
    doc.setPageSize(5760, 1440);
    doc.addObject(
        LabelObject{"Lab", kKindAttributes, -1000, -1000, 0, 0, "", {}, {}, "Printer=Labels;"});
    // The quote, backslash, newline, tab and control character must each be escaped inside a JSON
    // string.
    doc.addObject(LabelObject{"CUP1", 5, 3000, 100, 2000, 900, "a|b;\"q\"\\\n\t\x01 é", "500|500",
                              "1|2", "ObjectBorderStyle=1"});
    const QByteArray bytes = labelFileBytes(doc);
    QStringList order;
    // Finds names only at the start of a line, so it relies on each member having its own line.
    // The re delimiter is needed because the pattern itself contains a parenthesis followed by a
    // quote.
    const QRegularExpression key(R"re(^\s*"(\w+)":)re", QRegularExpression::MultilineOption);
    for (auto it = key.globalMatch(QString::fromUtf8(bytes)); it.hasNext();)
        order.append(it.next().captured(1));
    // Lab has no tableFormat or pens because both are empty, yet its empty data is still written.
    EXPECT_EQ(order, QStringList({"format",      "version", "pageWidth",  "pageHeight", "objects",
                                  "name",        "kind",    "x",          "y",          "width",
                                  "height",      "data",    "attributes", "name",       "kind",
                                  "x",           "y",       "width",      "height",     "data",
                                  "tableFormat", "pens",    "attributes"}));
    // Texts come back exactly, escapes included.
    const LabelFileResult back = parseLabelFile(bytes, "mem");
    ASSERT_TRUE(back.ok()) << back.error.toStdString();
    ASSERT_EQ(back.document.objects().size(), 2u);
    EXPECT_EQ(back.document.objects()[1].data, QString::fromUtf8("a|b;\"q\"\\\n\t\x01 é"));
    EXPECT_EQ(back.document.objects()[1].pens, "1|2");
    EXPECT_EQ(back.document.pageWidth(), 5760);
    // An empty label is valid JSON too.
    EXPECT_TRUE(parseLabelFile(labelFileBytes(LabelDocument()), "empty").ok());
}

}  // namespace
}  // namespace varnook
