/*
 * Drives the label dialog without a user and checks which file it offers, previews and finally
 * returns. Most tests build it on the folder of sample labels in LabelFolder, read its widgets by
 * object name and move the selection through the file list. Some run the dialog with exec(), which
 * blocks, so the click or key that ends it is queued beforehand. Others only show it and send the
 * event directly.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "LabelFolder.h"
#include "TestSupport.h"
#include "ui/LabelView.h"
#include "ui/OpenLabelDialog.h"

namespace varnook {
namespace {

using test::LabelFolder;
using test::writeLabel;

// Follows one dialog from its first selection, over a file that cannot be read, to an accepted
// choice.
TEST(OpenLabelDialog, PreselectsAndPreviewsTheCurrentLabel) {
    LabelFolder f;
    OpenLabelDialog dialog(f.settings, f.home.file("labels/BETA.LBL"), f.home.path());
    QStringList names;
    for (int i = 0; i < dialog.fileList()->count(); ++i)
        names << dialog.fileList()->item(i)->text();
    // The expected order ignores letter case: beta.lbl stands between ALPHA.LBL and BROKEN.LBL,
    // where a plain comparison of characters would put it last.
    EXPECT_EQ(names, QStringList({"ALPHA.LBL", "beta.lbl", "BROKEN.LBL", "SAW.LBL"}));
    EXPECT_EQ(dialog.fileList()->currentItem()->text(), "beta.lbl");  // letter case ignored
    EXPECT_EQ(f.text(dialog, "LblTpe"), "Custom CSV");
    EXPECT_EQ(f.text(dialog, "LblFldSet"), "Drawers");
    EXPECT_TRUE(f.okEnabled(dialog));
    auto* view = dialog.findChild<LabelView*>("ViewPro1");
    // Must stop the test on failure, because the next line uses the document.
    ASSERT_NE(view->document(), nullptr);
    EXPECT_EQ(view->document()->objectCount(), 2);

    // A broken file: no preview, no type, OK disabled, and the reason is shown.
    dialog.fileList()->setCurrentRow(2);
    // Row 2 is BROKEN.LBL. What the previous label showed must be cleared, or the user would see
    // beta.lbl's details beside another name.
    EXPECT_FALSE(f.okEnabled(dialog));
    EXPECT_EQ(f.text(dialog, "LblTpe"), "");
    EXPECT_TRUE(f.text(dialog, "PreviewNote").contains("BROKEN.LBL"));

    // Moving on from the broken file must enable OK again. A click on a disabled button does
    // nothing, and exec() below would not return.
    dialog.fileList()->setCurrentRow(3);
    // The timer fires once exec() runs its event loop. With the dialog as context, the call is
    // dropped if the dialog is destroyed first.
    QTimer::singleShot(0, &dialog, [&] {
        QTest::mouseClick(dialog.findChild<QPushButton*>("BtnOK"), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.labelPath(), f.home.file("labels/SAW.LBL"));
}

TEST(OpenLabelDialog, RequestedDataTypeEnablesOkOnlyForThatType) {
    LabelFolder f;
    // The fourth argument limits the choice to one data type. SAW.LBL is a PXOut label, so it is
    // previewed but refused, while ALPHA.LBL at row 0 is Custom CSV and passes.
    OpenLabelDialog dialog(f.settings, f.home.file("labels/SAW.LBL"), f.home.path(), "Custom CSV");
    EXPECT_EQ(f.text(dialog, "LblTpe"), "PXOut");  // shown, but not choosable
    EXPECT_FALSE(f.okEnabled(dialog));
    dialog.fileList()->setCurrentRow(0);
    EXPECT_TRUE(f.okEnabled(dialog));
}

// With no file to select, the type stays blank and OK stays disabled, so the dialog cannot be
// accepted without a path.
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
        // With an empty current path, the folder to list comes from the third argument. In the
        // other case the current path already names that folder, though not a file in it.
        OpenLabelDialog dialog(f.settings, current, f.home.file("labels/"));
        ASSERT_EQ(dialog.fileList()->currentRow(), 0) << current.toStdString();
        EXPECT_EQ(f.text(dialog, "LblTpe"), "Custom CSV");
        EXPECT_EQ(f.text(dialog, "LblFldSet"), "Doors");
        EXPECT_TRUE(f.okEnabled(dialog));
        ASSERT_NE(dialog.findChild<LabelView*>("ViewPro1")->document(), nullptr);
        dialog.show();
        // The key is sent at once, so no exec() is needed. A dialog's result starts as Rejected,
        // so Accepted below shows that Return in the list opened the file.
        QTest::keyClick(dialog.fileList(), Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.labelPath(), f.home.file("labels/ALPHA.LBL"));
    }
}

// Builds its own home, since the folder must hold exactly one label and its name must differ from
// the one asked for.
TEST(OpenLabelDialog, FolderWhoseOnlyLabelHasAnotherNameCanBeOpened) {
    test::TempHome home;
    QDir().mkpath(home.file("shop"));
    writeLabel(home.file("shop/ONLY.LBL"), "PXOut", "Saw");
    ProfileFile ini{home.file("QUORLB.INI")};
    Settings settings{ini};
    OpenLabelDialog dialog(settings, home.file("shop/OTHER.LBL"), home.path());
    ASSERT_EQ(dialog.fileList()->count(), 1);
    EXPECT_EQ(dialog.findChild<QLabel*>("LblTpe")->text(), "PXOut");
    // A double-click on the one file opens it.
    dialog.show();
    // The list must be laid out before the position of its item means anything.
    QApplication::processEvents();
    QListWidget* list = dialog.fileList();
    const QPoint at = list->visualItemRect(list->item(0)).center();
    // Item positions are relative to the viewport, so the events go there and not to the list
    // itself. A single click comes first, as it does with a real mouse.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.labelPath(), home.file("shop/ONLY.LBL"));
}

// Two ways of leaving, each in its own scope, so both dialogs are closed and destroyed before the
// settings are examined.
TEST(OpenLabelDialog, EscAndCloseBoxGiveNoPathAndRememberThePlace) {
    LabelFolder f;
    {
        OpenLabelDialog dialog(f.settings, f.home.file("labels/ALPHA.LBL"), f.home.path());
        QTimer::singleShot(0, &dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_EQ(dialog.labelPath(), "");
    }
    {
        OpenLabelDialog dialog(f.settings, f.home.file("labels/ALPHA.LBL"), f.home.path());
        // The return value of exec() is not checked for this way out, only that no path is given.
        QTimer::singleShot(0, &dialog, [&] { dialog.close(); });
        dialog.exec();
        EXPECT_EQ(dialog.labelPath(), "");
    }
    // These come before the raw read below, which would also pass with its empty default if the
    // key were missing.
    EXPECT_TRUE(f.ini.present("LabelDialogBox", "Top"));
    EXPECT_TRUE(f.ini.present("LabelDialogBox", "Left"));
    // The position is stored without a blank after the equals sign.
    EXPECT_FALSE(f.ini.readRaw("LabelDialogBox", "Top", "").startsWith(' '));
}

}  // namespace
}  // namespace varnook
