/*
 * Checks what the main window shows and allows, short of printing itself: the state after startup,
 * counts, enabled buttons, refusals, layout and the remembered position. A test starts a window,
 * often with label attributes such as "LabPerPage=3", changes AppState or clicks a widget, and
 * then reads widgets by their object names. AppState holds the label, the part table and the
 * settings, and the window follows its signals. Messages and questions go to handlers instead of
 * boxes, and these have to be in place before startUp, which can already warn.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "TestSupport.h"
#include "WindowFixture.h"
#include "base/Numbers.h"
#include "labeldoc/LabelFile.h"
#include "partdata/PartTableModel.h"
#include "shell/AppState.h"
#include "shell/ui/MainWindow.h"

namespace varnook {
namespace {

/// The started window with a helper that fills the table with marked rows.
struct Started : test::StartedWindow {
    using StartedWindow::StartedWindow;
    // Filling the table does not bring the window up to date by itself, so the helper also sends
    // tableChanged and has the marked rows counted. The new rows count as marked: mark(7) gives a
    // label count of 7.
    void mark(int rows) {
        std::vector<QStringList> records;
        for (int i = 0; i < rows; ++i) records.push_back({"Part", "Cab", QString("P%1").arg(i)});
        app->partTable().fill(records, 3);
        emit app->tableChanged();
        app->countSelectedRows();
    }
};

TEST(MainWindow, StartsWithTheLastLabel) {
    Started s;
    EXPECT_EQ(s.window->windowTitle(), "Tallimo");
    EXPECT_EQ(s.text("LabTpe"), "Custom CSV");
    EXPECT_EQ(s.text("LabFldSet"), "Cabinet Parts");
    EXPECT_EQ(s.text("PageType"), "Avery 5161 (4 x 1)");
    EXPECT_EQ(s.find<QLineEdit>("CBOLabLay")->text(), "DOOR.LBL");
    EXPECT_TRUE(s.find<QPushButton>("CBLabFmPath")->isEnabled());
    EXPECT_FALSE(s.find<QPushButton>("CmdPrint")->isEnabled());
    EXPECT_FALSE(s.find<QPushButton>("CmdPV")->isEnabled());
    EXPECT_EQ(s.text("PageCount"), "0");
    EXPECT_EQ(s.text("LabelCount"), "0");
    EXPECT_FALSE(s.find<QWidget>("FrameSerIn")->isVisible());
    EXPECT_FALSE(s.find<QLabel>("CntLabel")->isVisible());
    EXPECT_TRUE(s.messages.isEmpty()) << s.messages.join("|").toStdString();
    // Menus carry their names and captions.
    EXPECT_EQ(s.find<QAction>("MnuMaxSpd")->text(), "Maximize Data Spread");
    EXPECT_FALSE(s.find<QAction>("MnuSortA")->isEnabled());
    EXPECT_FALSE(s.find<QAction>("PrnSet")->isVisible());
}

TEST(MainWindow, AMissingLastLabelLeavesNoLabelAndNoPrinter) {
    test::TempHome home;
    // Written before AppState is built, so that startup finds the name of a label that is not
    // there.
    home.write("QUORLB.INI",
               "[Label]\nLastLabelLayoutPath=labels/\nLastLabelLayoutName=GONE.LBL\n");
    AppState app(home.path());
    MainWindow window(app);
    QStringList messages;
    window.setMessageHandler([&](const UserMessage& m) { messages.append(m.text); });
    window.startUp();
    window.show();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("GONE.LBL")) << messages[0].toStdString();
    EXPECT_EQ(window.findChild<QLineEdit*>("CBOLabLay")->text(), "");
    EXPECT_EQ(window.findChild<QLabel*>("LabelPtr")->text(), "");
    EXPECT_EQ(window.findChild<QLabel*>("LabTpe")->text(), "");
    EXPECT_EQ(app.labelFileName(), "");
    EXPECT_FALSE(window.findChild<QAction*>("MnuSelPrt")->isEnabled());
    EXPECT_FALSE(window.findChild<QPushButton*>("CBLabFmPath")->isEnabled());
    // The settings keep the name, for when the label's folder is back.
    EXPECT_EQ(app.settings().lastLabelLayoutName(), "GONE.LBL");
}

TEST(MainWindow, CountsAndEnabling) {
    Started s({}, "LabPerPage=3");
    struct Case {
        int marked;
        const char* pages;
        const char* caption;
        bool enabled;
    };
    // Pages are marked labels divided by 3, rounded up: 7 give 3 pages, 4 give 2 and 3 still fit
    // on 1. The caption is singular for exactly one page, so 0 reads "Pages", and with 0 both
    // buttons are off.
    const Case cases[] = {{7, "3", "Pages", true},
                          {0, "0", "Pages", false},
                          {2, "1", "Page", true},
                          {3, "1", "Page", true},
                          {4, "2", "Pages", true}};
    for (const Case& c : cases) {
        s.mark(c.marked);
        EXPECT_EQ(s.text("LabelCount"), QString::number(c.marked));
        EXPECT_EQ(s.text("PageCount"), c.pages);
        EXPECT_EQ(s.text("Label6"), c.caption);
        EXPECT_EQ(s.find<QPushButton>("CmdPrint")->isEnabled(), c.enabled);
        EXPECT_EQ(s.find<QPushButton>("CmdPV")->isEnabled(), c.enabled);
    }
    // Unticking a row's print mark in the grid recounts.
    s.mark(4);
    auto* grid = s.find<QTableView>("DataSpread");
    // Goes through the model as a click on the check box would. Of 4 labels 3 are left, which
    // takes the pages from 2 down to 1.
    grid->model()->setData(grid->model()->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(s.text("LabelCount"), "3");
    EXPECT_EQ(s.text("PageCount"), "1");
}

TEST(MainWindow, DataTypeDecidesWhatIsShown) {
    struct Case {
        const char* type;
        bool browseData;
        bool partsShown;
    };
    // The two flags are independent: PXOut can browse for data but shows no part count, while an
    // unknown type gets neither.
    const Case cases[] = {{"orvalis", true, true},   {"MARLOVEX", true, true},
                          {"PXOut", true, false},    {"Custom CSV", true, false},
                          {"Unknown", false, false}, {"Non Data Labels", true, false}};
    for (const Case& c : cases) {
        // The data type belongs to the label loaded at startup, so each case needs a window of its
        // own.
        Started s({}, QString("DataSet=%1").arg(c.type));
        EXPECT_EQ(s.find<QPushButton>("CBLabFmPath")->isEnabled(), c.browseData) << c.type;
        EXPECT_EQ(s.find<QPushButton>("CBLabFm")->isEnabled(), c.browseData) << c.type;
        EXPECT_EQ(s.find<QLabel>("CntLabel")->isVisible(), c.partsShown) << c.type;
        EXPECT_EQ(s.find<QLabel>("NumbOfParts")->isVisible(), c.partsShown) << c.type;
    }
}

TEST(MainWindow, PreviewRemembersShiftAndDataSourceClearsTheHighlight) {
    Started s({}, "Printer=Labels;LabPerPage=20");
    s.mark(5);
    QTest::mouseClick(s.find<QPushButton>("CmdPV"), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(s.window->previewShift());
    // The plain click must set the flag back, or one preview with Shift would affect the next one
    // without it.
    QTest::mouseClick(s.find<QPushButton>("CmdPV"), Qt::LeftButton);
    EXPECT_FALSE(s.window->previewShift());

    auto* model = qobject_cast<PartTableModel*>(s.find<QTableView>("DataSpread")->model());
    ASSERT_NE(model, nullptr);
    emit s.app->highlightChanged(2);  // as a keyed job leaves it
    ASSERT_EQ(model->highlightedRow(), 2);
    // Neither a row nor the -1 that means no highlight, so a timer that never ran cannot pass for
    // a cleared highlight.
    int whileOpen = -2;
    // Queued before the dialog opens, because openDataSource does not return while it is open. The
    // timer reads the highlight during that time and then rejects the dialog to let the call end.
    QTimer::singleShot(0, [&] {
        whileOpen = model->highlightedRow();
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    s.window->openDataSource();
    EXPECT_EQ(whileOpen, -1);
}

// Takes the refusals one by one: no printer, a printer that is not installed, no marked labels,
// and a no to the question. Each step mends the cause of the one before, and only the last run
// gets as far as printRequested.
TEST(MainWindow, PrintAndPreviewRefusals) {
    Started s({}, "Printer=;LabPerPage=20");
    QSignalSpy printed(s.window.get(), &MainWindow::printRequested);
    QSignalSpy previewed(s.window.get(), &MainWindow::previewRequested);
    s.mark(5);
    QTest::mouseClick(s.find<QPushButton>("CmdPrint"), Qt::LeftButton);
    EXPECT_EQ(s.messages, QStringList({"No printer has been selected. Select a printer."}));

    s.messages.clear();
    s.app->setLabelPrinter("Not Installed Anywhere");
    QTest::mouseClick(s.find<QPushButton>("CmdPV"), Qt::LeftButton);
    EXPECT_EQ(s.messages, QStringList({"The printer specified in this label is not on your system. "
                                       "Select another printer."}));
    EXPECT_EQ(s.text("LabelPtr"), "");  // cleared

    s.messages.clear();
    // Needed again because the refusal above has emptied the printer name.
    s.app->setLabelPrinter("Labels");  // the test run's real CUPS queue
    s.mark(0);
    s.window->printLabels();
    EXPECT_EQ(s.messages, QStringList({"No Labels Selected."}));

    s.messages.clear();
    s.mark(5);
    s.answer = false;
    s.window->printLabels();
    EXPECT_EQ(s.questions, QStringList({"              Ready To Print?"}));
    // The question was asked, but the answer no keeps the signal from being sent.
    EXPECT_EQ(printed.count(), 0);
    s.answer = true;
    s.window->printLabels();
    EXPECT_EQ(printed.count(), 1);
    s.window->previewLabels();
    EXPECT_EQ(previewed.count(), 1);
    EXPECT_TRUE(s.messages.isEmpty());
}

TEST(MainWindow, LabelNamingAMissingPrinterWarnsAtStart) {
    Started s({}, "Printer=Gone Printer");
    EXPECT_EQ(s.messages, QStringList({"The printer specified in this label is not on your system. "
                                       "Select another printer."}));
    EXPECT_EQ(s.text("LabelPtr"), "");
    Started t({}, "Printer=Labels");
    EXPECT_TRUE(t.messages.isEmpty());
    EXPECT_EQ(t.text("LabelPtr"), "Labels");
}

TEST(MainWindow, ResizeRules) {
    Started s;
    s.window->resizeTwips(5000, 3000);  // below the smallest size: snaps back
    QApplication::processEvents();
    // At 96 dpi a pixel is 1440 / 96 = 15 twips, so a size turned into whole pixels and back may
    // fall short by that much.
    EXPECT_GE(s.window->sizeTwips().width(), MainWindow::kMinWidth - 15);
    EXPECT_GE(s.window->sizeTwips().height(), MainWindow::kMinHeight - 15);

    s.window->resizeTwips(15000, 10000);
    QApplication::processEvents();
    auto* frame = s.find<QWidget>("DataFrame");
    auto* grid = s.find<QWidget>("DataSpread");
    // Read back instead of using the requested numbers, since the window may not get exactly that
    // size. At 15000 by 10000 twips the frame would be 11140 by 6600 and the grid 10920 by 6140,
    // each within 30.
    const QSize size = s.window->sizeTwips();
    EXPECT_NEAR(s.window->toTwips(frame->height()), size.height() - 2400 - 1000, 30);
    EXPECT_NEAR(s.window->toTwips(frame->width()), size.width() - 3360 - 500, 30);
    EXPECT_NEAR(s.window->toTwips(grid->height()), s.window->toTwips(frame->height()) - 360 - 100,
                30);
    EXPECT_NEAR(s.window->toTwips(grid->width()), s.window->toTwips(frame->width()) - 120 - 100,
                30);

    // Maximize Data Spread: the grid frame covers the left frames, and goes back.
    s.find<QAction>("MnuMaxSpd")->trigger();
    EXPECT_TRUE(s.find<QAction>("MnuMaxSpd")->isChecked());
    EXPECT_EQ(frame->pos(), s.find<QWidget>("LSFrame")->pos());
    // Only 480 is taken off for the top now instead of 2400, so at a window height of 10000 the
    // frame grows from 6600 to 8520.
    EXPECT_NEAR(s.window->toTwips(frame->height()), size.height() - 480 - 1000, 30);
    s.find<QAction>("MnuMaxSpd")->trigger();
    // The normal place is made of two frames: the left edge of CfgFrame and the top edge of
    // PrtFrame.
    EXPECT_EQ(frame->pos(),
              QPoint(s.find<QWidget>("CfgFrame")->x(), s.find<QWidget>("PrtFrame")->y()));
}

TEST(MainWindow, ClosingRemembersThePlace) {
    Started s;
    s.window->move(300, 200);
    QApplication::processEvents();
    // The position is read back because the window system may put the window somewhere other than
    // asked.
    const QPoint at = s.window->pos();
    s.window->close();
    const QRect screen = s.window->screen()->geometry();
    // The place is stored in twips from the corner of the window's own screen. On a screen that
    // begins at x = 1920, a window at 2220 is stored as 300 pixels, or 4500 twips at 15 a pixel.
    EXPECT_NEAR(s.app->settings().mainLeft(), s.window->toTwips(at.x() - screen.x()), 20);
    EXPECT_NEAR(s.app->settings().mainTop(), s.window->toTwips(at.y() - screen.y()), 20);
    EXPECT_TRUE(s.home.read("QUORLB.INI").contains("MainTop= "));
}

TEST(MainWindow, NoSettingsFileStartsCentredWithoutLabel) {
    test::TempHome home;
    AppState app(home.path());
    MainWindow window(app);
    QStringList messages;
    window.setMessageHandler([&](const UserMessage& m) { messages.append(m.text); });
    window.startUp();
    EXPECT_FALSE(app.hasLabel());
    EXPECT_FALSE(window.findChild<QPushButton*>("CBLabFmPath")->isEnabled());
    EXPECT_TRUE(messages.isEmpty());
    // Starting up only reads: a missing settings file is neither reported nor created.
    EXPECT_FALSE(QFile::exists(home.file("QUORLB.INI")));
    const QRect screen = window.screen()->geometry();
    // Half of the width left over goes to each side: a window 1000 wide on a 1920 screen starts at
    // 460. The 2 pixels allow for rounding.
    EXPECT_NEAR(window.x() - screen.x(), (screen.width() - window.width()) / 2, 2);
}

}  // namespace
}  // namespace varnook
