#include "barcode/Pdf417.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

#include "barcode/Pdf417Encoder.h"
#include "base/Numbers.h"

namespace varnook {

namespace {

/// A deflate stream kept per thread: its 256 KB of state, allocated and freed for every symbol set,
/// made the allocator hand memory back to the system and fault it in again each time.
class Deflater {
public:
    Deflater() { ready_ = deflateInit(&z_, 9) == Z_OK; }
    ~Deflater() {
        if (ready_) deflateEnd(&z_);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    /// The same bytes compress2 gives at level 9.
    QByteArray compress(const QByteArray& data) {
        if (!ready_ || deflateReset(&z_) != Z_OK) return {};
        uLong size = deflateBound(&z_, static_cast<uLong>(data.size()));
        QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        z_.avail_in = static_cast<uInt>(data.size());
        z_.next_out = reinterpret_cast<Bytef*>(out.data());
        z_.avail_out = static_cast<uInt>(size);
        if (deflate(&z_, Z_FINISH) != Z_STREAM_END) return {};
        out.truncate(static_cast<qsizetype>(z_.total_out));
        return out;
    }

private:
    z_stream z_{};
    bool ready_ = false;
};

QByteArray compressed(const QByteArray& data) {
    thread_local Deflater deflater;
    return deflater.compress(data);
}

QByteArray checkDigits(const QByteArray& bytes) {
    return pdf417CheckDigits(static_cast<quint32>(crc32(
        0L, reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size()))));
}

bool allDigits(const QByteArray& text) {
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return !text.isEmpty();
}

/// Inflates a zlib stream piece by piece, never past limit bytes. An empty error means the whole
/// stream came out within the limit.
QString inflateCapped(const QByteArray& in, qsizetype limit, QByteArray& out) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return QStringLiteral("the decompressor cannot start");
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    z.avail_in = static_cast<uInt>(in.size());
    constexpr qsizetype kPiece = 64 * 1024;
    int status = Z_OK;
    while (status == Z_OK) {
        if (out.size() > limit) break;
        const qsizetype before = out.size();
        const qsizetype piece =
            std::min(kPiece, limit + 1 - before);  // one byte more shows an overrun
        out.resize(before + piece);
        z.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        z.avail_out = static_cast<uInt>(piece);
        status = inflate(&z, Z_NO_FLUSH);
        out.resize(before + piece - static_cast<qsizetype>(z.avail_out));
    }
    inflateEnd(&z);
    if (out.size() > limit) return QStringLiteral("the program is longer than its header says");
    if (status != Z_STREAM_END) return QStringLiteral("the compressed program does not decompress");
    return {};
}

QByteArray header(bool packed, qsizetype length, const QByteArray& check) {
    QByteArray h;
    h.append(packed ? '\xF1' : '\xD1');
    h.append("11");
    h.append(QByteArray::number(static_cast<qlonglong>(length)).rightJustified(5, '0'));
    h.append(check);
    return h;
}

/// Data codewords of a byte-compacted piece: 5 codewords per 6 bytes, plus the mode latch.
int dataCodewords(int bytes) {
    return (bytes / 6) * 5 + bytes % 6 + 1;
}

}  // namespace

QByteArray pdf417CheckDigits(quint32 crc) {
    const auto value = static_cast<qint32>(crc);
    const QByteArray text =
        (value < 0 ? QByteArray() : QByteArray(" ")) + QByteArray::number(value);
    return text.mid(2, 3).rightJustified(3, '0');
}

QByteArray pdf417Payload(const QByteArray& content) {
    if (content.size() > kPdf417MaxContent) return {};  // the 5-digit length cannot describe it
    if (content.size() > kPdf417BufferLimit) {
        const QByteArray stream = compressed(content + "\r\n");
        return header(true, content.size(), "000") + stream;
    }
    const QByteArray packed = compressed(content);
    const bool usePacked = !packed.isEmpty() && packed.size() < content.size();
    const QByteArray carried = usePacked ? packed : content;
    return header(usePacked, content.size(), checkDigits(carried)) + carried;
}

qint64 pdf417ContentCapacity(int allowed) {
    if (allowed < 1) return 0;
    // A symbol holds 928 codewords; byte compaction packs 6 bytes into 5 of them.
    constexpr qint64 kSymbolBytes = 928 * 6 / 5 + 1;
    // Deflate codes a 258-byte match in no less than 2 bits: at most 1032 to 1.
    constexpr qint64 kDeflateRatio = 1032;
    return std::min<qint64>(kPdf417MaxContent,
                            static_cast<qint64>(allowed) * kSymbolBytes * kDeflateRatio);
}

DecodedPayload decodePdf417Payload(const QByteArray& payload) {
    DecodedPayload result;
    const auto fail = [&result](const QString& why) {
        result.error = why;
        result.content.clear();
        return result;
    };
    if (payload.size() < 11 || (payload[0] != '\xF1' && payload[0] != '\xD1') ||
        payload.mid(1, 2) != "11")
        return fail(QStringLiteral("the data does not start with a program header"));
    const QByteArray lengthField = payload.mid(3, 5);
    if (!allDigits(lengthField))
        return fail(QStringLiteral("the length in the header is not five digits: \"%1\"")
                        .arg(QString::fromLatin1(lengthField)));
    const QByteArray check = payload.mid(8, 3);
    if (!allDigits(check))
        return fail(QStringLiteral("the check digits in the header are not three digits: \"%1\"")
                        .arg(QString::fromLatin1(check)));
    const qsizetype length = lengthField.toInt();
    const QByteArray carried = payload.mid(11);
    if (check != "000" && check != checkDigits(carried))
        return fail(
            QStringLiteral("the check digits do not match: the data is damaged or incomplete"));
    if (payload[0] == '\xD1') {
        result.content = carried;
    } else {
        // The stream form carries the content's line end as well: two bytes more than the length.
        const qsizetype limit = std::min<qsizetype>(length + 2, kPdf417MaxInflate);
        const QString error = inflateCapped(carried, limit, result.content);
        if (!error.isEmpty()) return fail(error);
        if (check == "000" && result.content.size() == length + 2 &&
            result.content.endsWith("\r\n"))
            result.content.chop(2);
    }
    if (result.content.size() != length)
        return fail(QStringLiteral("the program's length does not match its header"));
    return result;
}

int pdf417EccLevel(const QString& eclPercent, int dataBytes) {
    if (eclPercent.trimmed().isEmpty()) return -1;
    const double need = std::max(0.0, leadingNumber(eclPercent)) * dataCodewords(dataBytes) / 100.0;
    for (int level = 0; level <= 8; ++level)
        if ((2 << level) >= need) return level;
    return 8;
}

int pdf417Columns(double aspect, int dataBytes, int eccLevel) {
    aspect = std::clamp(aspect, 1.0, 25.0);
    const int total = dataCodewords(dataBytes) + (2 << std::max(eccLevel, 2)) + 12;
    int best = 0;
    double bestDistance = 1e300;
    for (int columns = 1; columns <= 30; ++columns) {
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

Pdf417Encoding encodePdf417(const QByteArray& payload, int allowed, double aspect,
                            const Preferences& prefs) {
    Pdf417Encoding result;
    if (payload.isEmpty()) {
        result.error =
            QStringLiteral("nothing to encode: the content is empty or longer than %1 characters")
                .arg(kPdf417MaxContent);
        return result;
    }
    if (allowed < 1) {
        result.error = QStringLiteral("no symbols allowed");
        return result;
    }
    // One file id per set: digits in groups of three, 000 to 899.
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(payload.constData()),
                            static_cast<uInt>(payload.size()));
    const QByteArray id =
        QByteArray::number(static_cast<qulonglong>(crc % 900)).rightJustified(3, '0') +
        QByteArray::number(static_cast<qulonglong>((crc / 900) % 900)).rightJustified(3, '0');
    const double modulePixels = std::max(1.0, std::round(leadingNumber(prefs.pdfScale)));

    // One symbol of a set of n: its image, why it cannot be made, or that its bitmap at the
    // preference's module size would pass 64,000 bytes.
    struct Piece {
        BarcodeSymbol symbol;
        QString error;
        bool tooLarge = false;
    };
    const auto encodePiece = [&](const QByteArray& part, int index, int n, int ecc) {
        Piece piece;
        Pdf417Options options;
        options.eccLevel = ecc;
        options.columns = pdf417Columns(aspect, static_cast<int>(part.size()), ecc);
        if (n > 1) {
            options.segmentIndex = index + 1;
            options.segmentCount = n;
            options.fileId = id;
        }
        Pdf417Codewords symbol = pdf417Codewords(part, options);
        if (!symbol.ok()) {  // the chosen shape does not hold it: let the encoder choose
            options.columns = 0;
            symbol = pdf417Codewords(part, options);
        }
        if (!symbol.ok()) {
            piece.error = symbol.error;
            return piece;
        }
        constexpr int kRowHeight = 3;  // rows are three modules high
        if (!prefs.pdfScale.trimmed().isEmpty()) {
            const double widthPx = symbol.width() * modulePixels;
            const double heightPx = symbol.rows * kRowHeight * modulePixels;
            piece.tooLarge = std::ceil(widthPx / 32.0) * 4.0 * heightPx > 64000.0;
        }
        if (!piece.tooLarge) {
            // One pixel per module: thousands of modules make a compact image where a vector
            // path would make sheets of several megabytes.
            piece.symbol.modules = pdf417ModuleImage(symbol, kRowHeight);
            piece.symbol.size = QSizeF(piece.symbol.modules.size());
            piece.symbol.moduleCount = symbol.width();
            piece.symbol.rows = symbol.rows;
            piece.symbol.data = part;
        }
        return piece;
    };

    for (int n = 1; n <= allowed; ++n) {
        const qsizetype size = (payload.size() + n - 1) / n;
        // The error correction is a share of each symbol's own data; a symbol holds 928 codewords.
        const int ecc = pdf417EccLevel(prefs.ecl, static_cast<int>(size));
        if (dataCodewords(static_cast<int>(size)) + (2 << std::max(ecc, 0)) + (n > 1 ? 10 : 0) >
            928)
            continue;
        // One after another on this thread: a symbol takes a few tens of microseconds, less than
        // handing the others to threads and waking them took.
        std::vector<Piece> pieces;
        for (int i = 0; i < n; ++i) {
            pieces.push_back(encodePiece(payload.mid(i * size, size), i, n, ecc));
            if (!pieces.back().error.isEmpty()) break;  // the set does not fit: no need for more
        }

        std::vector<BarcodeSymbol> symbols;
        bool fits = true;
        for (Piece& piece : pieces) {
            if (!piece.error.isEmpty()) {
                fits = false;
                result.error = piece.error;
                break;
            }
            if (piece.tooLarge) {
                result.status = -1;
                result.symbols.clear();
                return result;
            }
            symbols.push_back(std::move(piece.symbol));
        }
        if (fits) {
            result.status = 1;
            result.symbols = std::move(symbols);
            result.error.clear();
            return result;
        }
    }
    result.status = 0;
    if (result.error.isEmpty())
        result.error = QStringLiteral("the program needs more than %1 symbols").arg(allowed);
    return result;
}

}  // namespace varnook
