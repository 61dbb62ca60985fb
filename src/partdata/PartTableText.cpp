/*
 * Builds the captions shown with the part table and writes the table out as fixed-width lines. The
 * sort captions also carry data: sortKeyColumn can read the column back from the parentheses, so
 * their wording must have no earlier "(". Captions show one less than the grid column, and
 * sortKeyColumn adds it back.
 */
#include "partdata/PartTableText.h"

#include <QCoreApplication>
#include <QSaveFile>

namespace varnook {

QString tableSizeText(int rows, int columns) {
    return QStringLiteral(" %1%2 %3%4")
        .arg(rows)
        .arg(rows > 1 ? QStringLiteral(" Rows  ") : QStringLiteral(" Row   "))
        .arg(columns)
        .arg(columns > 1 ? QStringLiteral(" Cols") : QStringLiteral(" Col "));
}

QString sortCaptionForCell(int column, const QString& header) {
    return QStringLiteral("Sort by Column (%1) at Cursor.  [%2]").arg(column - 1).arg(header);
}

QString sortCaptionForRows(bool sortEnabled, int rememberedColumn, const QString& header) {
    if (!sortEnabled) return QStringLiteral("First, Click on Column to Sort by Then Select Rows.");
    return QStringLiteral("Sort Selected by Column (%1).  [%2]")
        .arg(rememberedColumn - 1)
        .arg(header);
}

// Grid column 13 is captioned "(12)" and read back as 13. Parentheses without digits give 1, like
// a caption without any.
int sortKeyColumn(const QString& caption) {
    const qsizetype open = caption.indexOf(QLatin1Char('('));
    if (open < 0) return 1;
    QString digits;
    for (qsizetype i = open + 1; i < caption.size() && digits.size() < 3 && caption[i].isDigit();
         ++i)
        digits += caption[i];
    return digits.toInt() + 1;
}

QString savePartList(const PartTable& table, const QString& path) {
    const std::vector<int> widths = table.columnWidths();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QCoreApplication::translate("PartList", "Cannot write %1: %2.")
            .arg(path, file.errorString());
    QString line;
    for (int r = 0; r < table.rowCount(); ++r) {
        line.clear();
        const QStringList fields = table.fields(r);  // split once, not once per field
        for (int k = 1; k <= table.fieldCount(); ++k) {
            if (k > 1) line += QLatin1Char(',');
            const int width = widths[static_cast<size_t>(k)];
            const QString text = fields[k - 1].trimmed();
            // With width 5, "AB" is padded to "AB   " and "ABCDEFG" is cut to "ABCDE".
            line += text.left(width);
            if (text.size() < width) line += QString(width - text.size(), QLatin1Char(' '));
        }
        line += QStringLiteral("\r\n");
        file.write(line.toUtf8());
    }
    // QSaveFile remembers a failed write and then fails here, so the writes above need no checks
    // of their own; the file at path is replaced only on success.
    if (!file.commit())
        return QCoreApplication::translate("PartList", "Cannot write %1: %2.")
            .arg(path, file.errorString());
    return {};
}

}  // namespace varnook
