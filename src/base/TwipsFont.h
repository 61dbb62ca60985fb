#pragma once

#include <QFont>
#include <QString>

namespace varnook {

/// A font for a painter whose units are twips: its pixel size is the point size times 20, and
/// hinting is off so that text measures the same at every resolution.
QFont twipsFont(const QString& family, double points, bool bold, bool italic, bool underline);

}  // namespace varnook

namespace varnook {

inline constexpr double kTwipsPerInch = 1440.0;

/// Twips to device pixels at a resolution (dots per inch), rounded.
int twipsToPixels(double twips, double dpi);
/// Device pixels to twips at a resolution, rounded.
int pixelsToTwips(double pixels, double dpi);

}  // namespace varnook
