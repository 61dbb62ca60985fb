#pragma once

#include <QString>

namespace varnook {

/// The folder part of a path, up to and including its last separator ("/" or "\\");
/// empty when the path has none.
QString folderOf(const QString& path);

/// The part of a path after its last separator.
QString fileNameOf(const QString& path);

/// The name of an existing entry of folder that equals name, ignoring letter case when the exact
/// name is missing (folders copied from Windows), else ignoring blanks around the entry's name
/// (the part table keeps its texts trimmed, so " A1" reaches printing as "A1"). Empty when there
/// is none.
QString findIgnoringCase(const QString& folder, const QString& name);

/// The program home: the explicit folder, else $VARNOOK_HOME, else $XDG_CONFIG_HOME/varnook
/// (~/.config/varnook). Returned with a trailing "/".
QString programHome(const QString& explicitHome = QString());

}  // namespace varnook
