#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

#include "barcode/Barcodes.h"

namespace varnook {

/// Whether the reader (zxing-cpp) reads a designer symbology back: Code 39, extended Code 39,
/// Code 128, GS1-128 and Code 93. It cannot read Code 11, Telepen, RM4SCC or KIX.
bool canReadBack(int designerNumber);

/// What the reader reads in a printed raster (one byte a dot, as printedRaster makes it, the
/// symbol alone with its quiet zone): the bytes of the one symbol of that symbology (0 for
/// PDF417; a Macro PDF417 symbol gives its own piece); nothing when none reads.
std::optional<QByteArray> readBack(const QImage& raster, int designerNumber);

/// Whether what was read is exactly what the symbol carries (GS1-128: its element strings,
/// without the brackets around the application identifiers and the separators between them).
bool readsAsCarried(const QByteArray& read, const QByteArray& carried, int designerNumber);

}  // namespace varnook
