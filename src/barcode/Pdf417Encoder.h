#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <vector>

namespace varnook {

/// What a PDF417 symbol is made with: the data bytes go in byte, text and numeric compaction as
/// zint 2.11.1 chooses them, so a symbol is module for module the one zint makes with the same
/// options (binary input, every warning an error).
struct Pdf417Options {
    int eccLevel = -1;  ///< 0..8 (2 << level error codewords); -1 chooses from the data
    int columns = 0;    ///< data columns, 1..30; 0 chooses from the data
    /// A Macro PDF417 set: this symbol's place (1..count) in a set of count (2..99999), and the
    /// set's file id (digits, in triplets 000 to 899). A count of 0 is a symbol alone.
    int segmentIndex = 0;
    int segmentCount = 0;
    QByteArray fileId;
};

/// A symbol's codewords in rows: each row's columns of data, error correction last.
struct Pdf417Codewords {
    int rows = 0;
    int columns = 0;
    int eccLevel = 0;
    std::vector<int> codewords;  ///< rows * columns
    /// Why no symbol was made, in zint's words ("Error 464: Input string too long").
    QString error;
    bool ok() const { return error.isEmpty(); }
    /// Modules across: start, left indicator, the columns, right indicator, stop.
    int width() const { return 17 * columns + 69; }
};

Pdf417Codewords pdf417Codewords(const char* data, qsizetype size, const Pdf417Options& options);
inline Pdf417Codewords pdf417Codewords(const QByteArray& data, const Pdf417Options& options) {
    return pdf417Codewords(data.constData(), data.size(), options);
}

/// The symbol's modules as a one-bit image, one pixel per module, rowHeight lines a row: colour
/// 0 black (a bar), colour 1 white (a PDF writer keeps such an image as a lossless one-bit image;
/// another colour table would become RGB), every bit past the last module white, so equal
/// symbols are equal images byte for byte. A null image when the codewords hold no symbol.
QImage pdf417ModuleImage(const Pdf417Codewords& symbol, int rowHeight);

}  // namespace varnook
