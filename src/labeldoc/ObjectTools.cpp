/*
 * Turns a designer tool and the user's input into a finished label object. createFromTool looks
 * the tool up, settles code, data and extra items, and hands them to createLabelObject, which
 * looks the code up, builds the object and adds it to the document. createAtNextFreePlace runs
 * that path twice: on a copy of the document to learn the size, then on the real one at the place
 * nextFreePlace finds. The tables are constant, so the document is the only state that changes. A
 * result with neither name nor error means that nothing was added.
 */
#include "labeldoc/ObjectTools.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Numbers.h"
#include "base/TwipsFont.h"
#include "labeldoc/LabelEditing.h"

namespace varnook {

namespace {

// Text codes and the cup tables carry 0 by 0 because createLabelObject replaces both numbers, with
// the measured text size or with one worked out from the row count. The 0 of a line code is real:
// a line has extent in one direction only.
constexpr ObjectCodeInfo kCodes[] = {
    {"TXT", kKindText, 0, 0, true},
    {"DAT", kKindText, 0, 0, true},
    {"FLD", kKindText, 0, 0, true},
    {"DTE", kKindText, 0, 0, true},
    {"TIM", kKindText, 0, 0, true},
    {"GRP", kKindText, 0, 0, true},
    {"BAR", kKindPicture, 800, 800, false},
    {"BA6", kKindPicture, 800, 800, false},
    {"PDF", kKindPicture, kTwoDWidth, kTwoDHeight, false},
    {"PD6", kKindPicture, kTwoDWidth, kTwoDHeight, false},
    {"IMG", kKindPicture, 800, 800, false},
    {"GPH", kKindPicture, 800, 800, false},
    {"GP6", kKindPicture, 800, 800, false},
    {"ICN", kKindPolyline, 800, 800, false},
    {"IC6", kKindPolyline, 800, 800, false},
    {"CUP", kKindTable, 0, 0, false},
    {"CU6", kKindTable, 0, 0, false},
    {"GEOCIRCLE", kKindCircle, 1000, 1000, false},
    {"GEOOVAL", kKindOval, 1000, 720, false},
    {"GEOHLINE", kKindLine, 1000, 0, false},
    {"GEOVLINE", kKindLine, 0, 1000, false},
    {"GEORECTANGLE", kKindRectangle, 1000, 1000, false},
};

// PDF and PD6 have no row of their own: createFromTool reaches them from the barcode tools when
// input.twoD is set. The place column counts only when the caller gives no place.
constexpr ObjectTool kTools[] = {
    {"ID_Text", "TXT", "", {0, 0}},         {"ID_Date", "DTE", "MM/DD/YY", {0, 0}},
    {"ID_Time", "TIM", "HH:MM MA", {0, 0}}, {"ID_MacFld", "FLD", "MF", {0, 0}},
    {"ID_BCode", "BAR", "", {0, 0}},        {"ID_BCode6", "BA6", "", {0, 0}},
    {"ID_Icon", "ICN", "", {0, 0}},         {"ID_Icon6", "IC6", "", {0, 0}},
    {"ID_Bitmap", "GPH", "", {0, 0}},       {"ID_Bitmap6", "GP6", "", {0, 0}},
    {"ID_Image", "IMG", "", {0, 0}},        {"ID_Cups", "CUP", "", {0, 0}},
    {"ID_Cups6", "CU6", "", {0, 0}},        {"ID_Circle", "GEOCIRCLE", "", {0, 0}},
    {"ID_Oval", "GEOOVAL", "", {0, 0}},     {"ID_Rectangle", "GEORECTANGLE", "", {0, 0}},
    {"ID_HLine", "GEOHLINE", "", {0, 100}}, {"ID_VLine", "GEOVLINE", "", {100, 0}},
    {"DList", "DAT", "", {0, 0}},
};

constexpr int kCupColumnWidth = 500;
constexpr int kCupRowHeight = 240;  // the designer's table row height when none is stored

/// Where a new 2D barcode may go: inside the label by its quiet zone, shrunk to the label
/// when the label is smaller than the symbol and its quiet zone.
void keepQuietZone(LabelObject& o, int pageWidth, int pageHeight) {
    // The zone is worked out twice because a shrunk symbol needs less of it. For a width of 2880
    // it is 67; on a label 2000 wide the symbol becomes 2000 - 134 = 1866, whose zone is 44, so x
    // may then lie from 44 to 90.
    const int quiet = twoDQuietZone(o.width);
    if (pageWidth > 0) o.width = std::max(1, std::min(o.width, pageWidth - 2 * quiet));
    if (pageHeight > 0) o.height = std::max(1, std::min(o.height, pageHeight - 2 * quiet));
    const int q = twoDQuietZone(o.width);
    // The inner max keeps the upper bound from falling below q on a very small label, since
    // std::clamp is undefined when its bounds are reversed.
    if (pageWidth > 0) o.x = std::clamp(o.x, q, std::max(q, pageWidth - q - o.width));
    if (pageHeight > 0) o.y = std::clamp(o.y, q, std::max(q, pageHeight - q - o.height));
}

QString flagText(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

/// The style a text object will have, for measuring it.
TextStyle measuringStyle(const ToolbarStyle& style) {
    // Colour and alignment stay at their defaults, as they do not change a text's extent. An empty
    // font name or a size that is not above 0 leaves Arial or 10 points in force for the
    // measurement.
    TextStyle s;
    if (!style.fontName.isEmpty()) s.family = style.fontName;
    const double size = leadingNumber(style.fontSize);
    if (size > 0) s.size = size;
    s.bold = style.bold;
    s.italic = style.italic;
    s.underline = style.underline;
    return s;
}

}  // namespace

int twoDQuietZone(int width) {
    // The narrowest PDF417 symbol is 86 modules across: no payload makes a module wider.
    constexpr int kNarrowestSymbol = 86;
    // Adding 85 before the division rounds up: 2880 gives (5760 + 85) / 86 = 67, where plain
    // division would give 66. A width of 0 or less gives 0.
    return (2 * std::max(0, width) + kNarrowestSymbol - 1) / kNarrowestSymbol;
}

QSize measureTextTwips(const QString& text, const TextStyle& style) {
    const QFontMetricsF metrics(twipsFont(style));
    return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text))),
                 static_cast<int>(std::ceil(metrics.height())));
}

QString fieldSampleText(int characters) {
    // A digit is the width a font's characters are commonly counted in.
    return QString(std::max(0, characters), QLatin1Char('0'));
}

int fieldBoxWidth(const QStringList& texts, const TextStyle& style, const TextMeasure& measure) {
    int widest = 0;
    // A widest text of 500 gets a box that leaves 501 once the margin is off, so the text still
    // counts as narrower. With no texts the box is just the margin plus 1.
    for (const QString& text : texts) widest = std::max(widest, measure(text, style).width());
    // Printing keeps a text only while it is narrower than the box less the margin.
    return widest + kFieldPrintMargin + 1;
}

std::span<const ObjectCodeInfo> objectCodeTable() {
    return kCodes;
}

const ObjectCodeInfo* objectCodeInfo(const QString& code) {
    for (const ObjectCodeInfo& info : kCodes)
        if (code == QLatin1String(info.code)) return &info;
    return nullptr;
}

std::span<const ObjectTool> objectToolTable() {
    return kTools;
}

const ObjectTool* objectTool(const QString& toolId) {
    for (const ObjectTool& tool : kTools)
        if (toolId == QLatin1String(tool.toolId)) return &tool;
    return nullptr;
}

QString semicolonRefusal(const QString& text) {
    if (!text.contains(QLatin1Char(';'))) return {};
    return QCoreApplication::translate(
        "ObjectTools", "A label text or name cannot contain \";\". Please leave it out.");
}

QString textStyleAttributes(const ToolbarStyle& style, const QString& extra, const QString& data) {
    QString a = QStringLiteral("FontName=15;ObjectFontName=\"") + style.fontName +
                QStringLiteral("\";FontSize=") + style.fontSize + QStringLiteral(";FontBold=") +
                flagText(style.bold) + QStringLiteral(";FontItalic=") + flagText(style.italic) +
                QStringLiteral(";FontUnderline=") + flagText(style.underline) + QLatin1Char(';');
    // Right wins over centre, centre over left; no item when none is pressed.
    if (style.alignRight)
        a += QStringLiteral("ObjectAlign=2;");
    else if (style.alignCenter)
        a += QStringLiteral("ObjectAlign=1;");
    else if (style.alignLeft)
        a += QStringLiteral("ObjectAlign=0;");
    return a + extra + QStringLiteral(";Text=") + data;
}

QString iconPlaceholderData() {
    QString data = QStringLiteral("0 0 0 1000 1200 1000 1200 200 1000 200 1000 0 0 0");
    // Ruler marks along the bottom edge: a short and a long one at each offset.
    for (int offset = 11; offset <= 101; offset += 10) {
        // The ten offsets from 11 to 101 give twenty marks. Offset 11 draws a short mark at x 110
        // from y 1000 to 960 and a long one at x 160 from y 1000 to 920.
        for (const int length : {40, 80}) {
            const int x = offset * 10 + (length == 80 ? 50 : 0);
            data += QStringLiteral(" |%1 1000 %1 %2").arg(x).arg(1000 - length);
        }
    }
    return data;
}

QString iconPlaceholderPens() {
    QString pens = QStringLiteral("PenStyle=0;PenWidth=10");
    // Twenty-one pens in all, one for the outline and one for each mark of iconPlaceholderData; a
    // change to the number of marks there needs the same change here.
    for (int i = 0; i < 20; ++i) pens += QStringLiteral("|PenStyle=0;PenWidth=30");
    return pens;
}

void applyBorderStyle(LabelDocument& doc, bool border) {
    const QString item = QStringLiteral("ObjectBorderStyle=") + flagText(border);
    doc.selectObject(QString());
    for (const LabelObject& o : doc.objects()) {
        const QString name = o.name;  // setObjectAttrib may not move objects, but keep a copy
        doc.setObjectAttrib(name, item);
    }
}

CreateResult createLabelObject(LabelDocument& doc, const QString& code, int x, int y,
                               const QString& data, const QString& extra, const ToolbarStyle& style,
                               const TextMeasure& measure) {
    CreateResult result;
    const ObjectCodeInfo* info = objectCodeInfo(code);
    if (!info) return result;
    LabelObject o;
    o.kind = info->kind;
    o.x = x;
    o.y = y;
    o.width = info->width;
    o.height = info->height;
    if (info->measured) {
        // Text, the font name and the extra items all end up in the attribute text.
        for (const QString& part : {data, style.fontName, style.fontSize}) {
            result.error = semicolonRefusal(part);
            if (!result.error.isEmpty()) return result;
        }
        o.data = data;
        o.attributes = textStyleAttributes(style, extra, data);
        const QSize size = measure(data, measuringStyle(style));
        o.width = size.width();
        o.height = size.height();
    } else if (info->kind == kKindPolyline) {
        o.data = iconPlaceholderData();
        o.pens = iconPlaceholderPens();
        o.attributes = QStringLiteral("Aspect=0");
    } else if (info->kind == kKindTable) {
        // The row count arrives as text. Ten rows give a height of (10 + 1) * 240 = 2640 and a
        // width of 4 * 500 = 2000; a negative count is held at 0, which leaves the heading row
        // alone.
        const int rows = std::max(0, static_cast<int>(leadingNumber(data)));
        o.data = QStringLiteral("Sup1|Sup2|Sup3|Sup3;");
        for (int r = 0; r < rows; ++r) o.data += QStringLiteral("cup|cup|cup|cup;");
        o.tableFormat = QStringLiteral("%1|%1|%1|%1").arg(kCupColumnWidth);
        o.attributes = QStringLiteral("ObjectBorderStyle=1");
        // The table's own size: its columns across, its rows (heading included) down.
        o.width = 4 * kCupColumnWidth;
        o.height = (rows + 1) * kCupRowHeight;
    } else if (info->kind == kKindPicture) {
        o.data = data;
        const bool partDrawing = code.startsWith(QLatin1String("GP"));
        o.attributes = partDrawing ? QStringLiteral("Path=") + extra : extra;
        if (partDrawing) {
            result.error = semicolonRefusal(extra);  // a folder name ends the Path value early
            if (!result.error.isEmpty()) return result;
        }
        if (code == QLatin1String("PDF") || code == QLatin1String("PD6"))
            keepQuietZone(o, doc.pageWidth(), doc.pageHeight());
    }
    doc.selectObject(QString());
    o.name = doc.nextFreeObjectName(code);
    if (!doc.addObject(o)) return result;
    // applyBorderStyle runs after the add so that the new object gets the item too, and before the
    // last selectObject because it clears the selection.
    applyBorderStyle(doc, style.border);
    doc.selectObject(o.name);
    result.name = o.name;
    return result;
}

QPoint nextFreePlace(const LabelDocument& doc, QSize size) {
    const QRect label(0, 0, doc.pageWidth(), doc.pageHeight());
    const int w = std::max(1, size.width()), h = std::max(1, size.height());
    struct Taken {
        QRect box;
        const LabelObject* hollow;  ///< a frame, circle or oval: only its outline takes room
    };
    std::vector<Taken> taken;
    QRect lowest;
    for (const LabelObject& o : doc.objects()) {
        if (o.kind == kKindAttributes) continue;
        // Lines have no width or height, yet take their place.
        const QRect box(o.x, o.y, std::max(1, o.width), std::max(1, o.height));
        if (!box.intersects(label)) continue;  // parked off the label
        const bool hollow =
            o.kind == kKindRectangle || o.kind == kKindCircle || o.kind == kKindOval;
        taken.push_back({box, hollow ? &o : nullptr});
        // y + height is the first free row beneath the box, where QRect::bottom() would name the
        // last one inside it. Of two equally low objects the earlier in the document wins.
        if (lowest.isNull() || box.y() + box.height() > lowest.y() + lowest.height()) lowest = box;
    }
    const auto fits = [&](int x, int y) {
        const QRect box(x, y, w, h);
        if (!label.contains(box)) return false;
        return std::none_of(taken.begin(), taken.end(), [&box](const Taken& t) {
            return t.hollow ? objectMeets(*t.hollow, box) : t.box.intersects(box);
        });
    };
    if (lowest.isNull()) return {0, 0};
    const int below = lowest.y() + lowest.height();
    // Keeps the box inside the right edge: on a label 5760 wide, a box of 2880 under an object at
    // x 4000 starts at 2880. A box wider than the label gets 0 here and is then turned down by
    // fits.
    const int left = std::clamp(lowest.x(), 0, std::max(0, label.width() - w));
    if (fits(left, below)) return {left, below};
    constexpr int kStep = 20;  // a seventy-second of an inch
    // The first hit wins, going left to right and then down. Places are tried at multiples of 20
    // only, so a gap that needs a place between two steps is not found.
    for (int y = 0; y + h <= label.height(); y += kStep)
        for (int x = 0; x + w <= label.width(); x += kStep)
            if (fits(x, y)) return {x, y};
    return {0, 0};
}

CreateResult createAtNextFreePlace(LabelDocument& doc, const QString& toolId,
                                   const ToolInput& input, const ToolbarStyle& style,
                                   const TextMeasure& measure) {
    LabelDocument trial = doc;
    // A refusal comes out of the trial run, so the real document stays as it was. The trial places
    // the object at (0, 0), where a field has the whole label width to grow into.
    const CreateResult sized = createFromTool(trial, toolId, QPoint(0, 0), input, style, measure);
    if (!sized.ok()) return sized;
    const LabelObject* o = trial.object(sized.name);
    return createFromTool(doc, toolId, nextFreePlace(doc, QSize(o->width, o->height)), input, style,
                          measure);
}

CreateResult createFromTool(LabelDocument& doc, const QString& toolId, std::optional<QPoint> place,
                            const ToolInput& input, const ToolbarStyle& style,
                            const TextMeasure& measure) {
    const ObjectTool* tool = objectTool(toolId);
    if (!tool) return {};
    const QPoint at = place.value_or(tool->place);
    QString code = QLatin1String(tool->code);
    QString data = QLatin1String(tool->data);
    QString extra;
    if (code == QLatin1String("TXT")) {
        if (input.text.isEmpty()) return {};
        data = input.text;
    } else if (code == QLatin1String("DAT")) {
        if (input.fieldName.isEmpty()) return {};
        data = input.fieldName;
        // A field number of 5 becomes "FldNumb= 5" and -1 becomes "FldNumb=-1".
        extra = QStringLiteral("FldNumb=") +
                (input.fieldNumber < 0 ? QString() : QStringLiteral(" ")) +
                QString::number(input.fieldNumber);  // a number's text keeps its sign place
    } else if (code == QLatin1String("FLD") || code == QLatin1String("DTE") ||
               code == QLatin1String("TIM")) {
        extra = QStringLiteral("FontBold=") + flagText(style.bold);
    } else if (code == QLatin1String("BAR") || code == QLatin1String("BA6")) {
        // The change of code is all that 2D needs: createLabelObject then takes the 2880 by 1080
        // size from its table and keeps the quiet zone.
        if (input.twoD)
            code = code == QLatin1String("BAR") ? QStringLiteral("PDF") : QStringLiteral("PD6");
        extra = input.barcodeAttributes;  // the placeholder is drawn live: no picture file
    } else if (code == QLatin1String("GPH") || code == QLatin1String("GP6")) {
        if (input.folder.isEmpty()) return {};
        // The parts are joined with nothing between them, so programFolder must end with its own
        // separator.
        data = input.programFolder + code + QStringLiteral(".WMF");
        extra = input.folder;
    } else if (code == QLatin1String("IMG")) {
        if (input.imagePath.isEmpty()) return {};
        data = input.imagePath;
    } else if (code == QLatin1String("CUP") || code == QLatin1String("CU6")) {
        data = QString::number(input.cupRows);
    }
    CreateResult made = createLabelObject(doc, code, at.x(), at.y(), data, extra, style, measure);
    if (code == QLatin1String("DAT") && made.ok()) {
        // The box holds the longest value of the loaded list (12 characters when none is
        // loaded) and the field's name, as far as the label reaches.
        QStringList texts =
            input.fieldValues.isEmpty() ? QStringList{fieldSampleText()} : input.fieldValues;
        texts.append(input.fieldName);
        TextStyle printed = measuringStyle(style);
        printed.italic = printed.underline = false;  // printing measures face, size and weight
        int width = fieldBoxWidth(texts, printed, measure);
        // On a label 5760 wide a field at x 4000 is held to 1760. At or beyond the right edge
        // there is no room to hold it to, and the full width stays.
        const int room = doc.pageWidth() - at.x();
        if (room > 0) width = std::min(width, room);
        doc.setObjectW(made.name, width);
        fitTextObject(doc, made.name, measure);
    }
    return made;
}

}  // namespace varnook
