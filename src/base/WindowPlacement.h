#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace varnook {

/// Where a window goes from a remembered place (all twips): a left beyond the screen width less
/// 1000 becomes the width less 2000, a top beyond the height less 1000 the height less 2000,
/// negative values 0.
QPoint clampWindowPlace(int top, int left, QSize screen);

/// The main window's place at start: as clampWindowPlace, but a remembered top or left of 0 or
/// less (or none) centres the window both ways.
QPoint mainWindowPlace(int top, int left, QSize screen, QSize window);

/// A resizable window's place and size from remembered values (all twips): the size at most the
/// screen's, the place as clampWindowPlace. With no size remembered (0 or less), the window takes
/// the share of the screen (in hundredths across and down) and is centred.
QRect rememberedWindowRect(int top, int left, int width, int height, QSize screen,
                           QSize sharePercent);

}  // namespace varnook
