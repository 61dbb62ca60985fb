#pragma once

#include <QGraphicsView>
#include <QHash>
#include <QPointer>
#include <memory>

#include "labeldoc/LabelDocument.h"
#include "printing/DesignerDrawing.h"

class QGraphicsScene;
class QRubberBand;

namespace varnook {

/// Shows a label document as designed: the label as a white page centred in the view, every
/// object drawn in canvas order by printing's own object routines (DesignerDrawing), with a row
/// of the part list when one is given, else with the field names; the "Lab" object invisible.
/// What printing cannot draw without a record shows a stand-in. One graphics item per object.
///
/// Given a document to edit, the view also edits it with the mouse: a click selects the object
/// whose drawing is under the pointer (Shift adds or takes away, Alt picks the next one below
/// on each click), a drag on empty label draws a rubber band, a drag
/// on a selected object moves the whole selection, the handles of a single selected object
/// resize it; moves and resizes snap to the label's grid when snapping is on. Fields dragged
/// from the designer's field list are dropped with fieldDropped(). The document is the truth:
/// the view writes into it and redraws only the objects whose content changed (sync()).
class LabelView : public QGraphicsView {
    Q_OBJECT
public:
    /// The drag-and-drop type of a data field: "number<TAB>name" in UTF-8.
    static constexpr const char* kFieldMimeType = "application/x-tallimo-datafield";
    /// Twips of grey shown round the label.
    static constexpr int kMarginTwips = 240;

    explicit LabelView(QWidget* parent = nullptr);

    /// The document to show, read only; the view keeps the pointer and reads it on refresh().
    void setDocument(const LabelDocument* document);
    /// The document to show and edit with the mouse.
    void setEditableDocument(LabelDocument* document);
    const LabelDocument* document() const { return document_; }
    bool isEditable() const { return editable_ != nullptr; }
    /// Folder for relative picture paths: the label's own, as printing looks there.
    void setPictureFolder(const QString& folder);
    const QString& pictureFolder() const { return pictureFolder_; }

    /// The part list the objects show a row of, with what a print job reads besides it; null
    /// shows the field names. A list given where there was none shows its first row.
    void setPartData(std::shared_ptr<const PrintJobInput> data);
    /// The row shown (from 0), -1 for the field names ("sample").
    int recordRow() const { return drawing_.row(); }
    /// Rows that can be shown.
    int recordCount() const { return drawing_.rowCount(); }
    void setRecordRow(int row);
    /// What draws the objects (the designer's print draws with it too).
    DesignerDrawing& drawing() { return drawing_; }
    /// Linear barcode stand-ins show their caption text (the barcode window's Text Caption).
    void setSampleCaptions(bool on);
    /// Why printing draws nothing for an object ("" when it draws).
    QString objectNote(const QString& objectName) const;

    /// Rebuilds every item.
    void refresh();
    /// Brings the items in line with the document: new objects get items, removed ones lose
    /// theirs, an object that only moved has its item moved, one whose content changed is redrawn;
    /// untouched objects are not redrawn. Also redraws the selection marks.
    void sync();

    /// Zoom in percent of the label's real size on screen.
    void setZoom(double percent);
    double zoom() const { return zoom_; }
    /// Zooms so the whole label fits the view (the default).
    void setFitToView(bool fit);
    bool fitToView() const { return fit_; }

    /// The grid: divisions across and down the label, whether it is drawn, whether moves and
    /// resizes snap to it.
    void setGrid(int horizontal, int vertical);
    QPoint grid() const { return grid_; }
    void setGridShown(bool shown);
    bool gridShown() const { return gridShown_; }
    void setSnapToGrid(bool snap) { snap_ = snap; }
    bool snapToGrid() const { return snap_; }

    /// Twips on the label under a viewport point, and back.
    QPoint labelPointAt(const QPoint& viewportPoint) const;
    QPoint viewportPointOf(const QPoint& labelPoint) const;
    /// The topmost object whose drawing holds a point of the label ("" for none): a hollow shape
    /// is found on its outline, not inside it; outlines and lines are found within a few pixels.
    QString objectAt(const QPoint& labelPoint) const;

    /// Objects whose printed text is cut, each with its tip: they are marked red (an outline and
    /// a corner), and resting the pointer on one shows the tip.
    void setCutMarks(const QHash<QString, QString>& tips);
    const QHash<QString, QString>& cutMarks() const { return cutMarks_; }
    /// The tip of the marked object under a viewport point, "" for none.
    QString cutTipAt(const QPoint& viewportPoint) const;
    /// Every mark with its tip: the cut marks, and barcodes whose modules print narrower than two
    /// dots of the printer (their drawing says so), marked alike.
    QHash<QString, QString> marks() const;

    /// What a mouse or key edit did to the objects.
    enum class Edit { Move, Resize, ColumnWidth, Nudge };
    /// Whether a mouse drag is under way (the document is in the middle of an edit).
    bool isDragging() const { return drag_ != Drag::None; }

    /// The graphics item showing an object, for tests.
    QGraphicsItem* itemFor(const QString& objectName) const;

signals:
    /// The selection changed through the mouse.
    void selectionChanged();
    /// Objects were moved or resized through the mouse (the drag is over) or nudged with a key.
    void objectsEdited(varnook::LabelView::Edit edit);
    /// The right button asked for the object menu at a global screen point.
    void contextMenuRequested(const QPoint& globalPos);
    /// A data field was dropped at a point of the label.
    void fieldDropped(const QPoint& labelPoint, const QString& name, int number);
    /// An object was double-clicked.
    void objectDoubleClicked(const QString& name);
    /// The Delete key asked to delete the selection.
    void deleteRequested();
    /// Another row (or the field names) is shown, or another part list.
    void recordChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    bool viewportEvent(QEvent* event) override;
    /// Why printing draws nothing for the topmost stand-in under a viewport point, or "".
    QString noteAt(const QPoint& viewportPoint) const;

private:
    enum class Drag { None, Move, Resize, Band, Column };
    void applyZoom();
    /// Draws every object's item anew (another row, list or picture folder).
    void redrawObjects();
    void addItem(const LabelObject& object, int z);
    int handleAt(const QPoint& viewportPoint) const;
    /// A few screen pixels in twips at the current zoom.
    int hitTolerance() const;
    /// The column (from 1) of the one selected table whose width marker is under the point, or 0.
    int columnMarkerAt(const QPoint& viewportPoint) const;
    QRect columnMarker(const QString& table, int column) const;
    QRectF handleRect(const QRect& box, int handle) const;
    QRect selectionBox() const;
    void updateLabelRect(const QRect& labelRect);
    void setPageRect();
    void drawCutMarks(QPainter* painter, const QRect& exposed);

    const LabelDocument* document_ = nullptr;
    LabelDocument* editable_ = nullptr;
    QString pictureFolder_;
    DesignerDrawing drawing_;
    QString labAttributes_;  ///< the "Lab" object's attributes the items were drawn with
    bool captions_ = false;
    QGraphicsScene* scene_;
    QGraphicsItem* page_ = nullptr;
    QHash<QString, class ObjectItem*> items_;
    double zoom_ = 100;
    bool fit_ = true;
    QPoint grid_;
    bool gridShown_ = false;
    bool snap_ = false;

    Drag drag_ = Drag::None;
    QPoint pressPoint_;      ///< viewport point of the press
    QPoint lastLabelPoint_;  ///< label point the selection was last moved to
    QPoint dragOffset_;      ///< total move of this drag, twips
    int handle_ = -1;
    int column_ = 0;
    int columnStartWidth_ = 0;
    QString resized_;
    QRect resizeStart_;
    bool dragged_ = false;
    QRubberBand* band_ = nullptr;
    QHash<QString, QString> cutMarks_;
};

}  // namespace varnook
