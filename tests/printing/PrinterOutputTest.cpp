/*
 * Prints page documents through printDocument, to the "Labels" CUPS queue or to a PDF file, and
 * checks the text extracted from the result. The queue tests clear the CUPS output, print, wait
 * and only then read, so output left by an earlier test cannot satisfy a check. printDocument
 * returns an empty string on success and an error text otherwise, hence the comparisons with "".
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QThread>

#include "TestSupport.h"
#include "printing/TablePrint.h"
#include "printing/printer/PrinterOutput.h"
#include "surface/PageDocument.h"

namespace varnook {
namespace {

TEST(PrinterOutput, TheTestQueueIsListed) {
    EXPECT_TRUE(installedPrinterNames().contains("Labels"))
        << installedPrinterNames().join(",").toStdString();
}

TEST(PrinterOutput, PrintsThroughARealQueue) {
    PageDocument doc(QSizeF(12240, 15840));
    doc.startDoc();
    doc.currentX = 1440;
    doc.currentY = 1440;
    doc.printText("PRINTED THROUGH CUPS 4711");
    doc.newPage();
    doc.printText("SECOND PAGE");
    doc.endDoc();
    test::clearCupsOutput();
    ASSERT_EQ(printDocument(doc, "Labels"), "");
    ASSERT_TRUE(test::waitForCupsOutput());
    const QString text = test::pdfText(test::cupsOutput());
    EXPECT_TRUE(text.contains("PRINTED THROUGH CUPS 4711")) << text.toStdString();
    EXPECT_TRUE(text.contains("SECOND PAGE"));
}

TEST(PrinterOutput, PrintsThePartTableAsAList) {
    PartTable table;
    table.setFieldNames({"Part", "Program"});
    std::vector<QStringList> rows;
    for (int i = 1; i <= 120; ++i)
        rows.push_back({QString("Panel %1").arg(i), QString("PRG%1").arg(i)});
    table.fill(rows, 2);
    const PageDocument doc = partTableDocument(table, "kitchen.csv");
    ASSERT_EQ(doc.pageCount(), 3);  // 120 rows do not fit on two letter pages
    test::clearCupsOutput();
    ASSERT_EQ(printDocument(doc, "Labels"), "");
    ASSERT_TRUE(test::waitForCupsOutput());
    const QString text = test::pdfText(test::cupsOutput());
    EXPECT_TRUE(text.contains("kitchen.csv")) << text.left(400).toStdString();
    // The last page's number and the last row show that printing reached the end of the list. Row
    // 57 stands for its middle, and its PRG value for the second column.
    EXPECT_TRUE(text.contains("Page 3"));
    EXPECT_TRUE(text.contains("Panel 120"));
    EXPECT_TRUE(text.contains("PRG57"));
}

TEST(PrinterOutput, UnknownPrinterIsAnError) {
    PageDocument doc;
    doc.startDoc();
    doc.endDoc();
    // Only a non-empty return is required here, so the wording of the error can change freely.
    EXPECT_NE(printDocument(doc, "No Such Printer"), "");
}

TEST(PrinterOutput, APrintTargetIsAQueueOrAPdfFile) {
    test::TempHome home;
    PageDocument doc(QSizeF(12240, 15840));
    doc.startDoc();
    doc.printText("ONE");
    doc.newPage();
    doc.printText("TWO");
    doc.newPage();
    doc.printText("THREE");
    doc.endDoc();
    // The PDF file printer writes our PDF, the pages asked for only.
    const QString pdf = home.file("out.pdf");
    // The page range counts from 0: ONE is page 0, TWO page 1 and THREE page 2, so 1 to 1 leaves
    // just TWO.
    ASSERT_EQ(printDocument(doc, PrintTarget{kPdfFilePrinter, pdf}, 1, 1), "");
    const QString text = test::pdfText(pdf);
    EXPECT_TRUE(text.contains("TWO")) << text.toStdString();
    EXPECT_FALSE(text.contains("ONE") || text.contains("THREE"));
    // Without a file name (the unattended feed has nobody to ask) it says what it needs.
    const QString error = printDocument(doc, kPdfFilePrinter);
    EXPECT_TRUE(error.contains("needs a file name")) << error.toStdString();
    // A print dialog's "print to file" is a PDF file target; otherwise its queue.
    QPrinter printer;
    printer.setPrinterName("Labels");
    EXPECT_EQ(printTargetOf(printer).printer, "Labels");
    // The queue name set above stays in place, so this shows that an output file name takes
    // precedence over it.
    printer.setOutputFileName(pdf);
    EXPECT_TRUE(printTargetOf(printer).isPdfFile());
    EXPECT_EQ(printTargetOf(printer).pdfPath, pdf);
}

}  // namespace
}  // namespace varnook
