/*
 * Shows a label document as a scene measured in twips, with one page item at the back and one item
 * per visible object. refresh() throws the items away and builds them again from document_, which
 * the view only points to, so the document must still exist whenever refresh() runs. applyZoom()
 * then turns either the zoom percentage or the fit setting into the view's transform. Changing the
 * document alone redraws nothing until refresh() is called.
 */
#include "labeldoc/ui/LabelView.h"

#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>

#include "base/TwipsFont.h"
#include "labeldoc/LabelObjectPainter.h"

namespace varnook {

namespace {

constexpr int kObjectNameKey = 0;
constexpr double kPageMargin = 240;  // twips of grey around the label

/// The label: white, with a thin border and a soft shadow.
class PageItem : public QGraphicsItem {
public:
    // Objects start at z 0, so -1 keeps the page beneath the first of them.
    explicit PageItem(QSizeF size) : size_(size) { setZValue(-1); }
    QRectF boundingRect() const override {
        // The shadow lies 40 twips right and down, so the 60 twips there still cover it.
        return QRectF(QPointF(0, 0), size_).adjusted(-20, -20, 60, 60);
    }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        const QRectF page(QPointF(0, 0), size_);
        p->fillRect(page.translated(40, 40), QColor(0, 0, 0, 60));
        p->fillRect(page, Qt::white);
        // A pen of width 0 stays one pixel wide at any zoom.
        p->setPen(QPen(QColor(150, 150, 150), 0));
        p->drawRect(page);
    }

private:
    QSizeF size_;
};

/// One object, positioned at its X, Y so that moving the item moves the object.
class ObjectItem : public QGraphicsItem {
public:
    ObjectItem(const LabelObject& object, const QString& pictureFolder)
        : object_(object), folder_(pictureFolder) {
        setPos(object.x, object.y);
        setData(kObjectNameKey, object.name);
        if (object.kind == kKindPicture) setCacheMode(DeviceCoordinateCache);
        // normalized() keeps the rectangle valid when a width or height is negative.
        bounds_ = QRectF(0, 0, object.width, object.height).normalized();
        if (object.kind == kKindText) {
            // Text may run past its box: include what it really covers.
            const TextStyle style = textStyleOf(object.attributes);
            const QFontMetricsF metrics(twipsFont(style));
            const QRectF text = metrics.boundingRect(QRectF(0, 0, object.width, object.height),
                                                     Qt::AlignLeft | Qt::AlignTop, object.data);
            // The shift follows the alignment: text 1400 wide in a box 1000 wide moves by -400
            // when align is 2, by -200 when it is 1.
            bounds_ = bounds_.united(text.translated(style.align == 2 ? object.width - text.width()
                                                     : style.align == 1 ? (object.width - text.width()) / 2
                                                                        : 0,
                                                     0));
        }
        bounds_.adjust(-40, -40, 40, 40);  // pens are centred on the outline
    }
    QRectF boundingRect() const override { return bounds_; }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        // paintDesignObject draws at the object's own X, Y, which setPos has applied already;
        // without this the offset would count twice.
        p->translate(-object_.x, -object_.y);
        paintDesignObject(*p, object_, folder_);
    }

private:
    LabelObject object_;
    QString folder_;
    QRectF bounds_;
};

}  // namespace

LabelView::LabelView(QWidget* parent) : QGraphicsView(parent), scene_(new QGraphicsScene(this)) {
    setScene(scene_);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                   QPainter::SmoothPixmapTransform);
    setBackgroundBrush(QColor(128, 128, 128));
    setAlignment(Qt::AlignCenter);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setFrameShape(QFrame::StyledPanel);
}

void LabelView::setDocument(const LabelDocument* document) {
    document_ = document;
    refresh();
}

void LabelView::setPictureFolder(const QString& folder) {
    pictureFolder_ = folder;
    refresh();
}

void LabelView::refresh() {
    // clear() deletes the items, so page_ must not keep its old address.
    scene_->clear();
    page_ = nullptr;
    if (!document_) return;
    // A page size of zero or less becomes 1, so the scene never has an empty page.
    const QSizeF size(std::max(document_->pageWidth(), 1), std::max(document_->pageHeight(), 1));
    page_ = new PageItem(size);
    scene_->addItem(page_);
    double z = 0;
    for (const LabelObject& object : document_->objects()) {
        if (object.kind == kKindAttributes) continue;
        auto* item = new ObjectItem(object, pictureFolder_);
        // Later objects get a higher z and cover earlier ones.
        item->setZValue(z++);
        scene_->addItem(item);
    }
    scene_->setSceneRect(QRectF(QPointF(0, 0), size).adjusted(-kPageMargin, -kPageMargin,
                                                              kPageMargin, kPageMargin));
    applyZoom();
}

QGraphicsItem* LabelView::itemFor(const QString& objectName) const {
    for (QGraphicsItem* item : scene_->items())
        if (item->data(kObjectNameKey).toString() == objectName) return item;
    return nullptr;
}

void LabelView::setZoom(double percent) {
    zoom_ = std::clamp(percent, 5.0, 2000.0);
    fit_ = false;
    applyZoom();
}

void LabelView::setFitToView(bool fit) {
    fit_ = fit;
    applyZoom();
}

void LabelView::applyZoom() {
    if (fit_) {
        if (!scene_->sceneRect().isEmpty()) fitInView(scene_->sceneRect(), Qt::KeepAspectRatio);
        const double dpi = screenDpi(screen());
        // Reads the percentage back from the fitted transform, so zoom() reports what is shown.
        zoom_ = transform().m11() * kTwipsPerInch / dpi * 100.0;
        return;
    }
    const double dpi = screenDpi(screen());
    // At 96 dpi and 100 percent, 96 / 1440 gives about 0.067 pixels per twip.
    const double scale = zoom_ / 100.0 * dpi / kTwipsPerInch;
    setTransform(QTransform::fromScale(scale, scale));
    centerOn(scene_->sceneRect().center());
}

void LabelView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    if (fit_) applyZoom();
}

}  // namespace varnook
