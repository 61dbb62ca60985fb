#pragma once

#include <QString>

#include "labeldoc/LabelObject.h"

class QPainter;

namespace varnook {

/// The designer's stand-in for an object that printing draws from a record's data (barcodes,
/// part drawings, pictures from data, cup tables) while no record is shown, or that prints
/// nothing but an error: a sample of its kind in its box, or a crossed box with note (the
/// object's name when empty). The painter's units are twips on the label. captions: linear
/// barcode samples show their caption text.
void paintPlaceholder(QPainter& painter, const LabelObject& object, const QString& note,
                      bool captions);

}  // namespace varnook
