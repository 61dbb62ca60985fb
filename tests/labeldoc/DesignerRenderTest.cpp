// The designer draws every object through printing's own routines: what it shows of a row is, to
// the pixel, what the PNG of that row shows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

#include "TestSupport.h"
#include "base/FileRead.h"
#include "base/TwipsFont.h"
#include "labeldoc/LabelEditing.h"
#include "labeldoc/LabelFile.h"
#include "labeldoc/LabelSettings.h"
#include "labeldoc/ObjectTools.h"
#include "labeldoc/ui/LayoutDesigner.h"
#include "printing/DesignerDrawing.h"
#include "printing/PrintJob.h"
#include "surface/PageWriters.h"
#include "surface/RenderPage.h"
#include "ui/LabelView.h"

namespace varnook {
namespace {

// Copies a folder and what lies below it, calling itself for each subfolder. NoDotAndDotDot keeps
// "." and ".." out of the listing; with them the recursion would enter the same folder again
// without end.
void copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QFileInfo& f :
         QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (f.isDir())
            copyTree(f.filePath(), to + QLatin1Char('/') + f.fileName());
        else
            QFile::copy(f.filePath(), to + QLatin1Char('/') + f.fileName());
    }
}

/// The kitchen list, each part with a ninth field naming its picture for "Picture from data".
PartTable kitchenTable() {
    QFile file(test::examplesDir() + "parts/kitchen.csv");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<QStringList> rows;
    // Splitting on newlines leaves an empty piece after the last one, which is skipped, and
    // trimming also drops a carriage return that would otherwise cling to the last field. Fields
    // are cut at each comma, with no quoting. The picture's name then goes on the end, so each row
    // names the same file.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            rows.push_back(QString::fromUtf8(line.trimmed()).split(QLatin1Char(',')) << "part.png");
    PartTable table;
    table.fill(rows, 9);
    return table;
}

void place(LabelDocument& doc, const CreateResult& made, int x, int y, int w = 0, int h = 0) {
    ASSERT_TRUE(made.ok()) << made.name.toStdString();
    doc.setObjectX(made.name, x);
    doc.setObjectY(made.name, y);
    if (w) doc.setObjectW(made.name, w);
    if (h) doc.setObjectH(made.name, h);
}

/// The kitchen label with an object of every kind, its picture beside it.
struct EveryKind {
    // Holds the cnc, labels and pictures folders that the objects read from, so it must live as
    // long as the label is drawn.
    test::TempHome shop;
    LabelDocument doc;
    std::shared_ptr<PrintJobInput> input = std::make_shared<PrintJobInput>();

    EveryKind() {
        copyTree(test::examplesDir() + "cnc", shop.file("cnc"));
        QDir().mkpath(shop.file("labels"));
        QImage logo(60, 60, QImage::Format_RGB32);
        logo.fill(Qt::white);
        {
            // The block ends the painter before the image is saved; an image should not be used
            // elsewhere while a painter is active on it.
            QPainter p(&logo);
            p.fillRect(10, 10, 40, 40, QColor(30, 110, 180));
        }
        EXPECT_TRUE(logo.save(shop.file("labels/logo.png")));
        QImage partPicture(40, 80, QImage::Format_RGB32);
        partPicture.fill(QColor(200, 60, 40));
        QDir().mkpath(shop.file("pictures"));
        EXPECT_TRUE(partPicture.save(shop.file("pictures/part.png")));
        const LabelFileResult base =
            readLabelFile(test::examplesDir() + "labels/CABINET PARTS.LBL");
        EXPECT_TRUE(base.ok());
        doc = base.document;
        // Walks the loaded label's list and removes from the copy, since removing from the list
        // being walked would upset the loop. Objects of the attributes kind stay.
        for (const LabelObject& o : base.document.objects())
            if (o.kind != kKindAttributes) doc.removeObject(o.name);
        doc.setObjectAttrib("Lab", "Fld9=Picture;KFd20= 9;");  // the ninth field names a picture
        const ToolbarStyle style;
        ToolInput text;
        text.text = QStringLiteral("Kitchen 1042");
        place(doc, createFromTool(doc, "ID_Text", QPoint(60, 40), text, style), 60, 40);
        ToolInput part;
        part.fieldName = QStringLiteral("Part");
        part.fieldNumber = 1;
        place(doc, createFromTool(doc, "DList", QPoint(60, 300), part, style), 60, 300, 1500);
        ToolInput program;
        program.fieldName = QStringLiteral("Program");
        program.fieldNumber = 3;
        place(doc, createFromTool(doc, "DList", QPoint(60, 560), program, style), 60, 560, 1500);
        place(doc, createFromTool(doc, "ID_Date", QPoint(1700, 40), {}, style), 1700, 40);
        place(doc, createFromTool(doc, "ID_MacFld", QPoint(1700, 300), {}, style), 1700, 300);
        place(doc, createFromTool(doc, "ID_Time", QPoint(1700, 560), {}, style), 1700, 560);
        place(doc, createFromTool(doc, "ID_VLine", {}, {}, style), 3900, 60, 0, 1300);
        place(doc, createFromTool(doc, "ID_HLine", {}, {}, style), 60, 820, 2400, 0);
        place(doc, createFromTool(doc, "ID_Rectangle", {}, {}, style), 20, 20, 5720, 1400);
        place(doc, createFromTool(doc, "ID_Circle", {}, {}, style), 2700, 60, 300, 300);
        place(doc, createFromTool(doc, "ID_Oval", {}, {}, style), 2700, 420, 400, 250);
        ToolInput picture;
        picture.imagePath = QStringLiteral("logo.png");  // beside the label
        place(doc, createFromTool(doc, "ID_Image", {}, picture, style), 3200, 60, 400, 400);
        ToolInput fromData;
        // The tool gets only the folder; the file's name comes from the row's ninth field, which
        // is part.png throughout.
        fromData.folder = shop.file("pictures/");
        place(doc, createFromTool(doc, "ID_Bitmap", {}, fromData, style), 3450, 480, 200, 260);
        place(doc,
              createLabelObject(doc, "BAR", 0, 0, {}, "Tpe=11109;Itm=000;Lim=01;Cap=PROGRAMNAME",
                                style),
              60, 900, 2400, 400);
        place(doc,
              createLabelObject(doc, "PDF", 0, 0, {}, "Tpe=90108;Itm=032;Lim=01;Cap=0;SeqNum=1",
                                style),
              2700, 760, 1100, 620);
        place(doc, createFromTool(doc, "ID_Icon", {}, {}, style), 4000, 60, 1600, 1000);
        place(doc, createFromTool(doc, "ID_Cups", {}, {}, style), 4000, 1080, 1600, 300);
        // A group: a text and the cabinet's field on one line, each printed its own way.
        ToolInput caption;
        caption.text = QStringLiteral("Cab");
        const CreateResult captionMade =
            createFromTool(doc, "ID_Text", QPoint(2700, 1100), caption, style);
        // 1340 - 250 is 1090, the height of the cabinet's field, which puts both members on one
        // line.
        place(doc, captionMade, 60, 1340 - 250);
        ToolInput cabinet;
        cabinet.fieldName = QStringLiteral("Cabinet");
        cabinet.fieldNumber = 2;
        const CreateResult cabinetMade =
            createFromTool(doc, "DList", QPoint(700, 1090), cabinet, style);
        place(doc, cabinetMade, 700, 1090, 1500);
        // Grouping works on the selected objects, so the selection is emptied first and the two
        // members are then added one by one. It is emptied again afterwards, so that no view
        // starts with the group selected.
        doc.selectObject(QString());
        doc.selectObject(captionMade.name);
        doc.selectObject(cabinetMade.name);
        EXPECT_TRUE(groupObjects(doc, style).ok());
        doc.selectObject(QString());

        input->label = doc;
        input->labelSettings = readLabelSettings(doc);
        input->table = std::make_shared<const PartTable>(kitchenTable());
        input->cncFolder = shop.file("cnc/");
        input->pictureFolder = shop.file("labels/");
        // A fixed clock: the date and time objects must show the same in the view and in the PNG,
        // however long the test runs.
        input->now = QDateTime(QDate(2026, 12, 15), QTime(9, 30));
    }
};

// For each of two rows and three zooms, the view is grabbed as an image, a print job writes the
// same row to a PNG at the view's resolution, and both are compared pixel by pixel from the
// label's corner. Much of the setup serves to bring both corners onto whole pixels.
TEST(DesignerRender, TheDesignerShowsARowAsItsPngShowsIt) {
    EveryKind label;
    label.input->printerDpi =
        600;  // a printer that scans the 2D barcode's modules; barcodes lie on its dots
    // The first part (Door left, B600DL, with its hinge cups) and the third (Side left, B600SL).
    for (const int row : {0, 2}) {
        for (const double zoom : {60.0, 100.0, 150.0}) {
            SCOPED_TRACE(QString("row %1, zoom %2").arg(row + 1).arg(zoom).toStdString());
            LabelView view;
            view.resize(1003, 401);  // centred: the label could lie half a pixel off
            view.setPictureFolder(label.shop.file("labels/"));
            view.setDocument(&label.doc);
            view.setPartData(label.input);
            view.setRecordRow(row);
            view.setZoom(zoom);
            view.show();
            QApplication::processEvents();
            for (const LabelObject& o : label.doc.objects()) {
                if (o.kind != kKindAttributes) {
                    EXPECT_EQ(view.objectNote(o.name), QString()) << o.name.toStdString();
                }
            }

            // The PNG of that row alone, at the resolution the view shows.
            PrintJobInput job = *label.input;
            PartTable one = *job.table;
            // Marks choose the rows to print. The table is copied first, because the view shares
            // the original; with one row marked, page 0 is the row shown.
            one.setAllMarked(false);
            one.setMarked(row, true);
            job.table = std::make_shared<const PartTable>(one);
            // On a 96 dpi screen the zooms 60, 100 and 150 give 57.6, 96 and 144 dpi, which are
            // 25, 15 and 10 twips a pixel.
            const double dpi = screenDpi(view.screen()) * view.zoom() / 100;
            // The label on whole pixels of the PNG, as it is on the screen.
            const double twipsPerPixel = kTwipsPerInch / dpi;
            const QPointF corner =
                labelOrigin(job.labelSettings.positions[0], job.labelSettings.page);
            // Moves the label right and down to the next whole pixel. With 15 twips a pixel and a
            // corner at 100, ceil(100 / 15) is 7 pixels or 105 twips, so the offset is 5. It is
            // rounded to whole twips, which is exact only if the corner and the pixel grid allow
            // it; the checks on origin below confirm that.
            job.printerOffset =
                QPoint(qRound(std::ceil(corner.x() / twipsPerPixel) * twipsPerPixel - corner.x()),
                       qRound(std::ceil(corner.y() / twipsPerPixel) * twipsPerPixel - corner.y()));
            // The designer knows the printer's offset too: its barcodes lie on the same dots.
            auto withOffset = std::make_shared<PrintJobInput>(*label.input);
            withOffset->printerOffset = job.printerOffset;
            view.setPartData(withOffset);
            QApplication::processEvents();
            const QImage shown =
                view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // The label's corner is the scene's (0, 0); mapping it gives the pixel of the grabbed
            // image that the comparison counts from.
            const QPointF at = view.viewportTransform().map(QPointF(0, 0));
            ASSERT_EQ(at, at.toPoint()) << "the label's corner lies between pixels";
            const QString folder = label.shop.file(QStringLiteral("png%1").arg(zoom));
            PngPageWriter png(folder, dpi);
            const PrintJobResult result = runPrintJob(job, png);
            ASSERT_TRUE(result.outputError.isEmpty()) << result.outputError.toStdString();
            EXPECT_EQ(result.errors, QStringList{kNoErrorsReported});
            const QImage printed(folder + QLatin1Char('/') + PngPageWriter::pageFileName(0));
            ASSERT_FALSE(printed.isNull());
            const QPointF origin = (corner + QPointF(job.printerOffset)) / twipsPerPixel;
            ASSERT_LT(std::abs(origin.x() - std::round(origin.x())), 1e-6);
            ASSERT_LT(std::abs(origin.y() - std::round(origin.y())), 1e-6);

            const QSize size(twipsToPixels(label.doc.pageWidth(), dpi),
                             twipsToPixels(label.doc.pageHeight(), dpi));
            constexpr int kRounding = 1;  // levels of 255
            int differing = 0, inked = 0;
            QString first;
            // Inside the label's outline, which the view draws round the page.
            for (int y = 1; y < size.height() - 1; ++y)
                for (int x = 1; x < size.width() - 1; ++x) {
                    const QRgb a = shown.pixel(at.toPoint() + QPoint(x, y));
                    const QRgb b = printed.pixel(origin.toPoint() + QPoint(x, y));
                    if (b != qRgb(255, 255, 255)) ++inked;
                    // Each item is drawn into a pixmap of its own and laid on the page: an edge
                    // pixel's blend may round a level apart from the page drawn in one go.
                    const int apart =
                        std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
                    if (apart <= kRounding) continue;
                    if (first.isEmpty())
                        first = QStringLiteral("%1,%2: %3 vs %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(a, 0, 16)
                                    .arg(b, 0, 16);
                    ++differing;
                }
            // More than a twentieth of the pixels must be inked, since two blank pages would match
            // as well.
            EXPECT_GT(inked, size.width() * size.height() / 20);  // the objects really printed
            EXPECT_EQ(differing, 0) << "first at " << first.toStdString();
            // Each object printed something in its box: a kind that drew nothing in both would
            // match.
            for (const LabelObject& o : label.doc.objects()) {
                // A group's members print through it; the shop has no machine table, so no zone
                // letters.
                if (o.kind == kKindAttributes || o.y < -99 || o.name.startsWith("FLD")) continue;
                // The third part's program has no hinge cups: its table prints nothing, and shows
                // nothing.
                if (o.name.startsWith("CUP") && row == 2) continue;
                // toAlignedRect widens the box to whole pixels and adjusted adds one on each side,
                // so a line thinner than a pixel still falls inside. bottom() and right() are the
                // last pixels of the box, hence <= in the loops.
                const QRect box = QRectF(origin + QPointF(o.x, o.y) / twipsPerPixel,
                                         QSizeF(o.width, o.height) / twipsPerPixel)
                                      .toAlignedRect()
                                      .adjusted(-1, -1, 1, 1);
                int ink = 0;
                for (int y = box.top(); y <= box.bottom(); ++y)
                    for (int x = box.left(); x <= box.right(); ++x)
                        ink += printed.pixel(x, y) != qRgb(255, 255, 255);
                EXPECT_GT(ink, 0) << o.name.toStdString() << " printed nothing";
            }
        }
    }
}

// 1100 twips are about 155 dots at 203 dpi and 458 at 600, so the same barcode fails on one
// printer and passes on the other. The warning is checked in three places: in marks(), in the tip
// at the barcode's centre and in the designer's own print.
TEST(DesignerRender, BarcodesTooSmallForThePrinterAreMarkedWithTheWidthThatReads) {
    // The 2D barcode is 1100 twips wide: under two dots a module at 203 dpi, enough at 600.
    EveryKind label;
    QString pdf, bar;
    for (const LabelObject& o : label.doc.objects()) {
        if (o.name.startsWith("PDF")) pdf = o.name;
        if (o.name.startsWith("BAR")) bar = o.name;
    }
    ASSERT_FALSE(pdf.isEmpty());
    ASSERT_FALSE(bar.isEmpty());
    for (const double dpi : {203.0, 600.0}) {
        SCOPED_TRACE(dpi);
        auto input = std::make_shared<PrintJobInput>(*label.input);
        input->printerDpi = dpi;
        LabelView view;
        view.resize(1003, 401);
        view.setPictureFolder(label.shop.file("labels/"));
        view.setDocument(&label.doc);
        view.setPartData(input);
        view.setRecordRow(0);
        view.show();
        QApplication::processEvents();
        const QHash<QString, QString> marks = view.marks();
        EXPECT_FALSE(marks.contains(bar));
        QStringList small;
        // The returned pages are not needed: the call is made for the warnings it adds to small.
        // 12240 by 15840 twips is a sheet of 8.5 by 11 inches, and view.drawing() brings the
        // view's printer resolution along.
        LayoutDesigner::labelPrintDocument(label.doc, QSizeF(12240, 15840), view.drawing(),
                                           label.shop.file("labels/"), &small);
        if (dpi == 600) {
            EXPECT_FALSE(marks.contains(pdf));
            EXPECT_TRUE(small.isEmpty()) << small.join("|").toStdString();
            continue;
        }
        ASSERT_TRUE(marks.contains(pdf));
        const QString tip = marks.value(pdf);
        EXPECT_TRUE(tip.startsWith(QString("Barcode %1 has modules of ").arg(pdf)))
            << tip.toStdString();
        EXPECT_TRUE(tip.contains("dots at 203 dpi, too small to scan reliably; make it at least "))
            << tip.toStdString();
        const LabelObject* o = label.doc.object(pdf);
        EXPECT_EQ(
            view.cutTipAt(view.viewportPointOf(QPoint(o->x + o->width / 2, o->y + o->height / 2))),
            tip);
        // The designer's print says the same.
        EXPECT_EQ(small, QStringList{tip});
    }
}

// Draws each object without a view, so that page, texts and note can be read directly. Barcodes
// and the other data objects give no page or an empty one, while fields write their names instead
// of values.
TEST(DesignerRender, WithoutARowFieldsShowTheirNamesAndDataObjectsAStandIn) {
    EveryKind label;
    DesignerDrawing names;  // no part list
    for (const LabelObject& o : label.doc.objects()) {
        const ObjectDrawing drawn = names.draw(label.doc, o, label.shop.file("labels/"));
        const QString code = o.name.left(3);
        const bool fromData =
            code == "BAR" || code == "PDF" || code == "ICN" || code == "CUP" || code == "GPH";
        const bool offLabel =
            o.y < -99 && code != "GEO";  // a group's members print through their group
        // Both sides are truth values, so this checks in both directions: an object named as an
        // exception must draw nothing, and one that is not must draw something.
        EXPECT_EQ(drawn.page == nullptr || drawn.page->ops.empty(),
                  fromData || offLabel || o.kind == kKindAttributes)
            << o.name.toStdString();
        EXPECT_EQ(drawn.note, QString()) << o.name.toStdString();
        if (code == "GRP") {
            ASSERT_TRUE(drawn.page);
            EXPECT_EQ(drawn.page->texts, "CabCabinet");
        }
        if (o.name == "DAT1") {
            ASSERT_TRUE(drawn.page);
            EXPECT_EQ(drawn.page->texts, "Part");
        }
        if (o.name == "FLD1") {
            EXPECT_EQ(drawn.page->texts, "MF");
        }
        if (o.name == "DTE1") {
            // Without a print input there is no fixed clock, so the date is today's.
            EXPECT_EQ(drawn.page->texts, QDate::currentDate().toString("MM-dd-yyyy"))
                << "the date as printed";
        }
    }
    // A row whose program has no file: its part drawing and 2D barcode say why.
    PartTable table = *label.input->table;
    // Field 3 is the program. The table in the input is constant and shared, so a changed copy
    // takes its place.
    table.setField(0, 3, "NOSUCH");
    label.input->table = std::make_shared<const PartTable>(table);
    DesignerDrawing rows(label.input);
    rows.setRow(0);
    const ObjectDrawing pdf =
        rows.draw(label.doc, *label.doc.object("PDF1"), label.shop.file("labels/"));
    EXPECT_EQ(pdf.page, nullptr);
    EXPECT_TRUE(pdf.note.contains("NOSUCH")) << pdf.note.toStdString();
}

// The row shown goes through a chain of list changes, each step starting from the state the one
// before left: no list, a first list, a shorter one, the names chosen on purpose, and no list
// again.
TEST(DesignerRender, ANewListKeepsTheRowShownWhereItCan) {
    EveryKind label;
    LabelView view;
    view.setDocument(&label.doc);
    EXPECT_EQ(view.recordRow(), -1);  // no list: the field names
    view.setPartData(label.input);
    EXPECT_EQ(view.recordRow(), 0);  // a list that arrives shows its first row
    const int rows = view.recordCount();
    // Zoomed in and scrolled to the label's right end, another row keeps the place.
    view.resize(400, 200);
    view.setZoom(400);
    view.show();
    QApplication::processEvents();
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
    const int scrolled = view.horizontalScrollBar()->value();
    // With nothing to scroll, the comparison below would hold at 0 whatever the view did.
    ASSERT_GT(scrolled, 0);
    view.setRecordRow(rows - 1);
    EXPECT_EQ(view.horizontalScrollBar()->value(), scrolled);
    auto shorter = std::make_shared<PrintJobInput>(*label.input);
    PartTable table = *shorter->table;
    // The last row goes first, so that rows - 2 still names the right one. From 10 rows with row 9
    // shown, 8 remain and the view falls back to row 7, which is rows - 3.
    table.removeRow(rows - 1);
    table.removeRow(rows - 2);
    shorter->table = std::make_shared<const PartTable>(table);
    view.setPartData(shorter);
    EXPECT_EQ(view.recordRow(), rows - 3);  // its last row
    // Choosing -1 while a list is there differs from having no list: this -1 outlasts a new list,
    // while the one at the start turned into row 0.
    view.setRecordRow(-1);
    view.setPartData(label.input);
    EXPECT_EQ(view.recordRow(), -1);  // the names stay chosen
    view.setPartData(nullptr);
    EXPECT_EQ(view.recordCount(), 0);
    EXPECT_EQ(view.recordRow(), -1);
}

// Counts pure red pixels to find the border, then compares the barcode's area before, during and
// after sample captions. No part data is set, so the barcode is drawn as a sample.
TEST(DesignerRender, BordersAndSampleCaptionsShowOnlyWhileDesigning) {
    LabelDocument doc;
    doc.setPageSize(5760, 1440);
    const ToolbarStyle style;
    ToolInput text;
    text.text = QStringLiteral("Framed");
    place(doc, createFromTool(doc, "ID_Text", QPoint(300, 300), text, style), 300, 300);
    place(
        doc,
        createLabelObject(doc, "BAR", 0, 0, {}, "Tpe=11109;Itm=000;Lim=01;Cap=PROGRAMNAME", style),
        2000, 200, 2400, 900);
    applyBorderStyle(doc, true);
    doc.selectObject(QString());
    LabelView view;
    view.resize(700, 300);
    view.setDocument(&doc);
    view.setZoom(100);
    view.show();
    QApplication::processEvents();
    const auto shot = [&] {
        return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto red = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == qRgb(255, 0, 0);
        return n;
    };
    const QImage designed = shot();
    // The outline's length in pixels, less 8 as leeway. A text of 1440 by 300 twips would be 96 by
    // 20 pixels at 96 dpi: 2 * (96 + 20) - 8 is 224, and there must be more red than that.
    EXPECT_GT(red(designed), 2 * (twipsToPixels(doc.object("TXT1")->width, 96) +
                                  twipsToPixels(doc.object("TXT1")->height, 96)) -
                                 8);
    // The designer's print has no outlines.
    DesignerDrawing drawing;
    const PageDocument page =
        LayoutDesigner::labelPrintDocument(doc, QSizeF(12240, 15840), drawing, {});
    const QImage printed = renderPageImage(page, 0, 96);
    // An image that failed to render would hold no red either, so its size is checked first.
    EXPECT_GT(printed.width(), 0);
    EXPECT_EQ(red(printed), 0);
    // Text Caption: the sample barcode shows its caption text under shorter bars.
    view.setSampleCaptions(true);
    QApplication::processEvents();
    const QImage captioned = shot();
    const QRect bar =
        QRect(view.viewportPointOf(QPoint(2000, 200)), view.viewportPointOf(QPoint(4400, 1100)));
    EXPECT_NE(designed.copy(bar), captioned.copy(bar));
    view.setSampleCaptions(false);
    QApplication::processEvents();
    EXPECT_EQ(shot().copy(bar), designed.copy(bar));
}

// Three pictures go through the same drawing call: a regular file that must be drawn, and a pipe
// and a file over the limit that must be refused.
TEST(DesignerRender, PicturesAreReadOnlyFromRegularFilesOfTheirSize) {
    test::TempHome home;
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(home.file("red.png")));
    ASSERT_EQ(mkfifo(qPrintable(home.file("pipe.png")), 0600), 0);
    {
        QFile f(home.file("huge.png"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Resizing makes the file one byte too long without writing its content.
        ASSERT_TRUE(f.resize(kImageFileLimit + 1));
    }
    LabelDocument doc;
    doc.setPageSize(1440, 1440);
    // Each call uses a new DesignerDrawing, so no result is carried over, and passes a bare file
    // name that is looked up in the home folder.
    const auto drawn = [&](const QString& path) {
        DesignerDrawing drawing;
        return drawing.draw(
            doc, LabelObject{"IMG1", kKindPicture, 0, 0, 100, 100, path, {}, {}, {}}, home.path());
    };
    const ObjectDrawing shown = drawn("red.png");
    ASSERT_TRUE(shown.page);
    QImage image(100, 100, QImage::Format_RGB32);  // a pixel a twip
    image.fill(Qt::white);
    {
        QPainter p(&image);
        renderPage(*shown.page, p);
    }
    // The 20 pixel picture is stretched over the box of 100 by 100 twips, so the middle must be
    // red.
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::red));
    // A FIFO would block the window, a huge file fill memory: both get the stand-in and say why.
    for (const char* name : {"pipe.png", "huge.png"}) {
        const ObjectDrawing refused = drawn(name);
        EXPECT_EQ(refused.page, nullptr) << name;
        EXPECT_TRUE(refused.note.contains(name)) << refused.note.toStdString();
    }
}

}  // namespace
}  // namespace varnook
