/*
 * Splits all records before filling the table, because the widest row must be known first.
 */
#include "sawfeed/FeedTable.h"

#include <vector>

#include "partdata/PartListLoader.h"

namespace varnook {

void fillFeedTable(PartTable& table, const QStringList& records) {
    std::vector<QStringList> rows;
    rows.reserve(size_t(records.size()));
    // Starts at one, so an empty list still asks for one field.
    int fields = 1;
    for (const QString& record : records) {
        rows.push_back(splitCsvLine(record));
        fields = std::max(fields, int(rows.back().size()));
    }
    table.fill(rows, fields);
    table.setAllMarked(true);
}

}  // namespace varnook
