#pragma once

#include <QSizeF>
#include <QString>

namespace varnook {

struct Page;

/// Puts a job's finished pages out one at a time, in order: a PDF, PNG files, a printer. A sink
/// keeps no page after addPage returns, so a job of any length needs the memory of one page.
/// Every call returns false when the output failed; error() then says why, naming the file or
/// printer. After a failure only cancel() is called.
class PageSink {
public:
    virtual ~PageSink() = default;
    /// Before the first page: the paper of every page, twips.
    virtual bool begin(QSizeF paperTwips) = 0;
    virtual bool addPage(const Page& page) = 0;
    /// Completes the output.
    virtual bool finish() = 0;
    /// Drops the output: a file that was being replaced stays as it was.
    virtual void cancel() = 0;
    const QString& error() const { return error_; }
    /// Pages put out so far.
    int pages() const { return pages_; }

protected:
    bool fail(const QString& why) {
        if (error_.isEmpty()) error_ = why;
        return false;
    }
    QString error_;
    int pages_ = 0;
};

}  // namespace varnook
