#include "base/FileRead.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace varnook {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("FileRead", text); }

QString megabytes(qint64 bytes) { return QString::number((bytes + (1 << 20) - 1) >> 20); }

}  // namespace

QString checkRegularFile(const QString& path, qint64 limit) {
    const QFileInfo info(path);
    if (!info.exists()) return tr("Cannot open %1: the file does not exist.").arg(path);
    if (!info.isFile()) return tr("Cannot read %1: it is not a regular file.").arg(path);
    if (info.size() > limit)
        return tr("Cannot read %1: it is too large (%2 MB; at most %3 MB).")
            .arg(path, megabytes(info.size()), megabytes(limit));
    return {};
}

FileBytes readRegularFile(const QString& path, qint64 limit) {
    FileBytes result;
    result.error = checkRegularFile(path, limit);
    if (!result.ok()) return result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = tr("Cannot open %1: %2.").arg(path, file.errorString());
        return result;
    }
    // The file may have grown since it was measured: never read past the limit.
    result.bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError) {
        result.error = tr("Cannot read %1: %2.").arg(path, file.errorString());
        result.bytes.clear();
    } else if (result.bytes.size() > limit) {
        result.error = tr("Cannot read %1: it is too large (at most %2 MB).").arg(path, megabytes(limit));
        result.bytes.clear();
    }
    return result;
}

}  // namespace varnook
