#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "barcode/Barcodes.h"
#include "base/Settings.h"

namespace varnook {

/// Contents longer than this go through the stream form (content + CR LF, check digits "000").
inline constexpr int kPdf417BufferLimit = 4672;

/// The longest content the header's 5-digit length can describe.
inline constexpr int kPdf417MaxContent = 99999;

/// Decompressing a payload never produces more than this, whatever its header says.
inline constexpr qsizetype kPdf417MaxInflate = 16 * 1024 * 1024;

/// The payload of a 2D barcode: marker (0xF1 compressed, 0xD1 not), "11", the content's length
/// as 5 digits, 3 check digits, then the carried bytes (the zlib stream when it is shorter than
/// the content). The check digits are characters 3 to 5 of the carried bytes' CRC-32 written as a
/// signed decimal number with a leading space when not negative, that is its 2nd to 4th digits
/// (1234567890 and -1234567890 both give "234"), padded with leading zeros when the CRC has fewer
/// than 4 digits; the stream form has "000". Empty when the content is longer than
/// kPdf417MaxContent.
QByteArray pdf417Payload(const QByteArray& content);

/// The largest content that allowed symbols could carry even if it compressed as well as deflate
/// ever compresses: a longer content certainly does not fit, and need not be read to know it.
/// The header's five length digits also bound it (kPdf417MaxContent).
qint64 pdf417ContentCapacity(int allowed);

/// The check digits of a CRC-32: characters 3 to 5 of the CRC as a signed 32-bit decimal number
/// with a leading space when not negative, padded with leading zeros to 3 characters when the CRC
/// has fewer than 4 digits (123 -> " 123" -> "23" -> "023").
QByteArray pdf417CheckDigits(quint32 crc);

/// Reads a payload back: checks every header field (marker, "11", five digits, three digits)
/// before using it, the check digits against the carried bytes, and decompresses no further than
/// the header's length. Any fault leaves the content empty and says what is wrong.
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
/// An empty payload (a content too long for the header) gives status 0.
Pdf417Encoding encodePdf417(const QByteArray& payload, int allowed, double aspect,
                            const Preferences& prefs);

}  // namespace varnook
