/*
 * Works out what the label designer shows: toolbar style, enabled tools, zoom steps and window
 * sizes. The functions are independent and get all they need as arguments, the label as a const
 * reference. Only selectionStyle writes to an argument, the current font, and it does so just when
 * nothing is selected.
 */
#include "labeldoc/DesignerTools.h"

#include <algorithm>
#include <climits>

#include "base/Numbers.h"
#include "labeldoc/AttributeText.h"
#include "labeldoc/LabelSettings.h"

namespace varnook {

namespace {

QString attr(const LabelDocument& doc, const QString& name, const char* key) {
    return doc.attribString(name, QLatin1String(key));
}

// Any non-zero leading number counts as on.
bool flag(const LabelDocument& doc, const QString& name, const char* key) {
    return leadingNumber(attr(doc, name, key)) != 0;
}

}  // namespace

// Without a selection, toolbar and current font fill each other's gaps: a font name or size in the
// toolbar becomes current, and an empty one is shown from the current font. With a selection, the
// objects decide and the current font is left untouched.
ToolbarStyle selectionStyle(const LabelDocument& doc, const ToolbarStyle& toolbar,
                            CurrentFont& current) {
    ToolbarStyle shown = toolbar;
    const QStringList& selected = doc.selection();
    if (selected.isEmpty()) {
        if (!toolbar.fontName.isEmpty())
            current.name = toolbar.fontName;
        else
            shown.fontName = current.name;
        if (leadingNumber(toolbar.fontSize) != 0)
            current.size = toolbar.fontSize;
        else
            shown.fontSize = current.size;
        return shown;
    }
    const QString first = selected.front();
    const QString firstFont = unquoted(attr(doc, first, "ObjectFontName"));
    bool fontsDiffer = false;
    for (const QString& name : selected) {
        const QString font = unquoted(attr(doc, name, "ObjectFontName"));
        // Objects without a font are skipped, but if the first has none, a later named font
        // differs from its empty one and counts as mixed.
        if (font.isEmpty()) continue;
        shown.fontName = font;
        if (font != firstFont) fontsDiffer = true;
    }
    // An empty name stands for a mixed selection.
    if (fontsDiffer) shown.fontName.clear();
    // An object without a size of its own counts as the size box's.
    QString firstSize = attr(doc, first, "FontSize").trimmed();
    if (firstSize.isEmpty()) firstSize = toolbar.fontSize;
    shown.fontSize = firstSize;
    // Sizes compare as text, so "12" and "12.0" count as different and empty the box.
    for (const QString& name : selected.mid(1))
        if (attr(doc, name, "FontSize").trimmed() != firstSize) shown.fontSize.clear();
    // Bold, italic, underline and alignment follow the first selected object alone.
    shown.bold = flag(doc, first, "FontBold");
    shown.italic = flag(doc, first, "FontItalic");
    shown.underline = flag(doc, first, "FontUnderline");
    const int align = roundHalfEven(leadingNumber(attr(doc, first, "ObjectAlign")));
    shown.alignCenter = align == 1;
    shown.alignRight = align == 2;
    // Everything except 1 and 2 shows as left, so exactly one alignment is set.
    shown.alignLeft = align != 1 && align != 2;
    return shown;
}

QList<ToolState> popupToolStates(const LabelDocument& doc, bool deletionMade) {
    const QStringList& selected = doc.selection();
    const int c = static_cast<int>(selected.size());
    // The count guards front(), which must not be called on an empty list.
    const QString code = c > 0 ? selected.front().left(3) : QString();
    bool anyGroup = false;
    for (const QString& name : selected)
        anyGroup = anyGroup || name.startsWith(QLatin1String("GRP"));
    // Grouping needs several objects with no group among them, so groups are not nested from here;
    // ungrouping needs one group selected alone. Undo depends only on a deletion having been made.
    return {
        {QStringLiteral("ID_ModifyBarcode"),
         c == 1 && (code == QLatin1String("BAR") || code == QLatin1String("PDF"))},
        {QStringLiteral("ID_EditText"), c == 1 && code == QLatin1String("TXT")},
        {QStringLiteral("ID_ResizeCups"),
         c == 1 && (code == QLatin1String("CUP") || code == QLatin1String("edi"))},
        {QStringLiteral("ID_UnGroup"), c == 1 && anyGroup},
        {QStringLiteral("ID_Group"), c > 1 && !anyGroup},
        {QStringLiteral("ID_UndoDelete"), deletionMade},
        {QStringLiteral("ID_Delete"), c > 0},
    };
}

QList<ToolState> designerToolStates(bool on, const QString& dataType) {
    static const char* const kTools[] = {
        "ID_Field",  "ID_PageLayout", "ID_Close",  "ID_Print", "ID_Save",    "ID_SaveAs",
        "ID_Cut",    "ID_Copy",       "ID_Paste",  "ID_Font",  "ID_Size",    "ID_Bold",
        "ID_Italic", "ID_Underline",  "ID_Border", "ID_Color", "ID_Left",    "ID_Right",
        "ID_Center", "ID_Grid",       "ID_Zoom",   "ID_Data",  "ID_BCode",   "ID_Text",
        "ID_Icon",   "ID_Bitmap",     "ID_Image",  "ID_Cups",  "ID_MacFld",  "ID_Date",
        "ID_Time",   "ID_Draw",       "ID_BCode6", "ID_Icon6", "ID_Bitmap6", "ID_Cups6",
    };
    const int code = dataTypeCode(dataType);
    QList<ToolState> states;
    for (const char* tool : kTools) {
        const QString id = QLatin1String(tool);
        bool enabled = on;
        if (id == QLatin1String("ID_Field")) enabled = on && (code == 4 || code == 5);
        // Face-1 data tools need part data; ID_Field follows the rule above.
        static const char* const kNeedData[] = {"ID_Data",   "ID_BCode", "ID_Icon",
                                                "ID_Bitmap", "ID_Cups",  "ID_MacFld"};
        // Ids are compared whole, so ID_BCode6, ID_Icon6 and the other tools ending in 6 stay
        // enabled.
        if (code == 1)
            for (const char* needs : kNeedData)
                if (id == QLatin1String(needs)) enabled = false;
        states.append({id, enabled});
    }
    return states;
}

bool dataPanelShown(bool on, const QString& dataType) {
    return on && dataTypeCode(dataType) != 1;
}

// Steps count from 1, so step 5 is 100 percent; a step out of range gives 0, which callers must
// not use as a scale.
int zoomPercent(int step) {
    static constexpr int kPercents[kZoomSteps] = {20, 40, 60, 80, 100, 150, 200, 400};
    return step >= 1 && step <= kZoomSteps ? kPercents[step - 1] : 0;
}

// Wraps from the last step to the first; an out-of-range value also starts at 1.
int nextZoomStep(int pressed) {
    return pressed >= 1 && pressed < kZoomSteps ? pressed + 1 : 1;
}

// Fits the page with its margins into nine tenths of the area, keeping its proportions. Area
// 1000x1000, frame 20x40, page 400x200 and margin 20 leave room for 880x860; the scale is
// min(880/440, 860/240) = 2, so the window is 900x520.
QSize labelWindowSize(int pageWidth, int pageHeight, int margin, QSize area, QSize frame) {
    const QSize room(std::max(1, area.width() * 9 / 10 - frame.width()),
                     std::max(1, area.height() * 9 / 10 - frame.height()));
    // Without a real page size there are no proportions to keep, so half the area is used.
    if (pageWidth <= 0 || pageHeight <= 0) return QSize(area.width() / 2, area.height() / 2);
    const double w = double(pageWidth) + 2.0 * margin, h = double(pageHeight) + 2.0 * margin;
    const double scale = std::min(room.width() / w, room.height() / h);
    return QSize(std::max(1, int(w * scale)) + frame.width(),
                 std::max(1, int(h * scale)) + frame.height());
}

int labelWindowHeight(int pageWidth, int pageHeight, int windowWidth, int currentHeight) {
    // Guards the division below.
    if (pageWidth <= 0) return currentHeight;
    // Multiplied in 64 bits, as the product can exceed an int. A 400x200 page in a 900 wide window
    // gives 400 + 450 = 850.
    const qint64 height = 400 + qint64(pageHeight) * windowWidth / pageWidth;
    return static_cast<int>(std::clamp<qint64>(height, 0, INT_MAX));
}

}  // namespace varnook
