/*
 * Checks that a second copy started on the same home finds the listening first copy and makes it
 * emit activated.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "TestSupport.h"
#include "shell/ui/SingleInstance.h"

namespace varnook {
namespace {

TEST(SingleInstance, SecondCopyRaisesTheFirst) {
    test::TempHome home;
    SingleInstance first(home.path());
    SingleInstance second(home.path());
    EXPECT_FALSE(second.anotherIsRunning());
    ASSERT_TRUE(first.listen());
    bool raised = false;
    QObject::connect(&first, &SingleInstance::activated, [&] { raised = true; });
    EXPECT_TRUE(second.anotherIsRunning());
    // The signal arrives through the event loop, which qWait runs, for up to 100 x 10 ms.
    for (int i = 0; i < 100 && !raised; ++i) QTest::qWait(10);
    EXPECT_TRUE(raised);
    test::TempHome otherHome;  // another program home is another program
    EXPECT_FALSE(SingleInstance(otherHome.path()).anotherIsRunning());
}

}  // namespace
}  // namespace varnook
