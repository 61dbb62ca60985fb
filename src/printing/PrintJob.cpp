#include "printing/PrintJob.h"

#include <cmath>

#include "base/Numbers.h"
#include "printing/LabelObjects.h"

namespace varnook {

namespace {

bool aborting(const std::atomic<int>* flag) { return flag && flag->load(std::memory_order_relaxed) == -1; }

}  // namespace

QSizeF sheetSize(const PageLayoutValues& page) {
    if (page.pageWidth > 0 && page.pageHeight > 0)
        return QSizeF(std::round(page.pageWidth * 1440.0), std::round(page.pageHeight * 1440.0));
    return QSizeF(12240, 15840);
}

QPointF labelOrigin(const LabelPosition& position, const PageLayoutValues& page) {
    // Positions are measured from the page picture's origin plus an inset of 10; the label lands
    // exactly where the page layout puts it on the sheet.
    const float s1l = static_cast<float>(roundHalfEven(page.shape1Left));
    const float s1t = static_cast<float>(roundHalfEven(page.shape1Top));
    const int x0 = roundHalfEven16((position.left - s1l - 10.0f) * 4.0f);
    const int y0 = roundHalfEven16((position.top - s1t - 10.0f) * 4.0f);
    return QPointF(x0, y0);
}

QString pageHeaderText(const QString& labelName, const QString& dataName, const QDateTime& now,
                       int page, int pages) {
    return labelName + QStringLiteral("   ") + dataName + QStringLiteral("  ") +
           now.date().toString(QStringLiteral("MM-dd-yyyy")) + QStringLiteral("  ") +
           now.time().toString(QStringLiteral("HH:mm")) + QStringLiteral("  Page ") +
           QString::number(page) + QStringLiteral(" of ") + QString::number(pages);
}

QString errorListCaption(int errors) {
    if (errors == 0) return QStringLiteral("Error List");
    return QStringLiteral("Error List    -    %1 Error%2 Reported").arg(errors).arg(errors > 1 ? "s" : "");
}

PrintJobResult runPrintJob(const PrintJobInput& in, PrintSurface& surface, const std::atomic<int>* abortFlag,
                           const PrintJobProgress& progress) {
    PrintJobResult result;
    const auto finish = [&result] {
        result.errorCaption = errorListCaption(static_cast<int>(result.errors.size()));
        if (result.errors.isEmpty()) result.errors.append(kNoErrorsReported);
        return result;
    };
    const PartTable empty;
    const PartTable& table = in.table ? *in.table : empty;
    if (table.rowCount() == 0 && table.fieldCount() == 0) {
        result.errors.append(QStringLiteral("No Data"));
        return finish();
    }

    // Gathering.
    GatherInput gather;
    gather.table = &table;
    gather.keyFields = in.labelSettings.keyFields;
    gather.key = in.key;
    gather.dataMethod = in.dataMethod;
    gather.mirrorFlag = in.mirrorFlag;
    gather.machineFields = &in.machineFields;
    const std::vector<PrintRecord> records = gatherPrintRecords(gather, &result.highlightedRows);
    const int perPage = in.labelSettings.labelsPerPage;
    const QString noData = in.sawFeedRunning ? QStringLiteral("LABEL DATA MISSING") : QStringLiteral("No Label Data Found");
    if (records.empty() || perPage < 1 || perPage > kLabelPositionCount) {
        result.failure = noData;
        return finish();
    }
    const int labels = in.key.isEmpty() ? static_cast<int>(records.size()) : 1;
    const int pages = (labels + perPage - 1) / perPage;
    result.labels = labels;
    result.pages = pages;

    // Printing.
    surface.setPaperSize(sheetSize(in.labelSettings.page));
    surface.startDoc();
    result.produced = true;
    const LabelPositions& positions = in.labelSettings.positions;
    LabelObjectContext::Pdf417Cache pdf417Cache;
    int j = 0;  // record
    int k = 0;  // labels drawn
    bool aborted = false;
    for (int p = 1; p <= pages && !aborted; ++p) {
        for (int m = 0; m < perPage; ++m) {
            const PrintRecord& record = records[static_cast<size_t>(j)];
            const LabelValues values = labelValuesOf(record, in.folderListMode);
            if (progress.label)
                progress.label(j + 1, labels, values.topProgram.trimmed().isEmpty() ? QStringLiteral(" No Program") : values.topProgram);
            const QPointF origin = labelOrigin(positions[static_cast<size_t>(m)], in.labelSettings.page);
            Pdf417Encoding last2d;  // the label's 2D symbols, emptied after every label
            ProgramFileCache programs(in.cncFolder, in.folderListMode);  // read once per label
            LabelObjectContext context{surface, in.label, record, values, table, in.now, result.errors,
                                       in.preferences.suppressErrors, &in.preferences, in.cncFolder,
                                       in.folderListMode, in.labelName, &last2d, &pdf417Cache, &programs};
            for (const LabelObject& object : in.label.objects())
                drawLabelObject(object, origin.x() + object.x, origin.y() + object.y, context);
            ++k;
            if (k == labels || aborting(abortFlag)) break;
            ++j;
        }
        // Page end.
        if (in.preferences.header) {
            surface.font = SurfaceFont{QStringLiteral("Arial"), 9};
            surface.textAlign = TextAlign::LeftTop;
            surface.currentX = 1000;
            surface.currentY = 500;
            surface.printText(pageHeaderText(in.labelName, in.dataName, in.now, p, pages));
        }
        if (surface.errorCode() != kSurfaceOk || aborting(abortFlag)) aborted = true;
        if (progress.pageFinished) progress.pageFinished(p - 1);
        if (p < pages && !aborted) surface.newPage();
    }
    if (aborted) {
        surface.abortDoc();
        result.aborted = true;
    } else {
        surface.endDoc();
    }
    return finish();
}

}  // namespace varnook
