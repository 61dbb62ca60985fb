#pragma once

#include <QStringList>

#include "partdata/PartTable.h"

namespace varnook {

/// FillDataTable with complete label records: each record a comma-separated part record, every
/// row marked; the table gets as many fields as the longest record, so no field is lost.
void fillFeedTable(PartTable& table, const QStringList& records);

}  // namespace varnook
