/*
 * Lays the part table out as text on letter-size pages, in twips, and returns the finished
 * document. Column places are worked out once from the table's widths; the rows are then drawn
 * downwards, and startPage opens a page with its headings whenever the next row would not fit.
 */
#include "printing/TablePrint.h"

#include <QFontMetricsF>

#include "base/TwipsFont.h"

namespace varnook {

namespace {
constexpr double kMargin = 720;     // half an inch
constexpr double kLine = 230;       // twips per row at 9 points
constexpr double kFontSize = 9;
}  // namespace

PageDocument partTableDocument(const PartTable& table, const QString& headerText, bool marks) {
    PageDocument doc(QSizeF(12240, 15840));
    const double right = doc.paperSize().width() - kMargin;
    const double bottom = doc.paperSize().height() - kMargin;
    const QFontMetricsF metrics(twipsFont(QStringLiteral("Arial"), kFontSize, false, false, false));
    const double charWidth = metrics.averageCharWidth();

    // Column places from the widths in characters, cut at the right margin.
    std::vector<int> widths = table.columnWidths();
    // Makes this column's step (-1 + 1) * charWidth = 0 but keeps its place in columnX, so index k
    // still means field k.
    if (!marks) widths[0] = -1;  // no mark column: the first field starts at the margin
    std::vector<double> columnX;
    double x = kMargin;
    // A column is kept if it starts left of the right margin; its text is not clipped there.
    for (size_t c = 0; c < widths.size() && x < right; ++c) {
        columnX.push_back(x);
        x += (widths[c] + 1) * charWidth;
    }
    const int shownFields = static_cast<int>(columnX.size()) - 1;

    int page = 0;
    double y = bottom;
    auto text = [&](double at, const QString& s, bool bold = false, TextAlign align = TextAlign::LeftTop) {
        doc.font = SurfaceFont{QStringLiteral("Arial"), kFontSize, bold};
        doc.textAlign = align;
        doc.currentX = at;
        doc.currentY = y;
        doc.printText(s);
    };
    auto startPage = [&] {
        if (page == 0) doc.startDoc(); else doc.newPage();
        ++page;
        y = kMargin;
        text(kMargin, headerText, true);
        text(right, QStringLiteral("Page %1").arg(page), true, TextAlign::RightTop);
        y += kLine * 1.5;
        for (int k = 1; k <= shownFields; ++k) text(columnX[static_cast<size_t>(k)], table.fieldName(k), true);
        y += kLine;
        doc.penWidth = 10;
        doc.x1 = kMargin; doc.x2 = right; doc.y1 = doc.y2 = y;
        doc.drawFigure(Figure::Line);
        y += kLine * 0.3;
    };
    // An empty table still gives one page with its headings.
    if (table.rowCount() == 0) startPage();
    for (int r = 0; r < table.rowCount(); ++r) {
        // The first row of a page lies at 720 + 345 + 230 + 69 = 1364 twips; at 230 a row, 59 rows
        // fit above the bottom margin at 15120.
        if (page == 0 || y + kLine > bottom) startPage();
        if (marks) text(columnX[0], table.mark(r));
        for (int k = 1; k <= shownFields; ++k)
            text(columnX[static_cast<size_t>(k)], table.field(r, k));
        y += kLine;
    }
    doc.endDoc();
    return doc;
}

}  // namespace varnook
