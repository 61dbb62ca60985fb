#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

#include "labeldoc/LabelDocument.h"
#include "labeldoc/ObjectTools.h"

namespace varnook {

/// Objects copied from a label. Each entry remembers whether it was copied as a member of a
/// copied group, so a paste rebuilds the group from what was copied. Not tied to a window: one
/// clipboard serves every label window.
struct LabelClipboard {
    struct Entry {
        LabelObject object;
        int group = -1;  ///< index of the entry of the group this was copied with, -1 for none
        int member = 0;  ///< its member number (OBJ1, OBJ2, ...) in that group
    };
    std::vector<Entry> entries;
    bool isEmpty() const { return entries.empty(); }
};

/// The objects one delete removed, each with its former 1-based place, so it can be undone.
struct DeletedObjects {
    struct Entry {
        int index = 0;
        LabelObject object;
    };
    std::vector<Entry> entries;
    bool isEmpty() const { return entries.empty(); }
};

/// The member names of a group object: OBJ1, OBJ2, ... up to the first empty one.
QStringList groupMembers(const LabelDocument& doc, const QString& group);

/// Copies the selected objects, and after each group its members. The "Lab" holder and the
/// edit box are never copied. The selection stays as it was.
LabelClipboard copyObjects(const LabelDocument& doc);

/// Removes the selected objects (a group together with its members; never the "Lab" holder)
/// and returns them for undoing. Clears the selection.
DeletedObjects deleteObjects(LabelDocument& doc);

/// Copies the selection, then deletes it without asking.
LabelClipboard cutObjects(LabelDocument& doc, DeletedObjects& deleted);

/// Inserts copies of the clipboard's objects under new names (their code followed by the first
/// free number from the object count + 1). Group members go off the label and their groups
/// name the new copies; the other copies land 144 twips right and down of the originals and
/// are selected. Returns the new names in clipboard order.
QStringList pasteObjects(LabelDocument& doc, const LabelClipboard& clipboard);

/// Puts the deleted objects back at their former places and empties the record. An object
/// whose name was taken meanwhile comes back under a free name (its group follows it).
QStringList undoDelete(LabelDocument& doc, DeletedObjects& deleted);

/// Moves every selected object by (dx, dy) twips (a mouse drag). Returns whether any moved.
bool moveSelection(LabelDocument& doc, int dx, int dy);

/// Whether a label point (twips) lies on what an object draws: a rectangle, circle or oval (drawn
/// hollow) on its outline, a line along it, anything else inside its box. tolerance widens what
/// is drawn by that much (twips), so thin outlines can be hit with the mouse.
bool objectHit(const LabelObject& object, QPoint point, int tolerance);

/// The objects whose drawing holds a point, the topmost first. The "Lab" holder is never among
/// them.
QStringList objectsAt(const LabelDocument& doc, QPoint point, int tolerance);

/// The topmost object whose drawing holds a point, "" for none.
QString objectAt(const LabelDocument& doc, QPoint point, int tolerance);

/// The object after current among those under a point (from the bottom one back to the top
/// one), the topmost when current is not under it: repeated, it visits every object there.
QString nextObjectAt(const LabelDocument& doc, QPoint point, int tolerance, const QString& current);

/// Whether an object's drawing meets an area of the label (what a rubber band selects): a band
/// wholly inside a hollow shape does not meet it.
bool objectMeets(const LabelObject& object, const QRect& area);

/// Moves the selected objects to the top (drawn last) or the bottom of the drawing, keeping
/// their order among themselves; the "Lab" holder keeps its place. The order of the objects
/// is the order they are saved in. Returns whether the order changed.
bool bringToFront(LabelDocument& doc);
bool sendToBack(LabelDocument& doc);

/// The label's grid divisions across and down, from the "Lab" holder's GridHorz and GridVert.
QPoint labelGrid(const LabelDocument& doc);

/// Stores grid boxes' values in the "Lab" holder ("GridHorz", "GridVert"); an empty text leaves
/// its key as it is. Returns a refusal for a text holding ";", else an empty text.
QString setLabelGrid(LabelDocument& doc, const QString& gridHorz, const QString& gridVert);

/// Snaps each selected object's X and Y to the nearest grid line (page size divided by the
/// divisions, rounded; a half step goes down). Nothing happens unless both divisions are
/// positive, and an axis whose step rounds to 0 stays as it is. Returns whether anything moved.
bool snapToGrid(LabelDocument& doc, int gridHorz, int gridVert);

/// One coordinate on the nearest grid line of a page side cut into divisions (see snapToGrid);
/// no divisions, or a step that rounds to 0, leave it as it is.
int snapToGridLine(int value, int page, int divisions);

/// An object's box after its resize handle was dragged by delta: handles 0 to 7 go clockwise
/// from the top-left corner (1 top, 2 top-right, 3 right, 4 bottom-right, 5 bottom,
/// 6 bottom-left, 7 left). A moved edge snaps to the grid (divisions across and down, 0 for
/// none) and stops at the opposite edge, so sizes never turn negative.
QRect resizedRect(const QRect& start, int handle, QPoint delta, int pageWidth, int pageHeight,
                  QPoint grid);

/// Shows as much of a text object's "Text" attribute as its width holds (the whole text when it
/// fits exactly) in its style, and sets its height to the font's. Selects it.
void fitTextObject(LabelDocument& doc, const QString& name,
                   const TextMeasure& measure = measureTextTwips);

/// Groups the selected TXT and DAT objects (two or more selected) into one GRP text, members
/// ordered by X, moved off the label with their places kept in "X" and "Y". Returns the group,
/// an empty name when there was nothing to group, or a refusal.
CreateResult groupObjects(LabelDocument& doc, const ToolbarStyle& style,
                          const TextMeasure& measure = measureTextTwips);

/// Ungroups the one selected group: its members return to their places and the group goes.
/// Returns a message when more than one object is selected, else an empty text.
QString ungroupObjects(LabelDocument& doc);

/// Applies a style tool to every selected object: "ID_Bold", "ID_Italic", "ID_Underline" (with
/// the tool's state), "ID_Left", "ID_Center", "ID_Right", "ID_Black", "ID_Red", "ID_Blue",
/// "ID_Green"; "ID_Border" sets the border state on all objects. Returns false for other IDs.
/// Bold grows data fields' boxes as a font change does (see applyFontName).
bool applyStyleTool(LabelDocument& doc, const QString& toolId, bool state,
                    const TextMeasure& measure = measureTextTwips, const FieldValues& values = {});

/// Sets the selected objects' font family ("FontName=15" with "ObjectFontName") and refits them.
/// A selected data field's box grows when the new font would cut what it printed whole before:
/// the part list's values of its field (values), or as many characters of the font as it held
/// when no list is loaded, and its name; never past the label's right edge, never narrower.
/// Returns a refusal for a name holding ";", else an empty text.
QString applyFontName(LabelDocument& doc, const QString& fontName,
                      const TextMeasure& measure = measureTextTwips,
                      const FieldValues& values = {});

/// Sets the selected objects' "FontSize" to the size box's text and refits them; data fields'
/// boxes grow as for applyFontName. Returns a refusal for a text holding ";", else an empty text.
QString applyFontSize(LabelDocument& doc, const QString& size,
                      const TextMeasure& measure = measureTextTwips,
                      const FieldValues& values = {});

/// Sets "ForeColor" (a Windows colour number, red in the low byte) on the selected objects.
void applyForeColor(LabelDocument& doc, long color);

/// Replaces the text of the one selected text object (data and "Text"). An empty text changes
/// nothing; a text holding ";" is refused with the returned message.
QString editObjectText(LabelDocument& doc, const QString& text);

/// A table's column widths (its format, or its pen list where older tables keep them).
QList<int> tableColumnWidths(const LabelObject& table);

/// The column (from 1) of a table (kind 5 or 6) under (x, y), or 0. A column already being
/// edited (previous) keeps the pointer within 90 twips of its edges.
int tableColumnAt(const LabelDocument& doc, const QString& table, int x, int y, int previous = 0);

/// A table column's box on the label: its start, the table's top, its width, the table's height.
QRect tableColumnRect(const LabelDocument& doc, const QString& table, int column);

/// Gives a table column a new width from its edit box's new left, top and width: the table
/// moves so the column starts at the new left, and its width follows its columns.
bool resizeTableColumn(LabelDocument& doc, const QString& table, int column, int newLeft,
                       int newTop, int newWidth);

/// Saves a label as the designer does: every object's border off in the file (the document
/// keeps its own), then the same again to path + ".BAK" when backup is set. A successful save of
/// the label clears the changed flag; a failed one keeps it. Returns why a write failed, or "".
QString saveDesignedLabel(LabelDocument& doc, const QString& path, bool backup);

}  // namespace varnook
