/*
 * Exercises how label pictures and cup tables get from files to printed pages, at three levels.
 * Whole jobs are built by a shared helper, run into a page document and judged by the operations
 * and errors they leave. File lookup, name checks and size rules are called directly. The picture
 * cache is driven on its own with small byte budgets, so decode counts, sharing and memory bounds
 * can be read off. Positions and drawn sizes are in twips, 1,440 to the inch, and decoded sizes
 * follow from 600 pixels to the inch.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageWriter>

#include "TestSupport.h"
#include "labeldoc/LabelSettings.h"
#include "labeldoc/ObjectStyle.h"
#include "printing/PictureObjects.h"
#include "printing/PrintJob.h"
#include "surface/PageDocument.h"
#include "surface/PageWriters.h"

namespace varnook {
namespace {

// Encodes a plain red picture into memory, so each test picks the pixel size it needs. The pixels
// are opaque and 32 bits deep, which the byte counts of the cache tests rely on. The format is
// named because a buffer has no file name to take it from.
QByteArray pngBytes(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/// A label with the program in field 2, the graphic name in 3 and the mirror flag in 4; the
/// label's folder, pictures and programs lie in home.
PrintJobInput pictureJob(const test::TempHome& home, const std::vector<QStringList>& rows,
                         const std::vector<LabelObject>& objects) {
    LabelDocument doc;
    // The margins in these settings give the offsets the tests expect: 0.25 inch from the left is
    // 360 twips and 0.5 inch from the top is 720. With two labels a page, six rows fill three
    // pages.
    doc.addObject(
        {"Lab",
         kKindAttributes,
         -1000,
         -1000,
         0,
         0,
         {},
         {},
         {},
         "DataSet=Custom CSV;KFd1= 2;KFd20= 3;KFd6= 4;LabPerPage=2;PLoLabWidth=2;PLoLabHeight=1;"
         "PLoTop=0.5;PLoLeft=0.25;PLoHeight=11;PLoWidth=8.5;"});
    for (const LabelObject& o : objects) doc.addObject(o);
    PrintJobInput in;
    in.label = doc;
    // Read from the finished document, so the settings match the attributes object added above.
    in.labelSettings = readLabelSettings(doc);
    auto table = std::make_shared<PartTable>();
    table->fill(rows, 4);
    in.table = table;
    in.pictureFolder = home.path();
    // home.path() ends in a separator, so names are appended to it directly.
    in.cncFolder = home.path() + "cnc";
    in.folderListMode = true;
    return in;
}

// The pointers lead into page.ops, so they hold only while the page lives and its operations stay
// unchanged. The loop goes by reference for the same reason: the address of a copy would dangle.
std::vector<const PictureOp*> pictures(const Page& page) {
    std::vector<const PictureOp*> list;
    for (const PageOp& op : page.ops)
        if (const auto* p = std::get_if<PictureOp>(&op)) list.push_back(p);
    return list;
}

// Gives each text as "words @x,y" in drawing order. The position is filled in before it is joined
// to the words, so a percent sign in a label's own text is not taken for a placeholder.
QStringList texts(const Page& page) {
    QStringList list;
    for (const PageOp& op : page.ops)
        if (const auto* t = std::get_if<TextOp>(&op))
            list << page.text(*t) + QString(" @%1,%2").arg(t->x).arg(t->y);
    return list;
}

TEST(PictureObjects, FixedAndDataDependentPictures) {
    test::TempHome home;
    ASSERT_TRUE(QDir(home.path()).mkpath("Pics"));
    ASSERT_TRUE(QDir(home.path()).mkpath("graphics"));
    home.write("Pics/logo.png", pngBytes(8, 4));
    // The case differs from the "door.png" in the rows, so the picture is found only if case is
    // ignored.
    home.write("graphics/Door.PNG", pngBytes(3, 3));
    home.write("graphics/broken.png", "not a picture");
    // A real picture outside the graphics folder: row 3 must be turned down for its name, not
    // because the file is missing.
    home.write("secret.png", pngBytes(2, 2));
    const PrintJobInput in =
        pictureJob(home,
                   {{"Part 1", "P1", "door.png", ""},
                    {"Part 2", "P2", "door.png", ""},
                    {"Part 3", "P3", "..\\secret.png", ""},
                    {"Part 4", "P4", "gone.png", ""},
                    {"Part 5", "P5", "", ""},
                    {"Part 6", "P6", "broken.png", ""}},
                   {{"IMG1", kKindPicture, 100, 100, 800, 400, "pics\\LOGO.png", {}, {}, {}},
                    {"GPH1", kKindPicture, 1000, 100, 600, 600, {}, {}, {}, "Path=graphics\\"},
                    {"IMG2", kKindPicture, 100, 600, 100, 100, "nothing\\here.png", {}, {}, {}}});
    PageDocument doc;
    const PrintJobResult r = runPrintJob(in, doc);
    ASSERT_EQ(doc.pageCount(), 3);
    // Both pictures on the first two labels, decoded once and shared.
    const Page& first = doc.page(0);
    // Two labels with IMG1 and GPH1 each make four operations, label by label: 0 and 2 are the
    // logo, 1 and 3 the door. IMG2 has no file and adds none.
    const auto shown = pictures(first);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0]->rect(), QRectF(360 + 100, 720 + 100, 800, 400));
    EXPECT_EQ(first.picture(*shown[0])->size(), QSize(8, 4));
    EXPECT_EQ(first.picture(*shown[1])->size(), QSize(3, 3));
    EXPECT_EQ(first.picture(*shown[0]).get(), first.picture(*shown[2]).get());
    EXPECT_EQ(first.picture(*shown[1]).get(), first.picture(*shown[3]).get());

    // Errors come in label order and, within a label, in object order, so GPH1's precedes IMG2's.
    // IMG2 is reported anew for each of the six labels, while row 5's empty name adds no error.
    // Entry 7, for the broken file, is compared with itself here to fix the count and order; its
    // wording is checked below.
    EXPECT_EQ(
        r.errors,
        (QStringList{"Graphic Not Found: nothing\\here.png", "Graphic Not Found: nothing\\here.png",
                     "The graphic name \"..\\secret.png\" leaves the picture folder.",
                     "Graphic Not Found: nothing\\here.png",
                     "Data Dependant Graphic Not Found: graphics\\gone.png",
                     "Graphic Not Found: nothing\\here.png", "Graphic Not Found: nothing\\here.png",
                     r.errors.value(7), "Graphic Not Found: nothing\\here.png"}));
    EXPECT_TRUE(r.errors.value(7).startsWith("The picture ")) << r.errors.value(7).toStdString();
    EXPECT_TRUE(r.errors.value(7).contains("broken.png"));
    // The missing picture's note is the program name; no name: "Not Specified".
    EXPECT_TRUE(texts(doc.page(1)).contains(QString("P3 @%1,%2").arg(360 + 1000).arg(720 + 100)));
    // Row 5 opens the third page. Its note stands 120 twips below the top of GPH1's rectangle.
    EXPECT_TRUE(
        texts(doc.page(2))
            .contains(QString("Not Specified @%1,%2").arg(360 + 1000).arg(720 + 100 + 120)));
}

// Runs one program file plain and mirrored. Each tagged line becomes a column of the cup table,
// and a starred line without a T tag is reported while the rest still prints.
TEST(PictureObjects, CupTables) {
    test::TempHome home;
    ASSERT_TRUE(QDir(home.path()).mkpath("cnc"));
    // Found with ".CNC" added, like the drawing.
    home.write("cnc/PRG1.CNC", "G71 X600 Y400\r\n*T1=35 R0=12.5\r\n*T2=40\r\n*no tag here\r\n");
    const LabelObject cup{"CUP1", kKindTable, 100, 100, 1000,
                          1000,   {},         {},  {},  "Font=\"Arial\";FontSize=7"};
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored);
        const PrintJobInput in =
            pictureJob(home, {{"Part 1", "PRG1", "", mirrored ? "yes" : "no"}}, {cup});
        PageDocument doc;
        const PrintJobResult r = runPrintJob(in, doc);
        // The left column starts at 360 + 100 = 460 and the next 300 twips further, at 760.
        // Mirroring swaps the columns but leaves the rows at 820 and 1020. R0=12.5 is printed as
        // 13, rounded to a whole number.
        const int first = mirrored ? 760 : 460, second = mirrored ? 460 : 760;
        EXPECT_EQ(texts(doc.page(0)),
                  (QStringList{QString("35 @%1,820").arg(first), QString("13 @%1,1020").arg(first),
                               QString("40 @%1,820").arg(second)}));
        EXPECT_EQ(r.errors, QStringList{"Cup Line Without a T Tag in PRG1: *no tag here"});
        EXPECT_TRUE(r.failure.isEmpty());
    }
}

// Lookup ignores case, takes either slash and returns the spelling on disk. An absolute name is
// used without the folder, and a missing or empty name gives an empty string.
TEST(PictureObjects, PathsAndNames) {
    test::TempHome home;
    ASSERT_TRUE(QDir(home.path()).mkpath("A/b"));
    // One byte that is no picture is enough, since lookup finds files without decoding them.
    home.write("A/b/Pic.png", "x");
    EXPECT_EQ(findPictureFile(home.path(), "a\\B\\pic.PNG"), home.path() + "A/b/Pic.png");
    EXPECT_EQ(findPictureFile(home.path(), "A/b/Pic.png"), home.path() + "A/b/Pic.png");
    EXPECT_EQ(findPictureFile("/nowhere", home.path() + "a/b/pic.png"),
              home.path() + "A/b/Pic.png");
    EXPECT_EQ(findPictureFile(home.path(), "A/b/none.png"), QString());
    EXPECT_EQ(findPictureFile(home.path(), ""), QString());
    for (const char* name : {"a.png", "Door 1.bmp"}) EXPECT_TRUE(isPlainGraphicName(name)) << name;
    // A plain name must stay inside its folder. "C:x.png" has no slash at all, yet its drive
    // prefix would lead elsewhere.
    for (const char* name : {"", "..", ".", "a/b.png", "a\\b.png", "/etc/passwd", "C:x.png"})
        EXPECT_FALSE(isPlainGraphicName(name)) << name;
}

TEST(PictureObjects, CacheDecodesOnceAndDrawingsStaySharp) {
    test::TempHome home;
    home.write("mark.svg",
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
               "<rect width=\"200\" height=\"100\" fill=\"black\"/></svg>");
    home.write("dot.png", pngBytes(2, 2));
    PictureCache cache(64 * 1024);  // room for the small one only next to nothing else
    // With no drawn size given, the 200 x 100 drawing is scaled until its longer side is 2048. At
    // four bytes a pixel that is 8 MB, far over the cache's 64 KB, and it must still be handed
    // out.
    const PictureCache::Entry& svg = cache.get(home.file("mark.svg"));
    ASSERT_TRUE(svg.image) << svg.error.toStdString();
    EXPECT_EQ(svg.image->size(), QSize(2048, 1024));
    EXPECT_TRUE(cache.get(home.file("dot.png")).image);
    EXPECT_TRUE(cache.get(home.file("dot.png")).image);
    // One decode for the drawing and one for the dot, whose second request is answered from the
    // cache.
    EXPECT_EQ(cache.decodes(), 2);
    EXPECT_FALSE(cache.get(home.file("none.png")).image);
    EXPECT_FALSE(cache.get(home.file("none.png")).error.isEmpty());
}

TEST(PictureObjects, DecodedAtTheSizeDrawn) {
    using C = PictureCache;
    // Pixels are twips * 600 / 1440, rounded up and at least 1, so 2880 twips give 1200. Photos
    // are capped at the file's own size, each side separately: 1440 twips ask for 600 but a
    // 300-pixel side stays 300. Drawings have no such cap.
    struct Case {
        const char* what;
        QSize natural;
        // QSizeF() is invalid and means no size was given. {1, 0} is empty but valid, so the two
        // must be told apart: the latter gives a single pixel.
        QSizeF drawn;  // twips
        bool vector;
        QSize decoded;
    } cases[] = {
        {"an inch at 600 dpi", {5600, 5600}, {1440, 1440}, false, {600, 600}},
        {"each side on its own", {5600, 300}, {2880, 1440}, false, {1200, 300}},
        {"never more than the file", {100, 50}, {14400, 14400}, false, {100, 50}},
        {"part of a pixel is a pixel", {5600, 5600}, {1, 0}, false, {1, 1}},
        {"drawings at the size drawn", {20, 10}, {2880, 1440}, true, {1200, 600}},
        {"a huge rectangle stays within the pixel bound",
         {100000, 100000},
         {1e9, 1e9},
         false,
         {4096, 4096}},
        {"no size: the file's", {3000, 2000}, QSizeF(), false, {3000, 2000}},
        {"no size: within the pixel bound", {5600, 5600}, QSizeF(), false, {4096, 4096}},
        {"no size: a drawing 2048 at most", {200, 100}, QSizeF(), true, {2048, 1024}},
    };
    for (const Case& c : cases) {
        const QSize got = C::decodeSize(c.natural, c.drawn, c.vector);
        EXPECT_EQ(got, c.decoded) << c.what;
        // Widened before multiplying, because a size that missed the bound, such as 100,000 x
        // 100,000, would overflow an int and could pass.
        EXPECT_LE(qint64(got.width()) * got.height(), C::kMaxPicturePixels) << c.what;
    }
}

TEST(PictureObjects, CacheKeepsPicturesSmallAndSharesThem) {
    test::TempHome home;
    // Eight 1,000-pixel pictures drawn an inch wide: 600 pixels each, not 4 MB each.
    const QByteArray big = pngBytes(1000, 1000);
    for (int i = 0; i < 8; ++i) home.write(QString("big%1.png").arg(i), big);
    std::vector<std::shared_ptr<const QImage>> onPages;  // what pages hold
    PictureCache cache;
    // The second round asks for the same files at the same size, so entries 8 to 15 repeat 0 to 7
    // and the decode count stays at eight.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 8; ++i) {
            const PictureCache::Entry& e =
                cache.get(home.file(QString("big%1.png").arg(i)), QSizeF(1440, 720));
            ASSERT_TRUE(e.image) << e.error.toStdString();
            EXPECT_EQ(e.image->size(), QSize(600, 300));
            onPages.push_back(e.image);
        }
    EXPECT_EQ(cache.decodes(), 8);
    EXPECT_LE(cache.heldBytes(), 8 * 600 * 300 * 4);
    // Met again, a picture is the same image: the PDF writer writes it once.
    EXPECT_EQ(onPages[0]->cacheKey(), onPages[8]->cacheKey());
    // Another size of the same file is a picture of its own.
    EXPECT_EQ(cache.get(home.file("big0.png"), QSizeF(144, 144)).image->size(), QSize(60, 60));
    EXPECT_EQ(cache.decodes(), 9);

    // Sixteen bits a channel are kept as eight.
    QImage deep(40, 20, QImage::Format_RGBA64);
    // Drawn an inch square, it could take 600 pixels a side, but it keeps the file's 40 x 20.
    deep.fill(Qt::blue);
    ASSERT_TRUE(deep.save(home.file("deep.png")));
    const PictureCache::Entry& d = cache.get(home.file("deep.png"), QSizeF(1440, 1440));
    ASSERT_TRUE(d.image);
    EXPECT_EQ(d.image->depth(), 32);
    EXPECT_EQ(d.image->size(), QSize(40, 20));
}

TEST(PictureObjects, PicturesHeldByPagesAreBounded) {
    test::TempHome home;
    for (int i = 0; i < 4; ++i) home.write(QString("p%1.png").arg(i), pngBytes(100, 100));
    const qint64 one = 100 * 100 * 4;
    // A cache of room for one picture, and room for three alive at once.
    PictureCache cache(one, 3 * one);
    std::vector<std::shared_ptr<const QImage>> page;
    for (int i = 0; i < 3; ++i) {
        const PictureCache::Entry& e =
            cache.get(home.file(QString("p%1.png").arg(i)), QSizeF(1440, 1440));
        ASSERT_TRUE(e.image) << i << e.error.toStdString();
        page.push_back(e.image);
    }
    EXPECT_EQ(cache.liveBytes(), 3 * one);
    // The three pictures on the page use up the 120,000 bytes. The fourth is refused with an
    // error, and the decode count stays at three.
    const PictureCache::Entry& refused = cache.get(home.file("p3.png"), QSizeF(1440, 1440));
    EXPECT_FALSE(refused.image);
    EXPECT_TRUE(refused.error.startsWith(
        "The picture " + QDir::toNativeSeparators(home.file("p3.png")) + " is not drawn"))
        << refused.error.toStdString();
    EXPECT_EQ(cache.decodes(), 3);
    // Once the pages are gone, their memory is free again.
    page.clear();
    // The one picture left is the cache's own.
    EXPECT_EQ(cache.liveBytes(), one);
    // The earlier refusal must not stick: the same request succeeds now, and the picture kept
    // before makes way for it.
    EXPECT_TRUE(cache.get(home.file("p3.png"), QSizeF(1440, 1440)).image);
    EXPECT_LE(cache.liveBytes(), one);
}

TEST(PictureObjects, TurnedPhotosFitTheirRectangle) {
    test::TempHome home;
    // 2,000 x 1,000 in the file, shown turned a quarter: 1,000 x 2,000.
    QImage wide(2000, 1000, QImage::Format_RGB32);
    wide.fill(Qt::green);
    QImageWriter writer(home.file("turned.jpg"), "jpeg");
    // Must be set before writing. The turn is stored beside the pixels, which stay 2,000 x 1,000.
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(wide)) << writer.errorString().toStdString();
    PictureCache cache;
    const PictureCache::Entry& e = cache.get(home.file("turned.jpg"), QSizeF(720, 1440));
    ASSERT_TRUE(e.image) << e.error.toStdString();
    // 720 x 1440 twips are 300 x 600 pixels as seen. Scaling to that size before the turn would
    // leave 600 x 300.
    EXPECT_EQ(e.image->size(), QSize(300, 600));
}

TEST(PictureObjects, ASheetOfLargePicturesPrintsSmallAndOnce) {
    test::TempHome home;
    home.write("big.png", pngBytes(1000, 1000));
    std::vector<QStringList> rows(4, QStringList{"Part", "P1", "", ""});
    const PrintJobInput in =
        pictureJob(home, rows, {{"IMG1", kKindPicture, 100, 100, 720, 720, "big.png", {}, {}, {}}});
    PageDocument doc;
    const PrintJobResult r = runPrintJob(in, doc);
    // Only picture errors matter here, so other messages of the job are let through.
    EXPECT_FALSE(r.errors.join('\n').contains("picture")) << r.errors.join('\n').toStdString();
    ASSERT_EQ(doc.pageCount(), 2);
    for (int p = 0; p < 2; ++p)
        for (const PictureOp* op : pictures(doc.page(p)))
            EXPECT_EQ(doc.page(p).picture(*op)->size(), QSize(300, 300));
    ASSERT_EQ(writePdf(doc, home.file("out.pdf")), "");
    const QByteArray pdf = home.read("out.pdf");
    // Four labels on two pages share one image object. The picture is opaque, so no soft mask adds
    // a second one to the count.
    EXPECT_EQ(pdf.count("/Subtype /Image"), 1);
    EXPECT_TRUE(pdf.contains("/Width 300"))
        << "the picture is written at 600 dpi over half an inch";
}

}  // namespace
}  // namespace varnook
