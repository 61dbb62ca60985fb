/*
 * Lists the program's printers with the label's own one selected, and hands the chosen name to
 * AppState on OK or a double click. The current row decides what both handlers act on, and without
 * one they do nothing. Offsets are stored by the offset window's own OK, so cancelling this dialog
 * afterwards does not undo them.
 */
#include "shell/ui/PrinterSelectDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/AppState.h"
#include "shell/ui/PrinterOffsetDialog.h"

namespace varnook {

PrinterSelectDialog::PrinterSelectDialog(AppState& app, QWidget* parent)
    : QDialog(parent), app_(app) {
    setObjectName(QStringLiteral("PrtSel"));
    setWindowTitle(QStringLiteral("Printer Selection"));
    auto* frame = new QGroupBox(QStringLiteral("Select Printer for Labels"));
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("PrtLst"));
    list_->addItems(app_.printerNames());
    const auto current = list_->findItems(app_.labelPrinter(), Qt::MatchExactly);
    // A label printer that is not in the list falls back to the first row; with an empty list
    // there is still no current item.
    list_->setCurrentRow(current.isEmpty() ? 0 : list_->row(current.front()));
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(list_);
    // The chosen printer's offset, for a printer whose paper origin is off.
    offsets_ = new QPushButton(QStringLiteral("Offsets..."));
    offsets_->setObjectName(QStringLiteral("PrtOffsets"));
    // The signal below is connected after the first selection was made, so the button's starting
    // state has to be set here.
    offsets_->setEnabled(list_->currentItem() != nullptr);
    connect(offsets_, &QPushButton::clicked, this, &PrinterSelectDialog::editOffsets);
    connect(list_, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* item) { offsets_->setEnabled(item != nullptr); });
    frameLayout->addWidget(offsets_, 0, Qt::AlignRight);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
    buttons->button(QDialogButtonBox::Ok)->setEnabled(list_->count() > 0);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &PrinterSelectDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &PrinterSelectDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(buttons);
    resize(360, 280);
}

void PrinterSelectDialog::editOffsets() {
    if (!list_->currentItem()) return;
    // The dialog lives on the stack, so a hook must not keep the reference after it returns.
    PrinterOffsetDialog dialog(app_, list_->currentItem()->text(), this);
    if (offsetDialogHook_)
        offsetDialogHook_(dialog);
    else
        dialog.exec();
}

void PrinterSelectDialog::accept() {
    if (!list_->currentItem()) return;
    // When this fails the dialog stays open and another printer can be picked.
    if (!app_.setLabelPrinterAndSave(list_->currentItem()->text())) return;  // the message said why
    QDialog::accept();
}

}  // namespace varnook
