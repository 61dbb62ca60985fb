#pragma once

#include <QString>

#include "labeldoc/LabelDocument.h"

namespace varnook {

/// The result of reading a label file: the document, or a message that names the file and
/// says what is wrong with it.
struct LabelFileResult {
    LabelDocument document;
    QString error;  ///< empty when the file was read
    bool ok() const { return error.isEmpty(); }
};

inline constexpr int kLabelFileVersion = 1;
/// More objects than this make no label: such a file is refused rather than loaded for minutes.
inline constexpr int kLabelObjectLimit = 20000;

/// Reads a ".LBL" file (UTF-8 JSON, format "tallimo-label"): a regular file of at most 64 MB
/// with at most kLabelObjectLimit objects.
LabelFileResult readLabelFile(const QString& path);

/// Writes a ".LBL" file through a temporary file renamed over the target. Returns an error
/// message naming the file, or an empty text.
QString writeLabelFile(const LabelDocument& document, const QString& path);

/// The JSON text of a document, as written to files.
QByteArray labelFileBytes(const LabelDocument& document);

/// Parses the JSON text of a label file; name is used in messages.
LabelFileResult parseLabelFile(const QByteArray& bytes, const QString& name);

}  // namespace varnook
