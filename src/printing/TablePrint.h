#pragma once

#include <QString>

#include "partdata/PartTable.h"
#include "printing/surface/PageDocument.h"

namespace varnook {

/// The part table as a printed list on letter paper: the header text on the left and the page
/// number on the right of every page, the field names, then the rows with their print marks
/// (left out with marks false).
PageDocument partTableDocument(const PartTable& table, const QString& headerText, bool marks = true);

}  // namespace varnook
