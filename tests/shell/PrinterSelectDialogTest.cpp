/*
 * Drives the printer selection dialog against a label file on disk and checks what OK and Cancel
 * leave in that file and in the AppState. The list holds "PDF file" and then the queues from the
 * printer list provider, which each test sets before it opens a label. OK writes the chosen
 * printer into the label's "Lab" attributes. What it does then depends on the file at that moment:
 * a readable one is merged into, a damaged one is left alone, and a missing one is written anew.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "LabelFolder.h"
#include "TestSupport.h"
#include "shell/AppState.h"
#include "shell/ui/PrinterSelectDialog.h"

namespace varnook {
namespace {

using test::LabelFolder;
using test::writeLabel;

// Each dialog lives in its own block, so it is gone before the file is compared and before the
// next one opens.
TEST(PrinterSelectDialog, OkSavesTheLabelCancelDoesNot) {
    LabelFolder f;
    AppState app(f.home.path());
    app.setPrinterListProvider([] { return QStringList{"Labels", "Office"}; });
    ASSERT_TRUE(app.chooseLabel(f.home.file("labels/ALPHA.LBL")));
    const QByteArray before = f.home.read("labels/ALPHA.LBL");
    {
        PrinterSelectDialog dialog(app);
        // Three rows: "PDF file" and the two queues. Row 2 is therefore "Office".
        EXPECT_EQ(dialog.printerList()->count(), 3);
        dialog.printerList()->setCurrentRow(2);
        dialog.reject();
    }
    EXPECT_EQ(f.home.read("labels/ALPHA.LBL"), before);
    {
        PrinterSelectDialog dialog(app);
        dialog.printerList()->setCurrentRow(2);
        dialog.accept();
    }
    EXPECT_EQ(app.labelPrinter(), "Office");
    EXPECT_EQ(
        readLabelFile(f.home.file("labels/ALPHA.LBL")).document.attribString("Lab", "Printer"),
        "Office");
}

TEST(PrinterSelectDialog, PdfFileComesFirstAndWorksWithoutAnyQueue) {
    LabelFolder f;
    AppState app(f.home.path());
    app.setPrinterListProvider([] { return QStringList(); });  // a machine without printers
    ASSERT_TRUE(app.chooseLabel(f.home.file("labels/ALPHA.LBL")));
    {
        PrinterSelectDialog dialog(app);
        ASSERT_EQ(dialog.printerList()->count(), 1);
        // No row is set here: the only entry must already be the current one, so that OK alone can
        // store it.
        EXPECT_EQ(dialog.printerList()->currentItem()->text(), "PDF file");
        dialog.accept();
    }
    EXPECT_EQ(
        readLabelFile(f.home.file("labels/ALPHA.LBL")).document.attribString("Lab", "Printer"),
        "PDF file");
    // Opened again, the label keeps its printer and says nothing about a missing one.
    QStringList messages;
    // Connected before the label is opened again, because a message about a missing printer would
    // come during that call.
    QObject::connect(&app, &AppState::message, [&](const UserMessage& m) { messages << m.text; });
    ASSERT_TRUE(app.chooseLabel(f.home.file("labels/ALPHA.LBL")));
    EXPECT_EQ(app.labelPrinter(), "PDF file");
    // "PDF file" counts as installed although the provider gives no queues at all.
    EXPECT_EQ(app.findLabelPrinter("PDF file"), PrinterCheck::Installed);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
}

TEST(PrinterSelectDialog, OkMergesThePrinterIntoTheLabelAsItIsOnDisk) {
    LabelFolder f;
    AppState app(f.home.path());
    app.setPrinterListProvider([] { return QStringList{"Labels", "Office"}; });
    const QString path = f.home.file("labels/ALPHA.LBL");
    ASSERT_TRUE(app.chooseLabel(path));
    // The designer saves the label with a new object after the main window opened it.
    LabelFileResult designed = readLabelFile(path);
    ASSERT_TRUE(designed.ok());
    designed.document.addObject({"TXT2",
                                 kKindText,
                                 100,
                                 500,
                                 2000,
                                 300,
                                 "Added",
                                 {},
                                 {},
                                 "FontName=15;ObjectFontName=\"Arial\";FontSize=12;Text=Added"});
    // Written straight to the disk and not through app, so the copy that app holds knows nothing
    // of TXT2.
    ASSERT_EQ(writeLabelFile(designed.document, path), "");
    {
        PrinterSelectDialog dialog(app);
        dialog.printerList()->setCurrentRow(2);  // after "PDF file" and "Labels"
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    const LabelFileResult saved = readLabelFile(path);
    ASSERT_TRUE(saved.ok());
    // TXT2 can only come from the file on disk. Saving the window's older copy would have lost it.
    EXPECT_NE(saved.document.object("TXT2"), nullptr);
    EXPECT_EQ(saved.document.attribString("Lab", "Printer"), "Office");
    EXPECT_EQ(app.labelPrinter(), "Office");

    // A file that can no longer be read is not replaced by the window's copy; the dialog stays.
    QStringList messages;
    QObject::connect(&app, &AppState::message, [&](const UserMessage& m) { messages << m.text; });
    f.home.write("labels/ALPHA.LBL", "{ damaged");
    {
        PrinterSelectDialog dialog(app);
        dialog.printerList()->setCurrentRow(1);
        dialog.accept();
        // OK can fail: accept then leaves the result unaccepted, and a caller must not take the
        // printer as chosen.
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(f.home.read("labels/ALPHA.LBL"), "{ damaged");
    // Exactly one message, and it names the file; the printer in app stays the earlier "Office"
    // although row 1, "Labels", was picked.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("ALPHA.LBL")) << messages[0].toStdString();
    EXPECT_EQ(app.labelPrinter(), "Office");

    // A file gone missing gets the window's copy with the printer: nothing is left to lose.
    QFile::remove(path);
    {
        PrinterSelectDialog dialog(app);
        dialog.printerList()->setCurrentRow(1);
        dialog.accept();
    }
    EXPECT_EQ(readLabelFile(path).document.attribString("Lab", "Printer"), "Labels");
}

}  // namespace
}  // namespace varnook
