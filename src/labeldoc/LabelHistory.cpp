#include "labeldoc/LabelHistory.h"

#include <QUndoCommand>

namespace varnook {

/// One step: the label before and after an edit that was already made when it was pushed.
class LabelEditCommand : public QUndoCommand {
public:
    LabelEditCommand(LabelHistory& history, LabelContent before, LabelContent after,
                     const QString& text, EditMerge merge)
        : QUndoCommand(text),
          history_(history),
          before_(std::move(before)),
          after_(std::move(after)),
          merge_(merge) {}

    void undo() override { history_.apply(before_); }
    void redo() override {
        // The first redo is the push: the edit is already made.
        if (pushed_) history_.apply(after_);
        pushed_ = true;
    }
    int id() const override { return merge_ == EditMerge::None ? -1 : static_cast<int>(merge_); }
    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const LabelEditCommand*>(other);
        if (next->before_.selection != after_.selection) return false;
        after_ = next->after_;
        // Nudged back to where it started: no step is left.
        setObsolete(before_.sameLabel(after_));
        return true;
    }

    void change(const std::function<void(LabelContent&)>& change) {
        change(before_);
        change(after_);
    }

private:
    LabelHistory& history_;
    LabelContent before_;
    LabelContent after_;
    EditMerge merge_;
    bool pushed_ = false;
};

LabelHistory::LabelHistory(LabelDocument& document) : doc_(document), base_(document.content()) {
    // A label's history is its own: a long session must not grow without bound.
    stack_.setUndoLimit(500);
}

bool LabelHistory::record(const QString& text, EditMerge merge) {
    LabelContent now = doc_.content();
    if (now.sameLabel(base_)) {
        base_.selection = now.selection;
        followCleanState();
        return false;
    }
    LabelContent before = std::move(base_);
    base_ = now;
    stack_.push(new LabelEditCommand(*this, std::move(before), std::move(now), text, merge));
    followCleanState();
    return true;
}

void LabelHistory::rebase() {
    base_ = doc_.content();
}

void LabelHistory::changeEveryState(const std::function<void(LabelContent&)>& change) {
    // Every step on the stack is ours; the stack hands them out read-only.
    for (int i = 0; i < stack_.count(); ++i)
        static_cast<LabelEditCommand*>(const_cast<QUndoCommand*>(stack_.command(i)))
            ->change(change);
    rebase();
}

void LabelHistory::rebaseSelection() {
    base_.selection = doc_.selection();
}

void LabelHistory::markSaved() {
    rebase();
    stack_.setClean();
    doc_.setChanged(false);
}

bool LabelHistory::undo() {
    if (!stack_.canUndo()) return false;
    stack_.undo();
    followCleanState();
    return true;
}

bool LabelHistory::redo() {
    if (!stack_.canRedo()) return false;
    stack_.redo();
    followCleanState();
    return true;
}

void LabelHistory::apply(const LabelContent& content) {
    doc_.setContent(content);
    base_ = doc_.content();
}

void LabelHistory::followCleanState() {
    doc_.setChanged(!stack_.isClean());
}

}  // namespace varnook
