/*
 * Finds a program folder's machine parameter file in the sibling USER folder and turns its bytes
 * into a table of spindle offsets. readMachineParameters gets the path from
 * machineParameterFilePath, reads the file up to a size limit and passes the bytes to
 * spindleTableFromBytes. Its early returns give a default table of zeros, and the error text is
 * filled only when a file that exists fails to read.
 */
#include "cnc/SpindleTable.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <cstring>

#include "base/FileRead.h"
#include "base/Paths.h"

namespace varnook {

namespace {

const QString kUserFolder = QStringLiteral("USER");
const QString kParameterFile = QStringLiteral("Ostrin1.par");
constexpr qint64 kParameterFileLimit = 1 << 20;

bool readFloat(const QByteArray& bytes, qsizetype at, float* value) {
    // A field past the end leaves the value as it was, so the table's default 0 stands.
    if (at < 0 || at + 4 > bytes.size()) return false;
    *value = qFromLittleEndian<float>(bytes.constData() + at);
    return true;
}

}  // namespace

QString machineParameterFilePath(const QString& programFolder) {
    QString folder = QDir::cleanPath(programFolder.trimmed());
    if (folder.isEmpty()) return {};
    const QFileInfo info(folder);
    const QString parent = info.path();
    if (info.fileName().isEmpty() || parent == folder) return {};
    // Found ignoring letter case, folder and file, like program files copied from Windows.
    QString user = findIgnoringCase(parent, kUserFolder);
    if (user.isEmpty()) user = kUserFolder;
    const QString userFolder = parent + QLatin1Char('/') + user;
    QString file = findIgnoringCase(userFolder, kParameterFile);
    if (file.isEmpty()) file = kParameterFile;
    return userFolder + QLatin1Char('/') + file;
}

SpindleTable spindleTableFromBytes(const QByteArray& bytes) {
    SpindleTable table;
    for (int k = 0; k < SpindleTable::kSpindles; ++k) {
        // Spindle 80 has k = 79: its x takes bytes 317 to 320 and its y bytes 637 to 640.
        readFloat(bytes, 1 + 4 * k, &table.spindles[k].x);
        readFloat(bytes, 321 + 4 * k, &table.spindles[k].y);
    }
    return table;
}

SpindleTable readMachineParameters(const QString& programFolder, QString* error) {
    if (error) error->clear();
    const QString path = machineParameterFilePath(programFolder);
    if (path.isEmpty() || !QFileInfo::exists(path)) return {};
    const FileBytes file = readRegularFile(path, kParameterFileLimit);
    if (!file.ok()) {
        if (error) *error = file.error;
        return {};
    }
    return spindleTableFromBytes(file.bytes);
}

}  // namespace varnook
