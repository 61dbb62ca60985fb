#pragma once

#include <memory>

#include <QString>
#include <QStringList>

class QFileDevice;
class QIODevice;

namespace varnook {

/// True when both paths name one existing file: through symbolic links, and hard links too
/// (same device and inode).
bool sameFile(const QString& a, const QString& b);

/// The first of inputs that output names, or an empty text.
QString inputNamedBy(const QString& output, const QStringList& inputs);

/// An output file that is complete or not there: written to a temporary file beside the target
/// and renamed into place by commit(), so a failed or cancelled write leaves the old target as it
/// was. A target that is a device or a pipe (/dev/stdout) is written directly. Every write is
/// checked: commit() fails when any write, the flush or the close failed.
class OutputFile {
public:
    explicit OutputFile(QString path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const QString& path() const { return path_; }
    /// Opens for writing; an error message naming the file, or an empty text.
    QString open();
    QIODevice* device() const;
    /// Completes the file; an error message naming the file, or an empty text.
    QString commit();
    /// Why a write failed, once what is buffered has been flushed: an error message naming the
    /// file, or an empty text when every write went well.
    QString writeError();
    /// Drops what was written; the target stays as it was.
    void cancel();

private:
    QString failure(const QString& why) const;

    QString path_;
    std::unique_ptr<QFileDevice> file_;
    bool direct_ = false;
};

}  // namespace varnook
