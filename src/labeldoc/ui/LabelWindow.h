#pragma once

#include <QWidget>

#include "labeldoc/LabelDocument.h"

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

    /// The label file's full path, empty for a label not saved yet.
    const QString& path() const { return path_; }
    void setPath(const QString& path);
    /// The caption: the file name, or "Untitled" and the window's number.
    QString caption() const;
    int number() const { return number_; }

    /// LabelChanged: whether the label has unsaved changes.
    bool labelChanged() const { return document_.isChanged(); }
    void setLabelChanged(bool changed) { document_.setChanged(changed); }

    /// Redraws after the document changed (only what changed is redrawn).
    void documentChanged();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    LayoutDesigner& designer_;
    LabelDocument document_;
    QString path_;
    int number_;
    LabelView* view_;
};

}  // namespace varnook
