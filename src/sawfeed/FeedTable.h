#pragma once

#include <QStringList>

#include "labeldoc/LabelDocument.h"
#include "partdata/PartTable.h"

namespace varnook {

/// FillDataTable with complete label records: each record a comma-separated part record, every
/// row marked; the table gets as many fields as the longest record, so no field is lost.
void fillFeedTable(PartTable& table, const QStringList& records);

/// Why a feed may not start with this label: its labels per page ("LabPerPage") is not 1 to 96,
/// so it prints nothing and every record would be dropped. A message naming the label and the
/// value, or an empty text when the label can print.
QString feedLabelRefusal(const LabelDocument& label, const QString& labelName);

/// Why a feed may not print to this printer: "PDF file" asks for a file name at every print, and
/// nobody stands at the saw to give one, so every job would wait to be tried again. A message
/// naming the label, or an empty text when the printer can take the feed's jobs.
QString feedPrinterRefusal(const QString& printer, const QString& labelName);

}  // namespace varnook
