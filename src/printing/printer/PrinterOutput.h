#pragma once

#include <memory>

#include <QPainter>
#include <QString>
#include <QStringList>

#include "printing/surface/PageDocument.h"
#include "printing/surface/PageSink.h"

class QPrinter;

namespace varnook {

/// The names of the installed printers (CUPS queue names).
QStringList installedPrinterNames();

/// Pages straight to a printer as they come (color false prints in shades of grey), twips on the page mapped to the printer's device
/// units from the paper's corner. Cancelling aborts the printer job.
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
    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
};

/// Prints pages first..last (0-based, inclusive; -1 for the last page) on the named printer;
/// color false prints in shades of grey. May run on a worker thread.
/// Returns an error message, or an empty text when the job was handed to the printer.
QString printDocument(const PageDocument& document, const QString& printerName,
                      int firstPage = 0, int lastPage = -1,
                      const QString& jobName = QStringLiteral("Tallimo labels"), bool color = true);

}  // namespace varnook
