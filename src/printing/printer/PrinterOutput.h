#pragma once

#include <memory>

#include <QPageSize>
#include <QPainter>
#include <QString>
#include <QStringList>

#include "printing/PrintTarget.h"
#include "surface/PageDocument.h"
#include "surface/PageSink.h"

class QPrinter;
class QTemporaryFile;

namespace varnook {

/// The names of the installed printers (CUPS queue names).
QStringList installedPrinterNames();

/// What a print dialog chose: its queue, or the PDF file it prints to.
PrintTarget printTargetOf(const QPrinter& printer);

/// The sink that puts a job's pages out on a target; color false prints in shades of grey on a
/// queue (a PDF file keeps the label's colours).
std::unique_ptr<PageSink> makePrintSink(const PrintTarget& target, const QString& jobName, bool color = true);

/// Pages to a printer as they come, twips on the page mapped to the printer's device units from
/// the paper's corner; color false prints in shades of grey. The pages are spooled to a file and
/// handed to CUPS by finish(); cancelling sends nothing.
class PrinterPageWriter : public PageSink {
public:
    PrinterPageWriter(QString printerName, QString jobName, bool color = true);
    ~PrinterPageWriter() override;
    bool begin(QSizeF paperTwips) override;
    bool addPage(const Page& page) override;
    bool finish() override;
    void cancel() override;

private:
    QString printerName_;
    QString jobName_;
    bool color_ = true;
    std::unique_ptr<QTemporaryFile> spool_;
    QPageSize pageSize_;
    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
};

/// Prints pages first..last (0-based, inclusive; -1 for the last page) on the named printer;
/// color false prints in shades of grey. May run on a worker thread.
/// Returns an error message, or an empty text when the job was handed to the printer.
QString printDocument(const PageDocument& document, const PrintTarget& target,
                      int firstPage = 0, int lastPage = -1,
                      const QString& jobName = QStringLiteral("Tallimo labels"), bool color = true);
inline QString printDocument(const PageDocument& document, const QString& printerName,
                             int firstPage = 0, int lastPage = -1,
                             const QString& jobName = QStringLiteral("Tallimo labels"), bool color = true) {
    return printDocument(document, PrintTarget{printerName, {}}, firstPage, lastPage, jobName, color);
}

}  // namespace varnook
