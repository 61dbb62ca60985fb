/*
 * Follows settings from the ini file through AppState into the preferences dialog and back.
 * startUp() comes before the dialog is built, so that the widgets show what the file holds.
 * accept() and reject() are called directly in place of the buttons, and the tests then look at
 * the values in memory and at the file on disk.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "TestSupport.h"
#include "shell/AppState.h"
#include "shell/ui/PreferencesDialog.h"

namespace varnook {
namespace {

TEST(PreferencesDialog, OkWritesAndCancelDiscards) {
    test::TempHome home;
    // Some values have a blank after the equals sign and some do not, and both forms must be read.
    home.write("QUORLB.INI",
               "[Preferences]\nDrillSize=5\nCupMode= 1\nHeader= 1\n[Preview]\nMaxZoom= 300\n");
    AppState app(home.path());
    app.startUp();
    PreferencesDialog prefs(app);
    prefs.show();
    auto* size = prefs.findChild<QLineEdit*>("HoleSize");
    // The stored 5 is too small, so the dialog offers 30 in its place.
    EXPECT_EQ(size->text(), "30");  // below 10
    EXPECT_TRUE(prefs.findChild<QCheckBox*>("Header")->isChecked());
    EXPECT_TRUE(prefs.findChild<QRadioButton*>("OptCup1")->isChecked());
    EXPECT_EQ(prefs.findChild<QLineEdit*>("MaxZoom")->text(), "300");

    size->setText("45");
    prefs.findChild<QCheckBox*>("DrillFill")->setChecked(true);
    // The same dialog is used again afterwards, so rejecting must set its widgets back and not
    // merely close it.
    prefs.reject();
    EXPECT_EQ(size->text(), "30");  // edits dropped
    EXPECT_FALSE(prefs.findChild<QCheckBox*>("DrillFill")->isChecked());
    // The file still has the 5 as well: the corrected 30 is for show until the user presses OK.
    EXPECT_EQ(app.profile().read("Preferences", "DrillSize"), "5");

    size->setText("45");
    prefs.findChild<QRadioButton*>("OptCup2")->setChecked(true);
    prefs.findChild<QLineEdit*>("PDFDPI")->setText("1.5");
    prefs.accept();
    EXPECT_EQ(app.preferences().drillSize, "45");
    // The number of the chosen button is the stored mode: OptCup2 gives 2.
    EXPECT_EQ(app.preferences().cupMode, 2);
    // Read from disk again, which shows that accepting wrote the file and not only the values in
    // memory.
    const QByteArray ini = home.read("QUORLB.INI");
    EXPECT_TRUE(ini.contains("DrillSize= 45")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("CupMode= 2"));
    EXPECT_TRUE(ini.contains("PDFDPI= 1.5"));
    // Not edited, yet it must survive the rewriting of the file.
    EXPECT_TRUE(ini.contains("MaxZoom= 300"));
    // This key was not in the file at the start. Accepting writes it with its default, off.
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
    // Print jobs take their preferences from this input, so the change has to arrive here too and
    // not just in the dialog's own settings.
    EXPECT_FALSE(app.printJobInput().preferences.verifyBarcodes);
    EXPECT_TRUE(home.read("QUORLB.INI").contains("VerifyBarcodes= 0"));
}

}  // namespace
}  // namespace varnook
