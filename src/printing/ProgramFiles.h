#pragma once

#include <QByteArray>
#include <QString>

namespace varnook {

/// ProgramFilePath: where a part's CNC program lies under the CNC program folder. In folder-list
/// mode the file lies in the folder itself; otherwise SRG/<first character>/<rest> with a "."
/// after the 8th character of a longer rest (PANELSIDE12 -> SRG/P/ANELSIDE.12) and SRG/00/<name>
/// for a one-character name. A name that could leave the folder (a separator, "..", an absolute
/// path) gives an empty path and sets refused. An empty name gives an empty path.
QString programFilePath(const QString& folder, const QString& name, bool folderListMode,
                        bool* refused = nullptr);

/// ReadProgramFile: the file's bytes, or empty when there is none. A missing name is looked up
/// again ignoring letter case, folder by folder (programs copied from Windows).
QByteArray readProgramFile(const QString& folder, const QString& name, bool folderListMode,
                           bool* refused = nullptr);

}  // namespace varnook
