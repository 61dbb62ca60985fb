/*
 * Turns a page's drawing operations into lines of text, writes them to a file, and can pass the
 * same pages on to several sinks. opsNumber() and opsQuoted() fix the form of the values that
 * pageOpsText() joins into lines. OpsPageWriter needs begin(), then addPage() for each page, then
 * finish(); open_ marks that span, and destroying the writer inside it drops the file. PageSinks
 * forwards the same calls to its sinks in the order they were added.
 */
#include "surface/OpsWriter.h"

#include <QCoreApplication>
#include <QIODevice>
#include <cmath>

namespace varnook {

QString opsNumber(double value) {
    // NaN and infinity have no digits to trim, so they are written as 0 and the field stays a
    // number.
    if (!std::isfinite(value)) return QStringLiteral("0");
    const double rounded = std::round(value * 100) / 100;
    // Fixed notation gives a point and two digits, so chopping zeros stops at the point and cannot
    // reach the whole part: 100 becomes "100.00", then "100.", then "100".
    QString text = QString::number(rounded, 'f', 2);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    // A value such as -0.001 rounds to negative zero; it is folded into "0" so that equal
    // positions give equal text.
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
    return text;
}

QString opsQuoted(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        // The backslash is escaped as well as the quote, so a backslash followed by the letter n
        // in the text stays distinct from a line end.
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\\n");
        } else if (c == QLatin1Char('\r')) {
            out += QLatin1String("\\r");
        } else {
            out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

namespace {

void corners(QString& out, double x1, double y1, double x2, double y2) {
    out += opsNumber(x1);
    out += QLatin1Char(' ');
    out += opsNumber(y1);
    out += QLatin1Char(' ');
    out += opsNumber(x2);
    out += QLatin1Char(' ');
    out += opsNumber(y2);
}

QLatin1String alignName(TextAlign align) {
    switch (align) {
        case TextAlign::RightTop:
            return QLatin1String("right");
        case TextAlign::CenterTop:
            return QLatin1String("center");
        // Any alignment other than the two above is written as left.
        default:
            return QLatin1String("left");
    }
}

QLatin1String styleName(const SurfaceFont& font) {
    // Both flags are tested first; otherwise a bold italic font would be written as plain bold.
    if (font.bold && font.italic) return QLatin1String("bolditalic");
    if (font.bold) return QLatin1String("bold");
    if (font.italic) return QLatin1String("italic");
    return QLatin1String("regular");
}

QLatin1String brushName(BrushStyle brush) {
    return brush == BrushStyle::Hollow ? QLatin1String("hollow") : QLatin1String("solid");
}

}  // namespace

QString pageOpsText(const Page& page, int pageNumber) {
    QString out;
    // About 40 characters an operation is only an estimate to save reallocations; longer text
    // still grows the string.
    out.reserve(static_cast<qsizetype>(page.ops.size()) * 40 + 16);
    out += QLatin1String("page ") + QString::number(pageNumber) + QLatin1Char('\n');
    for (const PageOp& op : page.ops) {
        if (const auto* t = std::get_if<TextOp>(&op)) {
            // The operation does not stand alone: its font and its text are looked up through the
            // page it belongs to.
            const SurfaceFont& font = page.font(*t);
            out += QLatin1String("text ");
            out += opsNumber(t->x) + QLatin1Char(' ') + opsNumber(t->y) + QLatin1Char(' ') +
                   alignName(t->align) + QLatin1Char(' ') + opsQuoted(font.family) +
                   QLatin1Char(' ') + opsNumber(font.size) + QLatin1Char(' ') + styleName(font) +
                   QLatin1Char(' ') + opsQuoted(page.text(*t));
        } else if (const auto* f = std::get_if<FigureOp>(&op)) {
            switch (f->figure) {
                case Figure::Line:
                    out += QLatin1String("line ");
                    break;
                case Figure::Rectangle:
                    out += QLatin1String("rect ");
                    break;
                case Figure::Ellipse:
                    out += QLatin1String("ellipse ");
                    break;
            }
            corners(out, f->x1, f->y1, f->x2, f->y2);
            out += QLatin1Char(' ');
            if (f->figure != Figure::Line) out += brushName(f->brush) + QLatin1Char(' ');
            out += opsNumber(f->penWidth);
        } else if (const auto* l = std::get_if<PolylineOp>(&op)) {
            out += QLatin1String("polyline ") + opsNumber(l->penWidth);
            for (const QPointF& p : page.points(*l)) {
                out += QLatin1Char(' ');
                out += opsNumber(p.x());
                out += QLatin1Char(' ');
                out += opsNumber(p.y());
            }
        } else if (const auto* p = std::get_if<PathOp>(&op)) {
            // Only the extent is written, so two different paths with the same bounding box give
            // the same line.
            const QRectF box = page.path(*p).boundingRect();
            out += QLatin1String("path ");
            corners(out, box.left(), box.top(), box.right(), box.bottom());
        } else if (const auto* pic = std::get_if<PictureOp>(&op)) {
            out += QLatin1String("picture ");
            // The operation holds a size but the text holds corners: left 100 and width 50 give a
            // right edge of 150. The cast makes the addition run in double.
            corners(out, pic->left, pic->top, double(pic->left) + pic->width,
                    double(pic->top) + pic->height);
        }
        out += QLatin1Char('\n');
    }
    return out;
}

OpsPageWriter::OpsPageWriter(QString path) : file_(std::move(path)) {}

OpsPageWriter::~OpsPageWriter() {
    // Does nothing after finish(), which has already cleared open_.
    cancel();
}

// The paper size is ignored, since the text format has no place for it.
bool OpsPageWriter::begin(QSizeF) {
    const QString opened = file_.open();
    if (!opened.isEmpty()) return fail(opened);
    open_ = true;
    return true;
}

bool OpsPageWriter::addPage(const Page& page) {
    if (!open_)
        return fail(QCoreApplication::translate("Output", "Cannot write %1.").arg(file_.path()));
    // pages_ goes up only after a complete write, so the page being written is numbered one
    // higher.
    const QByteArray bytes = pageOpsText(page, pages_ + 1).toUtf8();
    // The count is in UTF-8 bytes, not characters, so the converted array is what gets compared.
    if (file_.device()->write(bytes) != bytes.size()) {
        const QString why = file_.writeError();
        return fail(
            why.isEmpty()
                ? QCoreApplication::translate("Output", "Cannot write %1.").arg(file_.path())
                : why);
    }
    ++pages_;
    return true;
}

bool OpsPageWriter::finish() {
    if (!open_)
        return fail(QCoreApplication::translate("Output", "Cannot write %1.").arg(file_.path()));
    // Cleared before the commit because OutputFile::commit() releases its file whether it works or
    // not, which leaves nothing for cancel() to do.
    open_ = false;
    const QString committed = file_.commit();
    return committed.isEmpty() ? true : fail(committed);
}

void OpsPageWriter::cancel() {
    if (!open_) return;
    open_ = false;
    file_.cancel();
}

// Copies the failing sink's message into this object, so the caller can ask PageSinks itself for
// the reason.
bool PageSinks::check(bool ok, const PageSink& sink) {
    return ok ? true : fail(sink.error());
}

bool PageSinks::begin(QSizeF paperTwips) {
    // Stops at the first failure; the sinks already begun are left as they are until cancel()
    // reaches them.
    for (auto& sink : sinks_)
        if (!check(sink->begin(paperTwips), *sink)) return false;
    return true;
}

bool PageSinks::addPage(const Page& page) {
    for (auto& sink : sinks_)
        if (!check(sink->addPage(page), *sink)) return false;
    // Counts only pages that every sink accepted.
    ++pages_;
    return true;
}

bool PageSinks::finish() {
    // Sinks are completed in the order they were added, and those after a failing one are not
    // finished.
    for (auto& sink : sinks_)
        if (!check(sink->finish(), *sink)) return false;
    return true;
}

void PageSinks::cancel() {
    // Reaches every sink, also ones not begun or already finished, so a sink's cancel() has to
    // tolerate that, as OpsPageWriter does through open_.
    for (auto& sink : sinks_) sink->cancel();
}

}  // namespace varnook
