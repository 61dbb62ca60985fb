// The printer offset window of Select Printer for Labels, and its calibration page.
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "TestSupport.h"
#include "labeldoc/LabelFile.h"
#include "printing/CalibrationPage.h"
#include "shell/AppState.h"
#include "shell/ui/PrinterOffsetDialog.h"
#include "shell/ui/PrinterSelectDialog.h"
#include "surface/PageDocument.h"
#include "surface/RenderPage.h"

namespace varnook {
namespace {

// A home folder with one label for the printer "Labels". home stands before app because app is
// built from its path, and members are initialised in the order of declaration.
struct Shop {
    test::TempHome home;
    AppState app{home.path()};
    Shop() {
        LabelDocument doc;
        doc.setPageSize(5760, 1440);
        doc.addObject(LabelObject{
            "Lab",
            kKindAttributes,
            -1000,
            -1000,
            0,
            0,
            {},
            {},
            {},
            "DataSet=Custom CSV;FieldSet=Doors;Fld1=Part;LabPerPage=1;Printer=Labels;"});
        // EXPECT and not ASSERT, since a fatal assertion of GoogleTest returns from the function
        // and cannot be used in a constructor.
        EXPECT_EQ(writeLabelFile(doc, home.file("A.LBL")), "");
        // Fixed queues keep the rows of the printer list the same on every machine: 0 is "PDF
        // file", 1 "Labels" and 2 "Office".
        app.setPrinterListProvider([] { return QStringList{"Labels", "Office"}; });
        EXPECT_TRUE(app.chooseLabel(home.file("A.LBL")));
    }
};

/// Opens the offset window of the printer in row `row` of Select Printer and runs `drive` on it.
void withOffsetWindow(Shop& shop, int row, const std::function<void(PrinterOffsetDialog&)>& drive) {
    PrinterSelectDialog select(shop.app);
    select.printerList()->setCurrentRow(row);
    // The checks in `drive` run only if the hook is called. Without this flag, a button that opens
    // nothing would let the test pass unchecked.
    bool opened = false;
    select.setOffsetDialogHook([&](PrinterOffsetDialog& d) {
        opened = true;
        drive(d);
    });
    auto* button = select.findChild<QPushButton*>("PrtOffsets");
    // A failure here leaves only this helper; the calling test goes on with its next line.
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Offsets...");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(opened);
}

TEST(PrinterOffsetWindow, OkStoresTheInchesTypedAsTwipsCancelDoesNot) {
    Shop shop;
    withOffsetWindow(shop, 1, [](PrinterOffsetDialog& d) {  // "Labels"
        auto* x = d.findChild<QDoubleSpinBox*>("OffsetX");
        auto* y = d.findChild<QDoubleSpinBox*>("OffsetY");
        ASSERT_TRUE(x && y);
        EXPECT_EQ(x->value(), 0.0);
        x->setValue(1.0);
        y->setValue(-0.5);
        d.accept();
    });
    // An inch is 1440 twips, so 1.0 is stored as 1440 and -0.5 as -720.
    EXPECT_EQ(shop.app.settings().printerOffset("Labels"), QPoint(1440, -720));
    EXPECT_TRUE(shop.home.read("QUORLB.INI").contains("[PrinterOffsets]\nLabels=1440,-720\n"));
    // The label prints on "Labels", so the job input must carry the offset just stored for that
    // printer.
    EXPECT_EQ(shop.app.printJobInput().printerOffset, QPoint(1440, -720));

    withOffsetWindow(shop, 2, [](PrinterOffsetDialog& d) {  // "Office", then Cancel
        d.findChild<QDoubleSpinBox*>("OffsetX")->setValue(3);
        d.reject();
    });
    // A printer without a stored offset reads as (0, 0), which shows that the 3 inches typed
    // before Cancel were dropped.
    EXPECT_EQ(shop.app.settings().printerOffset("Office"), QPoint());

    withOffsetWindow(
        shop, 1,
        [](PrinterOffsetDialog& d) {  // shown again as stored; more than ten inches is not taken
            auto* x = d.findChild<QDoubleSpinBox*>("OffsetX");
            EXPECT_DOUBLE_EQ(x->value(), 1.0);
            EXPECT_DOUBLE_EQ(d.findChild<QDoubleSpinBox*>("OffsetY")->value(), -0.5);
            x->setValue(12);
            d.findChild<QDoubleSpinBox*>("OffsetY")->setValue(
                0.2504);  // to the thousandth of an inch: 0.25
            d.accept();
        });
    // The spin box holds 12 at its limit of 10 inches, 10 * 1440 = 14400, and rounds 0.2504 to
    // 0.250, 0.25 * 1440 = 360.
    EXPECT_EQ(shop.app.settings().printerOffset("Labels"), QPoint(14400, 360));
}

/// The darkest of a few pixels around a point of a page image.
int darkest(const QImage& image, QPointF at) {
    // Starts at white, 255, and takes the least grey of a 3 by 3 block, so that a thin line is
    // still found when rounding puts the point a pixel beside it. The point must lie at least one
    // pixel inside the image.
    int least = 255;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            least = std::min(least, qGray(image.pixel(int(std::lround(at.x())) + dx,
                                                      int(std::lround(at.y())) + dy)));
    return least;
}

TEST(PrinterOffsetWindow, TheCalibrationCrossIsOneInchFromTheCornerMovedByTheOffset) {
    for (const QPoint offset : {QPoint(0, 0), QPoint(720, -360)}) {
        PageDocument page(QSizeF(12240, 15840));
        drawCalibrationPage(page, QSizeF(12240, 15840), offset, "Labels");
        ASSERT_EQ(page.pageCount(), 1);
        // 1440 twips an inch over 144 pixels an inch gives the 10. The cross is expected at pixel
        // (144, 144) without an offset, and at (216, 108) with the offset (720, -360).
        const QImage image = renderPageImage(page, 0, 144);  // 10 twips a pixel
        const QPointF cross =
            (QPointF(kCalibrationCross, kCalibrationCross) + QPointF(offset)) / 10.0;
        EXPECT_LT(darkest(image, cross), 180);
        EXPECT_LT(darkest(image, cross + QPointF(20, 0)), 180);  // arms
        EXPECT_LT(darkest(image, cross + QPointF(-20, 0)), 180);
        EXPECT_LT(darkest(image, cross + QPointF(0, -20)), 180);
        // The two diagonal points must stay nearly white; a filled block would pass the checks of
        // the arms alone.
        EXPECT_GT(darkest(image, cross + QPointF(-15, -15)), 240);  // between the arms
        EXPECT_GT(darkest(image, cross + QPointF(-15, 15)), 240);
    }
}

TEST(PrinterOffsetWindow, TheCalibrationPageGoesToTheQueueWithTheOffsetTyped) {
    Shop shop;
    QHash<QString, QRectF> boxes[2];
    const double typed[2][2] = {{0, 0}, {0.5, 0.25}};
    for (int i = 0; i < 2; ++i) {
        // Each round removes the earlier output first, otherwise the wait below could end on the
        // page of the round before.
        test::clearCupsOutput();
        withOffsetWindow(shop, 1, [&](PrinterOffsetDialog& d) {
            d.findChild<QDoubleSpinBox*>("OffsetX")->setValue(typed[i][0]);
            d.findChild<QDoubleSpinBox*>("OffsetY")->setValue(typed[i][1]);
            QTest::mouseClick(d.findChild<QPushButton*>("PrintCalibration"), Qt::LeftButton);
            EXPECT_EQ(d.findChild<QLabel*>("CalibrationStatus")->text(), "1 page sent to Labels");
            d.reject();  // printing stores nothing
        });
        ASSERT_TRUE(test::waitForCupsOutput());
        boxes[i] = test::pdfWordBoxes(test::cupsOutput(), true);
    }
    // The typed offset was used for the page, but the window was left by reject, so the settings
    // still hold none.
    EXPECT_EQ(shop.app.settings().printerOffset("Labels"), QPoint());
    // The cross's coordinates are written beside it: 80 twips right of and 60 below its middle.
    ASSERT_TRUE(boxes[0].contains("25.4")) << boxes[0].keys().join(' ').toStdString();
    // The word boxes are in points of 20 twips: the left edge is expected near 1520 / 20 = 76 and
    // the top near 1500 / 20 = 75.
    EXPECT_NEAR(boxes[0].value("X").left(), (1440 + 80) / 20.0, 1.5);
    EXPECT_NEAR(boxes[0].value("X").top(), (1440 + 60) / 20.0, 3.0);
    // Only the typed offset differs between the two pages, so the shift is the offset itself: 0.5
    // inch is 36 points and 0.25 inch is 18.
    EXPECT_NEAR(boxes[1].value("X").left() - boxes[0].value("X").left(), 36, 0.5);
    EXPECT_NEAR(boxes[1].value("X").top() - boxes[0].value("X").top(), 18, 0.5);
    EXPECT_TRUE(boxes[1].contains("0.500"))
        << boxes[1].keys().join(' ').toStdString();  // the offset printed with
}

TEST(PrinterOffsetWindow, PdfFileWritesTheCalibrationPageToTheFileChosen) {
    Shop shop;
    withOffsetWindow(shop, 0, [&](PrinterOffsetDialog& d) {
        d.setPdfFileChooser(
            [&](const QString&) { return shop.home.file("A.LBL"); });  // the label itself: refused
        EXPECT_FALSE(d.printCalibrationPage());
        EXPECT_FALSE(d.findChild<QLabel*>("CalibrationStatus")->text().isEmpty());
        d.setPdfFileChooser([&](const QString&) { return shop.home.file("cal.pdf"); });
        EXPECT_TRUE(d.printCalibrationPage());
        d.accept();
    });
    // The label must still read as a label after the refused attempt, so the refusal came before
    // anything was written over it.
    EXPECT_TRUE(readLabelFile(shop.home.file("A.LBL")).ok());
    EXPECT_TRUE(test::pdfText(shop.home.file("cal.pdf")).contains("Calibration page of PDF file"));
}

}  // namespace
}  // namespace varnook
