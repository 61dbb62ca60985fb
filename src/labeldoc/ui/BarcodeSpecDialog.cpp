/*
 * Lets the user set a barcode's contents, kind and symbology, then adds barcode objects to a label
 * or changes one already on it. The constructor builds the controls and takes the name of the
 * object to change over from the session; whether that name is empty decides between adding and
 * changing. Choices travel as a BarcodeChoice: showChoice() puts one into the controls and
 * choice() reads one back. Clicks on type, name and contents, and changes of the limit, run
 * refresh(), which corrects the type and enables what fits. The label is written in accept(),
 * while symbology and caption clicks reach the session at once.
 */
#include "labeldoc/ui/BarcodeSpecDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/NamedWidget.h"

namespace varnook {

// The label and the session are held by reference and must outlive the window; the style is
// copied. The controls have to exist before showChoice() and refresh() run at the end.
BarcodeSpecDialog::BarcodeSpecDialog(LabelDocument& label, BarcodeSession& session,
                                     int dataTypeCode, const ToolbarStyle& style, QWidget* parent)
    : QDialog(parent),
      label_(label),
      session_(session),
      dataTypeCode_(dataTypeCode),
      style_(style) {
    setObjectName(QStringLiteral("BCSpec"));
    QString caption = QStringLiteral("Barcode Specifications");
    if (session_.partBottom) caption += QStringLiteral("     -Part Bottom-");
    setWindowTitle(caption);
    // The window keeps the name for OK; the shared state forgets it.
    objectToChange_ = session_.objectToChange;
    session_.objectToChange.clear();

    auto* typeFrame = new QGroupBox(tr("Barcode Type"), this);
    typeFrame->setObjectName(QStringLiteral("FrameBCType"));
    linear_ = namedWidget<QRadioButton>("BCLin", QStringLiteral("Linear"), typeFrame);
    twoD_ = namedWidget<QRadioButton>("BC2d", QStringLiteral("2D"), typeFrame);
    auto* typeLayout = new QHBoxLayout(typeFrame);
    typeLayout->addWidget(linear_);
    typeLayout->addWidget(twoD_);
    auto* types = new QButtonGroup(this);
    types->addButton(linear_);
    types->addButton(twoD_);

    auto* nameFrame = new QGroupBox(tr("Name"), this);
    nameFrame->setObjectName(QStringLiteral("FrameBCName"));
    nameProg_ = namedWidget<QRadioButton>("NameProg", QStringLiteral("Prg"), nameFrame);
    nameList_ = namedWidget<QRadioButton>("NameList", QStringLiteral("List"), nameFrame);
    nameHorz_ = namedWidget<QRadioButton>("NameHorz", QStringLiteral("Horz"), nameFrame);
    nameProg_->setToolTip(tr("The part's CNC program name"));
    nameList_->setToolTip(tr("The list name"));
    nameHorz_->setToolTip(tr("The list name, as the horizontal name"));
    auto* nameLayout = new QHBoxLayout(nameFrame);
    auto* names = new QButtonGroup(this);
    for (QRadioButton* r : {nameProg_, nameList_, nameHorz_}) {
        nameLayout->addWidget(r);
        names->addButton(r);
    }

    auto* itemFrame = new QGroupBox(tr("Contents"), this);
    itemFrame->setObjectName(QStringLiteral("FrameBCItems"));
    itemFld_ = namedWidget<QCheckBox>("ItemFld", QStringLiteral("Machine Field"), itemFrame);
    itemMF_ = namedWidget<QCheckBox>("ItemMF", QStringLiteral("Mirror Flag"), itemFrame);
    itemExc_ = namedWidget<QCheckBox>("ItemExc", QStringLiteral("Exclusions"), itemFrame);
    itemDim_ = namedWidget<QCheckBox>("ItemDim", QStringLiteral("Part Dimensions"), itemFrame);
    itemVarA_ =
        namedWidget<QCheckBox>("ItemVarA", QStringLiteral("Program Variables A-D"), itemFrame);
    itemVarE_ =
        namedWidget<QCheckBox>("ItemVarE", QStringLiteral("Program Variables E-F"), itemFrame);
    itemNam_ = namedWidget<QCheckBox>("ItemNam", QStringLiteral("CNC Program"), itemFrame);
    itemQuelvar_ =
        namedWidget<QCheckBox>("ItemQuelvar", QStringLiteral("Quelvar Variables"), itemFrame);
    // Hidden, outside the layout and without a click handler, yet still needed: it carries the
    // quelvar flag from showChoice() to choice(), so changing an object hands the flag on instead
    // of dropping it.
    itemQuelvar_->setVisible(false);
    auto* itemLayout = new QGridLayout(itemFrame);
    itemLayout->addWidget(itemFld_, 0, 0);
    itemLayout->addWidget(itemMF_, 1, 0);
    itemLayout->addWidget(itemExc_, 2, 0);
    itemLayout->addWidget(itemDim_, 3, 0);
    itemLayout->addWidget(itemVarA_, 0, 1);
    itemLayout->addWidget(itemVarE_, 1, 1);
    itemLayout->addWidget(itemNam_, 2, 1);

    limitFrame_ = new QGroupBox(tr("Number of Barcodes"), this);
    limitFrame_->setObjectName(QStringLiteral("FrameBCLim"));
    limit_ = new QSpinBox(limitFrame_);
    limit_->setObjectName(QStringLiteral("BCLimit"));
    limit_->setRange(1, kMaxBarcodeLimit);
    limit_->setToolTip(tr("How many 2D symbols the CNC program may take"));
    (new QHBoxLayout(limitFrame_))->addWidget(limit_);

    symbologyFrame_ = new QGroupBox(tr("Linear Barcode Type"), this);
    symbologyFrame_->setObjectName(QStringLiteral("LBTFrame"));
    auto* symbologyLayout = new QGridLayout(symbologyFrame_);
    auto* symbologyGroup = new QButtonGroup(this);
    int place = 0;
    for (const LinearSymbology& s : linearSymbologies()) {
        auto* option = new QRadioButton(QLatin1String(s.caption), symbologyFrame_);
        option->setObjectName(QStringLiteral("LBCType%1").arg(s.option));
        symbologyGroup->addButton(option, s.option);
        // Fills columns of five from the top: place 6 lands in row 1, column 1.
        symbologyLayout->addWidget(option, place % 5, place / 5);
        ++place;
        symbologies_[static_cast<size_t>(s.option - 1)] = option;
        // Qt sends clicked for a click but not for setChecked(), so showing a choice does not
        // overwrite the session's code. A click is stored at once and stays stored after Cancel.
        connect(option, &QRadioButton::clicked, this,
                [this, code = s.code] { session_.symbologyCode = code; });
    }
    txtCap_ = namedWidget<QCheckBox>("TxtCap", QStringLiteral("Text Caption"), this);
    connect(txtCap_, &QCheckBox::clicked, this, [this](bool on) { session_.textCaption = on; });

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BtnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("BtnCan"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* left = new QVBoxLayout;
    left->addWidget(typeFrame);
    left->addWidget(nameFrame);
    left->addWidget(itemFrame);
    left->addWidget(limitFrame_);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(symbologyFrame_);
    right->addWidget(txtCap_);
    right->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    right->addLayout(buttons);
    auto* outer = new QHBoxLayout(this);
    outer->addLayout(left);
    outer->addLayout(right);

    // Machine field and mirror flag exclude each other.
    connect(itemFld_, &QCheckBox::clicked, this, [this](bool on) {
        if (on) itemMF_->setChecked(false);
    });
    connect(itemMF_, &QCheckBox::clicked, this, [this](bool on) {
        if (on) itemFld_->setChecked(false);
    });
    // Slots run in the order they were connected, so these must follow the two handlers above:
    // when Mirror Flag is clicked, Machine Field is already cleared by the time refresh() reads
    // the controls.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             linear_, twoD_, nameProg_, nameList_, nameHorz_, itemFld_, itemMF_, itemExc_, itemDim_,
             itemVarA_, itemVarE_, itemNam_})
        connect(b, &QAbstractButton::clicked, this, [this] { refresh(); });
    connect(limit_, &QSpinBox::valueChanged, this, [this] { refresh(); });

    BarcodeChoice start;
    // The session's code is turned into its option and then into the code listed for that option,
    // so a new barcode starts with a listed code even if the session holds another code of the
    // same option. Without a match the default symbology stays.
    if (session_.symbologyCode > 0) {
        const int option = symbologyOption(session_.symbologyCode);
        for (const LinearSymbology& s : linearSymbologies())
            if (s.option == option) start.symbology = s.code;
    }
    if (!objectToChange_.isEmpty()) start = choiceFromObject(label_, objectToChange_, start);
    showChoice(start);
    txtCap_->setChecked(session_.textCaption);
    // setChecked() sends no clicked signal and showChoice() blocks the limit's signal, so nothing
    // has set the enabled states or the limit's maximum yet.
    refresh();
}

// Reads the check marks of disabled controls too, so a mark is not lost when its option is
// disabled for a while. The result is uncorrected; refresh() fixes the type afterwards.
BarcodeChoice BarcodeSpecDialog::choice() const {
    BarcodeChoice c;
    c.twoD = twoD_->isChecked();
    c.nameMode = nameHorz_->isChecked()   ? BarcodeNameMode::Horizontal
                 : nameList_->isChecked() ? BarcodeNameMode::List
                                          : BarcodeNameMode::Program;
    c.machineField = itemFld_->isChecked();
    c.mirrorFlag = itemMF_->isChecked();
    c.exclusions = itemExc_->isChecked();
    c.dimensions = itemDim_->isChecked();
    c.variablesAD = itemVarA_->isChecked();
    c.variablesEF = itemVarE_->isChecked();
    c.cncProgram = itemNam_->isChecked();
    c.quelvar = itemQuelvar_->isChecked();
    c.limit = limit_->value();
    // Stands when no symbology button is checked.
    c.symbology = 8;
    for (const LinearSymbology& s : linearSymbologies())
        if (symbologies_[static_cast<size_t>(s.option - 1)]->isChecked()) {
            c.symbology = s.code;
            break;
        }
    // An object stored as "3 of 9" keeps its code while Code 39 stays chosen.
    if (symbologyOption(shownSymbology_) == symbologyOption(c.symbology))
        c.symbology = shownSymbology_;
    return c;
}

void BarcodeSpecDialog::showChoice(const BarcodeChoice& c) {
    (c.twoD ? twoD_ : linear_)->setChecked(true);
    switch (c.nameMode) {
        case BarcodeNameMode::Program:
            nameProg_->setChecked(true);
            break;
        case BarcodeNameMode::List:
            nameList_->setChecked(true);
            break;
        case BarcodeNameMode::Horizontal:
            nameHorz_->setChecked(true);
            break;
    }
    itemFld_->setChecked(c.machineField);
    // The two flags exclude each other here as they do on clicks; if a choice has both set, the
    // machine field wins.
    itemMF_->setChecked(c.mirrorFlag && !c.machineField);
    itemExc_->setChecked(c.exclusions);
    itemDim_->setChecked(c.dimensions);
    itemVarA_->setChecked(c.variablesAD);
    itemVarE_->setChecked(c.variablesEF);
    itemNam_->setChecked(c.cncProgram);
    itemQuelvar_->setChecked(c.quelvar);
    // An unblocked valueChanged would run refresh() while the symbology button and shownSymbology_
    // still hold old values. The maximum is restored before the value is set, because a lower one
    // left by refresh() would clip it.
    const QSignalBlocker block(limit_);
    limit_->setMaximum(kMaxBarcodeLimit);
    limit_->setValue(c.limit);
    // The option needs a button: option 5 is found at index 4, but index 3 stays null because no
    // button has option 4.
    symbologies_[static_cast<size_t>(symbologyOption(c.symbology) - 1)]->setChecked(true);
    // Kept so that choice() can return this exact code while the button of its option stays
    // checked.
    shownSymbology_ = c.symbology;
}

void BarcodeSpecDialog::refresh() {
    if (refreshing_) return;
    refreshing_ = true;
    BarcodeChoice c = choice();
    // Works on the local copy; of its result only the type goes back into the controls. The
    // enabled states below are then worked out from the corrected choice, not from what was
    // clicked.
    fixBarcodeType(c, objectToChange_);
    (c.twoD ? twoD_ : linear_)->setChecked(true);
    const BarcodeOptionStates s = barcodeOptionStates(c, dataTypeCode_, objectToChange_);
    linear_->setEnabled(s.linear);
    twoD_->setEnabled(s.twoD);
    itemFld_->setEnabled(s.machineField);
    itemMF_->setEnabled(s.mirrorFlag);
    itemExc_->setEnabled(s.exclusions);
    itemDim_->setEnabled(s.dimensions);
    itemVarA_->setEnabled(s.variablesAD);
    itemVarE_->setEnabled(s.variablesEF);
    itemNam_->setEnabled(s.cncProgram);
    itemQuelvar_->setEnabled(s.quelvar);
    symbologyFrame_->setEnabled(s.symbologies);
    txtCap_->setEnabled(s.textCaption);
    limit_->setEnabled(s.limit);
    limitFrame_->setEnabled(s.limit);
    {
        // A disabled limit shows what OK will write: a linear set's size, or one 2D symbol.
        const QSignalBlocker block(limit_);
        // Lowering the maximum clips the shown value: with 8 entered and a maximum of 5 the box
        // shows 5, and a later, higher maximum does not bring the 8 back. The signal is blocked
        // because this code is itself part of a refresh.
        limit_->setMaximum(s.limitMaximum);
        if (!s.limit) limit_->setValue(effectiveChoice(c, dataTypeCode_).limit);
    }
    refreshing_ = false;
}

void BarcodeSpecDialog::accept() {
    // When adding, the type correction and the limit's maximum are applied once more before the
    // controls are read. When changing an object, the controls are read as they stand.
    if (objectToChange_.isEmpty()) refresh();
    const BarcodeChoice c = choice();
    session_.symbologyCode = c.symbology;
    if (objectToChange_.isEmpty()) {
        added_ = addBarcodeObjects(label_, c, dataTypeCode_, session_.partBottom, style_);
        labelChanged_ = !added_.isEmpty();
    } else {
        // The copy must be taken before the change: only comparing with it shows whether OK
        // altered anything, so confirming an object with the same settings can report an unchanged
        // label.
        const LabelDocument before = label_;
        changeBarcodeObject(label_, objectToChange_, c, dataTypeCode_);
        labelChanged_ = !label_.sameContent(before);
    }
    objectToChange_.clear();
    QDialog::accept();
}

void BarcodeSpecDialog::reject() {
    objectToChange_.clear();
    QDialog::reject();
}

bool runBarcodeSpecDialog(LabelDocument& label, BarcodeSession& session, int dataTypeCode,
                          const ToolbarStyle& style, QWidget* parent) {
    BarcodeSpecDialog dialog(label, session, dataTypeCode, style, parent);
    // The dialog's result code is not needed: labelChanged() starts false and is set only in
    // accept(), so Cancel returns false.
    dialog.exec();
    // The constructor has already emptied the name; this also drops one set while the window was
    // open.
    session.objectToChange.clear();
    return dialog.labelChanged();
}

}  // namespace varnook
