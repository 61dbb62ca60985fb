#pragma once

#include <QGraphicsView>

#include "labeldoc/LabelDocument.h"

class QGraphicsScene;

namespace varnook {

/// Shows a label document as designed: the label as a white page centred in the view, every
/// object drawn in canvas order, the "Lab" object invisible. One graphics item per object, so
/// that selecting, moving and resizing can be added to the items.
class LabelView : public QGraphicsView {
    Q_OBJECT
public:
    explicit LabelView(QWidget* parent = nullptr);

    /// The document to show; the view keeps the pointer and reads it on refresh().
    void setDocument(const LabelDocument* document);
    const LabelDocument* document() const { return document_; }
    /// Folder for relative picture paths.
    void setPictureFolder(const QString& folder);

    /// Rebuilds the items after the document changed.
    void refresh();

    /// Zoom in percent of the label's real size on screen.
    void setZoom(double percent);
    double zoom() const { return zoom_; }
    /// Zooms so the whole label fits the view (the default).
    void setFitToView(bool fit);
    bool fitToView() const { return fit_; }

    /// The graphics item showing an object, for the designer's editing.
    QGraphicsItem* itemFor(const QString& objectName) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyZoom();

    const LabelDocument* document_ = nullptr;
    QString pictureFolder_;
    QGraphicsScene* scene_;
    QGraphicsItem* page_ = nullptr;
    double zoom_ = 100;
    bool fit_ = true;
};

}  // namespace varnook
