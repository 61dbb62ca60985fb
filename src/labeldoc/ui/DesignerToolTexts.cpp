/*
 * Holds the wording and icons of the label designer's tools in one table and puts them on the
 * actions. The key is the tool id, which an action carries as its object name.
 * applyDesignerToolText() looks up the row with designerToolText(), copies its texts to the action
 * and gets the icon from designerToolIcon(), which prefers the style's standard icon to the
 * resource file. The table is constant and nothing else is stored, so the functions can be called
 * in any order and repeatedly.
 */
#include "labeldoc/ui/DesignerToolTexts.h"

#include <QAction>
#include <QStyle>

namespace varnook {

namespace {

// Captions name what prints, in the shop's words; the tip says where it comes from.
constexpr DesignerToolText kTexts[] = {
    // File tools.
    {"ID_New", "New", "", "New label: asks for the part list's data type", "", QStyle::SP_FileIcon},
    {"ID_Open", "Open", "", "Open a label file", "", QStyle::SP_DialogOpenButton},
    {"ID_Save", "Save", "", "Save the label (and its .BAK copy)", "", QStyle::SP_DialogSaveButton},
    {"ID_SaveAs", "Save As", "", "Save the label under another name", ":/designer/saveas.svg"},
    {"ID_Close", "Close", "", "Close the active label window", "", QStyle::SP_DialogCloseButton},
    {"ID_Print", "Print", "", "Print the active label as designed", ":/designer/print.svg"},
    {"ID_Field", "Fields", "", "Data Field Setup: the field set of the label's part list",
     ":/designer/fields.svg"},
    {"ID_PageLayout", "Page", "", "Page Layout: the label's size and the labels on a sheet",
     ":/designer/page.svg"},
    {"ID_Data", "Panel", "", "Show or hide the data field panel", ":/designer/panel.svg"},
    {"ID_Exit", "Exit", "", "Close the designer", ":/designer/exit.svg"},
    // Object tools.
    {"ID_Text", "Text", "", "Text: a fixed text you type", ":/designer/text.svg"},
    {"ID_MacFld", "Machine field", "", "Machine field: the part's machine field letters",
     ":/designer/machinefield.svg"},
    {"ID_Date", "Date", "", "Date: the date the label prints", ":/designer/date.svg"},
    {"ID_Time", "Time", "", "Time: the time the label prints", ":/designer/time.svg"},
    {"ID_BCode", "Barcode", "",
     "Barcode: a linear barcode or a 2D barcode (PDF417) of the part, chosen in the Barcode "
     "Specification",
     ":/designer/barcode.svg"},
    {"ID_BCode6", "Barcode, bottom face", "Bottom barcode",
     "Barcode, bottom face: a linear or 2D (PDF417) barcode of the part's bottom face (face 6)",
     ":/designer/barcode6.svg"},
    {"ID_Icon", "Part drawing", "",
     "Part drawing: the part's outline with its holes, grooves and routes, drawn from its CNC "
     "program",
     ":/designer/partdrawing.svg"},
    {"ID_Icon6", "Part drawing, bottom face", "Bottom drawing",
     "Part drawing, bottom face: the part's bottom face (face 6), drawn from its CNC program",
     ":/designer/partdrawing6.svg"},
    {"ID_Bitmap", "Picture from data", "",
     "Picture from data: the picture file that the part's \"Graphic Name\" field names, from a "
     "folder you choose",
     ":/designer/datapicture.svg"},
    {"ID_Bitmap6", "Picture from data, bottom face", "Bottom picture",
     "Picture from data, bottom face: the picture file that the part's \"Graphic Face 6\" field "
     "names, from a folder you choose",
     ":/designer/datapicture6.svg"},
    {"ID_Image", "Picture file", "",
     "Picture file: the same picture on every label, a file you choose", ":/designer/picture.svg"},
    {"ID_Cups", "Hinge cup table", "Hinge cups",
     "Hinge cup table: the hinge cup values read from the part's CNC program; the menu sets the "
     "rows",
     ":/designer/cups.svg"},
    {"ID_Cups6", "Hinge cup table, bottom face", "Bottom cups",
     "Hinge cup table, bottom face: the hinge cup values of the part's bottom face (face 6)",
     ":/designer/cups6.svg"},
    {"ID_2Cups", "2 rows", "", "Hinge cup tables of 2 rows", ":/designer/cups.svg"},
    {"ID_4Cups", "4 rows", "", "Hinge cup tables of 4 rows", ":/designer/cups.svg"},
    {"ID_6Cups", "6 rows", "", "Hinge cup tables of 6 rows", ":/designer/cups.svg"},
    {"ID_8Cups", "8 rows", "", "Hinge cup tables of 8 rows", ":/designer/cups.svg"},
    {"ID_Draw", "Shapes", "", "Shapes: a line, rectangle, circle or oval", ":/designer/shapes.svg"},
    {"ID_Circle", "Circle", "", "Circle: a round outline", ":/designer/circle.svg"},
    {"ID_Oval", "Oval", "", "Oval: an oval outline", ":/designer/oval.svg"},
    {"ID_Rectangle", "Rectangle", "", "Rectangle: a frame, such as one round the label",
     ":/designer/rectangle.svg"},
    {"ID_HLine", "Horizontal line", "", "Horizontal line: a line across", ":/designer/hline.svg"},
    {"ID_VLine", "Vertical line", "", "Vertical line: a line down", ":/designer/vline.svg"},
    // Edit tools and the object menu.
    {"ID_Cut", "Cut", "", "Cut the selected objects (Ctrl+X)", ":/designer/cut.svg"},
    {"ID_Copy", "Copy", "", "Copy the selected objects (Ctrl+C)", ":/designer/copy.svg"},
    {"ID_Paste", "Paste", "", "Paste the copied objects (Ctrl+V)", ":/designer/paste.svg"},
    {"ID_Delete", "Delete", "", "Delete the selected objects (Del)", "", QStyle::SP_TrashIcon},
    {"ID_Undo", "Undo", "", "Undo the last edit", ":/designer/undo.svg"},
    {"ID_Redo", "Redo", "", "Redo the edit just undone", ":/designer/redo.svg"},
    {"ID_UndoDelete", "Undo Delete", "", "Bring back what the last delete or cut removed",
     ":/designer/undodelete.svg"},
    {"ID_Group", "Group", "", "Join the selected texts and fields into one line",
     ":/designer/group.svg"},
    {"ID_UnGroup", "Ungroup", "", "Split the selected group into its texts and fields",
     ":/designer/ungroup.svg"},
    {"ID_BringToFront", "Bring to Front", "To Front",
     "Bring to front: draw the selected objects over the others", ":/designer/tofront.svg"},
    {"ID_SendToBack", "Send to Back", "To Back",
     "Send to back: draw the selected objects under the others", ":/designer/toback.svg"},
    {"ID_ModifyBarcode", "Modify Barcode", "",
     "Change the selected barcode in the Barcode Specification", ":/designer/barcode.svg"},
    {"ID_EditText", "Edit Text", "", "Change the selected text", ":/designer/text.svg"},
    {"ID_ResizeCups", "Cup Columns", "", "The hinge cup table's column widths",
     ":/designer/cups.svg"},
    // Style tools.
    {"ID_Bold", "B", "", "Bold", ":/designer/bold.svg"},
    {"ID_Italic", "I", "", "Italic", ":/designer/italic.svg"},
    {"ID_Underline", "U", "", "Underline", ":/designer/underline.svg"},
    {"ID_Left", "Left", "", "Align left", ":/designer/left.svg"},
    {"ID_Center", "Centre", "", "Align centre", ":/designer/centre.svg"},
    {"ID_Right", "Right", "", "Align right", ":/designer/right.svg"},
    {"ID_Border", "Border", "", "Show every object's outline while designing",
     ":/designer/border.svg"},
    {"ID_Color", "Colour", "", "Font and colour of the selected objects; the menu sets a colour",
     ":/designer/colour.svg"},
    {"ID_Black", "Black", "", "Black text", ":/designer/black.svg"},
    {"ID_Red", "Red", "", "Red text", ":/designer/red.svg"},
    {"ID_Blue", "Blue", "", "Blue text", ":/designer/blue.svg"},
    {"ID_Green", "Green", "", "Green text", ":/designer/green.svg"},
    // View tools.
    {"ID_Grid", "Grid", "", "Show the grid; the menu turns snapping on", ":/designer/grid.svg"},
    {"ID_SnaptoGrid", "Snap to Grid", "", "Moved and sized objects land on the grid",
     ":/designer/snap.svg"},
    {"ID_Zoom", "Zoom", "",
     "Zoom: 20, 40, 60, 80, 100, 150, 200 and 400 % in turn; the menu picks one",
     ":/designer/zoom.svg"},
    {"ID_ZoomFit", "Fit to Window", "", "Show the whole label, filling its window",
     ":/designer/zoom.svg"},
    {"ID_Zoom1", "20%", "", "Zoom to 20 %", ":/designer/zoom.svg"},
    {"ID_Zoom2", "40%", "", "Zoom to 40 %", ":/designer/zoom.svg"},
    {"ID_Zoom3", "60%", "", "Zoom to 60 %", ":/designer/zoom.svg"},
    {"ID_Zoom4", "80%", "", "Zoom to 80 %", ":/designer/zoom.svg"},
    {"ID_Zoom5", "100%", "", "Zoom to 100 %", ":/designer/zoom.svg"},
    {"ID_Zoom6", "150%", "", "Zoom to 150 %", ":/designer/zoom.svg"},
    {"ID_Zoom7", "200%", "", "Zoom to 200 %", ":/designer/zoom.svg"},
    {"ID_Zoom8", "400%", "", "Zoom to 400 %", ":/designer/zoom.svg"},
    {"ID_TileH", "Tile H", "", "Tile the label windows side by side", ":/designer/tileh.svg"},
    {"ID_TileV", "Tile V", "", "Tile the label windows one above the other",
     ":/designer/tilev.svg"},
    {"ID_Cascade", "Cascade", "", "Cascade the label windows", ":/designer/cascade.svg"},
    {"ID_Arrange", "Arrange", "", "Arrange the minimized label windows", ":/designer/arrange.svg"},
    {"ID_mnuWindowList", "Windows", "", "The open label windows", ":/designer/windows.svg"},
};

}  // namespace

// The rows in table order, grouped as file, object, edit, style and view tools. The table has
// static storage, so the span, and the row pointers that designerToolText() returns, stay valid
// for the whole run.
std::span<const DesignerToolText> designerToolTexts() {
    return kTexts;
}

// Finds the row of a tool id, or returns null when the table has none, so callers must test the
// result. The comparison is case-sensitive and covers the whole id, which keeps "ID_Icon" and
// "ID_Icon6" apart.
const DesignerToolText* designerToolText(const QString& toolId) {
    QString id = toolId;
    // A tool's menu shares the row of the tool itself: "ID_Zoom_Menu" loses its last 5 characters,
    // the length of "_Menu", and is looked up as "ID_Zoom". Only one such ending is removed. The
    // copy is needed because the parameter is const.
    if (id.endsWith(QLatin1String("_Menu"))) id.chop(5);
    // The first match wins, so a second row with the same id would not be reached; ids must stay
    // unique. They are compared as Latin-1, unlike the captions and tips, which are read as UTF-8.
    for (const DesignerToolText& t : kTexts)
        if (id == QLatin1String(t.toolId)) return &t;
    return nullptr;
}

// Tries the style's standard icon, then the resource path, and otherwise returns a null icon.
// Without a style, a row that names a standard icon but no path therefore ends with the null icon.
QIcon designerToolIcon(const DesignerToolText& text, const QStyle* style) {
    // Zero is a valid QStyle::StandardPixmap, so the test includes it, and a row without a
    // standard icon must hold a negative number here. A row with both a standard icon and a path
    // uses the path only when no style is given.
    if (text.standardIcon >= 0 && style)
        return style->standardIcon(static_cast<QStyle::StandardPixmap>(text.standardIcon));
    // Looks at the first character, so the path may be empty but must not be a null pointer.
    if (*text.icon) return QIcon(QLatin1String(text.icon));
    return {};
}

// The action must not be null and needs its object name set beforehand, since that name is the
// only link to the table. Standard icons come from the style passed in, so after a change of style
// this has to be called again to renew them.
void applyDesignerToolText(QAction* action, const QStyle* style) {
    const DesignerToolText* t = designerToolText(action->objectName());
    // An action whose name is not in the table keeps the text, tip and icon it already has.
    if (!t) return;
    // Qt reads a single "&" in an action's text as the mark of a shortcut letter, so a caption
    // that should show one must double it.
    action->setText(QString::fromUtf8(t->caption));
    // Tool buttons show the icon text, menus the full text. "ID_BCode6" thus reads "Barcode,
    // bottom face" in a menu and "Bottom barcode" on its button, while a row with an empty short
    // text shows its caption in both places. The short text must not be a null pointer, as its
    // first character is read.
    action->setIconText(QString::fromUtf8(*t->shortText ? t->shortText : t->caption));
    // Without a tip of its own, Qt would build the tooltip from the action's text, which only
    // repeats the caption.
    action->setToolTip(QString::fromUtf8(t->tip));
    // Set even when the icon is null, so an icon the action had before does not remain.
    action->setIcon(designerToolIcon(*t, style));
}

}  // namespace varnook
