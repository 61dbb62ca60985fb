#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include "labeldoc/LabelDocument.h"
#include "labeldoc/ObjectTools.h"

namespace varnook {

/// A tool of the designer toolbar and whether it is enabled.
struct ToolState {
    QString toolId;
    bool enabled = false;
    bool operator==(const ToolState&) const = default;
};

/// The designer's current font while nothing is selected.
struct CurrentFont {
    QString name = QStringLiteral("Arial");
    QString size = QStringLiteral("10");
};

/// What the toolbar shows for the selection: the font and size boxes (empty when the selected
/// objects differ), and the first object's bold, italic, underline and alignment (centre for
/// "ObjectAlign" 1, right for 2, else left). With nothing selected the boxes' own values become
/// the current font (an empty box shows the current one instead). Reads only: the document is
/// never changed by showing its selection.
ToolbarStyle selectionStyle(const LabelDocument& doc, const ToolbarStyle& toolbar,
                            CurrentFont& current);

/// The popup menu's tools for the selection, in menu order: ID_ModifyBarcode, ID_EditText,
/// ID_ResizeCups, ID_UnGroup, ID_Group, ID_UndoDelete, ID_Delete.
QList<ToolState> popupToolStates(const LabelDocument& doc, bool deletionMade);

/// The tools EnableDesignerTools switches, for a label of a data type ("" when no label is
/// open, which disables them all). Field setup only for PXOut and Custom CSV; for labels
/// without data the data panel and the face-1 data tools are off (their face-6 partners stay).
QList<ToolState> designerToolStates(bool on, const QString& dataType);

/// Whether the data field panel shows for a label of a data type.
bool dataPanelShown(bool on, const QString& dataType);

/// The number of zoom steps ("ID_Zoom1" to "ID_Zoom8").
constexpr int kZoomSteps = 8;

/// The zoom of the tools "ID_Zoom1" to "ID_Zoom8" (step 1 to 8): 20, 40, 60, 80, 100, 150, 200,
/// 400 percent; 0 for any other step.
int zoomPercent(int step);

/// The zoom step "ID_Zoom" presses after the pressed one: the next, and step 1 after the last
/// step or when none (0, the label fitted to its window) is pressed.
int nextZoomStep(int pressed);

/// A new label window's size (pixels) in the designer's window area: the label's shape (page in
/// twips, with margin twips of grey round it) as large as nine tenths of the area allows, plus
/// the window's frame (extra pixels across and down). A page without size gives a window of half
/// the area.
QSize labelWindowSize(int pageWidth, int pageHeight, int margin, QSize area, QSize frame);

/// A label window's height for its width (twips): 400 plus the page at that width. A page
/// without width leaves the height as it was.
int labelWindowHeight(int pageWidth, int pageHeight, int windowWidth, int currentHeight);

}  // namespace varnook
