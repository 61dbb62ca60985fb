#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <atomic>
#include <cstdlib>

#include "TestSupport.h"
#include "surface/PageWriters.h"
#include "surface/RenderPage.h"

namespace varnook {
namespace {

/// Pages of texts, shapes and a polyline on 3 x 2 inch paper.
PageDocument smallDocument(int pages = 2) {
    PageDocument doc(QSizeF(4320, 2880));
    doc.startDoc();
    for (int p = 0; p < pages; ++p) {
        if (p > 0) doc.newPage();
        doc.font = SurfaceFont{"Arial", 16, true};
        doc.currentX = 200;
        doc.currentY = 150 + p * 100;
        doc.printText(QStringLiteral("PANEL %1").arg(p + 1));
        doc.brushStyle = BrushStyle::Hollow;
        doc.penWidth = 30;
        doc.x1 = 100;
        doc.y1 = 100;
        doc.x2 = 4220;
        doc.y2 = 2780;
        doc.drawFigure(Figure::Rectangle);
        doc.brushStyle = BrushStyle::Solid;
        doc.x1 = 2000;
        doc.y1 = 1000;
        doc.x2 = 3600;
        doc.y2 = 2400;
        doc.drawFigure(Figure::Ellipse);
        doc.drawPolyline(" 200 2600 1500 900 1900 2700");
    }
    doc.endDoc();
    return doc;
}

/// The names in a folder, so a test sees leftover temporary files.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

TEST(PageWriters, APdfReplacesItsTargetOnlyWhenComplete) {
    test::TempHome home;
    home.write("out/labels.pdf", "old");
    const QString target = home.file("out/labels.pdf");
    const PageDocument doc = smallDocument();
    {
        PdfPageWriter writer(target);
        ASSERT_TRUE(writer.begin(doc.paperSize()));
        ASSERT_TRUE(writer.addPage(doc.page(0)));
        writer.cancel();  // a job that failed half way
    }
    EXPECT_EQ(home.read("out/labels.pdf"), "old");
    EXPECT_EQ(entries(home.file("out")), QStringList{"labels.pdf"});
    ASSERT_EQ(writePdf(doc, target), "");
    EXPECT_TRUE(home.read("out/labels.pdf").startsWith("%PDF"));
    EXPECT_EQ(test::pdfText(target).count('\f'), 2);
    EXPECT_EQ(entries(home.file("out")), QStringList{"labels.pdf"});
}

TEST(PageWriters, FailedWritesAreErrorsNamingTheFile) {
    test::TempHome home;
    const PageDocument doc = smallDocument();
    // A device that takes nothing: every write fails.
    const QString pdfError = writePdf(doc, "/dev/full");
    EXPECT_TRUE(pdfError.contains("/dev/full")) << pdfError.toStdString();
    EXPECT_TRUE(QFileInfo("/dev/full").isSymLink() ||
                !QFileInfo("/dev/full").isFile());  // still the device
    // A page file that is a link to the device: the PNG writer checks its writes too.
    QDir().mkpath(home.file("png"));
    ASSERT_TRUE(QFile::link("/dev/full", home.file("png/page-0002.png")));
    const QString pngError = writePngPages(doc, home.file("png"), 100);
    EXPECT_TRUE(pngError.contains("page-0002.png")) << pngError.toStdString();
    EXPECT_FALSE(QImage(home.file("png/page-0001.png")).isNull());
    // A folder where the file should go.
    QDir().mkpath(home.file("folder.pdf"));
    EXPECT_TRUE(writePdf(doc, home.file("folder.pdf")).contains("folder.pdf"));
    // A target in a folder that does not exist.
    EXPECT_TRUE(writePdf(doc, home.file("no/such/folder/x.pdf")).contains("x.pdf"));
}

TEST(PageWriters, PngPagesDrawnInBandsMatchTheWholePage) {
    test::TempHome home;
    const PageDocument doc = smallDocument(1);
    constexpr double dpi = 150;
    PngPageWriter writer(home.file("png"), dpi);
    writer.setBandPixels(450 * 7);  // 7 rows a band: 43 bands cut through text and shapes
    ASSERT_EQ(writeDocument(doc, writer), "");
    const QImage banded(home.file("png/page-0001.png"));
    const QImage whole = renderPageImage(doc, 0, dpi);
    ASSERT_EQ(banded.size(), QSize(450, 300));
    EXPECT_EQ(banded.dotsPerMeterX(), whole.dotsPerMeterX());
    int differing = 0;
    int dark = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x) {
            const int a = qGray(banded.pixel(x, y));
            const int b = qGray(whole.pixel(x, y));
            differing += std::abs(a - b) > 8;
            dark += a < 100;
        }
    EXPECT_GT(dark, 1000);
    EXPECT_LE(differing, 20);  // antialiased edges may round differently by a level or two
    EXPECT_EQ(entries(home.file("png")), QStringList{"page-0001.png"});
}

TEST(PageWriters, PngRefusesPagesNoReaderTakes) {
    test::TempHome home;
    PageDocument doc(QSizeF(500 * 1440, 1440));  // 500 x 1 inches
    doc.startDoc();
    doc.endDoc();
    const QString error = writePngPages(doc, home.file("png"), 2400);
    EXPECT_TRUE(error.contains("1200000 x 2400 pixels")) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home.file("png")));
    EXPECT_EQ(writePngPages(doc, home.file("png"), 100), "");  // 50000 x 100 pixels: fine
}

}  // namespace
}  // namespace varnook
