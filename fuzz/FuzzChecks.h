#pragma once

#include <QByteArray>
#include <QString>

// What every fuzz target does with one input: run one reader of outside input on the bytes the
// way the program meets them, then check what must hold afterwards. The libFuzzer targets in
// fuzz/ and the replay of tests/data/fuzz-found/ in the test suite share these functions. Each
// returns an empty text when all holds, else what broke; a memory error or undefined behaviour
// is the sanitizers' to report.

namespace varnook::fuzz {

/// Part lists: both loaders (Custom CSV and PXOut).
QString checkPartLists(const QByteArray& bytes);

/// A label file: parsed, its label settings and object attributes read, and written back and
/// read again without a change.
QString checkLabelFile(const QByteArray& bytes);

/// The settings file: written to path as it is, read through the settings accessors, then a key
/// written and read back without changing what the other keys read.
QString checkSettingsFile(const QByteArray& bytes, const QString& path);

/// An expression (UTF-8): evaluated; a value it gives reads back as itself.
QString checkExpression(const QByteArray& bytes);

/// A 2D barcode payload as `varnook decode` reads it; the bytes as content also make a payload
/// that decodes back to them.
QString checkPdf417Payload(const QByteArray& bytes);

/// Our PDF417 encoder against zint's: the first bytes choose the level, the columns and a Macro
/// set's place, the rest is the data; both must make the same symbol module for module, or
/// refuse it with the same error.
QString checkPdf417Encoder(const QByteArray& bytes);

/// Saw feed bytes: cut into records whole and in pieces (the same records either way, tails
/// bounded, label-printer jobs whole), each job reduced to its field data.
QString checkSawFeed(const QByteArray& bytes);
/// A TCN program (bytes of a program file): drawn into a part drawing box twice, each time with
/// a fresh reader state; both drawings are the same, every figure lies at finite page points and
/// every arc's points read back from the text the surface gets.
QString checkTcnProgram(const QByteArray& bytes);

/// A G-code program: drawn plainly and mirrored into a box with a part size; nothing may land
/// outside the box (beyond the origin marker's reach), and every error line names the program.
QString checkGcodeProgram(const QByteArray& bytes);

/// A program's cup lines: read in every unit choice; only rows 0 to 5 are filled.
QString checkCupTable(const QByteArray& bytes);

}  // namespace varnook::fuzz
