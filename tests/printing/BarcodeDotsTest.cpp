/*
 * Tests that barcodes land on a printer's dot grid and can be read back. A SymbolsJob holds a
 * label with two symbols; after printing, the helpers measure runs of dark and light pixels along
 * a line and compare them with whole modules. Further tests hold printedRaster against a slow
 * reference and against the printed page. The last ones follow the read-back result through
 * runPrintJob, the print command with its exit code, and the journal. The geometry rests on the
 * label's fixed boxes and margin, which recur as numbers in many tests.
 */
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <cmath>
#include <cstring>

#include "TestSupport.h"
#include "barcode/BarcodeDots.h"
#include "barcode/Pdf417.h"
#include "journal/JournalStore.h"
#include "labeldoc/LabelFile.h"
#include "labeldoc/LabelSettings.h"
#include "printing/PrintJob.h"
#include "surface/PageDocument.h"
#include "surface/PageWriters.h"
#include "surface/RenderPage.h"

namespace varnook {
namespace {

// Matches PLoTop=0.5 and PLoLeft=0.5 in the label's attributes, at 1440 twips to the inch. It is
// added to an object's place to find it on the page, so a change of those settings has to be made
// here too.
constexpr double kMarginTwips = 720;  // the test label's origin: half-inch margins

/// A label with a Code 128 of the part's program and a PDF417 of its list name, one record.
struct SymbolsJob {
    // The page of 8640 by 2880 twips is the 6 by 2 inches of the PLoLab settings. The first field
    // of the single table row ends up in BAR1 as "%11B600DL-17" and the second in PDF1 as
    // "*%00KITCHEN 12 WEST WALL^*"; the tests look for these texts.
    SymbolsJob() {
        LabelDocument& doc = input.label;
        doc.setPageSize(8640, 2880);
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
                       "2;LabPerPage=1;PLoLabWidth=6;PLoLabHeight=2;PLoTop=0.5;"
                       "PLoLeft=0.5;PLoHeight=3;PLoWidth=7;"});
        // Odd places and sizes: nothing lies on a dot by chance.
        doc.addObject({"BAR1",
                       kKindPicture,
                       203,
                       101,
                       3917,
                       713,
                       "bc.wmf",
                       {},
                       {},
                       "Tpe=11109;Itm=000;Lim=1;"});
        doc.addObject({"PDF1",
                       kKindPicture,
                       4411,
                       97,
                       3607,
                       1913,
                       "pdf.bmp",
                       {},
                       {},
                       "Tpe=113;Itm=0;Lim=1;SeqNum=1;"});
        input.labelSettings = readLabelSettings(doc);
        auto table = std::make_shared<PartTable>();
        table->fill({{"B600DL-17", "KITCHEN 12 WEST WALL"}}, 2);
        input.table = table;
        input.preferences.ecl = "10";
    }
    /// The page as the PNG output writes it at dpi, which is also the target resolution.
    QImage png(double dpi) {
        // Each call prints anew, so preferences have to be set before it. The errors stay in
        // result and the file's place in pngPath for the caller. The grey format has one byte a
        // pixel, as readCode128 needs.
        input.printerDpi = dpi;
        const QString folder = home.file(QString("png-%1").arg(dpi));
        PngPageWriter writer(folder, dpi);
        result = runPrintJob(input, writer);
        pngPath = folder + "/" + PngPageWriter::pageFileName(0);
        return QImage(pngPath).convertToFormat(QImage::Format_Grayscale8);
    }
    test::TempHome home;
    PrintJobInput input;
    PrintJobResult result;
    QString pngPath;
};

/// The pixels of an object's box on the page (twips of the label), grown by a margin.
QRect boxPixels(const QRectF& objectTwips, double dpi, int margin) {
    // Pixels per twip. BAR1 begins at 203 + 720 = 923 twips, which at 203 dpi is 130.1 and becomes
    // 130, or 126 with a margin of 4. The margin keeps the symbol inside the box, as the layout
    // rounds the corner to the nearest dot while this cuts off.
    const double k = dpi / 1440.0;
    const QRectF box = objectTwips.translated(kMarginTwips, kMarginTwips);
    return QRect(QPoint(int(box.left() * k) - margin, int(box.top() * k) - margin),
                 QPoint(int(box.right() * k) + margin, int(box.bottom() * k) + margin));
}

/// Dark and light runs of one line of pixels from the first dark pixel to the last.
struct Runs {
    std::vector<int> dark, light;
};
// The first pass finds the outermost dark pixels and the second cuts what lies between them into
// runs, so light space around the symbol is left out. The result begins and ends with a dark run,
// which gives dark one entry more than light. A line without dark pixels leaves both empty. The
// points have to lie within the image.
Runs runsAlong(const QImage& image, QPoint from, QPoint step, int count) {
    Runs runs;
    int first = -1, last = -1;
    for (int i = 0; i < count; ++i) {
        const QPoint p = from + step * i;
        if (image.pixelColor(p).value() < 128) {
            if (first < 0) first = i;
            last = i;
        }
    }
    if (first < 0) return runs;
    for (int i = first; i <= last;) {
        const bool dark = image.pixelColor(from + step * i).value() < 128;
        int n = 0;
        while (i <= last && (image.pixelColor(from + step * i).value() < 128) == dark) ++i, ++n;
        (dark ? runs.dark : runs.light).push_back(n);
    }
    return runs;
}

/// Every dark run is k * unit - shave wide and every light run k * unit + shave.
void expectWholeModules(const Runs& runs, int unit, int shave, const std::string& where) {
    // Has to stand before min_element, whose result cannot be read for an empty list. An ASSERT in
    // a helper leaves only the helper, so the caller goes on.
    ASSERT_FALSE(runs.dark.empty()) << where;
    // With a unit of 4 and a shave of 1, a bar of two modules is 7 dots and 7 + 1 = 8, while a
    // space of one module is 5 dots and 5 - 1 = 4.
    for (const int n : runs.dark)
        EXPECT_EQ((n + shave) % unit, 0) << where << ": a bar of " << n << " dots";
    for (const int n : runs.light)
        EXPECT_EQ((n - shave) % unit, 0) << where << ": a space of " << n << " dots";
    // Divisibility alone would also accept modules of twice the unit; the narrowest bar pins down
    // the width of a single module.
    EXPECT_EQ(*std::min_element(runs.dark.begin(), runs.dark.end()), unit - shave) << where;
}

std::string readCode128(const QImage& gray) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code128);
    // The view does not copy the pixels, so gray must outlive it. The bytes per line are passed
    // because QImage pads its lines to a multiple of four bytes.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(),
                                ZXing::ImageFormat::Lum, static_cast<int>(gray.bytesPerLine()));
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    return r.isValid() ? r.text() : "<no barcode>";
}

QByteArray readPdf417File(const QString& png) {
    // Decoding runs in a process of its own, through the built program's decode command, with up
    // to 60 seconds to finish. Callers compare the whole output, so it has to be the symbol's text
    // and nothing else.
    QProcess p;
    p.start(QStringLiteral(VARNOOK_BINARY), {"decode", png});
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

TEST(BarcodeDots, BarsAndSpacesAreWholeDotsAndShavedBarsNarrower) {
    struct Case {
        double dpi;
        const char* shave;
    };
    for (const Case c : {Case{203, ""}, Case{300, ""}, Case{203, "1"}, Case{300, "1"}}) {
        SymbolsJob job;
        job.input.preferences.pdfPixShave = c.shave;
        const QImage page = job.png(c.dpi);
        const std::string where =
            QString("%1 dpi, shave \"%2\"").arg(c.dpi).arg(c.shave).toStdString();
        ASSERT_FALSE(page.isNull()) << where;
        EXPECT_EQ(job.result.errors, QStringList({kNoErrorsReported})) << where;
        const int shave = QByteArray(c.shave).toInt();

        // The Code 128: whole dots a module, the module as the box allows.
        const BarcodeSymbol code128 = encodeLinearBarcode(9, "%11B600DL-17");
        // 3917 twips at 203 dpi are 552.2 dots, cut to 552, and the integer division gives the
        // widest whole module that fits. A bar of one dot could not lose a dot, hence the check
        // for at least 2.
        const int barDots = int(3917 / 1440.0 * c.dpi) / code128.moduleCount;
        ASSERT_GE(barDots, 2) << where;
        const QRect bar = boxPixels(QRectF(203, 101, 3917, 713), c.dpi, 4);
        const Runs across =
            runsAlong(page, QPoint(bar.left(), bar.center().y()), QPoint(1, 0), bar.width());
        expectWholeModules(across, barDots, shave, where + " Code 128");
        // Taking the shave back out of each run gives its modules, and their sum has to be the
        // symbol's own count.
        int modules = 0;
        for (const int n : across.dark) modules += (n + shave) / barDots;
        for (const int n : across.light) modules += (n - shave) / barDots;
        EXPECT_EQ(modules, code128.moduleCount) << where;  // no bar lost or split
        // The reader needs light space beside the bars, so the copy is 40 pixels wider on each
        // side.
        EXPECT_EQ(readCode128(page.copy(bar.adjusted(-40, 0, 40, 0))), "%11B600DL-17") << where;

        // The PDF417: whole dots a module across every row, whole dots a row down.
        const QRect pdf = boxPixels(QRectF(4411, 97, 3607, 1913), c.dpi, 4);
        std::vector<int> rowHeights;
        // Set from the first line with dark pixels and then held for the rest, so a row with
        // another module width fails. With 2 dots a module and a shave of 1 the first bar is 15
        // wide, and (15 + 1) / 8 is 2.
        int unit = 0;
        for (int y = pdf.top(); y <= pdf.bottom(); ++y) {
            const Runs row = runsAlong(page, QPoint(pdf.left(), y), QPoint(1, 0), pdf.width());
            if (row.dark.empty()) continue;
            // The start pattern's first bar is eight modules wide.
            if (unit == 0) unit = (row.dark.front() + shave) / 8;
            expectWholeModules(row, unit, shave, where + " PDF417 line " + std::to_string(y));
            // Leaves at the first bad line, as otherwise one fault could be reported again for
            // every line below it.
            if (HasFailure()) return;
        }
        ASSERT_GE(unit, 2) << where;
        // Takes one column for each module, 20 modules in from either side. The start pattern is
        // 17 modules wide and the same in every row, so columns there would tell nothing about
        // single rows.
        for (int x = pdf.left() + unit * 20; x < pdf.right() - unit * 20; x += unit) {
            const Runs column = runsAlong(page, QPoint(x, pdf.top()), QPoint(0, 1), pdf.height());
            for (const std::vector<int>* runs : {&column.dark, &column.light})
                for (const int n : *runs) rowHeights.push_back(n);
        }
        // The shortest run stands for one row. Neighbouring rows of the same shade in a column
        // join up, so longer runs are multiples of it.
        const int rowDots = *std::min_element(rowHeights.begin(), rowHeights.end());
        for (const int n : rowHeights)
            EXPECT_EQ(n % rowDots, 0)
                << where << ": rows of " << rowDots << " dots, a run of " << n;
        EXPECT_EQ(readPdf417File(job.pngPath), "*%00KITCHEN 12 WEST WALL^*") << where;
    }
}

TEST(BarcodeDots, APdfRasterisedAtThePrintersResolutionKeepsTheDots) {
    // What a label printer's driver does with our PDF: poppler at its resolution, one bit deep.
    for (const double dpi : {203.0, 300.0}) {
        SymbolsJob job;
        job.input.printerDpi = dpi;
        const QString pdf = job.home.file(QString("labels-%1.pdf").arg(dpi));
        PdfPageWriter writer(pdf);
        ASSERT_EQ(runPrintJob(job.input, writer).errors, QStringList({kNoErrorsReported}));
        const QString raster = job.home.file(QString("raster-%1").arg(dpi));
        // With -singlefile no page number is added to the name, so the result is raster plus
        // ".pbm"; -mono makes it one bit deep.
        test::runProgram("pdftoppm",
                         {"-r", QString::number(dpi), "-mono", "-singlefile", pdf, raster});
        const QImage page = QImage(raster + ".pbm").convertToFormat(QImage::Format_Grayscale8);
        ASSERT_FALSE(page.isNull());
        const std::string where = std::to_string(int(dpi)) + " dpi, poppler";
        const int barDots =
            int(3917 / 1440.0 * dpi) / encodeLinearBarcode(9, "%11B600DL-17").moduleCount;
        const QRect bar = boxPixels(QRectF(203, 101, 3917, 713), dpi, 4);
        expectWholeModules(
            runsAlong(page, QPoint(bar.left(), bar.center().y()), QPoint(1, 0), bar.width()),
            barDots, 0, where + " Code 128");
        const QRect pdf417 = boxPixels(QRectF(4411, 97, 3607, 1913), dpi, 4);
        const Runs row = runsAlong(page, QPoint(pdf417.left(), pdf417.center().y()), QPoint(1, 0),
                                   pdf417.width());
        ASSERT_FALSE(row.dark.empty()) << where;
        expectWholeModules(row, row.dark.front() / 8, 0, where + " PDF417");
        EXPECT_EQ(readPdf417File(raster + ".pbm"), "*%00KITCHEN 12 WEST WALL^*") << where;
    }
}

TEST(BarcodeDots, AFractionOfADotShowsWhereTheOutputIsFiner) {
    // Made for 300 dpi with half a dot shaved, drawn at 600 dpi: every bar one pixel short of
    // whole dots, every space one pixel more.
    SymbolsJob job;
    job.input.printerDpi = 300;
    job.input.preferences.pdfPixShave = "0.5";
    // The document keeps the pages, laid out here for 300 dpi, so that they can be rendered
    // afterwards at 600.
    PageDocument document;
    EXPECT_EQ(runPrintJob(job.input, document).errors, QStringList({kNoErrorsReported}));
    const QImage page =
        renderPageImage(document, 0, 600).convertToFormat(QImage::Format_Grayscale8);
    const int barDots =
        int(3917 / 1440.0 * 300) / encodeLinearBarcode(9, "%11B600DL-17").moduleCount;
    const QRect bar = boxPixels(QRectF(203, 101, 3917, 713), 600, 4);
    // One dot at 300 dpi is two pixels at 600, so a module is barDots * 2 pixels and half a dot of
    // shave is 1 pixel.
    expectWholeModules(
        runsAlong(page, QPoint(bar.left(), bar.center().y()), QPoint(1, 0), bar.width()),
        barDots * 2, 1, "Code 128");
    const QRect pdf = boxPixels(QRectF(4411, 97, 3607, 1913), 600, 4);
    const Runs row =
        runsAlong(page, QPoint(pdf.left(), pdf.center().y()), QPoint(1, 0), pdf.width());
    ASSERT_FALSE(row.dark.empty());
    expectWholeModules(row, (row.dark.front() + 1) / 8, 1, "PDF417");
}

TEST(BarcodeDots, LayoutRoundsModulesDownAndTheCornerToTheNearestDot) {
    struct Case {
        QRectF box;  // twips
        int modules, rows;
        double dpi;
        QRect dots;
        int moduleDots, rowDots;
    };
    // In the fourth case 3607 twips at 300 dpi are 751.5 dots, 2.75 for each of 273 modules, so 2
    // are used and the symbol is 546 wide. The 398.5 dots of height give 5 for each of 72 rows,
    // 360 in all. The corner at 5131 twips is 1068.96 and goes to 1069. A single row takes the
    // whole height.
    const Case cases[] = {
        // 3917 twips at 203 dpi are 552.2 dots: 4 a module over 123 modules.
        {QRectF(923, 821, 3917, 713), 123, 1, 203, QRect(130, 116, 492, 100), 4, 100},
        {QRectF(923, 821, 3917, 713), 123, 1, 300, QRect(192, 171, 738, 148), 6, 148},
        // Too small for a dot a module: one dot each, wider than the box.
        {QRectF(0, 0, 500, 300), 123, 1, 203, QRect(0, 0, 123, 42), 1, 42},
        {QRectF(5131, 817, 3607, 1913), 273, 72, 300, QRect(1069, 170, 546, 360), 2, 5},
        {QRectF(10, 10, 1440, 1440), 10, 10, 0, QRect(1, 1, 200, 200), 20,
         20},  // no resolution: 203
    };
    for (const Case& c : cases) {
        const DotLayout layout = dotLayout(c.box, c.modules, c.rows, c.dpi);
        EXPECT_EQ(layout.dots, c.dots) << c.dpi << " " << c.modules;
        EXPECT_EQ(layout.moduleDots, c.moduleDots) << c.dpi << " " << c.modules;
        EXPECT_EQ(layout.rowDots, c.rowDots) << c.dpi << " " << c.modules;
    }
    EXPECT_EQ(pixelShaveDots(""), 0);
    EXPECT_EQ(pixelShaveDots("-1"), 0);
    EXPECT_EQ(pixelShaveDots(" 1.5"), 1.5);
    EXPECT_EQ(pixelShaveDots("99"), 8);
    // The subdivision is the number of parts a dot is cut into to show the shave: halves for 0.5,
    // quarters for 1.25. A shave of 0.3 also gets quarters and can only be shown to the nearest of
    // them.
    EXPECT_EQ(shaveSubdivision(1), 1);
    EXPECT_EQ(shaveSubdivision(0.5), 2);
    EXPECT_EQ(shaveSubdivision(1.25), 4);
    EXPECT_EQ(shaveSubdivision(0.3), 4);
}

/// The printed raster made the plain way: every dot of every line looked at on its own, the
/// whole raster light first.
QImage rasterDotByDot(const BarcodeSymbol& symbol, const DotLayout& layout, double shave,
                      int quietModules) {
    const int quiet = quietModules * layout.moduleDots;
    const bool linear = symbol.modules.isNull();
    // A linear symbol has no module image, and at most 8 lines are made for it however tall its
    // box is. The quiet border goes around all four sides.
    const int height = linear ? std::min(layout.dots.height(), 8) : layout.dots.height();
    QImage raster(layout.dots.width() + 2 * quiet, height + 2 * quiet, QImage::Format_Grayscale8);
    raster.fill(255);
    // A pixel is dark when its centre lies at or after from and before to. A span from 4 to 10.5
    // darkens pixels 4 to 9, as the centre of pixel 10 is at 10.5 itself. The span is clipped to
    // the symbol, so the quiet border stays light.
    const auto darken = [&](int y, double from, double to) {
        const int first = static_cast<int>(std::ceil(from - 0.5)),
                  last = static_cast<int>(std::ceil(to - 0.5));
        for (int x = std::max(0, first); x < std::min(layout.dots.width(), last); ++x)
            raster.setPixel(quiet + x, quiet + y, 0);
    };
    if (linear) {
        const double scale = layout.dots.height() > 0 ? double(height) / layout.dots.height() : 1;
        for (const DotBar& b : linearDotBars(symbol, layout, shave)) {
            const int top = static_cast<int>(std::floor(b.top * scale)),
                      bottom = std::max(top + 1, static_cast<int>(std::ceil(b.bottom * scale)));
            for (int y = top; y < std::min(bottom, height); ++y) darken(y, b.from, b.to);
        }
        return raster;
    }
    // Without a row count each image line is a row of its own. With one, a row may span several
    // image lines, and dark looks at the first of them.
    const int rows = symbol.rows > 0 ? symbol.rows : symbol.modules.height();
    const int lines = symbol.rows > 0 ? std::max(1, symbol.modules.height() / symbol.rows) : 1;
    const int sub = shaveSubdivision(shave);
    const int width = symbol.modules.width();
    const auto dark = [&](int m, int row) {
        return symbol.modules.pixelIndex(m, row * lines) == 0;
    };
    for (int row = 0; row < rows; ++row)
        for (int m = 0; m < width;) {
            if (!dark(m, row)) {
                ++m;
                continue;
            }
            const int from = m;
            while (m < width && dark(m, row)) ++m;
            const double dotFrom = from * layout.moduleDots, dotTo = m * layout.moduleDots;
            // The shave comes off the right end only and leaves at least one dot: a bar of 2 dots
            // shaved by 3 ends 1 dot after its start. The end is then rounded to the subdivision.
            // A bar from 0 to 8 shaved by 0.5 has a subdivision of 2 and ends at 7.5, which darken
            // turns into pixels 0 to 6.
            const double end =
                shave > 0
                    ? std::lround(
                          std::max(dotFrom + std::min(1.0, dotTo - dotFrom), dotTo - shave) * sub) /
                          double(sub)
                    : dotTo;
            for (int k = 0; k < layout.rowDots; ++k) darken(row * layout.rowDots + k, dotFrom, end);
        }
    return raster;
}

TEST(BarcodeDots, ThePrintedRasterIsTheDotByDotRaster) {
    Preferences prefs;
    std::vector<std::pair<std::string, BarcodeSymbol>> symbols;
    for (const char* ecl : {"", "40"}) {
        prefs.ecl = ecl;
        for (const QByteArray& content :
             {QByteArray("*%00KITCHEN 12 WEST WALL^*"), QByteArray(700, 'x') + "N10 G1 X12.5"}) {
            const Pdf417Encoding e = encodePdf417(pdf417Payload(content), 3, 2.0, prefs);
            ASSERT_EQ(e.status, 1);
            for (const BarcodeSymbol& s : e.symbols)
                symbols.emplace_back("PDF417 ecl \"" + std::string(ecl) + "\"", s);
        }
    }
    for (const auto& [number, data] : std::vector<std::pair<int, QByteArray>>{
             {9, "%11B600DL-17"}, {8, "ABC-123"}, {34, "ABC123"}, {36, "Tallimo 7"}}) {
        symbols.emplace_back("linear " + std::to_string(number), encodeLinearBarcode(number, data));
        ASSERT_TRUE(symbols.back().second.ok()) << number;
    }
    // Each symbol is made in 3 * 2 * 6 * 3 = 108 ways. A shave of 3 is wider than a bar of one or
    // two dots, which brings the one-dot minimum into play.
    for (const auto& [what, symbol] : symbols)
        for (const double dpi : {203.0, 300.0, 600.0})
            for (const QRectF box : {QRectF(733, 417, 3607, 1913), QRectF(0, 0, 5000, 700)})
                for (const double shave : {0.0, 0.25, 0.5, 1.0, 1.3, 3.0})
                    for (const int quiet : {0, 2, 10}) {
                        const DotLayout layout = dotLayout(symbol, box, dpi);
                        const QImage made = printedRaster(symbol, layout, shave, quiet);
                        const QImage plain = rasterDotByDot(symbol, layout, shave, quiet);
                        const std::string where =
                            what + QString(" at %1 dpi, %2 wide, shave %3, quiet %4")
                                       .arg(dpi)
                                       .arg(box.width())
                                       .arg(shave)
                                       .arg(quiet)
                                       .toStdString();
                        // A difference in size has to end the test, since the loop below reads the
                        // lines of both images by the size of one.
                        ASSERT_EQ(made.size(), plain.size()) << where;
                        ASSERT_EQ(made.format(), QImage::Format_Grayscale8) << where;
                        int differ = 0;
                        // With one byte a pixel, width bytes are the pixels of a line. The padding
                        // behind them is left out, as its content is not defined.
                        for (int y = 0; y < made.height(); ++y)
                            differ += std::memcmp(made.constScanLine(y), plain.constScanLine(y),
                                                  static_cast<size_t>(made.width())) != 0;
                        EXPECT_EQ(differ, 0) << where << ": lines that differ";
                    }
}

}  // namespace
}  // namespace varnook

namespace varnook {
namespace {

/// Shaved this much, the test label's symbols do not read back (a Code 128 of 4 or 6 dots a
/// module losing 3 of every bar's dots).
constexpr const char* kRuinousShave = "3";

TEST(BarcodeVerify, WhatIsReadBackIsWhatThePageShows) {
    // The raster the verification reads is the PNG page's own dots, shaved or not, so a symbol
    // that reads there reads on the page, and one that does not, does not.
    for (const double dpi : {203.0, 300.0}) {
        for (const char* shave : {"", "1", kRuinousShave}) {
            SymbolsJob job;
            job.input.preferences.pdfPixShave = shave;
            const QImage page = job.png(dpi);
            const std::string where =
                QString("%1 dpi, shave \"%2\"").arg(dpi).arg(shave).toStdString();
            const BarcodeSymbol code128 = encodeLinearBarcode(9, "%11B600DL-17");
            const Pdf417Encoding pdf417 = encodePdf417(pdf417Payload("*%00KITCHEN 12 WEST WALL^*"),
                                                       1, 3607.0 / 1913, job.input.preferences);
            ASSERT_EQ(pdf417.status, 1);
            const QRectF boxes[] = {QRectF(203, 101, 3917, 713), QRectF(4411, 97, 3607, 1913)};
            const BarcodeSymbol* symbols[] = {&code128, &pdf417.symbols.front()};
            for (int i = 0; i < 2; ++i) {
                // The layout is computed from the place on the page, margin included, because
                // rounding to dots depends on it; a box shifted only afterwards could be a dot
                // off.
                const DotLayout layout =
                    dotLayout(*symbols[i], boxes[i].translated(kMarginTwips, kMarginTwips), dpi);
                // With no quiet border the raster's first pixel is the symbol's corner and lines
                // up with layout.dots. For the Code 128 the raster is at most 8 lines high, so the
                // copy takes just those top lines from the page.
                const QImage raster = printedRaster(*symbols[i], layout, pixelShaveDots(shave), 0);
                const QImage printed = page.copy(QRect(layout.dots.topLeft(), raster.size()));
                int differ = 0;
                for (int y = 0; y < raster.height(); ++y)
                    for (int x = 0; x < raster.width(); ++x)
                        differ += (raster.pixelColor(x, y).value() < 128) !=
                                  (printed.pixelColor(x, y).value() < 128);
                EXPECT_EQ(differ, 0) << where << " symbol " << i;
            }
            const bool ruined = QByteArray(shave) == kRuinousShave;
            // Both sides are truth values: the text has to be read exactly when the shave is not
            // the ruinous one.
            EXPECT_EQ(readCode128(page) == "%11B600DL-17", !ruined) << where;
        }
    }
}

TEST(BarcodeVerify, EveryLabelsSymbolsAreReadBack) {
    SymbolsJob job;
    auto table = std::make_shared<PartTable>();
    // Three labels with two symbols each make the 6 read-backs below. The first two labels are
    // alike and still count separately.
    table->fill({{"P1", "LIST"}, {"P1", "LIST"}, {"P2", "LIST"}}, 2);
    job.input.table = table;
    job.input.printerDpi = 203;
    job.input.preferences.verifyBarcodes = true;
    PageDocument document;
    PrintJobResult r = runPrintJob(job.input, document);
    EXPECT_EQ(r.errors, QStringList({kNoErrorsReported}));
    EXPECT_EQ(r.barcodesVerified, 6);
    EXPECT_EQ(r.barcodesUnread, 0);
    EXPECT_TRUE(r.unreadLabels.empty());

    job.input.preferences.pdfPixShave = kRuinousShave;
    r = runPrintJob(job.input, document);
    EXPECT_EQ(r.barcodesUnread, 6);
    // A label is listed once even though both of its symbols fail.
    EXPECT_EQ(r.unreadLabels, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(
        r.errors.contains("Barcode BAR1 on label 2 does not read back at 203 dpi: \"%11P1\""))
        << r.errors.join("\n").toStdString();
    EXPECT_TRUE(
        r.errors.contains("Barcode PDF1 on label 3 does not read back at 203 dpi: \"*%00LIST^*\""))
        << r.errors.join("\n").toStdString();

    // Off: nothing read, nothing said.
    job.input.preferences.verifyBarcodes = false;
    // The ruinous shave is still set, so the switch alone accounts for the missing messages.
    r = runPrintJob(job.input, document);
    EXPECT_EQ(r.barcodesVerified, 0);
    EXPECT_EQ(r.errors, QStringList({kNoErrorsReported}));

    // A symbology the reader does not read is named once, not taken for unreadable.
    job.input.preferences = {};
    job.input.preferences.verifyBarcodes = true;
    job.input.label.setObjectAttrib("BAR1", "Tpe=11126");  // Telepen
    r = runPrintJob(job.input, document);
    EXPECT_EQ(r.barcodesUnread, 0);
    EXPECT_EQ(
        r.errors.count("Barcode BAR1 is not read back: the reader does not read its symbology"), 1)
        << r.errors.join("\n").toStdString();
}

TEST(BarcodeVerify, PrintVerifyNamesWhatDoesNotReadAndExitsOne) {
    SymbolsJob job;
    test::TempHome& home = job.home;
    ASSERT_EQ(writeLabelFile(job.input.label, home.file("symbols.lbl")), "");
    // Two parts with two symbols each make the 4 barcodes in the messages below.
    home.write("parts.csv", "B600DL-17,KITCHEN 12 WEST WALL\nB600SL-2,KITCHEN 12 WEST WALL\n");
    const auto print = [&](const QStringList& more) {
        return test::runVarnook(QStringList{"print", "--home", home.path(), "--label",
                                            home.file("symbols.lbl"), "--data",
                                            home.file("parts.csv")} +
                                more);
    };
    struct Case {
        const char* shave;
        QStringList output;
        bool verify;
        // With --verify a print that leaves barcodes unread exits with 1; without it the same
        // shave goes unmentioned and the exit code is 0.
        int exitCode;
        const char* says;  // in standard error
    };
    const QString pdf = home.file("out.pdf");
    const Case cases[] = {
        {"",
         {"--pdf", pdf},
         true,
         0,
         "4 barcodes read back at 300 dpi, 0 did not read as they carry"},
        {kRuinousShave,
         {"--pdf", pdf},
         true,
         1,
         "Barcode BAR1 on label 2 does not read back at 300 dpi: \"%11B600SL-2\""},
        {kRuinousShave, {"--pdf", pdf}, false, 0, nullptr},
        // The queue's own resolution, from its PPD.
        {"", {"--printer", "Thermal"}, true, 0, "4 barcodes read back at 203 dpi"},
        {"",
         {"--png", home.file("png"), "--dpi", "406"},
         true,
         0,
         "4 barcodes read back at 406 dpi"},
    };
    for (const Case& c : cases) {
        // The shave reaches the print command through this file in its home folder. It is
        // rewritten before each run, which also removes the value of the case before.
        home.write("QUORLB.INI", QByteArray("[PDFPrinting]\nPDFPixShave=") + c.shave + "\n");
        const test::VarnookRun run =
            print(c.output + (c.verify ? QStringList{"--verify"} : QStringList{}));
        const std::string where = (c.output.join(' ') + " shave " + c.shave).toStdString();
        EXPECT_EQ(run.exitCode, c.exitCode) << where << run.err.toStdString();
        if (c.says)
            EXPECT_TRUE(run.err.contains(c.says)) << where << run.err.toStdString();
        else
            EXPECT_FALSE(run.err.contains("read back")) << where << run.err.toStdString();
    }
}

TEST(BarcodeVerify, TheJournalKeepsEachLabelsReadBack) {
    // Shaved a dot, a short program's Code 128 of 6 dots a module reads; a long one's of one dot
    // a module does not (its wider bars lose their dot, its narrowest cannot).
    SymbolsJob job;
    test::TempHome& home = job.home;
    LabelDocument label = job.input.label;
    label.removeObject("PDF1");
    // 3000 twips at 300 dpi are 625 dots. Both programs share this width, so the longer text has
    // to make do with narrower modules.
    label.setObjectW("BAR1", 3000);
    ASSERT_EQ(writeLabelFile(label, home.file("bar.lbl")), "");
    const QString longName = "CABINETSIDEPANEL-LEFT-600X720-OAK";
    home.write("parts.csv", ("P1,LIST\n" + longName + ",LIST\n").toUtf8());
    home.write("QUORLB.INI", "[PDFPrinting]\nPDFPixShave=1\n");
    const test::VarnookRun run =
        test::runVarnook({"print", "--home", home.path(), "--label", home.file("bar.lbl"), "--data",
                          home.file("parts.csv"), "--pdf", home.file("out.pdf"), "--verify"});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("Barcode BAR1 on label 2 does not read back at 300 dpi"))
        << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("on label 1 ")) << run.err.toStdString();
    JournalStore store;
    ASSERT_EQ(store.open(JournalPlace{home.file("journal.sqlite"), {}}), QString());
    std::vector<JournalEntry> entries;
    // A limit of 0 does not cut the result short, and oldest first puts the entries in label
    // order, so entries[0] belongs to P1.
    ASSERT_EQ(store.search(JournalQuery{.limit = 0, .oldestFirst = true}, entries), QString());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].verify, "read at 300 dpi");
    EXPECT_EQ(entries[1].verify, "BAR1 not read at 300 dpi");

    // Without --verify nothing is read, and the journal says nothing of it.
    ASSERT_EQ(test::runVarnook({"print", "--home", home.path(), "--label", home.file("bar.lbl"),
                                "--data", home.file("parts.csv"), "--pdf", home.file("out.pdf")})
                  .exitCode,
              0);
    // Emptied so that the size below counts this search alone: two entries from the first run and
    // two from the second, with entries[2] the first of the new ones.
    entries.clear();
    ASSERT_EQ(store.search(JournalQuery{.limit = 0, .oldestFirst = true}, entries), QString());
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[2].verify, QString());
}

}  // namespace
}  // namespace varnook
