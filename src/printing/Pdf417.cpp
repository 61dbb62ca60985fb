/*
 * Packs a program into a payload with an 11-byte header, splits it over as many PDF417 symbols as
 * it needs and renders each as a one-bit image; decodePdf417Payload reverses the packing. The
 * header tells whether the data is compressed, how long the content was and which check digits
 * belong to the carried bytes. encodePdf417 tries one symbol first and then more, using the error
 * correction and column helpers to shape each one before zlib's checksum ties a set together and
 * Zint encodes it.
 */
#include "printing/Pdf417.h"

#include <cmath>
#include <cstring>
#include <memory>

#include <zlib.h>

#include "base/Numbers.h"
#include "printing/ZintSymbol.h"

namespace varnook {

namespace {

// compressBound gives the largest size the result can have; compress2 then lowers size to the real
// one. Even empty input compresses to some bytes, so an empty result means failure.
QByteArray compressed(const QByteArray& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
                  static_cast<uLong>(data.size()), 9) != Z_OK)
        return {};
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

QByteArray checkDigits(const QByteArray& bytes) {
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size()));
    // Padding keeps the field at three digits, for example 7 becomes 007, since the decoder reads
    // it by position.
    return QByteArray::number(static_cast<qulonglong>(crc % 1000)).rightJustified(3, '0');
}

// The fields take 1, 2, 5 and 3 bytes, which the decoder relies on when it cuts at 3, 8 and 11.
// The length keeps its last five digits only: 123456 is written as 23456.
QByteArray header(bool packed, qsizetype length, const QByteArray& check) {
    QByteArray h;
    h.append(packed ? '\xF1' : '\xD1');
    h.append("11");
    h.append(QByteArray::number(static_cast<qlonglong>(length % 100000)).rightJustified(5, '0'));
    h.append(check);
    return h;
}

/// The symbol's modules as a one-bit image, one pixel per module (rows three modules high), read
/// from the encoder's module matrix. Thousands of modules make a compact image where a vector
/// path would make sheets of several megabytes.
BarcodeSymbol moduleImage(const zint_symbol& symbol) {
    constexpr int kRowHeight = 3;
    BarcodeSymbol result;
    QImage image(symbol.width, symbol.rows * kRowHeight, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    // A new QImage has undefined pixels, and the loop below only sets bits, so the light modules
    // must be cleared first.
    image.fill(0);
    for (int row = 0; row < symbol.rows; ++row) {
        uchar* line = image.scanLine(row * kRowHeight);
        // The encoder's matrix counts bits from the least significant end, the image from the
        // other. Column 10 is bit 2 of byte 1 in both, read with a shift by 2 and written with the
        // mask 0x20.
        for (int column = 0; column < symbol.width; ++column)
            if ((symbol.encoded_data[row][column >> 3] >> (column & 7)) & 1)
                line[column >> 3] |= static_cast<uchar>(0x80 >> (column & 7));  // most significant bit first
        for (int k = 1; k < kRowHeight; ++k)
            std::memcpy(image.scanLine(row * kRowHeight + k), line, static_cast<size_t>(image.bytesPerLine()));
    }
    result.size = QSizeF(image.width(), image.height());
    result.modules = std::move(image);
    return result;
}

/// Data codewords of a byte-compacted piece: 5 codewords per 6 bytes, plus the mode latch.
int dataCodewords(int bytes) { return (bytes / 6) * 5 + bytes % 6 + 1; }

}  // namespace

QByteArray pdf417Payload(const QByteArray& content) {
    // The stream form compresses a CR LF along with the content but leaves it out of the length,
    // and carries 000 in place of check digits.
    if (content.size() > kPdf417BufferLimit) {
        const QByteArray stream = compressed(content + "\r\n");
        return header(true, content.size(), "000") + stream;
    }
    const QByteArray packed = compressed(content);
    // Compression must gain at least a byte; at equal size, or after a failure, the content goes
    // in plain.
    const bool usePacked = !packed.isEmpty() && packed.size() < content.size();
    const QByteArray carried = usePacked ? packed : content;
    return header(usePacked, content.size(), checkDigits(carried)) + carried;
}

DecodedPayload decodePdf417Payload(const QByteArray& payload) {
    DecodedPayload result;
    // The size test comes first, so the fixed positions read below exist.
    if (payload.size() < 11 || (payload[0] != '\xF1' && payload[0] != '\xD1') || payload.mid(1, 2) != "11") {
        result.error = QStringLiteral("the data does not start with a program header");
        return result;
    }
    bool ok = false;
    // toInt accepts a sign, so a field such as -0012 parses and has to be refused by the test for
    // negative numbers.
    const int length = payload.mid(3, 5).toInt(&ok);
    if (!ok || length < 0) {
        result.error = QStringLiteral("the length in the header is not a number");
        return result;
    }
    const QByteArray check = payload.mid(8, 3);
    const QByteArray carried = payload.mid(11);
    if (check != "000" && check != checkDigits(carried)) {
        result.error = QStringLiteral("the check digits do not match: the data is damaged or incomplete");
        return result;
    }
    if (payload[0] == '\xD1') {
        result.content = carried;
    } else {
        // The two extra bytes make room for the stream form's CR LF, which the header's length
        // does not count.
        uLongf size = static_cast<uLongf>(length) + 2;
        QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
        if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(carried.constData()),
                       static_cast<uLong>(carried.size())) != Z_OK) {
            result.error = QStringLiteral("the compressed program does not decompress");
            return result;
        }
        // With a header length of 500, 502 bytes ending in CR LF lose the line end, while 500
        // bytes ending in CR LF keep it as content.
        out.truncate(static_cast<qsizetype>(size));
        // The stream form's line end; other contents may end in CR LF and have check digits "000".
        if (check == "000" && out.size() % 100000 == (length + 2) % 100000 && out.endsWith("\r\n")) out.chop(2);
        result.content = out;
    }
    if (result.content.size() % 100000 != length) {
        result.error = QStringLiteral("the program's length does not match its header");
        result.content.clear();
    }
    return result;
}

int pdf417EccLevel(const QString& eclPercent, int dataBytes) {
    // A blank setting gives -1, which leaves the level to the encoder.
    if (eclPercent.trimmed().isEmpty()) return -1;
    const double need = std::max(0.0, leadingNumber(eclPercent)) * dataCodewords(dataBytes) / 100.0;
    // Level k adds 2 << k codewords, from 2 to 512. For 10 percent of 600 bytes, 501 data
    // codewords need 50.1; level 4 gives 32 and level 5 gives 64, so the result is 5.
    for (int level = 0; level <= 8; ++level)
        if ((2 << level) >= need) return level;
    return 8;
}

int pdf417Columns(double aspect, int dataBytes, int eccLevel) {
    aspect = std::clamp(aspect, 1.0, 25.0);
    // An automatic level of -1 is counted as level 2. For 600 bytes at level 5 the total is 501 +
    // 64 + 12 = 577.
    const int total = dataCodewords(dataBytes) + (2 << std::max(eccLevel, 2)) + 12;
    int best = 0;
    double bestDistance = 1e300;
    for (int columns = 1; columns <= 30; ++columns) {
        // Rounds the rows up. A total of 577 needs 97 rows in 6 columns, which is too many, and 83
        // in 7. For an aspect of 2, 12 columns give 1.857 and 13 give 2.148, so 12 wins. If no
        // count fits in 90 rows the result stays 0, which lets the encoder choose.
        const int rows = std::max(3, (total + columns - 1) / columns);
        if (rows > 90) continue;
        const double ratio = (17.0 * columns + 69.0) / (rows * 3.0);  // rows are 3 modules high
        const double distance = std::fabs(ratio - aspect);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = columns;
        }
    }
    return best;
}

Pdf417Encoding encodePdf417(const QByteArray& payload, int allowed, double aspect, const Preferences& prefs) {
    Pdf417Encoding result;
    if (allowed < 1 || payload.isEmpty()) {
        result.error = QStringLiteral("no symbols allowed");
        return result;
    }
    // One file id per set: digits in groups of three, 000 to 899.
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(payload.constData()), static_cast<uInt>(payload.size()));
    // A checksum of 1000000 gives 100 and then 1111 % 900 = 211, so the id is 100211.
    const QByteArray id = QByteArray::number(static_cast<qulonglong>(crc % 900)).rightJustified(3, '0') +
                          QByteArray::number(static_cast<qulonglong>((crc / 900) % 900)).rightJustified(3, '0');
    const double modulePixels = std::max(1.0, std::round(leadingNumber(prefs.pdfScale)));
    for (int n = 1; n <= allowed; ++n) {
        // Rounded up so that n pieces cover the payload: 1000 bytes in 3 symbols make 334, 334 and
        // 332.
        const qsizetype piece = (payload.size() + n - 1) / n;
        // The error correction is a share of each symbol's own data; a symbol holds 928 codewords.
        const int ecc = pdf417EccLevel(prefs.ecl, static_cast<int>(piece));
        // Rules out a split without running the encoder. A piece of 1200 bytes alone needs 1001
        // codewords, so the next n is tried.
        if (dataCodewords(static_cast<int>(piece)) + (2 << std::max(ecc, 0)) + (n > 1 ? 10 : 0) > 928) continue;
        // The list is new for each n, so symbols from a split that failed halfway are dropped.
        std::vector<BarcodeSymbol> symbols;
        bool fits = true;
        for (int i = 0; i < n && fits; ++i) {
            const QByteArray part = payload.mid(i * piece, piece);
            ZintSymbol symbol(ZBarcode_Create());
            symbol->symbology = BARCODE_PDF417;
            symbol->input_mode = DATA_MODE;
            // Makes the encoder report its warnings as errors, so a symbol it had to alter is not
            // accepted silently.
            symbol->warn_level = WARN_FAIL_ALL;
            symbol->show_hrt = 0;
            symbol->option_1 = ecc;
            symbol->option_2 = pdf417Columns(aspect, static_cast<int>(part.size()), ecc);
            if (n > 1) {
                symbol->structapp.index = i + 1;
                symbol->structapp.count = n;
                // The extra byte copies the terminating zero that QByteArray keeps after its data.
                std::memcpy(symbol->structapp.id, id.constData(), static_cast<size_t>(id.size()) + 1);
            }
            int error = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(part.constData()),
                                        static_cast<int>(part.size()));
            if (error >= ZINT_ERROR) {  // the chosen shape does not hold it: let the encoder choose
                symbol->option_2 = 0;
                error = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(part.constData()),
                                        static_cast<int>(part.size()));
            }
            // The message is kept while larger n are tried: success clears it, otherwise the last
            // one is reported.
            if (error >= ZINT_ERROR) {
                fits = false;
                result.error = QString::fromLatin1(symbol->errtxt);
                break;
            }
            // A bitmap of this symbol at the preference's module size must stay within 64,000 bytes.
            if (!prefs.pdfScale.trimmed().isEmpty()) {
                const double widthPx = symbol->width * modulePixels;
                const double heightPx = symbol->rows * 3 * modulePixels;
                // Each line is padded to 32 bits. With 300 modules, 60 rows and a scale of 3, a
                // line of 900 pixels takes 116 bytes and 540 lines make 62640, which passes. Going
                // over ends the whole attempt with -1; more symbols are not tried.
                if (std::ceil(widthPx / 32.0) * 4.0 * heightPx > 64000.0) {
                    result.status = -1;
                    result.symbols.clear();
                    return result;
                }
            }
            symbols.push_back(moduleImage(*symbol));
        }
        if (fits) {
            result.status = 1;
            result.symbols = std::move(symbols);
            result.error.clear();
            return result;
        }
    }
    result.status = 0;
    // The general message is used only when the encoder left none, as when the codeword estimate
    // ruled out each split.
    if (result.error.isEmpty()) result.error = QStringLiteral("the program needs more than %1 symbols").arg(allowed);
    return result;
}

}  // namespace varnook
