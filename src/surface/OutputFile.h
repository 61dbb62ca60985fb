#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

class QFileDevice;
class QIODevice;

namespace varnook {

/// True when both paths name one existing file: through symbolic links, and hard links too
/// (same device and inode).
bool sameFile(const QString& a, const QString& b);

/// The first of inputs that output names, or an empty text.
QString inputNamedBy(const QString& output, const QStringList& inputs);

/// Where a write to path lands: symbolic links followed (also to a file not there yet), the
/// folder made canonical. Two outputs with one target would lose one of them.
QString outputTarget(const QString& path);

/// True when two outputs land on one file: the same target, or one file through a hard link.
bool sameOutput(const QString& a, const QString& b);

/// Why a job may not write output: it names one of inputs, or lands inside one of the folders
/// the job reads (the CNC program folder); a message naming both, or an empty text.
QString outputConflict(const QString& output, const QStringList& inputs,
                       const QStringList& folders);

/// The files a job writes, for the job's readers: a file that is one of them is not read, and the
/// job stops, since its output would replace it. Shared by the job's threads.
class OutputGuard {
public:
    explicit OutputGuard(QStringList outputs) : outputs_(std::move(outputs)) {}
    /// True when path is one of the outputs; the first such path is remembered.
    bool refuses(const QString& path) const;
    bool tripped() const { return tripped_.load(); }
    /// What the job says when it stopped for it.
    QString message() const;

private:
    QStringList outputs_;
    mutable std::atomic<bool> tripped_{false};
    mutable QMutex mutex_;
    mutable QString output_, input_;
};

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
