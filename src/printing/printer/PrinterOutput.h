#pragma once

#include <QString>
#include <QStringList>

#include "printing/surface/PageDocument.h"

namespace varnook {

/// The names of the installed printers (CUPS queue names).
QStringList installedPrinterNames();

/// Prints pages first..last (0-based, inclusive; -1 for the last page) on the named printer,
/// twips on the page mapped to the printer's device units from the paper's corner.
/// color false prints in shades of grey. May run on a worker thread.
/// Returns an error message, or an empty text when the job was handed to the printer.
QString printDocument(const PageDocument& document, const QString& printerName,
                      int firstPage = 0, int lastPage = -1,
                      const QString& jobName = QStringLiteral("Tallimo labels"), bool color = true);

}  // namespace varnook
