#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "WindowFixture.h"
#include "labeldoc/ObjectTools.h"
#include "labeldoc/ui/LabelWindow.h"
#include "labeldoc/ui/BarcodeSpecDialog.h"
#include "labeldoc/ui/LayoutDesigner.h"
#include "labeldoc/ui/PageLayoutDialog.h"
#include "partdata/ui/FieldSetupDialog.h"
#include "ui/SmallDialogs.h"

namespace varnook {
namespace {

/// The main window with its designer open through the Label Layout button.
struct WithDesigner : test::StartedWindow {
    WithDesigner() {
        QTest::mouseClick(find<QPushButton>("CBLabLay"), Qt::LeftButton);
        designer = window->designer();
        EXPECT_NE(designer, nullptr);
        DesignerPrompts& p = designer->prompts();
        p.message = [this](const UserMessage& m) { messages.append(m.text); };
        p.ask = [this](const QString&, const QString& text, QMessageBox::StandardButtons) {
            questions.append(text);
            return closeAnswer;
        };
        p.savePath = [this](const QString&) { return savePath; };
        p.openLabel = [this](const QString&) { return openPath; };
        p.dataType = [] { return QStringLiteral("Custom CSV"); };
    }
    QPushButton* red() const { return find<QPushButton>("CBLabLayPath_0"); }
    QPushButton* plain() const { return find<QPushButton>("CBLabLayPath_1"); }

    LayoutDesigner* designer = nullptr;
    QMessageBox::StandardButton closeAnswer = QMessageBox::No;
    QString savePath, openPath;
};

TEST(DesignerHookup, SavingTheMainWindowsLabelShowsTheRedBrowseButton) {
    WithDesigner w;
    EXPECT_TRUE(w.designer->isVisible());
    // At start Browse Label is plain: the label shown is the one on disk. The designer's save of
    // that label makes it red.
    EXPECT_TRUE(w.plain()->isVisible());
    EXPECT_FALSE(w.red()->isVisible());
    w.openPath = w.home.file("labels/DOOR.LBL");
    w.designer->triggerTool("ID_Open");
    ASSERT_EQ(w.designer->openWindowCount(), 1);
    w.designer->triggerTool("ID_Circle");
    // Saved elsewhere: the main window's copy is still current.
    w.savePath = w.home.file("labels/OTHER.LBL");
    w.designer->triggerTool("ID_SaveAs");
    EXPECT_TRUE(w.plain()->isVisible());
    EXPECT_FALSE(w.red()->isVisible());
    w.designer->triggerTool("ID_Close");
    // Opened again and saved to its own file, without being asked where.
    w.designer->triggerTool("ID_Open");
    w.designer->triggerTool("ID_Circle");
    w.savePath.clear();
    w.designer->triggerTool("ID_Save");
    EXPECT_TRUE(w.red()->isVisible());
    EXPECT_FALSE(w.plain()->isVisible());
    // The main window's label itself is not touched until it is browsed again.
    EXPECT_EQ(w.app->label().object("GEOCIRCLE1"), nullptr);
}

/// Runs act on the modal window of type W as soon as it shows (tools open their windows modally).
template <typename W>
void whenShown(std::function<void(W*)> act, bool* seen) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, seen] {
        auto* dialog = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!dialog) return;
        timer->stop();
        timer->deleteLater();
        *seen = true;
        act(dialog);
    });
    timer->start(10);
}

TEST(DesignerHookup, ToolsOpenThePageBarcodeAndFieldWindowsForTheActiveLabel) {
    WithDesigner w;
    w.designer->triggerTool("ID_New");
    LabelWindow* label = w.designer->activeLabel();
    ASSERT_NE(label, nullptr);
    label->document().setChanged(false);

    // Opening and leaving the field setup changes nothing.
    bool seen = false;
    whenShown<FieldSetupDialog>([](FieldSetupDialog* d) { d->reject(); }, &seen);
    w.designer->triggerTool("ID_Field");
    EXPECT_TRUE(seen);
    EXPECT_FALSE(label->labelChanged());

    // Apply in the page layout window gives the label its sheet and marks the window changed.
    seen = false;
    whenShown<PageLayoutDialog>(
        [](PageLayoutDialog* d) {
            PageLayoutFields fields = d->fields();
            fields.labWidth = QStringLiteral("2.625");
            d->setFields(fields);
            d->applyLayout();
            d->reject();
        },
        &seen);
    w.designer->triggerTool("ID_PageLayout");
    EXPECT_TRUE(seen);
    EXPECT_TRUE(label->labelChanged());
    EXPECT_EQ(label->document().attribString(QLatin1String(LabelDocument::kLabName), "PLoLabWidth").trimmed(),
              "2.625");

    // OK in the barcode window places a barcode on the label.
    label->document().setChanged(false);
    const int before = static_cast<int>(label->document().objects().size());
    seen = false;
    whenShown<BarcodeSpecDialog>([](BarcodeSpecDialog* d) { d->accept(); }, &seen);
    w.designer->triggerTool("ID_BCode");
    EXPECT_TRUE(seen);
    EXPECT_GT(static_cast<int>(label->document().objects().size()), before);
    EXPECT_TRUE(label->labelChanged());
}

TEST(DesignerHookup, ClosingTheMainWindowAsksForTheDesignersLabelsFirst) {
    WithDesigner w;
    w.designer->triggerTool("ID_New");
    w.designer->triggerTool("ID_Rectangle");
    w.closeAnswer = QMessageBox::Cancel;
    EXPECT_FALSE(w.window->close());
    EXPECT_EQ(w.questions.last(), "Do you wish to save changes to Untitled1?");
    EXPECT_TRUE(w.window->isVisible());
    EXPECT_TRUE(w.designer->isVisible());
    w.closeAnswer = QMessageBox::No;
    EXPECT_TRUE(w.window->close());
}

TEST(DesignerHookup, ClosingTheDesignerNeverNamesALabelTheMainWindowHasNotLoaded) {
    WithDesigner w;
    w.designer->triggerTool("ID_New");
    w.savePath = w.home.file("labels/NEW.LBL");
    w.designer->triggerTool("ID_Save");
    ASSERT_TRUE(QFile::exists(w.savePath));
    EXPECT_TRUE(w.designer->close());
    QCoreApplication::processEvents();
    EXPECT_EQ(w.app->labelFileName(), "DOOR.LBL");
    EXPECT_EQ(w.find<QLineEdit>("CBOLabLay")->text(), "DOOR.LBL");
    EXPECT_EQ(w.window->designer(), nullptr);
}

TEST(DesignerHookup, WithNoLabelTheDesignersSavedLabelIsLoaded) {
    test::TempHome home;
    home.write("QUORLB.INI", "");
    AppState app(home.path());
    MainWindow window(app);
    window.setMessageHandler([](const UserMessage&) {});
    window.startUp();
    window.show();
    ASSERT_TRUE(app.labelFileName().isEmpty());
    window.openDesigner();
    LayoutDesigner* designer = window.designer();
    designer->prompts().dataType = [] { return QStringLiteral("Custom CSV"); };
    const QString path = home.file("FIRST.LBL");
    designer->prompts().savePath = [&] (const QString&) { return path; };
    designer->triggerTool("ID_New");
    designer->triggerTool("ID_Save");
    EXPECT_TRUE(designer->close());
    QCoreApplication::processEvents();
    EXPECT_EQ(app.labelFileName(), "FIRST.LBL");
    EXPECT_TRUE(app.hasLabel());
    EXPECT_EQ(app.labelSettings().dataType, "Custom CSV");
    EXPECT_TRUE(window.findChild<QPushButton*>("CBLabFmPath")->isEnabled());
}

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
    EXPECT_EQ(chosen, QDir::cleanPath(home.file("progs/a")) + "/");
    EXPECT_EQ(settings.dirDialogLastDir(), QDir::cleanPath(home.file("progs/a")));
    {
        // A second opening starts at the folder chosen before; Cancel keeps it.
        settings.setDirDialogLastDir(QDir::cleanPath(home.file("last")));
        DirBrowseDialog dialog(settings, chosen);
        EXPECT_EQ(dialog.shownFolder(), QDir::cleanPath(home.file("progs/a")));
        dialog.showFolder(home.file("progs"));
        dialog.findChild<QPushButton*>("BtnCan")->click();
    }
    EXPECT_EQ(chosen, QDir::cleanPath(home.file("progs/a")) + "/");
    EXPECT_EQ(settings.dirDialogLastDir(), QDir::cleanPath(home.file("progs")));
    {
        // The close box: no folder, LastDir as it was.
        DirBrowseDialog dialog(settings, chosen);
        dialog.show();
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
    EXPECT_EQ(cancelled.text(), "");
}

TEST(SmallDialogs, TextPromptKeepsARefusedTextOpen) {
    TextPromptDialog dialog("Text", "Enter Text to place on label.");
    dialog.setCheck(&semicolonRefusal);
    dialog.show();
    QTest::keyClicks(dialog.edit(), "Door; left");
    QTest::mouseClick(dialog.findChild<QPushButton*>("OKButton"), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.edit()->text(), "Door; left");  // nothing typed is lost
    auto* problem = dialog.findChild<QLabel*>("Problem");
    ASSERT_NE(problem, nullptr);
    EXPECT_TRUE(problem->isVisible());
    EXPECT_EQ(problem->text(), semicolonRefusal(";"));
    // Mended, OK takes it.
    dialog.edit()->setCursorPosition(5);
    QTest::keyClick(dialog.edit(), Qt::Key_Backspace);
    EXPECT_FALSE(problem->isVisible());
    QTest::mouseClick(dialog.findChild<QPushButton*>("OKButton"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.text(), "Door left");
}

}  // namespace
}  // namespace varnook
