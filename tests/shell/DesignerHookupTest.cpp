/*
 * Drives the label designer from inside a running main window and checks what each side does to
 * the other: the Browse Label button, the closing questions, the label loaded after a designer
 * save, the part list row shown and printing through a CUPS queue. The usual fixture opens the
 * designer with a real click and replaces its prompts with lambdas that record texts or return
 * prepared answers. A test therefore sets a path or an answer first and triggers a tool by its ID
 * string afterwards. Tools that open a modal window block until it closes, so whatever acts on
 * that window has to be queued on a timer beforehand.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include "WindowFixture.h"
#include "labeldoc/ObjectTools.h"
#include "labeldoc/ui/BarcodeSpecDialog.h"
#include "labeldoc/ui/LabelWindow.h"
#include "labeldoc/ui/LayoutDesigner.h"
#include "labeldoc/ui/PageLayoutDialog.h"
#include "partdata/PartListLoader.h"
#include "partdata/ui/FieldSetupDialog.h"
#include "ui/LabelView.h"
#include "ui/SmallDialogs.h"

namespace varnook {
namespace {

/// The main window with its designer open through the Label Layout button.
struct WithDesigner : test::StartedWindow {
    WithDesigner() {
        // The pointer is fetched only after the click, because the click is what opens the
        // designer.
        QTest::mouseClick(find<QPushButton>("CBLabLay"), Qt::LeftButton);
        designer = window->designer();
        EXPECT_NE(designer, nullptr);
        DesignerPrompts& p = designer->prompts();
        p.message = [this](const UserMessage& m) { messages.append(m.text); };
        // The buttons offered are ignored: the answer is whatever closeAnswer holds at the moment
        // of asking, so a test can change it between two closes.
        p.ask = [this](const QString&, const QString& text, QMessageBox::StandardButtons) {
            questions.append(text);
            return closeAnswer;
        };
        // Both path lambdas read the members when the prompt runs, not when it is installed, so a
        // path set just before triggerTool() takes effect.
        p.savePath = [this](const QString&) { return savePath; };
        p.openLabel = [this](const QString&) { return openPath; };
        p.dataType = [] { return QStringLiteral("Custom CSV"); };
    }
    QPushButton* red() const { return find<QPushButton>("CBLabLayPath_0"); }
    QPushButton* plain() const { return find<QPushButton>("CBLabLayPath_1"); }

    LayoutDesigner* designer = nullptr;
    // No discards unsaved changes, which lets a test close a changed label without writing
    // anything.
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
    // The circle gives the saved file a difference that the main window's copy can be checked for
    // at the end.
    w.designer->triggerTool("ID_Circle");
    // Saved elsewhere: the main window's copy is still current.
    w.savePath = w.home.file("labels/OTHER.LBL");
    w.designer->triggerTool("ID_SaveAs");
    EXPECT_TRUE(w.plain()->isVisible());
    EXPECT_FALSE(w.red()->isVisible());
    // After Save As this window belongs to OTHER.LBL, so DOOR.LBL has to be opened afresh to test
    // a save onto the main window's own file. openPath still names it.
    w.designer->triggerTool("ID_Close");
    // Opened again and saved to its own file, without being asked where.
    w.designer->triggerTool("ID_Open");
    w.designer->triggerTool("ID_Circle");
    // With the answer emptied, a Save that still asked for a place would not be handed DOOR.LBL,
    // and the red button would not show.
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
    // Call this before the tool, since the tool does not return while its window is open. The
    // lambda copies act because whenShown() has returned by the time it fires, but seen stays a
    // plain pointer and must outlive the timer.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, seen] {
        auto* dialog = qobject_cast<W*>(QApplication::activeModalWidget());
        // Not up yet, or a modal window of another type: the timer goes on polling every 10 ms.
        if (!dialog) return;
        // Stopped before act runs, so that events handled inside act cannot fire it a second time.
        // Deletion is deferred because this code runs within the timer's own signal.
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
    // Sets a known starting point, so a later changed mark can only come from the tool being
    // tested.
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
            // Reads all fields, alters one and puts them back, leaving the others as the window
            // filled them in.
            PageLayoutFields fields = d->fields();
            fields.labWidth = QStringLiteral("2.625");
            d->setFields(fields);
            d->applyLayout();
            // The layout is already applied here; reject() just ends the modal loop so that
            // triggerTool() can return, and must not undo the layout.
            d->reject();
        },
        &seen);
    w.designer->triggerTool("ID_PageLayout");
    EXPECT_TRUE(seen);
    EXPECT_TRUE(label->labelChanged());
    EXPECT_EQ(label->document()
                  .attribString(QLatin1String(LabelDocument::kLabName), "PLoLabWidth")
                  .trimmed(),
              "2.625");

    // OK in the barcode window places a barcode on the label.
    label->document().setChanged(false);
    // Growth is compared rather than a fixed count, so it does not matter how many objects a new
    // label starts with.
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
    // An unsaved drawing is what makes the close ask a question.
    w.designer->triggerTool("ID_Rectangle");
    w.closeAnswer = QMessageBox::Cancel;
    // close() returns false when the window refuses, so Cancel in the designer's question has to
    // stop the main window as well.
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
    // A new label has no file yet, so this Save asks for a place and gets this path.
    w.savePath = w.home.file("labels/NEW.LBL");
    w.designer->triggerTool("ID_Save");
    ASSERT_TRUE(QFile::exists(w.savePath));
    EXPECT_TRUE(w.designer->close());
    // Lets work queued by the close run before the main window is examined.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.app->labelFileName(), "DOOR.LBL");
    EXPECT_EQ(w.find<QLineEdit>("CBOLabLay")->text(), "DOOR.LBL");
    EXPECT_EQ(w.window->designer(), nullptr);
}

TEST(DesignerHookup, WithNoLabelTheDesignersSavedLabelIsLoaded) {
    test::TempHome home;
    // An empty settings file names no label. The window is built by hand here because the
    // WithDesigner fixture starts with DOOR.LBL loaded.
    home.write("QUORLB.INI", "");
    AppState app(home.path());
    MainWindow window(app);
    window.setMessageHandler([](const UserMessage&) {});
    window.startUp();
    window.show();
    ASSERT_TRUE(app.labelFileName().isEmpty());
    window.openDesigner();
    LayoutDesigner* designer = window.designer();
    // The type given to the new label is checked again at the end, after it has passed through the
    // saved file into the main window's settings.
    designer->prompts().dataType = [] { return QStringLiteral("Custom CSV"); };
    const QString path = home.file("FIRST.LBL");
    designer->prompts().savePath = [&](const QString&) { return path; };
    designer->triggerTool("ID_New");
    designer->triggerTool("ID_Save");
    EXPECT_TRUE(designer->close());
    QCoreApplication::processEvents();
    EXPECT_EQ(app.labelFileName(), "FIRST.LBL");
    EXPECT_TRUE(app.hasLabel());
    EXPECT_EQ(app.labelSettings().dataType, "Custom CSV");
    EXPECT_TRUE(window.findChild<QPushButton*>("CBLabFmPath")->isEnabled());
}

}  // namespace
}  // namespace varnook

namespace varnook {
namespace {

/// The texts printing draws for an object of a label window, for the row its view shows.
QString shownText(LabelWindow& window, const QString& object) {
    // A missing object and a drawing without a page both give an empty string, so a comparison
    // fails instead of crashing.
    const LabelObject* o = window.document().object(object);
    if (!o) return {};
    const ObjectDrawing drawn =
        window.view()->drawing().draw(window.document(), *o, window.view()->pictureFolder());
    return drawn.page ? drawn.page->texts : QString();
}

TEST(DesignerHookup, LabelWindowsShowARowOfTheMainWindowsPartList) {
    WithDesigner w;
    ASSERT_TRUE(w.app->importPartList(
        loadPartList(test::examplesDir() + "parts/kitchen.csv", w.app->dataTypeCode())));
    const int rows = w.app->partTable().rowCount();
    // The steps below need row 2 and the typed number 4 needs row 3, hence at least four rows.
    ASSERT_GT(rows, 3);
    w.openPath = w.home.file("labels/DOOR.LBL");
    w.designer->triggerTool("ID_Open");
    LabelWindow* label = w.designer->activeLabel();
    ASSERT_NE(label, nullptr);
    QString part;  // the data field of field 1, "Part"
    for (const LabelObject& o : label->document().objects())
        if (o.name.startsWith("DAT") &&
            label->document().attribString(o.name, "FldNumb").trimmed() == "1")
            part = o.name;
    ASSERT_FALSE(part.isEmpty());
    LabelView* view = label->view();
    EXPECT_EQ(view->recordCount(), rows);
    EXPECT_EQ(view->recordRow(), 0);  // a list shows its first row
    // Rows count from 0, while the column index equals the field number: field 1 is column 1.
    EXPECT_EQ(shownText(*label, part), w.app->partTable().field(0, 1));

    auto* selector = label->findChild<QWidget*>("RecordSelector");
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(selector->isVisible());
    // An ASSERT inside a lambda leaves the lambda alone, so after a missing button the test goes
    // on to the next check.
    const auto click = [&](const char* name) {
        auto* b = label->findChild<QToolButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    };
    auto* number = label->findChild<QSpinBox*>("RecordNumber");
    ASSERT_NE(number, nullptr);
    // Row -1 stands for the sample view, in which the field's name is drawn instead of data.
    struct Step {
        const char* button;
        int row;
    };
    // Each step starts where the one before ended: from 0 to 1, 2, 1, the last row, 0, then -1 and
    // back to 0. RecordSample is thus a toggle that returns to the row left.
    for (const Step& step :
         {Step{"RecordNext", 1}, Step{"RecordNext", 2}, Step{"RecordPrevious", 1},
          Step{"RecordLast", rows - 1}, Step{"RecordFirst", 0}, Step{"RecordSample", -1},
          Step{"RecordSample", 0}}) {
        click(step.button);
        EXPECT_EQ(view->recordRow(), step.row) << step.button;
        EXPECT_EQ(shownText(*label, part),
                  step.row < 0 ? QString("Part") : w.app->partTable().field(step.row, 1))
            << step.button;
        if (step.row >= 0) {
            EXPECT_EQ(number->value(), step.row + 1);
        }
    }
    // The row number typed in.
    number->setValue(4);
    EXPECT_EQ(view->recordRow(), 3);
    EXPECT_EQ(shownText(*label, part), w.app->partTable().field(3, 1));

    // A label of another field set shows the field names, and no row bar.
    w.designer->newLabel("Custom CSV");
    LabelWindow* other = w.designer->activeLabel();
    ASSERT_NE(other, label);
    // The main window's list is still loaded; its rows are withheld because they do not fit this
    // label's fields.
    EXPECT_EQ(other->view()->recordCount(), 0);
    EXPECT_EQ(other->view()->recordRow(), -1);
    EXPECT_FALSE(other->findChild<QWidget*>("RecordSelector")->isVisible());
}

TEST(DesignerHookup, PrintGoesToTheQueueAsOurPdf) {
    // The designer's own print: a Qt print dialog chooses the queue, our PDF writer prints.
    WithDesigner w;
    w.openPath = w.home.file("labels/DOOR.LBL");
    w.designer->triggerTool("ID_Open");
    ASSERT_EQ(w.designer->openWindowCount(), 1);
    // Removes earlier output, so the wait below cannot be satisfied by a previous job.
    test::clearCupsOutput();
    QString dialog;
    // Queued before the tool is triggered: it fires once the print dialog's own event loop runs,
    // when that dialog is the active modal window.
    QTimer::singleShot(0, [&] {
        auto* print = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(print, nullptr);
        // The cast would also accept a subclass; the class name shows whether it is the plain Qt
        // dialog.
        dialog = print->metaObject()->className();
        print->printer()->setPrinterName("Labels");
        print->accept();
    });
    w.designer->triggerTool("ID_Print");
    EXPECT_EQ(dialog, "QPrintDialog");
    EXPECT_TRUE(w.messages.isEmpty()) << w.messages.join('\n').toStdString();
    // The queue works in other processes, so the file appears some time after the tool returns.
    ASSERT_TRUE(test::waitForCupsOutput());
    // The Producer entry tells which writer made the file, and the extracted text shows that the
    // page is not blank.
    const QString info = QString::fromUtf8(test::runProgram("pdfinfo", {test::cupsOutput()}));
    EXPECT_TRUE(info.contains(QRegularExpression("Producer:\\s+Tallimo"))) << info.toStdString();
    EXPECT_FALSE(test::pdfText(test::cupsOutput()).trimmed().isEmpty());
}

}  // namespace
}  // namespace varnook
