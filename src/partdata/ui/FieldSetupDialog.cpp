/*
 * Runs the window in which the user ties the fields of a CSV line to field names and key fields,
 * keeps such assignments as named field sets in the settings, and writes the chosen one into a
 * label. The working copy is rows_: the grid is drawn from it by showRows and showKeyFields, and
 * edits come back through rowEdited, with filling_ telling the two directions apart. sample_ holds
 * one line of a sample file and is shown beside the rows only as a guide. The label changes only
 * when accept succeeds, while field sets are stored or deleted at once through the settings.
 */
#include "partdata/ui/FieldSetupDialog.h"

#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "base/Settings.h"
#include "labeldoc/LabelFile.h"
#include "labeldoc/LabelSettings.h"
#include "ui/NamedWidget.h"
#include "ui/OpenLabelDialog.h"

namespace varnook {

namespace {

// The values are the grid's column numbers. showRows looks up the text of the first four in an
// array by this number, so a new text column needs an entry there at the same place; kColumns must
// stay last, as it is the column count.
enum Column {
    kSampleColumn = 0,
    kLengthColumn = 1,
    kNameColumn = 2,
    kKeyColumn = 3,
    kQuantityColumn = 4,
    kColumns = 5
};

/// Where the last sample part list was found, for the next time the window asks.
QString& lastSampleFolder() {
    // Static, so the folder outlives each window and is shared by all of them until the program
    // ends. The caller assigns through the returned reference.
    static QString folder;
    return folder;
}

/// The "Key Fields ID" cells: a drop-down list of the key field names, the index kept as data.
class KeyFieldDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The position in the list is the key field's number, so the order of keyFieldChoices matters.
    // Position 0 stands for no key field: keyText shows it as a blank cell.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* list = new QComboBox(parent);
        list->setObjectName(QStringLiteral("KeyFieldList"));
        list->addItems(keyFieldChoices());
        list->setMaxVisibleItems(22);
        return list;
    }
    // A cell without a stored number yields 0 from toInt, which selects the first entry.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QComboBox*>(editor)->setCurrentIndex(index.data(Qt::UserRole).toInt());
    }
    // Only the number is written. The visible text follows because the change raises itemChanged,
    // and rowEdited then redraws the key cells with showKeyFields.
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentIndex(), Qt::UserRole);
    }
};

QString keyText(int key) {
    return key > 0 ? keyFieldName(key) : QString();
}

}  // namespace

// Builds the widgets, then connects them, and fills them last, since loadSampleFieldNames and
// showRows write straight into the finished list and grid. The label and the settings are held by
// reference and must outlive the window.
FieldSetupDialog::FieldSetupDialog(LabelDocument& label, Settings& settings,
                                   const QString& programHome, const QString& labelPath,
                                   QWidget* parent)
    : QDialog(parent),
      label_(label),
      settings_(settings),
      programHome_(programHome),
      labelPath_(labelPath) {
    setObjectName(QStringLiteral("Step3"));
    setWindowTitle(QStringLiteral("Data Field Setup"));
    // Read once and kept: it is shown beside the set name, handed to the label chooser, and
    // compared in importFromLabel.
    dataType_ =
        label_.attribString(QLatin1String(LabelDocument::kLabName), QStringLiteral("DataSet"));

    auto* menus = new QMenuBar(this);
    QMenu* file = menus->addMenu(QStringLiteral("&File"));
    auto action = [this](QMenu* menu, const char* name, const QString& caption,
                         void (FieldSetupDialog::*run)()) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, run);
        return a;
    };
    action(file, "LdFmLbl", QStringLiteral("Import Data Fields From Label"),
           &FieldSetupDialog::importFromLabel);
    action(file, "LdSmplCSV", QStringLiteral("Load Sample CSV File"),
           &FieldSetupDialog::loadSampleFile);
    file->addSeparator();
    action(file, "LdSFN", QStringLiteral("Load Sample Field Names"),
           &FieldSetupDialog::loadSampleFieldNames);
    action(file, "SvSFN", QStringLiteral("Save Sample Field Names"),
           &FieldSetupDialog::saveSampleFieldNames);
    QMenu* edit = menus->addMenu(QStringLiteral("&Edit"));
    action(edit, "MnuInsFN", QStringLiteral("Insert Field Name"),
           &FieldSetupDialog::insertFieldName);
    action(edit, "MnuDelFN", QStringLiteral("Delete Field Name"),
           &FieldSetupDialog::deleteFieldNames);
    edit->addSeparator();
    action(edit, "MnuDelFS", tr("Delete Field Set"), &FieldSetupDialog::deleteCurrentFieldSet);

    auto* setFrame =
        new QGroupBox(QStringLiteral("  Data Type    ---------  Field Set---------- "), this);
    dtLab_ = new QLabel(dataType_, setFrame);
    dtLab_->setObjectName(QStringLiteral("DTLab"));
    dtLab_->setMinimumWidth(110);
    dtLab_->setFrameShape(QFrame::StyledPanel);
    fs_ = new QComboBox(setFrame);
    fs_->setObjectName(QStringLiteral("FS"));
    fs_->setEditable(true);
    // Without this, Enter would add whatever was typed to the list. A name may join only after
    // saveCurrentFieldSet or accept has had it checked, because listedSets treats the entries as
    // the real field sets.
    fs_->setInsertPolicy(QComboBox::NoInsert);
    fs_->setMinimumContentsLength(20);
    fs_->setToolTip(tr("Type a name to keep this field set; choose one to load it"));
    auto* setLayout = new QHBoxLayout(setFrame);
    setLayout->addWidget(dtLab_);
    setLayout->addWidget(fs_, 1);

    auto* sampleFrame = new QGroupBox(QStringLiteral("Sample CSV File"), this);
    smplCsv_ = new QLineEdit(sampleFrame);
    smplCsv_->setObjectName(QStringLiteral("SmplCsv"));
    smplCsv_->setReadOnly(true);
    auto* previous = namedWidget<QPushButton>("PrevLn", tr("< Line"), sampleFrame);
    previous->setToolTip(tr("The sample file's previous line"));
    auto* next = namedWidget<QPushButton>("NextLn", tr("Line >"), sampleFrame);
    next->setToolTip(tr("The sample file's next line"));
    // Buttons in a dialog are auto-default unless told otherwise, and Enter in another field would
    // then press one of them.
    for (QPushButton* b : {previous, next}) b->setAutoDefault(false);
    connect(previous, &QPushButton::clicked, this,
            [this] { showSampleLine(std::max(1, sampleNumber_ - 1)); });
    connect(next, &QPushButton::clicked, this, [this] { showSampleLine(sampleNumber_ + 1); });
    auto* sampleLayout = new QHBoxLayout(sampleFrame);
    sampleLayout->addWidget(smplCsv_, 1);
    sampleLayout->addWidget(previous);
    sampleLayout->addWidget(next);

    fldNames_ = new QListWidget(this);
    fldNames_->setObjectName(QStringLiteral("FldNames"));
    fldNames_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fldNames_->setMaximumWidth(180);
    // Double click is left out of the edit triggers because it adds the name to the grid instead.
    fldNames_->setEditTriggers(QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::SelectedClicked);
    connect(fldNames_, &QListWidget::itemDoubleClicked, this, [this] { addName(); });

    auto* add = namedWidget<QPushButton>("CmdAdd", QStringLiteral("&Add >>"), this);
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &FieldSetupDialog::addName);

    fldAsgn_ = new QTableWidget(0, kColumns, this);
    fldAsgn_->setObjectName(QStringLiteral("FldAsgn"));
    fldAsgn_->setHorizontalHeaderLabels({QStringLiteral("<Line From Csv File>"),
                                         QStringLiteral("Len"), QStringLiteral("Field Name"),
                                         QStringLiteral("Key Fields ID"), tr("Copies")});
    fldAsgn_->horizontalHeaderItem(kQuantityColumn)
        ->setToolTip(tr("Tick the field that says how many labels a part prints"));
    fldAsgn_->horizontalHeaderItem(kSampleColumn)
        ->setToolTip(tr(
            "Click the right part for the next sample line, the left part for the previous one"));
    // The table does not take ownership of a delegate; making the table its parent is what frees
    // it.
    fldAsgn_->setItemDelegateForColumn(kKeyColumn, new KeyFieldDelegate(fldAsgn_));
    fldAsgn_->setSelectionMode(QAbstractItemView::SingleSelection);
    fldAsgn_->setColumnWidth(kSampleColumn, 170);
    fldAsgn_->setColumnWidth(kLengthColumn, 40);
    fldAsgn_->setColumnWidth(kNameColumn, 160);
    fldAsgn_->setColumnWidth(kKeyColumn, 140);
    fldAsgn_->setColumnWidth(kQuantityColumn, 60);
    fldAsgn_->horizontalHeader()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    fldAsgn_->verticalHeader()->setDefaultSectionSize(fldAsgn_->fontMetrics().height() + 6);
    fldAsgn_->setCornerButtonEnabled(false);
    // A child of the table itself, not of a layout: showRows places it over the corner where the
    // two headers meet.
    lineNumber_ = new QLabel(fldAsgn_);
    lineNumber_->setObjectName(QStringLiteral("SmplLine"));
    lineNumber_->setAlignment(Qt::AlignCenter);
    lineNumber_->setToolTip(tr("The sample line shown"));
    // itemChanged also fires for cells the program writes, so rowEdited has to test filling_
    // first. addName counts on this connection to carry its text into rows_.
    connect(fldAsgn_, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { rowEdited(item->row(), item->column()); });
    connect(fldAsgn_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &FieldSetupDialog::headerClicked);
    fldAsgn_->setMinimumSize(540, 300);

    auto* newLn = namedWidget<QPushButton>("NewLn", QStringLiteral("New Line"), this);
    auto* ok = namedWidget<QPushButton>("OK", QStringLiteral("Ok"), this);
    auto* cancel = namedWidget<QPushButton>("Cancel", QStringLiteral("Cancel"), this);
    for (QPushButton* b : {newLn, ok, cancel}) b->setAutoDefault(false);
    connect(newLn, &QPushButton::clicked, this, &FieldSetupDialog::newLine);
    // accept and reject are virtual, so these connections reach the versions of this class
    // although the base class is named.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grids = new QHBoxLayout;
    auto* namesColumn = new QVBoxLayout;
    namesColumn->addWidget(new QLabel(tr("Sample Field Names"), this));
    namesColumn->addWidget(fldNames_, 1);
    grids->addLayout(namesColumn);
    auto* addColumn = new QVBoxLayout;
    addColumn->addStretch(1);
    addColumn->addWidget(add);
    addColumn->addStretch(1);
    grids->addLayout(addColumn);
    grids->addWidget(fldAsgn_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(newLn);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* top = new QHBoxLayout;
    top->addWidget(setFrame, 1);
    top->addWidget(sampleFrame, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setMenuBar(menus);
    outer->addLayout(top);
    outer->addLayout(grids, 1);
    outer->addLayout(buttons);

    // The class asks and reports only through these four callables, so replacing one changes it
    // everywhere it is used. An empty path from either chooser means the user cancelled.
    showMessage = [this](const QString& title, const QString& text) {
        QMessageBox::information(this, title, text);
    };
    askQuestion = [this](const QString& title, const QString& text) {
        return QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    chooseSampleFile = [this](const QString& folder) {
        return QFileDialog::getOpenFileName(this, tr("Load Sample CSV File"), folder,
                                            tr("CSV Files (*.CSV *.csv);;All Files (*)"));
    };
    chooseLabelFile = [this]() -> QString {
        OpenLabelDialog dialog(settings_, labelPath_, programHome_, dataType_, this);
        if (dialog.exec() != QDialog::Accepted) return {};
        return dialog.labelPath();
    };

    // Saving the set: leaving the name box or Enter in it; Delete on a whole name deletes it.
    fs_->installEventFilter(this);
    fs_->lineEdit()->installEventFilter(this);
    // textEdited comes from typing, not from setEditText, so names put in the box by the program
    // do not count as edited.
    connect(fs_->lineEdit(), &QLineEdit::textEdited, this, [this] { nameEdited_ = true; });
    // activated is raised by a user's choice and not by index changes made in code, so filling the
    // list below does not load a set.
    connect(fs_, &QComboBox::activated, this,
            [this](int index) { chooseFieldSet(fs_->itemText(index)); });

    loadSampleFieldNames();
    fs_->addItems(settings_.fieldSetNames());
    rows_ = fieldRowsFromLabel(label_);
    // Comes after addItems: the first entry added to an empty box becomes current and puts its own
    // text in the edit line. The rows above are the label's own, not those stored in the settings
    // under this name.
    fs_->setEditText(
        label_.attribString(QLatin1String(LabelDocument::kLabName), QStringLiteral("FieldSet")));
    showRows();
    resize(900, 560);
}

// The child widgets are destroyed by the base class, after the members of this class are gone, so
// the ties have to be cut here.
FieldSetupDialog::~FieldSetupDialog() {
    // Closing moves the focus out of the name box, whose completer then reports a choice: it
    // must not reach a window half taken down.
    fs_->removeEventFilter(this);
    fs_->lineEdit()->removeEventFilter(this);
    disconnect(fs_, nullptr, this, nullptr);
    disconnect(fs_->lineEdit(), nullptr, this, nullptr);
}

// Returning true swallows an event. Leaving the box is passed on even after a save, since the box
// still has to handle its own loss of focus.
bool FieldSetupDialog::eventFilter(QObject* watched, QEvent* event) {
    // The box's own events reach its line edit directly, past any filter: watch both.
    if (watched == fs_ || watched == fs_->lineEdit()) {
        // Should both watched objects report the same departure, the second does nothing, because
        // saveCurrentFieldSet has cleared nameEdited_ by then.
        if (event->type() == QEvent::FocusOut) {
            // Only a name the user typed is kept on leaving: passing through the box must not
            // overwrite a stored set with what the grid happens to show.
            if (nameEdited_) saveCurrentFieldSet();
        } else if (event->type() == QEvent::KeyPress &&
                   (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                    static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter)) {
            // Enter keeps the set; it is not also the window's Ok, which would check the name
            // a second time.
            saveCurrentFieldSet();
            return true;
        } else if (event->type() == QEvent::KeyPress &&
                   static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            // Delete removes a set when its whole name is selected, or when there is nothing
            // right of the cursor to delete; otherwise it edits the name.
            QLineEdit* line = fs_->lineEdit();
            // With "ABC" in the box, the set goes when all three letters are selected, or when
            // nothing is selected and the cursor stands at 3. With the cursor at 1, Delete removes
            // the "B". A name not in the list is only edited.
            const bool whole = line->selectedText() == line->text() && !line->text().isEmpty();
            const bool atEnd =
                !line->hasSelectedText() && line->cursorPosition() == line->text().size();
            if ((whole || atEnd) && fs_->findText(line->text()) >= 0) {
                deleteCurrentFieldSet();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The box's entries are the working list of set names, in the order shown; no second copy is kept.
QStringList FieldSetupDialog::listedSets() const {
    QStringList names;
    for (int i = 0; i < fs_->count(); ++i) names.append(fs_->itemText(i));
    return names;
}

// Both accept and reject call this, so the list is stored whichever way the window is closed.
void FieldSetupDialog::rememberSetList() {
    settings_.setFieldSetNames(listedSets());
}

// Draws the whole grid and makes rows_ at least as long as the sample. With 3 rows and 5 sample
// fields, rows_ grows to 5; with 5 rows and 3 sample fields, the last two sample cells stay blank.
// Afterwards the grid has exactly as many rows as rows_, which showKeyFields and rowEdited need.
// Call it after replacing or resizing rows_.
void FieldSetupDialog::showRows() {
    // Holds rowEdited off while cells are written; otherwise half-drawn cells would be read back
    // into rows_.
    filling_ = true;
    const int count = std::max(static_cast<int>(rows_.size()), static_cast<int>(sample_.size()));
    if (static_cast<int>(rows_.size()) < count) rows_.resize(static_cast<size_t>(count));
    fldAsgn_->setRowCount(count);
    for (int r = 0; r < count; ++r) {
        const bool sampled = r < static_cast<int>(sample_.size());
        const QString cells[] = {
            sampled ? sample_[static_cast<size_t>(r)].text : QString(),
            sampled ? QString::number(sample_[static_cast<size_t>(r)].length) : QString(),
            rows_[static_cast<size_t>(r)].name, keyText(rows_[static_cast<size_t>(r)].keyField)};
        for (int c = 0; c < kColumns; ++c) {
            QTableWidgetItem* item = fldAsgn_->item(r, c);
            // Items are made once for each cell and reused later, so the flags are set only here.
            if (!item) {
                item = new QTableWidgetItem;
                if (c == kSampleColumn || c == kLengthColumn)
                    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                if (c == kQuantityColumn)
                    item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
                if (c == kLengthColumn) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                fldAsgn_->setItem(r, c, item);
            }
            // The tick column has no text, and its number, 4, lies past the end of cells; the
            // continue keeps it from being looked up.
            if (c == kQuantityColumn) {
                item->setCheckState(rows_[static_cast<size_t>(r)].quantity ? Qt::Checked
                                                                           : Qt::Unchecked);
                continue;
            }
            item->setText(cells[c]);
            if (c == kKeyColumn)
                item->setData(Qt::UserRole, rows_[static_cast<size_t>(r)].keyField);
        }
    }
    lineNumber_->setText(sampleNumber_ > 0 ? QString::number(sampleNumber_) : QString());
    // Measured again on each drawing because the row header's width can change with the number of
    // rows.
    lineNumber_->setGeometry(0, 0, fldAsgn_->verticalHeader()->width() + 2,
                             fldAsgn_->horizontalHeader()->height());
    lineNumber_->raise();
    filling_ = false;
}

// assignKeyField and assignQuantityField are given all the rows, so every row is redrawn and not
// just the edited one. Names and sample cells are left alone.
void FieldSetupDialog::showKeyFields() {
    filling_ = true;
    for (int r = 0; r < fldAsgn_->rowCount(); ++r) {
        QTableWidgetItem* item = fldAsgn_->item(r, kKeyColumn);
        item->setData(Qt::UserRole, rows_[static_cast<size_t>(r)].keyField);
        item->setText(keyText(rows_[static_cast<size_t>(r)].keyField));
        fldAsgn_->item(r, kQuantityColumn)
            ->setCheckState(rows_[static_cast<size_t>(r)].quantity ? Qt::Checked : Qt::Unchecked);
    }
    filling_ = false;
}

// Takes a user's change from the grid into rows_. The filling_ test also prevents recursion:
// showKeyFields writes cells from inside this handler, and each write raises itemChanged again.
void FieldSetupDialog::rowEdited(int row, int column) {
    if (filling_ || row < 0 || row >= static_cast<int>(rows_.size())) return;
    QTableWidgetItem* item = fldAsgn_->item(row, column);
    if (column == kNameColumn) {
        // The row keeps the trimmed name; the cell goes on showing the text as typed until the
        // next showRows.
        rows_[static_cast<size_t>(row)].name = item->text().trimmed();
    } else if (column == kKeyColumn) {
        assignKeyField(rows_, row, item->data(Qt::UserRole).toInt());
        showKeyFields();
    } else if (column == kQuantityColumn) {
        assignQuantityField(rows_, row, item->checkState() == Qt::Checked);
        showKeyFields();
    }
}

// Replaces the rows with the stored set, dropping any grid changes not yet saved; the sample line
// stays.
void FieldSetupDialog::chooseFieldSet(const QString& name) {
    if (name.trimmed().isEmpty()) return;
    rows_ = fieldRowsFromSettings(settings_, name);
    fs_->setEditText(name);
    // The name now comes from the list, so leaving the box must not store the set again.
    nameEdited_ = false;
    showRows();
}

// Stores the rows under the name in the box, unless fieldSetProblem objects; then the message is
// shown and nothing is stored.
void FieldSetupDialog::saveCurrentFieldSet() {
    const QString name = fs_->currentText().trimmed();
    if (name.isEmpty()) return;  // nothing to keep under an empty name
    // Cleared before the message: the box takes the focus, and leaving the name must not say
    // it again.
    nameEdited_ = false;
    const QString problem = fieldSetProblem(name, rows_);
    if (!problem.isEmpty()) {
        showMessage(QStringLiteral("Alert!"), problem);
        return;
    }
    // saveFieldSet works on this copy of the list. If it went from 4 names to 5 the set is new and
    // joins the box; if the length is unchanged, the box needs no new entry.
    QStringList listed = listedSets();
    const int before = static_cast<int>(listed.size());
    saveFieldSet(settings_, listed, name, rows_);
    if (listed.size() > before) fs_->addItem(name);
    fs_->setEditText(name);
}

// Acts only on a name listed in exactly this spelling, case included, and asks first.
void FieldSetupDialog::deleteCurrentFieldSet() {
    const QString name = fs_->currentText().trimmed();
    if (name.isEmpty() || fs_->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
        return;
    if (!askQuestion(tr("Delete Field Set"), tr("Delete the field set \"%1\"?").arg(name))) return;
    QStringList listed = listedSets();
    deleteFieldSet(settings_, listed, name);
    fs_->removeItem(fs_->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    // Cleared after the removal, since removing the current entry makes the box show a neighbour's
    // name. An empty name is never saved, so leaving the box now stores nothing.
    fs_->setEditText(QString());
    fs_->setFocus();
}

// Starts in the folder of the last pick, or in the label's folder when there has been none.
void FieldSetupDialog::loadSampleFile() {
    QString folder = lastSampleFolder();
    if (folder.isEmpty() && !labelPath_.isEmpty()) folder = QFileInfo(labelPath_).absolutePath();
    const QString path = chooseSampleFile(folder);
    if (path.isEmpty()) return;
    lastSampleFolder() = QFileInfo(path).absolutePath();
    // Must precede showSampleLine, which takes the path from this field and does nothing while it
    // is empty.
    smplCsv_->setText(QFileInfo(path).absoluteFilePath());
    showSampleLine(1);
}

// Reads the file again for each line asked for. On an error the previous sample line and its
// number stay in place.
void FieldSetupDialog::showSampleLine(int number) {
    if (smplCsv_->text().isEmpty()) return;
    const SampleLine line = readSampleLine(smplCsv_->text(), std::max(1, number));
    if (!line.error.isEmpty()) {
        showMessage(QStringLiteral("Alert!"), line.error);
        return;
    }
    sample_ = line.fields;
    // The number the reader reports is kept, not the one requested, so the next step counts from
    // the line actually shown.
    sampleNumber_ = line.number;
    showRows();
}

void FieldSetupDialog::headerClicked(int section) {
    if (section != kSampleColumn) return;
    // The right part of the header goes on to the next line, the left part back.
    const int x = fldAsgn_->mapFromGlobal(QCursor::pos()).x();
    if (x > 100)
        showSampleLine(sampleNumber_ + 1);
    else
        showSampleLine(std::max(1, sampleNumber_ - 1));
}

// Takes over only the other label's field rows, and only if its data type matches apart from
// letter case. The set name stays as it is.
void FieldSetupDialog::importFromLabel() {
    const QString path = chooseLabelFile();
    if (path.isEmpty()) return;
    const LabelFileResult other = readLabelFile(path);
    if (!other.ok()) {
        showMessage(QStringLiteral("Alert!"), other.error);
        return;
    }
    const QString otherType = other.document.attribString(QLatin1String(LabelDocument::kLabName),
                                                          QStringLiteral("DataSet"));
    if (otherType.compare(dataType_, Qt::CaseInsensitive) != 0) {
        showMessage(QStringLiteral("Alert!"),
                    QStringLiteral("This label does not match the label type you are using."));
        return;
    }
    // Only the working rows change; the label being edited is untouched until accept.
    rows_ = fieldRowsFromLabel(other.document);
    showRows();
}

// Puts the current sample name in the current grid row, then steps down so that repeated calls
// fill successive rows. With no current row, -1 becomes 0. In a grid of 3 rows, row 0 is followed
// by 1 and 2, and the selection then stays on 2.
void FieldSetupDialog::addName() {
    QListWidgetItem* name = fldNames_->currentItem();
    if (!name || fldAsgn_->rowCount() == 0) return;
    const int row = std::max(0, fldAsgn_->currentRow());
    fldAsgn_->item(row, kNameColumn)->setText(name->text().trimmed());  // itemChanged keeps rows_
    if (row + 1 < fldAsgn_->rowCount())
        fldAsgn_->setCurrentCell(row + 1, kNameColumn);
    else
        fldAsgn_->setCurrentCell(row, kNameColumn);
}

// Adds one blank row at the end: a grid of 5 rows grows to 6, and the cursor goes to index 5.
void FieldSetupDialog::newLine() {
    rows_.resize(static_cast<size_t>(fldAsgn_->rowCount()) + 1);
    showRows();
    fldAsgn_->setCurrentCell(fldAsgn_->rowCount() - 1, kNameColumn);
}

// The blank entry goes above the current one, or to the top when none is current.
void FieldSetupDialog::insertFieldName() {
    const int row = std::max(0, fldNames_->currentRow());
    auto* item = new QListWidgetItem(QString());
    // List items are not editable by default, so each one needs this flag.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    fldNames_->insertItem(row, item);
    fldNames_->setCurrentItem(item);
    if (isVisible()) fldNames_->editItem(item);
}

// Deletes the selected names, or the current one when none is selected. Deleting an item also
// takes it out of its list widget.
void FieldSetupDialog::deleteFieldNames() {
    QList<QListWidgetItem*> doomed = fldNames_->selectedItems();
    if (doomed.isEmpty() && fldNames_->currentItem()) doomed.append(fldNames_->currentItem());
    for (QListWidgetItem* item : doomed) delete item;
}

// Replaces the list with the file's names, dropping unsaved changes. programHome_ has to end with
// a separator, because the file name is appended directly.
void FieldSetupDialog::loadSampleFieldNames() {
    fldNames_->clear();
    for (const QString& name :
         readSampleFieldNames(programHome_ + QStringLiteral("CSVfield.SMP"))) {
        auto* item = new QListWidgetItem(name, fldNames_);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
}

// The only place that writes the sample names back; neither Ok nor Cancel does, so changes to the
// list are lost without it.
void FieldSetupDialog::saveSampleFieldNames() {
    QStringList names;
    for (int i = 0; i < fldNames_->count(); ++i) names.append(fldNames_->item(i)->text());
    const QString problem =
        writeSampleFieldNames(programHome_ + QStringLiteral("CSVfield.SMP"), names);
    if (!problem.isEmpty()) showMessage(QStringLiteral("Alert!"), problem);
}

// Writes the rows and the set name into the label and closes the window, but only if
// applyFieldSetToLabel reports no problem.
void FieldSetupDialog::accept() {
    // A name still being typed counts, as leaving the box would have kept it.
    fldAsgn_->setCurrentItem(nullptr);
    const QString name = fs_->currentText().trimmed();
    const QString problem = applyFieldSetToLabel(label_, settings_, name, rows_);
    if (!problem.isEmpty()) {
        showMessage(QStringLiteral("Alert!"), problem);
        return;  // the window stays open
    }
    labelChanged_ = true;
    // The name has to be in the box before rememberSetList, which stores what the box lists.
    if (fs_->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0) fs_->addItem(name);
    rememberSetList();
    QDialog::accept();
}

// Leaves the label alone, but does not take back field sets saved or deleted while the window was
// open. Escape and the window's close button arrive here too.
void FieldSetupDialog::reject() {
    rememberSetList();
    QDialog::reject();
}

// Blocks until the window closes. The result is true only after a successful Ok, which tells the
// caller that the label was written to.
bool runFieldSetupDialog(LabelDocument& label, Settings& settings, const QString& programHome,
                         const QString& labelPath, QWidget* parent) {
    FieldSetupDialog dialog(label, settings, programHome, labelPath, parent);
    dialog.exec();
    return dialog.labelChanged();
}

}  // namespace varnook
