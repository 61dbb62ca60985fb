/*
 * Puts recorded pages out as one PDF or as a folder of PNG files, both behind the calls of
 * PageSink. writeDocument drives a sink: begin, addPage for each page, finish, and cancel once a
 * call has failed. The PDF writer keeps one OutputFile open for the whole job, while the PNG
 * writer opens and commits one for each page. PNG pages are rendered in bands with renderPage, and
 * libpng's error jumps are caught in small wrappers that turn them into false.
 */
#include "surface/PageWriters.h"

#include <png.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <cmath>
#include <csetjmp>
#include <vector>

#include "base/TwipsFont.h"
#include "surface/RenderPage.h"

namespace varnook {

// ---- PDF

PdfPageWriter::PdfPageWriter(QString path, bool grey) : file_(std::move(path)), grey_(grey) {}

// This also runs after a successful finish(), so it relies on file_.cancel() leaving a committed
// file alone.
PdfPageWriter::~PdfPageWriter() {
    cancel();
}

bool PdfPageWriter::writeFailed() {
    // The reason is fetched before cancel() touches the file. The result is false in every case,
    // so callers can return it directly.
    const QString why = file_.writeError();
    cancel();
    return fail(why.isEmpty()
                    ? QCoreApplication::translate("Output", "Cannot write %1.").arg(file_.path())
                    : why);
}

bool PdfPageWriter::begin(QSizeF paperTwips) {
    const QString opened = file_.open();
    if (!opened.isEmpty()) return fail(opened);
    writer_ = std::make_unique<PdfWriter>(file_.device());
    writer_->setGrey(grey_);
    return writer_->begin(paperTwips) || writeFailed();
}

bool PdfPageWriter::addPage(const Page& page) {
    // There is no writer before begin(), after a failure or after finish().
    if (!writer_)
        return fail(QCoreApplication::translate("Output", "Cannot write %1.").arg(file_.path()));
    if (!writer_->addPage(page)) return writeFailed();
    ++pages_;
    return true;
}

bool PdfPageWriter::finish() {
    if (!writer_)
        return fail(QCoreApplication::translate("Output", "Cannot write %1.").arg(file_.path()));
    if (!writer_->finish()) return writeFailed();
    // The writer holds a pointer to the file's device, so it goes before the file is committed;
    // cancel() keeps the same order.
    writer_.reset();
    const QString committed = file_.commit();
    return committed.isEmpty() ? true : fail(committed);
}

void PdfPageWriter::cancel() {
    writer_.reset();
    file_.cancel();
}

// ---- PNG

namespace {

// libpng reports its own errors by a long jump: every call that can fail sits in a small
// function of its own whose frame holds nothing that needs a destructor.
struct PngTarget {
    QIODevice* device = nullptr;
    bool failed = false;
};

// A failed write is noted, not reported to libpng, so that the caller can fetch the file's own
// reason. Later writes are skipped.
void pngWrite(png_structp png, png_bytep data, size_t length) {
    auto* target = static_cast<PngTarget*>(png_get_io_ptr(png));
    const auto size = static_cast<qint64>(length);
    if (!target->failed && target->device->write(reinterpret_cast<const char*>(data), size) != size)
        target->failed = true;
}

// Passed so that libpng does not use its default flush, which takes the io pointer for a FILE.
void pngFlush(png_structp) {}

// Jumps to the setjmp made last on this struct, whose function must still be running.
[[noreturn]] void pngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

bool pngHeader(png_structp png, png_infop info, QSize size, int dotsPerMeter) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(size.width()),
                 static_cast<png_uint_32>(size.height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, static_cast<png_uint_32>(dotsPerMeter),
                 static_cast<png_uint_32>(dotsPerMeter), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    // QImage::Format_RGB32 rows: 0xffRRGGBB words.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png_set_bgr(png);
    // In memory such a word is the bytes B, G, R, ff: the order is swapped and the byte after each
    // pixel dropped.
    png_set_filler(png, 0, PNG_FILLER_AFTER);
#else
    // Here the bytes are ff, R, G, B, so the dropped byte comes first.
    png_set_filler(png, 0, PNG_FILLER_BEFORE);
#endif
    return true;
}

bool pngRows(png_structp png, png_bytepp rows, png_uint_32 count) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_rows(png, rows, count);
    return true;
}

bool pngEnd(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_end(png, info);
    return true;
}

// info is made from png, so the order of the members matters. Either may be null; the destructor
// copes with both.
struct PngWriteStruct {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    ~PngWriteStruct() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

}  // namespace

PngPageWriter::PngPageWriter(QString folder, double dpi) : folder_(std::move(folder)), dpi_(dpi) {}

QString PngPageWriter::pageFileName(int pageIndex) {
    // Four digits are the least: index 0 gives page-0001.png, index 9999 page-10000.png.
    return QStringLiteral("page-%1.png").arg(pageIndex + 1, 4, 10, QLatin1Char('0'));
}

bool PngPageWriter::begin(QSizeF paperTwips) {
    const double scale = dpi_ / kTwipsPerInch;
    const double width = std::round(paperTwips.width() * scale);
    const double height = std::round(paperTwips.height() * scale);
    // Written as a negation so that NaN is refused too, and tested before the conversion to int.
    // Letter paper at 300 dpi gives 2550 x 3300.
    if (!(width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide))
        return fail(QCoreApplication::translate(
                        "Output",
                        "The page of %1 x %2 inches is %3 x %4 pixels at %5 dpi: a PNG page "
                        "may have at most %6 pixels on a side. Choose a lower --dpi.")
                        .arg(paperTwips.width() / kTwipsPerInch, 0, 'g', 6)
                        .arg(paperTwips.height() / kTwipsPerInch, 0, 'g', 6)
                        .arg(width, 0, 'f', 0)
                        .arg(height, 0, 'f', 0)
                        .arg(dpi_)
                        .arg(kMaxSide));
    size_ = QSize(static_cast<int>(width), static_cast<int>(height));
    if (!QDir().mkpath(folder_))
        return fail(
            QCoreApplication::translate("Output", "Cannot create the folder %1.").arg(folder_));
    return true;
}

bool PngPageWriter::addPage(const Page& page) {
    OutputFile file(QDir(folder_).filePath(pageFileName(pages_)));
    const QString opened = file.open();
    if (!opened.isEmpty()) return fail(opened);
    const QString failed =
        QCoreApplication::translate("Output", "Cannot write %1.").arg(file.path());

    PngWriteStruct out;
    if (!out.png || !out.info) return fail(failed);
    PngTarget target{file.device()};
    png_set_write_fn(out.png, &target, pngWrite, pngFlush);
    const int dotsPerMeter = static_cast<int>(std::lround(dpi_ / 0.0254));
    if (!pngHeader(out.png, out.info, size_, dotsPerMeter)) return fail(failed);

    // The page is drawn a band of rows at a time, each band a window onto the whole page.
    const double scale = dpi_ / kTwipsPerInch;
    // At 2550 pixels a row, the default of 8388608 pixels gives 3289 rows, so a page of 3300 rows
    // takes two bands, the second of 11. A row wider than the limit still gets a band of one row.
    const int bandRows =
        static_cast<int>(std::clamp<qint64>(bandPixels_ / size_.width(), 1, size_.height()));
    QImage band(size_.width(), bandRows, QImage::Format_RGB32);
    if (band.isNull()) return fail(failed);
    std::vector<png_bytep> rows(static_cast<size_t>(bandRows));
    for (int top = 0; top < size_.height(); top += bandRows) {
        const int count = std::min(bandRows, size_.height() - top);
        band.fill(Qt::white);
        QPainter painter(&band);
        // The shift is in pixels because it comes before the scale; it brings row top of the page
        // to the band's first row.
        painter.translate(0, -top);
        painter.scale(scale, scale);
        renderPage(page, painter);
        painter.end();
        for (int r = 0; r < count; ++r) rows[static_cast<size_t>(r)] = band.scanLine(r);
        if (!pngRows(out.png, rows.data(), static_cast<png_uint_32>(count)) || target.failed) break;
    }
    // failed is tested again after pngEnd, which writes the last bytes itself.
    if (target.failed || !pngEnd(out.png, out.info) || target.failed) {
        const QString why = file.writeError();
        file.cancel();
        return fail(why.isEmpty() ? failed : why);
    }
    const QString committed = file.commit();
    if (!committed.isEmpty()) return fail(committed);
    ++pages_;
    return true;
}

// ---- Documents

QString writeDocument(const PageDocument& document, PageSink& sink, int firstPage, int lastPage) {
    // A firstPage past the end leaves the loop empty, and the sink is then finished without pages.
    if (lastPage < 0 || lastPage >= document.pageCount()) lastPage = document.pageCount() - 1;
    if (firstPage < 0) firstPage = 0;
    bool ok = sink.begin(document.paperSize());
    for (int i = firstPage; ok && i <= lastPage; ++i) ok = sink.addPage(document.page(i));
    if (ok) ok = sink.finish();
    if (!ok) sink.cancel();
    return sink.error();
}

QString writePdf(const PageDocument& document, const QString& path) {
    PdfPageWriter writer(path);
    return writeDocument(document, writer);
}

QString writePngPages(const PageDocument& document, const QString& folder, double dpi) {
    PngPageWriter writer(folder, dpi);
    return writeDocument(document, writer);
}

}  // namespace varnook
