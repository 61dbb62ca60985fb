#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "surface/PageDocument.h"
#include "surface/PageWriters.h"
#include "surface/PdfWriter.h"
#include "surface/RenderPage.h"

namespace varnook {
namespace {

TEST(PdfWriter, NumbersAreWrittenShort) {
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {0, 2, "0"},
        {12, 2, "12"},
        {-3.5, 2, "-3.5"},
        {0.25, 2, ".25"},
        {-0.25, 2, "-.25"},
        {0.004, 2, "0"},
        {-0.004, 2, "0"},
        {1234.567, 2, "1234.57"},
        {100.1, 2, "100.1"},
        {7.999, 2, "8"},
        {15840, 2, "15840"},
        {0.05, 2, ".05"},
        {128 / 255.0, 3, ".502"},
        {1, 3, "1"},
        {612.0001, 4, "612.0001"},
        {2.5, 0, "3"},
        {1e12, 2, "1000000000"},
        {-1e12, 2, "-1000000000"},
        {std::numeric_limits<double>::quiet_NaN(), 2, "0"},
        {std::numeric_limits<double>::infinity(), 2, "1000000000"},
    };
    for (const auto& c : cases) {
        std::string out = "x";
        appendPdfNumber(out, c.value, c.decimals);
        EXPECT_EQ(out, std::string("x") + c.text) << c.value << " " << c.decimals;
    }
}

/// How numbers were written before: the same rounding, divisions by the scale looked up.
void divisionPdfNumber(std::string& out, double value, int decimals) {
    static constexpr long long kScale[] = {1, 10, 100, 1000, 10000};
    decimals = std::clamp(decimals, 0, 4);
    if (!(value == value)) value = 0;
    value = std::clamp(value, -1e9, 1e9);
    const long long scale = kScale[decimals];
    const double scaled = value * static_cast<double>(scale);
    long long n =
        scaled >= 0 ? static_cast<long long>(scaled + 0.5) : -static_cast<long long>(-scaled + 0.5);
    if (n == 0) {
        out += '0';
        return;
    }
    if (n < 0) {
        out += '-';
        n = -n;
    }
    const long long whole = n / scale;
    long long fraction = n % scale;
    if (whole != 0) out += std::to_string(whole);
    if (fraction == 0) return;
    int digits = decimals;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    out += '.';
    char buffer[4];
    for (int i = digits - 1; i >= 0; --i) {
        buffer[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    out.append(buffer, static_cast<size_t>(digits));
}

TEST(PdfWriter, NumbersAreWrittenAsByDivision) {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1e9,
                                  -1e9,
                                  1e9 + 1,
                                  1e300,
                                  -1e300,
                                  5e-5,
                                  -5e-5,
                                  4.9999e-5,
                                  0.005,
                                  0.015,
                                  0.025,
                                  -0.005,
                                  999999999.999,
                                  std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::denorm_min()};
    std::mt19937 random(9);
    std::uniform_real_distribution<double> exponent(-6, 10);
    for (int k = 0; k < 200000; ++k) {
        const double magnitude = std::pow(10.0, exponent(random));
        values.push_back(k % 2 ? -magnitude : magnitude);
        // Whole twips and hundredths, as pages have them.
        values.push_back(static_cast<double>(static_cast<int>(random() % 2000001) - 1000000) / 100);
    }
    for (const double v : values) {
        for (int decimals = -1; decimals <= 5; ++decimals) {
            std::string got = "x", expected = "x";
            appendPdfNumber(got, v, decimals);
            divisionPdfNumber(expected, v, decimals);
            ASSERT_EQ(got, expected) << v << " " << decimals;
        }
    }
    // Hundredths of a twip as they are, and as a hundredth of them was written.
    std::vector<qint32> hundredths = {0,
                                      1,
                                      -1,
                                      99,
                                      -99,
                                      100,
                                      -100,
                                      1000000000,
                                      -1000000000,
                                      std::numeric_limits<qint32>::max(),
                                      std::numeric_limits<qint32>::min() + 1};
    for (qint32 h = -300000; h <= 300000; ++h) hundredths.push_back(h);
    for (int k = 0; k < 100000; ++k) hundredths.push_back(static_cast<qint32>(random()));
    for (const qint32 h : hundredths) {
        std::string got, expected;
        appendPdfHundredths(got, h);
        divisionPdfNumber(expected, h / 100.0, 2);
        ASSERT_EQ(got, expected) << h;
    }
}

/// A character no Liberation font has but another installed font does, to see fallback fonts at
/// work; empty when there is none.
QString fallbackCharacter() {
    const QRawFont arial = QRawFont::fromFont(twipsFont(SurfaceFont{"Arial", 10}));
    for (const char32_t c : {U'\u2713', U'\u263A', U'\u2602', U'\u2654'}) {
        if (arial.supportsCharacter(c)) continue;
        const QString text = QString::fromUcs4(&c, 1);
        QTextLayout layout(text, twipsFont(SurfaceFont{"Arial", 10}));
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        if (!runs.isEmpty() && !runs.front().glyphIndexes().isEmpty() &&
            runs.front().glyphIndexes().front() != 0)
            return text;
    }
    return {};
}

/// One page of every kind of operation on 4 x 3 inch paper.
PageDocument everyOperation() {
    PageDocument doc(QSizeF(5760, 4320));
    doc.startDoc();
    struct Text {
        QString text;
        SurfaceFont font;
        TextAlign align;
        QColor color;
        QPointF at;
    };
    const std::vector<Text> texts = {
        {"Left panel", {"Arial", 12}, TextAlign::LeftTop, Qt::black, {150, 120}},
        {"Right side  ", {"Arial", 12, true}, TextAlign::RightTop, QColor(200, 0, 0), {5600, 120}},
        {"Centred top",
         {"Times New Roman", 14, false, true},
         TextAlign::CenterTop,
         QColor(0, 0, 180),
         {2880, 500}},
        {"Underlined AVATAR",
         {"Arial", 20, false, false, true},
         TextAlign::LeftTop,
         Qt::black,
         {150, 800}},
        {QString::fromUtf8("Größe é ø € Ω"),
         {"Arial", 12, true, true},
         TextAlign::LeftTop,
         Qt::black,
         {150, 1300}},
        {"fi office 123,5 x 19.05",
         {"Times New Roman", 11},
         TextAlign::RightTop,
         QColor(0, 120, 0),
         {5600, 1300}},
        {"Fallback " + fallbackCharacter(),
         {"Arial", 12},
         TextAlign::LeftTop,
         Qt::black,
         {150, 3900}},
        // A face without bold or italic: Qt slants its outlines (and thickens them only when it
        // draws glyphs from its cache, not outlines of large or scaled text: renderPage's way).
        {"Made bold",
         {"DejaVu Math TeX Gyre", 20, true, true},
         TextAlign::LeftTop,
         QColor(0, 0, 200),
         {2200, 3800}},
        {"Tab\tand\nbreak", {"Arial", 12}, TextAlign::CenterTop, Qt::black, {4200, 3900}},
    };
    for (const Text& t : texts) {
        doc.font = t.font;
        doc.textAlign = t.align;
        doc.textColor = t.color;
        doc.currentX = t.at.x();
        doc.currentY = t.at.y();
        doc.printText(t.text);
    }
    auto figure = [&](Figure f, double x1, double y1, double x2, double y2, BrushStyle brush,
                      double pen, QColor penColor, QColor brushColor) {
        doc.x1 = x1;
        doc.y1 = y1;
        doc.x2 = x2;
        doc.y2 = y2;
        doc.brushStyle = brush;
        doc.penWidth = pen;
        doc.penColor = penColor;
        doc.brushColor = brushColor;
        doc.drawFigure(f);
    };
    // Lines and bars on whole pixels at 100 dpi (14.4 twips): poppler snaps strokes to pixels and
    // Qt draws bars without smoothing, so only then do both draw them alike.
    figure(Figure::Line, 144, 1728, 5616, 1728, BrushStyle::Solid, 28.8, Qt::black, Qt::black);
    figure(Figure::Rectangle, 150, 1900, 1300, 2600, BrushStyle::Solid, 20, Qt::black,
           QColor(255, 200, 0));
    figure(Figure::Rectangle, 1500, 2600, 2600, 1900, BrushStyle::Hollow, 40, QColor(0, 0, 200),
           Qt::black);
    figure(Figure::Ellipse, 2800, 1900, 3900, 2600, BrushStyle::Solid, 0, Qt::black,
           QColor(0, 150, 0));
    figure(Figure::Ellipse, 4100, 1900, 5500, 2600, BrushStyle::Hollow, 25, QColor(200, 0, 0),
           Qt::black);
    figure(Figure::Ellipse, 4300, 2000, 4500, 2200, BrushStyle::Solid, 10, Qt::black, Qt::white);
    doc.penWidth = 20;
    doc.penColor = Qt::black;
    doc.drawPolyline(" 150 2800 900 3500 1500 2800 2100 3500");
    QPainterPath bars;  // a barcode's bars
    for (int i = 0; i < 30; ++i) bars.addRect(2419.2 + i * 43.2, 2808, 14.4 * (1 + i % 2), 705.6);
    doc.fillPath(bars, Qt::black);
    auto colour = std::make_shared<QImage>(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            colour->setPixel(x, y,
                             x < 10 ? qRgba(0, 0, 0, 0)
                                    : qRgba(255 * x / 40, 40, 255 * y / 30, y < 15 ? 255 : 128));
    doc.x1 = 3800;
    doc.y1 = 2800;
    doc.x2 = 4600;
    doc.y2 = 3400;
    doc.drawPicture(colour);
    auto modules = std::make_shared<QImage>(24, 12, QImage::Format_Mono);
    modules->setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 24; ++x) modules->setPixel(x, y, ((x / 2 + y / 3) % 2));
    doc.x1 = 4700;
    doc.y1 = 2800;
    doc.x2 = 5660;
    doc.y2 = 3280;
    doc.drawPicture(modules);
    doc.endDoc();
    return doc;
}

/// The first page of a PDF as poppler draws it at a resolution.
QImage rasterise(const QString& pdf, int dpi) {
    const QString prefix = QFileInfo(pdf).absolutePath() + "/raster";
    test::runProgram("pdftoppm", {"-r", QString::number(dpi), "-f", "1", "-l", "1", "-png",
                                  "-singlefile", pdf, prefix});
    return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
}

struct Difference {
    int differing = 0;  ///< blocks of 4 x 4 pixels whose mean colours differ
    int inked = 0;      ///< blocks that are not white in the reference
};

/// The largest difference of a channel's mean over a block of one image and the block a shift
/// away in the other.
int blockDifference(const QImage& a, const QImage& b, int left, int top, int size, int dx, int dy) {
    int sa[3] = {}, sb[3] = {};
    for (int y = top; y < top + size; ++y)
        for (int x = left; x < left + size; ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(std::clamp(x + dx, 0, b.width() - 1),
                                   std::clamp(y + dy, 0, b.height() - 1));
            sa[0] += qRed(p);
            sa[1] += qGreen(p);
            sa[2] += qBlue(p);
            sb[0] += qRed(q);
            sb[1] += qGreen(q);
            sb[2] += qBlue(q);
        }
    int most = 0;
    for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(sa[c] - sb[c]) / (size * size));
    return most;
}

/// Compares two images block by block: poppler and Qt smooth edges differently and poppler
/// snaps strokes to whole pixels, so single pixels differ along every edge; a block's mean colour,
/// allowing a pixel's shift, only differs where something is missing, moved or of another colour.
Difference compare(const QImage& a, const QImage& b) {
    constexpr int kBlock = 4;
    if (a.size() != b.size()) return {a.width() * a.height(), 0};
    Difference d;
    for (int top = 0; top + kBlock <= a.height(); top += kBlock)
        for (int left = 0; left + kBlock <= a.width(); left += kBlock) {
            int least = 255;
            for (int dy = -1; dy <= 1 && least > 40; ++dy)
                for (int dx = -1; dx <= 1 && least > 40; ++dx)
                    least = std::min(least, blockDifference(a, b, left, top, kBlock, dx, dy));
            d.differing += least > 40;
            int gray = 0;
            for (int y = top; y < top + kBlock; ++y)
                for (int x = left; x < left + kBlock; ++x) gray += qGray(b.pixel(x, y));
            d.inked += gray < 245 * kBlock * kBlock;
        }
    return d;
}

/// Whether the PDF passes qpdf's structure check.
bool wellFormed(const QString& pdf, QString* why) {
    QProcess check;
    check.start("qpdf", {"--check", pdf});
    if (!check.waitForFinished(60000)) return false;
    *why = QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
    return check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;
}

TEST(PdfWriter, EveryOperationLooksAsRenderPageDrawsIt) {
    test::TempHome home;
    const PageDocument doc = everyOperation();
    const QString pdf = home.file("every.pdf");
    ASSERT_EQ(writePdf(doc, pdf), "");
    QString why;
    EXPECT_TRUE(wellFormed(pdf, &why)) << why.toStdString();
    const QImage poppler = rasterise(pdf, 100);
    const QImage qt = renderPageImage(doc, 0, 100);
    ASSERT_EQ(poppler.size(), QSize(400, 300));
    const Difference d = compare(poppler, qt);
    EXPECT_GT(d.inked, 1800);  // the page is not blank
    // A missing or moved word makes tens of blocks differ; Qt's own PDF engine gave none either.
    EXPECT_LE(d.differing, 8) << d.differing << " of " << d.inked;
    // The mono picture stays one bit a pixel, the colour one lossless with its alpha as a mask.
    const QStringList images = QString::fromUtf8(test::runProgram("pdfimages", {"-list", pdf}))
                                   .split('\n', Qt::SkipEmptyParts)
                                   .mid(2);
    QStringList kinds;
    for (const QString& line : images) {
        const QStringList f = line.simplified().split(' ');
        kinds << f[2] + " " + f[5] + " " + f[7] + " " + f[8];  // type colour bpc encoding
    }
    EXPECT_EQ(kinds,
              QStringList({"image rgb 8 image", "smask gray 8 image", "image index 1 image"}));
}

TEST(PdfWriter, GreyWritesEveryColourAsItsShade) {
    // A job printed without colour: every text, figure and picture in the grey of its colour.
    test::TempHome home;
    const PageDocument doc = everyOperation();
    const QString pdf = home.file("grey.pdf");
    PdfPageWriter grey(pdf, true);
    ASSERT_EQ(writeDocument(doc, grey), "");
    QString why;
    EXPECT_TRUE(wellFormed(pdf, &why)) << why.toStdString();
    const QImage poppler = rasterise(pdf, 100);
    int coloured = 0;
    for (int y = 0; y < poppler.height(); ++y)
        for (int x = 0; x < poppler.width(); ++x) {
            const QRgb p = poppler.pixel(x, y);
            if (std::max({qRed(p), qGreen(p), qBlue(p)}) -
                    std::min({qRed(p), qGreen(p), qBlue(p)}) >
                3)
                ++coloured;
        }
    EXPECT_EQ(coloured, 0);
    QImage qt = renderPageImage(doc, 0, 100).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < qt.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(qt.scanLine(y));
        for (int x = 0; x < qt.width(); ++x)
            line[x] = qRgb(qGray(line[x]), qGray(line[x]), qGray(line[x]));
    }
    const Difference d = compare(poppler, qt);
    EXPECT_GT(d.inked, 1800);
    EXPECT_LE(d.differing, 8) << d.differing << " of " << d.inked;
}

TEST(PdfWriter, TextExtractorsReadEveryText) {
    test::TempHome home;
    const PageDocument doc = everyOperation();
    const QString pdf = home.file("every.pdf");
    ASSERT_EQ(writePdf(doc, pdf), "");
    const QString text = test::pdfText(pdf);
    const Page& page = doc.page(0);
    for (const PageOp& op : page.ops) {
        if (const auto* t = std::get_if<TextOp>(&op)) {
            for (const QString& word :
                 page.text(*t).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
                EXPECT_TRUE(text.contains(word))
                    << word.toStdString() << " in " << text.toStdString();
        }
    }
    // The placement is renderPage's: the right-aligned text ends at its position.
    const QString bbox = QString::fromUtf8(test::runProgram("pdftotext", {"-bbox", pdf, "-"}));
    const qsizetype side = bbox.indexOf(">side<");
    ASSERT_GT(side, 0) << bbox.toStdString();
    const qsizetype xMax = bbox.lastIndexOf("xMax=\"", side);
    // (its two trailing spaces shift it left as Qt shifts it)
    const QFontMetricsF bold(twipsFont(SurfaceFont{"Arial", 12, true}));
    EXPECT_NEAR(bbox.mid(xMax + 6, 10).section('"', 0, 0).toDouble(),
                (5600 - bold.horizontalAdvance("  ")) / 20.0, 0.5);
}

TEST(PdfWriter, FontsOfManyGlyphsStayOneFontAndReadable) {
    // More than 256 glyphs of one face: one TrueType font of two-byte codes, every character
    // still readable.
    test::TempHome home;
    PageDocument doc(QSizeF(12240, 15840));
    doc.startDoc();
    doc.font = SurfaceFont{"Arial", 9};
    QStringList lines;
    QString line;
    const QRawFont arial = QRawFont::fromFont(twipsFont(doc.font));
    for (char32_t c = 0x100; c < 0x500 && lines.size() < 30; ++c) {
        if (!arial.supportsCharacter(c) || !QChar::isLetter(c)) continue;
        line += QString::fromUcs4(&c, 1);
        if (line.size() == 20) {
            lines << line;
            line.clear();
        }
    }
    ASSERT_GE(lines.size(), 15);  // 300 letters and more
    for (int i = 0; i < lines.size(); ++i) {
        doc.currentX = 300;
        doc.currentY = 300 + i * 400;
        doc.printText(lines[i]);
    }
    doc.endDoc();
    const QString pdf = home.file("glyphs.pdf");
    ASSERT_EQ(writePdf(doc, pdf), "");
    QString why;
    EXPECT_TRUE(wellFormed(pdf, &why)) << why.toStdString();
    const QString text = test::pdfText(pdf);
    for (const QString& l : lines) EXPECT_TRUE(text.contains(l)) << l.toStdString();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.count("/Subtype /CIDFontType2"), 1);
    EXPECT_EQ(bytes.count("/Subtype /Type3"), 0);
}

/// pdffonts' table of a PDF: name, type, embedded, subset and ToUnicode of each font.
QStringList fontTable(const QString& pdf) {
    QStringList rows;
    const QStringList lines =
        QString::fromUtf8(test::runProgram("pdffonts", {pdf})).split('\n', Qt::SkipEmptyParts);
    for (const QString& line : lines.mid(2)) {
        // name, type (one or two words), encoding, emb, sub, uni, object, generation
        const QStringList f = line.simplified().split(' ');
        if (f.size() < 8) continue;
        rows << f.first() + " | " + f.mid(1, f.size() - 7).join(' ') + " | " +
                    f.mid(f.size() - 5, 3).join(' ');
    }
    return rows;
}

TEST(PdfWriter, EveryFontIsANamedTrueTypeSubset) {
    // The texts of every operation, fallback and slanted faces included: each font a named,
    // embedded TrueType subset with a ToUnicode map.
    test::TempHome home;
    const QString pdf = home.file("every.pdf");
    ASSERT_EQ(writePdf(everyOperation(), pdf), "");
    const QStringList fonts = fontTable(pdf);
    ASSERT_GE(fonts.size(), 5) << fonts.join('\n').toStdString();
    const QRegularExpression named(
        "^[A-Z]{6}\\+[A-Za-z][\\w.-]* \\| CID TrueType \\| yes yes yes$");
    for (const QString& font : fonts)
        EXPECT_TRUE(named.match(font).hasMatch()) << font.toStdString();
    EXPECT_TRUE(fonts.join('\n').contains("+LiberationSans-Bold |"))
        << fonts.join('\n').toStdString();
    EXPECT_TRUE(fonts.join('\n').contains("+LiberationSerif-Italic |"))
        << fonts.join('\n').toStdString();
}

TEST(PdfWriter, AFontWithoutTrueTypeOutlinesStaysType3AndReadable) {
    // A CFF font (no glyf table) cannot go into a TrueType subset: its glyphs are outlines.
    const QString family = "Nimbus Sans";
    const QRawFont raw = QRawFont::fromFont(twipsFont(SurfaceFont{family, 10}));
    if (!raw.familyName().startsWith(family) || !raw.fontTable("glyf").isEmpty())
        GTEST_SKIP() << "no CFF font " << family.toStdString() << " installed (fonts-urw-base35)";
    PageDocument doc(QSizeF(5760, 1440));
    doc.startDoc();
    doc.font = SurfaceFont{family, 12};
    doc.currentX = 200;
    doc.currentY = 200;
    doc.printText("Outlines B600DL");
    doc.font = SurfaceFont{"Arial", 12};
    doc.currentY = 700;
    doc.printText("TrueType B600DL");
    doc.endDoc();
    test::TempHome home;
    const QString pdf = home.file("cff.pdf");
    ASSERT_EQ(writePdf(doc, pdf), "");
    QString why;
    EXPECT_TRUE(wellFormed(pdf, &why)) << why.toStdString();
    const QStringList fonts = fontTable(pdf);
    ASSERT_EQ(fonts.size(), 2) << fonts.join('\n').toStdString();
    EXPECT_TRUE(fonts.join('\n').contains("| Type 3 | yes no yes"))
        << fonts.join('\n').toStdString();
    EXPECT_TRUE(fonts.join('\n').contains("+LiberationSans | CID TrueType | yes yes yes"))
        << fonts.join('\n').toStdString();
    const QString text = test::pdfText(pdf);
    EXPECT_TRUE(text.contains("Outlines B600DL")) << text.toStdString();
    EXPECT_TRUE(text.contains("TrueType B600DL")) << text.toStdString();
    const Difference d = compare(rasterise(pdf, 100), renderPageImage(doc, 0, 100));
    EXPECT_LE(d.differing, 4) << d.differing << " of " << d.inked;
}

/// Black pixels of a PDF's first page as a thermal printer's driver rasterises it (1 bit, 203
/// dpi), by band of rows.
std::vector<int> inkPerBand(const QString& pdf, const std::vector<double>& bandTopsTwips) {
    const QString prefix =
        QFileInfo(pdf).absolutePath() + "/" + QFileInfo(pdf).baseName() + "-mono";
    test::runProgram("pdftoppm",
                     {"-mono", "-r", "203", "-f", "1", "-l", "1", "-singlefile", pdf, prefix});
    const QImage image = QImage(prefix + ".pbm").convertToFormat(QImage::Format_Grayscale8);
    std::vector<int> ink(bandTopsTwips.size() - 1, 0);
    for (size_t band = 0; band + 1 < bandTopsTwips.size(); ++band) {
        const int top = static_cast<int>(bandTopsTwips[band] * 203 / 1440);
        const int bottom =
            std::min(image.height(), static_cast<int>(bandTopsTwips[band + 1] * 203 / 1440));
        for (int y = top; y < bottom; ++y) {
            const uchar* row = image.constScanLine(y);
            for (int x = 0; x < image.width(); ++x) ink[band] += row[x] < 128;
        }
    }
    return ink;
}

TEST(PdfWriter, TextInkAtThermalResolutionMatchesQtsTrueTypeOutput) {
    // Lines of 6 to 12 point in the faces labels use: as heavy at 1 bit and 203 dpi as the same
    // page through Qt's own PDF writer, which embeds the TrueType fonts.
    PageDocument doc(QSizeF(5760, 7200));
    doc.startDoc();
    const std::vector<SurfaceFont> faces = {
        {"Arial", 6},           {"Arial", 8},
        {"Arial", 10, true},    {"Arial", 12},
        {"Times New Roman", 7}, {"Times New Roman", 9, false, true},
        {"Arial", 6, true},     {"Times New Roman", 12, true}};
    std::vector<double> tops;
    for (size_t i = 0; i < faces.size(); ++i) {
        doc.font = faces[i];
        doc.currentX = 150;
        doc.currentY = 150 + static_cast<double>(i) * 800;
        tops.push_back(doc.currentY - 100);
        doc.printText(QStringLiteral("B600DL Side panel 716 x 564 Rückwand"));
    }
    tops.push_back(7200);
    doc.endDoc();
    test::TempHome home;
    const QString ours = home.file("ours.pdf");
    ASSERT_EQ(writePdf(doc, ours), "");
    const QString qt = home.file("qt.pdf");
    {
        QPdfWriter writer(qt);
        writer.setResolution(1440);
        writer.setPageSize(
            QPageSize(doc.paperSize() / 20.0, QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        renderPage(doc.page(0), painter);
    }
    ASSERT_TRUE(QString::fromUtf8(test::runProgram("pdffonts", {qt})).contains("CID TrueType"));
    const std::vector<int> ourInk = inkPerBand(ours, tops), qtInk = inkPerBand(qt, tops);
    for (size_t i = 0; i < faces.size(); ++i) {
        ASSERT_GT(qtInk[i], 300) << "line " << i;
        EXPECT_NEAR(ourInk[i], qtInk[i], qtInk[i] * 0.05)
            << "line " << i << ": " << faces[i].family.toStdString() << " " << faces[i].size;
    }
}

TEST(PdfWriter, RepeatedAndLongTextsOfManyFontsReadBack) {
    // Characters of fallback fonts more than once in a text, a ligature, and texts past the
    // length that is mapped character by character: every one reads back as it was.
    const QString arrows = QString::fromUtf8("→a→ ✓✓ office ΩΩ");
    QString long1;
    for (int i = 0; i < 60; ++i) long1 += QString::fromUtf8("x→%1 ").arg(i);
    QString long2;
    for (int i = 0; i < 60; ++i) long2 += QString::fromUtf8("Ωé€ %1 ").arg(i);
    PageDocument doc(QSizeF(30000, 2000));
    doc.startDoc();
    doc.font = SurfaceFont{"Arial", 3};
    const QStringList texts = {arrows, long1, long2};
    for (int i = 0; i < texts.size(); ++i) {
        doc.currentX = 100;
        doc.currentY = 300 + i * 300;
        doc.printText(texts[i]);
    }
    doc.endDoc();
    ASSERT_GT(long1.size(), 256);
    test::TempHome home;
    const QString pdf = home.file("texts.pdf");
    ASSERT_EQ(writePdf(doc, pdf), "");
    const QString read = QString::fromUtf8(test::runProgram("pdftotext", {"-raw", pdf, "-"}));
    for (const QString& text : texts) {
        const QString expected =
            QString(text).remove(QChar(0x2713)).simplified();  // no font may have it
        const QString got = QString(read).remove(QChar(0x2713)).simplified();
        EXPECT_TRUE(got.contains(expected))
            << expected.toStdString() << " in " << read.toStdString();
    }
}

TEST(PdfWriter, EqualHolesAndArcsAreOneSymbolEach) {
    // Two pages of 2,000 holes of three sizes and 100 arcs of one shape: four Form XObjects, a
    // small file, every hole and arc drawn; an arc met once stays inline.
    PageDocument doc(QSizeF(5760, 4320));
    doc.startDoc();
    for (int page = 0; page < 2; ++page) {
        if (page > 0) doc.newPage();
        doc.penWidth = 12;
        for (int i = 0; i < 100; ++i) {
            QPolygonF arc;
            const QPointF centre(300 + (i % 10) * 520, 250 + (i / 10) * 410);
            for (int step = 0; step <= 36; ++step)
                arc << centre + QPointF(180 * std::cos(step * M_PI / 36),
                                        -150 * std::sin(step * M_PI / 36));
            doc.drawPolyline(arc);
        }
        doc.drawPolyline(QPolygonF({{100, 4200}, {900, 4000}, {1700, 4200}, {2500, 4000}}));
        doc.penWidth = 10;
        for (int i = 0; i < 2000; ++i) {
            const double size = i % 3 == 0 ? 60 : i % 3 == 1 ? 100 : 35;
            doc.brushStyle = i % 3 == 2 ? BrushStyle::Solid : BrushStyle::Hollow;
            doc.x1 = 100 + (i % 50) * 110.5;
            doc.y1 = 100 + (i / 50) * 101.25;
            doc.x2 = doc.x1 + size;
            doc.y2 = doc.y1 + size;
            doc.drawFigure(Figure::Ellipse);
        }
    }
    doc.endDoc();
    test::TempHome home;
    const QString pdf = home.file("holes.pdf");
    ASSERT_EQ(writePdf(doc, pdf), "");
    QString why;
    EXPECT_TRUE(wellFormed(pdf, &why)) << why.toStdString();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString bytes = QString::fromLatin1(file.readAll());
    // Holes are /H symbols; arcs /P ones, two here as their float points round two ways.
    EXPECT_EQ(bytes.count(QRegularExpression("/H\\d+ \\d+ 0 R")), 3);
    const qsizetype arcs = bytes.count(QRegularExpression("/P\\d+ \\d+ 0 R"));
    EXPECT_TRUE(arcs >= 1 && arcs <= 2) << arcs;
    EXPECT_EQ(bytes.count("/Subtype /Form"), 3 + arcs);
    EXPECT_LT(file.size(), 70000);  // 4,000 holes and 200 arcs of 37 points
    const Difference d = compare(rasterise(pdf, 100), renderPageImage(doc, 0, 100));
    EXPECT_GT(d.inked, 5000);
    EXPECT_LE(d.differing, 16) << d.differing << " of "
                               << d.inked;  // thin arcs: 11 drawn inline too
}

TEST(PdfWriter, NumbersNoReaderTakesAreNeverWritten) {
    // Not-a-number, infinite and huge coordinates in every kind of operation: the file stays
    // well formed and holds no "nan" or "inf".
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    PageDocument doc(QSizeF(5760, 4320));
    doc.startDoc();
    for (const double bad : {nan, inf, -inf, 1e300}) {
        doc.currentX = bad;
        doc.currentY = 100;
        doc.printText("Odd");
        doc.x1 = bad;
        doc.y1 = 10;
        doc.x2 = 500;
        doc.y2 = bad;
        doc.penWidth = 15;
        for (const Figure f : {Figure::Line, Figure::Rectangle, Figure::Ellipse}) doc.drawFigure(f);
        doc.penWidth = bad;
        doc.drawFigure(Figure::Ellipse);
        doc.drawPolyline(QPolygonF({{0, 0}, {bad, 5}, {10, bad}, {20, 20}}));
        QPainterPath path;
        path.addRect(0, 0, 100, 100);
        path.lineTo(bad, 3);
        doc.fillPath(path, Qt::black);
        doc.x1 = 0;
        doc.y1 = 0;
        doc.x2 = bad;
        doc.y2 = 100;
        doc.drawPicture(std::make_shared<QImage>(2, 2, QImage::Format_RGB32));
    }
    doc.endDoc();
    test::TempHome home;
    const QString pdf = home.file("odd.pdf");
    ASSERT_EQ(writePdf(doc, pdf), "");
    QString why;
    EXPECT_TRUE(wellFormed(pdf, &why)) << why.toStdString();
    const QString text = QString::fromUtf8(
        test::runProgram("qpdf", {"--qdf", "--object-streams=disable", pdf, "-"}));
    ASSERT_TRUE(text.contains(" Do Q")) << text.toStdString();  // the content, uncompressed
    EXPECT_FALSE(text.contains("nan", Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_FALSE(text.contains(QRegularExpression("\\binf\\b"))) << text.toStdString();
}

TEST(PdfWriter, OneBitPicturesAreDeflatedOnlyWhenTheyHaveRuns) {
    // A symbol's modules a pixel each hardly compress and go as they are; a picture with runs of
    // white and black is deflated. Both draw as Qt draws them.
    const struct {
        const char* name;
        int width;
        bool deflated;
        int (*pixel)(int x, int y);
    } cases[] = {
        {"modules", 96, false,
         [](int x, int y) { return static_cast<int>((x * 7919u + y * 104729u) % 13 < 6); }},
        {"runs", 104, true,
         [](int x, int y) { return static_cast<int>(x < 40 || (x / 16 + y / 8) % 2 == 0); }},
    };
    for (const auto& c : cases) {
        PageDocument doc(QSizeF(5760, 4320));
        doc.startDoc();
        constexpr int kHeight = 40, kTwips = 36;  // a pixel is 5 at 200 dpi
        auto picture = std::make_shared<QImage>(c.width, kHeight, QImage::Format_Mono);
        picture->setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < c.width; ++x) picture->setPixel(x, y, c.pixel(x, y));
        doc.x1 = 144;
        doc.y1 = 144;
        doc.x2 = 144 + c.width * kTwips;
        doc.y2 = 144 + kHeight * kTwips;
        doc.drawPicture(picture);
        doc.endDoc();
        test::TempHome home;
        const QString pdf = home.file("mono.pdf");
        ASSERT_EQ(writePdf(doc, pdf), "") << c.name;
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const qsizetype image =
            bytes.indexOf("/Subtype /Image /Width " + QByteArray::number(c.width));
        ASSERT_GE(image, 0) << c.name;
        const QByteArray dictionary = bytes.mid(image, bytes.indexOf(">>", image) - image);
        EXPECT_EQ(dictionary.contains("/FlateDecode"), c.deflated)
            << c.name << " " << dictionary.toStdString();
        const qsizetype lengthAt = bytes.indexOf("/Length ", image) + 8;
        const int length = bytes.mid(lengthAt, bytes.indexOf(' ', lengthAt) - lengthAt).toInt();
        if (c.deflated) {
            EXPECT_LT(length, c.width / 8 * kHeight / 2) << c.name;
        }
        // Every pixel's middle as poppler draws the page.
        const QImage raster = rasterise(pdf, 200);
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < c.width; ++x) {
                const QRgb dot = raster.pixel(20 + x * 5 + 2, 20 + y * 5 + 2);
                wrong += (qGray(dot) > 128) != (c.pixel(x, y) == 1);
            }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

TEST(PdfWriter, AFailingDeviceIsAnErrorNamingTheFileAndCancelKeepsTheOldFile) {
    test::TempHome home;
    PageDocument doc(QSizeF(5760, 4320));
    doc.startDoc();
    for (int i = 0; i < 5000; ++i) {  // a page of some hundred kilobytes
        doc.x1 = i;
        doc.y1 = i % 4000;
        doc.x2 = i + 500;
        doc.y2 = 4000 - i % 4000;
        doc.drawFigure(Figure::Line);
    }
    doc.endDoc();
    {
        PdfPageWriter writer("/dev/full");
        ASSERT_TRUE(writer.begin(doc.paperSize()));
        EXPECT_FALSE(writer.addPage(doc.page(0)) && writer.finish());
        EXPECT_TRUE(writer.error().contains("/dev/full")) << writer.error().toStdString();
    }
    // A job cancelled after its pages and fonts were written leaves the old file and nothing else.
    home.write("out/old.pdf", "old");
    {
        PdfPageWriter writer(home.file("out/old.pdf"));
        ASSERT_TRUE(writer.begin(doc.paperSize()));
        ASSERT_TRUE(writer.addPage(everyOperation().page(0)));
        ASSERT_TRUE(writer.addPage(doc.page(0)));
        writer.cancel();
        EXPECT_EQ(writer.error(), "");
    }
    EXPECT_EQ(home.read("out/old.pdf"), "old");
    EXPECT_EQ(QDir(home.file("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"old.pdf"});
}

}  // namespace
}  // namespace varnook
