#pragma once

#include <QSizeF>
#include <QtGlobal>
#include <memory>
#include <string>

class QIODevice;

namespace varnook {

struct Page;

/// Appends a number with at most `decimals` (0 to 4) decimals: trailing zeros, a trailing point
/// and a zero before the point dropped ("12", "-3.5", ".25"). Values beyond a billion are clamped,
/// NaN is written as 0: a PDF never gets a number its readers refuse.
void appendPdfNumber(std::string& out, double value, int decimals = 2);
/// The same text as appendPdfNumber(out, hundredths / 100.0, 2), from the hundredths.
void appendPdfHundredths(std::string& out, qint32 hundredths);

/// A PDF 1.4 written page by page onto a device: each page's content stream goes out when the
/// page is added and is dropped; what needs the whole job (fonts with every glyph used, the page
/// tree, the resources every page shares) is written by finish(). Geometry is twips with y down
/// through one base matrix. Texts are shaped by Qt as QPainter draws them and embedded as
/// TrueType subsets (Type 3 glyph outlines for faces without TrueType outlines) with a ToUnicode
/// map; equal ellipses and repeated polylines become Form XObjects placed again and again; each
/// distinct picture is written once.
class PdfWriter {
public:
    /// The device stays the caller's; it must be open for writing.
    explicit PdfWriter(QIODevice* device);
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    /// Before begin(): every colour, pictures included, is written as its shade of grey (qGray),
    /// as a job printed without colour.
    void setGrey(bool grey);
    /// Writes the header. Every call returns false once a write to the device failed.
    bool begin(QSizeF paperTwips);
    bool addPage(const Page& page);
    /// Writes fonts, resources, page tree, information and cross-reference table.
    bool finish();

    /// The libdeflate level of every compressed stream. On part-drawing pages level 1 takes half
    /// the time of zlib's level 2 and is 5 % smaller; 4 costs four fifths more for 9 % less.
    static constexpr int kDeflateLevel = 1;
    /// The most ellipse shapes kept as Form XObjects in one file; later ones are drawn inline.
    static constexpr int kMaxSymbols = 4096;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace varnook
