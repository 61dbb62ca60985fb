/*
 * Records a small document of two pages and checks it three ways: as stored operations, as pixels
 * of a rendered image, and as PDF and PNG files. sampleDocument draws the pages and the tests
 * share its coordinates, so moving a shape there means working out the pixel checks again.
 * Coordinates are in twips, 1440 to the inch.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include "TestSupport.h"
#include "printing/surface/PageDocument.h"
#include "printing/surface/RenderPage.h"

namespace varnook {
namespace {

/// Two pages: texts, a line, solid and hollow rectangles and ellipses, a polyline, a picture.
PageDocument sampleDocument() {
    PageDocument doc(QSizeF(5760, 2880));  // 4 x 2 inches
    doc.startDoc();
    doc.font = SurfaceFont{"Arial", 14, true, false, false};
    doc.currentX = 144;
    doc.currentY = 144;
    doc.printText("PANEL 1234");
    doc.penWidth = 20;
    // Figures take their corners from x1 to y2 and their look from the pen and brush fields, so
    // these must be set before the draw call.
    doc.x1 = 144; doc.y1 = 720; doc.x2 = 2880; doc.y2 = 720;
    doc.drawFigure(Figure::Line);
    doc.brushStyle = BrushStyle::Solid;
    doc.x1 = 1440; doc.y1 = 1440; doc.x2 = 2880; doc.y2 = 2160;  // 1 x 0.5 inch
    doc.drawFigure(Figure::Rectangle);
    doc.brushStyle = BrushStyle::Hollow;
    doc.x1 = 3600; doc.y1 = 1440; doc.x2 = 5040; doc.y2 = 2160;
    doc.drawFigure(Figure::Ellipse);
    // Pairs of x and y: (144, 2600), (1000, 2600) and (1000, 2800), a level stroke and then one
    // down.
    doc.drawPolyline(" 144 2600 1000 2600 1000 2800");
    auto picture = std::make_shared<QImage>(4, 4, QImage::Format_RGB32);
    picture->fill(QColor(255, 0, 0));
    doc.x1 = 4320; doc.y1 = 144; doc.x2 = 5616; doc.y2 = 864;
    doc.drawPicture(picture);
    doc.newPage();
    doc.font = SurfaceFont{"Times New Roman", 10};
    // Half of 5760 and of 2880, the middle of the page, where the centred text is anchored.
    doc.currentX = 2880;
    doc.currentY = 1440;
    doc.textAlign = TextAlign::CenterTop;
    doc.printText("Second sheet");
    doc.brushStyle = BrushStyle::Solid;
    // 720 twips both ways, so the ellipse is a circle.
    doc.x1 = 1440; doc.y1 = 144; doc.x2 = 2160; doc.y2 = 864;
    doc.drawFigure(Figure::Ellipse);
    doc.endDoc();
    return doc;
}

// The threshold leaves room for softened edges, where a pixel is neither black nor white.
bool dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 100; }

TEST(PageDocument, RecordsEveryOperationPerPage) {
    const PageDocument doc = sampleDocument();
    ASSERT_EQ(doc.pageCount(), 2);
    // Text, line, rectangle, ellipse, polyline and picture. Setting a font, pen or brush adds no
    // operation.
    EXPECT_EQ(doc.page(0).ops.size(), 6u);
    EXPECT_EQ(doc.page(1).ops.size(), 2u);
    const auto& text = std::get<TextOp>(doc.page(0).ops[0]);
    EXPECT_EQ(doc.page(0).text(text), "PANEL 1234");
    EXPECT_EQ(text.position(), QPointF(144, 144));
    EXPECT_TRUE(doc.page(0).font(text).bold);
    // A minus sign starts a new number even without a blank, so the list is 10, -20, 30, -4.5, 7.
    // That makes two points, and the odd 7 is left out.
    EXPECT_EQ(PageDocument::parsePoints(" 10-20 30 -4.5 7").size(), 2);
    EXPECT_EQ(PageDocument::parsePoints(" 10-20 30 -4.5 7")[1], QPointF(30, -4.5));
    // The minus after E belongs to the exponent and must not split the number.
    EXPECT_EQ(PageDocument::parsePoints(" 1E-3 5").at(0), QPointF(0.001, 5));
}

TEST(RenderPage, PngGeometryLandsOnTheRightPixels) {
    const PageDocument doc = sampleDocument();
    // At 144 dots per inch one pixel is 10 twips, so a coordinate divided by 10 gives its pixel.
    const QImage page = renderPageImage(doc, 0, 144);  // 0.1 inch = 14.4 pixels
    ASSERT_EQ(page.size(), QSize(576, 288));
    // Solid rectangle: 1.0..2.0 x 1.0..1.5 inches.
    EXPECT_TRUE(dark(page, 216, 180));
    // Just inside the corner at (144, 144). The pen is 20 twips, or 2 pixels, wide, so the points
    // at 140 and 292 lie clear of the outline.
    EXPECT_TRUE(dark(page, 146, 146));
    EXPECT_FALSE(dark(page, 140, 180));
    EXPECT_FALSE(dark(page, 292, 180));
    // Hollow ellipse 2.5..3.5 x 1.0..1.5: outline dark, middle white.
    EXPECT_FALSE(dark(page, 432, 180));
    // The outline's top is at row 144, and rounding may put it a row or two lower, so three rows
    // are accepted.
    EXPECT_TRUE(dark(page, 432, 145) || dark(page, 432, 144) || dark(page, 432, 146));
    // Line at y = 0.5 inch from x = 0.1 to 2 inches.
    EXPECT_TRUE(dark(page, 100, 72));
    EXPECT_FALSE(dark(page, 100, 80));
    // Picture: red box 3..3.9 x 0.1..0.6 inches.
    const QColor red = page.pixelColor(500, 50);
    EXPECT_GT(red.red(), 200);
    EXPECT_LT(red.green(), 60);
    // Polyline's corner at (1000, 2600) twips = (100, 260) pixels.
    EXPECT_TRUE(dark(page, 100, 270));
    // Second page: solid circle 1..1.5 inches, centre dark.
    const QImage second = renderPageImage(doc, 1, 144);
    EXPECT_TRUE(dark(second, 180, 50));
    // Inside the circle's bounding box but outside the circle, so a filled rectangle would fail
    // here.
    EXPECT_FALSE(dark(second, 146, 16));
}

TEST(RenderPage, PdfKeepsPagesTextAndPaperSize) {
    test::TempHome home;
    const QString pdf = home.file("out.pdf");
    // The writer returns an error text, which is empty on success.
    ASSERT_EQ(writePdf(sampleDocument(), pdf), "");
    const QString text = test::pdfText(pdf);
    EXPECT_TRUE(text.contains("PANEL 1234")) << text.toStdString();
    EXPECT_TRUE(text.contains("Second sheet"));
    EXPECT_EQ(text.count(QChar('\f')), 2);  // two pages
    const QString info = QString::fromUtf8(test::runProgram("pdfinfo", {pdf}));
    // A point is 20 twips: 5760 / 20 = 288 and 2880 / 20 = 144.
    EXPECT_TRUE(info.contains("288 x 144 pts")) << info.toStdString();
}

TEST(RenderPage, PngPagesAreNumbered) {
    test::TempHome home;
    ASSERT_EQ(writePngPages(sampleDocument(), home.file("png"), 300), "");
    QImage first(home.file("png/page-0001.png"));
    // 4 x 2 inches at 300 dots per inch. File numbers start at 0001, while page indexes start at
    // 0.
    EXPECT_EQ(first.size(), QSize(1200, 600));
    EXPECT_TRUE(QFile::exists(home.file("png/page-0002.png")));
    EXPECT_FALSE(QFile::exists(home.file("png/page-0003.png")));
}

}  // namespace
}  // namespace varnook
