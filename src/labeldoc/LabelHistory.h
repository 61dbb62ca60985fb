#pragma once

#include <QString>
#include <QUndoStack>
#include <functional>

#include "labeldoc/LabelDocument.h"

namespace varnook {

/// How an edit may join the step before it on the undo stack.
enum class EditMerge {
    None,
    Nudge,  ///< arrow-key moves of the same selection, one after another, are one step
};

/// The undo history of one label: every edit is recorded after it was made, as the label before
/// and after it, so one mechanism undoes every kind of edit (the editing functions stay as they
/// are). The stack's clean state is the saved label: undoing back to it clears the changed flag.
class LabelHistory {
public:
    explicit LabelHistory(LabelDocument& document);
    LabelHistory(const LabelHistory&) = delete;
    LabelHistory& operator=(const LabelHistory&) = delete;

    QUndoStack& stack() { return stack_; }
    const QUndoStack& stack() const { return stack_; }

    /// Makes what changed since the last record one undoable step named text ("Move"); nothing
    /// when the page and objects are as they were. Returns whether a step was made or joined.
    bool record(const QString& text, EditMerge merge = EditMerge::None);
    /// The label as it is now is where the next step starts, without a step of its own.
    void rebase();
    /// Makes a change that is no edit (the design outlines) in every state of the history, so
    /// that undoing and redoing keep it; the label itself is changed by the caller.
    void changeEveryState(const std::function<void(LabelContent&)>& change);
    /// The selection now is the one the next step starts from.
    void rebaseSelection();
    /// The label is saved as it is: the clean state, the changed flag off.
    void markSaved();

    /// Undoes or redoes one step; false when there is none.
    bool undo();
    bool redo();

private:
    friend class LabelEditCommand;
    void apply(const LabelContent& content);
    void followCleanState();

    LabelDocument& doc_;
    QUndoStack stack_;
    LabelContent base_;
};

}  // namespace varnook
