/*
 * Splits paths, finds directory entries whose names differ slightly from the one asked for, and
 * works out the program's home folder. Both slash kinds count as separators, so Windows paths
 * split too. Files are looked up but never opened or created.
 */
#include "base/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace varnook {

static qsizetype lastSeparator(const QString& path) {
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

QString folderOf(const QString& path) {
    // The separator stays with the folder, so folderOf followed by fileNameOf gives the path back.
    const qsizetype i = lastSeparator(path);
    return i < 0 ? QString() : path.left(i + 1);
}

QString fileNameOf(const QString& path) {
    // Without a separator the index is -1, and mid(0) returns the whole path.
    return path.mid(lastSeparator(path) + 1);
}

QString findIgnoringCase(const QString& folder, const QString& name) {
    if (name.isEmpty()) return {};
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (QFileInfo::exists(dir.filePath(name))) return name;
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden);
    // Else an entry with blanks around its name, which a name from the part table has lost.
    QString blanked, blankedIgnoringCase;
    for (const QString& entry : entries) {
        // A match by case alone wins at once, even over a blanked entry seen earlier; for "A1",
        // "a1" beats " A1".
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
        // An entry no longer than the name cannot be the name with blanks around it.
        if (!blanked.isEmpty() || entry.size() <= name.size()) continue;
        const QString trimmed = entry.trimmed();
        if (trimmed == name)
            blanked = entry;
        else if (blankedIgnoringCase.isEmpty() && trimmed.size() < entry.size() &&
                 trimmed.compare(name, Qt::CaseInsensitive) == 0)
            blankedIgnoringCase = entry;
    }
    return blanked.isEmpty() ? blankedIgnoringCase : blanked;
}

QString programHome(const QString& explicitHome) {
    QString home = explicitHome;
    if (home.isEmpty()) home = qEnvironmentVariable("VARNOOK_HOME");
    if (home.isEmpty()) {
        QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
        home = config + QStringLiteral("/varnook");
    }
    // Made absolute, so a later change of working directory does not move the home.
    home = QDir::cleanPath(QDir(home).absolutePath());
    // cleanPath drops a trailing slash except on the root, which must not get a second one.
    if (!home.endsWith(QLatin1Char('/'))) home += QLatin1Char('/');
    return home;
}

}  // namespace varnook
