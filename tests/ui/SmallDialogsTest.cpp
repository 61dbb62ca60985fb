/*
 * Drives the small dialogs without an event loop: widgets are looked up by object name, then
 * clicked or typed into, and the outcome is read from the dialog, from the caller's string or from
 * Settings. The object names are therefore part of what is tested, and renaming a widget breaks
 * these tests. Leaving a dialog by OK, by Cancel or by its close box can have different effects,
 * and these are checked separately. Folders and the settings file live in a temporary home.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "TestSupport.h"
#include "base/ProfileFile.h"
#include "base/Settings.h"
#include "labeldoc/ObjectTools.h"
#include "ui/SmallDialogs.h"

namespace varnook {
namespace {

TEST(SmallDialogs, DataTypeSelection) {
    DataTypeDialog dialog;
    auto* list = dialog.findChild<QComboBox*>("DataSet");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Data Type Selection");
    EXPECT_FALSE(list->isEditable());
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
    EXPECT_EQ(entries, QStringList({"Custom CSV", "Orvalis", "Marlovex", "PXOut"}));
    EXPECT_EQ(list->currentText(), "Custom CSV");
    // Index 3 is PXOut, away from the default entry, so the result must come from the selection.
    list->setCurrentIndex(3);
    dialog.findChild<QPushButton*>("OKButton")->click();
    EXPECT_EQ(dialog.dataType(), "PXOut");
    DataTypeDialog cancelled;
    cancelled.findChild<QPushButton*>("CancelButton")->click();
    EXPECT_EQ(cancelled.dataType(), "");
}

TEST(SmallDialogs, DirectorySelection) {
    test::TempHome home;
    QDir().mkpath(home.file("progs/a"));
    QDir().mkpath(home.file("last"));
    ProfileFile ini(home.file("QUORLB.INI"));
    Settings settings(ini);
    settings.setDirDialogLastDir(QDir::cleanPath(home.file("last")));
    QString chosen;
    {
        DirBrowseDialog dialog(settings, chosen);
        EXPECT_EQ(dialog.windowTitle(), "Directory Selection");
        for (const char* name : {"Dir1", "Drive1", "LabDir", "BtnOK", "BtnCan"})
            EXPECT_NE(dialog.findChild<QWidget*>(name), nullptr) << name;
        EXPECT_EQ(dialog.shownFolder(), QDir::cleanPath(home.file("last")));  // from LastDir
        dialog.showFolder(home.file("progs/a"));
        dialog.findChild<QPushButton*>("BtnOK")->click();
    }
    // The chosen folder ends in a slash while the stored LastDir does not; code joining file names
    // to either must respect that.
    EXPECT_EQ(chosen, QDir::cleanPath(home.file("progs/a")) + "/");
    EXPECT_EQ(settings.dirDialogLastDir(), QDir::cleanPath(home.file("progs/a")));
    {
        // A second opening starts at the folder chosen before; Cancel keeps it.
        settings.setDirDialogLastDir(QDir::cleanPath(home.file("last")));
        // LastDir and the chosen folder now differ on purpose: the dialog must prefer a non-empty
        // chosen over LastDir.
        DirBrowseDialog dialog(settings, chosen);
        EXPECT_EQ(dialog.shownFolder(), QDir::cleanPath(home.file("progs/a")));
        dialog.showFolder(home.file("progs"));
        dialog.findChild<QPushButton*>("BtnCan")->click();
    }
    EXPECT_EQ(chosen, QDir::cleanPath(home.file("progs/a")) + "/");
    // Cancel leaves the caller's folder alone but still remembers the folder last shown, here
    // progs.
    EXPECT_EQ(settings.dirDialogLastDir(), QDir::cleanPath(home.file("progs")));
    {
        // The close box: no folder, LastDir as it was.
        DirBrowseDialog dialog(settings, chosen);
        dialog.show();
        // Unlike Cancel, closing the window empties the caller's string, so a caller can tell the
        // two apart.
        dialog.close();
    }
    EXPECT_EQ(chosen, "");
    EXPECT_EQ(settings.dirDialogLastDir(), QDir::cleanPath(home.file("progs")));
}

TEST(SmallDialogs, TextPrompt) {
    TextPromptDialog dialog("Text", "Enter Text to place on label.", "old");
    EXPECT_EQ(dialog.objectName(), "EText");
    EXPECT_EQ(dialog.windowTitle(), "Text");
    dialog.edit()->setText("Door front");
    dialog.accept();
    EXPECT_EQ(dialog.text(), "Door front");
    TextPromptDialog cancelled("Text", "Enter Text to place on label.");
    cancelled.reject();
    // A rejected prompt gives an empty text.
    EXPECT_EQ(cancelled.text(), "");
}

TEST(SmallDialogs, TextPromptKeepsARefusedTextOpen) {
    TextPromptDialog dialog("Text", "Enter Text to place on label.");
    dialog.setCheck(&semicolonRefusal);
    // The dialog must be shown, since isVisible() on the problem label is false while its window
    // is hidden.
    dialog.show();
    QTest::keyClicks(dialog.edit(), "Door; left");
    QTest::mouseClick(dialog.findChild<QPushButton*>("OKButton"), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    // Rejected is also the value before any result is set, so this only shows that OK was not
    // accepted; the visibility check above shows the dialog stayed open.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.edit()->text(), "Door; left");  // nothing typed is lost
    auto* problem = dialog.findChild<QLabel*>("Problem");
    ASSERT_NE(problem, nullptr);
    EXPECT_TRUE(problem->isVisible());
    // The message for a lone semicolon equals the one for the whole text, so it does not depend on
    // what else was typed.
    EXPECT_EQ(problem->text(), semicolonRefusal(";"));
    // Mended, OK takes it.
    dialog.edit()->setCursorPosition(5);
    QTest::keyClick(dialog.edit(), Qt::Key_Backspace);
    // Editing hides the message at once, before OK is tried again.
    EXPECT_FALSE(problem->isVisible());
    QTest::mouseClick(dialog.findChild<QPushButton*>("OKButton"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.text(), "Door left");
}

TEST(SmallDialogs, DirectorySelectionStartsAtTheLabelsFolderAndTakesATypedPath) {
    test::TempHome home;
    QDir().mkpath(home.file("labels"));
    QDir().mkpath(home.file("typed/deep"));
    ProfileFile ini(home.file("QUORLB.INI"));
    Settings settings(ini);
    QString chosen;
    // With chosen empty and no LastDir set, the fourth argument decides the starting folder; its
    // trailing slash is dropped when shown.
    DirBrowseDialog dialog(settings, chosen, nullptr, home.file("labels/"));
    EXPECT_EQ(dialog.shownFolder(), QDir::cleanPath(home.file("labels")));
    auto* path = dialog.findChild<QLineEdit*>("LabDir");
    ASSERT_NE(path, nullptr);
    // The field already holds the starting folder, and keyClicks would add to it.
    path->clear();
    // The path arrives key by key and passes through existing folders such as typed on the way;
    // the field must not be replaced at those points.
    QTest::keyClicks(path, QDir::cleanPath(home.file("typed/deep")));
    EXPECT_EQ(path->text(), QDir::cleanPath(home.file("typed/deep")));  // typing is not rewritten
    dialog.findChild<QPushButton*>("BtnOK")->click();
    EXPECT_EQ(chosen, QDir::cleanPath(home.file("typed/deep")) + "/");
}

}  // namespace
}  // namespace varnook
