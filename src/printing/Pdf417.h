#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "base/Settings.h"
#include "printing/Barcodes.h"

namespace varnook {

/// Contents longer than this go through the stream form (content + CR LF, check digits "000").
inline constexpr int kPdf417BufferLimit = 4672;

/// The payload of a 2D barcode: marker (0xF1 compressed, 0xD1 not), "11", the content's length
/// as 5 digits, 3 check digits (CRC-32 of the carried bytes modulo 1000; "000" for the stream
/// form), then the carried bytes (the zlib stream when it is shorter than the content).
QByteArray pdf417Payload(const QByteArray& content);

/// The largest content that allowed symbols could carry even if it compressed as well as deflate
/// ever compresses: a longer content certainly does not fit, and need not be read to know it.
/// The header's five length digits also bound it.
qint64 pdf417ContentCapacity(int allowed);

/// Reads a payload back: checks marker, length and check digits and decompresses.
struct DecodedPayload {
    QByteArray content;
    QString error;
    bool ok() const { return error.isEmpty(); }
};
DecodedPayload decodePdf417Payload(const QByteArray& payload);

/// The PDF417 error correction level (0..8) whose codewords come closest to eclPercent of the
/// data codewords without falling below; -1 (the encoder's choice) when eclPercent is empty.
int pdf417EccLevel(const QString& eclPercent, int dataBytes);

/// Columns (1..30) whose symbol shape comes closest to the aspect (width / height, 1..25).
int pdf417Columns(double aspect, int dataBytes, int eccLevel);

/// The result of Encode2DBarcode: 1 encoded, 0 too large or failed, -1 a symbol image too large.
struct Pdf417Encoding {
    int status = 0;
    std::vector<BarcodeSymbol> symbols;
    QString error;
};

/// Encodes a payload in as few symbols as it needs, at most allowed; a set of more than one is a
/// Macro PDF417 set with one file id. The preferences give error correction and image limits.
Pdf417Encoding encodePdf417(const QByteArray& payload, int allowed, double aspect, const Preferences& prefs);

}  // namespace varnook
