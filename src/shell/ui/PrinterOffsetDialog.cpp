/*
 * Edits one printer's offset, shown in inches and stored in twips, 1440 to the inch. The
 * constructor fills the two boxes from the settings, and offset() turns what they hold back into
 * twips for both the calibration print and accept(). A trial page therefore uses the values typed
 * now, while the settings change only on OK. Cancel goes straight to QDialog::reject, so the
 * stored offset stays as it was.
 */
#include "shell/ui/PrinterOffsetDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "printing/CalibrationPage.h"
#include "printing/PrintJob.h"
#include "printing/printer/PrinterOutput.h"
#include "printing/ui/PrintReportDialog.h"
#include "shell/AppState.h"
#include "surface/PageDocument.h"

namespace varnook {

namespace {

QDoubleSpinBox* inchBox(const char* name, int twips) {
    auto* box = new QDoubleSpinBox;
    box->setObjectName(QString::fromLatin1(name));
    const double most = Settings::kMaxPrinterOffset / 1440.0;
    box->setRange(-most, most);
    box->setDecimals(3);
    box->setSingleStep(0.01);
    box->setSuffix(QStringLiteral(" in"));
    // The range and decimals are set first because the box clamps and rounds a value as it is set.
    // Under the default range a negative offset would become 0, and under the default two decimals
    // 100 twips (0.0694 in) would show as 0.07 instead of 0.069.
    box->setValue(twips / 1440.0);
    return box;
}

}  // namespace

PrinterOffsetDialog::PrinterOffsetDialog(AppState& app, QString printer, QWidget* parent)
    : QDialog(parent), app_(app), printer_(std::move(printer)) {
    setObjectName(QStringLiteral("PrtOffset"));
    setWindowTitle(QStringLiteral("Printer Offset"));
    const QPoint stored = app_.settings().printerOffset(printer_);
    auto* intro =
        new QLabel(tr("Every label printed on %1 moves by this much: X to the right, Y down "
                      "(negative: left, up).")
                       .arg(printer_));
    intro->setWordWrap(true);
    x_ = inchBox("OffsetX", stored.x());
    y_ = inchBox("OffsetY", stored.y());
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("X"), x_);
    form->addRow(QStringLiteral("Y"), y_);
    auto* calibrate = new QPushButton(QStringLiteral("Print calibration page"));
    calibrate->setObjectName(QStringLiteral("PrintCalibration"));
    calibrate->setToolTip(
        tr("A ruler page with a cross 1 inch right and 1 inch down from the paper's corner, "
           "printed with the offset above: measure where the cross landed and correct."));
    connect(calibrate, &QPushButton::clicked, this, &PrinterOffsetDialog::printCalibrationPage);
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("CalibrationStatus"));
    status_->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &PrinterOffsetDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(calibrate, 0, Qt::AlignLeft);
    layout->addWidget(status_);
    layout->addStretch();
    layout->addWidget(buttons);
    resize(380, 240);
}

QPoint PrinterOffsetDialog::offset() const {
    // Rounded to the nearest twip, since a plain cast would cut toward zero: 0.07 in is 100.8
    // twips and gives 101, not 100.
    return {int(std::lround(x_->value() * 1440.0)), int(std::lround(y_->value() * 1440.0))};
}

bool PrinterOffsetDialog::printCalibrationPage() {
    PrintTarget target{printer_, {}};
    // Only the PDF target needs a file name; for another printer the page is drawn and sent at
    // once.
    if (target.isPdfFile()) {
        const QString suggested = QDir::home().filePath(QStringLiteral("calibration.pdf"));
        target.pdfPath =
            pdfFileChooser_ ? pdfFileChooser_(suggested) : askPdfFileName(this, suggested);
        // Without a path there is nothing to write to, so the attempt ends here with the status
        // text unchanged.
        if (target.pdfPath.isEmpty()) return false;
        // Never over one of the label's own files.
        if (const QString refusal = app_.outputRefusal(target.pdfPath, app_.printJobInput());
            !refusal.isEmpty()) {
            status_->setText(refusal);
            return false;
        }
    }
    // The label's sheet, so the page is fed as its labels are.
    const QSizeF paper = sheetSize(app_.labelSettings().page);
    PageDocument page(paper);
    // The typed offset is passed in, because the settings keep the old one until accept() runs.
    drawCalibrationPage(page, paper, offset(), printer_);
    const QString error =
        printDocument(page, target, 0, -1, QStringLiteral("Tallimo calibration page"));
    // An empty error text means success, for the message here and for the return value below.
    status_->setText(error.isEmpty() ? printSummary(1, target)
                                     : QStringLiteral("Print Error: ") + error);
    return error.isEmpty();
}

void PrinterOffsetDialog::accept() {
    // Stored under the printer's name, the same key the constructor reads, so other printers'
    // offsets are not touched.
    app_.settings().setPrinterOffset(printer_, offset());
    QDialog::accept();
}

}  // namespace varnook
