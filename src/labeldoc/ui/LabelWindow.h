#pragma once

#include <QWidget>

#include "labeldoc/LabelDocument.h"
#include "labeldoc/LabelHistory.h"

namespace varnook {

class LabelView;
class LayoutDesigner;

/// One label of the designer ("Label"): its document, shown and edited in the canvas
/// "ViewPro1". It keeps the label's full path (empty until first saved); the caption shows the
/// file name only. Unsaved changes are the document's changed flag.
class LabelWindow : public QWidget {
    Q_OBJECT
public:
    LabelWindow(LayoutDesigner& designer, LabelDocument document, const QString& path, int number,
                QWidget* parent = nullptr);

    LabelDocument& document() { return document_; }
    const LabelDocument& document() const { return document_; }
    LabelView* view() const { return view_; }
    /// The label's undo history (one stack per label window).
    LabelHistory& history() { return history_; }

    /// The label file's full path, empty for a label not saved yet.
    const QString& path() const { return path_; }
    void setPath(const QString& path);
    /// The caption: the file name, or "Untitled" and the window's number.
    QString caption() const;
    int number() const { return number_; }

    /// LabelChanged: whether the label has unsaved changes. Clearing it makes the label as it is
    /// the state that undoing back to counts as unchanged.
    bool labelChanged() const { return document_.isChanged(); }
    void setLabelChanged(bool changed) {
        if (changed)
            document_.setChanged(true);
        else
            history_.markSaved();
    }

    /// Redraws after the document changed (only what changed is redrawn).
    void documentChanged();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    LayoutDesigner& designer_;
    LabelDocument document_;
    LabelHistory history_{document_};
    QString path_;
    int number_;
    LabelView* view_;
};

}  // namespace varnook
