#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QRectF>
#include <QString>
#include <vector>

#include "barcode/Barcodes.h"

namespace varnook {

/// A symbol laid on the printer's dot grid: whole dots per module across and per row down, its
/// corner on a dot of the page (dot 0 is the paper's corner).
struct DotLayout {
    double dpi = 0;
    int moduleDots = 1;  ///< dots per module across (never below 1)
    int rowDots = 1;     ///< dots per row down (a linear symbol has one row: its bar height)
    QRect dots;          ///< where the symbol lies, in dots of the page
    /// The place in twips of the page.
    QRectF twips() const;
    /// The place to draw at: twips() with every edge moved in by kDotNudgeTwips.
    QRectF drawnTwips() const;
};

/// What every edge of a drawn symbol or bar is moved in by, a few thousandths of a dot: page
/// numbers carry two decimals of a twip, and a rasteriser that takes every dot an edge touches
/// (poppler at one bit, as label printer drivers rasterise) would take the dot beyond an edge that
/// came out a hair past it, one dot more for every bar. Renderers that sample dot centres (Qt's)
/// are not moved by it.
inline constexpr double kDotNudgeTwips = 0.02;

/// The layout of a symbol of modulesAcross modules and rowsDown rows in a box of the page (twips):
/// the module width rounded down to whole dots (never below 1), the rows likewise, and the
/// corner moved to the nearest dot.
DotLayout dotLayout(const QRectF& boxTwips, int modulesAcross, int rowsDown, double dpi);

/// The layout of a symbol as the print job draws it: linear symbols one row across moduleCount
/// modules, 2D symbols across their module image and down their rows.
DotLayout dotLayout(const BarcodeSymbol& symbol, const QRectF& boxTwips, double dpi);

/// The pixel shave of the preferences ([PDFPrinting] PDFPixShave as typed) in dots: 0 when it is
/// empty, not a number or not above 0; at most 8.
double pixelShaveDots(const QString& pdfPixShave);

/// A bar of a linear symbol in dots from the symbol's corner: across [from, to), down [top,
/// bottom). A shaved bar may end between dots.
struct DotBar {
    double from = 0, to = 0;
    int top = 0, bottom = 0;
};

/// The bars of a linear symbol on the layout's dots, each shave dots narrower at its right edge
/// but never narrower than one dot.
std::vector<DotBar> linearDotBars(const BarcodeSymbol& symbol, const DotLayout& layout,
                                  double shave);

/// The linear symbol's bars as rectangles in twips of the page, on the layout's dots (a shaved
/// right edge between them), each edge moved in by kDotNudgeTwips.
QPainterPath linearBarsPath(const BarcodeSymbol& symbol, const DotLayout& layout, double shave);

/// A 2D symbol's image for the layout, one bit deep: one pixel per module and row when there is
/// no shave (drawn at moduleDots by rowDots dots a pixel), else `sub` pixels per dot across,
/// every dark run of a row shaved at its right. sub is 1 for a whole number of dots, else the
/// smallest of 2, 3, 4 that holds the shave, else 4 (a quarter dot is the finest shave kept).
QImage dotModuleImage(const BarcodeSymbol& symbol, const DotLayout& layout, double shave);

/// The pixels across one dot of dotModuleImage for a shave.
int shaveSubdivision(double shave);

/// The symbol as the printer prints it: one byte a dot (0 dark, 255 light) at the layout's
/// resolution, with a quiet zone of `quietModules` modules all round, each dot dark when the
/// symbol covers its centre. linear: a few rows of the bars (every row is the same).
QImage printedRaster(const BarcodeSymbol& symbol, const DotLayout& layout, double shave,
                     int quietModules);

}  // namespace varnook
