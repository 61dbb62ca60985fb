/*
 * Decodes a rendered barcode raster with ZXing and compares the bytes found with those the symbol
 * was made from. One mapping from designer number to ZXing format decides both whether a symbology
 * counts as readable and which single format readBack looks for. readsAsCarried then does the
 * comparison, with a looser rule for GS1-128.
 */
#include "barcode/BarcodeReader.h"

#include <ZXing/ReadBarcode.h>
#include <zint.h>

#include <QString>

namespace varnook {

namespace {

ZXing::BarcodeFormat readerFormat(int designerNumber) {
    // Tested first because zintSymbology gives 0 for this number, which would end in None.
    if (designerNumber == 0) return ZXing::BarcodeFormat::PDF417;
    switch (zintSymbology(designerNumber)) {
        case BARCODE_CODE39:
        case BARCODE_EXCODE39:
            return ZXing::BarcodeFormat::Code39;
        case BARCODE_CODE128:
        case BARCODE_GS1_128:
            return ZXing::BarcodeFormat::Code128;
        case BARCODE_CODE93:
            return ZXing::BarcodeFormat::Code93;
        default:
            return ZXing::BarcodeFormat::None;
    }
}

}  // namespace

bool canReadBack(int designerNumber) {
    return readerFormat(designerNumber) != ZXing::BarcodeFormat::None;
}

std::optional<QByteArray> readBack(const QImage& raster, int designerNumber) {
    const ZXing::BarcodeFormat format = readerFormat(designerNumber);
    // The view below takes each byte as one pixel's luminance, so a raster of another depth is
    // turned away here.
    if (format == ZXing::BarcodeFormat::None || raster.isNull() ||
        raster.format() != QImage::Format_Grayscale8)
        return std::nullopt;
    ZXing::DecodeHints hints;
    // A raster made from the symbol's own dots: nothing to search, rotate or smooth.
    hints.setFormats(format);
    hints.setTryHarder(false);
    hints.setTryRotate(false);
    hints.setTryDownscale(false);
    hints.setIsPure(true);
    hints.setBinarizer(ZXing::Binarizer::FixedThreshold);
    hints.setTryCode39ExtendedMode(zintSymbology(designerNumber) == BARCODE_EXCODE39);
    // The view points into the raster's own pixels. The stride is passed because QImage pads its
    // lines to four bytes: 203 pixels take 204.
    const ZXing::ImageView view(raster.constBits(), raster.width(), raster.height(),
                                ZXing::ImageFormat::Lum, static_cast<int>(raster.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) return std::nullopt;
    // Raw bytes, since the payload may be a deflate stream that conversion to text would alter.
    if (format == ZXing::BarcodeFormat::PDF417)
        return QByteArray(reinterpret_cast<const char*>(result.bytes().data()),
                          static_cast<qsizetype>(result.bytes().size()));
    // Linear symbols carry Latin-1 text; the reader gives it as UTF-8.
    return QString::fromStdString(result.text()).toLatin1();
}

bool readsAsCarried(const QByteArray& read, const QByteArray& carried, int designerNumber) {
    if (designerNumber == 0 || zintSymbology(designerNumber) != BARCODE_GS1_128)
        return read == carried;
    // "[91]TALLIMO" and "91TALLIMO" both become "91TALLIMO".
    const auto elements = [](QByteArray text) {
        text.replace('[', QByteArray()).replace(']', QByteArray()).replace('\x1d', QByteArray());
        return text;
    };
    return elements(read) == elements(carried);
}

}  // namespace varnook
