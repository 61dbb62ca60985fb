#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include "TestSupport.h"
#include "labeldoc/LabelFile.h"
#include "partdata/PartListLoader.h"
#include "printing/TablePrint.h"
#include "surface/PageWriters.h"

namespace varnook {
namespace {

/// The example saw optimizer list (16 fields) with the field names of its example label.
PartTable sawList() {
    PartListResult list = loadPartList(test::examplesDir() + "parts/PXout.001", 5);
    EXPECT_TRUE(list.ok()) << list.error.toStdString();
    const LabelFileResult label = readLabelFile(test::examplesDir() + "labels/SAW PIECES.LBL");
    EXPECT_TRUE(label.ok());
    QStringList names;
    for (int k = 1; k <= list.table.fieldCount(); ++k)
        names << label.document.attribString("Lab", QStringLiteral("Fld%1").arg(k));
    list.table.setFieldNames(names);
    return std::move(list.table);
}

TEST(TablePrint, EveryColumnIsPrintedWhateverTheFit) {
    const PartTable table = sawList();
    ASSERT_EQ(table.fieldCount(), 16);
    ASSERT_LT(partTableFieldsOnPage(table), 16);  // the list is wider than a portrait page
    struct Case {
        TableFit fit;
        int pages;
        bool landscape;
    };
    const Case cases[] = {{TableFit::PagesAcross, 2, false},
                          {TableFit::Landscape, 2, true},
                          {TableFit::ShrinkToFit, 1, false}};
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const PageDocument doc = partTableDocument(table, "PXout.001", true, c.fit);
        EXPECT_EQ(doc.pageCount(), c.pages) << int(c.fit);
        EXPECT_EQ(doc.paperSize().width() > doc.paperSize().height(), c.landscape);
        const QString pdf = dir.filePath(QStringLiteral("list%1.pdf").arg(int(c.fit)));
        ASSERT_EQ(writePdf(doc, pdf), "");
        // Words of the headers may wrap into the next column in the text; compare without spaces.
        QString text = test::pdfText(pdf);
        text.remove(QRegularExpression("\\s"));
        for (int k = 1; k <= 16; ++k) {
            QString name = table.fieldName(k);
            EXPECT_TRUE(text.contains(name.remove(' ')))
                << int(c.fit) << ": " << table.fieldName(k).toStdString();
        }
        // Every part's last field (the pattern number's neighbour, the offcut code) is there too.
        EXPECT_TRUE(text.contains("R1")) << int(c.fit);
        EXPECT_TRUE(text.contains("B600SL"));
        if (c.pages > 1) {
            EXPECT_TRUE(text.contains("Fields1to")) << text.left(300).toStdString();
        }
    }
}

TEST(TablePrint, ANarrowListHasOnePageAcrossAndAnOverlongTextIsCut) {
    PartTable narrow;
    narrow.setFieldNames({"Part", "Note"});
    narrow.fill({{"Door", "left"}, {"Side", "short"}}, 2);
    EXPECT_EQ(partTableFieldsOnPage(narrow), 2);
    QTemporaryDir dir;
    ASSERT_EQ(writePdf(partTableDocument(narrow, "notes.csv"), dir.filePath("narrow.pdf")), "");
    const QString one = test::pdfText(dir.filePath("narrow.pdf"));
    EXPECT_TRUE(one.contains("short"));
    EXPECT_FALSE(one.contains("Fields 1 to"));

    // A text longer than a page's width: its column has a page of its own, cut at the margin.
    PartTable wide;
    wide.setFieldNames({"Part", "Note"});
    wide.fill({{"Door", QString(400, 'x') + "TAIL"}, {"Side", "short"}}, 2);
    EXPECT_EQ(partTableFieldsOnPage(wide), 1);
    const PageDocument doc = partTableDocument(wide, "notes.csv");
    ASSERT_EQ(doc.pageCount(), 2);
    ASSERT_EQ(writePdf(doc, dir.filePath("wide.pdf")), "");
    const QString text = test::pdfText(dir.filePath("wide.pdf"));
    EXPECT_TRUE(text.contains("Note"));
    EXPECT_TRUE(text.contains("short"));
    EXPECT_TRUE(text.contains("Fields 2 to 2 of 2"));
    EXPECT_FALSE(text.contains("TAIL"));
}

}  // namespace
}  // namespace varnook
