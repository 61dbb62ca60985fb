/*
 * Draws a single label object by running the print code's drawLabelObject on a one-page document
 * of its own, then returns that page with its extent, or the error lines when printing reported
 * any. State carries work from one draw to the next: a change of row drops the record, the program
 * files and the last 2D symbol set, while decoded pictures and the keyed PDF417 result stay. Later
 * symbols of a 2D set read what the draw of symbol 1 left behind, so that one has to come before
 * them. pageBounds walks the finished page's operations to find the area they cover.
 */
#include "printing/DesignerDrawing.h"

#include <QFontMetricsF>
#include <optional>
#include <variant>

#include "base/Numbers.h"
#include "cnc/DrawingContext.h"
#include "labeldoc/LabelEditing.h"
#include "labeldoc/LabelSettings.h"
#include "printing/LabelObjects.h"
#include "surface/RenderPage.h"

namespace varnook {

namespace {

/// Objects whose print needs a record's data.
bool needsRecord(const QString& code) {
    static const QStringList codes = {
        QStringLiteral("BAR"), QStringLiteral("BA6"), QStringLiteral("PDF"), QStringLiteral("PD6"),
        QStringLiteral("GPH"), QStringLiteral("GP6"), QStringLiteral("ICN"), QStringLiteral("IC6"),
        QStringLiteral("CUP"), QStringLiteral("CU6")};
    return codes.contains(code);
}

}  // namespace

/// What stays between drawings: the row's record and program files, decoded pictures, the
/// last 2D symbol set (its siblings reuse it), the label's key fields.
struct DesignerDrawing::State {
    PictureCache pictures;
    JobSettings settings;
    // Kept together with the key it was encoded for, so it stays usable across rows and setRow
    // does not clear it.
    Pdf417Reuse pdf417Reuse;
    Pdf417Encoding last2d;
    std::optional<ProgramFileCache> programs;
    std::optional<PrintRecord> record;  ///< of row_, read when first needed
    LabelValues values;
    QString labAttributes;  ///< the "Lab" attributes the key fields were read from
    std::array<int, kKeyFieldCount + 1> keyFields{};
    bool keyFieldsRead = false;
    QDateTime now = QDateTime::currentDateTime();
};

DesignerDrawing::DesignerDrawing(std::shared_ptr<const PrintJobInput> data)
    : data_(std::move(data)), state_(std::make_unique<State>()) {
    // One moment for all draws, so date and time objects do not change from redraw to redraw.
    if (data_) state_->now = data_->now;
    // Barcodes on the dots of the printer the job would print on.
    state_->settings = JobSettings::from(data_ ? data_->preferences : Preferences{},
                                         data_ ? data_->printerDpi : 0);
    // The designer shows what each object lacks, whatever the print's error list leaves out.
    state_->settings.suppressErrors = false;
}

double DesignerDrawing::printerDpi() const {
    return state_->settings.printerDpi;
}

QPointF DesignerDrawing::dotGridOrigin() const {
    // Without positions the dot grid starts at the label's own corner, (0, 0).
    if (!data_ || data_->labelSettings.positions.empty()) return {};
    return labelOrigin(data_->labelSettings.positions[0], data_->labelSettings.page) +
           QPointF(data_->printerOffset);
}

// Defined here because unique_ptr needs the complete State to delete it. A moved-from object has
// lost its state_ and must not draw until it is assigned to again.
DesignerDrawing::~DesignerDrawing() = default;
DesignerDrawing::DesignerDrawing(DesignerDrawing&&) noexcept = default;
DesignerDrawing& DesignerDrawing::operator=(DesignerDrawing&&) noexcept = default;

int DesignerDrawing::rowCount() const {
    return data_ && data_->table ? data_->table->rowCount() : 0;
}

void DesignerDrawing::setRow(int row) {
    // A row outside the list becomes -1: with 5 rows, 4 is kept and 5 shows the field names.
    const int next = row >= 0 && row < rowCount() ? row : -1;
    // Returning early keeps the record and program files already read for this row.
    if (next == row_) return;
    row_ = next;
    state_->record.reset();
    state_->programs.reset();
    state_->last2d = Pdf417Encoding{};
}

ObjectDrawing DesignerDrawing::draw(const LabelDocument& label, const LabelObject& object,
                                    const QString& pictureFolder) {
    ObjectDrawing out;
    out.bounds = QRectF(object.x, object.y, object.width, object.height).normalized();
    if (object.kind == kKindAttributes || object.kind == kKindEditBox) return out;
    const QString code = object.name.left(3).toUpper();
    const bool sample = row_ < 0;
    if (sample && needsRecord(code)) return out;
    State& s = *state_;

    // Stands in for missing data, so the reads below need no null check. The row is -1 in that
    // case, since rowCount() is 0.
    static const PrintJobInput noData;
    const PrintJobInput& in = data_ ? *data_ : noData;
    if (!sample) {
        // The label's own key fields say which fields carry the program, sizes and names.
        const LabelObject* labObject = label.object(QLatin1String(LabelDocument::kLabName));
        const QString attributes = labObject ? labObject->attributes : QString();
        // The label may be edited between draws. New Lab attributes can move the program or a size
        // to another field, so the record read through the old key fields is dropped with them.
        if (!s.keyFieldsRead || attributes != s.labAttributes) {
            s.keyFields = readLabelSettings(label).keyFields;
            s.labAttributes = attributes;
            s.keyFieldsRead = true;
            s.record.reset();
        }
        if (!s.record) {
            GatherInput gather;
            gather.table = in.table.get();
            gather.keyFields = s.keyFields;
            gather.mirrorFlag = in.mirrorFlag;
            gather.machineFields = &in.machineFields;
            PrintRecordReader reader(gather);
            s.record = reader.record(row_);
            s.values = labelValuesOf(*s.record, in.folderListMode);
        }
        if (!s.programs) s.programs.emplace(in.cncFolder, in.folderListMode, in.outputs.get());
    }

    // With no row, a data field shows its name: a one-row table holding it (a group's fields too).
    PartTable names;
    const PrintRecord noRecord;
    if (sample) {
        QStringList fields;
        const auto addName = [&](const LabelObject& field) {
            if (field.name.left(3).toUpper() != QLatin1String("DAT")) return;
            const int f = roundHalfEven(
                leadingNumber(label.attribString(field.name, QStringLiteral("FldNumb"))));
            // Field numbers count from 1: FldNumb 3 on its own grows the list to three entries and
            // puts the name in the third. The upper limit bounds how far one attribute can grow
            // the list.
            if (f < 1 || f > 10000) return;
            while (fields.size() < f) fields.append(QString());
            fields[f - 1] = field.data;
        };
        addName(object);
        if (code == QLatin1String("GRP"))
            for (const QString& member : groupMembers(label, object.name))
                if (const LabelObject* m = label.object(member)) addName(*m);
        if (!fields.isEmpty()) {
            names.setFieldCount(static_cast<int>(fields.size()));
            names.appendRow(fields);
        }
    }
    // setRow accepts a row only when there is a table, so it can be dereferenced here. The job
    // context points at this table, which is why names has to live until the drawing is done.
    const PartTable& table = sample ? names : *in.table;
    const PrintRecord& record = sample ? noRecord : *s.record;
    // A copy, so that setting fieldCode below leaves the values kept for the row alone.
    LabelValues values = sample ? labelValuesOf(noRecord, in.folderListMode) : s.values;
    // Without a row, a machine field shows what it is ("MF").
    if (sample && code == QLatin1String("FLD")) values.fieldCode = object.data;

    // At least 1 by 1, so a label without a size still gets a page.
    PageDocument page(QSizeF(std::max(label.pageWidth(), 1), std::max(label.pageHeight(), 1)));
    page.startDoc();
    DrawingContext drawing(page);
    drawing.holeSymbolSize = s.settings.holeSymbolSize;
    drawing.holeSymbolHollow = s.settings.holeSymbolHollow;
    drawing.beginLabel();
    QStringList errors;
    ProgramFileCache noPrograms(QString(), false);
    SmallModules small(s.settings.printerDpi);
    const LabelJobContext job{.table = &table,
                              .now = s.now,
                              .settings = s.settings,
                              .cncFolder = in.cncFolder,
                              .folderListMode = in.folderListMode,
                              .labelName = in.labelName,
                              .pictureFolder = pictureFolder,
                              .pictures = &s.pictures,
                              .outputs = in.outputs.get(),
                              .spindles = &in.spindles,
                              .pdf417Reuse = &s.pdf417Reuse,
                              .smallModules = &small,
                              // Barcodes on the dots they print on at the sheet's first place.
                              .dotGridOrigin = dotGridOrigin()};
    LabelObjectContext c{.job = job,
                         .surface = page,
                         .record = record,
                         .values = values,
                         .errors = errors,
                         .last2d = &s.last2d,
                         .programs = s.programs ? &*s.programs : &noPrograms,
                         .drawing = &drawing};
    // Drawn at its own place on the label, which makes page coordinates label coordinates.
    drawLabelObject(label, object, object.x, object.y, c);
    page.endDoc();
    if (const QStringList lines = small.lines(); !lines.isEmpty()) out.smallModules = lines.front();
    const Page& drawn = page.page(0);
    // Printing names what it could not draw: the designer shows a stand-in with that line. What
    // prints nothing for this row without a word (a program without cups) shows nothing, as
    // printed.
    if (!errors.isEmpty()) {
        // Whatever was drawn before the error is not handed out, and bounds stays the object's
        // box.
        out.note = errors.join(QLatin1Char('\n'));
        return out;
    }
    // Shared ownership keeps the page alive after the local PageDocument is gone.
    out.page = page.sharedPage(0);
    out.bounds = pageBounds(drawn);
    return out;
}

QRectF pageBounds(const Page& page) {
    QRectF r;
    // The first box replaces the null rectangle; a page without operations leaves it null.
    const auto add = [&r](const QRectF& box) { r = r.isNull() ? box : r.united(box); };
    std::optional<QFontMetricsF> metrics;
    const SurfaceFont* metricsFont = nullptr;
    for (const PageOp& op : page.ops) {
        if (const auto* t = std::get_if<TextOp>(&op)) {
            const SurfaceFont& font = page.font(*t);
            // Metrics are rebuilt only when the font changes from one text to the next.
            if (!metricsFont || !(*metricsFont == font)) {
                metrics.emplace(twipsFont(font));
                metricsFont = &font;
            }
            const double width = metrics->horizontalAdvance(page.text(*t));
            double x = t->x;
            // x is the anchor of the alignment. With x 1000 and a width of 300, right-aligned text
            // starts at 700 and centred text at 850.
            if (t->align == TextAlign::RightTop) x -= width;
            if (t->align == TextAlign::CenterTop) x -= width / 2;
            // Italics and some glyphs reach past their advance.
            const double reach = metrics->height() / 3;
            add(QRectF(x - reach, t->y, width + 2 * reach, metrics->height()));
        } else if (const auto* f = std::get_if<FigureOp>(&op)) {
            const double pen = f->penWidth;
            // A full pen width is added on each side, and normalized() lets a figure drawn from
            // bottom right to top left count the same.
            add(QRectF(f->p1(), f->p2()).normalized().adjusted(-pen, -pen, pen, pen));
        } else if (const auto* l = std::get_if<PolylineOp>(&op)) {
            const double pen = l->penWidth;
            add(page.points(*l).boundingRect().adjusted(-pen, -pen, pen, pen));
        } else if (const auto* p = std::get_if<PathOp>(&op)) {
            add(page.path(*p).boundingRect());
        } else if (const auto* i = std::get_if<PictureOp>(&op)) {
            add(i->rect().normalized());
        }
    }
    return r;
}

}  // namespace varnook
