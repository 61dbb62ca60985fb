#include "printing/printer/PrinterOutput.h"

#include <cups/cups.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include "surface/PageWriters.h"
#include "surface/RenderPage.h"

namespace varnook {

QStringList installedPrinterNames() { return QPrinterInfo::availablePrinterNames(); }

PrintTarget printTargetOf(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return {kPdfFilePrinter, printer.outputFileName()};
    return {printer.printerName(), {}};
}

std::unique_ptr<PageSink> makePrintSink(const PrintTarget& target, const QString& jobName, bool color) {
    // A PDF file printer without a file (a feed job) fails in the printer writer, which says why.
    if (target.isPdfFile() && !target.pdfPath.isEmpty()) return std::make_unique<PdfPageWriter>(target.pdfPath);
    return std::make_unique<PrinterPageWriter>(target.printer, jobName, color);
}

PrinterPageWriter::PrinterPageWriter(QString printerName, QString jobName, bool color)
    : printerName_(std::move(printerName)), jobName_(std::move(jobName)), color_(color) {}

PrinterPageWriter::~PrinterPageWriter() { cancel(); }

bool PrinterPageWriter::begin(QSizeF paperTwips) {
    if (printerName_ == kPdfFilePrinter)  // only a window can ask for the file's name
        return fail(QCoreApplication::translate("Output", "The printer \"%1\" needs a file name; "
                                                          "choose a label printer to print here.")
                        .arg(printerName_));
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName_);
    if (printerName_.isEmpty() || info.isNull())
        return fail(QCoreApplication::translate("Output", "The printer \"%1\" is not on your system.")
                        .arg(printerName_));
    // Pages are spooled to a PDF of our own and handed to CUPS only when the job is complete:
    // Qt's CUPS engine sends whatever was drawn even when the job is aborted, and does not say
    // when CUPS refuses the job.
    spool_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/tallimo-XXXXXX.pdf"));
    if (!spool_->open()) {
        spool_.reset();
        return fail(QCoreApplication::translate("Output", "Cannot print on \"%1\": no room for the print file.")
                        .arg(printerName_));
    }
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(spool_->fileName());
    printer_->setDocName(jobName_);
    printer_->setCreator(QStringLiteral("Tallimo"));
    printer_->setColorMode(color_ ? QPrinter::Color : QPrinter::GrayScale);
    pageSize_ = QPageSize(paperTwips / 20.0, QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    printer_->setPageSize(pageSize_);
    printer_->setFullPage(true);
    printer_->setPageMargins(QMarginsF(0, 0, 0, 0));
    if (!painter_.begin(printer_.get())) {
        cancel();
        return fail(QCoreApplication::translate("Output", "Cannot print on \"%1\".").arg(printerName_));
    }
    return true;
}

bool PrinterPageWriter::addPage(const Page& page) {
    const QString failed = QCoreApplication::translate("Output", "Printing on \"%1\" failed.").arg(printerName_);
    if (!painter_.isActive()) return fail(failed);
    if (pages_ > 0 && !printer_->newPage()) return fail(failed);
    const double scale = printer_->resolution() / 1440.0;
    painter_.save();
    painter_.scale(scale, scale);
    renderPage(page, painter_);
    painter_.restore();
    if (printer_->printerState() == QPrinter::Error) return fail(failed);
    ++pages_;
    return true;
}

bool PrinterPageWriter::finish() {
    const QString failed = QCoreApplication::translate("Output", "Printing on \"%1\" failed.").arg(printerName_);
    if (!painter_.isActive()) return fail(failed);
    const bool ended = painter_.end();
    const bool drawn = ended && printer_->printerState() != QPrinter::Error;
    printer_.reset();
    if (!drawn) {
        cancel();
        return fail(failed);
    }
    const QByteArray media = pageSize_.key().toUtf8();
    cups_option_t option{const_cast<char*>("media"), const_cast<char*>(media.constData())};
    const int job = cupsPrintFile(printerName_.toUtf8().constData(), QFile::encodeName(spool_->fileName()).constData(),
                                  jobName_.toUtf8().constData(), media.isEmpty() ? 0 : 1, &option);
    spool_.reset();
    if (job == 0)
        return fail(QCoreApplication::translate("Output", "Printing on \"%1\" failed: %2.")
                        .arg(printerName_, QString::fromUtf8(cupsLastErrorString())));
    return true;
}

void PrinterPageWriter::cancel() {
    if (painter_.isActive()) painter_.end();
    printer_.reset();
    spool_.reset();  // nothing reaches the printer
}

QString printDocument(const PageDocument& document, const PrintTarget& target, int firstPage,
                      int lastPage, const QString& jobName, bool color) {
    if (lastPage < 0 || lastPage >= document.pageCount()) lastPage = document.pageCount() - 1;
    if (firstPage < 0) firstPage = 0;
    if (firstPage > lastPage)
        return QCoreApplication::translate("Output", "There is no page to print.");
    const std::unique_ptr<PageSink> sink = makePrintSink(target, jobName, color);
    return writeDocument(document, *sink, firstPage, lastPage);
}

}  // namespace varnook
