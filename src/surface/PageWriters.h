#pragma once

#include <QPainter>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>

#include "surface/OutputFile.h"
#include "surface/PageDocument.h"
#include "surface/PageSink.h"
#include "surface/PdfWriter.h"

namespace varnook {

/// A PDF of the pages, written beside the target and renamed into place when complete. Each page
/// goes to the file when it is added (see PdfWriter); grey writes every colour as its shade of
/// grey.
class PdfPageWriter : public PageSink {
public:
    explicit PdfPageWriter(QString path, bool grey = false);
    ~PdfPageWriter() override;
    bool begin(QSizeF paperTwips) override;
    bool addPage(const Page& page) override;
    bool finish() override;
    void cancel() override;

private:
    bool writeFailed();

    OutputFile file_;
    bool grey_ = false;
    std::unique_ptr<PdfWriter> writer_;
};

/// Every page as FOLDER/page-0001.png, ... at a resolution, each written beside its target and
/// renamed into place when complete. Pages are drawn in bands of rows, so a large page needs
/// no more memory than a band.
class PngPageWriter : public PageSink {
public:
    PngPageWriter(QString folder, double dpi);
    bool begin(QSizeF paperTwips) override;
    bool addPage(const Page& page) override;
    bool finish() override { return error_.isEmpty(); }
    void cancel() override {}

    /// The file name of a page (0-based).
    static QString pageFileName(int pageIndex);
    /// Pixels a band holds at most; smaller in tests to draw a page in many bands.
    void setBandPixels(qint64 pixels) { bandPixels_ = pixels; }
    /// The largest width and height of a page in pixels that PNG readers accept.
    static constexpr int kMaxSide = 1000000;

private:
    QString folder_;
    double dpi_;
    QSize size_;
    qint64 bandPixels_ = 8 * 1024 * 1024;
};

/// Puts pages first..last (0-based, inclusive; -1 for the last page) of a recorded document out
/// through a sink. Returns the sink's error, or an empty text.
QString writeDocument(const PageDocument& document, PageSink& sink, int firstPage = 0,
                      int lastPage = -1);

/// Writes the whole document as a PDF. Returns an error message naming the file, or an empty text.
QString writePdf(const PageDocument& document, const QString& path);

/// Writes every page as DIR/page-0001.png, ... at the given resolution.
QString writePngPages(const PageDocument& document, const QString& folder, double dpi);

}  // namespace varnook
