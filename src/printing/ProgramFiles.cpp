/*
 * Maps a part's program name to a file below the CNC program folder and reads it within the size
 * limit. programFilePath() checks the name and builds the exact path, and findFile() falls back to
 * a search that ignores letter case. ProgramFileCache keeps the results in two steps, from name to
 * path and from path to entry, so two names that lead to the same path share one read. An entry
 * learns its size and first error when it is looked up, and its bytes only when they are asked
 * for.
 */
#include "printing/ProgramFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/FileRead.h"
#include "base/Paths.h"
#include "surface/OutputFile.h"

namespace varnook {

namespace {

/// The parts of the program's path below the folder; suffix is appended to the file's name.
QStringList relativeParts(const QString& name, bool folderListMode, const QString& suffix = {}) {
    // The parts are kept apart, not joined, because findFile() has to match them one folder at a
    // time.
    if (name.isEmpty()) return {};
    if (folderListMode) return {name + suffix};
    if (name.size() == 1) return {QStringLiteral("SRG"), QStringLiteral("00"), name + suffix};
    QString rest = name.mid(1);
    if (rest.size() > 8) rest.insert(8, QLatin1Char('.'));
    return {QStringLiteral("SRG"), name.left(1), rest + suffix};
}

// Slashes of both kinds are refused, so a name brings no folder parts of its own. The cache's
// fallback keys also rely on NUL being refused here.
bool safeName(const QString& name) {
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0)) && name != QLatin1String(".") && name != QLatin1String("..") &&
           !QDir::isAbsolutePath(name);
}

}  // namespace

QString programFilePath(const QString& folder, const QString& name, bool folderListMode,
                        bool* refused) {
    if (refused) *refused = false;
    if (name.isEmpty()) return {};
    if (!safeName(name)) {
        if (refused) *refused = true;
        return {};
    }
    QString base = folder;
    // An empty folder stays empty, which gives a path relative to the current folder.
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    return base + relativeParts(name, folderListMode).join(QLatin1Char('/'));
}

namespace {

// The suffix is added after the name has been checked and split, so it does not shift the point
// that is set into long names: PANELSIDE12 with ".CNC" is SRG/P/ANELSIDE.12.CNC.
QString findFile(const QString& folder, const QString& name, bool folderListMode, bool* refused,
                 const QString& suffix) {
    QString exact = programFilePath(folder, name, folderListMode, refused);
    if (exact.isEmpty()) return {};
    exact += suffix;
    const QFileInfo info(exact);
    // exists() follows links, so a link whose target is gone needs the second test to count as
    // something that is there.
    if (info.exists() || info.isSymLink())
        return exact;  // whatever it is: a FIFO is refused by name
    // Walk down ignoring letter case.
    QString at = folder.isEmpty() ? QStringLiteral("./") : folder;
    if (!at.endsWith(QLatin1Char('/'))) at += QLatin1Char('/');
    for (const QString& part : relativeParts(name, folderListMode, suffix)) {
        const QString found = findIgnoringCase(at, part);
        // One missing part ends the search; a partly matched path is not returned.
        if (found.isEmpty()) return {};
        at += found + QLatin1Char('/');
    }
    // Drops the slash that the loop put after the file's name.
    return at.chopped(1);
}

const QString kCncExtension = QStringLiteral(".CNC");

}  // namespace

QString findProgramFile(const QString& folder, const QString& name, bool folderListMode,
                        bool* refused) {
    return findFile(folder, name, folderListMode, refused, {});
}

QByteArray readProgramFile(const QString& folder, const QString& name, bool folderListMode,
                           bool* refused) {
    const QString path = findProgramFile(folder, name, folderListMode, refused);
    if (path.isEmpty()) return {};
    return readRegularFile(path, kProgramFileLimit).bytes;
}

ProgramFileCache::ProgramFileCache(QString folder, bool folderListMode, const OutputGuard* outputs)
    : folder_(std::move(folder)), folderListMode_(folderListMode), outputs_(outputs) {}

// Returns a reference into entries_, which stays valid as more entries are added, because
// std::unordered_map does not move its elements. find() and bytes() hand such references on to
// their callers.
ProgramFileCache::Entry& ProgramFileCache::entry(const QString& name, bool cncFallback) {
    static const QString kRefused = QStringLiteral("\n");  // no path has this name
    if (cncFallback) {
        // The program's own file comes first, and this inner call goes no deeper as it has
        // cncFallback off. A refused name ends here too, so the suffix is not tried for it.
        Entry& own = entry(name, false);
        if (own.file.found() || own.file.refused ||
            programFilePath(folder_, name, folderListMode_).contains(kCncExtension))
            return own;
    }
    // Names never hold a NUL (such a name is refused), so the fallback's key is no name.
    const QString lookup = cncFallback ? name + QChar(0) + kCncExtension : name;
    auto key = paths_.constFind(lookup);
    if (key == paths_.cend()) {
        bool refused = false;
        const QString path = findFile(folder_, name, folderListMode_, &refused,
                                      cncFallback ? kCncExtension : QString());
        // Misses and refusals are stored as well, so a name without a file is searched for on disk
        // once.
        key = paths_.insert(lookup, refused ? kRefused : path);
    }
    // Only a newly added entry is filled in below; a second name for the same path finds the size,
    // error and bytes already there.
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

const ProgramFile& ProgramFileCache::find(const QString& name) {
    return entry(name, false).file;
}

const ProgramFile& ProgramFileCache::findDrawingProgram(const QString& name) {
    return entry(name, true).file;
}

const QByteArray& ProgramFileCache::drawingProgramBytes(const QString& name) {
    return bytesOf(entry(name, true));
}

const QByteArray& ProgramFileCache::bytes(const QString& name) {
    return bytesOf(entry(name, false));
}

// Bytes are read only if the lookup found a file and no error. The output guard is asked first, so
// a file it refuses is not opened here.
const QByteArray& ProgramFileCache::bytesOf(Entry& e) {
    if (!e.read && e.file.found() && e.file.error.isEmpty() && outputs_ &&
        outputs_->refuses(e.file.path)) {
        e.file.error = outputs_->message();
    } else if (!e.read && e.file.found() && e.file.error.isEmpty()) {
        FileBytes file = readRegularFile(e.file.path, kProgramFileLimit);
        e.bytes = std::move(file.bytes);
        e.file.error = file.error;
    }
    // Set after failures too, so a file that could not be read is not tried again and its error
    // stays.
    e.read = true;
    return e.bytes;
}

}  // namespace varnook
