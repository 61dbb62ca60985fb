/*
 * Drives the program selection window through its widgets and checks the rows it shows, the
 * settings it keeps and what it passes to the part table. The tests build temporary shop folders
 * and a home whose QUORLB.INI points at them, then find controls by object name and operate them.
 * A folder is scanned in the background, so a test waits for scanFinished before it reads rows.
 * Handlers replace messages, questions, the file dialog and the printer choice, so no user is
 * needed. The last test opens the window from the main window and follows the rows into its table.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include "TestSupport.h"
#include "WindowFixture.h"
#include "labeldoc/LabelFile.h"
#include "partdata/ProgramIndex.h"
#include "partdata/ui/SelCncWindow.h"

namespace varnook {
namespace {

// Builds one index record of kProgramIndexRecord bytes, filled with blanks. The name takes bytes 0
// to 11, the comment 13 to 37, the date 38 to 45, and three little-endian floats start at 54, 58
// and 62. The true passed to leftJustified cuts a text that is too long, so a replace swaps equal
// lengths and the later offsets stay put: "ZED" becomes three letters and nine blanks.
QByteArray indexRecord(const QByteArray& name, const QByteArray& comment, float length) {
    QByteArray r(kProgramIndexRecord, ' ');
    r.replace(0, 12, name.leftJustified(12, ' ', true));
    r.replace(13, 25, comment.leftJustified(25, ' ', true));
    r.replace(38, 8, "12/01/26");
    r[53] = 'M';
    qToLittleEndian<float>(length, r.data() + 54);
    qToLittleEndian<float>(300, r.data() + 58);
    qToLittleEndian<float>(18, r.data() + 62);
    return r;
}

/// A shop: MACH/IDX holds an index file, MACH/SCAN program files; SHOP2/PROG has a machine
/// parameter file beside it (SHOP2/USER).
struct ProgramFolders {
    test::TempHome shop;
    ProgramFolders() {
        shop.write("MACH/IDX/Indice.prg", indexRecord("ZED", "Last name first", 500) +
                                              indexRecord("ALPHA", "Second", 600));
        // The tests expect the order a-door, b-side, C-top. Plain byte order would put the capital
        // C first, so these names also show that sorting ignores case.
        shop.write("MACH/SCAN/b-side", "G71 X800 Y600 Z18\r\n(SIDE PANEL)\r\n");
        shop.write("MACH/SCAN/a-door", "x\n::UNm DL=500 DH=300 DS=19\n\n$=DOOR\n");
        shop.write("MACH/SCAN/C-top", "G70 X30 Y20 Z.75\n(TOP)\n\n\n");
        // Has neither program layout, so it must stay out of the list: a scan of this folder gives
        // three rows.
        shop.write("MACH/SCAN/notes.txt", "not a program\n");
        // Zero bytes apart from one float at offset 1, read back as the x of spindle 0. 12.5 is
        // exact in binary, so it can be compared for equality.
        QByteArray parameters(641, '\0');
        qToLittleEndian<float>(12.5f, parameters.data() + 1);
        shop.write("SHOP2/USER/Ostrin1.par", parameters);
        shop.write("SHOP2/PROG/only", "G71 X1 Y2 Z3\n(ONLY)\n");
    }
    QString idx() const { return shop.file("MACH/IDX/"); }
    QString scan() const { return shop.file("MACH/SCAN/"); }
    QString prog2() const { return shop.file("SHOP2/PROG/"); }
};

/// The window on its own, over a home whose settings list folders.
struct Window {
    // Members are destroyed in reverse order: the window goes before the AppState it was built on,
    // and both go before the temporary folders they work in.
    ProgramFolders folders;
    test::TempHome home;
    std::unique_ptr<AppState> app;
    std::unique_ptr<SelCncWindow> window;
    QStringList messages;
    QStringList questions;
    /// marlovex: the [Marlovex] keys, with {IDX}, {SCAN}, {PROG2} and {SHOP} standing for the
    /// folders.
    explicit Window(QString marlovex) {
        marlovex.replace("{IDX}", folders.idx())
            .replace("{SCAN}", folders.scan())
            .replace("{PROG2}", folders.prog2())
            .replace("{SHOP}", folders.shop.path());
        home.write("QUORLB.INI", ("[Marlovex]\n" + marlovex).toUtf8());
        app = std::make_unique<AppState>(home.path());
        window = std::make_unique<SelCncWindow>(*app);
        window->setMessageHandler(
            [this](const UserMessage& m) { messages << m.title + "|" + m.text; });
        window->setQuestionHandler([this](const QString& title, const QString& text) {
            questions << title + "|" + text;
            return true;
        });
    }
    template <typename T>
    T* find(const char* name) const {
        T* w = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The spy is connected before show(), the call that can start a scan. Without a folder to read
    // no signal would come and the wait would run its full ten seconds, hence the check of
    // scanning(). ASSERT_TRUE returns from this helper, not from the calling test.
    void showAndWait() {
        QSignalSpy done(window.get(), &SelCncWindow::scanFinished);
        window->show();
        if (window->scanning()) {
            ASSERT_TRUE(done.wait(10000));
        }
    }
    void waitForScan() {
        if (!window->scanning()) return;
        QSignalSpy done(window.get(), &SelCncWindow::scanFinished);
        ASSERT_TRUE(done.wait(10000));
    }
    // Trimmed, because names from an index file keep their padding to 12 characters.
    QStringList names() const {
        QStringList list;
        for (const ProgramRow& row : window->programs()) list << row.name.trimmed();
        return list;
    }
    QTableView* list() const { return find<QTableView>("PrgList"); }
    // Replaces the selection by the given rows. The Rows flag extends an index to its whole row,
    // which selectedRows() needs in order to report it.
    void select(std::initializer_list<int> rows) {
        list()->clearSelection();
        for (int r : rows)
            list()->selectionModel()->select(
                list()->model()->index(r, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QStringList cells(int column) const {
        QStringList out;
        for (int r = 0; r < list()->model()->rowCount(); ++r)
            out << list()->model()->index(r, column).data().toString();
        return out;
    }
};

TEST(SelCncWindow, ControlsAndCaptions) {
    Window w("");
    EXPECT_EQ(w.window->objectName(), "SelCNC");
    EXPECT_EQ(w.window->windowTitle(), "CNC Program Select");
    const struct {
        const char* name;
        const char* caption;
    } buttons[] = {
        {"CBAddCNCPath", "Add Path"},
        {"CBDelCNCPath", "Del Path"},
        {"CmdClear", "Clear"},
        {"CmdAuto", "Auto"},
        {"CmdNorm", "Norm"},
        {"CmdMirror", "Mirror"},
        {"CmdNM", "N + M"},
        {"BtnSelAll", "Sel All"},
        {"CmdSub", "-"},
        {"CmdAdd", "+"},
        {"CmdClrAll", "Clear Type"},
        {"CMDClrCnt", "Clear Count"},
        {"PrntLst", "Print List"},
        {"CmdOK", "Ok"},
        {"CmdCan", "Cancel"},
    };
    for (const auto& b : buttons)
        EXPECT_EQ(w.find<QPushButton>(b.name)->text(), b.caption) << b.name;
    for (const char* inFrame : {"CmdClear", "CmdAuto", "CmdNorm", "CmdMirror", "CmdNM", "BtnSelAll",
                                "CmdSub", "CmdAdd", "CboCnt"})
        EXPECT_EQ(w.find<QGroupBox>("SelFrame")->findChild<QWidget*>(inFrame) != nullptr, true)
            << inFrame;
    EXPECT_EQ(w.find<QRadioButton>("MirName")->text(), "Name");
    EXPECT_EQ(w.find<QRadioButton>("MirCmt")->text(), "Cmt");
    EXPECT_TRUE(w.find<QRadioButton>("MirCmt")->isChecked());
    EXPECT_EQ(w.find<QGroupBox>("MirFrame")->title(), "Auto Mirror Characters");
    EXPECT_EQ(w.find<QLineEdit>("MirChar")->maxLength(), 3);
    EXPECT_EQ(w.find<QLineEdit>("MirStdChar")->maxLength(), 3);
    auto* count = w.find<QComboBox>("CboCnt");
    // 0 to 20 makes 21 items. Item n stands for count n, which is why the other tests can pass a
    // count as the index.
    ASSERT_EQ(count->count(), 21);
    EXPECT_EQ(count->itemText(0), " 0");
    EXPECT_EQ(count->itemText(20), " 20");
    EXPECT_FALSE(w.find<QComboBox>("CNCPath")->isEditable());
    EXPECT_EQ(w.list()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(w.list()->model()->columnCount(), 9);
    EXPECT_EQ(w.list()->model()->headerData(2, Qt::Horizontal).toString(), "Program Name");
}

// Path2 is too short and is skipped, so the box holds IDX at 0 and SCAN at 1. INDEX=1 counts
// positions in that shortened list, not the Path numbers, and therefore chooses SCAN.
TEST(SelCncWindow, ActivationChoosesTheStoredFolderAndScansIt) {
    Window w(
        "Path1={IDX}\nPath2=x\nPath3={SCAN}\nINDEX=1\n"
        "SelectMirrorByName=1\nMirrorCharName=M\nMirrorCharCmt=MIR\nMirrorStdCharName="
        "NM\nMirrorStdCharCmt=N&M\n");
    w.showAndWait();
    auto* path = w.find<QComboBox>("CNCPath");
    ASSERT_EQ(path->count(), 2);  // the one-character value is skipped
    EXPECT_EQ(path->currentText(), w.folders.scan());
    EXPECT_EQ(w.names(), QStringList({"a-door", "b-side", "C-top"}));
    EXPECT_EQ(w.cells(3), QStringList({"DOOR", "SIDE PANEL", "TOP"}));
    EXPECT_EQ(w.cells(6), QStringList({"19", "18", ".75"}));
    // Folder-list mode is on when the rows come from the program files, and off once the folder
    // with an index is chosen.
    EXPECT_TRUE(w.app->folderListMode());
    EXPECT_EQ(w.app->cncFolder(), w.folders.scan());
    // Mirror detection by name shows the name pair.
    EXPECT_TRUE(w.find<QRadioButton>("MirName")->isChecked());
    EXPECT_EQ(w.find<QLineEdit>("MirChar")->text(), "M");
    EXPECT_EQ(w.find<QLineEdit>("MirStdChar")->text(), "NM");
    // Both pairs share the two edit fields; switching the radio button loads the other pair into
    // them.
    w.find<QRadioButton>("MirCmt")->click();
    EXPECT_EQ(w.find<QLineEdit>("MirChar")->text(), "MIR");
    EXPECT_EQ(w.find<QLineEdit>("MirStdChar")->text(), "N&M");

    // Another folder: its index, in file order, and folder-list mode off.
    path->setCurrentIndex(0);
    EXPECT_TRUE(w.window->scanning());
    w.waitForScan();
    EXPECT_EQ(w.names(), QStringList({"ZED", "ALPHA"}));
    EXPECT_EQ(w.cells(2)[0], "ZED         ");
    EXPECT_FALSE(w.app->folderListMode());
    EXPECT_TRUE(w.messages.isEmpty()) << w.messages.join('\n').toStdString();
}

// Two folders give the positions 0 and 1, so INDEX=2 points past the end. The box is then left
// without a choice and the list empty, with no fallback to another folder.
TEST(SelCncWindow, StoredIndexOutOfRangeSelectsNoFolder) {
    Window w("Path1={IDX}\nPath2={SCAN}\nINDEX=2\n");
    w.showAndWait();
    EXPECT_EQ(w.find<QComboBox>("CNCPath")->count(), 2);
    EXPECT_EQ(w.find<QComboBox>("CNCPath")->currentIndex(), -1);
    EXPECT_TRUE(w.window->programs().empty());
}

// Uses show() instead of showAndWait() to look at the window during the scan. The checks on the
// locked controls must come before waitForScan(), which lets the scan finish.
TEST(SelCncWindow, ScanningRunsOffTheWindowWithANote) {
    Window w("Path1={SCAN}\nINDEX=0\n");
    w.window->show();
    // The scan has started and the window is free: the note shows, the list waits.
    ASSERT_TRUE(w.window->scanning());
    EXPECT_TRUE(w.find<QLabel>("ScanNote")
                    ->text()
                    .startsWith("Reading the programs of " + w.folders.scan()));
    EXPECT_FALSE(w.list()->isEnabled());
    EXPECT_FALSE(w.find<QPushButton>("CmdOK")->isEnabled());
    w.waitForScan();
    EXPECT_TRUE(w.list()->isEnabled());
    EXPECT_TRUE(w.find<QPushButton>("CmdOK")->isEnabled());
    EXPECT_EQ(w.window->programs().size(), 3u);
}

// Follows the type and count columns through a chain of commands. Each step starts from the result
// of the one before, so a step added or moved changes the figures expected after it. The commands
// act on the selected rows, apart from Sel All, Clear Type and Clear Count, which reach the whole
// list.
TEST(SelCncWindow, TypeAndCountCommands) {
    Window w("Path1={SCAN}\nINDEX=0\n");
    w.showAndWait();
    w.select({0, 1});
    // Emits the signal directly with index 3, the item " 3"; setting the index from code would not
    // send activated().
    w.find<QComboBox>("CboCnt")->activated(3);
    EXPECT_EQ(w.cells(1), QStringList({" 3", " 3", ""}));
    w.select({0});
    QTest::mouseClick(w.find<QPushButton>("CmdClear"), Qt::LeftButton);
    EXPECT_EQ(w.cells(1), QStringList({"0", " 3", ""}));
    // Auto on counts 0 and 3.
    w.select({0, 1});
    // A type command raises a count of 0 to 1 and leaves other counts alone: 0 becomes 1, 3 stays
    // 3.
    QTest::mouseClick(w.find<QPushButton>("CmdAuto"), Qt::LeftButton);
    EXPECT_EQ(w.cells(0), QStringList({"Auto", "Auto", ""}));
    EXPECT_EQ(w.cells(1), QStringList({"1", " 3", ""}));
    // Focus returns to the list after a command. The second half covers a run in which no widget
    // has the focus, as with an inactive window.
    EXPECT_TRUE(w.list()->hasFocus() || !QApplication::focusWidget());
    QTest::mouseClick(w.find<QPushButton>("CmdAdd"), Qt::LeftButton);
    EXPECT_EQ(w.cells(1), QStringList({" 2", " 4", ""}));
    // The third row still has a blank count, which is taken as 0, so one step down gives -1; the
    // count does not stop at 0.
    w.select({2});
    QTest::mouseClick(w.find<QPushButton>("CmdSub"), Qt::LeftButton);
    EXPECT_EQ(w.cells(1), QStringList({" 2", " 4", "-1"}));
    QTest::mouseClick(w.find<QPushButton>("CmdNM"), Qt::LeftButton);
    EXPECT_EQ(w.cells(0), QStringList({"Auto", "Auto", "N & M"}));
    EXPECT_EQ(w.cells(1), QStringList({" 2", " 4", "-1"}));  // a count that is not 0 stays
    QTest::mouseClick(w.find<QPushButton>("CmdMirror"), Qt::LeftButton);
    EXPECT_EQ(w.cells(0)[2], "Mirror");
    // Sel All: every row Norm, counts of 0 become 1.
    QTest::mouseClick(w.find<QPushButton>("BtnSelAll"), Qt::LeftButton);
    EXPECT_EQ(w.cells(0), QStringList({"Norm", "Norm", "Norm"}));
    EXPECT_EQ(w.list()->selectionModel()->selectedRows().size(), 3);
    // Clicking the frame clears the selection; commands then change nothing.
    QTest::mouseClick(w.find<QGroupBox>("SelFrame"), Qt::LeftButton, {}, QPoint(2, 2));
    // The point (2, 2) lies in the frame's corner, away from its buttons, so the click reaches the
    // frame itself.
    EXPECT_TRUE(w.list()->selectionModel()->selectedRows().isEmpty());
    QTest::mouseClick(w.find<QPushButton>("CmdClear"), Qt::LeftButton);
    EXPECT_EQ(w.cells(0), QStringList({"Norm", "Norm", "Norm"}));
    // The type cell edits through its list of items.
    EXPECT_TRUE(w.list()->model()->setData(w.list()->model()->index(1, 0), 4));
    EXPECT_EQ(w.cells(0)[1], "N & M");
    // One row is selected, yet Clear Type empties the type of all three and drops the selection.
    w.select({0});
    QTest::mouseClick(w.find<QPushButton>("CmdClrAll"), Qt::LeftButton);
    EXPECT_EQ(w.cells(0), QStringList({"", "", ""}));
    EXPECT_TRUE(w.list()->selectionModel()->selectedRows().isEmpty());
    QTest::mouseClick(w.find<QPushButton>("CMDClrCnt"), Qt::LeftButton);
    EXPECT_EQ(w.cells(1), QStringList({"", "", ""}));
}

TEST(SelCncWindow, AddAndDeletePaths) {
    Window w("Path1={SCAN}\nINDEX=0\n");
    w.showAndWait();
    QStringList asked;
    // Stands in for the file dialog: it records the filter and start folder it is given and
    // returns a file in SHOP2/PROG. The window adds the folder of that file, not the file.
    w.window->setFileChooser([&](const QString& filter, const QString& folder) {
        asked << filter << folder;
        return w.folders.prog2() + "only";
    });
    w.select({0});
    w.find<QComboBox>("CboCnt")->activated(2);
    QTest::mouseClick(w.find<QPushButton>("CBAddCNCPath"), Qt::LeftButton);
    EXPECT_EQ(asked,
              QStringList({"Kaltro/Marlovex Index (INDICE.PRG Indice.prg Indice.Prg indice.prg)",
                           w.folders.scan()}));
    auto* path = w.find<QComboBox>("CNCPath");
    ASSERT_EQ(path->count(), 2);
    EXPECT_EQ(path->currentText(), w.folders.prog2());
    w.waitForScan();
    EXPECT_EQ(w.names(), QStringList({"only"}));
    // The folder's machine parameter file lies beside it.
    EXPECT_EQ(w.app->spindleTable.spindles[0].x, 12.5f);

    // Cancel in the file dialog changes nothing.
    w.window->setFileChooser([](const QString&, const QString&) { return QString(); });
    QTest::mouseClick(w.find<QPushButton>("CBAddCNCPath"), Qt::LeftButton);
    EXPECT_EQ(path->count(), 2);

    // Del Path: the first folder that remains is chosen; its spindles replace the others.
    QTest::mouseClick(w.find<QPushButton>("CBDelCNCPath"), Qt::LeftButton);
    ASSERT_EQ(path->count(), 1);
    EXPECT_EQ(path->currentIndex(), 0);
    w.waitForScan();
    EXPECT_EQ(w.names().size(), 3);
    // No USER folder lies beside MACH/SCAN, so the table returns to its default state; values of
    // the former machine must not outlive the change.
    EXPECT_EQ(w.app->spindleTable, SpindleTable{});
    // Only Ok writes the settings.
    EXPECT_EQ(w.app->settings().cncFolders().paths, QStringList({w.folders.scan()}));
}

// The data type comes from the DataSet attribute of the open label, so the label is written and
// opened before the window is shown.
TEST(SelCncWindow, AddPathFilterFollowsTheDataType) {
    Window w("");
    LabelDocument doc;
    doc.setPageSize(5760, 1440);
    doc.addObject(LabelObject{
        "Lab", kKindAttributes, -1000, -1000, 0, 0, {}, {}, {}, "DataSet=Orvalis;LabPerPage=1;"});
    ASSERT_EQ(writeLabelFile(doc, w.home.file("O.LBL")), "");
    ASSERT_TRUE(w.app->openLabel(w.home.file("O.LBL")));
    w.showAndWait();
    QString filter;
    w.window->setFileChooser([&](const QString& f, const QString&) {
        filter = f;
        return w.folders.scan() + "a-door";  // any file of an Orvalis folder
    });
    QTest::mouseClick(w.find<QPushButton>("CBAddCNCPath"), Qt::LeftButton);
    EXPECT_EQ(filter, "Orvalis (*)");
    EXPECT_EQ(w.find<QComboBox>("CNCPath")->currentText(), w.folders.scan());
    w.waitForScan();
    EXPECT_EQ(w.names().size(), 3);
}

TEST(SelCncWindow, OkWritesTheSettingsCancelNothing) {
    Window w("Path1={IDX}\nPath2={SCAN}\nPath3=x\nINDEX=0\n");
    w.showAndWait();
    w.find<QRadioButton>("MirName")->click();
    QTest::keyClicks(w.find<QLineEdit>("MirChar"), " R ");
    QTest::keyClicks(w.find<QLineEdit>("MirStdChar"), "NM");
    w.find<QRadioButton>("MirCmt")->click();
    QTest::keyClicks(w.find<QLineEdit>("MirChar"), "MIR");
    w.find<QComboBox>("CNCPath")->setCurrentIndex(1);
    w.waitForScan();
    const QByteArray before = w.home.read("QUORLB.INI");
    QTest::mouseClick(w.find<QPushButton>("CmdCan"), Qt::LeftButton);
    EXPECT_FALSE(w.window->isVisible());
    EXPECT_EQ(w.window->result(), QDialog::Rejected);
    EXPECT_EQ(w.home.read("QUORLB.INI"), before);

    w.showAndWait();  // showing again starts from the settings
    EXPECT_EQ(w.find<QComboBox>("CNCPath")->currentIndex(), 0);
    EXPECT_EQ(w.find<QLineEdit>("MirChar")->text(), "");
    w.find<QRadioButton>("MirName")->click();
    QTest::keyClicks(w.find<QLineEdit>("MirChar"), " R ");
    // Removes IDX, the folder at position 0. SCAN moves up to take its place, so the saved index
    // is 0 again.
    QTest::mouseClick(w.find<QPushButton>("CBDelCNCPath"), Qt::LeftButton);
    w.waitForScan();
    QTest::mouseClick(w.find<QPushButton>("CmdOK"), Qt::LeftButton);
    EXPECT_EQ(w.window->result(), QDialog::Accepted);
    const CncFolderSettings saved = w.app->settings().cncFolders();
    EXPECT_TRUE(saved.selectMirrorByName);
    EXPECT_EQ(saved.mirrorCharName, "R");
    EXPECT_EQ(saved.paths, QStringList({w.folders.scan()}));
    EXPECT_EQ(saved.index, 0);
    const QString ini = QString::fromUtf8(w.home.read("QUORLB.INI"));
    EXPECT_TRUE(ini.contains("SelectMirrorByName=True")) << ini.toStdString();
    // The line end is part of the search text so that a longer number cannot match; both kinds of
    // line end are accepted.
    EXPECT_TRUE(ini.contains("INDEX=0\n") || ini.contains("INDEX=0\r\n")) << ini.toStdString();
    // The list has shrunk to one folder. Path2 must be blanked, or the old entry would be read
    // again at the next start.
    EXPECT_TRUE(ini.contains("Path2=\n") || ini.contains("Path2=\r\n")) << ini.toStdString();
}

// A refused Ok must leave the window open and the table and settings as they were. The bound is on
// labels, not on programs, and N & M makes two labels for each count.
TEST(SelCncWindow, OkRefusesAListPastTheLabelBound) {
    Window w("Path1={SCAN}\nINDEX=0\n");
    w.showAndWait();
    w.app->partTable().fill({{"kept", "row"}}, 2);
    const QByteArray settings = w.home.read("QUORLB.INI");
    w.select({0, 1});
    QTest::mouseClick(w.find<QPushButton>("CmdNM"), Qt::LeftButton);
    // A count typed into the cell: 2 x 150,000 labels.
    EXPECT_TRUE(w.list()->model()->setData(w.list()->model()->index(1, 1), "150000"));
    // a-door needs 1 x 2 = 2 labels and b-side 150,000 x 2 = 300,000. The bound is passed at
    // b-side, so the message names that program and its count.
    QTest::mouseClick(w.find<QPushButton>("CmdOK"), Qt::LeftButton);
    ASSERT_EQ(w.messages.size(), 1);
    EXPECT_TRUE(w.messages[0].startsWith(
        "Alert!|The program b-side (count 150000) takes the list past 200,000 labels"))
        << w.messages[0].toStdString();
    EXPECT_TRUE(w.window->isVisible());
    EXPECT_EQ(w.app->partTable().rowCount(), 1);
    EXPECT_EQ(w.app->partTable().field(0, 1), "kept");
    EXPECT_EQ(w.home.read("QUORLB.INI"), settings);
    // Lowered, the list is made.
    EXPECT_TRUE(w.list()->model()->setData(w.list()->model()->index(1, 1), "3"));
    QTest::mouseClick(w.find<QPushButton>("CmdOK"), Qt::LeftButton);
    EXPECT_EQ(w.window->result(), QDialog::Accepted);
    // a-door gives 2 rows and b-side 3 x 2 = 6; the old row is replaced, not added to.
    EXPECT_EQ(w.app->partTable().rowCount(), 2 + 6);
}

TEST(SelCncWindow, ScanErrorsInOneMessage) {
    Window w("Path1={SHOP}BAD/\nINDEX=0\n");
    const test::TempHome& shop = w.folders.shop;
    shop.write("BAD/good", "G71 X1\n");
    // Opening a pipe for reading blocks until it has a writer. Here there is none, so a scan that
    // opened it like a plain file would hang instead of reporting it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(shop.file("BAD/pipe")).constData(), 0600), 0);
    for (int i = 0; i < 11; ++i)
        ASSERT_TRUE(QFile::link(shop.file("none"), shop.file(QString("BAD/l%1").arg(i))));
    w.showAndWait();
    ASSERT_EQ(w.messages.size(), 1);
    EXPECT_TRUE(w.messages[0].startsWith(" ERROR Reported|12 files could not be read:"))
        << w.messages[0].toStdString();
    // Ten files are named and the rest are counted: 12 - 10 = 2.
    EXPECT_TRUE(w.messages[0].endsWith("... and 2 more."));
    EXPECT_EQ(w.names(), QStringList({"good"}));
}

TEST(SelCncWindow, PrintListOnTheQueue) {
    Window w("Path1={SCAN}\nINDEX=0\n");
    w.showAndWait();
    w.app->setDataFile("/shop/", "JOB 12");
    // The second member is left empty, so there is no output file and the list goes to the queue.
    w.window->setPrinterChooser([] { return PrintTarget{"Labels", {}}; });
    // Removes the output of an earlier job, so that the wait below cannot end on an old file.
    test::clearCupsOutput();
    QTest::mouseClick(w.find<QPushButton>("PrntLst"), Qt::LeftButton);
    EXPECT_EQ(w.questions, QStringList({"Printing |Print Directory List?"}));
    ASSERT_TRUE(test::waitForCupsOutput());
    const QString text = test::pdfText(test::cupsOutput());
    EXPECT_TRUE(text.contains("JOB 12")) << text.toStdString();
    EXPECT_TRUE(text.contains("Page 1"));
    EXPECT_TRUE(text.contains("Program Name"));
    EXPECT_TRUE(text.contains("SIDE PANEL"));
    EXPECT_TRUE(text.indexOf("a-door") < text.indexOf("b-side"));
}

// The refused outputs are an existing program, a new name inside the program folder and the
// settings file. A PDF in the program folder would lie among the files the next scan reads.
TEST(SelCncWindow, PrintListToAPdfFileNeverReplacesAProgram) {
    Window w("Path1={SCAN}\nINDEX=0\n");
    w.showAndWait();
    const QByteArray program = w.folders.shop.read("MACH/SCAN/a-door");
    for (const QString& out :
         {w.folders.scan() + "a-door", w.folders.scan() + "list.pdf", w.home.file("QUORLB.INI")}) {
        w.messages.clear();
        // The chooser is called during the click below, while out still refers to this round's
        // path.
        w.window->setPrinterChooser([&] { return PrintTarget{"PDF file", out}; });
        QTest::mouseClick(w.find<QPushButton>("PrntLst"), Qt::LeftButton);
        ASSERT_EQ(w.messages.size(), 1) << out.toStdString();
        EXPECT_TRUE(w.messages[0].startsWith("Print|The output " + out))
            << w.messages[0].toStdString();
    }
    EXPECT_EQ(w.folders.shop.read("MACH/SCAN/a-door"), program);
    EXPECT_FALSE(QFileInfo::exists(w.folders.scan() + "list.pdf"));
    // Elsewhere the list is written.
    w.messages.clear();
    const QString out = w.home.file("list.pdf");
    w.window->setPrinterChooser([&] { return PrintTarget{"PDF file", out}; });
    QTest::mouseClick(w.find<QPushButton>("PrntLst"), Qt::LeftButton);
    EXPECT_TRUE(test::pdfText(out).contains("SIDE PANEL")) << w.messages.join("|").toStdString();
}

TEST(SelCncWindow, BrowseDataFillsTheMainWindowTable) {
    ProgramFolders f;
    test::StartedWindow s("[Marlovex]\nPath1=" + f.scan().toUtf8() + "\nINDEX=0\n",
                          "DataSet=Marlovex");
    EXPECT_TRUE(s.find<QPushButton>("CBLabFmPath")->isEnabled());
    EXPECT_TRUE(s.find<QLabel>("CntLabel")->isVisibleTo(s.window.get()));
    // An ASSERT in the lambda leaves the lambda and not the test, so done tells whether its steps
    // ran to the end.
    bool done = false;
    // The button click further down opens the window and does not return until it is closed. The
    // timer is therefore set first; it fires in the window's own event loop and plays the user.
    QTimer::singleShot(0, [&] {
        SelCncWindow* w = s.window->programSelectWindow();
        ASSERT_TRUE(w->isVisible());
        if (w->scanning()) {
            QSignalSpy scanned(w, &SelCncWindow::scanFinished);
            ASSERT_TRUE(scanned.wait(10000));
        }
        auto* list = w->findChild<QTableView*>("PrgList");
        // Row 1, b-side, gets count 2 and type N & M. Row 0, a-door, is then selected alone and
        // becomes Norm with count 1.
        list->selectionModel()->select(list->model()->index(1, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w->findChild<QComboBox*>("CboCnt")->activated(2);
        w->findChild<QPushButton*>("CmdNM")->click();
        list->clearSelection();
        list->selectionModel()->select(list->model()->index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w->findChild<QPushButton*>("CmdNorm")->click();
        done = true;
        w->findChild<QPushButton*>("CmdOK")->click();
    });
    s.find<QPushButton>("CBLabFmPath")->click();
    ASSERT_TRUE(done);
    auto* grid = s.find<QTableView>("DataSpread");
    const QAbstractItemModel* model = grid->model();
    // a-door gives 1 row and b-side 2 x 2 = 4.
    ASSERT_EQ(model->rowCount(), 5);
    EXPECT_EQ(model->columnCount(), 10);
    const auto cell = [&](int r, int c) { return model->index(r, c).data().toString(); };
    EXPECT_EQ(cell(0, 1), "Norm");
    EXPECT_EQ(cell(0, 3), "a-door");
    // An N row is followed by its M row, and the quantity shown is 4, both kinds together.
    EXPECT_EQ(cell(1, 1), "N  (N&M)");
    EXPECT_EQ(cell(2, 1), "M (N&M)");
    EXPECT_EQ(cell(1, 2), "4");
    EXPECT_EQ(cell(4, 3), "b-side");
    EXPECT_EQ(s.text("LabelCount"), "5");
    EXPECT_EQ(s.text("NumbOfParts"), "5");
    // The label names the first eight fields; the ninth keeps the list's header.
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Part");
    EXPECT_EQ(model->headerData(9, Qt::Horizontal).toString(), "I/M");
    // Key-field columns are blue (the label's key fields point at fields 3, 4, 5, 6 and 8).
    for (int k = 1; k <= 9; ++k) {
        // A cell without a colour of its own gives a default brush, which is black, so it counts
        // as not blue.
        const bool blue = model->index(0, k).data(Qt::ForegroundRole).value<QBrush>().color() ==
                          QColor(0, 0, 255);
        EXPECT_EQ(blue, k == 3 || k == 4 || k == 5 || k == 6 || k == 8) << k;
    }
    EXPECT_TRUE(s.app->folderListMode());
    EXPECT_EQ(s.app->cncFolder(), f.scan());

    // Cancel leaves the table as it was.
    QTimer::singleShot(0, [&] {
        SelCncWindow* w = s.window->programSelectWindow();
        if (w->scanning()) {
            QSignalSpy scanned(w, &SelCncWindow::scanFinished);
            scanned.wait(10000);
        }
        w->findChild<QPushButton*>("CmdCan")->click();
    });
    s.find<QPushButton>("CBLabFmPath")->click();
    EXPECT_EQ(grid->model()->rowCount(), 5);
    EXPECT_EQ(s.text("LabelCount"), "5");
}

}  // namespace
}  // namespace varnook
