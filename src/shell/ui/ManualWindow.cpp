#include "shell/ui/ManualWindow.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace varnook {

QString ManualWindow::manualText() {
    QFile file(QStringLiteral(":/docs/manual.md"));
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
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect area = s ? s->availableGeometry() : QRect(0, 0, 1280, 800);
    resize(std::min(900, area.width() * 3 / 4), area.height() * 4 / 5);
}

}  // namespace varnook
