/*
 * Exercises the undo history of a label through real edits and reads the results back from the
 * document itself. A fixture ties one history to one document and marks two rectangles as saved. A
 * test then selects, edits and calls record, which adds a step if the content differs from what
 * the history last knew, so the edit must come before the call. Undo and redo write into the same
 * document, along with its selection and its changed flag.
 */
#include <gtest/gtest.h>

#include "labeldoc/LabelEditing.h"
#include "labeldoc/LabelHistory.h"

namespace varnook {
namespace {

LabelObject box(const QString& name, int x, int y) {
    LabelObject o;
    o.name = name;
    o.kind = kKindRectangle;
    o.x = x;
    o.y = y;
    o.width = 400;
    o.height = 240;
    return o;
}

/// A saved label of two rectangles.
struct Label {
    // The rectangles go in without being recorded, so the history starts with no steps and undo
    // stops at this label.
    Label() {
        doc.setPageSize(5760, 1440);
        doc.addObject(box("GEORECTANGLE1", 100, 100));
        doc.addObject(box("GEORECTANGLE2", 1000, 100));
        history.markSaved();
    }
    // The empty name clears the selection, since each later call adds to it. Rebasing then gives
    // the history the new selection as its starting point, so undoing the next edit brings back
    // these names and not an older selection.
    void select(const QStringList& names) {
        doc.selectObject(QString());
        for (const QString& n : names) doc.selectObject(n);
        history.rebaseSelection();
    }
    int x(const QString& name) const { return doc.object(name)->x; }
    LabelDocument doc;
    // Declared after doc because it is built from it, and members are built in the order of
    // declaration.
    LabelHistory history{doc};
};

TEST(LabelHistory, AnEditIsUndoneAndRedoneAndTheSavedStateIsUnchanged) {
    Label l;
    const LabelContent saved = l.doc.content();
    l.select({"GEORECTANGLE1"});
    moveSelection(l.doc, 300, 0);
    EXPECT_TRUE(l.history.record("Move"));
    EXPECT_TRUE(l.doc.isChanged());
    EXPECT_EQ(l.history.stack().undoText(), "Move");
    l.doc.selectObject(QString());  // selecting afterwards is no edit
    EXPECT_FALSE(l.history.record("Select"));
    EXPECT_EQ(l.history.stack().count(), 1);

    ASSERT_TRUE(l.history.undo());
    EXPECT_TRUE(l.doc.content().sameLabel(saved));
    EXPECT_FALSE(l.doc.isChanged());                             // back at the saved label
    EXPECT_EQ(l.doc.selection(), QStringList{"GEORECTANGLE1"});  // what the move worked on
    EXPECT_EQ(l.doc.objectIndex("GEORECTANGLE2"), 2);
    ASSERT_TRUE(l.history.redo());
    EXPECT_EQ(l.x("GEORECTANGLE1"), 400);
    EXPECT_TRUE(l.doc.isChanged());
    EXPECT_FALSE(l.history.redo());

    // Saved here: undoing now changes the label against its file.
    l.history.markSaved();
    // The saved point has moved to x 400, so going back to 100 now counts as a change, though the
    // same undo gave an unchanged label earlier.
    EXPECT_FALSE(l.doc.isChanged());
    l.history.undo();
    EXPECT_TRUE(l.doc.isChanged());
    EXPECT_EQ(l.x("GEORECTANGLE1"), 100);
}

TEST(LabelHistory, DeletesAddsAndPageChangesComeBackInPlace) {
    Label l;
    const LabelContent saved = l.doc.content();
    l.select({"GEORECTANGLE1"});
    deleteObjects(l.doc);
    l.history.record("Delete");
    l.doc.addObject(box("GEORECTANGLE3", 0, 0));
    l.history.record("Add Rectangle");
    l.doc.setPageSize(2880, 1440);
    l.history.record("Page Layout");
    EXPECT_EQ(l.history.stack().count(), 3);
    // Steps come back newest first: the page width, then the added rectangle, then the deleted
    // one.
    l.history.undo();
    EXPECT_EQ(l.doc.pageWidth(), 5760);
    l.history.undo();
    EXPECT_EQ(l.doc.object("GEORECTANGLE3"), nullptr);
    l.history.undo();
    EXPECT_TRUE(l.doc.content().sameLabel(saved));
    EXPECT_EQ(l.doc.objectIndex("GEORECTANGLE1"), 1);  // its old place in the order
    EXPECT_NE(l.doc.object("GEORECTANGLE1"), nullptr);
    // A new edit after undoing drops what could have been redone.
    l.select({"GEORECTANGLE2"});
    moveSelection(l.doc, 0, 50);
    l.history.record("Move");
    EXPECT_FALSE(l.history.stack().canRedo());
    EXPECT_TRUE(l.doc.isChanged());
}

TEST(LabelHistory, NudgesOfOneSelectionInARowAreOneStep) {
    struct Case {
        const char* what;
        std::vector<QPoint> nudges;  // each a recorded arrow-key move of the selection
        bool reselect;               // another object selected before the last nudge
        int steps;
    };
    // Nudges of an unchanged selection fold into the step before: x goes 100, 110, 120, 130 and
    // one undo returns to 100. In the second case the sum is zero, so the joined step disappears
    // and the count is 0. Selecting the other rectangle breaks the run and leaves two steps.
    const Case cases[] = {
        {"three nudges right", {{10, 0}, {10, 0}, {10, 0}}, false, 1},
        {"there and back again", {{10, 0}, {-10, 0}}, false, 0},
        {"another selection", {{10, 0}, {10, 0}}, true, 2},
    };
    for (const Case& c : cases) {
        Label l;
        l.select({"GEORECTANGLE1"});
        for (size_t i = 0; i < c.nudges.size(); ++i) {
            if (c.reselect && i + 1 == c.nudges.size()) l.select({"GEORECTANGLE2"});
            moveSelection(l.doc, c.nudges[i].x(), c.nudges[i].y());
            l.history.record("Move", EditMerge::Nudge);
        }
        EXPECT_EQ(l.history.stack().count(), c.steps) << c.what;
        // undo returns false once no step is left, which ends the loop at the saved label.
        while (l.history.undo()) {
        }
        EXPECT_EQ(l.x("GEORECTANGLE1"), 100) << c.what;
        EXPECT_EQ(l.x("GEORECTANGLE2"), 1000) << c.what;
        EXPECT_FALSE(l.doc.isChanged()) << c.what;
    }
    // Nudges are not joined across a save: the saved place stays a step of its own.
    Label l;
    l.select({"GEORECTANGLE1"});
    moveSelection(l.doc, 10, 0);
    l.history.record("Move", EditMerge::Nudge);
    l.history.markSaved();
    moveSelection(l.doc, 10, 0);
    l.history.record("Move", EditMerge::Nudge);
    EXPECT_EQ(l.history.stack().count(), 2);
    // Takes back the second nudge alone, from 120 to 110, the saved place.
    l.history.undo();
    EXPECT_FALSE(l.doc.isChanged());
    EXPECT_EQ(l.x("GEORECTANGLE1"), 110);
}

}  // namespace
}  // namespace varnook
