/*
 * Loads the images named, collects the PDF417 symbols in them, joins those that belong to a Macro
 * PDF417 set and writes the decoded content to standard output. All images are read before
 * anything is joined, so an unreadable one ends the command with nothing written. Symbols that
 * stand alone come first, in the order found, then the sets in the order of their ids. Each
 * payload is checked just before it is written, so a damaged one leaves those before it already on
 * standard output.
 */
#include "app/DecodeCommand.h"

#include <ZXing/ReadBarcode.h>

#include <QImage>
#include <QImageReader>
#include <QRect>
#include <algorithm>
#include <cstdio>
#include <map>

#include "app/CommandOutput.h"
#include "barcode/Pdf417.h"
#include "base/FileRead.h"

namespace varnook {

namespace {

struct Segment {
    int index = 0;
    int count = 0;
    QByteArray bytes;
};

}  // namespace

const CommandTable& decodeCommandTable() {
    static const CommandTable table{"decode", "IMAGE...", {}};
    return table;
}

int runDecodeCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    if (const std::optional<int> done = parseCommand(parser, decodeCommandTable(), arguments, true))
        return *done;
    if (parser.positionalArguments().isEmpty())
        return commandUsageError(decodeCommandTable(), QStringLiteral("no image given"));
    QImageReader::setAllocationLimit(
        2048);  // megabytes: a letter sheet at 600 dpi is larger than Qt's default
    std::map<std::string, std::vector<Segment>> sets;  // Macro PDF417 sets by file id
    std::vector<QByteArray> singles;
    for (const QString& path : parser.positionalArguments()) {
        const FileBytes file = readRegularFile(path, kImageFileLimit);
        if (!file.ok()) {
            say(QStringLiteral("varnook decode: ") + file.error);
            return 2;
        }
        QImage image = QImage::fromData(file.bytes);
        if (image.isNull()) {
            say(QStringLiteral("varnook decode: cannot read the image %1").arg(path));
            return 2;
        }
        image = image.convertToFormat(QImage::Format_Grayscale8);
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::PDF417);
        hints.setTryHarder(true);
        // The view borrows the pixels of image, which must stay alive and unchanged while it is
        // read. QImage pads rows to four bytes, so the row length is passed too: 1001 gray pixels
        // take 1004 bytes.
        const ZXing::ImageView view(image.constBits(), image.width(), image.height(),
                                    ZXing::ImageFormat::Lum,
                                    static_cast<int>(image.bytesPerLine()));
        // The reader may find one large symbol twice (at 600 dpi, say): one reading per place.
        std::vector<std::pair<QByteArray, QRect>> seen;
        for (const ZXing::Result& r : ZXing::ReadBarcodes(view, hints)) {
            if (!r.isValid()) continue;
            const QByteArray bytes(reinterpret_cast<const char*>(r.bytes().data()),
                                   static_cast<qsizetype>(r.bytes().size()));
            // The upright box around the corners: (10,10), (50,10), (50,30) and (10,30) give 41 by
            // 21 pixels.
            QRect place;
            for (const ZXing::PointI& corner : r.position())
                place |= QRect(corner.x, corner.y, 1, 1);
            // Equal bytes alone are no repeat: two identical labels on one sheet have boxes apart,
            // and both count.
            if (std::any_of(seen.begin(), seen.end(), [&](const auto& s) {
                    return s.first == bytes && s.second.intersects(place);
                }))
                continue;
            seen.emplace_back(bytes, place);
            if (r.isPartOfSequence())
                sets[r.sequenceId()].push_back(Segment{r.sequenceIndex(), r.sequenceSize(), bytes});
            else
                singles.push_back(bytes);
        }
    }
    std::vector<QByteArray> payloads = singles;
    for (auto& [id, segments] : sets) {
        std::sort(segments.begin(), segments.end(),
                  [](const Segment& a, const Segment& b) { return a.index < b.index; });
        // Sets are made only by adding a segment, so front() exists here.
        const int count = segments.front().count;
        QByteArray payload;
        // Segment indexes count from 0 and the message from 1: with a count of 3 and index 1
        // absent, segment 2 of 3 is missing. A segment scanned twice is added once.
        for (int i = 0; i < count; ++i) {
            const auto found = std::find_if(segments.begin(), segments.end(),
                                            [i](const Segment& s) { return s.index == i; });
            if (found == segments.end()) {
                say(QStringLiteral("varnook decode: segment %1 of %2 of the set %3 is missing")
                        .arg(i + 1)
                        .arg(count)
                        .arg(QString::fromStdString(id)));
                return 1;
            }
            payload += found->bytes;
        }
        payloads.push_back(payload);
    }
    if (payloads.empty()) {
        say(QStringLiteral("varnook decode: no PDF417 symbol found"));
        return 1;
    }
    for (const QByteArray& payload : payloads) {
        const DecodedPayload decoded = decodePdf417Payload(payload);
        if (!decoded.ok()) {
            say(QStringLiteral("varnook decode: %1").arg(decoded.error));
            return 1;
        }
        std::fwrite(decoded.content.constData(), 1, static_cast<size_t>(decoded.content.size()),
                    stdout);
    }
    return 0;
}

}  // namespace varnook
