/*
 * Feeds a field setup into the dialog and reads it back through values() after each bulk change.
 * The bulk change acts on the current tab, so the tab is switched first.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "TestSupport.h"
#include "cnc/ui/MachineFieldsDialog.h"

namespace varnook {
namespace {

TEST(MachineFieldsDialog, TabsSetAllAndValues) {
    MachineFieldSetup setup;
    setup.entries[SFS] = {"s1", 1};
    setup.entries[BFA] = {"xy", 2};
    setup.halfLimitX = "600";
    MachineFieldsDialog dialog(setup);
    dialog.show();
    EXPECT_EQ(dialog.tabs()->currentIndex(), 0);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("FFS")->maxLength(), 5);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("SFS")->maxLength(), 3);
    EXPECT_EQ(dialog.findChild<QCheckBox*>("SFNcb"), nullptr);  // always enabled
    dialog.setAllOnTab(true);                                   // tab 0 only
    MachineFieldSetup v = dialog.values();
    EXPECT_EQ(v.entries[SFT].flag, 1);
    EXPECT_EQ(v.entries[BFS].flag, 0);
    EXPECT_EQ(v.entries[BFA].flag, 2);  // greyed stays greyed
    dialog.tabs()->setCurrentIndex(1);
    // Clearing reaches the greyed state that setting left alone: BFA, on this tab, falls from 2 to
    // 0, while SFT keeps the 1 it was given on tab 0.
    dialog.setAllOnTab(false);
    v = dialog.values();
    EXPECT_EQ(v.entries[BFA].flag, 0);
    EXPECT_EQ(v.entries[SFT].flag, 1);
    EXPECT_EQ(v.entries[SFS].code, "s1");  // as typed; upper-cased only when stored
    dialog.tabs()->setCurrentIndex(2);
    EXPECT_FALSE(dialog.findChild<QPushButton*>("BtnSA")->isVisible());
    EXPECT_EQ(v.halfLimitX, "600");
}

}  // namespace
}  // namespace varnook
