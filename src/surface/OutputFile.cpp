/*
 * Checks whether an output would land on something the job reads, and writes outputs so that an
 * ordinary target is replaced only at the end. sameFile() compares files that exist,
 * outputTarget() works out where a path leads even before its file exists, and the conflict checks
 * build on them. OutputGuard repeats the check for a path about to be read and keeps the first hit
 * for its message. OutputFile goes from open() through writes on device() to commit() or cancel(),
 * both of which release the file.
 */
#include "surface/OutputFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace varnook {

bool sameFile(const QString& a, const QString& b) {
#ifdef Q_OS_UNIX
    struct stat sa {
    }, sb{};
    // A path that cannot be examined, such as one not there yet, counts as no match.
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0) return false;
    if (::stat(QFile::encodeName(b).constData(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#else
    const QString ca = QFileInfo(a).canonicalFilePath();
    // The canonical path of a missing file is empty, so without the first test two missing files
    // would compare as the same.
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
#endif
}

QString inputNamedBy(const QString& output, const QStringList& inputs) {
    for (const QString& input : inputs)
        if (!input.isEmpty() && sameFile(output, input)) return input;
    return {};
}

QString outputTarget(const QString& path) {
    // The loop below gives up after 40 hops, so links that point at each other in a circle cannot
    // hold it forever.
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    // A link, also one to a file not written yet, leads to where the write lands.
    for (int hops = 0; hops < 40 && info.isSymLink(); ++hops)
        info = QFileInfo(QFileInfo(info.absolutePath(), info.symLinkTarget()).absoluteFilePath());
    // Only the folder is made canonical, because the file itself may not exist and would give an
    // empty path. With /tmp/link leading to /data, /tmp/link/a.txt becomes /data/a.txt. If the
    // folder is missing too, its absolute path is used.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QDir::cleanPath((folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') +
                           info.fileName());
}

bool sameOutput(const QString& a, const QString& b) {
    // Both tests are needed: the first finds hard links, whose paths differ, and the second finds
    // outputs that do not exist yet.
    return sameFile(a, b) || outputTarget(a) == outputTarget(b);
}

QString outputConflict(const QString& output, const QStringList& inputs,
                       const QStringList& folders) {
    const QString input = inputNamedBy(output, inputs);
    if (!input.isEmpty())
        return QCoreApplication::translate(
                   "Output", "The output %1 is the input file %2; choose another name.")
            .arg(output, input);
    const QString target = outputTarget(output);
    for (const QString& folder : folders) {
        if (folder.isEmpty()) continue;
        const QString inside = QFileInfo(folder).canonicalFilePath();
        // The added slashes make whole folder names match: /cnc covers /cnc/a.txt and /cnc itself,
        // but not /cnc2/a.txt. A folder that does not exist has an empty canonical path and is
        // passed over.
        if (!inside.isEmpty() && (target + QLatin1Char('/')).startsWith(inside + QLatin1Char('/')))
            return QCoreApplication::translate("Output",
                                               "The output %1 lies in the CNC program folder %2, "
                                               "which the job reads; choose another folder.")
                .arg(output, folder);
    }
    return {};
}

bool OutputGuard::refuses(const QString& path) const {
    const QString output = inputNamedBy(path, outputs_);
    if (output.isEmpty()) return false;
    QMutexLocker lock(&mutex_);
    // Only the first hit is recorded, but later ones are refused as well.
    if (!tripped_.load()) {
        output_ = output;
        input_ = path;
        // Set last and under the lock, so a thread that sees tripped() and then calls message()
        // finds both names filled in.
        tripped_.store(true);
    }
    return true;
}

QString OutputGuard::message() const {
    QMutexLocker lock(&mutex_);
    return QCoreApplication::translate("Output",
                                       "The output %1 is the input file %2; choose another name.")
        .arg(output_, input_);
}

OutputFile::OutputFile(QString path) : path_(std::move(path)) {}

OutputFile::~OutputFile() {
    cancel();
}

QString OutputFile::failure(const QString& why) const {
    return QCoreApplication::translate("Output", "Cannot write %1: %2.").arg(path_, why);
}

QString OutputFile::open() {
    // Opening again first drops an unfinished write; on a fresh object this does nothing.
    cancel();
    const QFileInfo target(path_);
    if (target.isDir()) return failure(QCoreApplication::translate("Output", "it is a folder"));
    // A device or a pipe cannot be replaced by a renamed file: it is written as it is.
    direct_ = target.exists() && !target.isFile();
    if (direct_) {
        file_ = std::make_unique<QFile>(path_);
    } else {
        auto save = std::make_unique<QSaveFile>(path_);
        // With the fallback off, opening fails when no temporary file can be made beside the
        // target, instead of overwriting the target in place.
        save->setDirectWriteFallback(false);
        file_ = std::move(save);
    }
    if (!file_->open(QIODevice::WriteOnly)) {
        // The text is copied before the reset destroys the file object. Afterwards device() is
        // null and commit() reports that nothing is open.
        const QString why = file_->errorString();
        file_.reset();
        return failure(why);
    }
    return {};
}

QIODevice* OutputFile::device() const {
    // Ownership stays here: the pointer is null before open() and must not be used after commit()
    // or cancel().
    return file_.get();
}

QString OutputFile::commit() {
    if (!file_) return failure(QCoreApplication::translate("Output", "it is not open"));
    QString why;
    if (direct_) {
        if (!file_->flush() || file_->error() != QFileDevice::NoError) why = file_->errorString();
        file_->close();
        // Closing can fail too, so the error is looked at again, but an earlier reason is kept.
        if (why.isEmpty() && file_->error() != QFileDevice::NoError) why = file_->errorString();
    } else {
        // The cast holds because open() creates a QSaveFile exactly when direct_ is false.
        auto* save = static_cast<QSaveFile*>(file_.get());
        // QSaveFile::commit() does not see a failure of its own last flush (a full disk under a
        // file small enough to stay in the buffer): flushed and checked here first.
        if (!save->flush() || save->error() != QFileDevice::NoError) {
            // The reason is taken first, before the clean-up calls can change it.
            why = save->errorString();
            save->cancelWriting();
            save->commit();  // removes the temporary file
        } else if (!save->commit()) {
            why = save->errorString();
        }
    }
    // Released on success and on failure alike, so another attempt has to start with open().
    file_.reset();
    return why.isEmpty() ? QString() : failure(why);
}

QString OutputFile::writeError() {
    if (!file_) return {};
    // An error left by an earlier write counts even when this flush succeeds.
    if (file_->flush() && file_->error() == QFileDevice::NoError) return {};
    return failure(file_->errorString());
}

void OutputFile::cancel() {
    if (!file_) return;
    // Only a save file can be withdrawn; bytes already sent to a device or pipe stay sent.
    if (!direct_) static_cast<QSaveFile*>(file_.get())->cancelWriting();
    file_.reset();  // an uncommitted save file removes its temporary file
}

}  // namespace varnook
