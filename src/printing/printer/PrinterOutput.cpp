#include "printing/printer/PrinterOutput.h"

#include <QCoreApplication>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include "printing/surface/PageWriters.h"
#include "printing/surface/RenderPage.h"

namespace varnook {

QStringList installedPrinterNames() { return QPrinterInfo::availablePrinterNames(); }

PrinterPageWriter::PrinterPageWriter(QString printerName, QString jobName, bool color)
    : printerName_(std::move(printerName)), jobName_(std::move(jobName)), color_(color) {}

PrinterPageWriter::~PrinterPageWriter() { cancel(); }

bool PrinterPageWriter::begin(QSizeF paperTwips) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName_);
    if (printerName_.isEmpty() || info.isNull())
        return fail(QCoreApplication::translate("Output", "The printer \"%1\" is not on your system.")
                        .arg(printerName_));
    printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    printer_->setDocName(jobName_);
    printer_->setCreator(QStringLiteral("Tallimo"));
    printer_->setColorMode(color_ ? QPrinter::Color : QPrinter::GrayScale);
    const QSizeF paper = paperTwips / 20.0;
    printer_->setPageSize(QPageSize(paper, QPageSize::Point, QString(), QPageSize::FuzzyMatch));
    printer_->setFullPage(true);
    printer_->setPageMargins(QMarginsF(0, 0, 0, 0));
    if (!painter_.begin(printer_.get())) {
        printer_.reset();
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
    const bool ok = ended && printer_->printerState() != QPrinter::Error;
    printer_.reset();
    return ok ? true : fail(failed);
}

void PrinterPageWriter::cancel() {
    if (!printer_) return;
    if (painter_.isActive()) {
        printer_->abort();
        painter_.end();
    }
    printer_.reset();
}

QString printDocument(const PageDocument& document, const QString& printerName, int firstPage,
                      int lastPage, const QString& jobName, bool color) {
    if (lastPage < 0 || lastPage >= document.pageCount()) lastPage = document.pageCount() - 1;
    if (firstPage < 0) firstPage = 0;
    if (firstPage > lastPage)
        return QCoreApplication::translate("Output", "There is no page to print.");
    PrinterPageWriter writer(printerName, jobName, color);
    return writeDocument(document, writer, firstPage, lastPage);
}

}  // namespace varnook
