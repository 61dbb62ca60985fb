#include "printing/surface/OutputFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace varnook {

bool sameFile(const QString& a, const QString& b) {
#ifdef Q_OS_UNIX
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0) return false;
    if (::stat(QFile::encodeName(b).constData(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#else
    const QString ca = QFileInfo(a).canonicalFilePath();
    // A missing file has an empty canonical path; without the check two missing files would count
    // as the same one.
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
#endif
}

QString inputNamedBy(const QString& output, const QStringList& inputs) {
    for (const QString& input : inputs)
        if (!input.isEmpty() && sameFile(output, input)) return input;
    return {};
}

OutputFile::OutputFile(QString path) : path_(std::move(path)) {}

// Leaving scope without commit() counts as a cancel; PngPageWriter::addPage() relies on it for its
// early returns.
OutputFile::~OutputFile() { cancel(); }

QString OutputFile::failure(const QString& why) const {
    return QCoreApplication::translate("Output", "Cannot write %1: %2.").arg(path_, why);
}

QString OutputFile::open() {
    // Runs before direct_ changes, because cancel() reads direct_ to know the type of a file still
    // open.
    cancel();
    const QFileInfo target(path_);
    if (target.isDir()) return failure(QCoreApplication::translate("Output", "it is a folder"));
    // A device or a pipe cannot be replaced by a renamed file: it is written as it is.
    direct_ = target.exists() && !target.isFile();
    if (direct_) {
        file_ = std::make_unique<QFile>(path_);
    } else {
        auto save = std::make_unique<QSaveFile>(path_);
        // If no temporary file can be made beside the target, open() fails instead of writing over
        // the target.
        save->setDirectWriteFallback(false);
        file_ = std::move(save);
    }
    if (!file_->open(QIODevice::WriteOnly)) {
        const QString why = file_->errorString();
        file_.reset();
        return failure(why);
    }
    return {};
}

QIODevice* OutputFile::device() const { return file_.get(); }

QString OutputFile::commit() {
    if (!file_) return failure(QCoreApplication::translate("Output", "it is not open"));
    QString why;
    if (direct_) {
        if (!file_->flush() || file_->error() != QFileDevice::NoError) why = file_->errorString();
        file_->close();
        if (why.isEmpty() && file_->error() != QFileDevice::NoError) why = file_->errorString();
    } else {
        auto* save = static_cast<QSaveFile*>(file_.get());
        // QSaveFile::commit() does not see a failure of its own last flush (a full disk under a
        // file small enough to stay in the buffer): flushed and checked here first.
        if (!save->flush() || save->error() != QFileDevice::NoError) {
            why = save->errorString();
            save->cancelWriting();
            save->commit();  // removes the temporary file
        } else if (!save->commit()) {
            why = save->errorString();
        }
    }
    file_.reset();
    return why.isEmpty() ? QString() : failure(why);
}

QString OutputFile::writeError() {
    if (!file_) return {};
    if (file_->flush() && file_->error() == QFileDevice::NoError) return {};
    return failure(file_->errorString());
}

void OutputFile::cancel() {
    if (!file_) return;
    // The cast holds because open() puts a QSaveFile in file_ whenever direct_ is false.
    if (!direct_) static_cast<QSaveFile*>(file_.get())->cancelWriting();
    file_.reset();  // an uncommitted save file removes its temporary file
}

}  // namespace varnook
