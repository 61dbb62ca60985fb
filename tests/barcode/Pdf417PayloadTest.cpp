/*
 * Checks the payload that carries a program in PDF417 symbols, from its header to the images made
 * of it. The payload starts with a marker byte, "11", five digits of length and three check
 * digits, 11 bytes in all, followed by the content, either deflated or as it is. Contents go
 * through pdf417Payload() and back through decodePdf417Payload(), and the compressed bytes are
 * held against zlib's own. Malformed headers are written by hand and given straight to the
 * decoder, and one is drawn as a picture for the program's decode command. The remaining tests
 * cover capacity, symbol shape and repeatable images.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>

#include "TestSupport.h"
#include "barcode/Pdf417.h"

namespace varnook {
namespace {

TEST(Pdf417Payload, LayoutAndRoundTrip) {
    const QByteArray text = QByteArray("G0 X100 Y200\r\n").repeated(40);
    const QByteArray packed = pdf417Payload(text);
    // The marker tells the decoder what follows the header: F1 for compressed content, D1 for
    // content carried as it is.
    EXPECT_EQ(packed.left(1), "\xF1");
    EXPECT_EQ(packed.mid(1, 2), "11");
    // The length is that of the content before compression: 40 lines of 14 bytes give "00560".
    EXPECT_EQ(packed.mid(3, 5), QByteArray::number(text.size()).rightJustified(5, '0'));
    EXPECT_LT(packed.size(), text.size());
    EXPECT_EQ(decodePdf417Payload(packed).content, text);

    const QByteArray tiny = "P1!";  // does not get shorter: carried as it is
    const QByteArray stored = pdf417Payload(tiny);
    EXPECT_EQ(stored.left(1), "\xD1");
    EXPECT_EQ(stored.mid(11), tiny);
    EXPECT_EQ(decodePdf417Payload(stored).content, tiny);

    // 4672 bytes go through the buffer form, 4673 through the stream form (check digits "000").
    QByteArray random(4673, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char& c : random) c = static_cast<char>(generator.bounded(256));
    // True for this seed, but not for any data: a CRC can yield the digits "000" by itself, so
    // another seed might fail here.
    EXPECT_NE(pdf417Payload(random.left(4672)).mid(8, 3), "000");
    const QByteArray stream = pdf417Payload(random);
    EXPECT_EQ(stream.mid(8, 3), "000");
    EXPECT_EQ(decodePdf417Payload(stream).content, random);
    EXPECT_EQ(decodePdf417Payload(pdf417Payload(random.left(4672))).content, random.left(4672));

    QByteArray damaged = packed;
    // Byte 20 lies behind the 11 bytes of header, in the compressed data, and XOR with a value
    // other than zero is sure to change it.
    damaged[20] = static_cast<char>(damaged[20] ^ 0x55);
    EXPECT_FALSE(decodePdf417Payload(damaged).ok());
    EXPECT_FALSE(decodePdf417Payload("hello").ok());
}

TEST(Pdf417Payload, CompressedBytesAreZlibsLevelNine) {
    // The deflate stream is reused from one set to the next; each payload must still be exactly
    // what a fresh compression gives, whatever came before it.
    QRandomGenerator generator(11);
    // Long and short texts alternate, so that state left over from a longer one would show in the
    // next. No size exceeds 4672, which keeps them all in the buffer form.
    for (const int size : {3000, 40, 4672, 12, 2000}) {
        QByteArray text;
        while (text.size() < size)
            text += "G1 X" + QByteArray::number(generator.bounded(2000)) + " Y7\r\n";
        text.truncate(size);
        // compressBound gives the worst case for the buffer; compress2 then sets length to the
        // bytes really written, and the array is cut to that.
        uLongf length = compressBound(static_cast<uLong>(text.size()));
        QByteArray expected(static_cast<qsizetype>(length), Qt::Uninitialized);
        ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(expected.data()), &length,
                            reinterpret_cast<const Bytef*>(text.constData()),
                            static_cast<uLong>(text.size()), 9),
                  Z_OK);
        expected.truncate(static_cast<qsizetype>(length));
        const QByteArray payload = pdf417Payload(text);
        // Behind an F1 header the data must equal zlib's byte for byte. Any other marker is right
        // only if compression would not have made the text shorter.
        if (payload.startsWith('\xF1'))
            EXPECT_EQ(payload.mid(11), expected) << size;
        else
            EXPECT_GE(expected.size(), text.size()) << size;
    }
}

TEST(Pdf417Payload, CheckDigitsAreTheCrcsSecondToFourthDigits) {
    // The CRC is written as a signed decimal without its sign, the first digit is dropped and the
    // next three are taken, padded with zeros on the left. So 98765 gives "876", 123 leaves "23"
    // and gives "023", and 5 leaves nothing and gives "000".
    const std::pair<qint64, const char*> cases[] = {
        {1234567890, "234"}, {-1234567890, "234"}, {2147483647, "147"}, {-2147483648LL, "147"},
        {1234, "234"},       {-1234, "234"},       {1000, "000"},       {98765, "876"},
        {123, "023"},        {-123, "023"},        {12, "002"},         {-12, "002"},
        {5, "000"},          {-1, "000"},          {0, "000"},
    };
    for (const auto& [crc, digits] : cases)
        EXPECT_EQ(pdf417CheckDigits(static_cast<quint32>(crc)), QByteArray(digits)) << crc;
    // CRC-32 of "123456789" is CBF43926, as signed -873187034; nine bytes are carried uncompressed.
    const QByteArray payload = pdf417Payload("123456789");
    EXPECT_EQ(payload, QByteArray("\xD1"
                                  "11"
                                  "00009"
                                  "731"
                                  "123456789"));
    EXPECT_EQ(decodePdf417Payload(payload).content, "123456789");
    QByteArray wrong = payload;
    // Index 9 is the middle check digit, so "731" becomes "741" while length and content stay
    // right.
    wrong[9] = '4';
    EXPECT_EQ(decodePdf417Payload(wrong).error,
              "the check digits do not match: the data is damaged or incomplete");
}

// Only the compressed body, without a header, so that the tests can put any header in front of it.
QByteArray zlibOf(const QByteArray& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(data.constData()), static_cast<uLong>(data.size()), 9);
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

TEST(Pdf417Payload, HostileHeadersAreRefused) {
    // Seven bytes with the line end, so "00007" is the true length and the cases that carry it
    // fail for another reason.
    const QByteArray program = zlibOf("G0 X1\r\n");
    const QByteArray bomb = zlibOf(QByteArray(20 * 1024 * 1024, 'A'));  // 20 MB from about 20 KB
    struct Case {
        QByteArray payload;
        const char* error;  // start of the message
    };
    // The cases follow the header from front to back: marker, "11", length, check digits, then the
    // body. Signs and leading blanks are listed because ordinary number parsing, such as strtol,
    // accepts them.
    const Case cases[] = {
        {"", "the data does not start with a program header"},
        {"\xF1"
         "11"
         "0000",
         "the data does not start with a program header"},
        {"X11"
         "00007"
         "000" +
             program,
         "the data does not start with a program header"},
        {"\xF1"
         "12"
         "00007"
         "000" +
             program,
         "the data does not start with a program header"},
        {"\xF1"
         "11"
         "-0003"
         "000" +
             program,
         "the length in the header is not five digits"},
        {"\xF1"
         "11"
         "-9999"
         "000" +
             program,
         "the length in the header is not five digits"},
        {"\xD1"
         "11"
         "-0003"
         "000"
         "abc",
         "the length in the header is not five digits"},
        {"\xF1"
         "11"
         "+0007"
         "000" +
             program,
         "the length in the header is not five digits"},
        {"\xF1"
         "11"
         " 0007"
         "000" +
             program,
         "the length in the header is not five digits"},
        {"\xF1"
         "11"
         "0x007"
         "000" +
             program,
         "the length in the header is not five digits"},
        {"\xF1"
         "11"
         "00007"
         "-12" +
             program,
         "the check digits in the header are not three digits"},
        {"\xF1"
         "11"
         "00007"
         " 12" +
             program,
         "the check digits in the header are not three digits"},
        {"\xF1"
         "11"
         "00007"
         "0a0" +
             program,
         "the check digits in the header are not three digits"},
        {"\xF1"
         "11"
         "00010"
         "000" +
             bomb,
         "the program is longer than its header says"},
        {"\xF1"
         "11"
         "99999"
         "000" +
             bomb,
         "the program is longer than its header says"},
        {"\xF1"
         "11"
         "00007"
         "000" +
             program.left(program.size() - 3),
         "the compressed program does not decompress"},
        {"\xF1"
         "11"
         "00007"
         "000"
         "not zlib at all",
         "the compressed program does not decompress"},
        {"\xF1"
         "11"
         "00004"
         "000" +
             program,
         "the program is longer than its header says"},
        {"\xF1"
         "11"
         "00006"
         "000" +
             program,
         "the program's length does not match its header"},
        {"\xF1"
         "11"
         "00008"
         "000" +
             program,
         "the program's length does not match its header"},
        {"\xD1"
         "11"
         "00004"
         "000"
         "abc",
         "the program's length does not match its header"},
        {"\xD1"
         "11"
         "00000"
         "000"
         "abc",
         "the program's length does not match its header"},
    };
    for (const Case& c : cases) {
        const DecodedPayload decoded = decodePdf417Payload(c.payload);
        EXPECT_TRUE(decoded.error.startsWith(c.error))
            << c.payload.left(12).toStdString() << ": " << decoded.error.toStdString();
        // A refused payload must hand out nothing, not even the part that was decompressed before
        // the error was found.
        EXPECT_TRUE(decoded.content.isEmpty());
    }
    // The header's length bounds what comes out: with the stream form's line end, two bytes more.
    EXPECT_EQ(decodePdf417Payload("\xF1"
                                  "11"
                                  "00007"
                                  "000" +
                                  program)
                  .content,
              "G0 X1\r\n");
    // The 7 bytes that come out are the 5 announced plus CR LF, and the line end is dropped. In
    // the table above "00006" leaves one byte too many, and "00004" allows only 6 bytes, so the
    // output is already too long.
    EXPECT_EQ(decodePdf417Payload("\xF1"
                                  "11"
                                  "00005"
                                  "000" +
                                  program)
                  .content,
              "G0 X1");
    // A length of zero with nothing behind the header is a valid empty program, unlike the case
    // above where "abc" follows it.
    EXPECT_EQ(decodePdf417Payload("\xD1"
                                  "11"
                                  "00000"
                                  "000")
                  .content,
              "");
}

TEST(Pdf417Payload, ContentsBeyondTheHeadersLengthAreNotEncoded) {
    const QByteArray longest(kPdf417MaxContent, 'G');
    const QByteArray payload = pdf417Payload(longest);
    EXPECT_EQ(payload.mid(3, 5), "99999");
    EXPECT_EQ(decodePdf417Payload(payload).content, longest);
    // The length has five digits, so one byte beyond 99999 cannot be announced. The result is an
    // empty payload, which encodePdf417() answers with status 0.
    EXPECT_TRUE(pdf417Payload(longest + 'G').isEmpty());
    EXPECT_EQ(encodePdf417(pdf417Payload(longest + 'G'), 30, 3.0, Preferences{}).status, 0);
}

TEST(Pdf417Capacity, BoundedByTheSymbolsAndTheLengthDigits) {
    EXPECT_EQ(pdf417ContentCapacity(0), 0);
    EXPECT_EQ(pdf417ContentCapacity(-3), 0);
    // An upper limit and not a promise: one symbol holds only around 1100 bytes, so contents of
    // this length have to compress very well to fit.
    EXPECT_EQ(pdf417ContentCapacity(1), 99999);  // five digits of length
    EXPECT_EQ(pdf417ContentCapacity(1000000), 99999);
}

TEST(Pdf417Shape, ErrorCorrectionAndColumns) {
    // Without a preference the level is -1, which leaves the choice to the encoder.
    EXPECT_EQ(pdf417EccLevel("", 500), -1);
    EXPECT_EQ(pdf417EccLevel("0", 500), 0);
    EXPECT_EQ(pdf417EccLevel("10", 600), 5);  // 10% of 501 codewords: 51 -> 64 (level 5)
    // Level 8 is the highest there is, so a percentage that asks for more ends there.
    EXPECT_EQ(pdf417EccLevel("1000", 600), 8);
    EXPECT_LE(pdf417Columns(0.5, 500, 2), pdf417Columns(1.0, 500, 2));  // 0.5 is raised to 1
    EXPECT_EQ(pdf417Columns(40, 500, 2), pdf417Columns(25, 500, 2));    // 40 is lowered to 25
    EXPECT_GT(pdf417Columns(8, 500, 2), pdf417Columns(2, 500, 2));  // wider objects, more columns
}

TEST(Pdf417Symbols, EqualPayloadsGiveEqualImagesByteForByte) {
    // Widths whose lines end inside a 32-bit word leave padding bytes: they must be set too.
    for (const QByteArray& program :
         {QByteArray("P1.NC!N1 G1 X1 Y20\r\nN2 G0 Z5\r\n"), QByteArray(600, 'G')}) {
        Preferences prefs;
        prefs.ecl = "100";
        const Pdf417Encoding a = encodePdf417(pdf417Payload(program), 2, 1.9, prefs);
        const Pdf417Encoding b = encodePdf417(pdf417Payload(program), 2, 1.9, prefs);
        ASSERT_EQ(a.status, 1);
        // Has to stop the test on a mismatch, because the loop below uses the same index for both
        // sets.
        ASSERT_EQ(a.symbols.size(), b.symbols.size());
        for (size_t i = 0; i < a.symbols.size(); ++i) {
            const QImage& x = a.symbols[i].modules;
            const QImage& y = b.symbols[i].modules;
            ASSERT_EQ(x.size(), y.size());
            // Compares the memory of the images and not their pixels, since a comparison by pixels
            // would pass over differing padding bytes.
            EXPECT_EQ(QByteArrayView(x.constBits(), x.sizeInBytes()),
                      QByteArrayView(y.constBits(), y.sizeInBytes()))
                << program.size() << " bytes, " << x.width() << " modules wide";
        }
    }
}

TEST(Pdf417Decode, ANegativeLengthIsRefused) {
    // A symbol whose header gives the length "-0003": refused with a message, not a crash.
    const Pdf417Encoding e = encodePdf417(
        "\xF1"
        "11"
        "-0003"
        "000" +
            zlibOf("G0 X1\r\n"),
        1, 3.0, Preferences{});
    ASSERT_EQ(e.status, 1);
    const QImage& modules = e.symbols.front().modules;
    // Four pixels a module and a margin of 40 pixels, or ten modules, on each side. The
    // whole-number scale keeps the edges of the bars sharp.
    QImage image(modules.width() * 4 + 80, modules.height() * 4 + 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(QRect(40, 40, modules.width() * 4, modules.height() * 4), modules);
    painter.end();
    test::TempHome home;
    image.save(home.file("negative.png"));
    QProcess p;
    // Runs the built program as a process of its own, so that a crash in it is reported as a
    // failure here and does not end the tests.
    p.start(QStringLiteral(VARNOOK_BINARY), {"decode", home.file("negative.png")});
    ASSERT_TRUE(p.waitForFinished(60000));
    // Tells a crash from a refusal: the exit code only means something after a normal exit.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError())
                    .contains("the length in the header is not five digits"));
    // The error goes to standard error alone, so whoever takes the program from standard output
    // gets nothing.
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
}

}  // namespace
}  // namespace varnook
