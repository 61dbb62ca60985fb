#include "barcode/Pdf417Encoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "barcode/Pdf417Tables.h"

namespace varnook {

namespace {

using pdf417::kCodewordPatterns;
using pdf417::kErrorCoefficients;
using pdf417::kTextSubModes;
using pdf417::kTextValues;

// Compaction modes, by their latch codewords.
constexpr int kText = 900;
constexpr int kByte = 901;
constexpr int kNumeric = 902;

// Text sub-modes.
constexpr int kUpper = 1;
constexpr int kLower = 2;
constexpr int kMixed = 4;
constexpr int kPunctuation = 8;

constexpr int kMaxInput = 2710;        // the most digits a symbol can hold
constexpr int kMaxDataLength = 17400;  // zint's bound on any input
constexpr int kMaxCodewords = 928;

int modeOf(unsigned char c) {
    if (c >= '0' && c <= '9') return kNumeric;
    if (c < 127 && kTextSubModes[c] != 0) return kText;
    return kByte;
}

/// A run of the data in one mode.
struct Block {
    int length;
    int mode;
    int start;
};

/// Characters of text and digit blocks from start on, up to a byte block; 5 is enough to know.
int textAndDigitsLength(const std::vector<Block>& blocks, int count, int start) {
    int length = 0;
    for (int i = start; i < count; ++i) {
        if (blocks[i].mode == kByte) break;
        length += blocks[i].length;
        if (length >= 5) break;
    }
    return length;
}

/// The values that latch from one text sub-mode to another, by index (upper, lower, mixed,
/// punctuation): LL, ML, ML PL; ML AL, ML, ML PL; AL, LL, PL; AL, AL LL, AL ML.
struct Latch {
    int count;
    std::uint8_t values[2];
};
constexpr Latch kLatches[4][4] = {
    {{0, {}}, {1, {27}}, {1, {28}}, {2, {28, 25}}},
    {{2, {28, 28}}, {0, {}}, {1, {28}}, {2, {28, 25}}},
    {{1, {28}}, {1, {27}}, {0, {}}, {1, {25}}},
    {{1, {29}}, {2, {29, 27}}, {2, {29, 28}}, {0, {}}},
};

int subModeIndex(int subMode) {
    switch (subMode) {
        case kUpper:
            return 0;
        case kLower:
            return 1;
        case kMixed:
            return 2;
        case kPunctuation:
            return 3;
        default:
            return -1;
    }
}

/// Appends the latch from one sub-mode to another to out (when not null); returns its length.
/// A sub-mode that is none of the four (a byte text compaction cannot carry) takes no latch.
int latch(int from, int to, std::uint8_t* out) {
    const int f = subModeIndex(from);
    const int t = subModeIndex(to);
    if (f < 0 || t < 0) return 0;
    const Latch& l = kLatches[f][t];
    if (out != nullptr) std::copy(l.values, l.values + l.count, out);
    return l.count;
}

/// Text compaction of length bytes from start in sub-mode `table` on: the sub-mode values
/// written to out (when not null), their count returned, table left at the last sub-mode.
/// The sub-mode of a byte text compaction cannot carry is taken as it is (0, or what follows the
/// table), so a neighbour's length is estimated as zint estimates it.
int textValues(const unsigned char* data, int start, int length, int& table, std::uint8_t* out) {
    int n = 0;
    int current = table;
    for (int j = 0; j < length; ++j) {
        const unsigned char c = data[start + j];
        const int sub = kTextSubModes[c];
        const int value = c < 127 ? kTextValues[c] : 0;
        if (sub & current) {
            if (out) out[n] = static_cast<std::uint8_t>(value);
            ++n;
            continue;
        }
        int next;
        if (j == length - 1 || !(sub & kTextSubModes[data[start + j + 1]])) {
            // one character alone in another sub-mode: a shift where there is one
            if ((sub & kUpper) && current == kLower) {
                if (out) out[n] = 27, out[n + 1] = static_cast<std::uint8_t>(value);  // AS
                n += 2;
                continue;
            }
            if (sub & kPunctuation) {
                if (out) out[n] = 29, out[n + 1] = static_cast<std::uint8_t>(value);  // PS
                n += 2;
                continue;
            }
            next = sub;
        } else {
            next = sub & kTextSubModes[data[start + j + 1]];
        }
        if (next == (kUpper | kLower | kMixed))
            next = kUpper;
        else if (next == (kMixed | kPunctuation))
            next = kMixed;
        n += latch(current, next, out ? out + n : nullptr);
        current = next;
        if (out) out[n] = static_cast<std::uint8_t>(value);
        ++n;
    }
    table = current;
    return n;
}

/// Whether a run of digits stays in numeric compaction, weighed against text compaction with
/// the blocks beside it.
bool staysNumeric(const unsigned char* data, int count, const std::vector<Block>& blocks, int i) {
    const int length = blocks[i].length;
    if (length >= 13 || (count == 1 && length > 5)) return true;
    if (length < 11) return false;
    int table = kUpper;
    const int lastLength =
        i == 0 ? 0 : textValues(data, blocks[i - 1].start, blocks[i - 1].length, table, nullptr);
    const bool lastMixed = table == kMixed;
    table = kUpper;  // after numeric compaction text starts in upper case
    int nextLength = i == count - 1 ? 0
                                    : textValues(data, blocks[i + 1].start, blocks[i + 1].length,
                                                 table, nullptr);
    const int numericCodewords =
        (lastLength + 1) / 2 + 1 + 4 + (length > 11) + 1 + (nextLength + 1) / 2;
    table = kMixed;  // staying in text, the digits leave it in mixed
    nextLength = i == count - 1
                     ? 0
                     : textValues(data, blocks[i + 1].start, blocks[i + 1].length, table, nullptr);
    const int textCodewords = (lastLength + !lastMixed + length + nextLength + 1) / 2;
    return numericCodewords <= textCodewords;
}

/// Joins the runs into blocks of text, byte and numeric compaction (the method of the standard's
/// annex, as zint applies it: in place, so a later decision sees the blocks already joined).
void joinBlocks(const unsigned char* data, std::vector<Block>& blocks, int& count) {
    int i = 0;
    int last = 0;
    bool stayInText = false;
    while (i < count) {
        if (blocks[i].mode == kNumeric && staysNumeric(data, count, blocks, i)) {
            blocks[last] = {blocks[i].length, kNumeric, blocks[i].start};
            stayInText = false;
            ++last;
        } else if ((blocks[i].mode == kText || blocks[i].mode == kNumeric) &&
                   (stayInText || i == count - 1 || blocks[i].length >= 5 ||
                    textAndDigitsLength(blocks, count, i) >= 5)) {
            blocks[last] = {blocks[i].length, kText, blocks[i].start};
            stayInText = false;
            int next = i + 1;
            while (next < count) {
                if (blocks[next].mode == kNumeric && staysNumeric(data, count, blocks, next)) break;
                if (blocks[next].mode == kByte) break;
                blocks[last].length += blocks[next].length;
                ++next;
            }
            ++last;
            i = next;
            continue;
        } else {
            blocks[last] = {blocks[i].length, kByte, blocks[i].start};
            stayInText = false;
            int next = i + 1;
            while (next < count) {
                if (blocks[next].mode != kByte) {
                    // a single byte shifted to from text
                    if (blocks[last].length == 1 && last > 0 && blocks[last - 1].mode == kText) {
                        stayInText = true;
                        break;
                    }
                    if (blocks[next].length >= 5 || textAndDigitsLength(blocks, count, next) >= 5)
                        break;
                }
                blocks[last].length += blocks[next].length;
                ++next;
            }
            ++last;
            i = next;
            continue;
        }
        ++i;
    }
    count = last;
}

void compactText(std::vector<int>& out, const unsigned char* data, int start, int length,
                 int lastMode, int& table, bool& padded) {
    thread_local std::vector<std::uint8_t> values;
    values.resize(static_cast<size_t>(length) * 3 + 2);
    if (lastMode != kText) table = kUpper;
    int n = textValues(data, start, length, table, values.data());
    padded = (n & 1) != 0;
    if (padded) values[static_cast<size_t>(n++)] = 29;  // PS as padding
    if (lastMode != kText) out.push_back(kText);
    for (int j = 0; j < n; j += 2) out.push_back(30 * values[j] + values[j + 1]);
}

void compactBytes(std::vector<int>& out, const unsigned char* data, int start, int length,
                  int lastMode) {
    if (length == 1) {
        out.push_back(lastMode == kText ? 913 : 901);  // a shift from text, else a latch
        out.push_back(data[start]);
        return;
    }
    out.push_back(length % 6 == 0 ? 924 : 901);
    int done = 0;
    while (length - done >= 6) {
        std::uint64_t total = 0;
        for (int b = 0; b < 6; ++b) total = (total << 8) | data[start++];
        done += 6;
        int five[5];
        for (int w = 4; w >= 0; --w) {
            five[w] = static_cast<int>(total % 900);
            total /= 900;
        }
        out.insert(out.end(), five, five + 5);
    }
    for (; done < length; ++done) out.push_back(data[start++]);
}

void compactDigits(std::vector<int>& out, const unsigned char* data, int start, int length) {
    out.push_back(kNumeric);
    for (int j = 0; j < length;) {
        // Up to 44 digits behind a leading 1 become base-900 digits by long division.
        const int piece = std::min(44, length - j);
        std::array<char, 45> digits{};
        digits[0] = 1;
        for (int d = 1; d <= piece; ++d)
            digits[d] = static_cast<char>(data[start + j + d - 1] - '0');
        int len = piece + 1;
        std::array<int, 50> base900{};
        int count = 0;
        int p;
        do {
            p = 0;
            int remainder = 0;
            for (int d = 0; d < len; ++d) {
                remainder = remainder * 10 + digits[d];
                if (remainder < 900) {
                    if (p) digits[p++] = 0;
                } else {
                    digits[p] = static_cast<char>(remainder / 900);
                    remainder -= digits[p++] * 900;
                }
            }
            base900[count++] = remainder;
            len = p;
        } while (p);
        for (int d = count - 1; d >= 0; --d) out.push_back(base900[d]);
        j += piece;
    }
}

/// The data codewords, with a place for the length descriptor first.
void compact(std::vector<int>& out, const unsigned char* data, int length) {
    thread_local std::vector<Block> blocks;
    blocks.clear();
    int index = 0;
    int mode = modeOf(data[0]);
    do {
        Block block{0, mode, index};
        while (block.mode == mode && index < length) {
            ++block.length;
            ++index;
            mode = index < length ? modeOf(data[index]) : kByte;
        }
        blocks.push_back(block);
    } while (index < length);
    int count = static_cast<int>(blocks.size());
    joinBlocks(data, blocks, count);

    out.push_back(0);      // the length descriptor
    int lastMode = kText;  // a symbol starts in text compaction, upper case
    int table = kUpper;
    bool padded = false;
    int start = 0;
    for (int i = 0; i < count; ++i) {
        const Block& block = blocks[i];
        switch (block.mode) {
            case kText:
                compactText(out, data, start, block.length, lastMode, table, padded);
                lastMode = kText;
                break;
            case kByte:
                compactBytes(out, data, start, block.length, lastMode);
                if (lastMode != kText || block.length != 1)
                    lastMode = kByte;
                else if (table == kPunctuation && padded)
                    table = kUpper;  // the padding PS ended punctuation: back to upper case
                break;
            default:
                compactDigits(out, data, start, block.length);
                lastMode = kNumeric;
                break;
        }
        start += block.length;
    }
}

/// Reed-Solomon error codewords over GF(929) of words[0, n), appended after them. Each error
/// term is kept as an unreduced sum; only the term that feeds back is reduced. A term lives
/// through at most k steps, gaining one product below 929 * 929 (< 2^20) at each, so k <= 512
/// terms stay below 2^29: the inner loop is a plain multiply-add the compiler vectorises.
// The clones' resolver runs while the program is loaded, before a sanitizer's runtime is ready:
// under ThreadSanitizer, whose calls it carries, it crashed every program at start.
#if defined(__SANITIZE_THREAD__)
#define VARNOOK_VECTOR_CLONES
#else
#define VARNOOK_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#endif
VARNOOK_VECTOR_CLONES void addErrorCodewords(std::vector<int>& words, int level) {
    const int k = 2 << level;
    const int n = static_cast<int>(words.size());
    std::array<std::uint32_t, 512> reversed;  // coefficient k - 1 - m at m
    const std::uint16_t* coefficients = kErrorCoefficients + (k - 2);
    for (int m = 0; m < k; ++m) reversed[m] = coefficients[k - 1 - m];
    // The register slides along the data: after step i, term j lies at i + k - j.
    thread_local std::vector<std::uint32_t> terms;
    terms.assign(static_cast<size_t>(n + k + 1), 0);
    std::uint32_t* t = terms.data();
    const std::uint32_t* c = reversed.data();
    for (int i = 0; i < n; ++i) {
        const std::uint32_t feedback =
            (static_cast<std::uint32_t>(words[i]) + 929 - t[i] % 929) % 929;
        std::uint32_t* row = t + i + 1;
        for (int m = 0; m < k; ++m) row[m] += feedback * c[m];
    }
    for (int j = 0; j < k; ++j) words.push_back(static_cast<int>(t[n + j] % 929));
}

QString error(const char* text) {
    return QStringLiteral("Error ") + QLatin1String(text);
}

}  // namespace

Pdf417Codewords pdf417Codewords(const char* data, qsizetype size, const Pdf417Options& options) {
    Pdf417Codewords result;
    const auto fail = [&result](const QString& why) {
        result.error = why;
        result.codewords.clear();
        return result;
    };
    if (size <= 0) return fail(error("778: No input data (segment 0 empty)"));
    if (size > kMaxDataLength) return fail(error("777: Input data too long"));
    if (options.eccLevel < -1 || options.eccLevel > 8)
        return fail(error("460: Security value out of range"));
    if (options.columns < 0 || options.columns > 30)
        return fail(error("461: Number of columns out of range (1 to 30)"));
    if (size > kMaxInput) return fail(error("463: Input string too long"));

    // The Macro PDF417 control block goes after the padding.
    int macro[18];
    int macroLength = 0;
    if (options.segmentCount != 0) {
        const int count = options.segmentCount;
        const int index = options.segmentIndex;
        if (count < 2 || count > 99999)
            return fail(error("740: Structured Append count out of range (2-99999)"));
        if (index < 1 || index > count)
            return fail(error("741: Structured Append index out of range (1-%1)").arg(count));
        const qsizetype nul = options.fileId.indexOf('\0');
        const int idLength = static_cast<int>(nul < 0 ? options.fileId.size() : nul);
        if (idLength > 30)
            return fail(error("742: Structured Append ID too long (30 digit maximum)"));
        int ids[10];
        int idCount = 0;
        for (int i = 0; i < idLength; i += 3, ++idCount) {
            int value = 0;
            for (int d = i; d < std::min(i + 3, idLength); ++d) {
                const char c = options.fileId[d];
                if (c < '0' || c > '9')
                    return fail(error("743: Invalid Structured Append ID (digits only)"));
                value = value * 10 + (c - '0');
            }
            if (value > 899)
                return fail(
                    error("744: Structured Append ID triplet %1 '%2' out of range (000-899)")
                        .arg(idCount + 1)
                        .arg(value, 3, 10, QLatin1Char('0')));
            ids[idCount] = value;
        }
        macro[macroLength++] = 928;
        macro[macroLength++] = (100000 + index - 1) / 900;
        macro[macroLength++] = (100000 + index - 1) % 900;
        for (int i = 0; i < idCount; ++i) macro[macroLength++] = ids[i];
        macro[macroLength++] = 923;  // an optional field: the segment count
        macro[macroLength++] = 1;
        macro[macroLength++] = (100000 + count) / 900;
        macro[macroLength++] = (100000 + count) % 900;
        if (index == count) macro[macroLength++] = 922;  // the last segment
    }

    std::vector<int>& words = result.codewords;
    words.reserve(1024);
    compact(words, reinterpret_cast<const unsigned char*>(data), static_cast<int>(size));
    const int dataLength = static_cast<int>(words.size());

    int ecc = options.eccLevel;
    if (ecc < 0) {  // the recommended minimum for the data
        const int dataWords = dataLength - 1 + macroLength;
        ecc = dataWords <= 40    ? 2
              : dataWords <= 160 ? 3
              : dataWords <= 320 ? 4
              : dataWords <= 863 ? 5
                                 : 6;
    }
    const int eccWords = 2 << ecc;
    const int total = dataLength + macroLength + eccWords;
    if (total > kMaxCodewords) return fail(error("464: Input string too long"));

    int columns = options.columns;
    if (columns < 1) columns = static_cast<int>(std::round(std::sqrt((total - 1) / 3.0)));
    int rows = (total + columns - 1) / columns;
    if (rows <= 3) {
        rows = 3;
    } else {
        // more columns while the rows would pass 90, or the symbol 928 codewords
        while (rows > 90 && columns < 30) {
            ++columns;
            rows = (total + columns - 1) / columns;
        }
        while (rows >= 3 && columns < 30 && rows * columns > kMaxCodewords) {
            ++columns;
            rows = (total + columns - 1) / columns;
        }
        if (rows * columns > kMaxCodewords)
            return fail(error("747: Data too long for specified number of columns"));
        if (options.columns != 0 && columns != options.columns)
            return fail(
                error("748: Columns increased from %1 to %2").arg(options.columns).arg(columns));
    }

    words.resize(static_cast<size_t>(rows * columns - eccWords - macroLength), 900);  // padding
    words.insert(words.end(), macro, macro + macroLength);
    words[0] = static_cast<int>(words.size());
    addErrorCodewords(words, ecc);
    result.rows = rows;
    result.columns = columns;
    result.eccLevel = ecc;
    return result;
}

QImage pdf417ModuleImage(const Pdf417Codewords& symbol, int rowHeight) {
    if (!symbol.ok() || symbol.rows < 1 || rowHeight < 1) return {};
    const int width = symbol.width();
    QImage image(width, symbol.rows * rowHeight, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // White to the end of every line, padding included, so equal symbols are equal images.
    std::memset(image.bits(), 0xFF, static_cast<size_t>(image.sizeInBytes()));
    const int c1 = (symbol.rows - 1) / 3;
    const int c2 = symbol.eccLevel * 3 + (symbol.rows - 1) % 3;
    const int c3 = symbol.columns - 1;
    const qsizetype bytesPerLine = image.bytesPerLine();
    for (int row = 0; row < symbol.rows; ++row) {
        const int k = (row / 3) * 30;
        int left, right;
        const std::uint16_t* cluster = kCodewordPatterns + 929 * (row % 3);
        switch (row % 3) {
            case 0:
                left = k + c1, right = k + c3;
                break;
            case 1:
                left = k + c2, right = k + c1;
                break;
            default:
                left = k + c3, right = k + c2;
                break;
        }
        uchar* line = image.scanLine(row * rowHeight);
        // Modules go into a bit accumulator, a bar as 1, and out a byte at a time inverted:
        // the image's colour 0 is black.
        std::uint64_t bits = 0;
        int pending = 0;
        uchar* out = line;
        const auto put = [&](std::uint32_t value, int count) {
            bits = (bits << count) | value;
            pending += count;
            while (pending >= 8) {
                pending -= 8;
                *out++ = static_cast<uchar>(~(bits >> pending));
            }
        };
        put(0x1FEA8, 17);  // start
        put(static_cast<std::uint32_t>(cluster[left]) << 1, 17);
        const int* words = symbol.codewords.data() + static_cast<qsizetype>(row) * symbol.columns;
        for (int j = 0; j < symbol.columns; ++j)
            put(static_cast<std::uint32_t>(cluster[words[j]]) << 1, 17);
        put(static_cast<std::uint32_t>(cluster[right]) << 1, 17);
        put(0x3FA29, 18);  // stop
        if (pending > 0)   // the bits past the last module stay white
            *out = static_cast<uchar>(~(bits << (8 - pending)));
        for (int h = 1; h < rowHeight; ++h)
            std::memcpy(image.scanLine(row * rowHeight + h), line,
                        static_cast<size_t>(bytesPerLine));
    }
    return image;
}

}  // namespace varnook
