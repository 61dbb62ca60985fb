#pragma once

#include <vector>

#include <QString>
#include <QStringList>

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

}  // namespace varnook
