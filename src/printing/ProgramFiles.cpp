#include "printing/ProgramFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/FileRead.h"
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

QString findProgramFile(const QString& folder, const QString& name, bool folderListMode, bool* refused) {
    const QString exact = programFilePath(folder, name, folderListMode, refused);
    if (exact.isEmpty()) return {};
    const QFileInfo info(exact);
    if (info.exists() || info.isSymLink()) return exact;  // whatever it is: a FIFO is refused by name
    // Walk down ignoring letter case.
    QString at = folder.isEmpty() ? QStringLiteral("./") : folder;
    if (!at.endsWith(QLatin1Char('/'))) at += QLatin1Char('/');
    for (const QString& part : relativeParts(name, folderListMode)) {
        const QString found = findIgnoringCase(at, part);
        if (found.isEmpty()) return {};
        at += found + QLatin1Char('/');
    }
    return at.chopped(1);
}

QByteArray readProgramFile(const QString& folder, const QString& name, bool folderListMode, bool* refused) {
    const QString path = findProgramFile(folder, name, folderListMode, refused);
    if (path.isEmpty()) return {};
    return readRegularFile(path, kProgramFileLimit).bytes;
}

ProgramFileCache::ProgramFileCache(QString folder, bool folderListMode)
    : folder_(std::move(folder)), folderListMode_(folderListMode) {}

ProgramFileCache::Entry& ProgramFileCache::entry(const QString& name) {
    static const QString kRefused = QStringLiteral("\n");  // no path has this name
    auto key = paths_.constFind(name);
    if (key == paths_.cend()) {
        bool refused = false;
        const QString path = findProgramFile(folder_, name, folderListMode_, &refused);
        key = paths_.insert(name, refused ? kRefused : path);
    }
    auto [it, added] = entries_.try_emplace(*key);
    Entry& e = it->second;
    if (added && *key == kRefused) {
        e.file.refused = true;
    } else if (added && !key->isEmpty()) {
        e.file.path = *key;
        e.file.size = QFileInfo(*key).size();
        e.file.error = checkRegularFile(*key, kProgramFileLimit);
    }
    return e;
}

const ProgramFile& ProgramFileCache::find(const QString& name) { return entry(name).file; }

const QByteArray& ProgramFileCache::bytes(const QString& name) {
    Entry& e = entry(name);
    if (!e.read && e.file.found() && e.file.error.isEmpty()) {
        FileBytes file = readRegularFile(e.file.path, kProgramFileLimit);
        e.bytes = std::move(file.bytes);
        e.file.error = file.error;
    }
    e.read = true;
    return e.bytes;
}

}  // namespace varnook
