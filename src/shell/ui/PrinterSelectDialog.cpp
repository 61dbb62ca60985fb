/*
 * Lets the user pick the label printer from the names AppState supplies. The constructor fills the
 * list and preselects the current printer; OK and a double-click both go through accept(), which
 * hands the chosen name to AppState and closes the dialog only if that succeeds.
 */
#include "shell/ui/PrinterSelectDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/AppState.h"

namespace varnook {

PrinterSelectDialog::PrinterSelectDialog(AppState& app, QWidget* parent) : QDialog(parent), app_(app) {
    setObjectName(QStringLiteral("PrtSel"));
    setWindowTitle(QStringLiteral("Printer Selection"));
    auto* frame = new QGroupBox(QStringLiteral("Select Printer for Labels"));
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("PrtLst"));
    list_->addItems(app_.printerNames());
    const auto current = list_->findItems(app_.labelPrinter(), Qt::MatchExactly);
    // A label printer that is no longer in the list falls back to the first row. With an empty
    // list row 0 doesn't exist, so there is no current item and OK is disabled below.
    list_->setCurrentRow(current.isEmpty() ? 0 : list_->row(current.front()));
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
    buttons->button(QDialogButtonBox::Ok)->setEnabled(list_->count() > 0);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &PrinterSelectDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The first press of a double-click already makes the row current, so accept() can read
    // currentItem() here as well.
    connect(list_, &QListWidget::itemDoubleClicked, this, &PrinterSelectDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(buttons);
    resize(360, 280);
}

void PrinterSelectDialog::accept() {
    if (!list_->currentItem()) return;
    if (!app_.setLabelPrinterAndSave(list_->currentItem()->text())) return;  // the message said why
    QDialog::accept();
}

}  // namespace varnook
