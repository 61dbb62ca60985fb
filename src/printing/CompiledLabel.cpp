/*
 * Turns the attributes of a label's objects into ready-to-use values, so that printing many labels
 * does not parse them again. Control runs from the whole label to each object, whose name's first
 * three letters choose which attributes are read. Texts and barcodes have helpers of their own,
 * and a group compiles its members by the same route. The helpers read the object through the copy
 * already stored in the result, so that copy and the code must be set before they run.
 */
#include "printing/CompiledLabel.h"

#include <QFontMetricsF>

#include "base/Numbers.h"
#include "base/TwipsFont.h"
#include "labeldoc/AttributeText.h"
#include "labeldoc/ObjectStyle.h"

namespace varnook {

// Only the first three letters count, in either case: "bar12" and "BAR" are both linear barcodes.
// When face6 is given it is written for every name, so the caller need not clear it first.
ObjectCode objectCodeOf(const QString& name, bool* face6) {
    const QString code = name.left(3).toUpper();
    const auto is = [&code](const char* c) { return code == QLatin1String(c); };
    if (face6) *face6 = is("BA6") || is("PD6") || is("GP6") || is("CU6") || is("IC6");
    if (is("TXT")) return ObjectCode::Text;
    if (is("DAT")) return ObjectCode::DataField;
    if (is("FLD")) return ObjectCode::MachineField;
    if (is("DTE")) return ObjectCode::Date;
    if (is("TIM")) return ObjectCode::Time;
    if (is("GEO")) return ObjectCode::Shape;
    if (is("BAR") || is("BA6")) return ObjectCode::LinearBarcode;
    if (is("PDF") || is("PD6")) return ObjectCode::Pdf417;
    if (is("IMG")) return ObjectCode::Picture;
    if (is("GPH") || is("GP6")) return ObjectCode::DataPicture;
    if (is("CUP") || is("CU6")) return ObjectCode::CupTable;
    if (is("ICN") || is("IC6")) return ObjectCode::PartDrawing;
    if (is("GRP")) return ObjectCode::Group;
    return ObjectCode::None;
}

namespace {

bool isText(ObjectCode code) {
    return code == ObjectCode::Text || code == ObjectCode::DataField ||
           code == ObjectCode::MachineField || code == ObjectCode::Date || code == ObjectCode::Time;
}

// Fills the drawing font, its Arial twin and the alignment for every text kind, then the cutting
// values for data fields alone.
void compileText(const LabelDocument& label, CompiledObject& c) {
    const LabelObject& o = c.object;
    const TextStyle style = textStyleOf(o.attributes);
    // A data field prints in its "ObjectFontName"; the other texts in "Font", which falls back to
    // it.
    const QString family =
        c.code == ObjectCode::DataField
            ? unquoted(label.attribString(o.name, QStringLiteral("ObjectFontName")))
            : label.attribString(o.name, QStringLiteral("Font"));
    const double size = leadingNumber(label.attribString(o.name, QStringLiteral("FontSize")));
    c.font = SurfaceFont{family.isEmpty() ? QStringLiteral("Arial") : family, size > 0 ? size : 10,
                         style.bold, style.italic, style.underline};
    // Copied only after size and style are settled, so the two fonts differ in nothing but the
    // family.
    c.arialFont = c.font;
    c.arialFont.family = QStringLiteral("Arial");
    c.align = style.align == 1   ? TextAlign::CenterTop
              : style.align == 2 ? TextAlign::RightTop
                                 : TextAlign::LeftTop;
    // Matches the alignment chosen above: in a box 2000 twips wide, centred text starts at 1000,
    // right-aligned text at 2000 and left-aligned text at 0.
    c.alignOffset = style.align == 1 ? o.width / 2.0 : style.align == 2 ? double(o.width) : 0.0;
    // Other texts leave here with fitMetrics empty, which fieldTip in the cut-text code tests
    // before measuring.
    if (c.code != ObjectCode::DataField) return;
    c.field = roundHalfEven(leadingNumber(label.attribString(o.name, QStringLiteral("FldNumb"))));
    c.code39Font = family.contains(QLatin1String("3 of 9"), Qt::CaseInsensitive);
    c.fitFamily = family.isEmpty() ? QStringLiteral("Arial") : family;
    c.fitSize = label.attribValue(o.name, QStringLiteral("FontSize"));
    c.fitBold = label.attribValue(o.name, QStringLiteral("FontBold")) != 0;
    // Built last because it takes the three fit values set above. Keeping the metrics spares a
    // font lookup for each value measured; italic and underline play no part in the fit.
    c.fitMetrics.emplace(twipsFont(c.fitFamily, c.fitSize, c.fitBold, false, false));
}

// "Tpe" is read by position, so it is trimmed first: a leading blank would shift the digits.
// "00103" gives a program's barcode (third digit 1) of symbology 3. Linear barcodes keep "Itm" and
// "Lim" as text, while 2D ones take them as numbers.
void compileBarcode(const LabelDocument& label, CompiledObject& c) {
    const LabelObject& o = c.object;
    c.tpe = label.attribString(o.name, QStringLiteral("Tpe")).trimmed();
    c.programBarcode = c.tpe.mid(2, 1) == QLatin1String("1");
    if (c.code == ObjectCode::LinearBarcode) {
        c.itm = label.attribString(o.name, QStringLiteral("Itm")).trimmed();
        c.lim = label.attribString(o.name, QStringLiteral("Lim")).trimmed();
        c.symbology = roundHalfEven(leadingNumber(c.tpe.mid(3, 2)));
        if (c.symbology == 0) c.symbology = 8;
        return;
    }
    c.items = roundHalfEven(leadingNumber(label.attribString(o.name, QStringLiteral("Itm"))));
    c.sequence = roundHalfEven(label.attribValue(o.name, QStringLiteral("SeqNum")));
    c.limit = roundHalfEven(leadingNumber(label.attribString(o.name, QStringLiteral("Lim"))));
    // A box without height takes the aspect 1 instead of dividing by zero; one of 3000 by 1000
    // gives 3.
    c.aspect = o.height > 0 ? double(o.width) / o.height : 1.0;
}

// Searches the whole name, in either case, and the first match wins: a name holding both "RECT"
// and "LINE" is a rectangle. A name with none of these words gives no figure.
std::optional<Figure> figureOf(const QString& name) {
    const QString upper = name.toUpper();
    if (upper.contains(QLatin1String("CIRCLE")) || upper.contains(QLatin1String("OVAL")))
        return Figure::Ellipse;
    if (upper.contains(QLatin1String("RECT"))) return Figure::Rectangle;
    if (upper.contains(QLatin1String("LINE"))) return Figure::Line;
    return std::nullopt;
}

}  // namespace

CompiledObject compileObject(const LabelDocument& label, const LabelObject& object,
                             const QString& pictureFolder) {
    CompiledObject c;
    c.object = object;
    c.code = objectCodeOf(object.name, &c.face6);
    // The limit is strict: an object at y = -99 still counts as on the label, one at -100 does
    // not.
    c.aboveLabel = object.y < -99;
    const LabelObject& o = c.object;
    if (isText(c.code)) {
        compileText(label, c);
        return c;
    }
    switch (c.code) {
        case ObjectCode::Shape:
            c.figure = figureOf(o.name);
            break;
        case ObjectCode::LinearBarcode:
        case ObjectCode::Pdf417:
            compileBarcode(label, c);
            break;
        case ObjectCode::Picture:
            // The file is looked up here, once per compilation. A data picture can only keep its
            // folder, since the graphic's name comes with the part data.
            c.picturePath = findPictureFile(pictureFolder, o.data);
            break;
        case ObjectCode::DataPicture:
            c.pictureFolder = label.attribString(o.name, QStringLiteral("Path"));
            break;
        case ObjectCode::CupTable: {
            const QString family = unquoted(label.attribString(o.name, QStringLiteral("Font")));
            const double size =
                leadingNumber(label.attribString(o.name, QStringLiteral("FontSize")));
            c.font = SurfaceFont{family.isEmpty() ? QStringLiteral("Arial") : family,
                                 size > 0 ? size : 10};
            break;
        }
        case ObjectCode::Group: {
            // The members lie off the label; each prints where it stood in the group, kept
            // relative to the first member so a moved group takes its members along.
            std::optional<QPointF> first;
            // Members are numbered from OBJ1 without gaps: the first empty entry ends the list, so
            // an OBJ4 after an empty OBJ3 is not seen.
            for (int k = 1;; ++k) {
                const QString member = label.attribString(o.name, QStringLiteral("OBJ%1").arg(k));
                if (member.isEmpty()) break;
                const LabelObject* m = label.object(member);
                // Skipping groups keeps the recursion one level deep, so a group that lists itself
                // cannot loop. Skipped entries also never become the reference point, as this
                // comes before first is set.
                if (!m || objectCodeOf(m->name) == ObjectCode::Group) continue;
                const QPointF place(label.attribValue(member, QStringLiteral("X")),
                                    label.attribValue(member, QStringLiteral("Y")));
                if (!first) first = place;
                // With the first member at (500, 300) and another at (700, 450), the offset is
                // (200, 150); in a group placed at (1000, 2000) that member prints at (1200,
                // 2150).
                const QPointF offset = place - *first;
                // A copy is moved, so the document keeps the member's own place. Its name is
                // unchanged, which lets the recursive call still find its attributes, while
                // aboveLabel is judged by the new y.
                LabelObject placed = *m;
                placed.x = o.x + static_cast<int>(offset.x());
                placed.y = o.y + static_cast<int>(offset.y());
                CompiledObject compiled = compileObject(label, placed, pictureFolder);
                compiled.groupOffset = offset;
                c.members.push_back(std::move(compiled));
            }
            break;
        }
        // Part drawings and unknown codes need nothing parsed; they keep only the object, its code
        // and the flags set above.
        default:
            break;
    }
    return c;
}

CompiledLabel compileLabel(const LabelDocument& label, const QString& pictureFolder) {
    CompiledLabel compiled;
    compiled.objects.reserve(label.objects().size());
    for (const LabelObject& object : label.objects()) {
        // Every object gets an entry, even one that no routine prints, so positions in this list
        // match those in label.objects().
        compiled.objects.push_back(compileObject(label, object, pictureFolder));
        if (compiled.objects.back().code == ObjectCode::PartDrawing)
            compiled.hasPartDrawings = true;
    }
    return compiled;
}

}  // namespace varnook
