/*
 * Turns remembered window values and the screen size into a place in twips; the other two
 * functions build on the clamp and centre the window when a usable place or size is missing.
 */
#include "base/WindowPlacement.h"

#include <algorithm>

namespace varnook {

QPoint clampWindowPlace(int top, int left, QSize screen) {
    if (left > screen.width() - 1000) left = screen.width() - 2000;
    if (top > screen.height() - 1000) top = screen.height() - 2000;
    // Comes last because on a screen under 2000 the subtraction above gives a negative value.
    return QPoint(std::max(left, 0), std::max(top, 0));
}

QPoint mainWindowPlace(int top, int left, QSize screen, QSize window) {
    const QPoint place = clampWindowPlace(top, left, screen);
    // Tested after the clamp, so a negative value, by then 0, also centres the window.
    if (place.x() > 0 && place.y() > 0) return place;
    return QPoint(std::max((screen.width() - window.width()) / 2, 0),
                  std::max((screen.height() - window.height()) / 2, 0));
}

QRect rememberedWindowRect(int top, int left, int width, int height, QSize screen,
                           QSize sharePercent) {
    if (width <= 0 || height <= 0) {
        // The 64-bit product keeps width times percentage from overflowing an int.
        const QSize size(static_cast<int>(qint64(screen.width()) * sharePercent.width() / 100),
                         static_cast<int>(qint64(screen.height()) * sharePercent.height() / 100));
        return QRect(QPoint(std::max((screen.width() - size.width()) / 2, 0),
                            std::max((screen.height() - size.height()) / 2, 0)),
                     size);
    }
    const QSize size(std::min(width, screen.width()), std::min(height, screen.height()));
    return QRect(clampWindowPlace(top, left, screen), size);
}

}  // namespace varnook
