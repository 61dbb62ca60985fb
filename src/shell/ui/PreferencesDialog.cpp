/*
 * Fills a form from a Preferences value and reads the form back into a new one. The widgets hold
 * the user's edits until OK, which writes them to the settings and then gives the application the
 * copy read back from there. Cancel refills the form from the settings instead. The constructor
 * starts from the application's current preferences, and each show takes the two zoom limits
 * afresh from the settings.
 */
#include "shell/ui/PreferencesDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/Numbers.h"
#include "shell/AppState.h"
#include "ui/NamedWidget.h"

namespace varnook {

namespace {

// The field has no parent yet; the layout it is added to gives it one. QLineEdit does not own its
// validator, so the caller must parent that to something that outlives the field.
QLineEdit* numberField(const char* name, QValidator* validator) {
    auto* field = new QLineEdit;
    field->setObjectName(QLatin1String(name));
    field->setValidator(validator);
    field->setMaximumWidth(90);
    field->setAlignment(Qt::AlignRight);
    return field;
}

}  // namespace

PreferencesDialog::PreferencesDialog(AppState& app, QWidget* parent) : QDialog(parent), app_(app) {
    setObjectName(QStringLiteral("Prefs"));
    setWindowTitle(QStringLiteral("Preferences"));

    // One validator serves all five decimal fields. The C locale fixes the point as decimal
    // separator, so 1.5 can be typed whatever the system's language.
    auto* real = new QDoubleValidator(this);
    real->setLocale(QLocale::c());
    // The range limits typing only: text put in by showValues() is not checked against it.
    holeSize_ = numberField("HoleSize", new QIntValidator(0, 9999, this));
    drillFill_ = namedWidget<QCheckBox>("DrillFill", QStringLiteral("     as Hollow Circle"));
    header_ = namedWidget<QCheckBox>("Header", QStringLiteral("  Print Page Header"));
    supErr_ = namedWidget<QCheckBox>("SupErr", QStringLiteral(" Suppress F6 Errors"));
    ecl_ = numberField("ECL2d", new QIntValidator(0, 400, this));
    pdfDpi_ = numberField("PDFDPI", real);
    pdfScale_ = numberField("PDFScale", real);
    pdfPixShv_ = numberField("PDFPixShv", real);
    verifyBarcodes_ =
        namedWidget<QCheckBox>("VerifyBarcodes", QStringLiteral("Read every barcode back"));
    verifyBarcodes_->setToolTip(
        QStringLiteral("Every barcode printed is read back at the printer's resolution; "
                       "one that does not read as it carries is named in the error list."));
    maxZoom_ = numberField("MaxZoom", real);
    minZoom_ = numberField("MinZoom", real);

    auto* drills = new QGroupBox(tr("Drill Holes"));
    auto* drillsLayout = new QFormLayout(drills);
    drillsLayout->addRow(QStringLiteral("Size"), holeSize_);
    drillsLayout->addRow(drillFill_);

    auto* cups = new QGroupBox(QStringLiteral("Cups"));
    cups->setObjectName(QStringLiteral("OptCup"));
    // The button ids are the stored cupMode values: 0 As Prg, 1 Inch, 2 MM. Reordering the
    // captions would change what a saved number means.
    cup_ = new QButtonGroup(this);
    auto* cupsLayout = new QVBoxLayout(cups);
    const QString cupCaptions[] = {QStringLiteral("As Prg"), QStringLiteral("Inch"),
                                   QStringLiteral("MM")};
    for (int i = 0; i < 3; ++i) {
        auto* option = new QRadioButton(cupCaptions[i]);
        option->setObjectName(QStringLiteral("OptCup%1").arg(i));
        cup_->addButton(option, i);
        cupsLayout->addWidget(option);
    }

    auto* printing = new QGroupBox(tr("Printing"));
    auto* printingLayout = new QVBoxLayout(printing);
    printingLayout->addWidget(header_);
    printingLayout->addWidget(supErr_);

    auto* barcodes = new QGroupBox(tr("Barcodes"));
    auto* barcodesLayout = new QFormLayout(barcodes);
    barcodesLayout->addRow(QStringLiteral("Error Correction"), ecl_);
    barcodesLayout->addRow(QStringLiteral("DPI Factor"), pdfDpi_);
    barcodesLayout->addRow(QStringLiteral("Scale Factor"), pdfScale_);
    barcodesLayout->addRow(QStringLiteral("Pixel Shave"), pdfPixShv_);
    barcodesLayout->addRow(verifyBarcodes_);

    auto* preview = new QGroupBox(tr("Print Preview"));
    auto* previewLayout = new QFormLayout(preview);
    previewLayout->addRow(QStringLiteral("Max Zoom"), maxZoom_);
    previewLayout->addRow(QStringLiteral("Min Zoom"), minZoom_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &PreferencesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PreferencesDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(drills, 0, 0);
    grid->addWidget(cups, 0, 1);
    grid->addWidget(printing, 1, 0);
    grid->addWidget(preview, 1, 1);
    grid->addWidget(barcodes, 2, 0, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    // Must stay after all widgets are made, since showValues() writes to each of them.
    showValues(app_.preferences());
}

void PreferencesDialog::showValues(const Preferences& p) {
    holeSize_->setText(p.drillSize);
    drillFill_->setChecked(p.drillFill);
    header_->setChecked(p.header);
    supErr_->setChecked(p.suppressErrors);
    ecl_->setText(p.ecl);
    pdfDpi_->setText(p.pdfDpi);
    pdfScale_->setText(p.pdfScale);
    pdfPixShv_->setText(p.pdfPixShave);
    verifyBarcodes_->setChecked(p.verifyBarcodes);
    // An id outside 0 to 2 finds no button and leaves the choice as it was. With a cupMode of 5 in
    // a new dialog nothing is checked, and values() then returns 2.
    if (QAbstractButton* b = cup_->button(p.cupMode)) b->setChecked(true);
    maxZoom_->setText(plainNumberText(p.maxZoom));
    minZoom_->setText(plainNumberText(p.minZoom));
}

// Starts from a default Preferences, so a setting added to that type needs a line here and in
// showValues(); otherwise OK would store its default.
Preferences PreferencesDialog::values() const {
    Preferences p;
    p.drillSize = holeSize_->text();
    p.drillFill = drillFill_->isChecked();
    p.header = header_->isChecked();
    p.suppressErrors = supErr_->isChecked();
    p.ecl = ecl_->text();
    p.pdfDpi = pdfDpi_->text();
    p.pdfScale = pdfScale_->text();
    p.pdfPixShave = pdfPixShv_->text();
    p.verifyBarcodes = verifyBarcodes_->isChecked();
    // checkedId() is -1 when no option is checked; MM is taken then.
    p.cupMode = cup_->checkedId() >= 0 ? cup_->checkedId() : 2;
    p.maxZoom = leadingNumber(maxZoom_->text());
    p.minZoom = leadingNumber(minZoom_->text());
    return p;
}

void PreferencesDialog::loadFromFile() {
    showValues(app_.settings().preferences());
}

// Only the zoom limits are renewed, so one changed in the settings since the last fill is seen;
// the other fields keep their contents.
void PreferencesDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    maxZoom_->setText(plainNumberText(app_.settings().maxZoom()));
    minZoom_->setText(plainNumberText(app_.settings().minZoom()));
}

// The order matters: reading the settings before storing would hand the application the old
// values. The dialog closes last, when both are up to date.
void PreferencesDialog::accept() {
    const Preferences p = values();
    app_.settings().setPreferences(p);
    app_.setPreferences(app_.settings().preferences());  // as the program reads them back
    QDialog::accept();
}

// Escape and the window's close button end here too. The dialog object may be shown again, so
// dropped edits are replaced by the stored values.
void PreferencesDialog::reject() {
    QDialog::reject();
    loadFromFile();
}

}  // namespace varnook
