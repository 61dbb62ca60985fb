/*
 * Tests the shell's dialogs against real files in a temporary program home: opening a label,
 * preferences, printer choice, machine fields, the about box and the check for a running copy.
 * Widgets are looked up by object name, so renaming one in a dialog breaks its test here. Tests
 * either call accept() or reject() directly, or queue a zero timer before exec(), which blocks
 * until the dialog ends. Outcomes are read from the dialog or AppState and, where something is
 * stored, from the settings or label file on disk as well.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>

#include "TestSupport.h"
#include "labeldoc/LabelFile.h"
#include "ui/LabelView.h"
#include "ui/OpenLabelDialog.h"
#include "shell/AppState.h"
#include "shell/ui/AboutDialog.h"
#include "shell/ui/PreferencesDialog.h"
#include "cnc/ui/MachineFieldsDialog.h"
#include "shell/ui/PrinterSelectDialog.h"
#include "shell/ui/SingleInstance.h"

namespace varnook {
namespace {

// Writes a label of two objects. The attributes object \"Lab\" carries the type and field set that
// the open dialog displays: \"PXOut\" and \"Saw\" become \"DataSet=PXOut;FieldSet=Saw;\". An empty
// string from writeLabelFile() means success; a failed ASSERT leaves this function but not the
// calling test.
void writeLabel(const QString& path, const QString& dataType, const QString& fieldSet) {
    LabelDocument doc;
    doc.setPageSize(5760, 1440);
    doc.addObject({"Lab", kKindAttributes, -1000, -1000, 0, 0, {}, {}, {},
                   QString("DataSet=%1;FieldSet=%2;").arg(dataType, fieldSet)});
    doc.addObject({"TXT1", kKindText, 100, 100, 2000, 300, "Hello", {}, {},
                   "FontName=15;ObjectFontName=\"Arial\";FontSize=12;Text=Hello"});
    ASSERT_EQ(writeLabelFile(doc, path), "");
}

/// A folder with three labels: two Custom CSV and one PXOut, plus a broken one.
struct LabelFolder {
    LabelFolder() {
        QDir().mkpath(home.file("labels"));
        // The names mix upper and lower case on purpose, to test both sorting and the search for
        // the current label. The broken file has a label's extension and must be listed; the text
        // file must not.
        writeLabel(home.file("labels/ALPHA.LBL"), "Custom CSV", "Doors");
        writeLabel(home.file("labels/beta.lbl"), "Custom CSV", "Drawers");
        writeLabel(home.file("labels/SAW.LBL"), "PXOut", "Saw");
        home.write("labels/BROKEN.LBL", "{ not json");
        home.write("labels/notes.txt", "not a label");
        QDir().mkpath(home.file("empty"));
    }
    // The name must belong to a QLabel in the dialog, as the lookup is dereferenced at once.
    QString text(const QDialog& d, const char* name) {
        return d.findChild<QLabel*>(QLatin1String(name))->text();
    }
    bool okEnabled(const QDialog& d) { return d.findChild<QPushButton*>("BtnOK")->isEnabled(); }

    // Declaration order matters: ini takes its path from home, and settings is built on ini. All
    // three exist before the constructor body writes its files.
    test::TempHome home;
    ProfileFile ini{home.file("QUORLB.INI")};
    Settings settings{ini};
};

TEST(OpenLabelDialog, PreselectsAndPreviewsTheCurrentLabel) {
    LabelFolder f;
    OpenLabelDialog dialog(f.settings, f.home.file("labels/BETA.LBL"), f.home.path());
    QStringList names;
    for (int i = 0; i < dialog.fileList()->count(); ++i) names << dialog.fileList()->item(i)->text();
    // Sorted without regard to case: compared by character code, \"beta.lbl\" would come last,
    // after \"SAW.LBL\".
    EXPECT_EQ(names, QStringList({"ALPHA.LBL", "beta.lbl", "BROKEN.LBL", "SAW.LBL"}));
    EXPECT_EQ(dialog.fileList()->currentItem()->text(), "beta.lbl");  // letter case ignored
    EXPECT_EQ(f.text(dialog, "LblTpe"), "Custom CSV");
    EXPECT_EQ(f.text(dialog, "LblFldSet"), "Drawers");
    EXPECT_TRUE(f.okEnabled(dialog));
    auto* view = dialog.findChild<LabelView*>("ViewPro1");
    ASSERT_NE(view->document(), nullptr);
    // The two objects written by writeLabel(), which shows that the file itself was loaded into
    // the preview.
    EXPECT_EQ(view->document()->objectCount(), 2);

    // A broken file: no preview, no type, OK disabled, and the reason is shown.
    dialog.fileList()->setCurrentRow(2);
    EXPECT_FALSE(f.okEnabled(dialog));
    EXPECT_EQ(f.text(dialog, "LblTpe"), "");
    EXPECT_TRUE(f.text(dialog, "PreviewNote").contains("BROKEN.LBL"));

    dialog.fileList()->setCurrentRow(3);
    // Queued before exec(), whose event loop then delivers the click. With the dialog as context,
    // the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, &dialog, [&] { QTest::mouseClick(dialog.findChild<QPushButton*>("BtnOK"), Qt::LeftButton); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.labelPath(), f.home.file("labels/SAW.LBL"));
}

TEST(OpenLabelDialog, RequestedDataTypeEnablesOkOnlyForThatType) {
    LabelFolder f;
    // The fourth argument limits which type may be chosen. It does not filter the list, so SAW.LBL
    // is still selected and described.
    OpenLabelDialog dialog(f.settings, f.home.file("labels/SAW.LBL"), f.home.path(), "Custom CSV");
    EXPECT_EQ(f.text(dialog, "LblTpe"), "PXOut");  // shown, but not choosable
    EXPECT_FALSE(f.okEnabled(dialog));
    // Row 0 is ALPHA.LBL, a Custom CSV label, so moving the selection has to enable OK again.
    dialog.fileList()->setCurrentRow(0);
    EXPECT_TRUE(f.okEnabled(dialog));
}

TEST(OpenLabelDialog, FolderWithoutLabels) {
    LabelFolder f;
    OpenLabelDialog dialog(f.settings, f.home.file("empty/X.LBL"), f.home.path());
    EXPECT_EQ(dialog.fileList()->count(), 0);
    EXPECT_FALSE(f.okEnabled(dialog));
    EXPECT_EQ(f.text(dialog, "LblTpe"), "");
}

TEST(OpenLabelDialog, NoMatchingNamePreviewsTheFirstFileAndOpensIt) {
    LabelFolder f;
    // The current label is elsewhere, or has another name: the first file is chosen and shown.
    for (const QString& current : {f.home.file("labels/NOPE.LBL"), QString()}) {
        OpenLabelDialog dialog(f.settings, current, f.home.file("labels/"));
        ASSERT_EQ(dialog.fileList()->currentRow(), 0) << current.toStdString();
        EXPECT_EQ(f.text(dialog, "LblTpe"), "Custom CSV");
        EXPECT_EQ(f.text(dialog, "LblFldSet"), "Doors");
        EXPECT_TRUE(f.okEnabled(dialog));
        ASSERT_NE(dialog.findChild<LabelView*>("ViewPro1")->document(), nullptr);
        dialog.show();
        // The dialog is shown rather than run with exec(), so Return on the list takes effect at
        // once and the result can be read on the next line.
        QTest::keyClick(dialog.fileList(), Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.labelPath(), f.home.file("labels/ALPHA.LBL"));
    }
}

TEST(OpenLabelDialog, FolderWhoseOnlyLabelHasAnotherNameCanBeOpened) {
    test::TempHome home;
    QDir().mkpath(home.file("shop"));
    writeLabel(home.file("shop/ONLY.LBL"), "PXOut", "Saw");
    ProfileFile ini{home.file("QUORLB.INI")};
    Settings settings{ini};
    // The program home itself holds no label, so finding one file shows that the folder was taken
    // from the current label's path although OTHER.LBL does not exist.
    OpenLabelDialog dialog(settings, home.file("shop/OTHER.LBL"), home.path());
    ASSERT_EQ(dialog.fileList()->count(), 1);
    EXPECT_EQ(dialog.findChild<QLabel*>("LblTpe")->text(), "PXOut");
    // A double-click on the one file opens it.
    dialog.show();
    // Lets the list lay itself out, so that the item's rectangle below is the real one.
    QApplication::processEvents();
    QListWidget* list = dialog.fileList();
    const QPoint at = list->visualItemRect(list->item(0)).center();
    // Mouse events go to the viewport, in whose coordinates visualItemRect() answers. A single
    // click comes first, as it does when a user double-clicks.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.labelPath(), home.file("shop/ONLY.LBL"));
}

TEST(OpenLabelDialog, EscAndCloseBoxGiveNoPathAndRememberThePlace) {
    LabelFolder f;
    {
        OpenLabelDialog dialog(f.settings, f.home.file("labels/ALPHA.LBL"), f.home.path());
        QTimer::singleShot(0, &dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        // ALPHA.LBL was preselected, yet a dialog left without OK must not hand out its path.
        EXPECT_EQ(dialog.labelPath(), "");
    }
    {
        OpenLabelDialog dialog(f.settings, f.home.file("labels/ALPHA.LBL"), f.home.path());
        QTimer::singleShot(0, &dialog, [&] { dialog.close(); });
        dialog.exec();
        EXPECT_EQ(dialog.labelPath(), "");
    }
    // The dialog's position is stored even though neither dialog was accepted.
    EXPECT_TRUE(f.ini.present("LabelDialogBox", "Top"));
    EXPECT_TRUE(f.ini.present("LabelDialogBox", "Left"));
    // The position is written without a leading blank, unlike the numbers in Preferences, such as
    // \"DrillSize= 45\".
    EXPECT_FALSE(f.ini.readRaw("LabelDialogBox", "Top", "").startsWith(' '));
}

TEST(PreferencesDialog, OkWritesAndCancelDiscards) {
    test::TempHome home;
    // DrillSize=5 is below the accepted range, while the other values are valid and have to appear
    // unchanged.
    home.write("QUORLB.INI", "[Preferences]\nDrillSize=5\nCupMode= 1\nHeader= 1\n[Preview]\nMaxZoom= 300\n");
    AppState app(home.path());
    app.startUp();
    PreferencesDialog prefs(app);
    prefs.show();
    auto* size = prefs.findChild<QLineEdit*>("HoleSize");
    EXPECT_EQ(size->text(), "30");  // below 10
    EXPECT_TRUE(prefs.findChild<QCheckBox*>("Header")->isChecked());
    EXPECT_TRUE(prefs.findChild<QRadioButton*>("OptCup1")->isChecked());
    EXPECT_EQ(prefs.findChild<QLineEdit*>("MaxZoom")->text(), "300");

    size->setText("45");
    prefs.findChild<QCheckBox*>("DrillFill")->setChecked(true);
    prefs.reject();
    // Back to 30, the replacement for the stored 5, and not to the typed 45. The file keeps its 5,
    // because showing a replacement does not save it.
    EXPECT_EQ(size->text(), "30");  // edits dropped
    EXPECT_FALSE(prefs.findChild<QCheckBox*>("DrillFill")->isChecked());
    EXPECT_EQ(app.profile().read("Preferences", "DrillSize"), "5");

    // Typed again because reject() dropped the first edit; the same dialog object is used for both
    // rounds.
    size->setText("45");
    prefs.findChild<QRadioButton*>("OptCup2")->setChecked(true);
    prefs.findChild<QLineEdit*>("PDFDPI")->setText("1.5");
    prefs.accept();
    EXPECT_EQ(app.preferences().drillSize, "45");
    EXPECT_EQ(app.preferences().cupMode, 2);
    const QByteArray ini = home.read("QUORLB.INI");
    EXPECT_TRUE(ini.contains("DrillSize= 45")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("CupMode= 2"));
    EXPECT_TRUE(ini.contains("PDFDPI= 1.5"));
    // A value nobody edited is written back as it was, and VerifyBarcodes, which the starting file
    // lacks, is written as 0.
    EXPECT_TRUE(ini.contains("MaxZoom= 300"));
    EXPECT_TRUE(ini.contains("VerifyBarcodes= 0"));
}

TEST(PreferencesDialog, ReadEveryBarcodeBackIsShownAndSaved) {
    test::TempHome home;
    home.write("QUORLB.INI", "[PDFPrinting]\nVerifyBarcodes= 1\n");
    AppState app(home.path());
    app.startUp();
    EXPECT_TRUE(app.preferences().verifyBarcodes);
    PreferencesDialog prefs(app);
    prefs.show();
    auto* verify = prefs.findChild<QCheckBox*>("VerifyBarcodes");
    ASSERT_NE(verify, nullptr);
    EXPECT_TRUE(verify->isChecked());
    EXPECT_EQ(verify->text(), "Read every barcode back");
    verify->setChecked(false);
    prefs.accept();
    EXPECT_FALSE(app.preferences().verifyBarcodes);
    // A print job takes its settings from printJobInput(), so the new choice has to arrive there
    // as well as in the application's preferences.
    EXPECT_FALSE(app.printJobInput().preferences.verifyBarcodes);
    EXPECT_TRUE(home.read("QUORLB.INI").contains("VerifyBarcodes= 0"));
}

TEST(PrinterSelectDialog, OkSavesTheLabelCancelDoesNot) {
    LabelFolder f;
    AppState app(f.home.path());
    // Stands in for the system's queues, so the rows do not depend on the machine running the
    // test.
    app.setPrinterListProvider([] { return QStringList{"Labels", "Office"}; });
    ASSERT_TRUE(app.chooseLabel(f.home.file("labels/ALPHA.LBL")));
    const QByteArray before = f.home.read("labels/ALPHA.LBL");
    {
        PrinterSelectDialog dialog(app);
        // Two queues plus the \"PDF file\" entry in front of them, which makes row 2 \"Office\".
        EXPECT_EQ(dialog.printerList()->count(), 3);
        dialog.printerList()->setCurrentRow(2);
        dialog.reject();
    }
    // The whole file is compared byte for byte, so even rewriting it with equal content in another
    // form would fail.
    EXPECT_EQ(f.home.read("labels/ALPHA.LBL"), before);
    {
        PrinterSelectDialog dialog(app);
        dialog.printerList()->setCurrentRow(2);
        dialog.accept();
    }
    EXPECT_EQ(app.labelPrinter(), "Office");
    EXPECT_EQ(readLabelFile(f.home.file("labels/ALPHA.LBL")).document.attribString("Lab", "Printer"), "Office");
}

TEST(PrinterSelectDialog, PdfFileComesFirstAndWorksWithoutAnyQueue) {
    LabelFolder f;
    AppState app(f.home.path());
    app.setPrinterListProvider([] { return QStringList(); });  // a machine without printers
    ASSERT_TRUE(app.chooseLabel(f.home.file("labels/ALPHA.LBL")));
    {
        PrinterSelectDialog dialog(app);
        ASSERT_EQ(dialog.printerList()->count(), 1);
        // Nobody selected a row: the label names no printer, and \"PDF file\" is preselected.
        EXPECT_EQ(dialog.printerList()->currentItem()->text(), "PDF file");
        dialog.accept();
    }
    EXPECT_EQ(readLabelFile(f.home.file("labels/ALPHA.LBL")).document.attribString("Lab", "Printer"), "PDF file");
    // Opened again, the label keeps its printer and says nothing about a missing one.
    QStringList messages;
    // Connected after the first chooseLabel(), so that just the messages of the second opening are
    // collected.
    QObject::connect(&app, &AppState::message, [&](const UserMessage& m) { messages << m.text; });
    ASSERT_TRUE(app.chooseLabel(f.home.file("labels/ALPHA.LBL")));
    EXPECT_EQ(app.labelPrinter(), "PDF file");
    // \"PDF file\" counts as installed even when the list of queues is empty.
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
    designed.document.addObject({"TXT2", kKindText, 100, 500, 2000, 300, "Added", {}, {},
                                 "FontName=15;ObjectFontName=\"Arial\";FontSize=12;Text=Added"});
    ASSERT_EQ(writeLabelFile(designed.document, path), "");
    {
        PrinterSelectDialog dialog(app);
        dialog.printerList()->setCurrentRow(2);  // after "PDF file" and "Labels"
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    const LabelFileResult saved = readLabelFile(path);
    ASSERT_TRUE(saved.ok());
    // Had the dialog written the application's own copy, the added object would be gone.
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
        // accept() refuses to finish when the label cannot be read, leaving the dialog open for
        // another choice.
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(f.home.read("labels/ALPHA.LBL"), "{ damaged");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("ALPHA.LBL")) << messages[0].toStdString();
    // Row 1, \"Labels\", was picked, but a failed save must not change the printer in memory
    // either.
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

TEST(MachineFieldsDialog, TabsSetAllAndValues) {
    MachineFieldSetup setup;
    // Each entry is a code and a flag: 0 is off, 1 is on and 2 is greyed.
    setup.entries[SFS] = {"s1", 1};
    setup.entries[BFA] = {"xy", 2};
    setup.halfLimitX = "600";
    MachineFieldsDialog dialog(setup);
    // Has to be shown before the tab checks, because isVisible() is false for any child of a
    // hidden window.
    dialog.show();
    EXPECT_EQ(dialog.tabs()->currentIndex(), 0);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("FFS")->maxLength(), 5);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("SFS")->maxLength(), 3);
    EXPECT_EQ(dialog.findChild<QCheckBox*>("SFNcb"), nullptr);  // always enabled
    dialog.setAllOnTab(true);  // tab 0 only
    MachineFieldSetup v = dialog.values();
    EXPECT_EQ(v.entries[SFT].flag, 1);
    // BFS and BFA lie on another tab, so setting all on tab 0 must leave both flags alone.
    EXPECT_EQ(v.entries[BFS].flag, 0);
    EXPECT_EQ(v.entries[BFA].flag, 2);  // greyed stays greyed
    dialog.tabs()->setCurrentIndex(1);
    dialog.setAllOnTab(false);
    v = dialog.values();
    // Clearing all on its own tab does reach a greyed entry: the flag goes from 2 to 0.
    EXPECT_EQ(v.entries[BFA].flag, 0);
    EXPECT_EQ(v.entries[SFT].flag, 1);
    EXPECT_EQ(v.entries[SFS].code, "s1");  // as typed; upper-cased only when stored
    dialog.tabs()->setCurrentIndex(2);
    EXPECT_FALSE(dialog.findChild<QPushButton*>("BtnSA")->isVisible());
    // Read from the values taken before the switch to the third tab: the limit passes through the
    // dialog without being edited.
    EXPECT_EQ(v.halfLimitX, "600");
}

TEST(AboutDialog, ShowsVersionsAndHidesOkAsSplash) {
    AboutDialog about;
    EXPECT_EQ(about.windowTitle(), "About Tallimo");
    EXPECT_EQ(about.findChild<QLabel*>("VersionLabel")->text(), "Version " VARNOOK_VERSION);
    // Expects one word, a blank and a number with exactly two decimals: \"Linux 6.08\" matches,
    // \"Linux 6.8\" does not.
    EXPECT_TRUE(QRegularExpression(R"(^\w+ \d+\.\d\d$)")
                    .match(about.findChild<QLabel*>("WinVerLabel")->text())
                    .hasMatch());
    about.setOkVisible(false);
    // Shown before the check, since a button in an unshown window is invisible in any case and
    // would prove nothing.
    about.show();
    EXPECT_FALSE(about.findChild<QPushButton*>("BtnOK")->isVisible());
}

TEST(SingleInstance, SecondCopyRaisesTheFirst) {
    test::TempHome home;
    SingleInstance first(home.path());
    SingleInstance second(home.path());
    // Creating the first object is not enough to be found; it has to listen.
    EXPECT_FALSE(second.anotherIsRunning());
    ASSERT_TRUE(first.listen());
    bool raised = false;
    QObject::connect(&first, &SingleInstance::activated, [&] { raised = true; });
    // Asking is also what raises the first copy: no other call is made before the signal is
    // expected.
    EXPECT_TRUE(second.anotherIsRunning());
    // The signal needs the event loop, so this waits in steps of 10 ms, up to about one second,
    // and stops as soon as it arrives.
    for (int i = 0; i < 100 && !raised; ++i) QTest::qWait(10);
    EXPECT_TRUE(raised);
    test::TempHome otherHome;  // another program home is another program
    EXPECT_FALSE(SingleInstance(otherHome.path()).anotherIsRunning());
}

}  // namespace
}  // namespace varnook
