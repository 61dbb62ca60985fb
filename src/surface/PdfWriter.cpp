/*
 * Writes recorded pages to a device as a PDF, one page at a time. begin reserves the numbers of
 * the objects that every page refers to; addPage turns operations into a content stream and writes
 * the pictures, repeated shapes and Type 3 glyphs it needs on the way; finish writes the fonts,
 * the reserved objects and the cross-reference table. Each object starts through startObject,
 * which notes its byte offset, while out gathers bytes for the device. Shapes, pictures, fonts and
 * shaped texts are remembered across pages, so a repeat merely names what is written already.
 */
#include "surface/PdfWriter.h"

#include <hb-subset.h>
#include <hb.h>
#include <libdeflate.h>

#include <QDateTime>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QIODevice>
#include <QImage>
#include <QRawFont>
#include <QTextLayout>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "surface/PageDocument.h"
#include "surface/RenderPage.h"

namespace varnook {

// ---- Numbers

namespace {

/// Rounds half away from zero as std::llround does, without a call into the maths library (a
/// part drawing's page rounds some hundred thousand numbers). |v| stays below 2^53.
inline long long roundToInteger(double v) {
    // The cast cuts towards zero, so half is added to the magnitude and the sign put back: 2.5
    // gives 3 and -2.5 gives -3.
    return v >= 0 ? static_cast<long long>(v + 0.5) : -static_cast<long long>(-v + 0.5);
}

/// Two digits a step: "00" to "99".
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

/// Writes n's digits so that they end just before end; returns where they begin.
char* digitsBefore(char* end, unsigned long long n) {
    // Works from the last digits to the first: 12345 writes 45, then 23, and leaves 1 for the code
    // below.
    while (n >= 100) {
        const auto pair = static_cast<unsigned>(n % 100) * 2;
        n /= 100;
        *--end = kDigitPairs[pair + 1];
        *--end = kDigitPairs[pair];
    }
    // What is left is below 100. A single digit goes alone, so that no leading zero appears, and n
    // = 0 still writes "0".
    if (n >= 10) {
        const auto pair = static_cast<unsigned>(n) * 2;
        *--end = kDigitPairs[pair + 1];
        *--end = kDigitPairs[pair];
    } else {
        *--end = static_cast<char>('0' + n);
    }
    return end;
}

/// A whole number written at out; returns the end. At most 20 characters.
char* putInt(char* out, long long n) {
    // Room for the 19 digits of the largest value and a sign. The digits are built from the back,
    // because their count is not known beforehand, and then copied to out.
    char buffer[24];
    char* const end = buffer + sizeof buffer;
    char* p = digitsBefore(end, static_cast<unsigned long long>(n < 0 ? -n : n));
    if (n < 0) *--p = '-';
    const auto length = static_cast<size_t>(end - p);
    std::memcpy(out, p, length);
    return out + length;
}

void appendInt(std::string& out, long long n) {
    char text[24];
    // putInt returns the end of what it wrote, so the difference is the length; no terminating
    // zero is involved.
    out.append(text, static_cast<size_t>(putInt(text, n) - text));
}

}  // namespace

namespace {

/// A number given in units of 10^-Decimals, written at out with at most that many decimals: no
/// trailing zeros, no trailing point, no zero before the point; returns the end. The divisors
/// are constants, so no division instruction is needed. At most 24 characters.
template <int Decimals>
char* putScaled(char* out, long long n) {
    static constexpr long long kScale = Decimals == 0   ? 1
                                        : Decimals == 1 ? 10
                                        : Decimals == 2 ? 100
                                        : Decimals == 3 ? 1000
                                                        : 10000;
    // Zero needs its own case: the code below leaves out both an empty whole part and an empty
    // fraction, and would write nothing.
    if (n == 0) {
        *out = '0';
        return out + 1;
    }
    char buffer[32];
    char* const end = buffer + sizeof buffer;
    char* p = end;
    const bool negative = n < 0;
    const auto magnitude = static_cast<unsigned long long>(negative ? -n : n);
    // Example with two decimals: -1250 splits into 12 and 50, the fraction loses its zero and
    // becomes 5 with one digit, and the result is "-12.5".
    const unsigned long long whole = magnitude / kScale;
    auto fraction = static_cast<unsigned>(magnitude % kScale);
    if (fraction != 0) {
        int digits = Decimals;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        // Runs for the number of digits left, not until the fraction is 0, so zeros behind the
        // point survive: 5 hundredths give ".05", not ".5".
        for (int i = 0; i < digits; ++i) {
            *--p = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        *--p = '.';
    }
    if (whole != 0) p = digitsBefore(p, whole);
    if (negative) *--p = '-';
    const auto length = static_cast<size_t>(end - p);
    std::memcpy(out, p, length);
    return out + length;
}

/// appendPdfNumber's text written at out; returns the end. At most 24 characters.
char* putPdfNumber(char* out, double value, int decimals) {
    static constexpr double kScale[] = {1, 10, 100, 1000, 10000};
    // Keeps the index inside kScale and matches the cases of the switch below.
    decimals = std::clamp(decimals, 0, 4);
    if (!(value == value)) value = 0;  // NaN
    // With the limit of 1e9 and at most four decimals the scaled value stays within 1e13, which
    // roundToInteger handles exactly and the callers' buffers hold. Infinities end at the limits
    // too.
    value = std::clamp(value, -1e9, 1e9);
    // Rounding happens once, on the scaled number: 0.125 with two decimals becomes 12.5, then 13,
    // and is written as ".13".
    const long long n = roundToInteger(value * kScale[decimals]);
    // Turns the run-time count into a template argument, so that each case divides by a constant.
    switch (decimals) {
        case 0:
            return putScaled<0>(out, n);
        case 1:
            return putScaled<1>(out, n);
        case 2:
            return putScaled<2>(out, n);
        case 3:
            return putScaled<3>(out, n);
        default:
            return putScaled<4>(out, n);
    }
}

}  // namespace

// For values that are whole hundredths already: 1250 gives "12.5" without passing through floating
// point.
void appendPdfHundredths(std::string& out, qint32 hundredths) {
    char text[32];
    out.append(text, static_cast<size_t>(putScaled<2>(text, hundredths) - text));
}

void appendPdfNumber(std::string& out, double value, int decimals) {
    char text[32];
    out.append(text, static_cast<size_t>(putPdfNumber(text, value, decimals) - text));
}

namespace {

// ---- Small helpers

/// Appends numbers and words separated by spaces: the content stream's grammar.
struct Ops {
    // A reference to the caller's string and nothing else, so an Ops can be made at any point and
    // its calls mixed with direct appends to the same string.
    std::string& s;
    Ops& n(double v) {
        char text[32];
        // Two decimals: in twips that is a hundredth of a twip, the same step that hundredths()
        // uses for symbols.
        char* end = putPdfNumber(text, v, 2);
        *end++ = ' ';
        s.append(text, static_cast<size_t>(end - text));
        return *this;
    }
    Ops& op(const char* word) {
        s += word;
        s += '\n';
        return *this;
    }
};

void appendColor(std::string& out, const QColor& color, const char* op, bool grey) {
    // qGray weighs the three channels, and equal channels then give a grey in the same RGB
    // operators. The colour's alpha is not written; callers leave out invisible items themselves.
    const QRgb rgb =
        grey ? qRgb(qGray(color.rgb()), qGray(color.rgb()), qGray(color.rgb())) : color.rgb();
    // Channels go from 0..255 to 0..1 with three decimals: 128 becomes .502.
    appendPdfNumber(out, qRed(rgb) / 255.0, 3);
    out += ' ';
    appendPdfNumber(out, qGreen(rgb) / 255.0, 3);
    out += ' ';
    appendPdfNumber(out, qBlue(rgb) / 255.0, 3);
    out += ' ';
    out += op;
    out += '\n';
}

void appendHexByte(std::string& out, unsigned byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Higher bits are masked off, so callers may pass a wider value and get its lowest byte.
    out += kHex[(byte >> 4) & 15];
    out += kHex[byte & 15];
}

/// A text as a PDF text string: UTF-16BE in hex with a byte order mark.
void appendUtf16Hex(std::string& out, QStringView text) {
    // "A" gives "<FEFF0041>". Characters beyond the basic plane are two units in a QString and
    // come out as their surrogate pair, as UTF-16 wants it.
    out += "<FEFF";
    for (const QChar c : text) {
        appendHexByte(out, c.unicode() >> 8);
        appendHexByte(out, c.unicode() & 0xff);
    }
    out += '>';
}

/// One stream compressor (libdeflate, zlib format), reused for every stream of a file.
class Deflater {
public:
    // The allocation may fail and leave null; deflate() then returns an empty string and
    // writeStream stores the data uncompressed.
    Deflater() : compressor_(libdeflate_alloc_compressor(PdfWriter::kDeflateLevel)) {}
    ~Deflater() {
        if (compressor_) libdeflate_free_compressor(compressor_);
    }
    // The compressor is freed in the destructor, so a copy would free it twice.
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    /// The compressed bytes, valid until the next call; empty when compression failed.
    const std::string& deflate(const char* data, size_t size) {
        out_.clear();
        if (!compressor_) return out_;
        // The bound is the most the compressed data can take, so the output buffer is large enough
        // in advance. The string keeps its room for the next stream.
        out_.resize(libdeflate_zlib_compress_bound(compressor_, size));
        const size_t written =
            libdeflate_zlib_compress(compressor_, data, size, out_.data(), out_.size());
        out_.resize(written);  // 0 when it did not fit, which the bound rules out
        return out_;
    }

private:
    libdeflate_compressor* compressor_;
    std::string out_;
};

/// Quarter-circle Bézier control distance, as QPainterPath::addEllipse uses.
constexpr double kKappa = 0.5522847498;

void appendEllipse(std::string& s, double left, double top, double width, double height) {
    // Four quarter curves starting and ending at the rightmost point. With y growing downwards
    // they run through the bottom, the left and the top.
    const double rx = width / 2, ry = height / 2;
    const double cx = left + rx, cy = top + ry;
    const double kx = rx * kKappa, ky = ry * kKappa;
    Ops o{s};
    o.n(cx + rx).n(cy).op("m");
    o.n(cx + rx).n(cy + ky).n(cx + kx).n(cy + ry).n(cx).n(cy + ry).op("c");
    o.n(cx - kx).n(cy + ry).n(cx - rx).n(cy + ky).n(cx - rx).n(cy).op("c");
    o.n(cx - rx).n(cy - ky).n(cx - kx).n(cy - ry).n(cx).n(cy - ry).op("c");
    o.n(cx + kx).n(cy - ry).n(cx + rx).n(cy - ky).n(cx + rx).n(cy).op("c");
}

/// A path's elements as m, l and c operators; y scaled by scaleY (-1 turns Qt's y down into
/// glyph space's y up).
void appendPath(std::string& s, const QPainterPath& path, double scaleY = 1, int decimals = 2) {
    auto point = [&](double x, double y) {
        appendPdfNumber(s, x, decimals);
        s += ' ';
        appendPdfNumber(s, y * scaleY, decimals);
        s += ' ';
    };
    // No closing operator is written: filling closes each open subpath by itself.
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
            case QPainterPath::MoveToElement:
                point(e.x, e.y);
                s += "m\n";
                break;
            case QPainterPath::LineToElement:
                point(e.x, e.y);
                s += "l\n";
                break;
            case QPainterPath::CurveToElement:
                // Qt stores a curve as three elements: this one is the first control point, and
                // the next two are the second control point and the end. All three go into one
                // "c". A curve cut off at the end of the path is left out.
                if (i + 2 < count) {
                    point(e.x, e.y);
                    point(path.elementAt(i + 1).x, path.elementAt(i + 1).y);
                    point(path.elementAt(i + 2).x, path.elementAt(i + 2).y);
                    s += "c\n";
                    // Together with the loop's own step this passes the two data elements just
                    // read.
                    i += 2;
                }
                break;
            case QPainterPath::CurveToDataElement:
                break;  // consumed by its curve
        }
    }
}

/// What an ellipse symbol looks like: equal keys draw equal shapes (hundredths of a twip).
struct SymbolKey {
    // Sizes are whole numbers, so that tiny float differences do not make two symbols of one
    // shape. The position is not part of the key; place() supplies it.
    qint32 width = 0, height = 0, penWidth = 0;
    QRgb pen = 0, brush = 0;
    bool filled = false, stroked = false;
    bool operator==(const SymbolKey&) const = default;
};
struct SymbolKeyHash {
    // Only spreads the keys over buckets; operator== decides whether two are equal. The shift by
    // 33 needs a size_t of 64 bits.
    size_t operator()(const SymbolKey& k) const {
        size_t h = static_cast<size_t>(k.width) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<size_t>(k.height) + 0x7F4A7C15ull + (h << 6) + (h >> 2);
        h ^= static_cast<size_t>(k.penWidth) + (h << 6) + (h >> 2);
        h ^= (static_cast<size_t>(k.pen) << 1) ^ (static_cast<size_t>(k.brush) << 33);
        return h ^ (k.filled ? 0x55 : 0) ^ (k.stroked ? 0xAA00 : 0);
    }
};

qint32 hundredths(double v) {
    if (!(v == v)) return 0;  // NaN
    // The clamp keeps results within 1e9, so they fit 32 bits, and so does the difference of two
    // of them (at most 2e9), which place() and placePolylineSymbol() compute.
    return static_cast<qint32>(roundToInteger(std::clamp(v, -1e7, 1e7) * 100));
}

// ---- TrueType fonts

quint16 be16(const QByteArray& table, qsizetype at) {
    // A read outside the table gives 0, so the code that walks font tables below needs no length
    // check before each field and treats a short table as one of zeros.
    return at >= 0 && at + 2 <= table.size() ? qFromBigEndian<quint16>(table.constData() + at) : 0;
}
qint16 beS16(const QByteArray& table, qsizetype at) {
    // The same two bytes taken as a signed number: 0xFFFF is -1.
    return static_cast<qint16>(be16(table, at));
}
quint32 be32(const QByteArray& table, qsizetype at) {
    return at >= 0 && at + 4 <= table.size() ? qFromBigEndian<quint32>(table.constData() + at) : 0;
}

using HbFace = std::shared_ptr<hb_face_t>;

/// A font's TrueType tables as one font file for HarfBuzz; null when the font has no TrueType
/// outlines (CFF, bitmaps) or its tables cannot be read.
HbFace trueTypeFace(const QRawFont& raw) {
    // Without one of these tables there is no usable TrueType file; a font with CFF outlines, for
    // one, has no glyf and loca. The optional tables are added when present and their absence is
    // ignored.
    static constexpr const char* kRequired[] = {"head", "hhea", "maxp", "loca", "glyf", "hmtx"};
    static constexpr const char* kOptional[] = {"cvt ", "fpgm", "prep", "gasp",
                                                "name", "OS/2", "post", "cmap"};
    hb_face_t* builder = hb_face_builder_create();
    auto add = [&](const char* tag) {
        QByteArray table = raw.fontTable(tag);
        if (table.isEmpty()) return false;
        // HarfBuzz reads the bytes in place, so they must live as long as the blob. The array goes
        // to the heap and the blob's destroy callback deletes it with the last reference.
        auto* held = new QByteArray(std::move(table));
        hb_blob_t* blob = hb_blob_create(held->constData(), static_cast<unsigned>(held->size()),
                                         HB_MEMORY_MODE_READONLY, held,
                                         [](void* p) { delete static_cast<QByteArray*>(p); });
        const bool added = hb_face_builder_add_table(builder, hb_tag_from_string(tag, 4), blob);
        // Gives up this function's reference; the builder holds its own to a table it has taken.
        hb_blob_destroy(blob);
        return added;
    };
    bool complete = true;
    // Stops asking for tables after the first one that is missing.
    for (const char* tag : kRequired) complete = complete && add(tag);
    if (complete)
        for (const char* tag : kOptional) add(tag);
    hb_face_t* face = nullptr;
    if (complete) {
        // Asking the builder for its blob puts the tables together into a font file. A fresh face
        // is opened on that file, so that glyph counts, subsetting and embedding all work from the
        // same bytes.
        hb_blob_t* file = hb_face_reference_blob(builder);
        if (hb_blob_get_length(file) > 0) face = hb_face_create(file, 0);
        hb_blob_destroy(file);
    }
    hb_face_destroy(builder);
    // A face without glyphs counts as unreadable, and its text is then drawn as Type 3 glyphs.
    if (face && hb_face_get_glyph_count(face) == 0) {
        hb_face_destroy(face);
        face = nullptr;
    }
    return face ? HbFace(face, hb_face_destroy) : HbFace();
}

QByteArray blobBytes(hb_blob_t* blob) {
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    // Copies the bytes, so the result outlives the blob. The caller's reference is used up here:
    // pass one obtained for this call.
    QByteArray bytes(data, static_cast<qsizetype>(length));
    hb_blob_destroy(blob);
    return bytes;
}

/// The font file with only `glyphs` (and .notdef), each at its own glyph id, so that the codes
/// of the content streams stay the shaping's glyph ids; empty when HarfBuzz fails.
QByteArray subsetFont(hb_face_t* face, const std::vector<quint32>& glyphs) {
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input) return {};
    hb_set_t* set = hb_subset_input_glyph_set(input);
    // Glyph 0 is what glyphCode() falls back to for ids out of range, and a TrueType font needs it
    // in any case.
    hb_set_add(set, 0);
    for (const quint32 g : glyphs) hb_set_add(set, g);
    // Pages are written before their fonts are cut down, so glyph ids already in content streams
    // could not be renumbered. Keeping the ids makes the subset fit them.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
    hb_face_t* subset = hb_subset_or_fail(face, input);
    hb_subset_input_destroy(input);
    if (!subset) return {};
    QByteArray bytes = blobBytes(hb_face_reference_blob(subset));
    hb_face_destroy(subset);
    return bytes;
}

/// What a font descriptor tells of a TrueType font, in a thousandth of an em.
struct FontFacts {
    std::string name;  // PostScript name
    QRectF box;        // y up
    double capHeight = 0, italicAngle = 0;
    int weight = 400;
    bool fixedPitch = false, italic = false;
};

/// A name as a PDF name may hold it: printable ASCII without delimiters.
std::string pdfNameText(QStringView text) {
    std::string name;
    // Spaces go as well, since a space ends a PDF name: "My Font (2)" becomes "MyFont2".
    for (const QChar c : text)
        if (c.unicode() > 32 && c.unicode() < 127 && !QStringView(u"()<>[]{}/%#").contains(c))
            name += static_cast<char>(c.unicode());
    return name;
}

/// The PostScript name (name id 6) of a name table; empty when it has none.
QString postScriptName(const QByteArray& table) {
    // The header holds the number of records and where the strings start; the records of 12 bytes
    // follow from byte 6. An empty table reads as zero records.
    const int count = be16(table, 2), strings = be16(table, 4);
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 6 + i * 12;
        const int platform = be16(table, record), nameId = be16(table, record + 6);
        const int length = be16(table, record + 8), at = strings + be16(table, record + 10);
        // Skips other names and any string that would reach beyond the table; the bytes read below
        // are then inside it.
        if (nameId != 6 || at + length > table.size()) continue;
        QString text;
        // Platforms 0 and 3 store two bytes a character, high byte first; platform 1 stores one,
        // read as Latin-1, which agrees with it for the ASCII that pdfNameText keeps.
        if (platform == 3 || platform == 0) {
            for (int k = 0; k + 1 < length; k += 2) text += QChar(be16(table, at + k));
        } else if (platform == 1) {
            text = QString::fromLatin1(table.constData() + at, length);
        }
        // The first record with a text wins; empty ones are passed over.
        if (!text.isEmpty()) return text;
    }
    return {};
}

FontFacts fontFacts(const QRawFont& raw) {
    FontFacts facts;
    const QByteArray head = raw.fontTable("head"), os2 = raw.fontTable("OS/2"),
                     post = raw.fontTable("post");
    // Font files measure in their own units an em. With 2048 units the scale is about 0.488, so a
    // value of 1024 becomes 500. A missing value counts as 1000, which leaves numbers as they are.
    const double unitsPerEm = be16(head, 18) > 0 ? be16(head, 18) : 1000;
    const double scale = 1000 / unitsPerEm;
    const double left = beS16(head, 36) * scale, bottom = beS16(head, 38) * scale;
    // The rectangle's top is the lowest y and its bottom the highest, since y grows upwards here;
    // the font descriptor writes them in this order.
    facts.box =
        QRectF(left, bottom, beS16(head, 40) * scale - left, beS16(head, 42) * scale - bottom);
    // The angle is a signed number with 16 bits behind the point: 0xFFF40000 is -12 degrees.
    facts.italicAngle = static_cast<qint32>(be32(post, 4)) / 65536.0;
    facts.fixedPitch = be32(post, 12) != 0;
    // Any of three signs will do: the italic or oblique bit of OS/2, the italic bit of head, or an
    // angle in post. Fonts do not set all of them reliably.
    facts.italic =
        (be16(os2, 62) & 0x201) != 0 || (be16(head, 44) & 2) != 0 || facts.italicAngle != 0;
    facts.weight = os2.size() >= 6 && be16(os2, 4) > 0 ? be16(os2, 4) : 400;
    // OS/2 has this field from version 2 on, so both the version and the length are checked. With
    // 0 the descriptor uses the ascent instead.
    facts.capHeight = os2.size() >= 90 && be16(os2, 0) >= 2 ? beS16(os2, 88) * scale : 0;
    facts.name = pdfNameText(postScriptName(raw.fontTable("name")));
    // A descriptor needs some name: first family and style, then a fixed word when nothing
    // printable is left of them.
    if (facts.name.empty())
        facts.name = pdfNameText(raw.familyName() + QLatin1Char('-') + raw.styleName());
    if (facts.name.empty()) facts.name = "Font";
    return facts;
}

/// Qt slants the outlines of an italic text whose face has no italic: the shear (x grows by it
/// times the height) that turns the font file's outline of a glyph into Qt's, 0 when there is
/// none; NaN when the two outlines are not one shape.
double syntheticSlant(const QRawFont& em, const HbFace& face) {
    // Opened from the bare file, so it has the outlines without the slant Qt adds. The letter H of
    // both fonts is compared point by point.
    const QRawFont plain(blobBytes(hb_face_reference_blob(face.get())), em.pixelSize());
    const QList<quint32> glyphs = em.glyphIndexesForString(QStringLiteral("H"));
    if (!plain.isValid() || glyphs.size() != 1) return std::nan("");
    const QPainterPath slanted = em.pathForGlyph(glyphs.front()),
                       upright = plain.pathForGlyph(glyphs.front());
    if (slanted.elementCount() != upright.elementCount() || slanted.isEmpty()) return std::nan("");
    double moved = 0, height = 0;
    for (int i = 0; i < slanted.elementCount(); ++i) {
        const QPainterPath::Element a = slanted.elementAt(i), b = upright.elementAt(i);
        // A slant moves points sideways only. A height that differs by more than one thousandth of
        // an em means the outlines differ in some other way.
        if (std::abs(a.y - b.y) > 1) return std::nan("");
        // Least squares fit of sideways shift against height, where the height is -b.y because
        // Qt's y grows downwards. If each point moves by a fifth of its height, moved / height
        // gives 0.2.
        moved += (a.x - b.x) * -b.y;
        height += b.y * b.y;
    }
    const double slant = height > 0 ? moved / height : 0;
    // Shears below half a percent are taken for rounding noise and count as upright.
    return std::abs(slant) < 0.005 ? 0 : slant;
}

}  // namespace

// ---- The writer

struct PdfWriter::Impl {
    // Not owned: it must stay open until the last flush.
    QIODevice* device;
    std::string out;     // bytes not yet handed to the device
    qint64 flushed = 0;  // bytes handed to the device
    bool failed = false;
    bool grey = false;               // every colour as its shade of grey
    std::vector<qint64> offsets{0};  // by object number; 0 is the free head
    Deflater deflater;
    std::string content;  // the page being written
    QSizeF paper;         // points
    std::vector<int> pageObjects;
    static constexpr qsizetype kMinSymbolPoints = 4;
    static constexpr size_t kMaxPolylinesSeen = 200000;
    static constexpr size_t kMaxStoredCoordinates = 4000000;  // 16 MB
    // All are 0 until begin() reserves them.
    int catalogObject = 0, pagesObject = 0, resourcesObject = 0, infoObject = 0;
    std::string xobjectNames;  // "/Im1 5 0 R" ... for the shared resources

    // Graphics state of the page being written, so that unchanged settings are not repeated.
    QRgb strokeRgb = 0, fillRgb = 0;
    // Flags are needed because any colour value is a valid one. The line width does without: -1 is
    // never a width that figures are stroked with.
    bool strokeKnown = false, fillKnown = false;
    std::vector<QRgb> colorRgb;  ///< the page's colours, by index
    std::vector<int> colorAlpha;
    double lineWidth = -1;
    bool placing = false;  // in a row of symbol placements (see place())
    qint32 placedX = 0, placedY = 0;

    // Pictures by QImage::cacheKey, symbols by shape.
    std::unordered_map<qint64, int> pictures;                   // -> number in /ImN
    std::unordered_map<SymbolKey, int, SymbolKeyHash> symbols;  // -> number in /HN
    // Polylines by shape: hundredths of a twip from their first point, pen and colour.
    struct PolylineSymbol {
        std::vector<qint32> coordinates;
        qint32 penWidth = 0;
        QRgb color = 0;
        int number = 0;  // in /PN
    };
    std::unordered_multimap<quint64, PolylineSymbol> polylineSymbols;
    // The key alone matters; the stored bool is not read.
    std::unordered_map<quint64, bool> polylinesSeen;  // shapes met once, by hash
    size_t storedCoordinates = 0;
    int polylineSymbolCount = 0;
    std::vector<qint32> scratch;

    // ---- Fonts
    struct Glyph {
        // Set for Type 3 glyphs; a TrueType glyph has its outline in the font file and leaves this
        // and box unused.
        int procObject = 0;
        double width = 0;  // 1000 units a em
        QRectF box;        // glyph space, y up
        QString unicode;
        bool used = false;
    };
    // A TrueType font is one font for its face, its codes the glyph ids; a face without
    // TrueType outlines goes into Type 3 fonts of 256 codes at most.
    struct PdfFont {
        int face = 0;
        int object = 0;
        bool trueType = false;
        std::vector<Glyph> glyphs;  // by code
    };
    struct Face {
        QRawFont em;        // at 1000 pixels: outlines and advances in glyph space units
        int openFont = -1;  // the font new glyphs go into
        double ascent = 0, descent = 0;
        HbFace trueType;   // the font file; null for Type 3
        double slant = 0;  // Qt's synthetic oblique
        FontFacts facts;
    };
    std::vector<Face> faces;
    QHash<QString, int> faceByName;
    std::vector<PdfFont> fonts;
    // The low 16 bits are the code in the content stream and the upper ones the index in fonts;
    // glyphOf() takes them apart again.
    std::unordered_map<quint64, quint32> glyphCodes;  // face << 32 | glyph -> font << 16 | code

    // A surface font's Qt font and metrics, kept for the job.
    struct TextFont {
        SurfaceFont surface;
        QFont font;
        double ascent = 0, descent = 0, underlinePos = 0, lineWidth = 0;
        std::unique_ptr<QFontMetricsF> metrics;
    };
    // Held by pointer, so that the reference textFont() returns stays valid when the list grows.
    std::vector<std::unique_ptr<TextFont>> textFonts;
    int lastTextFont = -1;

    // A text shaped once: runs of glyphs of one PDF font each.
    struct ShapedGlyph {
        quint16 code = 0;
        float x = 0, y = 0;  // from the text's origin on its baseline, twips
    };
    struct ShapedRun {
        int font = 0;
        double size = 0;
        std::vector<ShapedGlyph> glyphs;
    };
    struct Shaped {
        std::vector<ShapedRun> runs;
        double advance = 0;
    };
    // The number in the key is an index in textFonts, which keeps its entries for the whole job,
    // so the index goes on meaning the same font.
    QHash<QPair<int, QString>, std::shared_ptr<const Shaped>> shapedTexts;
    static constexpr int kMaxShapedTexts = 4096;  // labels repeat captions, not their data
    static constexpr qsizetype kMaxMappedText =
        256;  // longer texts are neither cached nor mapped per character

    explicit Impl(QIODevice* d) : device(d) {}

    // ---- Output

    qint64 offset() const { return flushed + static_cast<qint64>(out.size()); }

    bool flush() {
        // After a failed write nothing more is sent, and each later call reports the failure
        // again.
        if (out.empty() || failed) return !failed;
        const auto size = static_cast<qint64>(out.size());
        if (device->write(out.data(), size) != size) failed = true;
        flushed += size;
        out.clear();
        return !failed;
    }
    void flushIfLarge() {
        // Sends the bytes on from 1 MiB up. The result can be ignored here, as failed keeps it for
        // the next flush().
        if (out.size() >= (1u << 20)) flush();
    }

    int reserveObject() {
        // Hands out a number before the object exists, so that others can refer to it. Slot 0 is
        // taken from the start, so the index is the object number; -1 stands until startObject()
        // fills it in.
        offsets.push_back(-1);
        return static_cast<int>(offsets.size()) - 1;
    }
    void startObject(int number) {
        // Noted before a byte of the object is written: the cross-reference table must point at
        // its number.
        offsets[static_cast<size_t>(number)] = offset();
        appendInt(out, number);
        out += " 0 obj\n";
    }
    void endObject() {
        out += "\nendobj\n";
        flushIfLarge();
    }
    /// A stream object; `dictionary` holds the entries besides /Length and /Filter.
    void writeStream(int number, std::string_view dictionary, const std::string& data,
                     bool compress) {
        // Writes a complete object into out, so no other object may be open. Callers write the
        // streams they depend on first and start their own object afterwards.
        const std::string* bytes = &data;
        if (compress) {
            const std::string& packed = deflater.deflate(data.data(), data.size());
            // An empty result for data that is not empty means that compression failed: the bytes
            // then go out as they are, without the /Filter entry.
            if (!packed.empty() || data.empty())
                bytes = &packed;
            else
                compress = false;
        }
        startObject(number);
        out += "<<";
        out += dictionary;
        out += " /Length ";
        appendInt(out, static_cast<long long>(bytes->size()));
        if (compress) out += " /Filter /FlateDecode";
        out += " >>\nstream\n";
        out += *bytes;
        out += "\nendstream";
        endObject();
    }

    // ---- Graphics state

    void resetState() {
        // Each page's stream starts with the viewer's default state, so nothing set on the page
        // before may be taken as known.
        strokeKnown = fillKnown = false;
        lineWidth = -1;
    }
    void setStroke(const QColor& color) { setStroke(color, color.rgb()); }
    // Takes the RGB value ready-made, since addPage has it for the colours of the page. The colour
    // is written only when it differs from the last one set.
    void setStroke(const QColor& color, QRgb rgb) {
        if (strokeKnown && strokeRgb == rgb) return;
        strokeRgb = rgb;
        strokeKnown = true;
        appendColor(content, color, "RG", grey);
    }
    void setFill(const QColor& color) { setFill(color, color.rgb()); }
    void setFill(const QColor& color, QRgb rgb) {
        if (fillKnown && fillRgb == rgb) return;
        fillRgb = rgb;
        fillKnown = true;
        appendColor(content, color, "rg", grey);
    }
    void setLineWidth(double width) {
        if (width == lineWidth) return;
        lineWidth = width;
        Ops{content}.n(width).op("w");
    }

    // ---- Pages

    bool begin(QSizeF paperTwips) {
        // A point is 20 twips: letter paper of 12240 x 15840 twips becomes 612 x 792 points.
        paper = paperTwips / 20.0;
        // The second line is a comment of bytes above 127, which tells programs that the file is
        // binary.
        out += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
        // These become objects 1 to 4. Pages name their parent and the resources by number, though
        // both are written in finish(), when their contents are known.
        catalogObject = reserveObject();
        pagesObject = reserveObject();
        resourcesObject = reserveObject();
        infoObject = reserveObject();
        return flush();
    }

    bool addPage(const Page& page) {
        if (failed) return false;
        content.clear();
        resetState();
        Ops o{content};
        // Lets the operations use twips with y downwards: the matrix divides by 20 and flips y. On
        // letter paper the point (1440, 1440) lands at 72, 792 - 72 = 720.
        o.s += ".05 0 0 -.05 0 ";
        appendPdfNumber(content, paper.height(), 4);
        o.s += " cm\n";
        // Square caps, miter joins and a miter limit of 2, set once for the page. The margin in
        // writePolylineSymbol counts on these settings.
        o.op("2 J 0 j 2 M");
        placing = false;
        // Each colour's value and alpha once a page: figures ask for them thousands of times.
        colorRgb.clear();
        colorAlpha.clear();
        for (const QColor& c : page.colors) {
            colorRgb.push_back(c.rgb());
            colorAlpha.push_back(c.alpha());
        }
        // visit picks a draw overload for each kind of operation, so a new kind does not compile
        // until it has one.
        for (const PageOp& op : page.ops)
            std::visit([&](const auto& item) { draw(page, item); }, op);
        // A page may end in a row of placements, whose saved state must be restored before the
        // stream closes.
        endPlacing();

        const int contentObject = reserveObject();
        // Pictures and symbols met while drawing have gone to out as objects of their own; the
        // page's content was gathered apart and follows them here.
        writeStream(contentObject, "", content, true);
        const int pageObject = reserveObject();
        startObject(pageObject);
        out += "<< /Type /Page /Parent ";
        appendInt(out, pagesObject);
        out += " 0 R /MediaBox [0 0 ";
        appendPdfNumber(out, paper.width(), 4);
        out += ' ';
        appendPdfNumber(out, paper.height(), 4);
        out += "] /Resources ";
        appendInt(out, resourcesObject);
        out += " 0 R /Contents ";
        appendInt(out, contentObject);
        out += " 0 R >>";
        endObject();
        pageObjects.push_back(pageObject);
        // clear() would keep the room of the largest page for the rest of the job, so beyond 8 MiB
        // the string is replaced.
        if (content.capacity() > (8u << 20))
            std::string().swap(content);  // a huge page's room goes back
        return flush();
    }

    // ---- Figures, polylines, paths

    void draw(const Page& page, const FigureOp& op) {
        // Alpha only decides whether something is painted: 0 leaves it out, and any other value is
        // written as the plain colour.
        const bool stroked = op.penWidth > 0 && colorAlpha[op.penColor] > 0;
        const bool filled = op.brush == BrushStyle::Solid && op.figure != Figure::Line &&
                            colorAlpha[op.brushColor] > 0;
        if (!stroked && !filled) return;
        Ops o{content};
        // Corners may come in any order, so the box is put in order here. A line uses its end
        // points as given.
        const double left = std::min(op.x1, op.x2), top = std::min(op.y1, op.y2);
        const double width = std::abs(op.x2 - op.x1), height = std::abs(op.y2 - op.y1);
        // Ellipses are tried as symbols first; the inline case below takes over when the symbol
        // limit is reached.
        if (op.figure == Figure::Ellipse &&
            placeSymbol(page, op, left, top, width, height, stroked, filled))
            return;
        // Must come before the settings: colours and widths set inside a row of placements would
        // be undone by its "Q", while the remembered state still held them.
        endPlacing();
        if (stroked) {
            setStroke(page.color(op.penColor), colorRgb[op.penColor]);
            setLineWidth(op.penWidth);
        }
        if (filled) setFill(page.color(op.brushColor), colorRgb[op.brushColor]);
        switch (op.figure) {
            case Figure::Line:
                o.n(op.x1).n(op.y1).op("m").n(op.x2).n(op.y2).op("l");
                break;
            case Figure::Rectangle:
                o.n(left).n(top).n(width).n(height).op("re");
                break;
            case Figure::Ellipse:
                appendEllipse(content, left, top, width, height);
                break;
        }
        // "B" fills and strokes, "S" strokes and "f" fills; the case of neither returned above.
        o.op(stroked && filled ? "B" : stroked ? "S" : "f");
    }

    /// Draws an ellipse as a placed symbol; false when it must be drawn inline.
    bool placeSymbol(const Page& page, const FigureOp& op, double left, double top, double width,
                     double height, bool stroked, bool filled) {
        SymbolKey key;
        key.width = hundredths(width);
        key.height = hundredths(height);
        // Settings that do not show are stored as 0, so that ellipses differing only in an unused
        // pen or brush share one symbol.
        key.penWidth = stroked ? hundredths(op.penWidth) : 0;
        key.pen = stroked ? colorRgb[op.penColor] : 0;
        key.brush = filled ? colorRgb[op.brushColor] : 0;
        key.stroked = stroked;
        key.filled = filled;
        auto it = symbols.find(key);
        if (it == symbols.end()) {
            // At the limit, known shapes are still found and placed; only new ones are refused and
            // drawn inline.
            if (static_cast<int>(symbols.size()) >= kMaxSymbols) return false;
            it = symbols.emplace(key, static_cast<int>(symbols.size()) + 1).first;
            // Goes into out as an object of its own, so it does not disturb the page content being
            // built.
            writeSymbol(it->second, key);
        }
        place('H', it->second, hundredths(left), hundredths(top));
        return true;
    }

    /// Places a symbol with its origin at x, y (hundredths of a twip). Placements in a row share
    /// one saved state and move by the difference, which is short and compresses well.
    void place(char kind, int number, qint32 x, qint32 y) {
        // Written into one buffer and appended once: a page places thousands of symbols.
        char text[96];
        char* p = text;
        const auto put = [&p](const char* literal, size_t length) {
            std::memcpy(p, literal, length);
            p += length;
        };
        const auto hundredths = [&p](qint32 v) {
            p = putScaled<2>(p, v);
            *p++ = ' ';
        };
        // The first placement saves the state and moves to x, y. A further "cm" works on top of
        // the last one, so it takes the distance from there: symbol 1 at (100, 50) and (130, 50)
        // gives "q 1 0 0 1 100 50 cm /H1 Do", then "1 0 0 1 30 0 cm /H1 Do".
        if (!placing) {
            put("q 1 0 0 1 ", 10);
            hundredths(x);
            hundredths(y);
            placing = true;
        } else {
            put("1 0 0 1 ", 8);
            hundredths(x - placedX);
            hundredths(y - placedY);
        }
        // Kept in whole hundredths, so the differences add up exactly however long the row gets.
        placedX = x;
        placedY = y;
        put("cm /", 4);
        *p++ = kind;
        p = putInt(p, number);
        put(" Do\n", 4);
        content.append(text, static_cast<size_t>(p - text));
    }
    /// Ends a row of placements: back to the page's own coordinates and state.
    void endPlacing() {
        // Callers need not know whether a row is open. The colours and width remembered stay
        // right, because nothing changes them between "q" and "Q" outside the symbols, and a form
        // restores its own changes.
        if (!placing) return;
        content += "Q\n";
        placing = false;
    }

    void writeSymbol(int number, const SymbolKey& key) {
        // Drawn from the rounded key and not from the figure at hand, so the symbol is the same
        // for each figure that shares the key.
        const double width = key.width / 100.0, height = key.height / 100.0,
                     pen = key.penWidth / 100.0;
        std::string form;
        if (key.stroked) {
            appendColor(form, QColor(key.pen), "RG", grey);
            appendPdfNumber(form, pen);
            form += " w\n";
        }
        if (key.filled) appendColor(form, QColor(key.brush), "rg", grey);
        appendEllipse(form, 0, 0, width, height);
        form += key.stroked && key.filled ? "B" : key.stroked ? "S" : "f";
        // The pen reaches half its width beyond the outline, so a whole width on each side is
        // ample. Anything outside the /BBox would be cut off.
        const double margin = pen;  // room for the pen outside the ellipse
        std::string dictionary = " /Type /XObject /Subtype /Form /BBox [";
        Ops{dictionary}.n(-margin).n(-margin).n(width + margin);
        appendPdfNumber(dictionary, height + margin);
        dictionary += "] /Resources << >>";
        const int object = reserveObject();
        // Streams of up to 200 bytes are stored plainly.
        writeStream(object, dictionary, form, form.size() > 200);
        addXObject("H", number, object);
    }

    void addXObject(const char* prefix, int number, int object) {
        // Names collect here for the one resource dictionary all pages share, so an object written
        // for one page can be used on each later one.
        xobjectNames += " /";
        xobjectNames += prefix;
        appendInt(xobjectNames, number);
        xobjectNames += ' ';
        appendInt(xobjectNames, object);
        xobjectNames += " 0 R";
    }

    void draw(const Page& page, const PolylineOp& op) {
        const QPolygonF& points = page.points(op);
        // A line needs two points; an empty polyline from an unreadable point text ends here as
        // well.
        if (points.size() < 2 || colorAlpha[op.color] == 0) return;
        // Tried before anything is written to the page, since a refusal must leave the content
        // untouched for the inline drawing below.
        if (points.size() >= kMinSymbolPoints && placePolylineSymbol(page, op, points)) return;
        endPlacing();
        setStroke(page.color(op.color), colorRgb[op.color]);
        setLineWidth(op.penWidth);
        Ops o{content};
        o.n(points[0].x()).n(points[0].y()).op("m");
        for (qsizetype i = 1; i < points.size(); ++i) o.n(points[i].x()).n(points[i].y()).op("l");
        o.op("S");
    }

    /// Arcs and contours of part drawings repeat at many places: a polyline met a second time
    /// becomes a Form XObject placed at its first point. False when it is drawn inline.
    bool placePolylineSymbol(const Page& page, const PolylineOp& op, const QPolygonF& points) {
        const qint32 x0 = hundredths(points[0].x()), y0 = hundredths(points[0].y());
        // Holds the shape as x, y pairs from its first point. writePolylineSymbol reads it from
        // here, so it must not change in between.
        scratch.clear();
        quint64 hash = 1469598103934665603ull;
        auto mix = [&hash](quint64 v) { hash = (hash ^ v) * 1099511628211ull; };
        const qint32 pen = hundredths(op.penWidth);
        const QRgb color = colorRgb[op.color];
        mix(static_cast<quint32>(pen));
        mix(color);
        for (const QPointF& p : points) {
            // The difference of rounded positions, not a rounded difference: adding x0 again gives
            // each point's own rounded position, so a placed symbol matches the separately rounded
            // points.
            const qint32 dx = hundredths(p.x()) - x0, dy = hundredths(p.y()) - y0;
            scratch.push_back(dx);
            scratch.push_back(dy);
            // Both differences go into one 64-bit value. The step through quint32 keeps the sign
            // bits of a negative dy out of the upper half.
            mix((static_cast<quint64>(static_cast<quint32>(dx)) << 32) | static_cast<quint32>(dy));
        }
        int number = 0;
        const auto range = polylineSymbols.equal_range(hash);
        // Different shapes may share a hash, so pen, colour and all coordinates are compared
        // before a symbol is reused.
        for (auto it = range.first; it != range.second; ++it)
            if (it->second.penWidth == pen && it->second.color == color &&
                it->second.coordinates == scratch) {
                number = it->second.number;
                break;
            }
        if (number == 0) {
            // emplace succeeds for a hash not met before, and that first meeting is drawn inline.
            // Should two shapes share a hash, the second becomes a symbol one meeting early, which
            // does no harm.
            if (polylinesSeen.emplace(hash, true).second) {
                // Bounds the memory; shapes met before then count as new and need two more
                // meetings to become symbols.
                if (polylinesSeen.size() > kMaxPolylinesSeen) polylinesSeen.clear();
                return false;  // met once: drawn inline
            }
            // Forgetting symbols keeps memory bounded; those written stay usable in the file.
            if (storedCoordinates + scratch.size() > kMaxStoredCoordinates) {
                polylineSymbols.clear();
                storedCoordinates = 0;
            }
            // Counted on its own, not taken from the map's size: the map may have been emptied,
            // and a number used twice would give two objects one name.
            number = ++polylineSymbolCount;
            writePolylineSymbol(number, pen, color);
            PolylineSymbol symbol{scratch, pen, color, number};
            storedCoordinates += scratch.size();
            polylineSymbols.emplace(hash, std::move(symbol));
        }
        place('P', number, x0, y0);
        return true;
    }

    void writePolylineSymbol(int number, qint32 pen, QRgb color) {
        std::string form;
        appendColor(form, QColor(color), "RG", grey);
        appendPdfHundredths(form, pen);
        form += " w\n";
        // The box can start at 0, 0 because the first point lies there by construction.
        qint32 left = 0, top = 0, right = 0, bottom = 0;
        for (size_t i = 0; i < scratch.size(); i += 2) {
            left = std::min(left, scratch[i]);
            right = std::max(right, scratch[i]);
            top = std::min(top, scratch[i + 1]);
            bottom = std::max(bottom, scratch[i + 1]);
            appendPdfHundredths(form, scratch[i]);
            form += ' ';
            appendPdfHundredths(form, scratch[i + 1]);
            // The first pair opens the line and the others extend it.
            form += i == 0 ? " m\n" : " l\n";
        }
        form += 'S';
        // Room for the pen, its square caps and miter joins (limit 2) around the points.
        const double margin = pen / 100.0 * 2 + 1;
        std::string dictionary = " /Type /XObject /Subtype /Form /BBox [";
        // A pen of 15 twips gives a margin of 31 on each side of the points.
        Ops{dictionary}.n(left / 100.0 - margin).n(top / 100.0 - margin).n(right / 100.0 + margin);
        appendPdfNumber(dictionary, bottom / 100.0 + margin);
        dictionary += "] /Resources << >>";
        const int object = reserveObject();
        writeStream(object, dictionary, form, form.size() > 200);
        addXObject("P", number, object);
    }

    void draw(const Page& page, const PathOp& op) {
        const QPainterPath& path = page.path(op);
        if (path.isEmpty() || page.color(op.color).alpha() == 0) return;
        endPlacing();
        setFill(page.color(op.color));
        appendPath(content, path);
        // Qt's winding rule is "f" in PDF and its odd-even rule "f*"; with the wrong one, holes
        // would fill or vanish.
        Ops{content}.op(path.fillRule() == Qt::WindingFill ? "f" : "f*");
    }

    // ---- Pictures

    void draw(const Page& page, const PictureOp& op) {
        const std::shared_ptr<const QImage>& picture = page.picture(op);
        if (!picture || picture->isNull() || op.width == 0 || op.height == 0) return;
        endPlacing();
        // The key stays the same for copies that share their pixels, so a picture used on many
        // pages is written once and then named by its number.
        auto it = pictures.find(picture->cacheKey());
        if (it == pictures.end())
            it = pictures.emplace(picture->cacheKey(), writePicture(*picture)).first;
        Ops o{content};
        o.s += "q ";
        // PDF draws an image into a unit square with its top at 1. As the page counts y downwards,
        // the height is negative and the origin the lower edge: with top 100 and height 200, 0
        // maps to 300 and 1 to 100.
        o.n(op.width).n(0).n(0).n(-op.height).n(op.left).n(op.top + op.height).s += "cm /Im";
        appendInt(content, it->second);
        content += " Do Q\n";
    }

    /// Whether 1-bit pixels have runs of eight or more worth deflating: a 2D symbol drawn a pixel
    /// a module has hardly any (deflate saves 7 % of its bytes and was most of the writer's time
    /// for labels of PDF417 sets), a picture or a symbol drawn in dots has many.
    static bool hasRuns(const std::string& bits) {
        size_t runs = 0;
        // Counts bytes whose eight pixels are alike. One such byte in eight is enough: in 800
        // bytes it takes 100.
        for (const char c : bits) runs += c == '\0' || c == '\xff';
        return runs * 8 >= bits.size();
    }

    int writePicture(const QImage& picture) {
        // The picture is entered in the map only after this returns, so the size plus one is its
        // number.
        const int number = static_cast<int>(pictures.size()) + 1;
        const int object = reserveObject();
        std::string dictionary = " /Type /XObject /Subtype /Image /Width ";
        appendInt(dictionary, picture.width());
        dictionary += " /Height ";
        appendInt(dictionary, picture.height());
        std::string data;
        // MonoLSB keeps the leftmost pixel in the lowest bit, while PDF expects it in the highest;
        // the conversion turns the bits round.
        if (picture.format() == QImage::Format_Mono || picture.format() == QImage::Format_MonoLSB) {
            // Barcode modules: one bit a pixel through the picture's two colours, never smoothed.
            const QImage mono = picture.format() == QImage::Format_Mono
                                    ? picture
                                    : picture.convertToFormat(QImage::Format_Mono);
            QList<QRgb> table = mono.colorTable();
            // The palette written below has two entries whatever the image brings: missing ones
            // become black for index 0 and white for index 1.
            while (table.size() < 2)
                table.push_back(table.isEmpty() ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
            // The alpha is carried over, since the search for a transparent colour below still
            // needs it.
            if (grey)
                for (QRgb& c : table) c = qRgba(qGray(c), qGray(c), qGray(c), qAlpha(c));
            dictionary += " /ColorSpace [/Indexed /DeviceRGB 1 <";
            for (int i = 0; i < 2; ++i) {
                appendHexByte(dictionary, static_cast<unsigned>(qRed(table[i])));
                appendHexByte(dictionary, static_cast<unsigned>(qGreen(table[i])));
                appendHexByte(dictionary, static_cast<unsigned>(qBlue(table[i])));
            }
            dictionary += ">] /BitsPerComponent 1";
            for (int i = 0; i < 2; ++i)
                if (qAlpha(table[i]) < 128) {
                    // Pixels of this index are left unpainted. A range covers one run of indexes,
                    // so the first entry with alpha below 128 is used and the search ends.
                    dictionary += " /Mask [";
                    appendInt(dictionary, i);
                    dictionary += ' ';
                    appendInt(dictionary, i);
                    dictionary += ']';
                    break;
                }
            // Rows are padded to whole bytes in PDF but to four bytes in a QImage, so just the
            // used bytes of each line are copied: 21 pixels take 3 bytes, not 4.
            const size_t rowBytes = static_cast<size_t>((mono.width() + 7) / 8);
            data.reserve(rowBytes * static_cast<size_t>(mono.height()));
            for (int y = 0; y < mono.height(); ++y)
                data.append(reinterpret_cast<const char*>(mono.constScanLine(y)), rowBytes);
            writeStream(object, dictionary, data, hasRuns(data));
            addXObject("Im", number, object);
            return number;
        } else {
            // Grey goes through the one-channel format first; the second conversion spreads it
            // over three equal channels, so the rest is the same for both cases.
            const QImage rgb = (grey ? picture.convertToFormat(QImage::Format_Grayscale8) : picture)
                                   .convertToFormat(QImage::Format_RGB888);
            const size_t rowBytes = static_cast<size_t>(rgb.width()) * 3;
            // Lines are copied one by one here too, because of the padding at the end of each.
            data.reserve(rowBytes * static_cast<size_t>(rgb.height()));
            for (int y = 0; y < rgb.height(); ++y)
                data.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rowBytes);
            dictionary += " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Interpolate true";
            if (picture.hasAlphaChannel()) {
                const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
                std::string alpha;
                alpha.reserve(static_cast<size_t>(argb.width()) *
                              static_cast<size_t>(argb.height()));
                // Many pictures have an alpha channel that is 255 throughout; these get no mask.
                bool translucent = false;
                for (int y = 0; y < argb.height(); ++y) {
                    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
                    for (int x = 0; x < argb.width(); ++x) {
                        const int a = qAlpha(line[x]);
                        translucent |= a != 255;
                        alpha += static_cast<char>(a);
                    }
                }
                if (translucent) {
                    // The mask is an image of its own, written completely before the picture's
                    // object starts. The picture's dictionary then refers to it.
                    const int mask = reserveObject();
                    std::string maskDictionary = " /Type /XObject /Subtype /Image /Width ";
                    appendInt(maskDictionary, argb.width());
                    maskDictionary += " /Height ";
                    appendInt(maskDictionary, argb.height());
                    maskDictionary +=
                        " /ColorSpace /DeviceGray /BitsPerComponent 8 /Interpolate true";
                    writeStream(mask, maskDictionary, alpha, true);
                    dictionary += " /SMask ";
                    appendInt(dictionary, mask);
                    dictionary += " 0 R";
                }
            }
        }
        writeStream(object, dictionary, data, true);
        addXObject("Im", number, object);
        return number;
    }

    // ---- Texts

    TextFont& textFont(const SurfaceFont& surface) {
        // Texts come in runs of one font, so the last hit is tried before the search. Each way out
        // leaves lastTextFont at the font returned, which draw() uses as the key for shape().
        if (lastTextFont >= 0 && textFonts[static_cast<size_t>(lastTextFont)]->surface == surface)
            return *textFonts[static_cast<size_t>(lastTextFont)];
        for (size_t i = 0; i < textFonts.size(); ++i)
            if (textFonts[i]->surface == surface) {
                lastTextFont = static_cast<int>(i);
                return *textFonts[i];
            }
        auto f = std::make_unique<TextFont>();
        f->surface = surface;
        f->font = twipsFont(surface);
        // Building fonts and metrics is costly, so they are kept, and the figures each text needs
        // are read out once.
        f->metrics = std::make_unique<QFontMetricsF>(f->font);
        f->ascent = f->metrics->ascent();
        f->descent = f->metrics->descent();
        f->underlinePos = f->metrics->underlinePos();
        f->lineWidth = f->metrics->lineWidth();
        textFonts.push_back(std::move(f));
        lastTextFont = static_cast<int>(textFonts.size()) - 1;
        return *textFonts.back();
    }

    int faceOf(const QRawFont& raw) {
        // The size is left out of the key on purpose: a face is embedded once and used at each
        // size.
        const QString name = raw.familyName() + QLatin1Char('|') + raw.styleName() +
                             QLatin1Char('|') + QString::number(raw.weight()) + QLatin1Char('|') +
                             QString::number(int(raw.style()));
        const auto it = faceByName.constFind(name);
        if (it != faceByName.constEnd()) return *it;
        Face face;
        face.em = raw;
        // At 1000 pixels an em, Qt's outlines and advances are already in the thousandths of an em
        // that PDF uses for glyphs.
        face.em.setPixelSize(1000);
        face.ascent = face.em.ascent();
        face.descent = face.em.descent();
        face.trueType = trueTypeFace(raw);
        if (face.trueType) {
            face.facts = fontFacts(raw);
            // An italic style on a face whose file says nothing of italic means that Qt slants it.
            // The file has the upright outlines, so the shear must be found and put into the text
            // matrix.
            if (raw.style() != QFont::StyleNormal && !face.facts.italic) {
                face.slant = syntheticSlant(face.em, face.trueType);
                // True for NaN, which is not equal to itself.
                if (!(face.slant == face.slant)) face.trueType.reset();  // drawn from Qt's outlines
            }
        }
        // May move the faces already stored, so a Face reference must not be kept across a call of
        // this method.
        faces.push_back(std::move(face));
        const int index = static_cast<int>(faces.size()) - 1;
        faceByName.insert(name, index);
        return index;
    }

    /// The font and code of a glyph, writing its procedure when it is new.
    quint32 glyphCode(int faceIndex, quint32 glyph) {
        const quint64 key = (static_cast<quint64>(faceIndex) << 32) | glyph;
        const auto it = glyphCodes.find(key);
        if (it != glyphCodes.end()) return it->second;
        Face& face = faces[static_cast<size_t>(faceIndex)];
        if (face.trueType) {
            // One PDF font covers the whole face, as two-byte codes can name each glyph id.
            if (face.openFont < 0) {
                PdfFont font;
                font.face = faceIndex;
                font.object = reserveObject();
                font.trueType = true;
                fonts.push_back(std::move(font));
                face.openFont = static_cast<int>(fonts.size()) - 1;
            }
            // An id beyond the font's range shows glyph 0. The map entry below still uses the id
            // asked for, so the next request is answered at once.
            if (glyph >= hb_face_get_glyph_count(face.trueType.get())) glyph = 0;
            PdfFont& font = fonts[static_cast<size_t>(face.openFont)];
            // The list is indexed by glyph id, so it grows to the highest id seen; the entries
            // between are marked unused and left out of the file.
            if (font.glyphs.size() <= glyph) font.glyphs.resize(glyph + 1);
            Glyph& g = font.glyphs[glyph];
            if (!g.used) {
                g.used = true;
                const QList<QPointF> advances = face.em.advancesForGlyphIndexes(
                    QList<quint32>{glyph}, QRawFont::UseDesignMetrics);
                g.width = std::round((advances.isEmpty() ? 0.0 : advances.front().x()) * 100) / 100;
            }
            const quint32 code = (static_cast<quint32>(face.openFont) << 16) | glyph;
            glyphCodes.emplace(key, code);
            return code;
        }
        // Type 3 codes are one byte. With code 0 set aside, a font takes 255 glyphs and the next
        // one opens another font for the same face.
        if (face.openFont < 0 || fonts[static_cast<size_t>(face.openFont)].glyphs.size() >= 256) {
            PdfFont font;
            font.face = faceIndex;
            font.object = reserveObject();
            // Code 0 is never shown: text extractors such as poppler guess a Type 3 font's
            // scale from the first glyph's width, and half an em tells them the truth.
            Glyph guide;
            guide.width = 500;
            guide.procObject = reserveObject();
            writeStream(guide.procObject, "", "500 0 0 0 0 0 d1", false);
            font.glyphs.push_back(std::move(guide));
            fonts.push_back(std::move(font));
            face.openFont = static_cast<int>(fonts.size()) - 1;
        }
        PdfFont& font = fonts[static_cast<size_t>(face.openFont)];
        Glyph g;
        g.used = true;
        const QList<QPointF> advances =
            face.em.advancesForGlyphIndexes(QList<quint32>{glyph}, QRawFont::UseDesignMetrics);
        // Rounded as "d1" writes it below, so that draw() moves its pen by the same width the
        // glyph procedure states.
        g.width = std::round((advances.isEmpty() ? 0.0 : advances.front().x()) * 100) / 100;
        const QPainterPath outline = face.em.pathForGlyph(glyph);
        const QRectF bounds = outline.boundingRect();
        // Turns the box over: outline bounds from y = -700 to 0 become a box from 0 to 700. Its
        // top() is the lower edge, the order "d1" wants.
        g.box = QRectF(bounds.left(), -bounds.bottom(), bounds.width(), bounds.height());
        std::string proc;
        Ops o{proc};
        o.n(g.width)
            .n(0)
            .n(g.box.left())
            .n(g.box.top())
            .n(g.box.right())
            .n(g.box.bottom())
            .op("d1");
        // A blank glyph such as a space has no outline: its procedure is the width alone.
        if (!outline.isEmpty()) {
            appendPath(proc, outline, -1, 0);  // a thousandth of an em, as Type 1 fonts have it
            proc += 'f';                       // outlines are drawn with the non-zero rule
        }
        g.procObject = reserveObject();
        // The drawing is written now and the font's dictionary in finish(), so just the numbers
        // and widths stay in memory.
        writeStream(g.procObject, "", proc, true);
        font.glyphs.push_back(std::move(g));
        const quint32 code = (static_cast<quint32>(face.openFont) << 16) |
                             static_cast<quint32>(font.glyphs.size() - 1);
        glyphCodes.emplace(key, code);
        return code;
    }

    // The reference holds until the next glyphCode(), which may enlarge either list.
    Glyph& glyphOf(quint32 code) { return fonts[code >> 16].glyphs[code & 0xffff]; }

    std::shared_ptr<const Shaped> shape(int fontIndex, TextFont& tf, const QString& text) {
        // Neither position nor colour is in the key: positions are kept relative to the text's
        // origin, so a shaped text can be drawn anywhere.
        const QPair<int, QString> key(fontIndex, text);
        const auto cached = shapedTexts.constFind(key);
        if (cached != shapedTexts.constEnd()) return *cached;

        auto shaped = std::make_shared<Shaped>();
        QTextLayout layout(text, tf.font);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        // The line's advance is QFontMetricsF::horizontalAdvance's, trailing spaces included,
        // without shaping the text a second time.
        shaped->advance =
            line.isValid() ? line.horizontalAdvance() : tf.metrics->horizontalAdvance(text);
        if (line.isValid()) {
            // Glyph positions come from the layout's top; taking the baseline off makes them 0 for
            // ordinary glyphs and leaves raised or lowered ones their shift.
            const double baseline = line.y() + line.ascent();
            const QList<QGlyphRun> runs = layout.glyphRuns();
            // The plain case is one left-to-right run with as many glyphs as characters, all below
            // U+0590. Glyph i is then taken to stand for character i, and the costly lookups below
            // are not needed.
            qsizetype glyphTotal = 0;
            bool plain = true;
            for (const QGlyphRun& run : runs) {
                glyphTotal += run.glyphIndexes().size();
                plain &= !run.isRightToLeft();
            }
            for (const QChar c : text) plain &= c.unicode() < 0x0590;
            plain &= glyphTotal == text.size() && runs.size() == 1;

            // Which characters each glyph stands for, for the ToUnicode maps. A short text asks
            // the layout for each character's glyphs, so a ligature stands for all of its
            // characters (a glyph shown at one place for several characters); a long one takes
            // each character's glyph from the fonts' character maps (asking per character would
            // take the square of its length).
            std::unordered_map<quint64, QString> meaning;  // by glyphKey(face, glyph, x)
            auto glyphKey = [](int face, quint32 glyph, double x) {
                return (static_cast<quint64>(face) << 48) ^ (static_cast<quint64>(glyph) << 24) ^
                       static_cast<quint64>(static_cast<qint64>(std::llround(x * 64)) & 0xffffff);
            };
            std::unordered_map<quint64, QString> nominal;  // by face << 32 | glyph
            if (!plain && text.size() <= kMaxMappedText) {
                // A character beyond the basic plane is two units of the string and must be asked
                // for as a whole.
                for (qsizetype i = 0; i < text.size();) {
                    const qsizetype length =
                        text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
                    for (const QGlyphRun& run :
                         layout.glyphRuns(static_cast<int>(i), static_cast<int>(length))) {
                        const int face = faceOf(run.rawFont());
                        const QList<quint32> indexes = run.glyphIndexes();
                        const QList<QPointF> positions = run.positions();
                        for (qsizetype g = 0; g < indexes.size(); ++g)
                            meaning[glyphKey(face, indexes[g], positions[g].x())] +=
                                text.mid(i, length);
                    }
                    i += length;
                }
            } else if (!plain) {
                QList<uint> characters = text.toUcs4();
                // Sorted and stripped of repeats, so each run asks its font once for each
                // different character, however long the text is.
                std::sort(characters.begin(), characters.end());
                characters.erase(std::unique(characters.begin(), characters.end()),
                                 characters.end());
                for (const QGlyphRun& run : runs) {
                    const QRawFont raw = run.rawFont();
                    const int face = faceOf(raw);
                    for (const uint c : characters) {
                        const QString one =
                            QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
                        const QList<quint32> glyphs = raw.glyphIndexesForString(one);
                        // Glyph 0 means that the font lacks the character. When several characters
                        // share a glyph, emplace keeps the first, which has the lowest code.
                        if (glyphs.size() == 1 && glyphs.front() != 0)
                            nominal.emplace((static_cast<quint64>(face) << 32) | glyphs.front(),
                                            one);
                    }
                }
            }

            // Counts on across runs; it is used as a position in the text in the plain case alone.
            qsizetype character = 0;
            for (const QGlyphRun& run : runs) {
                const QRawFont raw = run.rawFont();
                const int face = faceOf(raw);
                const QList<quint32> indexes = run.glyphIndexes();
                const QList<QPointF> positions = run.positions();
                for (qsizetype i = 0; i < indexes.size(); ++i, ++character) {
                    const quint32 code = glyphCode(face, indexes[i]);
                    Glyph& g = glyphOf(code);
                    // The first meaning found for a glyph holds for the whole file, since a code
                    // has one entry in the ToUnicode map. Glyph 0 gets none, as it may stand for
                    // any missing character.
                    if (g.unicode.isEmpty() && indexes[i] != 0) {
                        if (plain) {
                            g.unicode = text.mid(character, 1);
                        } else if (const auto m =
                                       meaning.find(glyphKey(face, indexes[i], positions[i].x()));
                                   m != meaning.end()) {
                            g.unicode = m->second;
                        } else if (const auto n = nominal.find((static_cast<quint64>(face) << 32) |
                                                               indexes[i]);
                                   n != nominal.end()) {
                            g.unicode = n->second;
                        }
                    }
                    const int font = static_cast<int>(code >> 16);
                    // One Qt run can end up in several PDF fonts, when a Type 3 font fills up in
                    // the middle, so a new run starts whenever the font or the size changes.
                    if (shaped->runs.empty() || shaped->runs.back().font != font ||
                        shaped->runs.back().size != raw.pixelSize()) {
                        ShapedRun r;
                        r.font = font;
                        r.size = raw.pixelSize();
                        shaped->runs.push_back(std::move(r));
                    }
                    shaped->runs.back().glyphs.push_back(
                        {static_cast<quint16>(code & 0xffff), static_cast<float>(positions[i].x()),
                         static_cast<float>(positions[i].y() - baseline)});
                }
            }
        }
        if (text.size() <= kMaxMappedText) {  // long texts are rare and would fill the cache
            // The whole cache goes at once. Shapes in use survive this, as they are held by shared
            // pointer.
            if (shapedTexts.size() >= kMaxShapedTexts) shapedTexts.clear();
            shapedTexts.insert(key, shaped);
        }
        return shaped;
    }

    void draw(const Page& page, const TextOp& op) {
        if (op.textLength == 0) return;
        const QColor& color = page.color(op.color);
        if (color.alpha() == 0) return;
        endPlacing();
        TextFont& tf = textFont(page.font(op));
        const QString text = page.text(op);
        // lastTextFont is the index of tf, set by the textFont() call just above; the two calls
        // belong together in this order.
        const std::shared_ptr<const Shaped> shaped = shape(lastTextFont, tf, text);
        double x = op.x;
        // x is the right end or the middle of such texts: with an advance of 500 and x = 2000 they
        // start at 1500 or 1750.
        if (op.align == TextAlign::RightTop) x -= shaped->advance;
        if (op.align == TextAlign::CenterTop) x -= shaped->advance / 2;
        // The recorded y is the top of the text, while glyphs sit on the baseline, one ascent
        // further down.
        const double baseline = op.y + tf.ascent;
        setFill(color);
        Ops o{content};
        if (!shaped->runs.empty()) {
            o.op("BT");
            for (const ShapedRun& run : shaped->runs) {
                content += "/F";
                appendInt(content, run.font + 1);
                content += ' ';
                o.n(run.size).op("Tf");
                const PdfFont& font = fonts[static_cast<size_t>(run.font)];
                const std::vector<Glyph>& widths = font.glyphs;
                const double slant = faces[static_cast<size_t>(font.face)].slant;
                // open tells that a TJ array has begun, inString that a hex string inside it has.
                // Both must be closed before another operator.
                bool open = false, inString = false;
                // Where the viewer's pen stands after the glyphs so far, judged by the widths the
                // file states.
                double penX = 0, lineY = 0;
                for (const ShapedGlyph& g : run.glyphs) {
                    const double gx = x + g.x, gy = baseline + g.y;
                    // A change of height cannot be told inside a TJ array, so it ends the array
                    // and sets a new text matrix.
                    if (!open || std::abs(gy - lineY) > 0.01) {
                        if (inString) content += '>';
                        if (open) content += "] TJ\n";
                        // The -1 turns the glyphs upright again, as the page's own matrix flips y;
                        // the third number is the shear for a synthetic italic, 0 otherwise.
                        content += "1 0 ";
                        appendPdfNumber(content, slant, 4);
                        content += " -1 ";
                        o.n(gx).n(gy).s += "Tm [";
                        open = true;
                        inString = false;
                        penX = gx;
                        lineY = gy;
                    } else if (std::abs(gx - penX) > 0.1) {
                        // Kerning and hinted positions differ from the stated widths. The
                        // comparison is with the exact place, so small errors of up to 0.1 twip
                        // are let pass but cannot pile up.
                        if (inString) content += '>';
                        inString = false;
                        // TJ numbers are thousandths of the font size and move the pen back: a gap
                        // of 12 twips at size 240 is written as -50.
                        appendPdfNumber(content, -(gx - penX) * 1000 / run.size);
                        penX = gx;
                    }
                    if (!inString) content += '<';
                    inString = true;
                    // A TrueType code is a glyph id in two bytes, high byte first; a Type 3 code
                    // is one byte.
                    if (font.trueType) appendHexByte(content, g.code >> 8u);
                    appendHexByte(content, g.code & 0xffu);
                    penX += widths[g.code].width * run.size / 1000;
                }
                if (inString) content += '>';
                if (open) content += "] TJ\n";
            }
            o.op("ET");
        }
        if (tf.surface.underline) {
            // As QPainter draws it: whole device units, the offset rounded away from the text.
            double offset = std::ceil(tf.underlinePos) + 0.5;
            // Keeps the line within the descent: a position of 20.3 gives 21.5, and with a descent
            // of 21 it is drawn at 20.5.
            if (tf.underlinePos <= tf.descent) offset = std::min(offset, tf.descent - 0.5);
            const double y = baseline + offset;
            // Butt caps, so that the line ends where the text does. Everything happens between "q"
            // and "Q", hence the direct appendColor: setStroke would remember a colour that "Q"
            // takes back.
            content += "q 0 J ";
            appendColor(content, color, "RG", grey);
            o.n(tf.lineWidth).op("w");
            o.n(std::floor(x)).n(y).op("m").n(std::floor(x + shaped->advance)).n(y).op("l S Q");
        }
    }

    // ---- The end

    bool finish() {
        // After a failed write the file cannot be completed, so nothing more is built.
        if (failed) return false;
        // Fonts: TrueType subsets of the glyphs used, Type 3 fonts of the procedures written along
        // the way.
        for (size_t i = 0; i < fonts.size(); ++i) writeFont(static_cast<int>(i));

        startObject(resourcesObject);
        out += "<< /ProcSet [/PDF /Text /ImageB /ImageC /ImageI]";
        if (!fonts.empty()) {
            out += " /Font <<";
            for (size_t i = 0; i < fonts.size(); ++i) {
                out += " /F";
                // Font names count from 1, matching the run.font + 1 that draw() writes.
                appendInt(out, static_cast<long long>(i) + 1);
                out += ' ';
                appendInt(out, fonts[i].object);
                out += " 0 R";
            }
            out += " >>";
        }
        if (!xobjectNames.empty()) {
            out += " /XObject <<";
            out += xobjectNames;
            out += " >>";
        }
        out += " >>";
        endObject();

        startObject(pagesObject);
        out += "<< /Type /Pages /Count ";
        appendInt(out, static_cast<long long>(pageObjects.size()));
        out += " /Kids [";
        for (size_t i = 0; i < pageObjects.size(); ++i) {
            // Breaks the list every 16 pages, so that a long job does not make one endless line.
            if (i % 16 == 0) out += '\n';
            appendInt(out, pageObjects[i]);
            out += " 0 R ";
        }
        out += "] >>";
        endObject();

        startObject(catalogObject);
        out += "<< /Type /Catalog /Pages ";
        appendInt(out, pagesObject);
        out += " 0 R >>";
        endObject();

        startObject(infoObject);
        // Taken in UTC, which the Z after the digits states.
        const QString now =
            QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
        out += "<< /Creator (Tallimo) /Producer (Tallimo) /CreationDate (D:";
        out += now.toStdString();
        out += "Z) >>";
        endObject();

        // Must be read after the last object and before the table's first byte: startxref tells
        // readers to look exactly here.
        const qint64 xref = offset();
        out += "xref\n0 ";
        // The count includes entry 0, the head of the free list, which is written next.
        appendInt(out, static_cast<long long>(offsets.size()));
        out += "\n0000000000 65535 f \n";
        char entry[32];
        for (size_t i = 1; i < offsets.size(); ++i) {
            // Each entry is exactly 20 bytes, the space before the line break included: readers
            // find an object's entry by multiplying.
            std::snprintf(entry, sizeof entry, "%010lld 00000 n \n",
                          static_cast<long long>(std::max<qint64>(offsets[i], 0)));
            out += entry;
            flushIfLarge();
        }
        out += "trailer\n<< /Size ";
        appendInt(out, static_cast<long long>(offsets.size()));
        out += " /Root ";
        appendInt(out, catalogObject);
        out += " 0 R /Info ";
        appendInt(out, infoObject);
        out += " 0 R >>\nstartxref\n";
        appendInt(out, xref);
        out += "\n%%EOF\n";
        return flush();
    }

    /// The text each code stands for, codes of one or two bytes.
    int writeToUnicode(const PdfFont& font) {
        // Must match the code lengths draw() writes into the strings, or readers would split them
        // wrongly.
        const int codeBytes = font.trueType ? 2 : 1;
        std::string cmap =
            "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
            "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
            "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n";
        cmap += codeBytes == 2 ? "<0000> <FFFF>" : "<00> <FF>";
        cmap += "\nendcodespacerange\n";
        std::vector<int> mapped;
        // Codes without a known text are left out of the map.
        for (size_t c = 0; c < font.glyphs.size(); ++c)
            if (!font.glyphs[c].unicode.isEmpty()) mapped.push_back(static_cast<int>(c));
        // A bfchar block may hold 100 entries at most: 250 codes make blocks of 100, 100 and 50.
        for (size_t start = 0; start < mapped.size(); start += 100) {
            const size_t end = std::min(mapped.size(), start + 100);
            appendInt(cmap, static_cast<long long>(end - start));
            cmap += " beginbfchar\n";
            for (size_t i = start; i < end; ++i) {
                cmap += '<';
                if (codeBytes == 2) appendHexByte(cmap, static_cast<unsigned>(mapped[i]) >> 8);
                appendHexByte(cmap, static_cast<unsigned>(mapped[i]) & 0xff);
                cmap += "> ";
                std::string hex;
                appendUtf16Hex(hex, font.glyphs[static_cast<size_t>(mapped[i])].unicode);
                cmap += '<';
                // Drops the five characters "<FEFF" and keeps the closing ">", which is why a "<"
                // was added before: code 36 for "A" reads "<0024> <0041>".
                cmap += hex.substr(5);  // no byte order mark in a CMap
                cmap += '\n';
            }
            cmap += "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";
        const int object = reserveObject();
        writeStream(object, "", cmap, true);
        return object;
    }

    void writeFont(int index) {
        if (fonts[static_cast<size_t>(index)].trueType) {
            writeTrueTypeFont(index);
            return;
        }
        const PdfFont& font = fonts[static_cast<size_t>(index)];
        const Face& face = faces[static_cast<size_t>(font.face)];
        QRectF box;
        // Glyphs without an outline have a null box, which united() ignores.
        for (const Glyph& g : font.glyphs) box = box.united(g.box);
        // A complete stream object, so it is written before the descriptor is opened.
        const int toUnicode = writeToUnicode(font);

        const int descriptor = reserveObject();
        startObject(descriptor);
        out += "<< /Type /FontDescriptor /FontName /T3F";
        appendInt(out, index + 1);
        out += " /Flags 32 /ItalicAngle 0 /StemV 0 /FontBBox [";
        Ops{out}.n(box.left()).n(box.top()).n(box.right());
        appendPdfNumber(out, box.bottom());
        out += "] /Ascent ";
        appendPdfNumber(out, face.ascent);
        out += " /Descent ";
        // Qt gives the descent as a positive distance; PDF wants a height, negative below the
        // baseline.
        appendPdfNumber(out, -face.descent);
        out += " /CapHeight ";
        appendPdfNumber(out, face.ascent);
        out += " >>";
        endObject();

        // The number was reserved when the font's first glyph was met.
        startObject(font.object);
        out += "<< /Type /Font /Subtype /Type3 /Name /F";
        appendInt(out, index + 1);
        out += " /FontMatrix [.001 0 0 .001 0 0] /FontBBox [";
        Ops{out}.n(box.left()).n(box.top()).n(box.right());
        appendPdfNumber(out, box.bottom());
        out += "] /Resources << >> /FirstChar 0 /LastChar ";
        appendInt(out, static_cast<long long>(font.glyphs.size()) - 1);
        out += " /Widths [";
        for (const Glyph& g : font.glyphs) {
            appendPdfNumber(out, g.width);
            out += ' ';
        }
        // Codes get the made-up names /g0, /g1 and so on, which /CharProcs below ties to the glyph
        // procedures. Both loops must build the names alike.
        out += "] /Encoding << /Type /Encoding /Differences [0";
        for (size_t c = 0; c < font.glyphs.size(); ++c) {
            out += " /g";
            appendInt(out, static_cast<long long>(c));
        }
        out += "] >> /CharProcs <<";
        for (size_t c = 0; c < font.glyphs.size(); ++c) {
            out += " /g";
            appendInt(out, static_cast<long long>(c));
            out += ' ';
            appendInt(out, font.glyphs[c].procObject);
            out += " 0 R";
        }
        out += " >> /FontDescriptor ";
        appendInt(out, descriptor);
        out += " 0 R /ToUnicode ";
        appendInt(out, toUnicode);
        out += " 0 R >>";
        endObject();
    }
    /// A Type 0 font over a CIDFontType2 descendant: the face's TrueType subset, glyph ids as
    /// codes (Identity-H) and as glyph indexes (/CIDToGIDMap /Identity), /W from Qt's advances.
    void writeTrueTypeFont(int index) {
        const PdfFont& font = fonts[static_cast<size_t>(index)];
        const Face& face = faces[static_cast<size_t>(font.face)];
        // Filled in rising order, which the grouping of /W below relies on.
        std::vector<quint32> used;
        for (size_t g = 0; g < font.glyphs.size(); ++g)
            if (font.glyphs[g].used) used.push_back(static_cast<quint32>(g));
        QByteArray file = subsetFont(face.trueType.get(), used);
        // A larger file, but the glyph ids are the same, so the pages already written still fit.
        if (file.isEmpty())
            file = blobBytes(hb_face_reference_blob(face.trueType.get()));  // the whole font

        // The subset tag: six capitals from the font and its glyphs.
        quint64 hash = 1469598103934665603ull ^ static_cast<quint64>(index);
        for (const quint32 g : used) hash = (hash ^ g) * 1099511628211ull;
        std::string name;
        // Six digits to the base 26, with 0 as A and 25 as Z. The index in the hash lets two
        // subsets of the same glyphs get different tags.
        for (int i = 0; i < 6; ++i, hash /= 26) name += static_cast<char>('A' + hash % 26);
        name += '+';
        name += face.facts.name;

        const int fontFile = reserveObject();
        std::string dictionary = " /Length1 ";
        // The length before compression; writeStream adds the compressed one as /Length.
        appendInt(dictionary, file.size());
        writeStream(fontFile, dictionary,
                    std::string(file.constData(), static_cast<size_t>(file.size())), true);
        const int toUnicode = writeToUnicode(font);

        const FontFacts& facts = face.facts;
        const bool italic = facts.italic || face.slant != 0;
        const int descriptor = reserveObject();
        startObject(descriptor);
        out += "<< /Type /FontDescriptor /FontName /";
        out += name;
        out += " /Flags ";
        appendInt(out,
                  4 | (facts.fixedPitch ? 1 : 0) | (italic ? 64 : 0));  // symbolic: glyphs by id
        out += " /FontBBox [";
        Ops{out}.n(facts.box.left()).n(facts.box.top()).n(facts.box.right());
        appendPdfNumber(out, facts.box.bottom());
        out += "] /ItalicAngle ";
        // PDF counts the angle anticlockwise from upright, so a lean to the right is negative: a
        // shear of 0.2 gives -11.31 degrees.
        appendPdfNumber(out,
                        face.slant != 0 ? -std::atan(face.slant) * 180 / M_PI : facts.italicAngle);
        out += " /Ascent ";
        appendPdfNumber(out, face.ascent);
        out += " /Descent ";
        appendPdfNumber(out, -face.descent);
        out += " /CapHeight ";
        appendPdfNumber(out, facts.capHeight > 0 ? facts.capHeight : face.ascent);
        out += " /StemV ";
        // Whole-number arithmetic: weight 400 gives 10 + 85 = 95 and weight 700 gives 10 + 158 =
        // 168. Weights below 50 count as 50.
        appendInt(out, 10 + 220 * std::max(0, facts.weight - 50) /
                                900);  // the usual guess from the weight
        out += " /FontFile2 ";
        appendInt(out, fontFile);
        out += " 0 R >>";
        endObject();

        const int descendant = reserveObject();
        startObject(descendant);
        out += "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /";
        out += name;
        out +=
            " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
            "/FontDescriptor ";
        appendInt(out, descriptor);
        out += " 0 R /CIDToGIDMap /Identity /DW 0 /W [";
        // Glyphs with consecutive ids share one list of widths: ids 0, 36, 37 and 40 give the
        // groups 0 [w], 36 [w w] and 40 [w]. Other ids have the default width of 0.
        for (size_t i = 0; i < used.size();) {
            size_t end = i + 1;
            while (end < used.size() && used[end] == used[end - 1] + 1) ++end;
            out += '\n';
            appendInt(out, used[i]);
            out += " [";
            for (size_t k = i; k < end; ++k) {
                appendPdfNumber(out, font.glyphs[used[k]].width);
                out += k + 1 < end ? " " : "";
            }
            out += ']';
            i = end;
        }
        out += "] >>";
        endObject();

        // The composite font is the object pages refer to; it joins the descendant with its widths
        // and file to the two-byte codes.
        startObject(font.object);
        out += "<< /Type /Font /Subtype /Type0 /BaseFont /";
        out += name;
        out += " /Encoding /Identity-H /DescendantFonts [";
        appendInt(out, descendant);
        out += " 0 R] /ToUnicode ";
        appendInt(out, toUnicode);
        out += " 0 R >>";
        endObject();
    }
};

PdfWriter::PdfWriter(QIODevice* device) : d_(std::make_unique<Impl>(device)) {}

// Defined here because Impl is complete only in this file, and unique_ptr needs the whole type to
// delete it.
PdfWriter::~PdfWriter() = default;

void PdfWriter::setGrey(bool grey) {
    // Set it before the first page: symbols and pictures already written keep their colours and
    // are reused as they are.
    d_->grey = grey;
}

bool PdfWriter::begin(QSizeF paperTwips) {
    return d_->begin(paperTwips);
}

bool PdfWriter::addPage(const Page& page) {
    return d_->addPage(page);
}

bool PdfWriter::finish() {
    return d_->finish();
}

}  // namespace varnook
