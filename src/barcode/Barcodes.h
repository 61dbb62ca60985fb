#pragma once

#include <QByteArray>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

namespace varnook {

/// A symbol drawn as vectors: the bars (or squares) as one path in module units, and its size.
struct BarcodeSymbol {
    QPainterPath path;
    QImage modules;       ///< or, for 2D symbols, one pixel per module (one bit deep)
    QSizeF size;          ///< module units
    int moduleCount = 0;  ///< modules across (a linear symbol's narrowest bar is one)
    int rows = 0;         ///< a 2D symbol's rows (its module image has three pixel lines a row)
    /// A linear symbol's bars: across in modules, down as shares of its height (0 to 1).
    std::vector<QRectF> bars;
    QByteArray data;  ///< what the symbol carries (a set's symbol: its own piece)
    QString error;    ///< the encoder's reason when the data cannot be encoded
    bool ok() const { return error.isEmpty(); }
};

/// The zint symbology of a designer symbology number (8 and 13 Code 39, 9 Code 128, 10 GS1-128,
/// 15 Code 11, 18 extended Code 39, 26 Telepen, 34 RM4SCC, 35 KIX, 36 and 37 Code 93); 0 for a
/// number the designer does not offer.
int zintSymbology(int designerNumber);

/// Encodes data in a linear symbology without human-readable text.
BarcodeSymbol encodeLinearBarcode(int designerNumber, const QByteArray& data);

/// The data of the sample symbol the designer shows for a linear barcode: "TALLIMO" where the
/// symbology takes letters, digits where it takes only those (Code 11), and an application
/// identifier with the text for GS1-128, so every symbology has a sample it can encode.
QByteArray barcodeSampleData(int designerNumber);

/// The designer number of a barcode object's symbology (the last two characters of its "Tpe"
/// attribute); 8 when the object names none the designer offers.
int barcodeSymbologyOf(const QString& tpe);

/// The label printer's resolution when nothing better is known.
inline constexpr double kDefaultPrinterDpi = 203;
/// A module narrower than this many printer dots does not scan reliably.
inline constexpr double kLeastModuleDots = 2;

/// The label printer's resolution from [PDFPrinting] PDFDPI as typed: its number when it is a
/// printer's resolution (100 to 2400 dpi), else kDefaultPrinterDpi.
double labelPrinterDpi(const QString& pdfDpi);

/// The warning for a barcode whose modules print narrower than kLeastModuleDots: widthTwips wide
/// over modules modules (the narrowest bar is one) at dpi. Empty when its modules are wide enough.
/// "Barcode BAR1 has modules of 1.3 dots at 203 dpi, too small to scan reliably; make it at least
/// 2.1 in wide"
QString smallModuleWarning(const QString& name, double widthTwips, double modules, double dpi);

}  // namespace varnook
