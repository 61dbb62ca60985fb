#include "sawfeed/LabelPrinterJob.h"

namespace varnook {

namespace {
constexpr qsizetype kMaxFieldData = 256 * 1024;
}

QString labelJobFieldData(const QString& job) {
    QString result;
    qsizetype from = 0;
    qsizetype fs = -1;  // the "^FS" found last: searches move forward only
    for (;;) {
        const qsizetype fd = job.indexOf(QLatin1String("^FD"), from);
        if (fd < 0) break;
        const qsizetype start = fd + 3;
        if (fs < start) fs = job.indexOf(QLatin1String("^FS"), start);
        if (fs < 0) break;  // no end to this field: it is dropped
        // Fields nested in a field's data repeat its text; a job never yields more than a bounded
        // record, whatever its shape.
        if (result.size() + (fs - start) > kMaxFieldData) break;
        result += QStringView(job).mid(start, fs - start);
        result += QLatin1Char(',');
        from = start;  // a field's data may hold the next "^FD"
    }
    return result;
}

bool isOffcutLabel(const QString& fieldData) {
    return fieldData.contains(QLatin1String("OFFCUT"), Qt::CaseInsensitive);
}

QString offcutPortName(const QString& printerPort) {
    const QString port = printerPort.toUpper();
    for (const char* name : {"LPT1", "LPT2", "COM1", "COM2"})
        if (port.contains(QLatin1String(name))) return QString::fromLatin1(name);
    return {};
}

}  // namespace varnook
