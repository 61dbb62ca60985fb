/*
 * Fits barcodes to whole printer dots, so that equal modules come out equally wide. dotLayout
 * turns a box in twips into dots per module and per row, and the drawing functions take that
 * DotLayout: linear bars become a path, 2D symbols a one-bit image, and printedRaster renders
 * either kind at one pixel a dot with a quiet zone. A shave takes dots off the end of each dark
 * run. All of them use the same rounding helpers, so the raster agrees with what is drawn.
 */
#include "barcode/BarcodeDots.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Numbers.h"

namespace varnook {

namespace {

constexpr double kTwipsPerInchD = 1440.0;

/// Whole dots in a length of the page, a hair of rounding error allowed for (7.0000001 is 7).
int wholeDots(double twips, double dpi) {
    // Rounds down so that a symbol does not outgrow its box: 720 twips at 203 dpi are 101.5 dots
    // and give 101.
    return static_cast<int>(std::floor(twips / kTwipsPerInchD * dpi + 1e-6));
}

/// The image lines of a 2D symbol's module image that hold its rows, one a row.
int linesPerRow(const BarcodeSymbol& symbol) {
    return symbol.rows > 0 ? std::max(1, static_cast<int>(symbol.modules.height() / symbol.rows))
                           : 1;
}

int rowsOf(const BarcodeSymbol& symbol) {
    return symbol.rows > 0 ? symbol.rows : symbol.modules.height();
}

// Bits run from the highest down and a clear bit is dark. Column 10 is in byte 1, shifted right by
// 5.
bool darkModule(const uchar* line, int column) {
    return !((line[column >> 3] >> (7 - (column & 7))) & 1);
}

/// The dark runs of one module line of a 2D symbol, in modules: [from, to).
template <typename F>
void forEachRun(const uchar* line, int width, F&& f) {
    // Modules light, dark, dark, light give one call f(1, 3). A run that reaches the edge is
    // closed at width.
    for (int column = 0; column < width;) {
        if (!darkModule(line, column)) {
            ++column;
            continue;
        }
        const int from = column;
        while (column < width && darkModule(line, column)) ++column;
        f(from, column);
    }
}

/// A shaved run's end: shave dots off, never below one dot.
double shavedEnd(double from, double to, double shave) {
    // A run from 0 to 3 with shave 1 ends at 2; with shave 8 it ends at 1 instead of vanishing. A
    // run already narrower than a dot keeps its width.
    return std::max(from + std::min(1.0, to - from), to - shave);
}

}  // namespace

QRectF DotLayout::twips() const {
    const double k = kTwipsPerInchD / dpi;
    return QRectF(dots.x() * k, dots.y() * k, dots.width() * k, dots.height() * k);
}

QRectF DotLayout::drawnTwips() const {
    // Each side is moved by kDotNudgeTwips, as linearBarsPath does with each bar, so both ways of
    // drawing treat their edges alike.
    return twips().adjusted(kDotNudgeTwips, kDotNudgeTwips, -kDotNudgeTwips, -kDotNudgeTwips);
}

// Sizes round down and the corner goes to the nearest dot. A box of 2880 twips at 300 dpi has 600
// dots; 95 modules get 6 dots each, 570 in all, and the 30 left over stay at the right, as the
// symbol is not centred.
DotLayout dotLayout(const QRectF& box, int modulesAcross, int rowsDown, double dpi) {
    DotLayout layout;
    layout.dpi = dpi > 0 ? dpi : kDefaultPrinterDpi;
    modulesAcross = std::max(1, modulesAcross);
    rowsDown = std::max(1, rowsDown);
    // One dot is the least a module can have, so a symbol can exceed its box: 95 modules in 50
    // dots come out 95 dots wide.
    layout.moduleDots = std::max(1, wholeDots(box.width(), layout.dpi) / modulesAcross);
    layout.rowDots = std::max(1, wholeDots(box.height(), layout.dpi) / rowsDown);
    const auto nearestDot = [&](double twips) {
        return static_cast<int>(std::lround(twips / kTwipsPerInchD * layout.dpi));
    };
    layout.dots = QRect(nearestDot(box.x()), nearestDot(box.y()), layout.moduleDots * modulesAcross,
                        layout.rowDots * rowsDown);
    return layout;
}

// A symbol with a module image is measured by its columns and rows. A linear one counts as a
// single row, so rowDots becomes the full bar height.
DotLayout dotLayout(const BarcodeSymbol& symbol, const QRectF& box, double dpi) {
    if (!symbol.modules.isNull())
        return dotLayout(box, symbol.modules.width(), rowsOf(symbol), dpi);
    return dotLayout(box, symbol.moduleCount, 1, dpi);
}

// Zero, negative and non-finite numbers mean no shave, and anything above 8 dots is cut to 8.
double pixelShaveDots(const QString& text) {
    const double shave = leadingNumber(text.trimmed());
    return std::isfinite(shave) && shave > 0 ? std::min(shave, 8.0) : 0.0;
}

// Finds the fewest pixels a dot that show the shave exactly: 0.5 gives 2, 0.25 gives 4. A shave of
// 0.3 fits none, so 4 is used and run ends are rounded to quarter dots.
int shaveSubdivision(double shave) {
    for (int sub = 1; sub <= 4; ++sub) {
        const double pixels = shave * sub;
        if (std::fabs(pixels - std::round(pixels)) < 1e-6) return sub;
    }
    return 4;
}

std::vector<DotBar> linearDotBars(const BarcodeSymbol& symbol, const DotLayout& layout,
                                  double shave) {
    std::vector<DotBar> bars;
    bars.reserve(symbol.bars.size());
    const int height = layout.dots.height();
    // Bars are measured in modules across and in fractions of the height down. At 3 dots a module,
    // a bar from 2 to 4 covers dots 6 to 12, or 6 to 11 with shave 1. Bars without width after
    // rounding are dropped, and flat ones get one dot of height.
    for (const QRectF& bar : symbol.bars) {
        DotBar b;
        b.from = std::round(bar.left()) * layout.moduleDots;
        const double to = std::round(bar.right()) * layout.moduleDots;
        if (to <= b.from) continue;
        b.to = shavedEnd(b.from, to, shave);
        b.top = static_cast<int>(std::lround(bar.top() * height));
        b.bottom = static_cast<int>(std::lround(bar.bottom() * height));
        if (b.bottom <= b.top) b.bottom = b.top + 1;
        bars.push_back(b);
    }
    return bars;
}

QPainterPath linearBarsPath(const BarcodeSymbol& symbol, const DotLayout& layout, double shave) {
    QPainterPath path;
    // With the default odd-even rule, an area where two bars overlap would be left unfilled.
    path.setFillRule(Qt::WindingFill);
    const double k = kTwipsPerInchD / layout.dpi;
    const QPoint corner = layout.dots.topLeft();
    for (const DotBar& b : linearDotBars(symbol, layout, shave))
        path.addRect(QRectF(
            (corner.x() + b.from) * k + kDotNudgeTwips, (corner.y() + b.top) * k + kDotNudgeTwips,
            (b.to - b.from) * k - 2 * kDotNudgeTwips, (b.bottom - b.top) * k - 2 * kDotNudgeTwips));
    return path;
}

QImage dotModuleImage(const BarcodeSymbol& symbol, const DotLayout& layout, double shave) {
    const int rows = rowsOf(symbol);
    const int lines = linesPerRow(symbol);
    const int modules = symbol.modules.width();
    const int sub = shave > 0 ? shaveSubdivision(shave) : 1;
    // Unshaved, a pixel is a module. Shaved, a module of 4 dots with shave 0.5 takes 4 × 2 = 8
    // pixels, enough to place the shaved end. The height is one line a row either way.
    const int perModule = shave > 0 ? layout.moduleDots * sub : 1;
    QImage image(modules * perModule, rows, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // White to the end of every line, so equal symbols are equal images byte for byte.
    std::memset(image.bits(), 0xFF, static_cast<size_t>(image.sizeInBytes()));
    for (int row = 0; row < rows; ++row) {
        const uchar* in = symbol.modules.constScanLine(row * lines);
        uchar* out = image.scanLine(row);
        if (shave <= 0) {
            // Both images use the same bit order with dark as 0, so a line is copied whole; the
            // smaller stride keeps the copy within both.
            std::memcpy(
                out, in,
                static_cast<size_t>(std::min(image.bytesPerLine(), symbol.modules.bytesPerLine())));
            continue;
        }
        forEachRun(in, modules, [&](int from, int to) {
            const double dotFrom = from * layout.moduleDots, dotTo = to * layout.moduleDots;
            const int pxFrom = static_cast<int>(dotFrom * sub);
            // Only the end moves. Modules 1 to 3 at 4 dots with shave 0.5 are dots 4 to 11.5,
            // which at 2 pixels a dot are pixels 8 to 22.
            const int pxTo = static_cast<int>(std::lround(shavedEnd(dotFrom, dotTo, shave) * sub));
            for (int x = pxFrom; x < pxTo; ++x)
                out[x >> 3] &= static_cast<uchar>(~(0x80 >> (x & 7)));
        });
    }
    return image;
}

QImage printedRaster(const BarcodeSymbol& symbol, const DotLayout& layout, double shave,
                     int quietModules) {
    const int quiet = quietModules * layout.moduleDots;
    const int dotsAcross = layout.dots.width();
    const bool linear = symbol.modules.isNull();
    // Every row of a plain linear symbol is the same: a few do for a reader.
    const int height = linear ? std::min(layout.dots.height(), 8) : layout.dots.height();
    QImage raster(dotsAcross + 2 * quiet, height + 2 * quiet, QImage::Format_Grayscale8);
    // One pointer for the whole raster: scanLine() would check for a shared copy at every call.
    uchar* const bits = raster.bits();
    const qsizetype stride = raster.bytesPerLine();
    const auto lineBytes = static_cast<size_t>(stride);  // padding too: equal rasters, equal bytes
    // Points at the symbol's first dot in line y, past the left quiet zone. Lines from -quiet are
    // valid, and subtracting quiet gives the start of the whole line.
    const auto symbolLine = [&](int y) { return bits + (quiet + y) * stride + quiet; };
    // A dot is dark when the symbol covers its centre.
    const auto darken = [&](uchar* line, double from, double to) {
        // From 4 to 11.5 darkens dots 4 to 10: dot 11 has its centre exactly on the edge and stays
        // light. The clamps keep the quiet zones light.
        const int first = std::max(0, static_cast<int>(std::ceil(from - 0.5))),
                  last = std::min(dotsAcross, static_cast<int>(std::ceil(to - 0.5)));
        if (last > first) std::memset(line + first, 0, static_cast<size_t>(last - first));
    };
    if (linear) {
        for (int y = 0; y < raster.height(); ++y) std::memset(bits + y * stride, 255, lineBytes);
        // Squeezes the bar heights into the few lines kept, rounding outwards so each bar keeps at
        // least one: of 200 dots in 8 lines, a bar from 0 to 180 ends at 7.2 and fills all 8.
        const double scale = layout.dots.height() > 0 ? double(height) / layout.dots.height() : 1;
        for (const DotBar& b : linearDotBars(symbol, layout, shave)) {
            const int top = static_cast<int>(std::floor(b.top * scale)),
                      bottom = std::max(top + 1, static_cast<int>(std::ceil(b.bottom * scale)));
            for (int y = std::max(0, top); y < std::min(bottom, height); ++y)
                darken(symbolLine(y), b.from, b.to);
        }
        return raster;
    }
    // Each row's line is made once and copied down the row's dots; every other line is light.
    const int lines = linesPerRow(symbol);
    const int sub = shave > 0 ? shaveSubdivision(shave) : 1;
    const int rowDots = std::max(1, layout.rowDots);
    // Rounds up so that a row cut off by the height is still drawn: 30 dots at 4 a row need 8
    // rows, and dark then stops at 30, not 32.
    const int rows = std::min(rowsOf(symbol), (height + rowDots - 1) / rowDots);
    const int dark = std::min(height, rows * rowDots);
    const int modulesAcross = symbol.modules.width();
    // A new QImage holds undefined bytes, so each line has to be written, the quiet zone included.
    for (int y = -quiet; y < 0; ++y) std::memset(symbolLine(y) - quiet, 255, lineBytes);
    for (int row = 0; row < rows; ++row) {
        const uchar* in = symbol.modules.constScanLine(row * lines);
        const int y = row * rowDots;
        uchar* line = symbolLine(y);
        if (shave <= 0) {
            // Whole dots: each module's dots straight from its bit, no runs to look for (a
            // branch a module would be mispredicted at every bar).
            int x = 0;
            for (int m = 0; m < modulesAcross && x < dotsAcross; ++m) {
                // Bit 0 stays 0, black; bit 1 becomes -1, which as a byte is 255, white.
                const auto dot = static_cast<uchar>(-((in[m >> 3] >> (7 - (m & 7))) & 1));
                for (const int end = std::min(dotsAcross, x + layout.moduleDots); x < end; ++x)
                    line[x] = dot;
            }
            std::memset(line - quiet, 255, static_cast<size_t>(quiet));
            // Runs from the last module's end through the right quiet zone and the padding; quiet
            // + x bytes of the line are already written.
            std::memset(line + x, 255, lineBytes - static_cast<size_t>(quiet + x));
        } else {
            std::memset(line - quiet, 255, lineBytes);
            forEachRun(in, modulesAcross, [&](int from, int to) {
                const double dotFrom = from * layout.moduleDots, dotTo = to * layout.moduleDots;
                // The end is first rounded to the pixels dotModuleImage uses: 5.7 dots at 4 pixels
                // a dot become 23 pixels, or 5.75 dots.
                darken(line, dotFrom,
                       std::lround(shavedEnd(dotFrom, dotTo, shave) * sub) / double(sub));
            });
        }
        for (int k = y + 1; k < std::min(dark, y + rowDots); ++k)
            std::memcpy(symbolLine(k) - quiet, line - quiet, lineBytes);
    }
    // Whitens whatever lies below the last row, then the lower quiet zone.
    for (int y = dark; y < height + quiet; ++y) std::memset(symbolLine(y) - quiet, 255, lineBytes);
    return raster;
}

}  // namespace varnook
