/*
 * Builds fonts for painters that work in twips and converts lengths between twips and device
 * pixels.
 */
#include "base/TwipsFont.h"

#include <QScreen>
#include <algorithm>
#include <cmath>

namespace varnook {

QFont twipsFont(const QString& family, double points, bool bold, bool italic, bool underline) {
    QFont f(family);
    // Qt rejects pixel sizes of 0 or less, hence the floor of 1; 8.25 points give 165.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 20.0))));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

}  // namespace varnook

namespace varnook {

double screenDpi(const QScreen* screen) {
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}

int twipsToPixels(double twips, double dpi) {
    // At 96 dpi, 100 twips give 6.67, so 7 pixels; converted back they are 105 twips.
    return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

int pixelsToTwips(double pixels, double dpi) {
    return static_cast<int>(std::lround(pixels * kTwipsPerInch / dpi));
}

}  // namespace varnook
