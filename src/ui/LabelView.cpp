/*
 * Shows a label document in a graphics scene measured in twips and, when the document is editable,
 * turns mouse, keyboard and drops into changes to it. Each drawable object has one ObjectItem in
 * items_, found by name: redrawObjects() builds them all anew, while sync() keeps those whose
 * drawing still holds. A mouse press chooses a drag mode, moves change the document and then the
 * items, and the release reports the edit by signal. Grid, cut marks and selection handles are not
 * items; drawForeground() paints them over the objects from the document's current state.
 */
#include "ui/LabelView.h"

#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QRubberBand>
#include <QScreen>
#include <QToolTip>

#include "base/Numbers.h"
#include "base/TwipsFont.h"
#include "labeldoc/AttributeText.h"
#include "labeldoc/LabelEditing.h"
#include "surface/RenderPage.h"
#include "ui/ObjectPlaceholders.h"

namespace varnook {

namespace {

// The QGraphicsItem data slot in which each ObjectItem stores its object's name.
constexpr int kObjectNameKey = 0;
constexpr double kPageMargin = LabelView::kMarginTwips;
// Side of a resize handle in screen pixels; repaint margins are derived from it too, so that old
// handles are erased.
constexpr int kHandlePixels = 7;
constexpr int kHitPixels = 4;        // lines and tiny objects are found this close
constexpr int kDragStartPixels = 3;  // a press that moves less is a click
constexpr int kCutCornerPixels = 9;  // the red corner of an object whose text is cut

/// The label: white, with a thin border and a soft shadow.
class PageItem : public QGraphicsItem {
public:
    // Objects are stacked from 0 upwards, so -1 keeps the paper beneath them all.
    explicit PageItem(QSizeF size) : size_(size) { setZValue(-1); }
    // Must enclose all that paint() draws. The shadow reaches 40 twips past the right and bottom
    // edges, and the rest leaves room for the border.
    QRectF boundingRect() const override {
        return QRectF(QPointF(0, 0), size_).adjusted(-20, -20, 60, 60);
    }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        const QRectF page(QPointF(0, 0), size_);
        // The shadow goes first; the white page then covers all of it but a strip on the right and
        // at the bottom.
        p->fillRect(page.translated(40, 40), QColor(0, 0, 0, 60));
        p->fillRect(page, Qt::white);
        // Width 0 is a cosmetic pen, one pixel wide at any zoom.
        p->setPen(QPen(QColor(150, 150, 150), 0));
        p->drawRect(page);
    }

private:
    QSizeF size_;
};

/// The box an object covers on the label.
QRect objectRect(const LabelObject& o) {
    // Width and height may be negative, and normalizing turns the box round: x 100 with width -50
    // becomes x 50 with width 50.
    return QRect(o.x, o.y, o.width, o.height).normalized();
}

}  // namespace

/// One object, positioned at its X, Y so that moving the item moves the object. It keeps the
/// object as it was drawn, so a later sync() sees whether anything but the place changed, and
/// its drawing: what printing draws for it, or a stand-in, and in the editor its border.
class ObjectItem : public QGraphicsItem {
public:
    ObjectItem(const LabelObject& object, ObjectDrawing drawing, bool captions)
        : object_(object), drawing_(std::move(drawing)), captions_(captions) {
        setPos(object.x, object.y);
        setData(kObjectNameKey, object.name);
        // Drawn once into a pixmap at the current zoom: dragging then only copies pixels.
        setCacheMode(DeviceCoordinateCache);
        // A missing attribute is read as an empty text.
        border_ =
            leadingNumber(attributeValue(object.attributes, QLatin1String("ObjectBorderStyle"))
                              .value_or(QString())) != 0;
        const QRectF box = QRectF(object.x, object.y, object.width, object.height).normalized();
        // The drawing may reach beyond the object's box and the border follows the box, so the
        // bounds take in both.
        const QRectF drawn = drawing_.page ? drawing_.bounds.united(box) : box;
        // Moved to item coordinates: a box at 1000, 500 of 300 by 200 gives bounds from -40, -40
        // to 340, 240.
        bounds_ =
            drawn.translated(-object.x, -object.y).adjusted(-40, -40, 40, 40);  // antialiased edges
    }
    QRectF boundingRect() const override { return bounds_; }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        // The drawing is in label coordinates, while the item's origin is the object's corner, so
        // the corner is taken off again. This uses the place at the time of drawing, which is why
        // an item moved by setPos() still paints correctly with its old page.
        p->translate(-object_.x, -object_.y);
        if (drawing_.page)
            renderPage(*drawing_.page, *p);
        else if (object_.kind != kKindAttributes && object_.kind != kKindEditBox)
            paintPlaceholder(*p, object_, drawing_.note, captions_);
        if (border_) {
            // The object's box, as the border tool shows it; never printed.
            p->save();
            p->setRenderHint(QPainter::Antialiasing, false);
            p->setPen(QPen(QColor(255, 0, 0), 0));
            p->setBrush(Qt::NoBrush);
            p->drawRect(QRectF(object_.x, object_.y, object_.width, object_.height).normalized());
            p->restore();
        }
    }
    /// Whether the object differs from the one drawn in more than its place.
    bool sameDrawing(const LabelObject& o) const {
        // A group draws its members, which may have changed without it.
        if (o.name.left(3).compare(QLatin1String("GRP"), Qt::CaseInsensitive) == 0) return false;
        // Compares what the drawing depends on and leaves out x and y, which sync() handles by
        // moving the item. A new LabelObject field that affects the drawing must be added here, or
        // sync() keeps an outdated item.
        return o.kind == object_.kind && o.width == object_.width && o.height == object_.height &&
               o.data == object_.data && o.tableFormat == object_.tableFormat &&
               o.pens == object_.pens && o.attributes == object_.attributes &&
               o.name == object_.name;
    }
    /// Why printing draws nothing here, for the tooltip.
    const QString& note() const { return drawing_.note; }
    /// The barcode's modules are too small for the printer: the line that says so.
    const QString& smallModules() const { return drawing_.smallModules; }

private:
    // A copy from the time of drawing. Its x and y are not updated when the item moves, and
    // paint() relies on that.
    LabelObject object_;
    ObjectDrawing drawing_;
    bool captions_;
    bool border_ = false;
    // In item coordinates, fixed when the item is made.
    QRectF bounds_;
};

LabelView::LabelView(QWidget* parent) : QGraphicsView(parent), scene_(new QGraphicsScene(this)) {
    // Items move in bulk while dragging; an index would be rebuilt on every step.
    scene_->setItemIndexMethod(QGraphicsScene::NoIndex);
    setScene(scene_);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                   QPainter::SmoothPixmapTransform);
    setBackgroundBrush(QColor(128, 128, 128));
    setAlignment(Qt::AlignCenter);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setFrameShape(QFrame::StyledPanel);
}

// Shows a document for reading only: with editable_ null, the mouse and key handlers pass events
// on to QGraphicsView, which scrolls by dragging. The pointer is kept, so the document must stay
// alive until another one, or null, is set.
void LabelView::setDocument(const LabelDocument* document) {
    document_ = document;
    editable_ = nullptr;
    setDragMode(QGraphicsView::ScrollHandDrag);
    setAcceptDrops(false);
    refresh();
}

// Both pointers name the same document here: drawing reads document_, editing goes through
// editable_. Null shows nothing.
void LabelView::setEditableDocument(LabelDocument* document) {
    document_ = document;
    editable_ = document;
    setDragMode(QGraphicsView::NoDrag);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // Without tracking, moves with no button pressed would not arrive and the cursor could not
    // change over handles and column markers.
    viewport()->setMouseTracking(true);
    refresh();
}

void LabelView::setPictureFolder(const QString& folder) {
    if (folder == pictureFolder_) return;
    pictureFolder_ = folder;
    redrawObjects();
}

void LabelView::setPartData(std::shared_ptr<const PrintJobInput> data) {
    // Compared by address, so new contents inside the same input object do not cause a redraw.
    if (data.get() == drawing_.data()) return;
    // Row and presence are read before drawing_ is replaced, since the new one must get its row
    // set again. With row 7 chosen and a new list of 5 rows, row 4 is shown; a negative row stays
    // -1.
    const int row = drawing_.row();
    const bool had = drawing_.data() != nullptr;
    drawing_ = DesignerDrawing(std::move(data));
    // A list that arrives shows its first row; one that stays keeps the row chosen, or its last
    // row when it became shorter.
    drawing_.setRow(!had ? 0 : row < 0 ? -1 : std::min(row, drawing_.rowCount() - 1));
    redrawObjects();
    Q_EMIT recordChanged();
}

void LabelView::setRecordRow(int row) {
    // All negative rows count as the same state, so going from -1 to -2 redraws nothing.
    if (row == drawing_.row() || (row < 0 && drawing_.row() < 0)) return;
    drawing_.setRow(row);
    redrawObjects();
    Q_EMIT recordChanged();
}

void LabelView::setSampleCaptions(bool on) {
    if (on == captions_) return;
    captions_ = on;
    redrawObjects();
}

void LabelView::redrawObjects() {
    // Every object drawn anew; the label, zoom and scroll stay where they are.
    qDeleteAll(items_);
    items_.clear();
    if (!document_) return;
    const LabelObject* lab = document_->object(QLatin1String(LabelDocument::kLabName));
    // Remembered so that sync() can tell when these attributes change and every object needs a new
    // drawing.
    labAttributes_ = lab ? lab->attributes : QString();
    // The document's order is the stacking order, later objects on top. Attribute objects get no
    // item and use up no number, and sync() counts the same way.
    int z = 0;
    for (const LabelObject& object : document_->objects()) {
        if (object.kind == kKindAttributes) continue;
        addItem(object, z++);
    }
    viewport()->update();
}

QString LabelView::objectNote(const QString& objectName) const {
    const ObjectItem* item = items_.value(objectName);
    return item ? item->note() : QString();
}

// Makes the object's drawing and its item, and enters it in items_. That table holds one item per
// name, so an older item of the same name must be removed first, as both callers do.
void LabelView::addItem(const LabelObject& object, int z) {
    // A moved object is drawn where it stands: the same at any place, but printing's
    // measures (pictures at their drawn size) see the object as the label holds it.
    auto* item =
        new ObjectItem(object, drawing_.draw(*document_, object, pictureFolder_), captions_);
    item->setZValue(z);
    scene_->addItem(item);
    items_.insert(object.name, item);
}

void LabelView::setPageRect() {
    // At least one twip each way, so a label without a size still gives a usable scene.
    const QSizeF size(std::max(document_->pageWidth(), 1), std::max(document_->pageHeight(), 1));
    const QRectF sceneRect =
        QRectF(QPointF(0, 0), size).adjusted(-kPageMargin, -kPageMargin, kPageMargin, kPageMargin);
    // An unchanged size returns early, which keeps zoom and scroll position during edits; a
    // changed one replaces the page and applies the zoom again.
    if (page_ && scene_->sceneRect() == sceneRect) return;
    delete page_;
    page_ = new PageItem(size);
    scene_->addItem(page_);
    scene_->setSceneRect(sceneRect);
    applyZoom();
}

void LabelView::refresh() {
    // clear() deletes the items themselves, so items_ and page_ are emptied at once. Otherwise
    // setPageRect() and redrawObjects() would delete them a second time.
    scene_->clear();
    items_.clear();
    page_ = nullptr;
    if (!document_) return;
    setPageRect();
    redrawObjects();
    applyZoom();
}

// Brings the items in line with the document after an edit. Items that still match are moved and
// restacked, others are drawn anew, and those without an object are deleted, so the cost follows
// what changed.
void LabelView::sync() {
    if (!document_) {
        refresh();
        return;
    }
    // The "Lab" object's key fields say what every object shows of a row.
    if (const LabelObject* lab = document_->object(QLatin1String(LabelDocument::kLabName));
        (lab ? lab->attributes : QString()) != labAttributes_) {
        // The label's size may have changed along with the attributes, so the page is checked
        // before all objects are redrawn.
        setPageRect();
        redrawObjects();
        return;
    }
    setPageRect();
    QHash<QString, ObjectItem*> old;
    // items_ starts empty and is filled again below. Whatever is left in old after the loop
    // belongs to objects that are gone.
    old.swap(items_);
    int z = 0;
    for (const LabelObject& object : document_->objects()) {
        if (object.kind == kKindAttributes) continue;
        // take() gives null for a name that had no item, which leads to the branch that makes one;
        // deleting null there does nothing.
        ObjectItem* item = old.take(object.name);
        if (item && item->sameDrawing(object)) {
            // A plain move ends here: the item and its cached drawing are kept, and only place and
            // stacking follow the document.
            if (item->pos() != QPointF(object.x, object.y)) item->setPos(object.x, object.y);
            if (item->zValue() != z) item->setZValue(z);
            items_.insert(object.name, item);
        } else {
            delete item;
            addItem(object, z);
        }
        ++z;
    }
    qDeleteAll(old);
    viewport()->update();
}

QGraphicsItem* LabelView::itemFor(const QString& objectName) const {
    return items_.value(objectName);
}

void LabelView::setZoom(double percent) {
    // A zoom chosen by number ends fitting, or the next resize would overwrite it.
    zoom_ = std::clamp(percent, 5.0, 2000.0);
    fit_ = false;
    applyZoom();
}

void LabelView::setFitToView(bool fit) {
    // Switching fitting off keeps the current scale, because applyZoom() stored it in zoom_ while
    // fitting.
    fit_ = fit;
    applyZoom();
}

void LabelView::setGrid(int horizontal, int vertical) {
    // These are numbers of divisions across the label, not distances: a step is the page's width
    // or height divided by them. Zero or less means no grid in that direction.
    grid_ = QPoint(horizontal, vertical);
    if (gridShown_) viewport()->update();
}

void LabelView::setGridShown(bool shown) {
    gridShown_ = shown;
    viewport()->update();
}

void LabelView::applyZoom() {
    if (fit_) {
        if (!scene_->sceneRect().isEmpty()) fitInView(scene_->sceneRect(), Qt::KeepAspectRatio);
        const double dpi = screenDpi(screen());
        // The reverse of the calculation below, so zoom_ always tells the scale shown: at 96 dpi,
        // 1/15 pixel per twip is 100 percent.
        zoom_ = transform().m11() * kTwipsPerInch / dpi * 100.0;
        return;
    }
    const double dpi = screenDpi(screen());
    // Pixels per twip: 150 percent at 96 dpi gives 1.5 * 96 / 1440 = 0.1.
    const double scale = zoom_ / 100.0 * dpi / kTwipsPerInch;
    setTransform(QTransform::fromScale(scale, scale));
    centerOn(scene_->sceneRect().center());
}

void LabelView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    if (fit_) applyZoom();
}

QPoint LabelView::labelPointAt(const QPoint& viewportPoint) const {
    return mapToScene(viewportPoint).toPoint();
}

QPoint LabelView::viewportPointOf(const QPoint& labelPoint) const {
    return mapFromScene(QPointF(labelPoint));
}

int LabelView::hitTolerance() const {
    const double scale = transform().m11() > 0 ? transform().m11() : 1;
    // Turns the screen distance into twips, so finding an object is equally easy at any zoom: at
    // 0.1 pixel per twip, 4 pixels become 41. The added 1 keeps it above zero when zoomed far in.
    return static_cast<int>(kHitPixels / scale) + 1;
}

QString LabelView::objectAt(const QPoint& labelPoint) const {
    if (!document_) return {};
    // The qualified name is needed because this member hides the free function of the same name.
    return varnook::objectAt(*document_, labelPoint, hitTolerance());
}

// Handles count clockwise from the top left corner: 0 top left, 2 top right, 4 bottom right, 6
// bottom left, with the odd ones on the sides between. The result is in viewport pixels, centred
// on the box's edge.
QRectF LabelView::handleRect(const QRect& box, int handle) const {
    const QPointF tl = mapFromScene(QPointF(box.topLeft()));
    // QRect::bottomRight() lies one unit short of the far edge, so the edge is worked out from
    // left plus width.
    const QPointF br = mapFromScene(QPointF(box.left() + box.width(), box.top() + box.height()));
    const double xs[] = {tl.x(), (tl.x() + br.x()) / 2, br.x()};
    const double ys[] = {tl.y(), (tl.y() + br.y()) / 2, br.y()};
    static constexpr int column[] = {0, 1, 2, 2, 2, 1, 0, 0};
    static constexpr int row[] = {0, 0, 0, 1, 2, 2, 2, 1};
    const double h = kHandlePixels;
    return QRectF(xs[column[handle]] - h / 2, ys[row[handle]] - h / 2, h, h);
}

// Gives the handle under a viewport point, or -1. Handles exist only while exactly one object is
// selected. On a tiny object they overlap, and the lowest number wins.
int LabelView::handleAt(const QPoint& viewportPoint) const {
    if (!editable_ || editable_->selectedObjectCount() != 1) return -1;
    const LabelObject* o = editable_->object(editable_->selection().first());
    if (!o) return -1;
    const QRect box = objectRect(*o);
    for (int h = 0; h < 8; ++h)
        if (handleRect(box, h).adjusted(-2, -2, 2, 2).contains(viewportPoint)) return h;
    return -1;
}

// Viewport pixels, for a column counted from 1. The table must exist in document_, since it is
// read without a check.
QRect LabelView::columnMarker(const QString& table, int column) const {
    // A small tab under the table at the column's right edge.
    const QRect r = tableColumnRect(*document_, table, column);
    const LabelObject* t = document_->object(table);
    const QPoint edge = mapFromScene(QPointF(r.x() + r.width(), t->y + t->height));
    return QRect(edge.x() - 4, edge.y() + 5, 9, 9);
}

// Gives the column whose marker is under the point. Columns count from 1, so 0 means none, unlike
// the -1 of handleAt().
int LabelView::columnMarkerAt(const QPoint& viewportPoint) const {
    if (!editable_ || editable_->selectedObjectCount() != 1) return 0;
    const QString table = editable_->selection().first();
    const LabelObject* t = editable_->object(table);
    if (!t || (t->kind != kKindTable && t->kind != kKindTable2)) return 0;
    const int columns = static_cast<int>(tableColumnWidths(*t).size());
    for (int c = 1; c <= columns; ++c)
        if (columnMarker(table, c).adjusted(-1, -1, 1, 1).contains(viewportPoint)) return c;
    return 0;
}

// The union of the selected objects' boxes in twips, or a null rectangle when nothing is selected.
// The extra unit keeps an object without width and height from being a null rectangle, which
// united() would ignore.
QRect LabelView::selectionBox() const {
    QRect box;
    if (!document_) return box;
    for (const QString& name : document_->selection())
        if (const LabelObject* o = document_->object(name))
            box = box.united(objectRect(*o).adjusted(0, 0, 1, 1));
    return box;
}

void LabelView::updateLabelRect(const QRect& labelRect) {
    if (labelRect.isNull()) return;
    // The handles stand half outside the box, so the area is widened in pixels after mapping, by
    // the same amount at any zoom.
    const QRect r = mapFromScene(QRectF(labelRect)).boundingRect();
    viewport()->update(
        r.adjusted(-kHandlePixels - 2, -kHandlePixels - 2, kHandlePixels + 2, kHandlePixels + 2));
}

void LabelView::mousePressEvent(QMouseEvent* event) {
    if (!editable_) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // Kept in both viewport and label coordinates: pressPoint_ measures the drag threshold and
    // total distance, lastLabelPoint_ the step from one move to the next.
    const QPoint at = event->position().toPoint();
    const QPoint label = labelPointAt(at);
    pressPoint_ = at;
    lastLabelPoint_ = label;
    dragOffset_ = QPoint();
    dragged_ = false;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool alt = event->modifiers() & Qt::AltModifier;  // reaches the objects below the top one
    if (event->button() == Qt::RightButton) {
        // The menu acts on what is under the pointer: select it unless it is selected already.
        const QString name = objectAt(label);
        // A right click on one of several selected objects keeps them all, so the menu can act on
        // the group.
        if (!name.isEmpty() && !editable_->selection().contains(name)) {
            editable_->selectObject(QString());
            editable_->selectObject(name);
            viewport()->update();
            Q_EMIT selectionChanged();
        }
        Q_EMIT contextMenuRequested(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // Markers and handles are tried before objects, because they may lie over a neighbour. With
    // Shift or Alt held they are skipped, since such clicks pick objects.
    if (!shift && !alt) {
        if (const int c = columnMarkerAt(at); c > 0) {
            drag_ = Drag::Column;
            column_ = c;
            resized_ = editable_->selection().first();
            // The width at the press; moves add the total mouse distance to it, so rounding does
            // not build up.
            columnStartWidth_ = tableColumnRect(*editable_, resized_, c).width();
            return;
        }
        if (const int h = handleAt(at); h >= 0) {
            drag_ = Drag::Resize;
            handle_ = h;
            resized_ = editable_->selection().first();
            // The lookup cannot fail here, because handleAt() has just found the same object.
            resizeStart_ = objectRect(*editable_->object(resized_));
            return;
        }
    }
    // Alt takes the next object down under the point on each click.
    const QString current =
        editable_->selectedObjectCount() == 1 ? editable_->selection().first() : QString();
    const QString name =
        alt && !shift ? nextObjectAt(*editable_, label, hitTolerance(), current) : objectAt(label);
    if (name.isEmpty()) {
        // With Shift the old selection stays and the rubber band adds to it.
        if (!shift && editable_->selectedObjectCount() > 0) {
            editable_->selectObject(QString());
            viewport()->update();
            Q_EMIT selectionChanged();
        }
        drag_ = Drag::Band;
        // Made at first use and then reused, as a child of the viewport, whose coordinates it
        // takes.
        if (!band_) band_ = new QRubberBand(QRubberBand::Rectangle, viewport());
        band_->setGeometry(QRect(at, QSize()));
        band_->show();
        return;
    }
    // Taken before the selection changes, so that the old marks are repainted as well as the new
    // ones.
    const QRect before = selectionBox();
    if (shift) {
        QStringList selection = editable_->selection();
        if (selection.contains(name))
            selection.removeAll(name);
        else
            selection.append(name);
        // Shift toggles one object: the selection is emptied and then built again from the changed
        // list.
        editable_->selectObject(QString());
        for (const QString& n : selection) editable_->selectObject(n);
        // A Shift click that has just removed the object must not start moving the others.
        drag_ = editable_->selection().contains(name) ? Drag::Move : Drag::None;
    } else {
        // A plain click on an object already selected leaves the selection alone, so several
        // objects can be dragged together.
        if (alt || !editable_->selection().contains(name)) {
            editable_->selectObject(QString());
            editable_->selectObject(name);
        }
        drag_ = Drag::Move;
    }
    updateLabelRect(before);
    updateLabelRect(selectionBox());
    Q_EMIT selectionChanged();
}

void LabelView::mouseMoveEvent(QMouseEvent* event) {
    if (!editable_) {
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    if (drag_ == Drag::None) {
        // Show where a press would resize.
        static constexpr Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                     Qt::SizeBDiagCursor, Qt::SizeHorCursor};
        // Opposite handles share a cursor, hence the remainder: 1 and 5 are both vertical, 3 and 7
        // both horizontal.
        const int h = handleAt(at);
        viewport()->setCursor(columnMarkerAt(at) > 0 ? Qt::SizeHorCursor
                              : h >= 0               ? shapes[h % 4]
                                                     : Qt::ArrowCursor);
        return;
    }
    // The threshold counts only until the drag has begun: an offset of 2, 0 is still a click,
    // while 2, 1 starts the drag. After that, small moves count too, even back to the start.
    if (!dragged_ && (at - pressPoint_).manhattanLength() < kDragStartPixels) return;
    dragged_ = true;
    const QPoint label = labelPointAt(at);
    switch (drag_) {
        case Drag::Move: {
            // Moves are applied step by step, each relative to the last point handled.
            const QPoint delta = label - lastLabelPoint_;
            if (delta.isNull()) return;
            // Only the moved objects' old and new places are redrawn (with their marks).
            QRegion dirty;
            // Collects an object's box in viewport pixels. It runs once before the move and once
            // after, so both places are repainted.
            const auto mark = [&](const LabelObject& o) {
                dirty += mapFromScene(QRectF(objectRect(o)))
                             .boundingRect()
                             .adjusted(-kHandlePixels - 2, -kHandlePixels - 2, kHandlePixels + 2,
                                       kHandlePixels + 2);
            };
            for (const QString& name : editable_->selection())
                if (const LabelObject* o = editable_->object(name)) mark(*o);
            // The document changes first and the items then take their places from it, so they
            // show what moveSelection() really did. The drawings are not compared here; sync()
            // runs on release.
            moveSelection(*editable_, delta.x(), delta.y());
            lastLabelPoint_ = label;
            dragOffset_ += delta;
            for (const QString& name : editable_->selection())
                if (const LabelObject* o = editable_->object(name)) {
                    if (ObjectItem* item = items_.value(name)) item->setPos(o->x, o->y);
                    mark(*o);
                }
            viewport()->update(dirty);
            break;
        }
        case Drag::Resize: {
            const QRect before = selectionBox();
            const QPoint divisions = snap_ ? grid_ : QPoint();
            // Worked out from the box at the press and the whole mouse distance, not from the last
            // result, so snapping and rounding leave no drift. Without snapping, the divisions
            // passed are 0, 0.
            const QRect r = resizedRect(resizeStart_, handle_, label - labelPointAt(pressPoint_),
                                        editable_->pageWidth(), editable_->pageHeight(), divisions);
            const LabelObject* o = editable_->object(resized_);
            // Within one grid step the box often stays the same, and the document is then left
            // untouched.
            if (!o || objectRect(*o) == r) return;
            editable_->setObjectX(resized_, r.x());
            editable_->setObjectY(resized_, r.y());
            editable_->setObjectW(resized_, r.width());
            editable_->setObjectH(resized_, r.height());
            // A new size makes sameDrawing() fail, so the object is drawn again at every step of
            // the drag.
            sync();
            updateLabelRect(before.united(r));
            break;
        }
        case Drag::Band:
            band_->setGeometry(QRect(pressPoint_, at).normalized());
            break;
        case Drag::Column: {
            // The column's right edge follows the mouse; the columns after it move along.
            const LabelObject* t = editable_->object(resized_);
            if (!t) return;
            const int dx = label.x() - labelPointAt(pressPoint_).x();
            // A column can shrink to nothing but not below: from 600, a drag of -700 gives 0.
            int width = std::max(0, columnStartWidth_ + dx);
            if (snap_ && grid_.x() > 0) {
                // The right edge is snapped, not the width. With the left edge at 1000 and a width
                // of 430, an edge snapped to 1500 gives a width of 500.
                const int left = tableColumnRect(*editable_, resized_, column_).x();
                width = std::max(
                    0, snapToGridLine(left + width, editable_->pageWidth(), grid_.x()) - left);
            }
            const QRect column = tableColumnRect(*editable_, resized_, column_);
            if (column.width() == width) return;
            resizeTableColumn(*editable_, resized_, column_, column.x(), t->y, width);
            sync();
            break;
        }
        case Drag::None:
            break;
    }
}

void LabelView::mouseReleaseEvent(QMouseEvent* event) {
    if (!editable_) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    // The mode is cleared before any signal goes out, so a slot finds the view idle.
    const Drag drag = drag_;
    drag_ = Drag::None;
    if (event->button() != Qt::LeftButton) return;
    switch (drag) {
        case Drag::Move:
            // An object dragged away and back to its start has a total offset of zero and is not
            // reported as an edit.
            if (dragged_ && !dragOffset_.isNull()) {
                // Moving follows the mouse freely and snaps only on release; sync() then brings
                // the items to the snapped places.
                if (snap_) varnook::snapToGrid(*editable_, grid_.x(), grid_.y());
                sync();
                Q_EMIT objectsEdited(Edit::Move);
            }
            break;
        case Drag::Resize:
            // The document and items were already updated during the moves, so only the report is
            // left.
            if (dragged_) Q_EMIT objectsEdited(Edit::Resize);
            break;
        case Drag::Column:
            if (dragged_) Q_EMIT objectsEdited(Edit::ColumnWidth);
            break;
        case Drag::Band: {
            band_->hide();
            const QRect area =
                QRect(labelPointAt(pressPoint_), labelPointAt(event->position().toPoint()))
                    .normalized();
            // Only a band tiny in both directions counts as a click; one 300 twips wide and 1 high
            // still selects.
            if (area.width() < 2 && area.height() < 2) break;
            bool any = false;
            for (const LabelObject& o : editable_->objects()) {
                if (objectMeets(o, area)) {
                    // Adds to the selection, which the press emptied unless Shift was held.
                    editable_->selectObject(o.name);
                    any = true;
                }
            }
            viewport()->update();
            if (any) Q_EMIT selectionChanged();
            break;
        }
        case Drag::None:
            break;
    }
}

void LabelView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!editable_) {
        QGraphicsView::mouseDoubleClickEvent(event);
        return;
    }
    const QString name = objectAt(labelPointAt(event->position().toPoint()));
    if (!name.isEmpty()) Q_EMIT objectDoubleClicked(name);
}

void LabelView::keyPressEvent(QKeyEvent* event) {
    // During a drag, keys go to the base class, so the selection is neither deleted nor nudged
    // under the mouse.
    if (!editable_ || drag_ != Drag::None) {
        QGraphicsView::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        // Deleting is left to the receiver of the signal; the view changes nothing itself.
        if (editable_->selectedObjectCount() > 0) Q_EMIT deleteRequested();
        return;
    }
    // Arrows nudge the selection: a screen pixel's worth, or with Shift (or snapping) a grid step.
    QPoint direction;
    switch (event->key()) {
        case Qt::Key_Left:
            direction = {-1, 0};
            break;
        case Qt::Key_Right:
            direction = {1, 0};
            break;
        case Qt::Key_Up:
            direction = {0, -1};
            break;
        case Qt::Key_Down:
            direction = {0, 1};
            break;
        default:
            QGraphicsView::keyPressEvent(event);
            return;
    }
    if (editable_->selectedObjectCount() == 0) return;
    const bool byGrid =
        (snap_ || (event->modifiers() & Qt::ShiftModifier)) && grid_.x() > 0 && grid_.y() > 0;
    const double scale = transform().m11() > 0 ? transform().m11() : 1;
    // The twips of one screen pixel, at least 1: at 0.1 pixel per twip a nudge is 10.
    const int pixel = std::max(1, qRound(1 / scale));
    // The page divided by its number of divisions: 5000 twips in 30 parts gives a step of 167.
    const int stepX =
        byGrid ? std::max(1, qRound(double(editable_->pageWidth()) / grid_.x())) : pixel;
    const int stepY =
        byGrid ? std::max(1, qRound(double(editable_->pageHeight()) / grid_.y())) : pixel;
    moveSelection(*editable_, direction.x() * stepX, direction.y() * stepY);
    // The step is rounded, so repeated steps would wander off the grid lines; snapping after each
    // one puts the objects back.
    if (byGrid) varnook::snapToGrid(*editable_, grid_.x(), grid_.y());
    sync();
    Q_EMIT objectsEdited(Edit::Nudge);
}

void LabelView::dragEnterEvent(QDragEnterEvent* event) {
    if (editable_ && event->mimeData()->hasFormat(QLatin1String(kFieldMimeType)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void LabelView::dragMoveEvent(QDragMoveEvent* event) {
    if (editable_ && event->mimeData()->hasFormat(QLatin1String(kFieldMimeType)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void LabelView::dropEvent(QDropEvent* event) {
    if (!editable_ || !event->mimeData()->hasFormat(QLatin1String(kFieldMimeType))) {
        event->ignore();
        return;
    }
    const QString text = QString::fromUtf8(event->mimeData()->data(QLatin1String(kFieldMimeType)));
    // The data is a number, a tab and a text: "12", tab, "ABC" yields 12 and "ABC". No tab, or
    // nothing before it, refuses the drop, as does a number that cannot be read.
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    if (tab <= 0) {
        event->ignore();
        return;
    }
    bool ok = false;
    const int number = text.left(tab).toInt(&ok);
    if (!ok) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    Q_EMIT fieldDropped(labelPointAt(event->position().toPoint()), text.mid(tab + 1), number);
}

// Runs after the items are painted, in scene coordinates, with rect as the exposed part. The grid
// comes first, then the cut marks, then the selection on top.
void LabelView::drawForeground(QPainter* painter, const QRectF& rect) {
    if (!document_) return;
    const QRectF page(0, 0, document_->pageWidth(), document_->pageHeight());
    if (gridShown_ && grid_.x() > 0 && grid_.y() > 0) {
        // Dotted grid lines over the label, at the steps snapping uses.
        const QRectF visible = rect.intersected(page);
        if (!visible.isEmpty()) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, false);
            painter->setPen(QPen(QColor(120, 150, 200), 0, Qt::DotLine));
            // The same rounded step as the arrow keys use. The minimum of 1 also keeps the loops
            // below from standing still.
            const double stepX = std::max(1, qRound(double(document_->pageWidth()) / grid_.x()));
            const double stepY = std::max(1, qRound(double(document_->pageHeight()) / grid_.y()));
            // A step under three pixels would paint the label solid: skip such grids.
            if (stepX * transform().m11() >= 3 && stepY * transform().m22() >= 3) {
                // Starts one step in and stops before the far edge, so the label's own border gets
                // no grid line.
                for (double x = stepX; x < page.right(); x += stepX)
                    if (x >= visible.left() && x <= visible.right())
                        painter->drawLine(QPointF(x, visible.top()), QPointF(x, visible.bottom()));
                for (double y = stepY; y < page.bottom(); y += stepY)
                    if (y >= visible.top() && y <= visible.bottom())
                        painter->drawLine(QPointF(visible.left(), y), QPointF(visible.right(), y));
            }
            painter->restore();
        }
    }
    drawCutMarks(painter, mapFromScene(rect).boundingRect().adjusted(-2, -2, 2, 2));
    if (!editable_ || editable_->selection().isEmpty()) return;
    // Selection marks in screen pixels, whatever the zoom.
    painter->save();
    // From here on coordinates are viewport pixels, as mapFromScene() gives them.
    painter->resetTransform();
    painter->setRenderHint(QPainter::Antialiasing, false);
    const QRect exposed = mapFromScene(rect).boundingRect().adjusted(-2, -2, 2, 2);
    for (const QString& name : editable_->selection()) {
        const LabelObject* o = editable_->object(name);
        if (!o) continue;
        const QRect box = mapFromScene(QRectF(objectRect(*o))).boundingRect();
        // Boxes outside the exposed part are skipped, with a margin because marks reach past the
        // box.
        if (!box.adjusted(-kHandlePixels, -kHandlePixels, kHandlePixels, kHandlePixels)
                 .intersects(exposed))
            continue;
        painter->setPen(QPen(QColor(0, 90, 200), 1, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        // The outline lies one pixel outside: a box covering pixels 10 to 29 is framed at 9 and
        // 30.
        painter->drawRect(box.adjusted(-1, -1, 0, 0));
    }
    // The same condition as in handleAt() and columnMarkerAt(), so handles and markers appear just
    // where a press can grab them.
    if (editable_->selectedObjectCount() == 1) {
        if (const LabelObject* o = editable_->object(editable_->selection().first())) {
            painter->setPen(QPen(QColor(0, 60, 160), 1));
            painter->setBrush(Qt::white);
            for (int h = 0; h < 8; ++h) painter->drawRect(handleRect(objectRect(*o), h));
            if (o->kind == kKindTable || o->kind == kKindTable2) {
                // Column width markers: drag one to widen or narrow its column.
                painter->setBrush(QColor(0, 90, 200));
                const int columns = static_cast<int>(tableColumnWidths(*o).size());
                for (int c = 1; c <= columns; ++c) {
                    const QRect m = columnMarker(o->name, c);
                    // The triangle points up at the column's edge and fills the rectangle that
                    // columnMarkerAt() tests.
                    const QPoint tip(m.center().x(), m.top());
                    const QPolygon triangle({tip, m.bottomLeft(), m.bottomRight()});
                    painter->drawPolygon(triangle);
                }
            }
        }
    }
    painter->restore();
}

// Maps object names to tooltip texts; an equal table causes no repaint.
void LabelView::setCutMarks(const QHash<QString, QString>& tips) {
    if (tips == cutMarks_) return;
    cutMarks_ = tips;
    viewport()->update();
}

QHash<QString, QString> LabelView::marks() const {
    // Cut texts, and barcodes too small for the printer, marked alike.
    QHash<QString, QString> marks = cutMarks_;
    for (auto it = items_.cbegin(); it != items_.cend(); ++it) {
        const QString& small = it.value()->smallModules();
        if (small.isEmpty()) continue;
        // operator[] adds an empty entry for an object that had no mark, while an existing tip
        // gets the barcode's line below its own.
        QString& tip = marks[it.key()];
        tip = tip.isEmpty() ? small : tip + QLatin1Char('\n') + small;
    }
    return marks;
}

void LabelView::drawCutMarks(QPainter* painter, const QRect& exposed) {
    const QHash<QString, QString> marked = marks();
    if (marked.isEmpty()) return;
    // Over the objects' drawing, in screen pixels: a red outline and a red top-right corner.
    painter->save();
    painter->resetTransform();
    painter->setRenderHint(QPainter::Antialiasing, false);
    const QColor red(220, 30, 30);
    for (auto it = marked.cbegin(); it != marked.cend(); ++it) {
        const LabelObject* o = document_->object(it.key());
        // A mark may name an object that has since been deleted or renamed; it is passed over.
        if (!o) continue;
        const QRect box = mapFromScene(QRectF(objectRect(*o))).boundingRect();
        if (!box.adjusted(-2, -2, 2, 2).intersects(exposed)) continue;
        painter->setPen(QPen(red, 1));
        painter->setBrush(Qt::NoBrush);
        // drawRect() covers one pixel more than the width, so one is taken off to keep the outline
        // inside the box.
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        // The corner never exceeds the box: one 6 pixels wide and 40 high gets a corner of 6.
        const int corner = std::min({kCutCornerPixels, box.width(), box.height()});
        const QPoint tr(box.right(), box.top());
        painter->setPen(Qt::NoPen);
        painter->setBrush(red);
        painter->drawPolygon(QPolygon({tr, tr - QPoint(corner, 0), tr + QPoint(0, corner)}));
    }
    painter->restore();
}

QString LabelView::cutTipAt(const QPoint& viewportPoint) const {
    if (!document_) return {};
    const QHash<QString, QString> marked = marks();
    if (marked.isEmpty()) return {};
    // The topmost marked object whose box (or its outline just outside) holds the point.
    const auto& objects = document_->objects();
    // Walks the document backwards, because later objects lie on top. Unmarked objects are passed
    // over, so one lying above does not hide the tip of a marked object below.
    for (auto it = objects.crbegin(); it != objects.crend(); ++it) {
        const auto tip = marked.constFind(it->name);
        if (tip == marked.cend()) continue;
        const QRect box =
            mapFromScene(QRectF(objectRect(*it))).boundingRect().adjusted(-2, -2, 2, 2);
        if (box.contains(viewportPoint)) return *tip;
    }
    return {};
}

QString LabelView::noteAt(const QPoint& viewportPoint) const {
    if (!document_) return {};
    // What printing said of the topmost stand-in under the point.
    const auto& objects = document_->objects();
    for (auto it = objects.crbegin(); it != objects.crend(); ++it) {
        const ObjectItem* item = items_.value(it->name);
        // Attribute objects have no item, and objects without a note do not block one further
        // down.
        if (!item || item->note().isEmpty()) continue;
        if (mapFromScene(QRectF(objectRect(*it))).boundingRect().contains(viewportPoint))
            return item->note();
    }
    return {};
}

bool LabelView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        QString tip = cutTipAt(help->pos());
        if (tip.isEmpty()) tip = noteAt(help->pos());
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, viewport());
        }
        // Handled in either case, so QGraphicsView does not go on to show a tooltip of its own.
        return true;
    }
    return QGraphicsView::viewportEvent(event);
}

}  // namespace varnook
