/*
 * Lets the user edit a MachineFieldSetup in a window with three tabs. The widgets are the only
 * state: showValues copies a setup into them, values builds a new one from them, and OK and Cancel
 * merely close the dialog with a result, so the edits take effect only if the caller reads values.
 * The codes_ and boxes_ arrays are indexed by machine field entry, and zone places their widgets
 * on the tabs. Tab positions matter, since the bulk buttons choose their boxes by tab index.
 */
#include "cnc/ui/MachineFieldsDialog.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/NamedWidget.h"

namespace varnook {

namespace {

/// Entries whose enable boxes each tab's Set All and Clear All touch.
const int kTab0Boxes[] = {SFS, SFA, SFT, SFR};
// An entry listed here or above must have an enable box, because setAllOnTab uses the pointer
// without a null check. SFN and SFM have none, so they must stay out of both tables.
const int kTab1Boxes[] = {BFN, BFM, FFN, FFM, BFS, BFA, BFT, BFR, FFS, FFA, FFT, FFR};

}  // namespace

MachineFieldsDialog::MachineFieldsDialog(const MachineFieldSetup& setup, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("MacFlds"));
    setWindowTitle(QStringLiteral("Machine Fields Setup"));
    // The editors and boxes are made before any tab, because zone takes them from the arrays. They
    // start without a parent; adding them to a group box's layout gives them one, which then
    // deletes them.
    for (int i = 0; i < kMachineFieldCount; ++i) {
        auto* code = new QLineEdit;
        code->setObjectName(machineFieldName(i));
        code->setMaxLength(machineFieldMaxLength(i));
        code->setMaximumWidth(machineFieldMaxLength(i) == 5 ? 70 : 50);
        code->setAlignment(Qt::AlignCenter);
        codes_[static_cast<size_t>(i)] = code;
        // For these two entries boxes_ keeps its initial null, which zone, showValues and values
        // test for.
        if (i != SFN && i != SFM) {
            auto* box = new QCheckBox;
            box->setObjectName(machineFieldName(i) + QStringLiteral("cb"));
            box->setToolTip(tr("Use this zone"));
            boxes_[static_cast<size_t>(i)] = box;
        }
    }

    auto* standard = new QWidget;
    auto* standardLayout = new QVBoxLayout(standard);
    standardLayout->addWidget(zone(tr("Whole length"), {SFN}, {SFM}));
    auto* halves = new QHBoxLayout;
    halves->addWidget(zone(tr("Left half"), {SFS, SFA}, {}));
    halves->addWidget(zone(tr("Right half"), {SFT, SFR}, {}));
    standardLayout->addLayout(halves);

    auto* frontBack = new QWidget;
    auto* frontBackLayout = new QVBoxLayout(frontBack);
    frontBackLayout->addWidget(zone(tr("Back field, whole length"), {BFN}, {BFM}));
    frontBackLayout->addWidget(zone(tr("Front field, whole length"), {FFN}, {FFM}));
    auto* backRow = new QHBoxLayout;
    backRow->addWidget(zone(tr("Back left"), {BFS, BFA}, {}));
    backRow->addWidget(zone(tr("Back right"), {BFT, BFR}, {}));
    auto* frontRow = new QHBoxLayout;
    frontRow->addWidget(zone(tr("Front left"), {FFS, FFA}, {}));
    frontRow->addWidget(zone(tr("Front right"), {FFT, FFR}, {}));
    frontBackLayout->addLayout(backRow);
    frontBackLayout->addLayout(frontRow);

    auto* limits = new QWidget;
    auto* limitsLayout = new QFormLayout(limits);
    auto* real = new QDoubleValidator(0, 100000, 3, this);
    real->setLocale(QLocale::c());
    halfX_ = new QLineEdit;
    halfX_->setObjectName(QStringLiteral("HlfLimX"));
    halfY_ = new QLineEdit;
    halfY_->setObjectName(QStringLiteral("HlfLimY"));
    limitsLayout->addRow(tr("Length of a half field (mm)"), halfX_);
    limitsLayout->addRow(tr("Width of a field row (mm)"), halfY_);
    auto* note =
        new QLabel(tr("A part narrower than the row width and shorter than the half length "
                      "fits a half field. Parts given in inches are compared in inches."));
    note->setWordWrap(true);
    limitsLayout->addRow(note);

    // The order of the addTab calls fixes the indexes used elsewhere: 0 and 1 choose a table in
    // setAllOnTab, and 2 is the tab without enable boxes, where the bulk buttons are hidden.
    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("MFTab"));
    tabs_->addTab(standard, QStringLiteral("Standard Fields"));
    tabs_->addTab(frontBack, QStringLiteral("Front and Back"));
    tabs_->addTab(limits, QStringLiteral("Field Limits"));

    setAll_ = namedWidget<QPushButton>("BtnSA", QStringLiteral("Set All"));
    clearAll_ = namedWidget<QPushButton>("BtnCA", QStringLiteral("Clear All"));
    auto* ok = namedWidget<QPushButton>("BtnOK", QStringLiteral("OK"));
    auto* cancel = namedWidget<QPushButton>("BtnCan", QStringLiteral("Cancel"));
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(setAll_);
    buttons->addWidget(clearAll_);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttons);

    connect(setAll_, &QPushButton::clicked, this, [this] { setAllOnTab(true); });
    connect(clearAll_, &QPushButton::clicked, this, [this] { setAllOnTab(false); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int tab) {
        setAll_->setVisible(tab != 2);
        clearAll_->setVisible(tab != 2);
    });
    // Comes last because showValues writes to every editor, the two limit fields included, and all
    // of them must exist by now.
    showValues(setup);
}

// Builds one titled row, with the left entries before the stretch and the right ones after it. The
// two ends mirror each other: {BFN}, {BFM} gives letter, code, box, then the gap, then letter,
// box, code. An entry without a box shows just its letter and code.
QWidget* MachineFieldsDialog::zone(const QString& title, std::initializer_list<int> left,
                                   std::initializer_list<int> right) {
    auto* box = new QGroupBox(title);
    auto* row = new QHBoxLayout(box);
    auto add = [&](int entry, bool boxAfter) {
        auto* letter = new QLabel(machineFieldName(entry).right(1));
        letter->setStyleSheet(QStringLiteral("font-weight: bold;"));
        row->addWidget(letter);
        QCheckBox* enable = boxes_[static_cast<size_t>(entry)];
        if (enable && !boxAfter) row->addWidget(enable);
        row->addWidget(codes_[static_cast<size_t>(entry)]);
        if (enable && boxAfter) row->addWidget(enable);
    };
    for (int entry : left) add(entry, true);
    row->addStretch();
    for (int entry : right) add(entry, false);
    return box;
}

void MachineFieldsDialog::showValues(const MachineFieldSetup& setup) {
    for (int i = 0; i < kMachineFieldCount; ++i) {
        // The editor's maximum length applies here too: a longer code is cut, and values then
        // returns the shortened text.
        codes_[static_cast<size_t>(i)]->setText(setup.entries[static_cast<size_t>(i)].code);
        if (QCheckBox* box = boxes_[static_cast<size_t>(i)]) {
            const int flag = setup.entries[static_cast<size_t>(i)].flag;
            // Only a box loaded with flag 2 can be clicked into the partial state; one loaded with
            // 0 or 1 switches between off and on. Setting this on each call also takes the third
            // state away from a box that had it before.
            box->setTristate(flag == 2);
            box->setCheckState(flag == 1   ? Qt::Checked
                               : flag == 2 ? Qt::PartiallyChecked
                                           : Qt::Unchecked);
        }
    }
    halfX_->setText(setup.halfLimitX);
    halfY_->setText(setup.halfLimitY);
}

MachineFieldSetup MachineFieldsDialog::values() const {
    MachineFieldSetup setup;
    for (int i = 0; i < kMachineFieldCount; ++i) {
        auto& e = setup.entries[static_cast<size_t>(i)];
        e.code = codes_[static_cast<size_t>(i)]->text();
        const QCheckBox* box = boxes_[static_cast<size_t>(i)];
        // An entry without a box reports 1, whatever flag was loaded for it. The partial state is
        // compared by checkState because isChecked is true for it as well, which would turn a 2
        // into a 1.
        e.flag = !box                                        ? 1
                 : box->checkState() == Qt::Checked          ? 1
                 : box->checkState() == Qt::PartiallyChecked ? 2
                                                             : 0;
    }
    setup.halfLimitX = halfX_->text();
    setup.halfLimitY = halfY_->text();
    return setup;
}

// Set All also turns a partially checked box into a fully checked one, so its flag goes from 2 to
// 1. On the limits tab neither condition holds and nothing changes.
void MachineFieldsDialog::setAllOnTab(bool on) {
    const int tab = tabs_->currentIndex();
    if (tab == 0)
        for (int e : kTab0Boxes) boxes_[static_cast<size_t>(e)]->setChecked(on);
    if (tab == 1)
        for (int e : kTab1Boxes) boxes_[static_cast<size_t>(e)]->setChecked(on);
}

void MachineFieldsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Showing the dialog again returns it to the first tab. If the limits tab was current, the
    // change signal also brings the two bulk buttons back.
    tabs_->setCurrentIndex(0);
}

}  // namespace varnook
