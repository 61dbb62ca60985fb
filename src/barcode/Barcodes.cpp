/*
 * Turns designer symbology numbers and bytes into linear symbols through zint, and works out
 * whether a symbol's modules print wide enough to scan. zintSymbology is the table behind
 * encoding, sample data and an object's type, with 0 marking an unknown number.
 * encodeLinearBarcode runs zint's encoding and vector steps in turn and copies the outcome into a
 * BarcodeSymbol.
 */
#include "barcode/Barcodes.h"

#include <cmath>

#include "barcode/ZintSymbol.h"
#include "base/Numbers.h"

namespace varnook {

namespace {

/// zint's vector output as a path: rectangles (bars), hexagons and circles.
QPainterPath vectorPath(const zint_vector* vector) {
    QPainterPath path;
    // With the winding rule, shapes that overlap stay filled, where the odd-even default would
    // leave a hole.
    path.setFillRule(Qt::WindingFill);
    for (const zint_vector_rect* r = vector->rectangles; r; r = r->next)
        path.addRect(QRectF(r->x, r->y, r->width, r->height));
    for (const zint_vector_circle* c = vector->circles; c; c = c->next)
        path.addEllipse(QPointF(c->x, c->y), c->diameter / 2, c->diameter / 2);
    return path;
}

}  // namespace

int zintSymbology(int n) {
    switch (n) {
        case 8:
        case 13:
            return BARCODE_CODE39;
        case 9:
            return BARCODE_CODE128;
        case 10:
            return BARCODE_GS1_128;
        case 15:
            return BARCODE_CODE11;
        case 18:
            return BARCODE_EXCODE39;
        case 26:
            return BARCODE_TELEPEN;
        case 34:
            return BARCODE_RM4SCC;
        case 35:
            return BARCODE_KIX;
        case 36:
        case 37:
            return BARCODE_CODE93;  // zint's Code 93 takes full ASCII through its shift pairs
        default:
            return 0;
    }
}

BarcodeSymbol encodeLinearBarcode(int designerNumber, const QByteArray& data) {
    BarcodeSymbol result;
    const int symbology = zintSymbology(designerNumber);
    if (symbology == 0) {
        result.error =
            QStringLiteral("symbology %1 is not one of the designer's").arg(designerNumber);
        return result;
    }
    ZintSymbol symbol(ZBarcode_Create());
    symbol->symbology = symbology;
    symbol->show_hrt = 0;
    // Makes zint's warnings count as errors, so they reach the check below and no symbol is
    // returned.
    symbol->warn_level = WARN_FAIL_ALL;
    // GS1_MODE reads square brackets as marking application identifiers, as in the sample
    // "[91]TALLIMO".
    symbol->input_mode = symbology == BARCODE_GS1_128 ? GS1_MODE : DATA_MODE;
    const int error =
        ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                        static_cast<int>(data.size()));
    // The order matters: the vector is built from the encoded symbol and exists only after that
    // call.
    if (error >= ZINT_ERROR || ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR ||
        !symbol->vector) {
        result.error = QString::fromLatin1(symbol->errtxt);
        // ok() goes by an empty error, so a failure without a text needs one.
        if (result.error.isEmpty()) result.error = QStringLiteral("the data cannot be encoded");
        return result;
    }
    result.path = vectorPath(symbol->vector);
    result.size = QSizeF(symbol->vector->width, symbol->vector->height);
    result.moduleCount = symbol->width;
    // Vector units per module: a vector 200 wide over 100 modules gives 2, so a bar at 20 and 4
    // wide is stored at 10 and 2 wide. The fallback of 1 avoids dividing by zero.
    const double unit = symbol->width > 0 ? symbol->vector->width / symbol->width : 1;
    const double height = symbol->vector->height > 0 ? symbol->vector->height : 1;
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
        result.bars.emplace_back(r->x / unit, r->y / height, r->width / unit, r->height / height);
    result.data = data;
    return result;
}

QByteArray barcodeSampleData(int designerNumber) {
    switch (zintSymbology(designerNumber)) {
        case BARCODE_CODE11:
            return QByteArrayLiteral("12345");
        case BARCODE_GS1_128:
            return QByteArrayLiteral("[91]TALLIMO");
        default:
            return QByteArrayLiteral("TALLIMO");
    }
}

// Takes the fourth and fifth characters: "abc10" gives 10. A shorter text or one without a number
// there gives 0, which falls back to 8.
int barcodeSymbologyOf(const QString& tpe) {
    const int number = tpe.size() >= 5 ? tpe.mid(3, 2).toInt() : 0;
    return zintSymbology(number) != 0 ? number : 8;
}

double labelPrinterDpi(const QString& pdfDpi) {
    const double dpi = leadingNumber(pdfDpi.trimmed());
    return dpi >= 100 && dpi <= 2400 ? dpi : kDefaultPrinterDpi;
}

QString smallModuleWarning(const QString& name, double widthTwips, double modules, double dpi) {
    if (modules <= 0 || widthTwips <= 0 || dpi <= 0) return {};
    // There are 1440 twips to the inch: 2016 twips over 210 modules at 203 dpi make 1.4 / 210 *
    // 203, about 1.35 dots, shown as 1.3.
    const double dots = widthTwips / 1440.0 / modules * dpi;
    if (dots >= kLeastModuleDots) return {};
    // Both rounded the safe way: the dots down, the width that reads up.
    const double shownDots = std::floor(dots * 10) / 10;
    // The 210 modules need 420 / 203 = 2.07 inches, shown as 2.1. The tiny subtraction keeps a
    // width that is exactly a tenth from being pushed up to the next by floating-point error.
    const double inches = std::ceil(kLeastModuleDots * modules / dpi * 10 - 1e-9) / 10;
    // All four texts go into one arg call, so a "%2" inside the name is not taken for a
    // placeholder.
    return QStringLiteral(
               "Barcode %1 has modules of %2 dots at %3 dpi, too small to scan reliably; "
               "make it at least %4 in wide")
        .arg(name, QString::number(shownDots, 'f', 1), QString::number(dpi),
             QString::number(inches, 'f', 1));
}

}  // namespace varnook
