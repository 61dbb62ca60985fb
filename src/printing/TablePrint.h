#pragma once

#include <QString>

#include "partdata/PartTable.h"
#include "surface/PageDocument.h"

namespace varnook {

/// How a list wider than the page is printed. Whichever is chosen, no column is left out:
/// columns that still do not fit continue on further pages across.
enum class TableFit {
    PagesAcross,  ///< portrait, the columns that do not fit on further pages
    Landscape,    ///< the paper turned, then pages across for what still does not fit
    ShrinkToFit,  ///< portrait, the text made smaller (down to 4 points) until every column fits
};

/// The part table as a printed list on letter paper: the header text on the left and the page
/// number on the right of every page, the field names, then the rows with their print marks
/// (left out with marks false). Columns that do not fit the page's width go on further pages,
/// the same rows again, each page naming the fields it holds; a text too long for a page is cut.
PageDocument partTableDocument(const PartTable& table, const QString& headerText, bool marks = true,
                               TableFit fit = TableFit::PagesAcross);

/// How many fields of the table fit across one portrait page at the normal text size: when it
/// is fewer than the table has, the user is asked how to fit the list.
int partTableFieldsOnPage(const PartTable& table, bool marks = true);

}  // namespace varnook
