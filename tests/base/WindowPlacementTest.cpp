#include <gtest/gtest.h>

#include <QPoint>
#include <QRect>
#include <QSize>

#include "base/WindowPlacement.h"

namespace varnook {
namespace {

TEST(WindowPlacement, Rules) {
    const QSize screen(19200, 14400);
    const QSize window(9390, 6150);
    EXPECT_EQ(mainWindowPlace(1000, 19000, screen, window), QPoint(17200, 1000));  // off the right
    EXPECT_EQ(mainWindowPlace(14000, 500, screen, window), QPoint(500, 12400));    // off the bottom
    EXPECT_EQ(mainWindowPlace(0, 500, screen, window), QPoint(4905, 4125));        // top 0: centred
    EXPECT_EQ(mainWindowPlace(500, -20, screen, window), QPoint(4905, 4125));
    EXPECT_EQ(mainWindowPlace(1500, 2500, screen, window), QPoint(2500, 1500));
    EXPECT_EQ(clampWindowPlace(-5, -5, screen), QPoint(0, 0));
    // A resizable window: a share of the screen, centred, until a size was remembered.
    EXPECT_EQ(rememberedWindowRect(0, 0, 0, 0, screen, {90, 90}), QRect(960, 720, 17280, 12960));
    EXPECT_EQ(rememberedWindowRect(500, 700, 9000, 0, screen, {50, 50}),
              QRect(4800, 3600, 9600, 7200));
    EXPECT_EQ(rememberedWindowRect(500, 700, 9000, 6000, screen, {90, 90}),
              QRect(700, 500, 9000, 6000));
    EXPECT_EQ(rememberedWindowRect(14000, 19000, 30000, 20000, screen, {90, 90}),
              QRect(17200, 12400, 19200, 14400));  // off the screen and too large
}

}  // namespace
}  // namespace varnook
