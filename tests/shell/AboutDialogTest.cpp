/*
 * Builds the about dialog and finds its widgets by object name to check title, version texts and
 * button.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include "TestSupport.h"
#include "shell/ui/AboutDialog.h"

namespace varnook {
namespace {

TEST(AboutDialog, ShowsVersionsAndHidesOkAsSplash) {
    AboutDialog about;
    EXPECT_EQ(about.windowTitle(), "About Tallimo");
    EXPECT_EQ(about.findChild<QLabel*>("VersionLabel")->text(), "Version " VARNOOK_VERSION);
    EXPECT_TRUE(QRegularExpression(R"(^\w+ \d+\.\d\d$)")
                    .match(about.findChild<QLabel*>("WinVerLabel")->text())
                    .hasMatch());
    about.setOkVisible(false);
    // Children of a window not yet shown report themselves invisible, so without this the check
    // below would pass anyway.
    about.show();
    EXPECT_FALSE(about.findChild<QPushButton*>("BtnOK")->isVisible());
}

}  // namespace
}  // namespace varnook
