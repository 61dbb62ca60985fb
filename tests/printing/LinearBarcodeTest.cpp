/*
 * Checks linear barcodes from the text they carry to the bars on a printed page. The content test
 * calls linearBarcodeContent directly; the print tests go through BarcodeJob, which builds a label
 * and a one-row table, hands them to runPrintJob and keeps the resulting page. That page is
 * rendered and read back by ZXing, or its path is compared with the encoder's where ZXing has no
 * reader. Other tests pin the error list: missing data, refused characters, zero size, modules too
 * narrow for the printer. A test changes the job's input first and looks at the document after
 * run().
 */
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "barcode/Barcodes.h"
#include "base/Numbers.h"
#include "labeldoc/LabelSettings.h"
#include "printing/LabelObjects.h"
#include "printing/PrintJob.h"
#include "surface/PageDocument.h"
#include "surface/RenderPage.h"

namespace varnook {
namespace {

// The fixed fields have distinct values, so a wrong pick shows up in the expected text. The
// lengths are strings and must come through as typed: ".75" gains no leading zero.
LabelValues values(const QString& program, const QString& fieldCode = "T  O0") {
    LabelValues v;
    v.topProgram = program;
    v.face6Program = " ";
    v.fieldCode = fieldCode;
    v.topSideLetter = "W";
    v.exclusionText = "7";
    v.lengthText = "23.5";
    v.widthText = "11.25";
    v.thicknessText = ".75";
    return v;
}

TEST(LinearBarcode, Contents) {
    PrintRecord r;
    r.listName = "KITCHEN 12";
    // The first four values belong to "3114" and the last four to "4114".
    r.variables = {"a", "b", "c", "d", "e", "f", "g", "i"};
    struct Case {
        const char* tpe;
        const char* itm;
        const char* program;
        const char* content;
    };
    // With a third character of 1, the first character of the type picks the data and the "3"
    // passed as limit follows it: "2114" gives "%2" + "3" + "23.5 11.25 .75". A third character of
    // 2 or 3 switches to another layout that leaves the limit out.
    const Case cases[] = {
        {"1114", "010", "1234.CNC", "%131234.CNC T"},
        {"1114", "020", "1234.CNC", "%131234.CNC W"},
        {"1114", "011", "1234.CNC", "%131234.CNC T 7"},
        {"2114", "000", "1234.CNC", "%2323.5 11.25 .75"},
        {"3114", "000", "P", "%33a b c d"},
        {"4114", "000", "P", "%43e f g i"},
        {"1124", "000", "PANEL1.CNC", "PANEL1  1$A23.5 B11.25"},
        {"1134", "000", "P", "%00KITCHEN 12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linearBarcodeContent(c.tpe, c.itm, "3", false, r, values(c.program)),
                  QString(c.content))
            << c.tpe;
    // This field code yields no letter, yet the separating space after the program stays in the
    // content.
    EXPECT_EQ(linearBarcodeContent("1114", "010", "3", false, r, values("1234.CNC", "ABCO0")),
              QString("%131234.CNC "));
    EXPECT_FALSE(
        linearBarcodeContent("1214", "010", "3", false, r, values("P")).has_value());  // not linear
    // The flag overrides the type: "1124" gives the program and sizes in the table above, but the
    // list name here.
    EXPECT_EQ(linearBarcodeContent("1124", "000", "3", true, r, values("P")),
              QString("%00KITCHEN 12"));  // BA6
}

/// A label with one barcode object and the job that prints it for one record.
struct BarcodeJob {
    // Positions and sizes are twips, 1440 to the inch, so the page of 5760 x 1440 is a label of 4
    // x 1 inches. The defaults leave the barcode well inside it.
    BarcodeJob(const QString& tpe, const QString& program, int y = 100, int width = 4000,
               int height = 700) {
        PrintJobInput& in = input;
        LabelDocument& doc = in.label;
        doc.setPageSize(5760, 1440);
        doc.addObject({"Lab",
                       kKindAttributes,
                       -1000,
                       -1000,
                       0,
                       0,
                       {},
                       {},
                       {},
                       "DataSet=Custom CSV;KFd1= 1;KFd8= "
                       "2;LabPerPage=1;PLoLabWidth=4;PLoLabHeight=1;PLoTop=0.5;"
                       "PLoLeft=0.5;PLoHeight=2;PLoWidth=5;"});
        doc.addObject({"BAR1",
                       kKindPicture,
                       200,
                       y,
                       width,
                       height,
                       "bc.wmf",
                       {},
                       {},
                       QString("Tpe=%1;Itm=000;Lim=1;").arg(tpe)});
        // The settings are taken from the document as it stands here. A test that changes the
        // column numbers in "Lab" afterwards has to read them again before run().
        in.labelSettings = readLabelSettings(doc);
        auto table = std::make_shared<PartTable>();
        // Column 1 is the program (KFd1) and column 2 the list name (KFd8), which is empty unless
        // a test puts in its own table.
        table->fill({{program, ""}}, 2);
        in.table = table;
    }
    PrintJobResult run() { return runPrintJob(input, document); }
    PrintJobInput input;
    PageDocument document;
};

// Returns the text of the symbol found, or a marker that equals no expected content, so a failed
// read shows up as a plain mismatch. Limiting the reader to one format keeps a symbol of the wrong
// kind from passing.
std::string decode(const QImage& page, ZXing::BarcodeFormat format, bool extended) {
    const QImage gray = page.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    hints.setTryHarder(true);
    hints.setTryCode39ExtendedMode(extended);
    // The view only points at the pixels, so gray must outlive it. The row stride is passed
    // because QImage pads its rows to four bytes, and without it a width not divisible by four
    // would read skewed.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(),
                                ZXing::ImageFormat::Lum, static_cast<int>(gray.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    return result.isValid() ? result.text() : std::string("<no barcode>");
}

TEST(LinearBarcode, PrintedSymbolsScanBack) {
    struct Case {
        const char* symbology;
        ZXing::BarcodeFormat format;
        const char* expected;
    };
    // Program "1234-a.cnc": the content "%1" + Lim + program, upper-cased.
    const Case cases[] = {
        {"08", ZXing::BarcodeFormat::Code39, "%111234-A.CNC"},
        {"13", ZXing::BarcodeFormat::Code39, "%111234-A.CNC"},
        {"18", ZXing::BarcodeFormat::Code39, "%111234-A.CNC"},
        {"09", ZXing::BarcodeFormat::Code128, "%111234-A.CNC"},
        {"36", ZXing::BarcodeFormat::Code93, "%111234-A.CNC"},
        {"37", ZXing::BarcodeFormat::Code93, "%111234-A.CNC"},
    };
    for (const Case& c : cases) {
        // The two digits after "111" select the symbology: "11108" is a linear barcode of the
        // program in symbology 08.
        BarcodeJob job(QString("111") + c.symbology, "1234-a.cnc");
        const PrintJobResult r = job.run();
        EXPECT_EQ(r.errors, QStringList({kNoErrorsReported})) << c.symbology;
        // One printed document is rendered at both resolutions, so the bars have to scan at either
        // without printing again.
        for (const double dpi : {300.0, 600.0})
            EXPECT_EQ(decode(renderPageImage(job.document, 0, dpi), c.format,
                             QByteArray(c.symbology) == "18"),
                      c.expected)
                << c.symbology << " at " << dpi;
    }
}

TEST(LinearBarcode, DimensionsCarryTheirSingleValues) {
    // 406.4 is 406.399994 in single precision: the barcode carries the 7 digits a single holds.
    BarcodeJob job("21109", "P1");  // dimensions, Code 128
    // Columns 2 to 4 now hold the dimensions. KFd8 goes to 0 because column 2 no longer holds the
    // list name.
    job.input.label.setObjectAttrib("Lab", "KFd2= 2;KFd3= 3;KFd4= 4;KFd8= 0;");
    job.input.labelSettings = readLabelSettings(job.input.label);
    auto table = std::make_shared<PartTable>();
    // The fraction is worked out and cut to seven digits without a leading zero: 2/3 becomes
    // .6666667. With type 2 and Lim=1 the content is "%2" + "1" + "406.4 19.05 .6666667".
    table->fill({{"P1", "406.4", "19.05", "2/3"}}, 4);
    job.input.table = table;
    const PrintJobResult r = job.run();
    EXPECT_EQ(r.errors, QStringList({kNoErrorsReported}));
    EXPECT_EQ(decode(renderPageImage(job.document, 0, 300), ZXing::BarcodeFormat::Code128, false),
              "%21406.4 19.05 .6666667");
}

TEST(LinearBarcode, SymbologiesWithoutAReaderMatchTheEncoder) {
    // zxing cannot read Code 11, Telepen, RM4SCC or KIX: the printed bars are zint's own.
    for (const char* symbology : {"15", "26", "34", "35"}) {
        const QByteArray data = QByteArray(symbology) == "15" ? "123-45" : "ABC123";
        // Encoding the bare data first proves that the symbology itself works, so a refusal
        // further down comes from the added "%00".
        const BarcodeSymbol symbol = encodeLinearBarcode(QByteArray(symbology).toInt(), data);
        ASSERT_TRUE(symbol.ok()) << symbology << symbol.error.toStdString();
        // A list-name barcode ("Tpe" 3rd character 3) carries "%00" and the list name.
        BarcodeJob job(QString("113") + symbology, "");
        auto table = std::make_shared<PartTable>();
        table->fill({{"", QString::fromLatin1(data)}}, 2);
        job.input.table = table;
        const PrintJobResult r = job.run();
        const BarcodeSymbol expected =
            encodeLinearBarcode(QByteArray(symbology).toInt(), "%00" + data);
        if (!expected.ok()) {  // "%" is outside these symbologies' characters: reported, not drawn
            EXPECT_TRUE(r.errors.join("|").contains("cannot carry")) << symbology;
            continue;
        }
        const auto* path = std::get_if<PathOp>(&job.document.page(0).ops.at(0));
        ASSERT_NE(path, nullptr) << symbology;
        // The printed path is scaled and moved to the label, so the number of elements is compared
        // and not their coordinates.
        EXPECT_EQ(job.document.page(0).path(*path).elementCount(), expected.path.elementCount())
            << symbology;
        // Inside the object's rectangle (label origin at the 0.5 inch margins), its corner within
        // half a dot, and as wide as whole dots a module allow: short of the box by less than a
        // dot a module.
        const QRectF object(720 + 200, 720 + 100, 4000, 700);
        const QRectF bars = job.document.page(0).path(*path).boundingRect();
        const double dot = 1440.0 / kDefaultPrinterDpi;
        EXPECT_TRUE(object.adjusted(-dot / 2, -dot / 2, 1, 1).contains(bars)) << symbology;
        // Rounding a module down to whole dots loses less than one dot, so the loss over the
        // symbol stays below moduleCount dots. The one dot more leaves room for the corner's
        // shift.
        EXPECT_GT(bars.right() - object.left(), object.width() - (expected.moduleCount + 1) * dot)
            << symbology;
    }
}

TEST(LinearBarcode, MessagesAndBadObjects) {
    {
        BarcodeJob job("1114", "");  // no program, no list name
        // On the list itself, contains() matches a whole entry and so pins the exact message. The
        // checks on the joined text accept a fragment.
        EXPECT_TRUE(job.run().errors.contains("No CNC Program Name in Data file for Barcode."));
        BarcodeJob quiet("1114", "");
        quiet.input.preferences.suppressErrors = true;
        // A clean or suppressed run still returns one entry, the "no errors" line, and not an
        // empty list.
        EXPECT_EQ(quiet.run().errors, QStringList({kNoErrorsReported}));
        BarcodeJob list("1134", "");
        EXPECT_TRUE(list.run().errors.contains("No List Name in Data file for Barcode."));
    }
    {
        BarcodeJob job("1114", "P1");
        // BAR1 has its program P1, so the message marked "(Bottom)" can only belong to this second
        // barcode.
        job.input.label.addObject(
            {"BA61", kKindPicture, 100, -500, 800, 800, "", {}, {}, "Tpe=1114;"});
        EXPECT_TRUE(
            job.run().errors.contains("No CNC Program Name in Data file for Barcode. (Bottom)"));
    }
    {
        BarcodeJob job("1214", "P1");  // 2nd character not 1: nothing at all
        const PrintJobResult r = job.run();
        EXPECT_EQ(r.errors, QStringList({kNoErrorsReported}));
        EXPECT_TRUE(job.document.page(0).ops.empty());
    }
    {
        BarcodeJob job("1110", "P1", 100, 0, 0);  // zero size
        EXPECT_TRUE(job.run().errors.join("|").contains("BAR1 has no size"));
    }
    {
        BarcodeJob job("1134", "P1");
        auto table = std::make_shared<PartTable>();
        table->fill({{"P1", "LIST"}}, 2);
        job.input.table = table;
        // The third character changes from 3 to 1, so the content comes from the program "P1" and
        // no longer from "LIST".
        job.input.label.setObjectAttrib("BAR1", "Tpe=11110");  // GS1-128 cannot carry "%11P1"
        const PrintJobResult r = job.run();
        EXPECT_TRUE(r.errors.join("|").contains("BAR1 cannot carry"))
            << r.errors.join("|").toStdString();
    }
}

TEST(LinearBarcode, AHugeProgramNameCostsWhatShows) {
    // A megabyte program name no symbology takes: the error line and the note in the barcode's
    // place keep its start, on every label.
    const QString program(1'000'000, 'P');
    BarcodeJob job("11108", program);
    const PrintJobResult r = job.run();
    // Stops the test before errors[0] is read from an empty list. The messages here are cut to 300
    // characters so that a failure doesn't print a megabyte.
    ASSERT_EQ(r.errors.size(), 1) << r.errors.join("|").left(300).toStdString();
    EXPECT_TRUE(r.errors[0].startsWith("Barcode BAR1 cannot carry \"%11PPP"))
        << r.errors[0].left(300).toStdString();
    // The content is "%11" plus a million letters, 1,000,003 characters, so this bound holds only
    // if the line is cut.
    EXPECT_LE(r.errors[0].size(), 1001);
    ASSERT_EQ(job.document.pageCount(), 1);
    const Page& page = job.document.page(0);
    EXPECT_LT(page.texts.size(), 10000);
}

TEST(BarcodeModules, TooNarrowForTheLabelPrinterIsReportedOncePerObjectAndJob) {
    struct Case {
        const char* what;
        const char* code;  ///< "BAR1" Code 128 of the program, or "PDF1" a PDF417 of the list name
        int width;         ///< twips
        const char* pdfDpi;
        int rows;
        bool suppress;
        const char* expected;  ///< the error list joined by "|"
    };
    // 1000 twips are 0.69 inch, about 141 dots at 203 dpi; at 0.8 dots a module that is some 176
    // modules. The advised 1.7 inches give about 345 dots, close to 2 a module. At 600 dpi the
    // narrow box already has about 417 dots, roughly 2.4 a module, so nothing is reported.
    const Case cases[] = {
        {"narrow Code 128 at 203", "BAR1", 1000, "", 1, false,
         "Barcode BAR1 has modules of 0.8 dots at 203 dpi, too small to scan reliably; make it at "
         "least 1.7 in wide"},
        {"wide Code 128", "BAR1", 4000, "", 1, false, " * No Errors Reported *"},
        {"narrow Code 128 on many labels", "BAR1", 1000, "", 40, false,
         "Barcode BAR1 has modules of 0.8 dots at 203 dpi, too small to scan reliably; make it at "
         "least 1.7 in wide"},
        {"narrow Code 128, errors suppressed", "BAR1", 1000, "", 40, true,
         " * No Errors Reported *"},
        {"narrow Code 128 at 600 by PDFDPI", "BAR1", 1000, "600", 1, false,
         " * No Errors Reported *"},
        {"PDFDPI of no printer takes 203", "BAR1", 1000, "5", 1, false,
         "Barcode BAR1 has modules of 0.8 dots at 203 dpi, too small to scan reliably; make it at "
         "least 1.7 in wide"},
        {"small PDF417", "PDF1", 700, "", 1, false,
         "Barcode PDF1 has modules of 1.1 dots at 203 dpi, too small to scan reliably; make it at "
         "least 0.9 in wide"},
        {"small PDF417 on many labels", "PDF1", 700, "", 40, false,
         "Barcode PDF1 has modules of 1.1 dots at 203 dpi, too small to scan reliably; make it at "
         "least 0.9 in wide"},
        {"wide PDF417", "PDF1", 4000, "", 1, false, " * No Errors Reported *"},
    };
    for (const Case& c : cases) {
        const bool linear = QByteArray(c.code) == "BAR1";
        BarcodeJob job("11109", "1234-A.CNC", 100, c.width, linear ? 700 : 1000);
        if (!linear) {
            // The constructor has already added BAR1. Left in place, it could add a warning of its
            // own to the one expected for PDF1.
            job.input.label.removeObject("BAR1");
            job.input.label.addObject({"PDF1",
                                       kKindPicture,
                                       200,
                                       100,
                                       c.width,
                                       1000,
                                       "pdf.bmp",
                                       {},
                                       {},
                                       "Tpe=113;Itm=0;Lim=1;SeqNum=1;"});
        }
        std::vector<QStringList> rows;
        // Each row carries both the program and the list name, so the same table feeds either kind
        // of barcode.
        for (int i = 0; i < c.rows; ++i) rows.push_back({"1234-A.CNC", "KITCHEN 12"});
        auto table = std::make_shared<PartTable>();
        table->fill(rows, 2);
        job.input.table = table;
        job.input.preferences.pdfDpi = c.pdfDpi;
        job.input.preferences.suppressErrors = c.suppress;
        const PrintJobResult r = job.run();
        // A warning doesn't hold back a label: 40 rows still print 40.
        EXPECT_EQ(r.labels, c.rows) << c.what;
        // Comparing the whole joined list also proves that 40 labels give the warning once and
        // nothing besides.
        EXPECT_EQ(r.errors.join("|").toStdString(), c.expected) << c.what;
    }
    // The width the warning names reads back at the label printer's resolution.
    BarcodeJob job("11109", "1234-A.CNC", 100, roundHalfEven(1.7 * 1440), 700);
    const PrintJobResult r = job.run();
    EXPECT_EQ(r.errors, QStringList({kNoErrorsReported}));
    // 1.7 inches are 2448 twips. Rendering at 203 dpi puts the symbol on the coarse dots the
    // warning is about, so the advised width is shown to scan and not just to silence the message.
    EXPECT_EQ(decode(renderPageImage(job.document, 0, 203), ZXing::BarcodeFormat::Code128, false),
              "%111234-A.CNC");
}

TEST(BarcodeModules, PrinterResolutionFromPdfDpi) {
    struct Case {
        const char* typed;
        double dpi;
    };
    // Blank, unreadable, zero, negative and out-of-range entries fall back to 203. The lower limit
    // lies above 99 and no higher than 152.4; the upper one is at least 2400 and below 1e9. Spaces
    // around a number are ignored.
    const Case cases[] = {{"", 203},     {"300", 300},    {" 600 ", 600}, {"0", 203},
                          {"-300", 203}, {"99", 203},     {"2400", 2400}, {"1e9", 203},
                          {"abc", 203},  {"152.4", 152.4}};
    // The comparison is exact, so "152.4" must be kept in double precision; passing through a
    // float would change it.
    for (const Case& c : cases) EXPECT_EQ(labelPrinterDpi(c.typed), c.dpi) << c.typed;
}

}  // namespace
}  // namespace varnook
