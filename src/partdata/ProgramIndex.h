#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "partdata/ProgramList.h"

namespace varnook {

/// The index file of a CNC program folder.
inline const QString kProgramIndexName = QStringLiteral("Indice.prg");
/// Bytes of one index record.
inline constexpr int kProgramIndexRecord = 82;
/// The largest index file read (about 800,000 programs); a larger one is refused.
inline constexpr qint64 kProgramIndexLimit = 64LL << 20;

/// The programs of an index file's bytes, in file order: one per whole 82-byte record, a partial
/// record at the end ignored. Name (12 characters), comment (25), date (8) and unit letter as
/// stored, trailing blanks included, one byte a character (Windows-1252); length, width and
/// thickness from little-endian single-precision floats, as number texts. Type and count empty.
std::vector<ProgramRow> parseProgramIndex(const QByteArray& bytes);

/// What reading an index file gives: its programs, or why it could not be read (names the file).
struct ProgramIndexResult {
    std::vector<ProgramRow> rows;
    QString error;
};

/// Reads an index file (parseProgramIndex on its bytes).
ProgramIndexResult readProgramIndex(const QString& path);

}  // namespace varnook
