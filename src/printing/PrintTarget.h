#pragma once

#include <QString>

namespace varnook {

/// The printer that writes a PDF file (our own PDF writer) instead of handing pages to a queue.
/// CUPS queue names hold no spaces, so it never stands for a queue.
inline const QString kPdfFilePrinter = QStringLiteral("PDF file");

/// Where a job's pages go: a CUPS queue, or a PDF file when the printer is kPdfFilePrinter.
struct PrintTarget {
    QString printer;  ///< a CUPS queue name, or kPdfFilePrinter
    QString pdfPath;  ///< the file the PDF file printer writes
    bool isPdfFile() const { return printer == kPdfFilePrinter; }
    /// What the pages were sent to, for the user: the queue, or the file.
    QString name() const { return isPdfFile() ? pdfPath : printer; }
};

}  // namespace varnook
