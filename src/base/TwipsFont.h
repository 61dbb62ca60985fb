#pragma once

#include <QFont>

class QScreen;
#include <QString>

namespace varnook {

/// A font for a painter whose units are twips: its pixel size is the point size times 20, and
/// hinting is off so that text measures the same at every resolution.
QFont twipsFont(const QString& family, double points, bool bold, bool italic, bool underline);

}  // namespace varnook

namespace varnook {

inline constexpr double kTwipsPerInch = 1440.0;

/// The logical resolution of a screen in dots per inch; 96 when there is none.
double screenDpi(const QScreen* screen);

/// Twips to device pixels at a resolution (dots per inch), rounded.
int twipsToPixels(double twips, double dpi);
/// Device pixels to twips at a resolution, rounded.
int pixelsToTwips(double pixels, double dpi);

}  // namespace varnook
