#pragma once

#include <QString>

#include "printing/PrintTarget.h"

namespace varnook {

/// The resolution (dpi) a CUPS queue prints at: its printer-resolution-default, else its PPD's
/// *DefaultResolution, asked of the CUPS server the program uses (CUPS_SERVER, else its
/// client.conf or the local one); 0 when the queue tells neither, is unknown or no server answers.
/// Only resolutions from 100 to 2400 dpi count.
double queueResolution(const QString& queue);

/// The resolution a job's barcodes are made for and checked at: the queue's (queueResolution),
/// else [PDFPrinting] PDFDPI (pdfDpi as typed, when it is a printer's resolution), else 300 for the
/// PDF file printer and 203 for a queue. Read once per job, before it starts.
double targetResolution(const PrintTarget& target, const QString& pdfDpi);

}  // namespace varnook
