/*
 * Builds the closing report of a print job and the texts that go with it. The dialog only displays
 * what it is given: a summary line and an error list, laid out once in the constructor.
 * printSummary composes such a line from a page count, a target and an error count, and
 * askPdfFileName runs a save dialog and returns the chosen path. The two functions keep nothing
 * between calls.
 */
#include "printing/ui/PrintReportDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace varnook {

PrintReportDialog::PrintReportDialog(const QString& title, const QString& summary,
                                     const QStringList& errors, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("PrintReport"));
    setWindowTitle(title);
    auto* text = new QLabel(summary);
    text->setObjectName(QStringLiteral("Summary"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    list_ = new QPlainTextEdit;
    list_->setObjectName(QStringLiteral("ErrorList"));
    list_->setReadOnly(true);
    list_->setLineWrapMode(QPlainTextEdit::NoWrap);
    list_->setPlainText(errors.join(QLatin1Char('\n')));
    // Without errors the list stays hidden and no Copy List button is added, but list_ still
    // exists, so list() is valid either way.
    list_->setVisible(!errors.isEmpty());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
    if (!errors.isEmpty()) {
        QPushButton* copy = buttons->addButton(tr("Copy List"), QDialogButtonBox::ActionRole);
        copy->setObjectName(QStringLiteral("CopyList"));
        connect(copy, &QPushButton::clicked, this,
                [this] { QApplication::clipboard()->setText(list_->toPlainText()); });
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    // The stretch factor of 1 gives spare height to the list; the summary and buttons keep their
    // own.
    layout->addWidget(list_, 1);
    layout->addWidget(buttons);
    // However long the list, the window fits the screen and its OK stays in view.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    // Two thirds of the usable screen area: 1920 x 1040 gives 1280 x 693. With no screen known,
    // 800 x 600 is the limit.
    const QSize room = s ? s->availableGeometry().size() * 2 / 3 : QSize(800, 600);
    // boundedTo takes the smaller value for width and height separately, so a limit of 533 x 400
    // cuts 640 x 420 to 533 x 400.
    resize(errors.isEmpty() ? sizeHint().boundedTo(room) : QSize(640, 420).boundedTo(room));
}

QString printSummary(int pages, const PrintTarget& target, int errors) {
    // Singular wording is used for exactly 1, so 0 gives "0 pages"; an error count of 0 adds
    // nothing to the line.
    QString text = pages == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(pages);
    text += (target.isPdfFile() ? QStringLiteral(" written to ") : QStringLiteral(" sent to ")) +
            target.name();
    if (errors > 0)
        text +=
            errors == 1 ? QStringLiteral(", 1 error") : QStringLiteral(", %1 errors").arg(errors);
    return text;
}

QString askPdfFileName(QWidget* parent, const QString& suggested) {
    QFileDialog dialog(parent, QObject::tr("Print to PDF file"), suggested,
                       QObject::tr("PDF files (*.pdf *.PDF)"));
    dialog.setObjectName(QStringLiteral("PdfFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));  // added before the replace question is asked
    dialog.selectFile(suggested);
    // exec blocks until the dialog closes. Cancel and an empty selection both return an empty
    // string, so callers need one test only.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

}  // namespace varnook
