/*
 * Drives the main window's part grid with an example list loaded, mostly by calling the window's
 * own functions in place of mouse actions, and checks the table in AppState, the captions and the
 * saved files. Columns are numbered in three ways. The window and select() count from 1 with the
 * print mark first, the model counts from 0, and PartTable numbers its fields from 1 without the
 * mark. Program is therefore grid column 4, model column 3 and field 3. Loading ends through the
 * event loop, so tests go through load(), which waits for it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "TestSupport.h"
#include "WindowFixture.h"
#include "labeldoc/LabelFile.h"
#include "partdata/PartTableModel.h"
#include "shell/AppState.h"
#include "shell/ui/MainWindow.h"

namespace varnook {
namespace {

/// The window on the example label with the example part list loaded through the window.
struct Loaded : test::StartedWindow {
    Loaded() {
        // The reply given to the window's questions. A test that needs a No sets it to false
        // first.
        answer = true;
        load(test::examplesDir() + "parts/kitchen.csv");
        grid = window->findChild<QTableView*>("DataSpread");
    }
    // Also used for files that are refused: dataLoaded is expected then too, and the tests look at
    // the messages to tell the outcome.
    void load(const QString& path) {
        // The spy must exist before loading starts. Its wait() counts only signals that arrive
        // while it is waiting, so the load has to finish through the event loop and not inside
        // loadDataFile().
        QSignalSpy loaded(window.get(), &MainWindow::dataLoaded);
        window->loadDataFile(path);
        EXPECT_TRUE(loaded.wait(10000));
    }
    QAction* action(const char* name) const { return window->findChild<QAction*>(name); }
    QString sortCaption() const { return window->findChild<QMenu*>("MnuSort")->title(); }
    // Takes row and column numbers from 1: select(2, 4, 1, 9) covers model rows 1 to 3 and columns
    // 0 to 8. The current cell is set first, because setting it changes the selection, and the
    // block then replaces whatever was selected.
    void select(int firstRow, int lastRow, int firstColumn, int lastColumn) {
        grid->setCurrentIndex(grid->model()->index(firstRow - 1, firstColumn - 1));
        grid->selectionModel()->select(
            QItemSelection(grid->model()->index(firstRow - 1, firstColumn - 1),
                           grid->model()->index(lastRow - 1, lastColumn - 1)),
            QItemSelectionModel::ClearAndSelect);
    }

    QTableView* grid = nullptr;
};

TEST(PartGrid, LoadsTheExamplePartList) {
    Loaded s;
    EXPECT_TRUE(s.messages.isEmpty()) << s.messages.join("|").toStdString();
    EXPECT_EQ(s.window->findChild<QLineEdit*>("CBOLabFm")->text(), "kitchen.csv");
    EXPECT_EQ(s.app->partTable().rowCount(), 22);
    EXPECT_EQ(s.text("LabelCount"), "22");
    EXPECT_EQ(s.text("PageCount"), "2");
    // Eight fields from the file and the print mark make nine columns.
    EXPECT_EQ(s.text("DataLabel"), " 22 Rows   9 Cols");
    auto* model = s.grid->model();
    EXPECT_EQ(model->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), "Program");
    // Key fields 3, 4, 5, 6 and 8 are blue; others are not.
    EXPECT_EQ(model->data(model->index(0, 3), Qt::ForegroundRole).value<QBrush>().color(),
              QColor(0, 0, 255));
    // No colour at all, not black: the view then uses its own text colour.
    EXPECT_FALSE(model->data(model->index(0, 1), Qt::ForegroundRole).isValid());
}

TEST(PartGrid, ClicksSetTheSortCaptionAndDoubleClicksFlipTheMarks) {
    Loaded s;
    // Before the first click there is no column to sort by.
    EXPECT_FALSE(s.action("MnuSortA")->isEnabled());
    s.window->cellClicked(4, 1);
    // The click was on grid column 4, but the caption gives the field number, which leaves out the
    // print mark.
    EXPECT_EQ(s.sortCaption(), "Sort by Column (3) at Cursor.  [Program]");
    EXPECT_TRUE(s.action("MnuSortA")->isEnabled());
    EXPECT_TRUE(s.action("MnuInsR")->isEnabled());
    s.select(2, 4, 1, 9);
    // Called by hand in place of a selection made on the row headers. The caption then speaks of
    // the selected rows but keeps the column clicked before.
    s.window->rowHeadersSelected();
    EXPECT_EQ(s.sortCaption(), "Sort Selected by Column (3).  [Program]");

    // Flips the marks of the whole table and not just of rows 2 to 4, which are still selected:
    // the count goes from 22 to 0 and back to 22.
    s.window->rowHeaderDoubleClicked();
    EXPECT_EQ(s.text("LabelCount"), "0");
    EXPECT_EQ(s.text("PageCount"), "0");
    s.window->rowHeaderDoubleClicked();
    EXPECT_EQ(s.text("LabelCount"), "22");
}

TEST(PartGrid, SortingAllRowsThenABlock) {
    Loaded s;
    s.window->cellClicked(5, 1);  // Length
    // With no selection the sort takes the whole table. The clicked column is remembered apart
    // from the selection, so clearing does not lose it.
    s.grid->selectionModel()->clear();
    // False sorts upwards. As text, 2100 would come before 360, so the two checks below also show
    // that lengths are compared by value.
    s.window->sortRows(false);
    EXPECT_EQ(s.app->partTable().field(0, 4), "360");
    EXPECT_EQ(s.app->partTable().field(21, 4), "2100");  // numbers as numbers
    EXPECT_FALSE(s.action("MnuSortA")->isEnabled());     // once, until the next click
    EXPECT_EQ(s.sortCaption(), "Sort by Column at Cursor");

    const QStringList before = s.app->partTable().fields(0);
    s.window->cellClicked(2, 1);  // Part
    // Grid rows 5 to 9 are table rows 4 to 8. The loop below compares each with the next, so it
    // stops at 7.
    s.select(5, 9, 1, 9);
    s.window->rowHeadersSelected();
    // True sorts downwards, here within the selected block.
    s.window->sortRows(true);
    EXPECT_EQ(s.app->partTable().fields(0), before);  // outside the block: unchanged
    for (int r = 4; r < 8; ++r)
        EXPECT_GE(s.app->partTable().field(r, 1).compare(s.app->partTable().field(r + 1, 1),
                                                         Qt::CaseInsensitive),
                  0);
}

TEST(PartGrid, DeletingAndInsertingRowsAndColumns) {
    Loaded s;
    // Columns 1 to 3 selected: 2 and 3 go, the print marks stay.
    s.select(1, 22, 1, 3);
    // Eight fields become six. The fields left move down, so the program name, field 3 before, is
    // now field 1.
    s.window->deleteColumns();
    EXPECT_EQ(s.app->partTable().fieldCount(), 6);
    EXPECT_EQ(s.app->partTable().field(0, 1), "B600DL");
    EXPECT_EQ(s.text("LabelCount"), "22");
    // The active cell in column 1: Insert Col and Delete Col do nothing.
    s.grid->selectionModel()->clear();
    // Clearing the selection model drops the current cell too, so it has to be set again. Model
    // column 0 is the print mark, which must not be removed or have a column put before it.
    s.grid->setCurrentIndex(s.grid->model()->index(0, 0));
    s.window->insertColumn();
    s.window->deleteColumns();
    EXPECT_EQ(s.app->partTable().fieldCount(), 6);
    // Rows.
    s.grid->setCurrentIndex(s.grid->model()->index(1, 2));
    // The blank row takes the place of the current row, table row 1, and the parts from there on
    // move down by one.
    s.window->insertRow();
    EXPECT_EQ(s.app->partTable().rowCount(), 23);
    EXPECT_EQ(s.app->partTable().field(1, 1), "");
    EXPECT_EQ(s.text("DataLabel"), " 23 Rows   7 Cols");
    // Seven columns are now full width: six fields and the mark. The three rows are the first
    // part, the blank row and the second part, so 20 of the 22 parts are left, each still marked.
    s.select(1, 3, 1, 7);
    s.window->deleteRows();
    EXPECT_EQ(s.app->partTable().rowCount(), 20);
    EXPECT_EQ(s.text("LabelCount"), "20");
}

TEST(PartGrid, SavingAsksBeforeReplacing) {
    Loaded s;
    const QString path = s.home.file("saved.csv");
    // Nothing of that name exists yet, so the file is written and true is returned.
    ASSERT_TRUE(s.window->saveTableAs(path));
    // The Length column shows the padding: 715 is filled up to seven characters, one more than the
    // six letters of its name, although the number itself is shorter.
    const QByteArray saved = s.home.read("saved.csv");
    // Each column as wide as its longest text or name, plus one.
    EXPECT_TRUE(saved.startsWith(
        "Door left    ,Base B600   ,B600DL  ,715    ,596   ,19    ,White melamine ,L1 W1  \r\n"))
        << saved.left(100).toStdString();
    s.answer = false;
    // Known contents take the place of the saved table, so a write in spite of the No would show.
    s.home.write("saved.csv", "keep me");
    EXPECT_FALSE(s.window->saveTableAs(path));
    EXPECT_EQ(s.questions.last(), path + " Exists.  Replace?");
    EXPECT_EQ(s.home.read("saved.csv"), "keep me");
}

TEST(PartGrid, BadFilesKeepTheTable) {
    Loaded s;
    s.home.write("PXout.bad", "ORD1,1,1\nORD3,0,1\nPRT1,1,zz,P,0,1\n");
    s.app->chooseLabel(s.home.file("labels/DOOR.LBL"));  // same label: table kept
    // A missing file still ends with dataLoaded. Only the one message tells the user that nothing
    // was read.
    s.load(s.home.file("missing.csv"));
    ASSERT_EQ(s.messages.size(), 1);
    EXPECT_TRUE(s.messages[0].contains("missing.csv"));
    EXPECT_EQ(s.app->partTable().rowCount(), 22);

    // Damaged, empty or only short lines: each is refused, and the table and its name stay.
    QByteArray binary(4096, '\0');
    // A fixed formula in place of random bytes, so each run sees the same file. Byte 0 is 0, byte
    // 1 is 7919 % 251 = 138, and the values stay between 0 and 250.
    for (int i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 7919) % 251);
    const std::pair<const char*, QByteArray> csvCases[] = {
        {"empty.csv", {}}, {"short.csv", "ab\r\n\r\n,\r\nxyz\r\n"}, {"photo.csv", binary}};
    for (const auto& [name, bytes] : csvCases) {
        // Cleared for each case, so that the single message counted below belongs to this file.
        s.messages.clear();
        s.home.write(name, bytes);
        s.load(s.home.file(name));
        ASSERT_EQ(s.messages.size(), 1) << name;
        EXPECT_TRUE(s.messages[0].contains(s.home.file(name))) << s.messages[0].toStdString();
        EXPECT_EQ(s.app->partTable().rowCount(), 22) << name;
        // The name shown must go on matching the rows: a refused file may not leave its own name
        // above the old list.
        EXPECT_EQ(s.window->findChild<QLineEdit*>("CBOLabFm")->text(), "kitchen.csv") << name;
        EXPECT_EQ(s.text("DataLabel"), " 22 Rows   9 Cols") << name;
        EXPECT_EQ(s.text("LabelCount"), "22") << name;
    }
}

TEST(PartGrid, SawOptimizerFilesWithoutLabelsKeepTheTable) {
    Loaded s;
    QFile::copy(test::examplesDir() + "labels/SAW PIECES.LBL", s.home.file("labels/SAW.LBL"));
    // The label's data type decides how the file is read, so the saw label must be chosen before a
    // PXout file is loaded.
    ASSERT_TRUE(s.app->chooseLabel(s.home.file("labels/SAW.LBL")));
    s.load(test::examplesDir() + "parts/PXout.001");
    // Choosing another label emptied the table, so these seven rows come from the good file and
    // are what the refused files must leave alone.
    ASSERT_EQ(s.app->partTable().rowCount(), 7);
    // One file has no bytes at all, the other has only blank lines.
    const std::pair<const char*, QByteArray> cases[] = {{"PXout.000", {}},
                                                        {"PXout.002", "\r\n\r\n"}};
    for (const auto& [name, bytes] : cases) {
        s.messages.clear();
        s.home.write(name, bytes);
        s.load(s.home.file(name));
        EXPECT_EQ(s.messages.size(), 1) << name;
        EXPECT_EQ(s.app->partTable().rowCount(), 7) << name;
        EXPECT_EQ(s.window->findChild<QLineEdit*>("CBOLabFm")->text(), "PXout.001") << name;
    }
}

TEST(PartGrid, LoadsTheExampleSawOptimizerFile) {
    Loaded s;
    QFile::copy(test::examplesDir() + "labels/SAW PIECES.LBL", s.home.file("labels/SAW.LBL"));
    ASSERT_TRUE(s.app->chooseLabel(s.home.file("labels/SAW.LBL")));
    EXPECT_EQ(s.app->partTable().rowCount(), 0);  // another label empties the table
    s.load(test::examplesDir() + "parts/PXout.001");
    EXPECT_TRUE(s.messages.isEmpty()) << s.messages.join("|").toStdString();
    const PartTable& t = s.app->partTable();
    ASSERT_EQ(t.rowCount(), 7);  // the strips have no labels
    EXPECT_EQ(t.fieldCount(), 16);
    // fields() returns the whole row as a list that starts at index 0, while field() below takes
    // field numbers from 1. B600SL is index 2 here, and field(2, 3) reads the same field two rows
    // further down.
    EXPECT_EQ(t.fields(0), QStringList({"2", "1", "B600SL", "720", "1", "560", "White melamine 18",
                                        "Meyer", "Base B600", "JOB 2026-118", "2026-12-14",
                                        "WM18-2800x2070", "812", "430", "R1", "1"}));
    EXPECT_EQ(t.field(2, 3), "B600SR");
    EXPECT_EQ(t.field(6, 3), "W400SH");
    // Fields 13 to 16 of the last row. Three of them hold a star where the first row has 812, 430
    // and R1.
    EXPECT_EQ(t.fields(6).mid(12), QStringList({"*", "*", "*", "2"}));
    EXPECT_EQ(s.text("LabelCount"), "7");
    // Model column 15 is field 15, because column 0 is the print mark. In the first row that field
    // holds R1.
    EXPECT_EQ(s.grid->model()->headerData(15, Qt::Horizontal, Qt::DisplayRole).toString(),
              "Offcut Code");
}

TEST(PartGrid, PrintDataSpreadAsksHowToFitAWideList) {
    Loaded s;
    QString first;
    // Triggering the action blocks while a dialog is open, so the look at the dialog is queued
    // first and runs inside the dialog's own event loop. If none opened, the name stays empty and
    // the check fails.
    QTimer::singleShot(0, [&] {
        if (QWidget* next = QApplication::activeModalWidget()) {
            first = next->metaObject()->className();
            // Lets trigger() return without printing.
            static_cast<QDialog*>(next)->reject();
        }
    });
    s.action("MnuPDS")->trigger();
    EXPECT_EQ(first, "QPrintDialog");  // nine columns fit: no question, straight to the printer
    QFile::copy(test::examplesDir() + "labels/SAW PIECES.LBL", s.home.file("labels/SAW.LBL"));
    ASSERT_TRUE(s.app->chooseLabel(s.home.file("labels/SAW.LBL")));
    s.load(test::examplesDir() + "parts/PXout.001");
    for (const char* button : {"FitCancel", "FitLandscape"}) {
        QString question;
        QStringList after;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            ASSERT_EQ(box->objectName(), "TableFit");
            // Copied now, since the box is gone by the time the text is checked.
            question = box->text();
            // What follows the answer: the print dialog, or nothing.
            QTimer::singleShot(0, [&] {
                if (QWidget* next = QApplication::activeModalWidget()) {
                    after << next->metaObject()->className();
                    static_cast<QDialog*>(next)->reject();
                }
            });
            // The follow-up look is queued before this click, because the print dialog that may
            // come next blocks in its turn.
            box->findChild<QPushButton*>(button)->click();
        });
        s.action("MnuPDS")->trigger();
        // After a Cancel no further dialog runs an event loop, so the queued look is still
        // pending. It writes to variables of this pass by reference and must run before they go
        // out of scope.
        QCoreApplication::processEvents();  // the look after a Cancel finds nothing
        EXPECT_TRUE(question.startsWith("The list has 16 columns, and ")) << question.toStdString();
        EXPECT_EQ(after,
                  QStringList(button == QLatin1String("FitCancel") ? QStringList()
                                                                   : QStringList{"QPrintDialog"}))
            << button;
    }
}

}  // namespace
}  // namespace varnook
