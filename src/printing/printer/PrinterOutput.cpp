/*
 * Settles where printed pages go and carries them there: a PDF target with a path is written
 * straight to that file, other targets go to a CUPS queue through a spooled PDF. printDocument()
 * fixes the page range, takes a sink from makePrintSink() and hands both to writeDocument(). The
 * queue sink needs begin() first, then addPage() for the pages, then finish(). Its state is pdf_
 * and spoolDir_: begin() fills them, and finish(), cancel() or a failed write empties them.
 */
#include "printing/printer/PrinterOutput.h"

#include <cups/cups.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include "surface/PageWriters.h"

namespace varnook {

QStringList installedPrinterNames() {
    return QPrinterInfo::availablePrinterNames();
}

PrintTarget printTargetOf(const QPrinter& printer) {
    // Both conditions are needed: PDF format without a file name falls through to the printer's
    // name.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return {kPdfFilePrinter, printer.outputFileName()};
    return {printer.printerName(), {}};
}

std::unique_ptr<PageSink> makePrintSink(const PrintTarget& target, const QString& jobName,
                                        bool color) {
    // A PDF file printer without a file (a feed job) fails in the printer writer, which says why.
    if (target.isPdfFile() && !target.pdfPath.isEmpty())
        return std::make_unique<PdfPageWriter>(target.pdfPath);
    return std::make_unique<PrinterPageWriter>(target.printer, jobName, color);
}

PrinterPageWriter::PrinterPageWriter(QString printerName, QString jobName, bool color)
    : printerName_(std::move(printerName)), jobName_(std::move(jobName)), color_(color) {}

PrinterPageWriter::~PrinterPageWriter() {
    // Does nothing after a successful finish(), which has already emptied both pointers.
    cancel();
}

bool PrinterPageWriter::begin(QSizeF paperTwips) {
    if (printerName_ == kPdfFilePrinter)  // only a window can ask for the file's name
        return fail(QCoreApplication::translate("Output",
                                                "The printer \"%1\" needs a file name; "
                                                "choose a label printer to print here.")
                        .arg(printerName_));
    // An empty name is not looked up and fails below like an unknown printer.
    cups_dest_t* dest =
        printerName_.isEmpty()
            ? nullptr
            : cupsGetNamedDest(CUPS_HTTP_DEFAULT, printerName_.toUtf8().constData(), nullptr);
    if (!dest)
        return fail(
            QCoreApplication::translate("Output", "The printer \"%1\" is not on your system.")
                .arg(printerName_));
    // The lookup only proves that the queue exists; finish() addresses it by name.
    cupsFreeDests(1, dest);
    // The job is the PDF our writer makes for a PDF file, spooled and handed to CUPS only when it
    // is complete, so an aborted job sends nothing and a queue prints what --pdf writes.
    spoolDir_ =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tallimo-XXXXXX"));
    if (!spoolDir_->isValid()) {
        spoolDir_.reset();
        return fail(QCoreApplication::translate(
                        "Output", "Cannot print on \"%1\": no room for the print file.")
                        .arg(printerName_));
    }
    // 20 twips make a point: 12240 by 15840 twips become 612 by 792 points, which is Letter. The
    // fuzzy match lets a slightly different size take the standard name too.
    media_ = QPageSize(paperTwips / 20.0, QPageSize::Point, QString(), QPageSize::FuzzyMatch).key();
    pdf_ = std::make_unique<PdfPageWriter>(spoolDir_->filePath(QStringLiteral("job.pdf")), !color_);
    return pdf_->begin(paperTwips) || spoolFailed();
}

bool PrinterPageWriter::spoolFailed() {
    // The reason is read first, because cancel() destroys the writer that holds it.
    const QString why = pdf_ ? pdf_->error() : QString();
    cancel();
    return fail(
        QCoreApplication::translate("Output", "Cannot print on \"%1\": %2").arg(printerName_, why));
}

bool PrinterPageWriter::addPage(const Page& page) {
    // There is no writer before begin(), after a failure or once the job is finished or cancelled.
    if (!pdf_)
        return fail(
            QCoreApplication::translate("Output", "Printing on \"%1\" failed.").arg(printerName_));
    if (!pdf_->addPage(page)) return spoolFailed();
    ++pages_;
    return true;
}

bool PrinterPageWriter::finish() {
    if (!pdf_)
        return fail(
            QCoreApplication::translate("Output", "Printing on \"%1\" failed.").arg(printerName_));
    if (!pdf_->finish()) return spoolFailed();
    pdf_.reset();
    const QByteArray media = media_.toUtf8();
    // The option points into media, so media must live until cupsPrintFile() returns. With an
    // empty media the count passed is 0 and the queue's own paper applies.
    cups_option_t option{const_cast<char*>("media"), const_cast<char*>(media.constData())};
    const QString spooled = spoolDir_->filePath(QStringLiteral("job.pdf"));
    const int job =
        cupsPrintFile(printerName_.toUtf8().constData(), QFile::encodeName(spooled).constData(),
                      jobName_.toUtf8().constData(), media.isEmpty() ? 0 : 1, &option);
    // The folder must stay until here, since cupsPrintFile() reads the spooled file from it.
    spoolDir_.reset();
    // CUPS numbers jobs from 1; 0 means that none was made.
    if (job == 0)
        return fail(QCoreApplication::translate("Output", "Printing on \"%1\" failed: %2.")
                        .arg(printerName_, QString::fromUtf8(cupsLastErrorString())));
    return true;
}

void PrinterPageWriter::cancel() {
    // The writer goes before the folder its file lies in. Calling this twice does no harm.
    if (pdf_) pdf_->cancel();
    pdf_.reset();
    spoolDir_.reset();  // nothing reaches the printer
}

QString printDocument(const PageDocument& document, const PrintTarget& target, int firstPage,
                      int lastPage, const QString& jobName, bool color) {
    // An empty document gives lastPage -1 and firstPage 0, so the check below reports that there
    // is nothing to print.
    if (lastPage < 0 || lastPage >= document.pageCount()) lastPage = document.pageCount() - 1;
    if (firstPage < 0) firstPage = 0;
    if (firstPage > lastPage)
        return QCoreApplication::translate("Output", "There is no page to print.");
    const std::unique_ptr<PageSink> sink = makePrintSink(target, jobName, color);
    return writeDocument(document, *sink, firstPage, lastPage);
}

}  // namespace varnook
