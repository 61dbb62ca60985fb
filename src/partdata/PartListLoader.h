#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "partdata/PartTable.h"

namespace varnook {

/// What a loader gives: the table, or why there is none. Information is a message that is not an
/// error, such as "No Labels in this file"; the caller keeps its previous table in both cases.
struct PartListResult {
    PartTable table;
    QString error;        ///< names the file (and line) and says what is wrong
    QString information;  ///< nothing to load, said plainly
    bool ok() const { return error.isEmpty() && information.isEmpty(); }
};

/// Splits one comma-separated line. A field in double quotes may hold commas and doubled quotes;
/// everything else splits at every comma.
QStringList splitCsvLine(QStringView line);

/// The lines of a text file: a byte-order mark dropped, UTF-8 when valid else Windows-1252,
/// split at CR LF, LF or CR.
QStringList textLines(const QByteArray& bytes);

/// The most fields a part list's records may have; a first record with more is refused.
inline constexpr int kMaxPartListFields = 10000;

/// A "Custom CSV" part list: one record per line longer than 3 characters, no header line; the
/// first record decides how many fields every row gets; fields are trimmed. name is used in
/// messages. A binary file, or a first record of more than kMaxPartListFields fields, is refused;
/// a file without any record says so in information.
PartListResult parseCustomCsv(const QByteArray& bytes, const QString& name = QString());

/// True when bytes do not look like text: more than a few of them, and more than one in twenty,
/// are NUL or other control characters that text files do not hold.
bool looksBinary(const QByteArray& bytes);

/// A saw optimizer output file (PXOut): one record per piece, in cutting order. name is used in
/// messages.
PartListResult parsePxout(const QByteArray& bytes, const QString& name);

/// Reads a part list file of a data type code (4 Custom CSV, 5 PXOut).
PartListResult loadPartList(const QString& path, int dataTypeCode);

}  // namespace varnook
