#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "printing/PrintTarget.h"
#include "surface/PageDocument.h"
#include "surface/PageSink.h"
#include "surface/PageWriters.h"

class QPrinter;
class QTemporaryDir;

namespace varnook {

/// The names of the installed printers (CUPS queue names).
QStringList installedPrinterNames();

/// What a print dialog chose: its queue, or the PDF file it prints to.
PrintTarget printTargetOf(const QPrinter& printer);

/// The sink that puts a job's pages out on a target; color false prints in shades of grey on a
/// queue (a PDF file keeps the label's colours).
std::unique_ptr<PageSink> makePrintSink(const PrintTarget& target, const QString& jobName,
                                        bool color = true);

/// Pages to a CUPS queue: the job is written by our PDF writer exactly as a PDF file of it would
/// be (in shades of grey when color is false), spooled to a temporary file and handed to CUPS
/// by finish() with cupsPrintFile; cancelling sends nothing.
class PrinterPageWriter : public PageSink {
public:
    PrinterPageWriter(QString printerName, QString jobName, bool color = true);
    ~PrinterPageWriter() override;
    bool begin(QSizeF paperTwips) override;
    bool addPage(const Page& page) override;
    bool finish() override;
    void cancel() override;

private:
    bool spoolFailed();

    QString printerName_;
    QString jobName_;
    bool color_ = true;
    QString media_;
    std::unique_ptr<QTemporaryDir> spoolDir_;
    std::unique_ptr<PdfPageWriter> pdf_;
};

/// Prints pages first..last (0-based, inclusive; -1 for the last page) on the named printer;
/// color false prints in shades of grey. May run on a worker thread.
/// Returns an error message, or an empty text when the job was handed to the printer.
QString printDocument(const PageDocument& document, const PrintTarget& target, int firstPage = 0,
                      int lastPage = -1, const QString& jobName = QStringLiteral("Tallimo labels"),
                      bool color = true);
inline QString printDocument(const PageDocument& document, const QString& printerName,
                             int firstPage = 0, int lastPage = -1,
                             const QString& jobName = QStringLiteral("Tallimo labels"),
                             bool color = true) {
    return printDocument(document, PrintTarget{printerName, {}}, firstPage, lastPage, jobName,
                         color);
}

}  // namespace varnook
