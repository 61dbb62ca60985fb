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

bool darkModule(const uchar* line, int column) {
    return !((line[column >> 3] >> (7 - (column & 7))) & 1);
}

/// The dark runs of one module line of a 2D symbol, in modules: [from, to).
template <typename F>
void forEachRun(const uchar* line, int width, F&& f) {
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
    return std::max(from + std::min(1.0, to - from), to - shave);
}

}  // namespace

QRectF DotLayout::twips() const {
    const double k = kTwipsPerInchD / dpi;
    return QRectF(dots.x() * k, dots.y() * k, dots.width() * k, dots.height() * k);
}

QRectF DotLayout::drawnTwips() const {
    return twips().adjusted(kDotNudgeTwips, kDotNudgeTwips, -kDotNudgeTwips, -kDotNudgeTwips);
}

DotLayout dotLayout(const QRectF& box, int modulesAcross, int rowsDown, double dpi) {
    DotLayout layout;
    layout.dpi = dpi > 0 ? dpi : kDefaultPrinterDpi;
    modulesAcross = std::max(1, modulesAcross);
    rowsDown = std::max(1, rowsDown);
    layout.moduleDots = std::max(1, wholeDots(box.width(), layout.dpi) / modulesAcross);
    layout.rowDots = std::max(1, wholeDots(box.height(), layout.dpi) / rowsDown);
    const auto nearestDot = [&](double twips) {
        return static_cast<int>(std::lround(twips / kTwipsPerInchD * layout.dpi));
    };
    layout.dots = QRect(nearestDot(box.x()), nearestDot(box.y()), layout.moduleDots * modulesAcross,
                        layout.rowDots * rowsDown);
    return layout;
}

DotLayout dotLayout(const BarcodeSymbol& symbol, const QRectF& box, double dpi) {
    if (!symbol.modules.isNull())
        return dotLayout(box, symbol.modules.width(), rowsOf(symbol), dpi);
    return dotLayout(box, symbol.moduleCount, 1, dpi);
}

double pixelShaveDots(const QString& text) {
    const double shave = leadingNumber(text.trimmed());
    return std::isfinite(shave) && shave > 0 ? std::min(shave, 8.0) : 0.0;
}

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
    const int perModule = shave > 0 ? layout.moduleDots * sub : 1;
    QImage image(modules * perModule, rows, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // White to the end of every line, so equal symbols are equal images byte for byte.
    std::memset(image.bits(), 0xFF, static_cast<size_t>(image.sizeInBytes()));
    for (int row = 0; row < rows; ++row) {
        const uchar* in = symbol.modules.constScanLine(row * lines);
        uchar* out = image.scanLine(row);
        if (shave <= 0) {
            std::memcpy(
                out, in,
                static_cast<size_t>(std::min(image.bytesPerLine(), symbol.modules.bytesPerLine())));
            continue;
        }
        forEachRun(in, modules, [&](int from, int to) {
            const double dotFrom = from * layout.moduleDots, dotTo = to * layout.moduleDots;
            const int pxFrom = static_cast<int>(dotFrom * sub);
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
    const bool linear = symbol.modules.isNull();
    // Every row of a plain linear symbol is the same: a few do for a reader.
    const int height = linear ? std::min(layout.dots.height(), 8) : layout.dots.height();
    QImage raster(layout.dots.width() + 2 * quiet, height + 2 * quiet, QImage::Format_Grayscale8);
    raster.fill(255);
    // A dot is dark when the symbol covers its centre.
    const auto darken = [&](int y, double from, double to) {
        uchar* line = raster.scanLine(quiet + y);
        const int first = static_cast<int>(std::ceil(from - 0.5)),
                  last = static_cast<int>(std::ceil(to - 0.5));
        for (int x = std::max(0, first); x < std::min(layout.dots.width(), last); ++x)
            line[quiet + x] = 0;
    };
    if (linear) {
        const double scale = layout.dots.height() > 0 ? double(height) / layout.dots.height() : 1;
        for (const DotBar& b : linearDotBars(symbol, layout, shave)) {
            const int top = static_cast<int>(std::floor(b.top * scale)),
                      bottom = std::max(top + 1, static_cast<int>(std::ceil(b.bottom * scale)));
            for (int y = top; y < std::min(bottom, height); ++y) darken(y, b.from, b.to);
        }
        return raster;
    }
    const int lines = linesPerRow(symbol);
    for (int row = 0; row < rowsOf(symbol); ++row) {
        const uchar* in = symbol.modules.constScanLine(row * lines);
        const int y = row * layout.rowDots;
        forEachRun(in, symbol.modules.width(), [&](int from, int to) {
            const double dotFrom = from * layout.moduleDots, dotTo = to * layout.moduleDots;
            const double end =
                shave > 0
                    ? std::lround(shavedEnd(dotFrom, dotTo, shave) * shaveSubdivision(shave)) /
                          double(shaveSubdivision(shave))
                    : dotTo;
            darken(y, dotFrom, end);
        });
        for (int k = 1; k < layout.rowDots; ++k)
            std::memcpy(raster.scanLine(quiet + y + k), raster.scanLine(quiet + y),
                        static_cast<size_t>(raster.bytesPerLine()));
    }
    return raster;
}

}  // namespace varnook
