// The data source window: where the feed reads its records from.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "sawfeed/FeedWindows.h"
#include "sawfeed/SawFeed.h"
#include "sawfeed/ui/DataSourceDialog.h"
#include "shell/WindowFixture.h"

namespace varnook {
namespace {

using test::child;
using test::section;

TEST(DataSourceWindow, OpensOnDiskOnlyWithTheSawFrameDisabled) {
    test::StartedWindow w(
        "[CommSpecs]\nCSVFromSerialPort= 0\nCSVFromFileScan= 0\nDataMethod= 2\nDataFieldNumber= "
        "4\nFileScanPath=/tmp/saw.txt\n");
    // Declared after the fixture, so it is destroyed first. That order matters because the main
    // window is its parent, and a Qt parent deletes the children it still has, which must not
    // happen to an object on the stack.
    DataSourceDialog d(*w.app, {}, w.window.get());
    EXPECT_EQ(d.windowTitle(), "Data Source");
    EXPECT_TRUE(child<QCheckBox>(&d, "Disk")->isChecked());
    EXPECT_FALSE(child<QGroupBox>(&d, "FrameSaw")->isEnabled());
    // The path cannot be edited while Disk is checked, yet the stored value is still loaded and
    // shown.
    EXPECT_FALSE(child<QLineEdit>(&d, "FSPath")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(&d, "FSPath")->text(), "/tmp/saw.txt");
    // DataMethod 2 selects DMUID; the next test shows that DMPN stands for 3.
    EXPECT_TRUE(child<QRadioButton>(&d, "DMUID")->isChecked());
    EXPECT_EQ(child<QRadioButton>(&d, "DMUID")->text(), "Index by  Unique ID");
    EXPECT_EQ(child<QSpinBox>(&d, "DFN")->value(), 4);
    EXPECT_FALSE(w.find<QFrame>("FrameSerIn")->isVisible());
}

TEST(DataSourceWindow, ChoicesActAtOnceCancelRestoresOkStores) {
    test::StartedWindow w("[CommSpecs]\nDataMethod= 1\n");
    {
        DataSourceDialog d(*w.app, {}, w.window.get());
        // show() returns at once, unlike exec(), so the test can go on clicking while the dialog
        // is open.
        d.show();
        child<QCheckBox>(&d, "Disk")->click();  // unchecked: the saw frame comes back
        EXPECT_TRUE(child<QGroupBox>(&d, "FrameSaw")->isEnabled());
        child<QRadioButton>(&d, "FScan")->click();
        EXPECT_TRUE(w.app->feed().fromFileScan);
        EXPECT_TRUE(w.find<QFrame>("FrameSerIn")->isVisible());
        EXPECT_TRUE(w.find<QLabel>("FileScan")->isVisible());
        EXPECT_FALSE(w.find<QLabel>("SerialScan")->isVisible());
        EXPECT_TRUE(w.window->sawFeed().fileScanOn());  // the running feed follows before OK
        child<QPushButton>(&d, "BtnCan")->click();
    }
    EXPECT_FALSE(w.app->feed().fromFileScan);
    // The starting settings hold no CSVFromFileScan line, so its absence shows that Cancel wrote
    // nothing, not even the old value.
    EXPECT_FALSE(section(w.home.read("QUORLB.INI")).contains("CSVFromFileScan"));

    DataSourceDialog d(*w.app, {}, w.window.get());
    d.show();
    // Has to come before the source is chosen: the saw frame is disabled while Disk is checked,
    // and click() does nothing on a disabled button.
    child<QCheckBox>(&d, "Disk")->click();
    child<QRadioButton>(&d, "SerPort")->click();
    child<QRadioButton>(&d, "DMPN")->click();
    // The method changes in the running feed at the click; the settings file is checked only after
    // OK.
    EXPECT_EQ(w.app->feed().dataMethod, 3);
    child<QSpinBox>(&d, "DFN")->setValue(2);
    child<QLineEdit>(&d, "FSPath")->setText("/srv/saw/in.txt");
    child<QPushButton>(&d, "BtnOK")->click();
    // Read back from the file itself, so the check covers what was stored and not just the values
    // in memory.
    const QString stored = section(w.home.read("QUORLB.INI"));
    for (const char* line : {"CSVFromSerialPort= 1", "CSVFromFileScan= 0",
                             "FileScanPath=/srv/saw/in.txt", "DataMethod= 3", "DataFieldNumber= 2"})
        EXPECT_TRUE(stored.contains(line)) << line << " in " << stored.toStdString();
    EXPECT_TRUE(w.find<QLabel>("SerialScan")->isVisible());
}

}  // namespace
}  // namespace varnook
