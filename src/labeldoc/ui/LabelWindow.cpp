/*
 * Hosts one label: the window owns the document and its undo history, while the canvas edits that
 * document through a pointer. Closing is decided by the designer, which may save the label first
 * and is told once the close is accepted.
 */
#include "labeldoc/ui/LabelWindow.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QVBoxLayout>

#include "base/Paths.h"
#include "labeldoc/ui/LayoutDesigner.h"
#include "labeldoc/ui/RecordSelector.h"
#include "ui/LabelView.h"

namespace varnook {

LabelWindow::LabelWindow(LayoutDesigner& designer, LabelDocument document, const QString& path,
                         int number, QWidget* parent)
    : QWidget(parent),
      designer_(designer),
      document_(std::move(document)),
      path_(path),
      number_(number) {
    setObjectName(QStringLiteral("Label"));
    view_ = new LabelView(this);
    view_->setObjectName(QStringLiteral("ViewPro1"));
    // The canvas keeps working on this member, so the document must stay in place for the window's
    // lifetime.
    view_->setEditableDocument(&document_);
    if (!path_.isEmpty()) view_->setPictureFolder(folderOf(path_));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new RecordSelector(*view_, this));
    layout->addWidget(view_);
    setWindowTitle(caption());
}

void LabelWindow::setPath(const QString& path) {
    path_ = path;
    // Relative picture paths lie beside the label, where printing looks for them.
    if (!path_.isEmpty()) view_->setPictureFolder(folderOf(path_));
    setWindowTitle(caption());
}

QString LabelWindow::caption() const {
    if (path_.isEmpty()) return QStringLiteral("Untitled") + QString::number(number_);
    return QFileInfo(path_).fileName();
}

void LabelWindow::documentChanged() {
    view_->sync();
}

void LabelWindow::closeEvent(QCloseEvent* event) {
    // A refusal leaves the window open, and with it the designer when that is what is closing.
    if (!designer_.mayCloseLabel(this)) {
        event->ignore();
        return;
    }
    event->accept();
    // Called only after acceptance, because it takes the window off the designer's list.
    designer_.labelClosed(this);
}

}  // namespace varnook
