// Our PDF417 encoder against zint's, module for module, and read back with the barcode reader.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <cstring>

#include "TestSupport.h"
#include "barcode/BarcodeReader.h"
#include "barcode/Pdf417.h"
#include "barcode/Pdf417Encoder.h"
#include "barcode/ZintSymbol.h"

namespace varnook {
namespace {

/// What zint makes of the data with the same options: its error text, or the symbol's size and
/// modules (one row a line, a bar as '1').
struct ZintPdf417 {
    // Empty when a symbol was made. On an error the fields below keep their defaults, so two
    // failed encodings are compared by their text alone.
    QString error;
    int rows = 0;
    int width = 0;
    std::vector<QByteArray> modules;
};

ZintPdf417 zintPdf417(const QByteArray& data, const Pdf417Options& options) {
    // Each call gets a symbol of its own, so no modules of an earlier encoding can be left in it.
    ZintSymbol symbol(ZBarcode_Create());
    symbol->symbology = BARCODE_PDF417;
    // DATA_MODE hands the bytes over as they are; in zint's UNICODE_MODE those from 0x80 up would
    // be read as UTF-8.
    symbol->input_mode = DATA_MODE;
    // Turns zint's warnings into errors, so a symbol that zint had to alter, such as one it
    // widened, comes back as an error text and not as modules.
    symbol->warn_level = WARN_FAIL_ALL;
    symbol->show_hrt = 0;
    symbol->option_1 = options.eccLevel;
    symbol->option_2 = options.columns;
    // A count of 0 stands for a plain symbol. A count of 1 is passed on, because the tests want
    // zint's refusal of it.
    if (options.segmentCount != 0) {
        symbol->structapp.index = options.segmentIndex;
        symbol->structapp.count = options.segmentCount;
        // At most 31 bytes are copied, which leaves a NUL at the end of zint's 32-byte field. An
        // id of 33 digits thus reaches zint as its first 31, still more than the 30 digits of the
        // longest id in the sets below.
        std::memcpy(symbol->structapp.id, options.fileId.constData(),
                    static_cast<size_t>(std::min<qsizetype>(options.fileId.size(), 31)));
    }
    ZintPdf417 result;
    // zint takes a length of 0 as "up to the first NUL": give it an empty string for it.
    const int error =
        ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                        static_cast<int>(data.size()));
    if (error >= ZINT_ERROR) {
        result.error = QString::fromLatin1(symbol->errtxt);
        return result;
    }
    result.rows = symbol->rows;
    result.width = symbol->width;
    for (int row = 0; row < symbol->rows; ++row) {
        QByteArray line(symbol->width, '0');
        // zint packs modules from the lowest bit up: module 10 is bit 2 of byte 1, mask 0x04. The
        // QImage in ourPdf417() runs the other way.
        for (int x = 0; x < symbol->width; ++x)
            if (symbol->encoded_data[row][x / 8] & (1 << (x % 8))) line[x] = '1';
        result.modules.push_back(line);
    }
    return result;
}

/// Our symbol in the same form, from its module image (checked to be the one-bit image the PDF
/// writer takes: three equal lines a row, white past the last module).
ZintPdf417 ourPdf417(const QByteArray& data, const Pdf417Options& options) {
    const Pdf417Codewords symbol = pdf417Codewords(data, options);
    ZintPdf417 result;
    result.error = symbol.error;
    if (!symbol.ok()) {
        EXPECT_TRUE(symbol.codewords.empty());
        return result;
    }
    // Padding and error correction are codewords too, so together with the data they must fill the
    // grid exactly.
    EXPECT_EQ(static_cast<int>(symbol.codewords.size()), symbol.rows * symbol.columns);
    const QImage image = pdf417ModuleImage(symbol, 3);
    EXPECT_EQ(image.format(), QImage::Format_Mono);
    // Colour 0 is black, so a clear bit is a bar and a set bit is white.
    EXPECT_EQ(image.colorTable(), QList<QRgb>({qRgb(0, 0, 0), qRgb(255, 255, 255)}));
    result.rows = image.height() / 3;
    result.width = image.width();
    for (int row = 0; row < result.rows; ++row) {
        const uchar* line = image.constScanLine(row * 3);
        for (int k = 1; k < 3; ++k)
            EXPECT_EQ(std::memcmp(line, image.constScanLine(row * 3 + k), image.bytesPerLine()), 0);
        QByteArray modules(result.width, '0');
        // Runs past the width to the end of the scan line, which Qt pads to 32 bits. A symbol 86
        // modules wide has lines of 96 bits, and the last 10 must be set, that is white.
        for (int x = 0; x < image.bytesPerLine() * 8; ++x) {
            // Format_Mono starts at the highest bit: module 10 is mask 0x20 of byte 1. The
            // negation is there because a clear bit is the bar.
            const bool dark = !(line[x / 8] & (0x80 >> (x % 8)));
            if (x < result.width)
                modules[x] = dark ? '1' : '0';
            else
                EXPECT_FALSE(dark) << "a dark bit past the last module";
        }
        result.modules.push_back(modules);
    }
    return result;
}

/// "" when both encoders agree, else where they part.
std::string difference(const QByteArray& data, const Pdf417Options& options) {
    const ZintPdf417 theirs = zintPdf417(data, options);
    const ZintPdf417 ours = ourPdf417(data, options);
    std::string where =
        std::to_string(data.size()) + " bytes, ecc " + std::to_string(options.eccLevel) +
        ", columns " + std::to_string(options.columns) + ", segment " +
        std::to_string(options.segmentIndex) + "/" + std::to_string(options.segmentCount) + ": ";
    // The texts are compared word for word, so our messages have to follow zint's exactly, numbers
    // included.
    if (theirs.error != ours.error)
        return where + "zint \"" + theirs.error.toStdString() + "\", ours \"" +
               ours.error.toStdString() + "\"";
    // Has to come before the loop over the rows, which indexes both lists by zint's row count and
    // would run past the end of ours if we had fewer.
    if (theirs.rows != ours.rows || theirs.width != ours.width)
        return where + "zint " + std::to_string(theirs.rows) + " rows of " +
               std::to_string(theirs.width) + ", ours " + std::to_string(ours.rows) + " of " +
               std::to_string(ours.width);
    for (int row = 0; row < theirs.rows; ++row)
        if (theirs.modules[row] != ours.modules[row]) return where + "row " + std::to_string(row);
    return {};
}

// Takes ints because a value such as 0xC8 in a braced list of char is a narrowing error where char
// is signed.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (const int v : values) b.append(static_cast<char>(v));
    return b;
}

// The generator comes by reference and moves on with each byte, so one more or one less draw in a
// test changes all the data drawn after it.
QByteArray randomBytes(QRandomGenerator& random, int size) {
    QByteArray b(size, Qt::Uninitialized);
    for (char& c : b) c = static_cast<char>(random.bounded(256));
    return b;
}

/// Data in pieces of text, digits, punctuation, control bytes and binary, so every compaction
/// and every switch between them comes up.
QByteArray mixedData(QRandomGenerator& random, int size) {
    static const char* const kAlphabets[] = {
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ ", "abcdefghijklmnopqrstuvwxyz ",          "0123456789",
        "&\r\t,:#-.$/+%*=^ ",          ";<>@[\\]_`~!\r\t\n,:\n-.$/\"|*()?{}'", "0123456789.,-",
    };
    QByteArray b;
    while (b.size() < size) {
        // Kinds 0 to 5 pick an alphabet, 6 gives bytes from 128 to 255 and 7 gives control bytes
        // from 0 to 31.
        const int kind = random.bounded(8);
        // Half of the runs are 1 to 4 bytes long, where switching the compaction may cost more
        // than it saves; the others go up to 20.
        const int run = 1 + random.bounded(random.bounded(2) ? 4 : 20);
        for (int i = 0; i < run; ++i) {
            if (kind < 6) {
                const char* alphabet = kAlphabets[kind];
                b.append(alphabet[random.bounded(static_cast<int>(std::strlen(alphabet)))]);
            } else if (kind == 6) {
                b.append(static_cast<char>(random.bounded(128, 256)));
            } else {
                b.append(static_cast<char>(random.bounded(32)));
            }
        }
    }
    // The last run can overshoot by up to 19 bytes.
    b.truncate(size);
    return b;
}

/// Payloads as the program makes them from the example shop's CNC programs.
std::vector<QByteArray> examplePayloads() {
    std::vector<QByteArray> payloads;
    QDirIterator it(test::examplesDir(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // Files that cannot be opened and empty ones are left out without a failure, so a test
        // that relies on the examples has to check how many payloads it got.
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray program = f.readAll();
        if (program.isEmpty()) continue;
        payloads.push_back(pdf417Payload(it.fileName().toUtf8() + "!" + program));
    }
    return payloads;
}

TEST(Pdf417Encoder, EqualsZintOverATableOfData) {
    // A fixed seed gives the same data on every run, so a failure can be repeated.
    QRandomGenerator random(417);
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b) everyByte.append(static_cast<char>(b));
    QByteArray longText;
    while (longText.size() < 1800)
        longText += "The quick brown fox, 12 of them; jumps over THE lazy dog? (No!) ";
    // Some literals are split because a hex escape takes in every hex digit that follows: "\x01cd"
    // would be one escape, not a control byte and two letters. The NUL is built with a count,
    // since as a literal it would be an empty string.
    const std::vector<QByteArray> table = {
        "A",
        "a",
        "0",
        "\x80",
        QByteArray(1, '\0'),
        "AB",
        "12345",
        "123456789012",  // 11 and 12 digits are weighed against text
        "X12345678901Y",
        "X123456789012\xFF",
        bytes({0xC8, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1', 0xC9}),
        "1234567890123",  // 13 stay numeric
        QByteArray(44, '7'),
        QByteArray(45, '7'),
        QByteArray(89, '3'),
        QByteArray(2710, '9'),  // the most digits a symbol holds
        "abcDEF;ghi\r\njkl\tMNO*",
        "aB",
        "ab#cd",
        "AB#CD@EF",
        "ab\x01"
        "cd",
        "ABC\xE9"
        "DEF",
        "A;B;C;D;",
        "hello, world",
        everyByte,
        longText,
        longText.left(1) + everyByte + "12345678901234" + longText.left(40),
        QByteArray(5, '\xFF'),
        QByteArray(6, '\xFF'),
        QByteArray(7, '\xFF'),
        randomBytes(random, 1100),
        mixedData(random, 600),
    };
    for (const QByteArray& data : table)
        for (const int ecc : {-1, 0, 5}) {
            Pdf417Options options;
            options.eccLevel = ecc;
            EXPECT_EQ(difference(data, options), "");
        }
    // Each byte alone, in text and between digits.
    for (int b = 0; b < 256; ++b) {
        // Each value is tried in five settings, since the codewords chosen for a byte depend on
        // its neighbours: alone, between capitals, after small letters, after 11 digits and before
        // 12.
        const char c = static_cast<char>(b);
        for (const QByteArray& data :
             {QByteArray(1, c), "AB" + QByteArray(1, c) + "CD", "ab" + QByteArray(1, c),
              "12345678901" + QByteArray(1, c) + "23", QByteArray(1, c) + "123456789012"})
            EXPECT_EQ(difference(data, {}), "") << "byte " << b;
    }
    // Runs of digits of every length between text, bytes and punctuation.
    for (int n = 1; n <= 48; ++n)
        for (const char* before : {"", "AB", "ab", "#", "\xFE\xFD", "a;"})
            for (const char* after : {"", "CD", "x", "@", "\xF0", "\xF0\xF1\xF2\xF3\xF4\xF5"}) {
                // Numeric compaction takes up to 44 digits at a time, so lengths up to 48 also
                // cover the step into a second group. With six beginnings and six ends this makes
                // 48 * 36 = 1728 strings.
                const QByteArray data = QByteArray(before) + QByteArray(n, '5') + after;
                EXPECT_EQ(difference(data, {}), "") << data.toStdString();
            }
    // Byte runs of every length, alone and after text.
    for (int n = 1; n <= 40; ++n) {
        // Byte compaction packs 6 bytes into 5 codewords, so lengths up to 40 go through every
        // remainder several times.
        const QByteArray run = randomBytes(random, n);
        EXPECT_EQ(difference(run, {}), "");
        EXPECT_EQ(difference("TEXT " + run + "more", {}), "");
    }
}

// Goes through 10 levels and 31 widths, 310 symbols for each payload, with -1 and 0 leaving the
// choice to the encoder. A combination that gives no symbol passes as well, provided both encoders
// refuse it with the same text.
TEST(Pdf417Encoder, EqualsZintForTheProgramsPayloadsAtEveryLevelAndWidth) {
    const std::vector<QByteArray> payloads = examplePayloads();
    // Without this an examples directory that is missing or empty would let the loops below pass
    // with nothing compared.
    ASSERT_GE(payloads.size(), 10u);
    for (const QByteArray& payload : payloads)
        for (int ecc = -1; ecc <= 8; ++ecc)
            for (int columns = 0; columns <= 30; ++columns) {
                Pdf417Options options;
                options.eccLevel = ecc;
                options.columns = columns;
                EXPECT_EQ(difference(payload, options), "");
            }
}

TEST(Pdf417Encoder, EqualsZintForMacroSets) {
    QRandomGenerator random(928);
    const QByteArray payload = pdf417Payload(randomBytes(random, 3000));
    for (int count = 2; count <= 6; ++count) {
        // Rounded up so that the parts cover the whole payload and the last one takes the shorter
        // rest: 3011 bytes in 6 parts give five of 502 and one of 501.
        const qsizetype size = (payload.size() + count - 1) / count;
        for (int index = 1; index <= count; ++index)
            for (const QByteArray& id : {QByteArray("123456"), QByteArray(), QByteArray("7"),
                                         QByteArray("899899899899899899899899899899")}) {
                Pdf417Options options;
                options.eccLevel = 4;
                options.columns = 12;
                options.segmentIndex = index;
                options.segmentCount = count;
                options.fileId = id;
                EXPECT_EQ(difference(payload.mid((index - 1) * size, size), options), "");
            }
    }
    // What zint refuses, we refuse with its words.
    struct Bad {
        int index, count;
        QByteArray id;
    };
    // In turn: a set of one, too large a count, an index below and above the range, an id with a
    // letter, an id group above 899, and two ids that are too long.
    for (const Bad& bad : std::initializer_list<Bad>{
             {1, 1, "123"},
             {1, 100000, "123"},
             {0, 3, "123"},
             {4, 3, "123"},
             {1, 3, "12a"},
             {1, 3, "900"},
             {1, 3, "123456789012345678901234567890123"},
             {1, 3, "1234567890123456789012345678901"},
         }) {
        Pdf417Options options;
        options.segmentIndex = bad.index;
        options.segmentCount = bad.count;
        options.fileId = bad.id;
        // Needed beside the comparison, which would also pass if both encoders accepted the
        // options.
        EXPECT_FALSE(pdf417Codewords("DATA", options).ok());
        EXPECT_EQ(difference("DATA", options), "");
    }
}

TEST(Pdf417Encoder, EqualsZintAtTheLimitsAndPastThem) {
    QRandomGenerator random(929);
    const QByteArray binary = randomBytes(random, 1200);
    // For each level, the largest binary data that fits, and one byte more.
    for (int ecc = 0; ecc <= 8; ++ecc) {
        // Bisects for the largest size that encodes. This relies on a size that fits meaning that
        // every smaller one fits too.
        int low = 1;
        int high = static_cast<int>(binary.size());
        Pdf417Options options;
        options.eccLevel = ecc;
        while (low < high) {
            // Rounds up so that the range shrinks each time: with low 5 and high 6 it tries 6,
            // while rounding down would try 5, set low to 5 again and never end.
            const int mid = (low + high + 1) / 2;
            if (pdf417Codewords(binary.left(mid), options).ok())
                low = mid;
            else
                high = mid - 1;
        }
        const Pdf417Codewords largest = pdf417Codewords(binary.left(low), options);
        // Level 8 is left out of these two checks only; its sizes around the limit are still
        // compared below.
        if (ecc < 8) {
            ASSERT_TRUE(largest.ok()) << ecc;
            EXPECT_GE(largest.rows * largest.columns, 900) << ecc;  // close to 928 codewords
        }
        for (const int size : {low - 1, low, low + 1, low + 2})
            for (const int columns : {0, 1, 9, 30}) {
                options.columns = columns;
                EXPECT_EQ(difference(binary.left(size), options), "");
            }
    }
    // Past what zint takes at all, and nothing at all.
    for (const int size : {2710, 2711, 17400, 17401}) {
        const QByteArray digits(size, '4');
        EXPECT_EQ(difference(digits, {}), "");
    }
    // The comparison only shows that both encoders agree; these two lines fix the wording itself.
    EXPECT_EQ(pdf417Codewords(QByteArray(2711, '4'), {}).error, "Error 463: Input string too long");
    EXPECT_EQ(pdf417Codewords(QByteArray(), {}).error,
              "Error 778: No input data (segment 0 empty)");
    // The values just outside the ranges: levels run from -1 to 8 and columns from 0 to 30.
    Pdf417Options bad;
    bad.eccLevel = 9;
    EXPECT_EQ(difference("X", bad), "");
    bad.eccLevel = -2;
    EXPECT_EQ(difference("X", bad), "");
    // Puts the level back to its default, so that the bad column count is the only thing wrong.
    bad = {};
    bad.columns = 31;
    EXPECT_EQ(difference("X", bad), "");
    bad.columns = -1;
    EXPECT_EQ(difference("X", bad), "");
    // A width that would need more than 90 rows: zint widens it and calls that an error.
    bad = {};
    // Two columns in 90 rows hold 180 codewords, while 400 random bytes need more than 330 at 5
    // codewords for 6 bytes.
    bad.columns = 2;
    EXPECT_EQ(difference(binary.left(400), bad), "");
    EXPECT_TRUE(pdf417Codewords(binary.left(400), bad).error.contains("Columns increased"));
}

TEST(Pdf417Encoder, EqualsZintOverThousandsOfGeneratedPayloads) {
    QRandomGenerator random(20270102);
    int symbols = 0;
    for (int n = 0; n < 4000; ++n) {
        // A quarter of the sizes may reach 1400 bytes, near and past what a symbol holds; the
        // others stay within 200.
        const int size = 1 + random.bounded(random.bounded(4) == 0 ? 1400 : 200);
        const QByteArray data =
            random.bounded(3) == 0 ? randomBytes(random, size) : mixedData(random, size);
        Pdf417Options options;
        // The upper bound is exclusive, here and below: levels -1 to 8, columns 1 to 30, sets of 2
        // to 11 symbols and an index from 1 to the count.
        options.eccLevel = random.bounded(-1, 9);
        options.columns = random.bounded(4) == 0 ? 0 : random.bounded(1, 31);
        if (random.bounded(3) == 0) {
            options.segmentCount = random.bounded(2, 12);
            options.segmentIndex = random.bounded(1, options.segmentCount + 1);
            // Two groups from 000 to 899, each padded to three digits: 7 and 45 give "007045".
            // Unpadded, the digits would group differently.
            options.fileId = QByteArray::number(random.bounded(900)).rightJustified(3, '0') +
                             QByteArray::number(random.bounded(900)).rightJustified(3, '0');
        }
        const std::string d = difference(data, options);
        // Stops at the first difference and prints the data in hex, so that it can be added to the
        // table of fixed cases.
        ASSERT_EQ(d, "") << "payload " << n << ": " << data.toHex().toStdString();
        symbols += pdf417Codewords(data, options).ok();
    }
    EXPECT_GT(symbols, 2000);  // most of them make a symbol; the rest are errors compared
}

/// The module image drawn two dots a module with a quiet zone, as one byte a dot.
QImage raster(const QImage& modules) {
    // Four white modules on each side make 8 dots, so a symbol of 86 modules becomes 2 * 86 + 16 =
    // 188 dots wide.
    constexpr int kDots = 2;
    constexpr int kQuiet = 4 * kDots;
    QImage r(modules.width() * kDots + 2 * kQuiet, modules.height() * kDots + 2 * kQuiet,
             QImage::Format_Grayscale8);
    r.fill(255);
    for (int y = 0; y < modules.height(); ++y)
        for (int x = 0; x < modules.width(); ++x)
            if (modules.pixelIndex(x, y) == 0)
                for (int dy = 0; dy < kDots; ++dy)
                    std::memset(r.scanLine(kQuiet + y * kDots + dy) + kQuiet + x * kDots, 0, kDots);
    return r;
}

/// zint's modules as encodePdf417 draws them: three lines a row, colour 0 a bar.
bool sameModules(const QImage& image, const ZintPdf417& theirs) {
    // Also guards the indexing below. When zint failed, its rows are 0 and its list is empty, so
    // an image of any height returns false here.
    if (image.width() != theirs.width || image.height() != theirs.rows * 3) return false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixelIndex(x, y) == 0) != (theirs.modules[y / 3][x] == '1')) return false;
    return true;
}

TEST(Pdf417Encoder, SetsAreZintsSymbolsAndARetryStartsAfresh) {
    // Every symbol of a set is zint's with the options encodePdf417 gives it.
    QRandomGenerator random(31);
    const QByteArray program = randomBytes(random, 1500);
    for (const double aspect : {1.0, 2.5, 9.0})
        for (const char* ecl : {"", "40", "150"}) {
            Preferences prefs;
            prefs.ecl = ecl;
            const Pdf417Encoding set = encodePdf417(pdf417Payload(program), 4, aspect, prefs);
            ASSERT_EQ(set.status, 1) << set.error.toStdString();
            const int n = static_cast<int>(set.symbols.size());
            for (int i = 0; i < n; ++i) {
                const QByteArray& part = set.symbols[i].data;
                Pdf417Options options;
                // The level comes from the size of the first part and holds for the whole set,
                // while the columns follow from each part's own size.
                options.eccLevel =
                    pdf417EccLevel(ecl, static_cast<int>(set.symbols[0].data.size()));
                options.columns =
                    pdf417Columns(aspect, static_cast<int>(part.size()), options.eccLevel);
                if (n > 1) {
                    options.segmentIndex = i + 1;
                    options.segmentCount = n;
                    // The CRC covers the whole payload and not the part, so every symbol of the
                    // set carries the same file id. A CRC of 1234567890 gives 90 and 142, hence
                    // "090142".
                    const quint32 crc = static_cast<quint32>(
                        crc32(0, reinterpret_cast<const Bytef*>(pdf417Payload(program).constData()),
                              static_cast<uInt>(pdf417Payload(program).size())));
                    options.fileId = QByteArray::number(crc % 900).rightJustified(3, '0') +
                                     QByteArray::number((crc / 900) % 900).rightJustified(3, '0');
                }
                ZintPdf417 theirs = zintPdf417(part, options);
                // Follows the encoder's second try: when the computed columns are refused, zint
                // chooses them itself.
                if (!theirs.error.isEmpty()) {
                    options.columns = 0;
                    theirs = zintPdf417(part, options);
                }
                EXPECT_TRUE(sameModules(set.symbols[i].modules, theirs))
                    << "aspect " << aspect << ", ecl \"" << ecl << "\", symbol " << i;
            }
        }
    // Columns chosen from an estimate that the data outgrows (no error correction preference,
    // so the encoder's own level is larger than the estimate's): zint widens the symbol and
    // calls that an error, and the second try lets it choose. That try is a symbol of its own:
    // zint, given the same symbol again, drew it over the first one's modules, unreadable.
    int retried = 0;
    for (int size = 700; size <= 1100 && retried < 3; ++size) {
        const QByteArray part = randomBytes(random, size);
        Pdf417Options options;
        options.columns = pdf417Columns(1.0, size, -1);
        // Only sizes whose first try fails this way lead to a second one; the others would test
        // nothing new here.
        if (!pdf417Codewords(part, options).error.contains("Columns increased")) continue;
        ++retried;
        const Pdf417Encoding one = encodePdf417(part, 1, 1.0, Preferences{});
        ASSERT_EQ(one.status, 1) << one.error.toStdString();
        options.columns = 0;
        EXPECT_TRUE(sameModules(one.symbols.front().modules, zintPdf417(part, options)));
        const std::optional<QByteArray> read = readBack(raster(one.symbols.front().modules), 0);
        ASSERT_TRUE(read.has_value()) << size << " bytes";
        EXPECT_EQ(*read, part);
    }
    // Fails if the sizes tried give fewer than three such cases, so the second try cannot drop out
    // of the test unnoticed.
    EXPECT_EQ(retried, 3);
}

// Agreement with zint does not show that a symbol can be read, so here each one is drawn, decoded
// and compared with the bytes that went in.
TEST(Pdf417Encoder, SymbolsReadBackAsTheirData) {
    QRandomGenerator random(5);
    std::vector<QByteArray> table = examplePayloads();
    // Keeps the first four payloads. Were there fewer, this would fill up with empty arrays, which
    // do not encode, and the test would fail below.
    table.resize(4);
    table.push_back(QByteArray(300, '8'));
    table.push_back("Kitchen 12, west wall: 600DL & 600DR (2x)");
    table.push_back(randomBytes(random, 700));
    table.push_back(mixedData(random, 500));
    for (const QByteArray& data : table)
        for (const int ecc : {-1, 2, 6}) {
            Pdf417Options options;
            options.eccLevel = ecc;
            const Pdf417Codewords symbol = pdf417Codewords(data, options);
            ASSERT_TRUE(symbol.ok()) << symbol.error.toStdString();
            const std::optional<QByteArray> read =
                readBack(raster(pdf417ModuleImage(symbol, 3)), 0);
            ASSERT_TRUE(read.has_value()) << data.size() << " bytes, ecc " << ecc;
            EXPECT_EQ(*read, data);
        }
}

}  // namespace
}  // namespace varnook
