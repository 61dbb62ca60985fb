/*
 * Checks that a label survives being written and read again, and that bad input is refused with a
 * message naming its source. The first test goes through a real file with writeLabelFile and
 * readLabelFile. The second mostly hands bytes straight to parseLabelFile, whose second argument
 * supplies the name for the message, so /shop/BAD.LBL need not exist.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "labeldoc/LabelFile.h"

namespace varnook {
namespace {

TEST(LabelFile, SavedDocumentLoadsBackUnchanged) {
    test::TempHome home;
    LabelDocument doc;
    doc.setPageSize(5760, 1440);
    doc.addObject(LabelObject{"Lab", kKindAttributes, -1000, -1000, 0, 0, "", "", "",
                              "DataSet=Custom CSV;Fld1=Part;"});
    doc.addObject(LabelObject{"CUP1", kKindTable, 3000, 100, 2000, 900,
                              "Sup1|Sup2|Sup3|Sup3;cup|cup|cup|cup;", "500|500|500|500", "",
                              "ObjectBorderStyle=1"});
    // Negative positions, a non-ASCII letter, quotes and spaces around separators are all here
    // because any trimming, escaping or encoding slip would change this object.
    doc.addObject(LabelObject{"ICN1", kKindPolyline, -20, 0, 800, 800, "0 0 0 1000 |5 5 6 6", "",
                              "PenStyle=0;PenWidth=10|PenStyle=0;PenWidth=30",
                              QString::fromUtf8("Aspect=0;Text=Épaisseur \"18\" ; ok")});
    const QString path = home.file("ROUND.LBL");
    // An empty string means the write succeeded; otherwise the returned text is shown in the
    // failure.
    ASSERT_EQ(writeLabelFile(doc, path), "");
    const LabelFileResult back = readLabelFile(path);
    ASSERT_TRUE(back.ok()) << back.error.toStdString();
    EXPECT_TRUE(back.document.sameContent(doc));
    // The same bytes again: writing is stable.
    EXPECT_EQ(labelFileBytes(back.document), labelFileBytes(doc));
}

TEST(LabelFile, BadFilesAreRefusedWithTheirName) {
    struct Case {
        const char* bytes;
        const char* says;
    };
    // Text cut off in the middle of a member and empty input give the same message as plain
    // non-JSON. A newer version is refused even with no objects to read, and a repeated name is
    // refused because objects are looked up by name.
    const Case cases[] = {
        {"not json at all", "is not a label file"},
        {R"({"format": "something-else", "version": 1})", "format is not"},
        {R"({"format": "tallimo-label", "version": 2, "objects": []})", "newer version"},
        {R"({"format": "tallimo-label", "version": 1, "objects": [{"name": "TXT1", "kind)",
         "is not a label file"},
        {R"({"format": "tallimo-label", "version": 1, "objects": [{"name": "A"}, {"name": "A"}]})",
         "used twice"},
        {"", "is not a label file"},
    };
    for (const Case& c : cases) {
        const LabelFileResult r = parseLabelFile(c.bytes, "/shop/BAD.LBL");
        EXPECT_FALSE(r.ok()) << c.bytes;
        EXPECT_TRUE(r.error.contains("/shop/BAD.LBL")) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(c.says)) << r.error.toStdString();
    }
    // Missing members read as empty or 0; unknown members are ignored.
    const LabelFileResult lenient = parseLabelFile(
        R"({"format":"tallimo-label","version":1,"future":true,"objects":[{"name":"GEORECTANGLE1","kind":9}]})",
        "x");
    // Stops here if parsing failed, since the next check dereferences the pointer that object()
    // returns.
    ASSERT_TRUE(lenient.ok());
    EXPECT_EQ(lenient.document.object("GEORECTANGLE1")->width, 0);
    EXPECT_EQ(lenient.document.pageWidth(), 0);
    EXPECT_FALSE(readLabelFile("/nonexistent/NOPE.LBL").ok());
}

}  // namespace
}  // namespace varnook
