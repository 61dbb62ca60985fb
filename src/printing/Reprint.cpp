#include "printing/Reprint.h"

#include <algorithm>

#include <QFileInfo>

#include "base/Paths.h"
#include "labeldoc/LabelFile.h"

namespace varnook {

QString makeReprintInput(PrintJobInput& input, const ReprintLabels& labels) {
    const QString name = QFileInfo(labels.labelPath).fileName();
    LabelFileResult label = parseLabelFile(labels.labelContent, name.isEmpty() ? QStringLiteral("the label") : name);
    if (!label.ok()) return label.error;
    input.label = std::move(label.document);
    input.labelSettings = readLabelSettings(input.label);
    // Each journal row is one label already: a row's copies were recorded one by one.
    input.labelSettings.quantityField = 0;
    int fields = static_cast<int>(labels.fieldNames.size());
    for (const QStringList& record : labels.records) fields = std::max(fields, static_cast<int>(record.size()));
    auto table = std::make_shared<PartTable>();
    table->fill(labels.records, std::max(fields, 1));
    table->setFieldNames(labels.fieldNames);
    table->setAllMarked(true);
    input.table = std::move(table);
    input.key.clear();
    input.sawFeedRunning = false;
    input.labelName = name;
    input.dataName = labels.dataName;
    input.pictureFolder = folderOf(labels.labelPath);
    return {};
}

void printLabelsAlone(PrintJobInput& input) {
    PageLayoutValues& page = input.labelSettings.page;
    page.pageWidth = static_cast<float>(input.label.pageWidth() / 1440.0);
    page.pageHeight = static_cast<float>(input.label.pageHeight() / 1440.0);
    page.top = page.left = 0;
    page.labelWidth = page.pageWidth;
    page.labelHeight = page.pageHeight;
    page.vSpace = page.hSpace = 0;
    input.labelSettings.positions = computeLabelPositions(page);
    input.labelSettings.labelsPerPage = 1;
    input.preferences.header = false;
    input.printerOffset = {};
}

}  // namespace varnook
