#include "shell/ui/ManualWindow.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextList>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace varnook {

QString ManualWindow::manualText() {
    QFile file(QStringLiteral(":/docs/manual.md"));
    // A resource that can't be opened gives an empty string, so the window is still built, with a
    // blank page and loaded_ false.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

ManualWindow::ManualWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Manual"));
    setWindowTitle(QStringLiteral("Tallimo Manual"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    text_ = new QTextBrowser;
    text_->setObjectName(QStringLiteral("ManualText"));
    text_->setOpenExternalLinks(true);
    text_->setSearchPaths({QStringLiteral(":/docs")});  // the manual's pictures travel with it
    const QString manual = manualText();
    loaded_ = !manual.isEmpty();
    // The manual is plain Markdown: a "<Name>" in its text must show as written, where Qt's
    // reader would take it for an HTML tag that is never closed and drop all the text after it.
    text_->document()->setMarkdown(
        manual, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                QTextDocument::MarkdownNoHTML));
    findPictures();
    text_->viewport()->installEventFilter(this);
    // The viewport narrows without a resize event when the scroll bar first shows; the layout
    // then changes the document's size.
    connect(text_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
            this, &ManualWindow::fitPictures, Qt::QueuedConnection);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect area = s ? s->availableGeometry() : QRect(0, 0, 1280, 800);
    resize(std::min(900, area.width() * 3 / 4), area.height() * 4 / 5);
}

void ManualWindow::findPictures() {
    QTextDocument* doc = text_->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat()) continue;
            const QString name = format.toImageFormat().name();
            const QImage image = QImage::fromData(
                text_->loadResource(QTextDocument::ImageResource, QUrl(name)).toByteArray());
            if (image.isNull()) continue;  // Qt shows its own missing-file mark
            const int level =
                b.textList() ? b.textList()->format().indent() : b.blockFormat().indent();
            const qreal indent = level * doc->indentWidth() + b.blockFormat().leftMargin() +
                                 b.blockFormat().rightMargin();
            auto same = std::find_if(pictures_.begin(), pictures_.end(),
                                     [&](const Picture& p) { return p.name == name; });
            if (same == pictures_.end())
                pictures_.append({name, image, indent});
            else  // one resource per name: fit the narrowest place it shows in
                same->indent = std::max(same->indent, indent);
        }
    }
}

bool ManualWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text_->viewport() && event->type() == QEvent::Resize) fitPictures();
    return QDialog::eventFilter(watched, event);
}

// A picture wider than the window is shown smoothly scaled to its width, so the manual reads
// without scrolling sideways; a wider window shows it larger, up to its own size.
void ManualWindow::fitPictures() {
    const int width = text_->viewport()->width();
    if (width == fittedWidth_ || pictures_.isEmpty()) return;
    fittedWidth_ = width;
    QTextDocument* doc = text_->document();
    const qreal room = width - 2 * doc->documentMargin();
    for (const Picture& p : pictures_) {
        const int fits = std::max(1, int(room - p.indent));
        const QImage shown = p.image.width() <= fits
                                 ? p.image
                                 : p.image.scaledToWidth(fits, Qt::SmoothTransformation);
        doc->addResource(QTextDocument::ImageResource, QUrl(p.name), QPixmap::fromImage(shown));
    }
    doc->markContentsDirty(0, doc->characterCount());
}

}  // namespace varnook
