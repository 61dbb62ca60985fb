#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

#include "partdata/ProgramList.h"

namespace varnook {

/// The most bytes the scan reads of a file: its first lines lie well inside.
inline constexpr int kProgramHeadBytes = 4096;

/// The first n lines of a file's first bytes, split at CR LF, LF or CR; each line decoded as
/// UTF-8 when valid, else Windows-1252. A file with fewer lines gives fewer.
QStringList programHeadLines(const QByteArray& head, int n = 4);

/// What a program's first four lines say (ScanProgramFolder's recognition), without the date:
/// a G-code program when the first line, trimmed, begins with "G71" (units "M") or "G70" ("I"):
/// comment between the second line's first "(" and last ")", sizes after the first line's first
/// "X", "Y", "Z"; else a TCN program when the lines joined, each ended by a carriage return,
/// hold "::UNm" ("M") or "::UNi" ("I") at their first "::UN": comment after the first "$=" to
/// the end of its line, sizes after the first "DL=", "DH=", "DS=" from "::UN" on. Missing lines
/// count as empty. Nothing for anything else.
std::optional<ProgramRow> recogniseProgram(const QStringList& lines, const QString& fileName);
/// The same on a file's first bytes.
std::optional<ProgramRow> recogniseProgram(const QByteArray& head, const QString& fileName);

/// Column 8 of a scanned program: its last change as the system's short date followed by the
/// time, cut to 7 characters.
QString programDateText(const QDateTime& modified);

/// A program list as ScanProgramFolder builds it.
struct ProgramScanResult {
    std::vector<ProgramRow> rows;
    bool fromIndex = false;       ///< the folder's index file gave the list
    bool folderListMode = false;  ///< the list came from the program files themselves
    QStringList errors;           ///< one line per file that could not be examined, naming it
    int examined = 0;             ///< files looked at (folder branch)
    bool cancelled = false;
};

/// Called now and then while a folder is scanned, with the number of files examined so far.
using ScanProgress = std::function<void(int examined)>;

/// ScanProgramFolder: the programs of a CNC program folder. From its index file "Indice.prg"
/// (found ignoring letter case) when there is one, in file order; otherwise every file of the
/// folder (hidden ones too, folders not) is examined from its first 4 KB, and the programs found
/// are sorted by name (ignoring letter case first), which sets folder-list mode. A file that cannot
/// be read is named in errors and passed over. Setting cancel stops the scan early.
ProgramScanResult scanProgramFolder(const QString& folder, const ScanProgress& progress = {},
                                    const std::atomic<bool>* cancel = nullptr);

/// One message for a scan's errors: the first ten lines and how many more there were.
QString scanErrorMessage(const QStringList& errors);

}  // namespace varnook
