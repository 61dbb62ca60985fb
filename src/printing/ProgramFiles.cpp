#include "printing/ProgramFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/Paths.h"

namespace varnook {

namespace {

/// The parts of the program's path below the folder.
QStringList relativeParts(const QString& name, bool folderListMode) {
    if (name.isEmpty()) return {};
    if (folderListMode) return {name};
    if (name.size() == 1) return {QStringLiteral("SRG"), QStringLiteral("00"), name};
    QString rest = name.mid(1);
    if (rest.size() > 8) rest.insert(8, QLatin1Char('.'));
    return {QStringLiteral("SRG"), name.left(1), rest};
}

bool safeName(const QString& name) {
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0)) && name != QLatin1String(".") && name != QLatin1String("..") &&
           !QDir::isAbsolutePath(name);
}

}  // namespace

QString programFilePath(const QString& folder, const QString& name, bool folderListMode, bool* refused) {
    if (refused) *refused = false;
    if (name.isEmpty()) return {};
    if (!safeName(name)) {
        if (refused) *refused = true;
        return {};
    }
    QString base = folder;
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    return base + relativeParts(name, folderListMode).join(QLatin1Char('/'));
}

QByteArray readProgramFile(const QString& folder, const QString& name, bool folderListMode, bool* refused) {
    const QString exact = programFilePath(folder, name, folderListMode, refused);
    if (exact.isEmpty()) return {};
    QString path = exact;
    if (!QFileInfo(path).isFile()) {
        // Walk down ignoring letter case.
        QString at = folder.isEmpty() ? QStringLiteral("./") : folder;
        if (!at.endsWith(QLatin1Char('/'))) at += QLatin1Char('/');
        for (const QString& part : relativeParts(name, folderListMode)) {
            const QString found = findIgnoringCase(at, part);
            if (found.isEmpty()) return {};
            at += found + QLatin1Char('/');
        }
        path = at.chopped(1);
    }
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

}  // namespace varnook
