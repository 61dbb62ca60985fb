#pragma once

#include <QString>

#include "partdata/PartTable.h"

namespace varnook {

/// ShowTableSize: " 12 Rows   9 Cols" (singular " Row   " and " Col " for one). columns
/// counts the print mark column.
QString tableSizeText(int rows, int columns);

/// The sort entry's caption after a click on a cell of grid column (1 = print mark).
QString sortCaptionForCell(int column, const QString& header);
/// The caption after a block of rows was selected by its row headers.
QString sortCaptionForRows(bool sortEnabled, int rememberedColumn, const QString& header);
inline const QString kSortCaption = QStringLiteral("Sort by Column at Cursor");
/// The grid column a sort caption names: one more than the number after its first "(" (at most
/// three digits); 1 when there is none.
int sortKeyColumn(const QString& caption);

/// Saves the table as a part list: one line per row, CR LF, the fields (not the print mark)
/// trimmed and padded on the right to their column width, joined by commas. Written through a
/// temporary file. Returns an error naming the file, or an empty text.
QString savePartList(const PartTable& table, const QString& path);

}  // namespace varnook
