/*
 * Prepares saw records for printing and decides beforehand whether a label and its printer suit an
 * unattended feed. The records become marked rows of a part table, while the two checks return an
 * empty text for yes or a full message for the user.
 */
#include "sawfeed/FeedTable.h"

#include <vector>

#include "labeldoc/LabelSettings.h"
#include "partdata/PartListLoader.h"
#include "printing/PrintTarget.h"

namespace varnook {

void fillFeedTable(PartTable& table, const QStringList& records) {
    std::vector<QStringList> rows;
    rows.reserve(size_t(records.size()));
    // Starts at one, so an empty record list still asks for a table of one field.
    int fields = 1;
    for (const QString& record : records) {
        rows.push_back(splitCsvLine(record));
        // Records of 2, 5 and 3 fields give a width of 5.
        fields = std::max(fields, int(rows.back().size()));
    }
    table.fill(rows, fields);
    table.setAllMarked(true);
}

QString feedLabelRefusal(const LabelDocument& label, const QString& labelName) {
    const int perPage = readLabelSettings(label).labelsPerPage;
    if (perPage >= 1 && perPage <= kLabelPositionCount) return {};
    // The message quotes the attribute's own text, not the number read from it, so the user sees
    // what the label really holds.
    const QString text = label.attribString(QString::fromLatin1(LabelDocument::kLabName),
                                            QStringLiteral("LabPerPage"));
    return QStringLiteral(
               "The label %1 cannot print from the saw: its labels per page (LabPerPage) is "
               "\"%2\", "
               "and a sheet holds 1 to %3. Set the label's page layout first; the feed reads no "
               "record until then.")
        .arg(labelName, text)
        .arg(kLabelPositionCount);
}

QString feedPrinterRefusal(const QString& printer, const QString& labelName) {
    if (printer != kPdfFilePrinter) return {};
    return QStringLiteral(
               "The label %1 cannot print from the saw: its printer is \"%2\", which asks for a "
               "file "
               "name at every print. Choose a label printer for it (File > Select Printer for "
               "Labels); "
               "the feed reads no record until then.")
        .arg(labelName, printer);
}

}  // namespace varnook
