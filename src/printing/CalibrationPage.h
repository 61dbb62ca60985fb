#pragma once

#include <QPoint>
#include <QSizeF>
#include <QString>

#include "surface/PrintSurface.h"

namespace varnook {

/// Where the calibration page's cross is drawn: one inch right and one inch down from the page's
/// origin (twips), before the offset.
inline constexpr int kCalibrationCross = 1440;

/// The calibration page of a printer on one sheet of paper (twips): inch and millimetre rulers
/// along the top and left edges and a cross at kCalibrationCross with its coordinates beside it,
/// everything moved by offset as labels are. Measured on the printed sheet, the distance from the
/// paper's corner to the cross tells how far off the printer is. Ends the document.
void drawCalibrationPage(PrintSurface& surface, QSizeF paper, QPoint offset,
                         const QString& printer);

}  // namespace varnook
