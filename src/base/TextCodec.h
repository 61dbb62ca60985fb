#pragma once

#include <QByteArray>
#include <QString>

namespace varnook {

/// Decodes file bytes: UTF-8 when they are valid UTF-8 (a byte-order mark is dropped),
/// otherwise Windows-1252, the code page of files written on shop PCs.
QString decodeText(const QByteArray& bytes);

/// True when the bytes are valid UTF-8.
bool isValidUtf8(const QByteArray& bytes);

/// Windows-1252 decoding of every byte.
QString decodeWindows1252(const QByteArray& bytes);

/// Windows-1252 encoding; characters outside the code page become '?'.
QByteArray encodeWindows1252(const QString& text);

}  // namespace varnook
