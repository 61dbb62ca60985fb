/*
 * Drives the field setup dialog through its widgets and checks what reaches the label, the
 * settings file and the list of sample names. The window fixture writes the input files, opens the
 * dialog and replaces its messages, questions and file choosers with functions that record text or
 * return a prepared answer, so no box waits for a user. Grid rows count from 0, while stored field
 * numbers count from 1. The label is written by OK, but field sets in the settings can change
 * before that.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "TestSupport.h"
#include "base/Settings.h"
#include "labeldoc/LabelFile.h"
#include "labeldoc/LabelSettings.h"
#include "labeldoc/NewLabel.h"
#include "partdata/PartListLoader.h"
#include "partdata/ui/FieldSetupDialog.h"

namespace varnook {
namespace {

// The label belongs to the test, so it can be checked after the dialog has closed. file takes its
// path from home and settings is built on file, so these members must keep their order.
struct Window {
    explicit Window(LabelDocument& label, const QByteArray& ini = {}) : label(label) {
        // The files must be there before open(), which fills the lists from them. file and
        // settings already exist by now, so the tests count on them seeing text written later.
        home.write("QUORLB.INI", ini);
        home.write("CSVfield.SMP", "Part\nProgram\nLength\nWidth\nCustomer\n");
        // The first line has five fields, one with a quoted comma, and the second has six; the row
        // counts expected below come from this.
        home.write("parts/sample.csv",
                   "D1,DOOR1.CNC,\"Smith, J\",600,400\r\nD2,DOOR2.CNC,\"Jones\",700,450,extra\r\n");
        open();
    }
    // Can be called again for a fresh dialog on the same home, once a test has changed the
    // settings file.
    void open() {
        dialog = std::make_unique<FieldSetupDialog>(label, settings, home.path(),
                                                    home.file("labels/X.LBL"));
        dialog->showMessage = [this](const QString& title, const QString& text) {
            messages.append(title + ": " + text);
        };
        dialog->askQuestion = [this](const QString&, const QString& text) {
            questions.append(text);
            return answer;
        };
        dialog->chooseSampleFile = [this](const QString&) { return home.file("parts/sample.csv"); };
        // Read when the dialog asks, so a test can change otherLabel between two imports.
        dialog->chooseLabelFile = [this] { return otherLabel; };
        dialog->show();
    }
    template <typename T>
    T* find(const char* name) {
        // EXPECT only records a missing name. ASSERT cannot be used here, since it needs a
        // function that returns void.
        T* w = dialog->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void trigger(const char* action) { find<QAction>(action)->trigger(); }
    void click(const char* name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
    QTableWidget* grid() { return find<QTableWidget>("FldAsgn"); }
    QString cell(int row, int column) { return grid()->item(row, column)->text(); }
    // The key field sits in the cell as a number, and the dialog answers the change by setting the
    // text that cell() reads.
    void chooseKey(int row, int key) { grid()->item(row, 3)->setData(Qt::UserRole, key); }
    QComboBox* fs() { return find<QComboBox>("FS"); }

    LabelDocument& label;
    test::TempHome home;
    ProfileFile file{home.file("QUORLB.INI")};
    Settings settings{file};
    std::unique_ptr<FieldSetupDialog> dialog;
    QStringList messages, questions;
    bool answer = true;
    QString otherLabel;
};

TEST(FieldSetupDialog, SetsUpAFieldSetFromASampleFile) {
    LabelDocument label = newLabelDocument("Custom CSV", fallbackPageLayout());
    // Cleared so that isChanged() later tells what the dialog did.
    label.setChanged(false);
    Window w(label, "[FieldSets]\nSet0=Drawers\n[Fields_Drawers]\nFld1=Front\n");
    EXPECT_EQ(w.find<QLabel>("DTLab")->text(), "Custom CSV");
    EXPECT_EQ(w.find<QListWidget>("FldNames")->count(), 5);
    EXPECT_EQ(w.fs()->count(), 1);
    EXPECT_EQ(w.grid()->rowCount(), 1);

    // The sample file: quoted commas split as the part list loader splits them.
    w.trigger("LdSmplCSV");
    EXPECT_EQ(w.find<QLineEdit>("SmplCsv")->text(), w.home.file("parts/sample.csv"));
    ASSERT_EQ(w.grid()->rowCount(), 5);
    EXPECT_EQ(w.find<QLabel>("SmplLine")->text(), "1");
    EXPECT_EQ(w.cell(2, 0), "Smith, J");
    // Column 1 is the length of the sample text: Smith, J has 8 characters without its quotes.
    EXPECT_EQ(w.cell(2, 1), "8");
    // The loader must find as many fields as the grid shows, or the field numbers chosen here
    // would point at other columns of the part list.
    const PartListResult table = loadPartList(w.home.file("parts/sample.csv"), 4);
    ASSERT_TRUE(table.ok());
    EXPECT_EQ(table.table.fieldCount(), w.grid()->rowCount());
    w.click("NextLn");
    EXPECT_EQ(w.find<QLabel>("SmplLine")->text(), "2");
    EXPECT_EQ(w.cell(2, 0), "Jones");
    w.click("PrevLn");
    w.click("PrevLn");  // not below line 1
    EXPECT_EQ(w.find<QLabel>("SmplLine")->text(), "1");
    w.dialog->showSampleLine(50);  // past the end: the last line
    EXPECT_EQ(w.find<QLabel>("SmplLine")->text(), "2");
    EXPECT_EQ(w.grid()->rowCount(), 6);
    EXPECT_EQ(w.cell(5, 0), "extra");

    // Names from the sample names list with Add >>, the active row moving down.
    auto* names = w.find<QListWidget>("FldNames");
    // Add writes into the current row, so the starting row is set first; two names move it from 0
    // to 2.
    w.grid()->setCurrentCell(0, 2);
    for (int i : {0, 1}) {
        names->setCurrentRow(i);
        w.click("CmdAdd");
    }
    EXPECT_EQ(w.grid()->currentRow(), 2);
    w.grid()->item(3, 2)->setText("Length");
    w.grid()->item(4, 2)->setText("Width");
    // Row 3 (field 3) is left without a name; the rows after it keep theirs.
    w.chooseKey(1, 1);   // CNC Prog Name
    w.chooseKey(4, 3);   // Part Width in row 5
    w.chooseKey(3, 3);   // ...taken by row 4
    w.chooseKey(5, 21);  // Graphic Face 6
    // Key field 3 is stored as a single field number, so the earlier row has to give it up.
    EXPECT_EQ(w.cell(4, 3), "");
    EXPECT_EQ(w.cell(3, 3), "Part Width");

    // OK without a name is refused; with one it writes the label and the settings.
    w.fs()->setEditText("");
    w.click("OK");
    EXPECT_EQ(w.messages, QStringList({"Alert!: Field Set not selected"}));
    EXPECT_TRUE(w.dialog->isVisible());
    EXPECT_FALSE(label.isChanged());
    w.fs()->setEditText("Cabinet Doors");
    w.click("OK");
    EXPECT_FALSE(w.dialog->isVisible());
    EXPECT_TRUE(w.dialog->labelChanged());
    EXPECT_TRUE(label.isChanged());

    const LabelSettings s = readLabelSettings(label);
    EXPECT_EQ(s.fieldSet, "Cabinet Doors");
    // The index is the key field and the value the field number: row 1 gives 2, row 3 gives 4 and
    // row 5 gives 6.
    EXPECT_EQ(s.keyFields[1], 2);
    EXPECT_EQ(s.keyFields[3], 4);
    EXPECT_EQ(s.keyFields[21], 6);
    // A backquote stands for a field without a name and keeps the fields after it on their
    // numbers.
    const char* expected[] = {"Part", "Program", "`", "Length", "Width", "`"};
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(label.attribString("Lab", QString("Fld%1").arg(r + 1)), expected[r]) << r;
    EXPECT_EQ(w.file.read("FieldSets", "Set0"), "Drawers");
    EXPECT_EQ(w.file.read("FieldSets", "Set1"), "Cabinet Doors");
    // Blanks in the set name become underscores in the section name, and only key fields in use
    // are written.
    EXPECT_EQ(
        w.file.keys("Fields_Cabinet_Doors"),
        QStringList({"Fld1", "Fld2", "Fld3", "Fld4", "Fld5", "Fld6", "KFd1", "KFd3", "KFd21"}));
    EXPECT_EQ(w.file.read("Fields_Cabinet_Doors", "Fld4"), "Length");
    EXPECT_EQ(w.file.read("Fields_Cabinet_Doors", "KFd21"), "6");

    // Opened again, the set comes back from the list with its unnamed field and key field 21.
    LabelDocument other = newLabelDocument("Custom CSV", fallbackPageLayout());
    // This window has its own home and first opens on empty settings, so the file is copied over
    // and the dialog opened again. The new label has no fields, which leaves the settings as the
    // source of what is checked.
    Window again(other);
    again.home.write("QUORLB.INI", w.home.read("QUORLB.INI"));
    again.open();
    again.dialog->chooseFieldSet("Cabinet Doors");
    ASSERT_EQ(again.grid()->rowCount(), 6);
    EXPECT_EQ(again.cell(4, 2), "Width");
    EXPECT_EQ(again.cell(5, 3), "Graphic Face 6");
}

// Ticking one row clears the row ticked before, and no tick at all is allowed. The set is stored
// with a blank before the 2, which must not stop the number from being read.
TEST(FieldSetupDialog, TheCopiesColumnTicksOneQuantityField) {
    LabelDocument label = newLabelDocument("Custom CSV", fallbackPageLayout());
    Window w(
        label,
        "[FieldSets]\nSet0=Doors\n[Fields_Doors]\nFld1=Part\nFld2=Qty\nFld3=Program\nQtyFld= 2\n");
    ASSERT_EQ(w.grid()->columnCount(), 5);
    EXPECT_EQ(w.grid()->horizontalHeaderItem(4)->text(), "Copies");
    w.dialog->chooseFieldSet("Doors");
    ASSERT_EQ(w.grid()->rowCount(), 3);
    const auto ticks = [&w] {
        QList<bool> on;
        for (int r = 0; r < w.grid()->rowCount(); ++r)
            on.append(w.grid()->item(r, 4)->checkState() == Qt::Checked);
        return on;
    };
    EXPECT_EQ(ticks(), QList<bool>({false, true, false}));
    w.grid()->item(2, 4)->setCheckState(Qt::Checked);  // another row takes it
    EXPECT_EQ(ticks(), QList<bool>({false, false, true}));
    EXPECT_TRUE(w.dialog->rows()[2].quantity);
    w.grid()->item(2, 4)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(ticks(), QList<bool>({false, false, false}));
    w.grid()->item(1, 4)->setCheckState(Qt::Checked);
    w.click("OK");
    // Row 1 is field 2. The label holds the number with a leading blank, and readLabelSettings
    // still returns 2.
    EXPECT_EQ(label.attribString("Lab", "QtyFld"), " 2");
    EXPECT_EQ(readLabelSettings(label).quantityField, 2);
    EXPECT_EQ(w.file.read("Fields_Doors", "QtyFld"), "2");
}

TEST(FieldSetupDialog, DeletingAFieldSetAsksFirst) {
    LabelDocument label = newLabelDocument("Custom CSV", fallbackPageLayout());
    const QByteArray ini =
        "[FieldSets]\nSet0=Doors\nSet1=Drawers\n[Fields_Doors]\nFld1=Part\n"
        "[Fields_Drawers]\nFld1=Front\n";
    Window w(label, ini);
    w.dialog->chooseFieldSet("Doors");
    QLineEdit* name = w.fs()->lineEdit();
    name->setFocus();
    name->selectAll();
    w.answer = false;
    // Sent to the box here and to its edit line in the second round; both ways must lead to the
    // question.
    QTest::keyClick(w.fs(), Qt::Key_Delete);  // keys reach the box first
    EXPECT_EQ(w.questions, QStringList({"Delete the field set \"Doors\"?"}));
    EXPECT_EQ(w.fs()->count(), 2);
    EXPECT_EQ(w.file.read("Fields_Doors", "Fld1"), "Part");
    w.answer = true;
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Delete);
    EXPECT_EQ(w.fs()->count(), 1);
    // The section is gone at once, before OK or Cancel.
    EXPECT_TRUE(w.file.keys("Fields_Doors").isEmpty());
    // An empty name writes nothing when the box is left.
    const QByteArray before = w.home.read("QUORLB.INI");
    w.dialog->saveCurrentFieldSet();
    EXPECT_EQ(w.home.read("QUORLB.INI"), before);
    // Cancel rewrites the list without the deleted set and leaves the label alone.
    label.setChanged(false);
    w.click("Cancel");
    // Cancel does not bring the deleted set back. Drawers moves up from Set1 to Set0, so the list
    // keeps no gap.
    EXPECT_EQ(w.file.read("FieldSets", "Set0"), "Drawers");
    EXPECT_EQ(w.file.read("FieldSets", "Set1"), "");
    EXPECT_FALSE(label.isChanged());
    EXPECT_FALSE(w.dialog->labelChanged());
}

TEST(FieldSetupDialog, LeavingTheNameKeepsATypedSetOnly) {
    LabelDocument label = newLabelDocument("Custom CSV", fallbackPageLayout());
    // The label and the settings both know a set called Doors but with different fields, so an
    // unwanted save would show in the file.
    label.setObjectAttrib("Lab", "FieldSet=Doors;Fld1=Old name;");
    const QByteArray ini = "[FieldSets]\nSet0=Doors\n[Fields_Doors]\nFld1=Part\nFld2=Program\n";
    Window w(label, ini);
    w.dialog->activateWindow();
    // Focus changes reach the widgets only in an active window, and the saving tested here hangs
    // on the box losing focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.dialog.get()));
    // Passing through the box does not overwrite the stored set with the label's fields.
    QLineEdit* name = w.fs()->lineEdit();
    name->setFocus();
    w.grid()->setFocus();
    EXPECT_EQ(w.home.read("QUORLB.INI"), ini);
    // A typed name is kept when the box is left.
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "Panels");
    w.grid()->setFocus();
    EXPECT_EQ(w.fs()->count(), 2);
    // The new set takes the rows in the grid, which came from the label and not from the stored
    // Doors.
    EXPECT_EQ(w.file.read("Fields_Panels", "Fld1"), "Old name");
    EXPECT_EQ(w.file.read("Fields_Doors", "Fld2"), "Program");
}

// The message takes the focus, so the name is left while Return is still being handled. Leaving
// must not raise the same message again, or one key press would bring two boxes.
TEST(FieldSetupDialog, ANameWithASemicolonIsRefusedOnce) {
    LabelDocument label = newLabelDocument("Custom CSV", fallbackPageLayout());
    const QByteArray ini = "[FieldSets]\nSet0=Doors\n[Fields_Doors]\nFld1=Part\n";
    Window w(label, ini);
    w.dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.dialog.get()));
    // A message box takes the focus from the name, as the real one does.
    w.dialog->showMessage = [&w](const QString& title, const QString& text) {
        w.messages.append(title + ": " + text);
        w.grid()->setFocus();
    };
    QLineEdit* name = w.fs()->lineEdit();
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "A;B");
    QTest::keyClick(name, Qt::Key_Return);
    name->setFocus();
    w.grid()->setFocus();  // and leaving the box again says nothing new
    EXPECT_EQ(w.messages, QStringList({"Alert!: A field set name cannot hold \";\" or \"]\"."}));
    EXPECT_EQ(w.home.read("QUORLB.INI"), ini);
    EXPECT_EQ(name->text(), "A;B");  // the text stays to be mended
    // Mended, it is kept without a word.
    name->setFocus();
    // With a cursor and no selection, Delete removes the one character at position 1, the
    // semicolon, and leaves AB.
    name->setCursorPosition(1);
    QTest::keyClick(name, Qt::Key_Delete);
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(w.messages.size(), 1);
    EXPECT_EQ(w.fs()->findText("AB"), 1);
}

// A label of another type brings a message and leaves the rows as they were; one of the same type
// replaces them.
TEST(FieldSetupDialog, ImportsFieldsFromALabelOfTheSameType) {
    LabelDocument label = newLabelDocument("Custom CSV", fallbackPageLayout());
    Window w(label);
    LabelDocument pxout = newLabelDocument("PXOut", fallbackPageLayout());
    ASSERT_EQ(writeLabelFile(pxout, w.home.file("saw.lbl")), "");
    LabelDocument csv = newLabelDocument("Custom CSV", fallbackPageLayout());
    csv.setObjectAttrib("Lab", "Fld1=Part;Fld2=Program;KFd1= 2;");
    ASSERT_EQ(writeLabelFile(csv, w.home.file("csv.lbl")), "");

    w.otherLabel = w.home.file("saw.lbl");
    w.trigger("LdFmLbl");
    EXPECT_EQ(w.messages,
              QStringList({"Alert!: This label does not match the label type you are using."}));
    EXPECT_EQ(w.grid()->rowCount(), 1);
    w.otherLabel = w.home.file("csv.lbl");
    w.trigger("LdFmLbl");
    ASSERT_EQ(w.grid()->rowCount(), 2);
    EXPECT_EQ(w.cell(1, 2), "Program");
    // KFd1= 2 names field 2, so key field 1 shows up in row 1.
    EXPECT_EQ(w.cell(1, 3), "CNC Prog Name");
}

TEST(FieldSetupDialog, SampleFieldNamesAreEditedAndSaved) {
    LabelDocument label = newLabelDocument("Custom CSV", fallbackPageLayout());
    Window w(label);
    auto* names = w.find<QListWidget>("FldNames");
    names->setCurrentRow(1);
    w.trigger("MnuInsFN");
    names->item(1)->setText("Thickness");
    // setCurrentRow has selected a row, which would otherwise be deleted with the others.
    names->clearSelection();
    // The list now reads Part, Thickness, Program, Length, Width, Customer, so rows 0, 3 and 5 are
    // Part, Length and Customer.
    for (int i : {0, 3, 5}) names->item(i)->setSelected(true);
    w.trigger("MnuDelFN");
    w.trigger("SvSFN");
    EXPECT_EQ(w.home.read("CSVfield.SMP"), "Thickness\nProgram\nWidth\n");
    // Emptied so that the three names can only come from the saved file. Its final line end must
    // not add an empty fourth.
    names->clear();
    w.trigger("LdSFN");
    EXPECT_EQ(names->count(), 3);
}

}  // namespace
}  // namespace varnook
