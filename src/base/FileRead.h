#pragma once

#include <QByteArray>
#include <QString>

namespace varnook {

/// Size limits of the files the program reads, by kind. A file larger than its limit is refused
/// before a byte of it is read.
inline constexpr qint64 kSettingsFileLimit = 4LL << 20;
inline constexpr qint64 kLabelFileLimit = 64LL << 20;
inline constexpr qint64 kProgramFileLimit = 16LL << 20;
inline constexpr qint64 kImageFileLimit = 256LL << 20;
/// Part lists are read whole; beyond this a byte array cannot hold them.
inline constexpr qint64 kPartListFileLimit = (2LL << 30) - 64;

/// The bytes of a file, or why they could not be read (the message names the file).
struct FileBytes {
    QByteArray bytes;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

/// Reads a regular file (links followed) of at most limit bytes. FIFOs, devices and folders are
/// refused without being opened, so they can neither block nor stream endlessly, and a file
/// larger than the limit is refused from its size.
FileBytes readRegularFile(const QString& path, qint64 limit);

/// The error readRegularFile would give before reading (empty when the file may be read):
/// missing, not a regular file, or larger than limit.
QString checkRegularFile(const QString& path, qint64 limit);

}  // namespace varnook
