/*
 * Builds small print jobs with pictures and cup tables in a temporary home folder and checks the
 * recorded pages, the placed texts and the error list. pictureJob turns table rows and label
 * objects into a job input, runPrintJob fills a PageDocument from it, and the helpers pictures and
 * texts read that document back in drawing order. The last two tests call the path lookup and the
 * picture cache directly, without a job. Files have to be in place before the job runs, and
 * positions are in twips, 1440 to the inch.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>

#include "TestSupport.h"
#include "labeldoc/LabelObjectPainter.h"
#include "labeldoc/LabelSettings.h"
#include "printing/PictureObjects.h"
#include "printing/PrintJob.h"
#include "printing/surface/PageDocument.h"

namespace varnook {
namespace {

QByteArray pngBytes(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    // The buffer writes straight into bytes, so the picture is encoded in memory and a test can
    // store it under whatever name it needs.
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
    doc.addObject({"Lab", kKindAttributes, -1000, -1000, 0, 0, {}, {}, {},
                   "DataSet=Custom CSV;KFd1= 2;KFd20= 3;KFd6= 4;LabPerPage=2;PLoLabWidth=2;PLoLabHeight=1;"
                   "PLoTop=0.5;PLoLeft=0.25;PLoHeight=11;PLoWidth=8.5;"});
    for (const LabelObject& o : objects) doc.addObject(o);
    PrintJobInput in;
    in.label = doc;
    in.labelSettings = readLabelSettings(doc);
    auto table = std::make_shared<PartTable>();
    table->fill(rows, 4);
    in.table = table;
    in.pictureFolder = home.path();
    // The folder name is appended without a separator, which relies on home.path() ending in a
    // slash.
    in.cncFolder = home.path() + "cnc";
    in.folderListMode = true;
    return in;
}

// The pointers refer into page.ops, so the page must outlive the list and must not gain operations
// meanwhile.
std::vector<const PictureOp*> pictures(const Page& page) {
    std::vector<const PictureOp*> list;
    for (const PageOp& op : page.ops)
        if (const auto* p = std::get_if<PictureOp>(&op)) list.push_back(p);
    return list;
}

// Joins each text with its place, as in "P3 @1360,820", so one string comparison checks both.
QStringList texts(const Page& page) {
    QStringList list;
    for (const PageOp& op : page.ops)
        if (const auto* t = std::get_if<TextOp>(&op)) list << page.text(*t) + QString(" @%1,%2").arg(t->x).arg(t->y);
    return list;
}

TEST(PictureObjects, FixedAndDataDependentPictures) {
    test::TempHome home;
    ASSERT_TRUE(QDir(home.path()).mkpath("Pics"));
    ASSERT_TRUE(QDir(home.path()).mkpath("graphics"));
    home.write("Pics/logo.png", pngBytes(8, 4));
    home.write("graphics/Door.PNG", pngBytes(3, 3));
    home.write("graphics/broken.png", "not a picture");
    home.write("secret.png", pngBytes(2, 2));
    const PrintJobInput in = pictureJob(
        home,
        {{"Part 1", "P1", "door.png", ""}, {"Part 2", "P2", "door.png", ""}, {"Part 3", "P3", "..\\secret.png", ""},
         {"Part 4", "P4", "gone.png", ""}, {"Part 5", "P5", "", ""}, {"Part 6", "P6", "broken.png", ""}},
        {{"IMG1", kKindPicture, 100, 100, 800, 400, "pics\\LOGO.png", {}, {}, {}},
         {"GPH1", kKindPicture, 1000, 100, 600, 600, {}, {}, {}, "Path=graphics\\"},
         {"IMG2", kKindPicture, 100, 600, 100, 100, "nothing\\here.png", {}, {}, {}}});
    PageDocument doc;
    const PrintJobResult r = runPrintJob(in, doc);
    // Six rows at LabPerPage=2 make three pages: parts 1 and 2, 3 and 4, 5 and 6.
    ASSERT_EQ(doc.pageCount(), 3);
    // Both pictures on the first two labels, decoded once and shared.
    const Page& first = doc.page(0);
    const auto shown = pictures(first);
    // Two labels with two found pictures each; IMG2 has no file and adds no picture operation,
    // only an error.
    ASSERT_EQ(shown.size(), 4u);
    // The margins 0.25 and 0.5 inch are 360 and 720 twips. The file was found although the label
    // writes a backslash and other letter case than the disk.
    EXPECT_EQ(shown[0]->rect(), QRectF(360 + 100, 720 + 100, 800, 400));
    EXPECT_EQ(first.picture(*shown[0])->size(), QSize(8, 4));
    EXPECT_EQ(first.picture(*shown[1])->size(), QSize(3, 3));
    // Comparing the addresses shows that both labels hold the very same image, not two equal
    // copies. Entries 0 and 2 are IMG1 on the first and second label, 1 and 3 are GPH1.
    EXPECT_EQ(first.picture(*shown[0]).get(), first.picture(*shown[2]).get());
    EXPECT_EQ(first.picture(*shown[1]).get(), first.picture(*shown[3]).get());

    // Errors come in label order and, within a label, in object order, so GPH1's message precedes
    // that of IMG2. Part 5 has an empty graphic name, which is no error and leaves only IMG2's
    // line. Entry 7 is compared with itself here, because its exact wording is checked by parts
    // below.
    EXPECT_EQ(r.errors, (QStringList{
                            "Graphic Not Found: nothing\\here.png", "Graphic Not Found: nothing\\here.png",
                            "The graphic name \"..\\secret.png\" leaves the picture folder.",
                            "Graphic Not Found: nothing\\here.png", "Data Dependant Graphic Not Found: graphics\\gone.png",
                            "Graphic Not Found: nothing\\here.png", "Graphic Not Found: nothing\\here.png",
                            r.errors.value(7), "Graphic Not Found: nothing\\here.png"}));
    EXPECT_TRUE(r.errors.value(7).startsWith("The picture ")) << r.errors.value(7).toStdString();
    EXPECT_TRUE(r.errors.value(7).contains("broken.png"));
    // The missing picture's note is the program name; no name: "Not Specified".
    EXPECT_TRUE(texts(doc.page(1)).contains(QString("P3 @%1,%2").arg(360 + 1000).arg(720 + 100)));
    // Part 5 is the first label of the third page. Its note lies 120 twips below the top of the
    // box, while the program name on the page before lies right at the top.
    EXPECT_TRUE(texts(doc.page(2)).contains(QString("Not Specified @%1,%2").arg(360 + 1000).arg(720 + 100 + 120)));
}

TEST(PictureObjects, CupTables) {
    test::TempHome home;
    ASSERT_TRUE(QDir(home.path()).mkpath("cnc"));
    // Found with ".CNC" added, like the drawing.
    home.write("cnc/PRG1.CNC", "G71 X600 Y400\r\n*T1=35 R0=12.5\r\n*T2=40\r\n*no tag here\r\n");
    const LabelObject cup{"CUP1", kKindTable, 100, 100, 1000, 1000, {}, {}, {}, "Font=\"Arial\";FontSize=7"};
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored);
        const PrintJobInput in = pictureJob(home, {{"Part 1", "PRG1", "", mirrored ? "yes" : "no"}}, {cup});
        PageDocument doc;
        const PrintJobResult r = runPrintJob(in, doc);
        // The two cup columns start at 360 + 100 = 460 and 300 twips further right at 760;
        // mirroring swaps them and leaves the heights alone.
        const int first = mirrored ? 760 : 460, second = mirrored ? 460 : 760;
        // T gives the upper row and R0 the row 200 twips below it, where 12.5 is shown as 13. The
        // second cup has no R0 and so no lower text, and the G71 line adds nothing.
        EXPECT_EQ(texts(doc.page(0)), (QStringList{QString("35 @%1,820").arg(first), QString("13 @%1,1020").arg(first),
                                                   QString("40 @%1,820").arg(second)}));
        // A starred line without a T tag is reported and skipped; the job itself still succeeds.
        EXPECT_EQ(r.errors, QStringList{"Cup Line Without a T Tag in PRG1: *no tag here"});
        EXPECT_TRUE(r.failure.isEmpty());
    }
}

TEST(PictureObjects, PathsAndNames) {
    test::TempHome home;
    ASSERT_TRUE(QDir(home.path()).mkpath("A/b"));
    home.write("A/b/Pic.png", "x");
    // Separators and letter case of the request are ignored, and the result carries the spelling
    // found on disk. The file holds no real picture, since the lookup does not decode it.
    EXPECT_EQ(findPictureFile(home.path(), "a\\B\\pic.PNG"), home.path() + "A/b/Pic.png");
    EXPECT_EQ(findPictureFile(home.path(), "A/b/Pic.png"), home.path() + "A/b/Pic.png");
    // A full path is used as it stands, so the folder in the first argument does not matter.
    EXPECT_EQ(findPictureFile("/nowhere", home.path() + "a/b/pic.png"), home.path() + "A/b/Pic.png");
    EXPECT_EQ(findPictureFile(home.path(), "A/b/none.png"), QString());
    EXPECT_EQ(findPictureFile(home.path(), ""), QString());
    for (const char* name : {"a.png", "Door 1.bmp"}) EXPECT_TRUE(isPlainGraphicName(name)) << name;
    // Names from the data must be bare file names: anything with a folder part, a drive or dots
    // alone is turned down, as is an empty name.
    for (const char* name : {"", "..", ".", "a/b.png", "a\\b.png", "/etc/passwd", "C:x.png"})
        EXPECT_FALSE(isPlainGraphicName(name)) << name;
}

TEST(PictureObjects, CacheDecodesOnceAndDrawingsStaySharp) {
    test::TempHome home;
    home.write("mark.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
                           "<rect width=\"200\" height=\"100\" fill=\"black\"/></svg>");
    home.write("dot.png", pngBytes(2, 2));
    PictureCache cache(64 * 1024);  // room for the small one only next to nothing else
    const PictureCache::Entry& svg = cache.get(home.file("mark.svg"));
    ASSERT_TRUE(svg.image) << svg.error.toStdString();
    // The drawing is rendered with its longer side at 2048 pixels and its 2:1 shape kept, instead
    // of at its nominal 200 x 100. That is far more than the 64 KB limit, yet the caller still
    // gets the image.
    EXPECT_EQ(svg.image->size(), QSize(2048, 1024));
    EXPECT_TRUE(cache.get(home.file("dot.png")).image);
    EXPECT_TRUE(cache.get(home.file("dot.png")).image);
    // One decode for the drawing and one for dot.png, whose second request is answered from the
    // cache.
    EXPECT_EQ(cache.decodes(), 2);
    // A file that cannot be read still yields an entry: no image, but an error text to report.
    EXPECT_FALSE(cache.get(home.file("none.png")).image);
    EXPECT_FALSE(cache.get(home.file("none.png")).error.isEmpty());
}

}  // namespace
}  // namespace varnook
