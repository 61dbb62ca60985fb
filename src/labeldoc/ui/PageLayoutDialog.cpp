/*
 * Lets the user edit one label's page layout as inch texts, with a live picture of the sheet, and
 * keep named layouts in the settings. The input fields are the working copy: loading from the
 * label or the list fills them, and applying, saving or making a default reads them back through
 * fields(). After typing or loading, redraw() derives the preview, the label count and the problem
 * text from one reading of the fields. The label changes only through applyLayout(), at once, so
 * closing the dialog takes nothing back. The caller learns from labelChanged() whether that
 * happened.
 */
#include "labeldoc/ui/PageLayoutDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>

#include "base/Settings.h"

namespace varnook {

/// The sheet at a small scale: the page and its label places, numbered in print order.
class PagePreviewWidget : public QWidget {
public:
    explicit PagePreviewWidget(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("Shape1"));
        setFixedSize(250, 310);
    }
    // Keeps its own copy, because painting happens later, when the event loop handles update().
    // This overload hides QWidget::show() for calls through this type; the widget itself appears
    // along with its parent.
    void show(const PagePreview& preview) {
        preview_ = preview;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const QRect page = preview_.page;
        // A page without a positive width and height leaves just the background, which also keeps
        // the scale below from dividing by zero.
        if (page.width() <= 0 || page.height() <= 0) return;
        // Everything drawn fits the widget, whatever the sheet's size.
        QRect all = page;
        for (const QRect& r : preview_.labels) all = all.united(r);
        // The smaller ratio wins so that both directions fit, with 4 pixels kept free on each
        // side. A page of 850 by 1100 units holding all its labels gives min(242 / 850, 302 /
        // 1100) = 0.2745, so the height decides and the drawing is about 233 pixels wide.
        const double scale =
            std::min((width() - 8.0) / all.width(), (height() - 8.0) / all.height());
        // Centred in the widget.
        p.translate((width() - all.width() * scale) / 2, (height() - all.height() * scale) / 2);
        p.scale(scale, scale);
        // Painter transforms apply to a point in reverse order of these calls: first the corner of
        // the whole drawing moves to the origin, then it is scaled, then centred. The corner lies
        // left of or above the page when a label sticks out there, so the page's own corner would
        // not do.
        p.translate(-all.left(), -all.top());
        p.setRenderHint(QPainter::Antialiasing, false);
        // Width 0 makes a cosmetic pen, one pixel wide at any scale; a width of 1 would be scaled
        // along with the sheet.
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(Qt::white);
        p.drawRect(page);
        p.setPen(QPen(QColor(0, 0, 160), 0));
        p.setBrush(QColor(255, 244, 200));
        QFont font = p.font();
        // The font size is in sheet units because the painter is scaled, so dividing by the scale
        // gives about 9 pixels on screen: at 0.2745 it is 32 units, or 8.8 pixels. The lower bound
        // matters for tiny sheets, where a scale above 9 would truncate to 0, which is no valid
        // pixel size.
        font.setPixelSize(std::max(1, static_cast<int>(9 / scale)));
        p.setFont(font);
        int n = 0;
        for (const QRect& r : preview_.labels) {
            p.drawRect(r);
            ++n;
            // A label too small on screen for its number stays blank, but it has been counted, so
            // the numbers after it remain right.
            if (r.height() * scale >= 11 && r.width() * scale >= 16)
                p.drawText(r, Qt::AlignCenter, QString::number(n));
        }
    }

private:
    PagePreview preview_;
};

namespace {

// Each part of the pattern is optional, so an empty text, "-" or "." gets past it; whether the
// text is a usable size is judged later from the fields. "12.5" can be typed, a fourth digit
// before the point cannot.
QLineEdit* inchField(const char* name, const QString& initial, QWidget* parent) {
    auto* field = new QLineEdit(initial, parent);
    field->setObjectName(QLatin1String(name));
    // Digits and one "." only: the decimal point is "." whatever the locale. A minus sign stays
    // as typed, so that the field check names it rather than the value silently changing.
    field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?\\d{0,3}(\\.\\d{0,6})?")), field));
    field->setMaximumWidth(80);
    field->setAlignment(Qt::AlignRight);
    return field;
}

QPushButton* button(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a dialog are auto-default otherwise, and Enter pressed in an input field
    // would click one of them.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

PageLayoutDialog::PageLayoutDialog(LabelDocument& label, Settings& settings, QWidget* parent)
    : QDialog(parent), label_(label), settings_(settings) {
    setObjectName(QStringLiteral("PageLayout"));
    setWindowTitle(QStringLiteral("Page Layout"));

    // These default texts are just a starting point: getLayout() at the end of the constructor
    // hands them on together with the label and fills the fields from the result.
    const PageLayoutFields initial;
    pageHeight_ = inchField("PageHeight", initial.pageHeight, this);
    pageWidth_ = inchField("PageWidth", initial.pageWidth, this);
    labHeight_ = inchField("LabHeight", initial.labHeight, this);
    labWidth_ = inchField("LabWidth", initial.labWidth, this);
    labTop_ = inchField("LabTop", initial.top, this);
    labLeft_ = inchField("LabLeft", initial.left, this);
    vSpace_ = inchField("VSpace", initial.vSpace, this);
    hSpace_ = inchField("HSpace", initial.hSpace, this);

    auto* sizes = new QGridLayout;
    struct Row {
        const char* caption;
        QLineEdit* field;
    };
    // The table pairs captions with fields in grid order. Note that vSpace_ is the gap between
    // columns and hSpace_ the gap between rows.
    const Row rows[] = {{"Page Height", pageHeight_},
                        {"Page Width", pageWidth_},
                        {"Label &Height", labHeight_},
                        {"Label &Width", labWidth_},
                        {"Top Margin", labTop_},
                        {"&Left Margin", labLeft_},
                        {"Space Between &Columns", vSpace_},
                        {"Space Between &Rows", hSpace_}};
    int r = 0;
    for (const Row& row : rows) {
        auto* caption = new QLabel(QLatin1String(row.caption), this);
        caption->setBuddy(row.field);
        sizes->addWidget(caption, r, 0);
        sizes->addWidget(row.field, r, 1);
        auto* unit = new QLabel(tr("in"), this);
        sizes->addWidget(unit, r, 2);
        ++r;
        // textEdited reports the user's typing but not setText(), so code that fills fields has to
        // call redraw() itself.
        connect(row.field, &QLineEdit::textEdited, this, [this] { redraw(); });
        // Comes on Enter and when the focus leaves the field. The pointer is copied into the
        // lambda because row is gone after the loop.
        connect(row.field, &QLineEdit::editingFinished, this,
                [this, f = row.field] { leaveField(f); });
    }
    labPerPageCaption_ = new QLabel(QStringLiteral("Labels Per Page"), this);
    labPerPageCaption_->setObjectName(QStringLiteral("LabPerPageCaption"));
    labPerPage_ = new QLabel(QStringLiteral("##"), this);
    labPerPage_->setObjectName(QStringLiteral("LabPerPage"));
    QFont bold = labPerPage_->font();
    bold.setBold(true);
    labPerPage_->setFont(bold);
    labPerPage_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sizes->addWidget(labPerPageCaption_, r, 0);
    sizes->addWidget(labPerPage_, r, 1);
    ++r;
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("Problem"));
    problem_->setWordWrap(true);
    problem_->setStyleSheet(QStringLiteral("color: #b00000"));
    sizes->addWidget(problem_, r, 0, 1, 3);

    auto* nameFrame = new QGroupBox(QStringLiteral("Page Layout for Label"), this);
    loName_ = new QLineEdit(nameFrame);
    loName_->setObjectName(QStringLiteral("LoName"));
    (new QVBoxLayout(nameFrame))->addWidget(loName_);
    connect(loName_, &QLineEdit::textEdited, this, [this] { redraw(); });

    auto* listFrame = new QGroupBox(QStringLiteral("Page Layout List"), this);
    list_ = new QComboBox(listFrame);
    list_->setObjectName(QStringLiteral("LBLType"));
    list_->setEditable(true);
    // Enter in the box must not add the typed text as an entry, since the entries stand for stored
    // layouts; saveAs() adds one after storing it.
    list_->setInsertPolicy(QComboBox::NoInsert);
    list_->setMinimumContentsLength(18);
    auto* addSel = button("CmdAddSel", QStringLiteral("Save as..."), listFrame);
    auto* remSel = button("CmdRemSel", QStringLiteral("Remove "), listFrame);
    auto* listLayout = new QGridLayout(listFrame);
    listLayout->addWidget(new QLabel(QStringLiteral("Layout Selection"), listFrame), 0, 0, 1, 2);
    listLayout->addWidget(list_, 1, 0, 1, 2);
    listLayout->addWidget(addSel, 2, 0);
    listLayout->addWidget(remSel, 2, 1);
    // activated comes from a choice by the user, not from setCurrentIndex(), so selecting an entry
    // in saveAs() or removeSelection() does not reload the fields.
    connect(list_, &QComboBox::activated, this,
            [this](int index) { chooseLayout(list_->itemText(index)); });
    connect(addSel, &QPushButton::clicked, this, &PageLayoutDialog::saveAs);
    connect(remSel, &QPushButton::clicked, this, &PageLayoutDialog::removeSelection);

    auto* getLo = button("GetLo", QStringLiteral("Get Layout"), this);
    auto* appLo = button("AppLo", QStringLiteral("Apply Layout"), this);
    auto* mkDflt = button("MkDflt", QStringLiteral("Make Default"), this);
    auto* exit = button("CmdOk", QStringLiteral("Exit"), this);
    getLo->setToolTip(tr("Fill the fields from the label's page layout"));
    appLo->setToolTip(tr("Give the label this page layout"));
    mkDflt->setToolTip(tr("New labels get this page layout"));
    connect(getLo, &QPushButton::clicked, this, &PageLayoutDialog::getLayout);
    connect(appLo, &QPushButton::clicked, this, &PageLayoutDialog::applyLayout);
    connect(mkDflt, &QPushButton::clicked, this, &PageLayoutDialog::makeDefault);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);

    // The page with its arrows: above it after a layout came from the list, below after one
    // came from the label.
    picture_ = new PagePreviewWidget(this);
    auto* pageColumn = new QVBoxLayout;
    // first is the row's starting index in arrows_: 0 and 1 lie above the picture, 2 and 3 below
    // it. showArrows() relies on this numbering.
    auto arrowRow = [this, pageColumn](int first, const char* a, const char* b,
                                       const QString& glyph) {
        auto* row = new QHBoxLayout;
        for (int i = 0; i < 2; ++i) {
            auto* arrow = new QLabel(glyph, this);
            arrow->setObjectName(QLatin1String(i == 0 ? a : b));
            arrow->setAlignment(Qt::AlignCenter);
            arrows_[first + i] = arrow;
            row->addWidget(arrow);
        }
        pageColumn->addLayout(row);
    };
    arrowRow(0, "Dn1", "Dn2", QStringLiteral("\u25BC"));
    pageColumn->addWidget(picture_);
    arrowRow(2, "Up1", "Up2", QStringLiteral("\u25B2"));
    pageColumn->addStretch(1);

    auto* left = new QVBoxLayout;
    left->addLayout(sizes);
    left->addWidget(nameFrame);
    left->addWidget(listFrame);
    left->addStretch(1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {getLo, appLo, mkDflt}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(exit);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(pageColumn, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top, 1);
    outer->addLayout(buttons);

    // The dialog's methods reach the user through these three callables rather than through
    // message boxes directly, so replacing one changes that kind of prompt throughout.
    showMessage = [this](const QString& title, const QString& text) {
        QMessageBox::warning(this, title, text);
    };
    askQuestion = [this](const QString& title, const QString& text) {
        return QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    promptText = [this](const QString& caption, const QString& text) -> std::optional<QString> {
        QInputDialog prompt(this);
        prompt.setObjectName(QStringLiteral("EdTxt"));
        prompt.setWindowTitle(QStringLiteral("Edit Text"));
        prompt.setLabelText(caption);
        prompt.setTextValue(text);
        // Cancel yields no value, which differs from accepting an empty text; saveAs() stops at
        // the first and passes the second on to be judged.
        if (prompt.exec() != QDialog::Accepted) return std::nullopt;
        return prompt.textValue();
    };

    list_->addItems(pageLayoutNames(settings_));
    // Filling an empty combo box selects its first entry, which would name a layout whose values
    // the fields do not hold.
    list_->setCurrentIndex(-1);
    list_->setEditText(QString());
    // Has to come last: it leads to redraw() and showArrows(), which use the picture, the arrows
    // and the labels created above.
    getLayout();
}

// Returns the texts exactly as they stand, unchecked; the functions that receive them report
// problems.
PageLayoutFields PageLayoutDialog::fields() const {
    PageLayoutFields f;
    f.name = loName_->text();
    f.pageHeight = pageHeight_->text();
    f.pageWidth = pageWidth_->text();
    f.labHeight = labHeight_->text();
    f.labWidth = labWidth_->text();
    f.top = labTop_->text();
    f.left = labLeft_->text();
    f.vSpace = vSpace_->text();
    f.hSpace = hSpace_->text();
    return f;
}

// Sets all the texts before the single redraw, so no preview is computed from a mixture of old and
// new values.
void PageLayoutDialog::setFields(const PageLayoutFields& f) {
    loName_->setText(f.name);
    pageHeight_->setText(f.pageHeight);
    pageWidth_->setText(f.pageWidth);
    labHeight_->setText(f.labHeight);
    labWidth_->setText(f.labWidth);
    labTop_->setText(f.top);
    labLeft_->setText(f.left);
    vSpace_->setText(f.vSpace);
    hSpace_->setText(f.hSpace);
    redraw();
}

// Changes the display only, neither label nor settings. A layout without a problem yields an empty
// text, which clears the previous message.
void PageLayoutDialog::redraw() {
    const PageLayoutFields f = fields();
    preview_ = pagePreview(f);
    picture_->show(preview_);
    labPerPage_->setText(QString::number(preview_.labelsPerPage));
    labPerPageCaption_->setText(labelsPerPageCaption(preview_.labelsPerPage));
    problem_->setText(pageLayoutProblem(f));
}

// The label width is clamped here and not while typing, so a half-typed number is not rewritten
// under the cursor. The other fields are just redrawn.
void PageLayoutDialog::leaveField(QLineEdit* field) {
    if (field == labWidth_) {
        const QString held = clampLabelWidth(labWidth_->text());
        if (held != labWidth_->text()) labWidth_->setText(held);
    }
    redraw();
}

void PageLayoutDialog::showArrows(bool above) {
    arrows_[0]->setVisible(above);
    arrows_[1]->setVisible(above);
    arrows_[2]->setVisible(!above);
    arrows_[3]->setVisible(!above);
}

// Overwrites edits in the fields that were not applied or saved. The current fields go in with the
// label, so the result may draw on both.
void PageLayoutDialog::getLayout() {
    setFields(pageLayoutFromLabel(label_, fields()));
    showArrows(false);
}

// A name that is not stored leaves fields and arrows as they were. A stored one fills the fields
// only; the label waits for applyLayout().
void PageLayoutDialog::chooseLayout(const QString& name) {
    const std::optional<PageLayoutFields> stored = namedPageLayout(settings_, name);
    if (!stored) return;
    setFields(*stored);
    showArrows(true);
}

void PageLayoutDialog::applyLayout() {
    const QString problem = applyPageLayout(label_, fields());
    if (!problem.isEmpty()) {
        showMessage(QStringLiteral("Alert!"), problem);
        return;
    }
    // Set only after a successful application and not reset here, so a later failed attempt does
    // not hide that the label has changed.
    labelChanged_ = true;
    showArrows(false);
}

// Writes to the settings and leaves the label alone, so labelChanged_ stays as it is. Success is
// silent.
void PageLayoutDialog::makeDefault() {
    const QString problem = makeDefaultPageLayout(settings_, fields());
    if (!problem.isEmpty()) showMessage(QStringLiteral("Alert!"), problem);
}

void PageLayoutDialog::saveAs() {
    // Checked before asking for a name, so the user does not name a layout that cannot be stored.
    const QString problem = pageLayoutProblem(fields());
    if (!problem.isEmpty()) {
        showMessage(QStringLiteral("Alert!"), problem);
        return;
    }
    const std::optional<QString> typed =
        promptText(QStringLiteral("Enter New Page Layout Name."), list_->currentText());
    if (!typed) return;
    QStringList listed;
    for (int i = 0; i < list_->count(); ++i) listed.append(list_->itemText(i));
    const SaveLayoutResult saved = saveNamedPageLayout(settings_, listed, *typed, fields());
    switch (saved.outcome) {
        case SaveLayoutResult::Empty:
            return;
        case SaveLayoutResult::Exists:
            // A stored layout is changed by saving the edited fields over it.
            if (!askQuestion(QStringLiteral("Save as"), tr("Replace layout %1?").arg(saved.name)))
                return;
            // Uses the name from the save result, the same one the question showed, rather than
            // the text as typed.
            replaceNamedPageLayout(settings_, saved.name, fields());
            break;
        case SaveLayoutResult::Saved:
            break;
    }
    // MatchFixedString compares whole texts without regard to case, so saving "a4" selects an
    // existing "A4" instead of adding a second entry.
    int index = list_->findText(saved.name, Qt::MatchFixedString);
    if (index < 0) {
        list_->addItem(saved.name);
        index = list_->count() - 1;
    }
    list_->setCurrentIndex(index);
}

void PageLayoutDialog::removeSelection() {
    // Goes by the text in the box, which may have been typed rather than chosen; text matching no
    // entry does nothing.
    const int index = list_->findText(list_->currentText(), Qt::MatchFixedString);
    if (index < 0) return;
    // Takes the entry's own spelling, since the typed text may differ in case from the name to be
    // removed from the settings.
    const QString name = list_->itemText(index);
    if (!askQuestion(QStringLiteral("Remove"),
                     QStringLiteral("Remove ") + name + QStringLiteral(" From Selection List?")))
        return;
    removeNamedPageLayout(settings_, name);
    list_->removeItem(index);
    // Selects the entry before the removed one: after removing index 2 it is 1, after removing
    // index 0 the new first entry. The input fields keep their values, so a layout just removed
    // can still be applied or saved again.
    if (list_->count() > 0)
        list_->setCurrentIndex(std::max(0, index - 1));
    else
        list_->setEditText(QString());
}

// Blocks until the dialog closes. How it was closed does not matter, because an applied layout is
// already in the label; the result tells the caller whether there was one.
bool runPageLayoutDialog(LabelDocument& label, Settings& settings, QWidget* parent) {
    PageLayoutDialog dialog(label, settings, parent);
    dialog.exec();
    return dialog.labelChanged();
}

}  // namespace varnook
