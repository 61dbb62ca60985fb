#include "printing/printer/PrinterOutput.h"

#include <QCoreApplication>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "printing/surface/RenderPage.h"

namespace varnook {

QStringList installedPrinterNames() { return QPrinterInfo::availablePrinterNames(); }

QString printDocument(const PageDocument& document, const QString& printerName, int firstPage,
                      int lastPage, const QString& jobName, bool color) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    if (printerName.isEmpty() || info.isNull())
        return QCoreApplication::translate("Output", "The printer \"%1\" is not on your system.")
            .arg(printerName);
    if (lastPage < 0 || lastPage >= document.pageCount()) lastPage = document.pageCount() - 1;
    if (firstPage < 0) firstPage = 0;
    if (firstPage > lastPage)
        return QCoreApplication::translate("Output", "There is no page to print.");

    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(jobName);
    printer.setCreator(QStringLiteral("Tallimo"));
    printer.setColorMode(color ? QPrinter::Color : QPrinter::GrayScale);
    const QSizeF paper = document.paperSize() / 20.0;
    printer.setPageSize(QPageSize(paper, QPageSize::Point, QString(), QPageSize::FuzzyMatch));
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&printer))
        return QCoreApplication::translate("Output", "Cannot print on \"%1\".").arg(printerName);
    const double scale = printer.resolution() / 1440.0;
    for (int i = firstPage; i <= lastPage; ++i) {
        if (i > firstPage) printer.newPage();
        painter.save();
        painter.scale(scale, scale);
        renderPage(document.page(i), painter);
        painter.restore();
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return QCoreApplication::translate("Output", "Printing on \"%1\" failed.").arg(printerName);
    return {};
}

}  // namespace varnook
