#include "printing/TargetResolution.h"

#include <cups/cups.h>
#include <cups/ppd.h>

#include <QFile>
#include <QRegularExpression>
#include <cstdio>

#include "barcode/Barcodes.h"
#include "base/Numbers.h"

namespace varnook {

namespace {

constexpr double kPdfFileDpi = 300;

double plausible(double dpi) {
    return dpi >= 100 && dpi <= 2400 ? dpi : 0;
}

/// The queue's printer-resolution-default, asked with one Get-Printer-Attributes request of the
/// server: no browsing for printers elsewhere (cupsGetNamedDest would look on the network for a
/// name the server does not know).
double ippResolution(const QByteArray& queue) {
    char uri[HTTP_MAX_URI];
    if (httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                         ippPort(), "/printers/%s", queue.constData()) != HTTP_URI_STATUS_OK)
        return 0;
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-resolution-default");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");  // takes the request
    double dpi = 0;
    if (response && ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        if (ipp_attribute_t* a =
                ippFindAttribute(response, "printer-resolution-default", IPP_TAG_RESOLUTION)) {
            int y = 0;
            ipp_res_t units = IPP_RES_PER_INCH;
            const int x = ippGetResolution(a, 0, &y, &units);
            dpi = units == IPP_RES_PER_CM ? x * 2.54 : x;
        }
    }
    ippDelete(response);
    return plausible(dpi);
}

/// The PPD's *DefaultResolution ("203dpi", "300x600dpi": the first, across, is the one bars need).
double ppdResolution(const QByteArray& queue) {
    char path[1024] = "";
    time_t modified = 0;
    // CUPS deprecates PPDs, but a queue made from one may say its resolution only there.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const http_status_t status =
        cupsGetPPD3(CUPS_HTTP_DEFAULT, queue.constData(), &modified, path, sizeof path);
#pragma GCC diagnostic pop
    if (status != HTTP_STATUS_OK) {
        if (path[0]) std::remove(path);
        return 0;
    }
    QFile file(QString::fromLocal8Bit(path));
    double dpi = 0;
    if (file.open(QIODevice::ReadOnly)) {
        static const QRegularExpression line(
            QStringLiteral("^\\*DefaultResolution:\\s*(\\d+)(x\\d+)?dpi"),
            QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = line.match(QString::fromLatin1(file.read(1 << 20)));
        if (m.hasMatch()) dpi = m.captured(1).toDouble();
    }
    file.close();
    std::remove(path);  // cupsGetPPD3 left a temporary copy
    return plausible(dpi);
}

}  // namespace

double queueResolution(const QString& queue) {
    if (queue.trimmed().isEmpty() || queue == kPdfFilePrinter || queue.contains(QLatin1Char('/')))
        return 0;
    const QByteArray name = queue.toUtf8();
    if (const double dpi = ippResolution(name)) return dpi;
    return ppdResolution(name);
}

double targetResolution(const PrintTarget& target, const QString& pdfDpi) {
    if (!target.isPdfFile())
        if (const double dpi = queueResolution(target.printer)) return dpi;
    if (const double dpi = plausible(leadingNumber(pdfDpi.trimmed()))) return dpi;
    return target.isPdfFile() ? kPdfFileDpi : kDefaultPrinterDpi;
}

}  // namespace varnook
