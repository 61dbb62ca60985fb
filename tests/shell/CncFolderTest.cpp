#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "TestSupport.h"
#include "WindowFixture.h"
#include "journal/PrintJournal.h"
#include "journal/ui/JournalHitsModel.h"
#include "journal/ui/ReprintWindow.h"
#include "partdata/PartListLoader.h"
#include "partdata/ui/SelCncWindow.h"
#include "printing/PrintJob.h"
#include "printing/PrintJobRunner.h"
#include "printing/ui/PreviewWindow.h"
#include "printing/ui/PrintReportDialog.h"
#include "surface/PageDocument.h"
#include "ui/SmallDialogs.h"

namespace varnook {
namespace {

void copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QFileInfo& entry :
         QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry.isDir())
            copyTree(entry.filePath(), to + "/" + entry.fileName());
        else
            ASSERT_TRUE(QFile::copy(entry.filePath(), to + "/" + entry.fileName()));
    }
}

/// The lines of a job's error list that say a program file was not found.
QStringList missingPrograms(AppState& app) {
    PageDocument doc;
    const PrintJobResult r = runPrintJob(app.printJobInput(), doc);
    return r.errors.filter("Not Found");
}

/// A copy of the example shop, as ./run makes it.
struct ExampleShop {
    ExampleShop() { copyTree(test::examplesDir(), shop.path() + "shop"); }
    QString file(const QString& name) const { return shop.file("shop/" + name); }
    void loadParts(AppState& app) const {
        PartListResult list = loadPartList(file("parts/kitchen.csv"), app.dataTypeCode());
        ASSERT_TRUE(app.importPartList(std::move(list), file("parts/kitchen.csv")));
    }
    test::TempHome shop;
};

TEST(CncFolder, TheExampleShopsHomePointsAtItsPrograms) {
    ExampleShop s;
    AppState app(s.file("home/"));
    app.startUp();
    ASSERT_TRUE(app.chooseLabel(s.file("labels/CABINET DRAWING.LBL")));
    s.loadParts(app);
    EXPECT_EQ(app.cncFolder(), s.file("cnc/"));
    const QStringList missing = missingPrograms(app);
    // The five base programs of examples/cnc are drawn; the parts without programs still say so.
    EXPECT_EQ(missing.size(), 17) << missing.join("\n").toStdString();
    for (const char* drawn : {"B600DL", "B600DR", "B600SL", "B600SR", "B600BT"})
        EXPECT_TRUE(missing.filter(drawn).isEmpty()) << drawn;
    // A program-list label keeps the folder of CNC Program Select.
    ASSERT_TRUE(app.chooseLabel(s.file("labels/CNC PROGRAMS.LBL")));
    EXPECT_EQ(app.cncFolder(), s.file("programs/PROG/"));
}

TEST(CncFolder, TheMainWindowChoosesItAndTheShopRemembersIt) {
    ExampleShop s;
    // A shop that has not chosen one yet.
    QByteArray ini = s.shop.read("shop/home/QUORLB.INI");
    ini.replace("CNCFolder=../cnc/\n", "");
    ini.replace("LastLabelLayoutName=CABINET PARTS.LBL", "LastLabelLayoutName=CABINET DRAWING.LBL");
    s.shop.write("shop/home/QUORLB.INI", ini);
    {
        AppState app(s.file("home/"));
        MainWindow window(app);
        QStringList messages;
        window.setMessageHandler([&](const UserMessage& m) { messages << m.text; });
        window.startUp();
        window.show();
        auto* button = window.findChild<QPushButton*>("CBCncFolder");
        auto* box = window.findChild<QLineEdit*>("CNCFolder");
        ASSERT_TRUE(button && box);
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(box->text(),
                  QDir::toNativeSeparators(s.file("programs/PROG/")));  // the program list's
        s.loadParts(app);
        EXPECT_EQ(missingPrograms(app).size(), 22);

        QStringList starts;
        window.setFolderChooser([&](const QString& start) {
            starts << start;
            return QString();  // Cancel
        });
        button->click();
        EXPECT_EQ(starts, QStringList({s.file("programs/PROG/")}));
        EXPECT_FALSE(s.shop.read("shop/home/QUORLB.INI").contains("CNCFolder"));

        window.setFolderChooser([&](const QString&) { return s.file("cnc"); });
        button->click();
        EXPECT_EQ(box->text(), QDir::toNativeSeparators(s.file("cnc/")));
        EXPECT_TRUE(s.shop.read("shop/home/QUORLB.INI").contains("CNCFolder=../cnc/"));
        EXPECT_EQ(missingPrograms(app).size(), 17);
        EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();

        // A program-list label has no folder of its own here: the row shows its count instead.
        ASSERT_TRUE(app.chooseLabel(s.file("labels/CNC PROGRAMS.LBL")));
        EXPECT_FALSE(button->isVisible());
        EXPECT_FALSE(box->isVisible());
        window.close();
    }
    // The next start, and the command line's view of the same home, use the chosen folder.
    AppState again(s.file("home/"));
    again.startUp();
    ASSERT_TRUE(again.openLabel(s.file("labels/CABINET DRAWING.LBL")));
    EXPECT_EQ(again.cncFolder(), s.file("cnc/"));
}

TEST(CncFolder, ProgramsLyingInTheFolderItselfAreFound) {
    ExampleShop s;
    // A flat folder of programs, as a machine's export may be: no SRG tree.
    QDir().mkpath(s.file("flat"));
    ASSERT_TRUE(QFile::copy(s.file("cnc/SRG/B/600SL"), s.file("flat/B600SL")));
    AppState app(s.file("home/"));
    app.startUp();
    ASSERT_TRUE(app.chooseLabel(s.file("labels/CABINET DRAWING.LBL")));
    s.loadParts(app);
    EXPECT_EQ(app.choosePartListCncFolder(s.file("flat/")), "");
    const QStringList missing = missingPrograms(app);
    EXPECT_EQ(missing.size(), 21);
    EXPECT_TRUE(missing.filter("B600SL").isEmpty());
    // Stored outside the shop's tree, the folder is kept as it is.
    test::TempHome elsewhere;
    EXPECT_EQ(app.choosePartListCncFolder(elsewhere.path()), "");
    EXPECT_EQ(app.settings().partListCncFolder(), QDir::cleanPath(elsewhere.path()) + "/");
}

TEST(CncFolder, ProgramListOkNamesTheFolderAsDataSource) {
    ExampleShop s;
    AppState app(s.file("home/"));
    MainWindow window(app);
    window.setMessageHandler([](const UserMessage&) {});
    window.startUp();
    ASSERT_TRUE(app.chooseLabel(s.file("labels/CNC PROGRAMS.LBL")));
    SelCncWindow* list = window.programSelectWindow();
    QSignalSpy scanned(list, &SelCncWindow::scanFinished);
    list->activate();
    ASSERT_TRUE(scanned.count() > 0 || scanned.wait(10000));
    list->selectAllNorm();
    list->ok();
    EXPECT_GT(app.partTable().rowCount(), 0);
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(s.file("programs/PROG/")));
    EXPECT_EQ(app.dataFileName(), folder);
    EXPECT_EQ(window.findChild<QLineEdit*>("CBOLabFm")->text(), folder);
}

}  // namespace
}  // namespace varnook
