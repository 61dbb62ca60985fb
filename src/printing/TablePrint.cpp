/*
 * Lays a part table out as a printable document, with fields that do not fit across one page
 * carried on to further pages. columnsOf() measures the columns at one text size and groups them
 * into bands, one band to a page across. partTableDocument() settles the text size, fixes each
 * field's place, then prints a block of rows once for each band before it goes on to the next
 * block. Measures are in twips, and the text size in points.
 */
#include "printing/TablePrint.h"

#include <QFontMetricsF>
#include <algorithm>

#include "base/TwipsFont.h"

namespace varnook {

namespace {
constexpr double kMargin = 720;  // half an inch
constexpr double kLine = 230;    // twips per row at 9 points
constexpr double kFontSize = 9;
constexpr double kSmallestFontSize = 4;
constexpr double kGap = 1;  // characters between columns

/// Where the columns of a list go at one text size: the mark column and each field's width, in
/// twips, and the runs of fields that fill a page's width.
struct Columns {
    double markWidth = 0;
    std::vector<double> widths;              ///< index k - 1 for field k
    std::vector<std::pair<int, int>> bands;  ///< first and last field of each page across
};

// Fills the bands greedily: a field that would pass the room left beside the mark column starts a
// new one. With room for 10000 and widths of 4000, 4000 and 3000, the bands are fields 1 to 2 and
// field 3. A field wider than the room still gets a band, alone.
Columns columnsOf(const PartTable& table, bool marks, double fontSize, double usable) {
    const QFontMetricsF metrics(twipsFont(QStringLiteral("Arial"), fontSize, false, false, false));
    const QFontMetricsF bold(twipsFont(QStringLiteral("Arial"), fontSize, true, false, false));
    const double charWidth = metrics.averageCharWidth();
    const std::vector<int> chars = table.columnWidths();
    Columns c;
    // Place 0 of the table's widths belongs to the mark column and place k to field k.
    if (marks) c.markWidth = (chars[0] + kGap) * charWidth;
    const double room = usable - c.markWidth;
    for (int k = 1; k <= table.fieldCount(); ++k) {
        // Headers print in bold, so they are measured in bold; a column is never narrower than its
        // header.
        const double header = bold.horizontalAdvance(table.fieldName(k)) + kGap * charWidth;
        c.widths.push_back(std::max((chars[static_cast<size_t>(k)] + kGap) * charWidth, header));
    }
    double x = 0;
    for (int k = 1; k <= table.fieldCount(); ++k) {
        const double w = c.widths[static_cast<size_t>(k - 1)];
        if (c.bands.empty() || x + w > room) {
            c.bands.push_back({k, k});
            x = 0;
        }
        c.bands.back().second = k;
        x += w;
    }
    // The range 1 to 0 is empty, so the loops from first to last do nothing.
    if (c.bands.empty()) c.bands.push_back({1, 0});  // no fields: one page of headers
    return c;
}

}  // namespace

// Measured for an upright page at the normal text size: 12240 less two margins leaves 10800. The
// result is the last field of the first band.
int partTableFieldsOnPage(const PartTable& table, bool marks) {
    const Columns c = columnsOf(table, marks, kFontSize, 12240 - 2 * kMargin);
    return c.bands.size() == 1 ? table.fieldCount() : c.bands.front().second;
}

PageDocument partTableDocument(const PartTable& table, const QString& headerText, bool marks,
                               TableFit fit) {
    PageDocument doc(fit == TableFit::Landscape ? QSizeF(15840, 12240) : QSizeF(12240, 15840));
    const double right = doc.paperSize().width() - kMargin;
    const double bottom = doc.paperSize().height() - kMargin;
    const double usable = right - kMargin;

    double fontSize = kFontSize;
    Columns columns = columnsOf(table, marks, fontSize, usable);
    if (fit == TableFit::ShrinkToFit && columns.bands.size() > 1) {
        double total = columns.markWidth;
        for (const double w : columns.widths) total += w;
        // Scales the text by the room there is: columns of 13500 in 10800 give 9 * 10800 / 13500 =
        // 7.2 points. Below 4 points the size is held, and the table may then still take several
        // pages across.
        fontSize = std::max(kSmallestFontSize, kFontSize * usable / total);
        columns = columnsOf(table, marks, fontSize, usable);
        // Rounded text widths may still leave a sliver over: a little smaller, until it fits.
        while (columns.bands.size() > 1 && fontSize > kSmallestFontSize) {
            fontSize = std::max(kSmallestFontSize, fontSize - 0.25);
            columns = columnsOf(table, marks, fontSize, usable);
        }
    }
    // Rows shrink along with the text: 230 at 9 points, 184 at 7.2.
    const double line = kLine * fontSize / kFontSize;
    const QFontMetricsF metrics(twipsFont(QStringLiteral("Arial"), fontSize, false, false, false));
    const double widest = metrics.maxWidth();
    const int bands = static_cast<int>(columns.bands.size());

    int page = 0;
    double y = bottom;
    // Prints at the current y, which it takes by reference, so moving y moves the next text. Font
    // and alignment are set on each call and do not carry over from the one before.
    auto text = [&](double at, const QString& s, bool bold = false,
                    TextAlign align = TextAlign::LeftTop) {
        doc.font = SurfaceFont{QStringLiteral("Arial"), fontSize, bold};
        doc.textAlign = align;
        doc.currentX = at;
        doc.currentY = y;
        doc.printText(s);
    };
    // A field's place on its page, and its text cut to the room it has there.
    std::vector<double> fieldX(static_cast<size_t>(table.fieldCount()) + 1, 0);
    std::vector<double> fieldRoom(static_cast<size_t>(table.fieldCount()) + 1, 0);
    for (const auto& [first, last] : columns.bands) {
        double x = kMargin + columns.markWidth;
        for (int k = first; k <= last; ++k) {
            fieldX[static_cast<size_t>(k)] = x;
            // The width is cut at the right margin, which matters for a field wider than the page.
            fieldRoom[static_cast<size_t>(k)] =
                std::min(columns.widths[static_cast<size_t>(k - 1)], right - x);
            x += columns.widths[static_cast<size_t>(k - 1)];
        }
    }
    auto cell = [&](int k, const QString& s) {
        const double room = fieldRoom[static_cast<size_t>(k)];
        // If the text would fit even with every character as wide as the font's widest, it fits as
        // it is. Only longer texts are measured, and shortened with an ellipsis when they are too
        // wide.
        const bool surelyFits = s.size() * widest <= room;  // most cells: no measuring
        text(fieldX[static_cast<size_t>(k)], surelyFits || metrics.horizontalAdvance(s) <= room
                                                 ? s
                                                 : metrics.elidedText(s, Qt::ElideRight, room));
    };
    auto startPage = [&](int band) {
        // The first page comes with startDoc(), later ones with newPage().
        if (page == 0)
            doc.startDoc();
        else
            doc.newPage();
        ++page;
        y = kMargin;
        text(kMargin, headerText, true);
        text(right, QStringLiteral("Page %1").arg(page), true, TextAlign::RightTop);
        const auto [first, last] = columns.bands[static_cast<size_t>(band)];
        if (bands > 1)
            text(kMargin + usable / 2,
                 QStringLiteral("Fields %1 to %2 of %3")
                     .arg(first)
                     .arg(last)
                     .arg(table.fieldCount()),
                 false, TextAlign::CenterTop);
        y += line * 1.5;
        for (int k = first; k <= last; ++k)
            text(fieldX[static_cast<size_t>(k)], table.fieldName(k), true);
        y += line;
        doc.penWidth = 10;
        doc.x1 = kMargin;
        doc.x2 = right;
        doc.y1 = doc.y2 = y;
        doc.drawFigure(Figure::Line);
        y += line * 0.3;
    };
    // The 2.8 lines are what startPage() uses above the first row: 1.5 for the header, 1 for the
    // field names and 0.3 below the rule. Change them together, or the rows run past the bottom
    // margin or stop short of it.
    const double top = kMargin + line * 2.8;
    // At 9 points an upright page holds (15120 - 1364) / 230, so 59 rows. At least 1 keeps the
    // loop below moving on.
    const int rowsPerPage = std::max(1, static_cast<int>((bottom - top) / line));
    // The test for block 0 gives an empty table a page with its headers, and makes sure startDoc()
    // has run before endDoc().
    for (int block = 0; block == 0 || block < table.rowCount(); block += rowsPerPage) {
        const int end = std::min(table.rowCount(), block + rowsPerPage);
        // The same rows on each page across, so the pages lie side by side.
        for (int band = 0; band < bands; ++band) {
            startPage(band);
            const auto [first, last] = columns.bands[static_cast<size_t>(band)];
            for (int r = block; r < end; ++r) {
                if (marks) text(kMargin, table.mark(r));
                for (int k = first; k <= last; ++k) cell(k, table.field(r, k));
                y += line;
            }
        }
    }
    doc.endDoc();
    return doc;
}

}  // namespace varnook
