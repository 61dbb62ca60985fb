/*
 * Draws on a PageDocument and checks what was recorded, then what it becomes as an image, a PDF
 * and a set of PNG files. Drawing is stateful: font, colours, pen, brush and coordinates are set
 * as fields, and the next print or draw call turns them into an operation on the current page, so
 * fields come before their call. Coordinates are twips, 1440 to the inch, and the expected pixels
 * follow from the dots per inch passed to the renderer. Four tests share the two-page sample
 * document; the other two build their own to exercise fonts and colours.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include "TestSupport.h"
#include "surface/PageDocument.h"
#include "surface/RenderPage.h"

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
    doc.x1 = 144;
    doc.y1 = 720;
    doc.x2 = 2880;
    doc.y2 = 720;
    doc.drawFigure(Figure::Line);
    doc.brushStyle = BrushStyle::Solid;
    doc.x1 = 1440;
    doc.y1 = 1440;
    doc.x2 = 2880;
    doc.y2 = 2160;  // 1 x 0.5 inch
    doc.drawFigure(Figure::Rectangle);
    doc.brushStyle = BrushStyle::Hollow;
    doc.x1 = 3600;
    doc.y1 = 1440;
    doc.x2 = 5040;
    doc.y2 = 2160;
    doc.drawFigure(Figure::Ellipse);
    // The string holds x y pairs, here (144, 2600), (1000, 2600) and (1000, 2800): one level
    // stretch, then one going down.
    doc.drawPolyline(" 144 2600 1000 2600 1000 2800");
    // Only 4 x 4 pixels, but the box is 1296 x 720 twips. The pixel checked later lies well inside
    // that box, so it is red only if the picture is stretched to fill it.
    auto picture = std::make_shared<QImage>(4, 4, QImage::Format_RGB32);
    picture->fill(QColor(255, 0, 0));
    doc.x1 = 4320;
    doc.y1 = 144;
    doc.x2 = 5616;
    doc.y2 = 864;
    doc.drawPicture(picture);
    doc.newPage();
    doc.font = SurfaceFont{"Times New Roman", 10};
    doc.currentX = 2880;
    doc.currentY = 1440;
    doc.textAlign = TextAlign::CenterTop;
    doc.printText("Second sheet");
    // The first page ended with a hollow brush, so the fill is turned on again before this
    // ellipse; its dark centre is tested later.
    doc.brushStyle = BrushStyle::Solid;
    doc.x1 = 1440;
    doc.y1 = 144;
    doc.x2 = 2160;
    doc.y2 = 864;
    doc.drawFigure(Figure::Ellipse);
    doc.endDoc();
    return doc;
}

// qGray weighs the channels, so pure red gives 255 * 11 / 32 = 87 and counts as dark too. Use it
// to tell ink from white paper, not to tell colours apart.
bool dark(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y)) < 100;
}

TEST(PageDocument, RecordsEveryOperationPerPage) {
    const PageDocument doc = sampleDocument();
    ASSERT_EQ(doc.pageCount(), 2);
    // Text, line, rectangle, ellipse, polyline and picture make six; the second page has a text
    // and an ellipse. Setting fields adds no operation.
    EXPECT_EQ(doc.page(0).ops.size(), 6u);
    EXPECT_EQ(doc.page(1).ops.size(), 2u);
    const auto& text = std::get<TextOp>(doc.page(0).ops[0]);
    EXPECT_EQ(doc.page(0).text(text), "PANEL 1234");
    EXPECT_EQ(text.position(), QPointF(144, 144));
    EXPECT_TRUE(doc.page(0).font(text).bold);
    // A minus sign starts a new number even without a blank, so this reads 10, -20, 30, -4.5, 7.
    // Five numbers make two points and the unpaired 7 is dropped.
    EXPECT_EQ(PageDocument::parsePoints(" 10-20 30 -4.5 7").size(), 2);
    EXPECT_EQ(PageDocument::parsePoints(" 10-20 30 -4.5 7")[1], QPointF(30, -4.5));
    // After an E the minus belongs to the exponent and must not split the number.
    EXPECT_EQ(PageDocument::parsePoints(" 1E-3 5").at(0), QPointF(0.001, 5));
}

TEST(PageDocument, PagesKeepEachFontAndColourOnceAndEveryTextAsDrawn) {
    const SurfaceFont arial{"Arial", 10};
    const SurfaceFont arialBold{"Arial", 10, true};
    const SurfaceFont arialFitted{"Arial", 7.25};
    const SurfaceFont times{"Times New Roman", 10};
    struct Drawn {
        QString text;
        SurfaceFont font;
        QColor color;
        QPointF at;
    };
    // Runs of one font and colour, fonts and colours coming back, equal colours made two ways,
    // empty and non-Latin texts, fractional positions.
    const std::vector<Drawn> drawn = {
        {"Part 1", arial, Qt::black, {100, 200}},
        {"Part 2", arial, QColor(0, 0, 0), {100.5, 400.25}},
        {"", arialBold, Qt::red, {0, 0}},
        {"Größe ½", arialFitted, QColor(255, 0, 0), {-30, 15}},
        {"Cabinet", times, QColor(0, 0, 255), {5000, 7000}},
        {"Part 3", arial, Qt::black, {100, 600}},
        {"Bold again", arialBold, QColor(0, 0, 255), {1, 2}},
    };
    PageDocument doc;
    doc.startDoc();
    for (const Drawn& d : drawn) {
        doc.font = d.font;
        doc.textColor = d.color;
        doc.currentX = d.at.x();
        doc.currentY = d.at.y();
        doc.printText(d.text);
    }
    // Red and blue are already in the page's table from the texts, so the rectangle must reuse
    // those entries and leave the colour count at three.
    doc.penColor = Qt::red;
    doc.brushColor = QColor(0, 0, 255);
    doc.drawFigure(Figure::Rectangle);
    doc.compactLastPage();
    const Page& page = doc.page(0);
    // Seven texts and one rectangle: the empty text is recorded as well, which keeps operation i
    // in step with drawn[i] in the loop below.
    ASSERT_EQ(page.ops.size(), drawn.size() + 1);
    EXPECT_EQ(page.fonts.size(), 4u);
    EXPECT_EQ(page.colors.size(), 3u);
    for (size_t i = 0; i < drawn.size(); ++i) {
        const auto& op = std::get<TextOp>(page.ops[i]);
        EXPECT_EQ(page.text(op), drawn[i].text) << i;
        EXPECT_EQ(page.font(op), drawn[i].font) << i;
        EXPECT_EQ(page.color(op.color), drawn[i].color) << i;
        EXPECT_EQ(op.position(), drawn[i].at) << i;
    }
    const auto& figure = std::get<FigureOp>(page.ops.back());
    EXPECT_EQ(page.color(figure.penColor), QColor(Qt::red));
    EXPECT_EQ(page.color(figure.brushColor), QColor(0, 0, 255));
    EXPECT_EQ(page.ops.capacity(), page.ops.size());
    // The next page has tables of its own.
    doc.newPage();
    doc.font = times;
    doc.textColor = Qt::green;
    doc.printText("Next");
    // Pen and brush are still red and blue here, yet only green is listed: a colour enters a
    // page's table when an operation uses it, not when the field is set.
    EXPECT_EQ(doc.page(1).fonts, std::vector<SurfaceFont>{times});
    EXPECT_EQ(doc.page(1).colors, std::vector<QColor>{QColor(Qt::green)});
}

TEST(RenderPage, TextsReplayInTheirOwnColours) {
    PageDocument doc(QSizeF(2880, 1440));
    doc.startDoc();
    doc.font = SurfaceFont{"Arial", 40, true};
    // Red returns after blue, so a renderer that kept the colour of the previous text would fail
    // on the second or third letter.
    const std::vector<QColor> colors = {QColor(220, 0, 0), QColor(0, 0, 220), QColor(220, 0, 0)};
    for (size_t i = 0; i < colors.size(); ++i) {
        doc.textColor = colors[i];
        doc.currentX = 100 + 900 * static_cast<double>(i);
        doc.currentY = 400;
        doc.printText("W");
    }
    const QImage image = renderPageImage(doc, 0, 72);  // a twentieth of a twip per pixel
    for (size_t i = 0; i < colors.size(); ++i) {
        // At 72 dpi one pixel covers 20 twips, so the letters start at x = 5, 50 and 95. The
        // 40-pixel window ends before the next letter begins, so no neighbour's ink is counted.
        const int left = static_cast<int>((100 + 900 * i) / 20);
        int red = 0, blue = 0;
        for (int y = 20; y < 60; ++y)
            for (int x = left; x < left + 40; ++x) {
                const QColor c = image.pixelColor(x, y);
                // White paper is high in both channels and so counts for neither colour; only
                // clearly red or clearly blue ink does.
                red += c.red() > 150 && c.blue() < 100;
                blue += c.blue() > 150 && c.red() < 100;
            }
        if (colors[i].red() > 0)
            EXPECT_TRUE(red > 20 && blue == 0) << i << " " << red << " " << blue;
        else
            EXPECT_TRUE(blue > 20 && red == 0) << i << " " << red << " " << blue;
    }
}

TEST(RenderPage, PngGeometryLandsOnTheRightPixels) {
    const PageDocument doc = sampleDocument();
    const QImage page = renderPageImage(doc, 0, 144);  // 0.1 inch = 14.4 pixels
    ASSERT_EQ(page.size(), QSize(576, 288));
    // Solid rectangle: 1.0..2.0 x 1.0..1.5 inches.
    EXPECT_TRUE(dark(page, 216, 180));
    // One pixel is 10 twips here, so the rectangle spans 144..288 by 144..216. This point is just
    // inside its corner; the next two lie four pixels beyond the left and right sides, leaving
    // room for the outline.
    EXPECT_TRUE(dark(page, 146, 146));
    EXPECT_FALSE(dark(page, 140, 180));
    EXPECT_FALSE(dark(page, 292, 180));
    // Hollow ellipse 2.5..3.5 x 1.0..1.5: outline dark, middle white.
    EXPECT_FALSE(dark(page, 432, 180));
    // The top of the ellipse falls on the pixel edge at y = 144, so rounding may put the outline a
    // row higher or lower.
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
    // Inside the ellipse's bounding box but outside its curve; a rectangle drawn by mistake would
    // be dark here.
    EXPECT_FALSE(dark(second, 146, 16));
}

TEST(RenderPage, PdfKeepsPagesTextAndPaperSize) {
    test::TempHome home;
    const QString pdf = home.file("out.pdf");
    // An empty string from the writer means success, so a failure shows its message in the test
    // output.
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
    // 4 x 2 inches at 300 dpi. An image that failed to load has size 0 x 0, so this also proves
    // the file exists and is readable.
    EXPECT_EQ(first.size(), QSize(1200, 600));
    EXPECT_TRUE(QFile::exists(home.file("png/page-0002.png")));
    EXPECT_FALSE(QFile::exists(home.file("png/page-0003.png")));
}

}  // namespace
}  // namespace varnook
