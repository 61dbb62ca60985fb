/*
 * Runs the dialog in which the programs of a CNC folder get a type and a count and then become
 * rows of the part table. Choosing a folder in cncPath_ leads through folderChosen to scanFolder,
 * whose worker thread delivers the rows to model_ on the UI thread. The buttons edit those rows in
 * place through model_->change, addressed by the grid's selected rows. Folder list and mirror
 * texts are edited in the copy mirror_, which activate loads and only ok writes back. File,
 * question, message and printer dialogs go through replaceable handlers, so the commands can run
 * without a user.
 */
#include "partdata/ui/SelCncWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "base/Paths.h"
#include "base/TwipsFont.h"
#include "partdata/ui/ProgramListModel.h"
#include "printing/TablePrint.h"
#include "printing/printer/PrinterOutput.h"
#include "printing/ui/TableFitQuestion.h"

namespace varnook {

namespace {

/// The type cell: a list of the five items.
class TypeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only fills the list; the view then calls setEditorData to choose the entry and setModelData
    // to store it.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        box->addItems(programTypeTexts());
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // The edit value is a position in programTypeTexts(), not its text. The cast holds because
        // createEditor makes no other kind of editor.
        static_cast<QComboBox*>(editor)->setCurrentIndex(index.data(Qt::EditRole).toInt());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        // Hands the model the position again, so reading and writing a type use the same
        // numbering.
        model->setData(index, static_cast<QComboBox*>(editor)->currentIndex(), Qt::EditRole);
    }
};

// Title for an error from choosing a folder and for the errors collected by a scan.
const QString kErrorTitle = QStringLiteral(" ERROR Reported");

}  // namespace

// Installs the default dialogs, builds the controls and then fixes the size, in that order because
// the size hint needs the finished layout. No folder is read here; that waits for activate, when
// the window is shown.
SelCncWindow::SelCncWindow(ProgramListHost& app, QWidget* parent) : QDialog(parent), app_(app) {
    setObjectName(QStringLiteral("SelCNC"));
    setWindowTitle(QStringLiteral("CNC Program Select"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    fileChooser_ = [this](const QString& filter, const QString& folder) {
        QFileDialog dialog(this, tr("Add Path"), folder, filter);
        dialog.setObjectName(QStringLiteral("CDialCNC"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        // Suggests the index file by name, except for data type 2, whose filter in addPath admits
        // every file.
        dialog.selectFile(app_.dataTypeCode() == 2 ? QString() : QStringLiteral("Indice.Prg"));
        // An empty string stands for Cancel, and addPath ends on it.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().front();
    };
    questionHandler_ = [this](const QString& title, const QString& text) {
        return QMessageBox::warning(this, title, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    messageHandler_ = [this](const UserMessage& m) {
        // Only Information gets its own icon; the other kinds, Error included, are shown as
        // warnings.
        QMessageBox box(m.kind == UserMessage::Kind::Information ? QMessageBox::Information
                                                                 : QMessageBox::Warning,
                        m.title, m.text, QMessageBox::Ok, this);
        box.exec();
    };
    printerChooser_ = [this] {
        QPrinter printer;
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(tr("Print List"));
        // A default PrintTarget stands for Cancel; printList prints nothing without a printer
        // name.
        return dialog.exec() == QDialog::Accepted ? printTargetOf(printer) : PrintTarget();
    };
    buildControls();
    // A twip is 1/1440 inch, so at 96 dpi the 8655 x 5490 twips come to 577 x 366 pixels. The
    // layout's hint wins where fonts or style need more room.
    const double dpi = screenDpi(screen() ? screen() : QGuiApplication::primaryScreen());
    const QSize hint = sizeHint();
    setFixedSize(std::max(twipsToPixels(kWidth, dpi), hint.width()),
                 std::max(twipsToPixels(kHeight, dpi), hint.height()));
}

SelCncWindow::~SelCncWindow() {
    // A scan still running must end before the window it reports to goes.
    if (cancelScan_) cancelScan_->store(true);
    // Covers replaced scans too: their watchers stay children of the window until their finished
    // handler has run. Disconnecting keeps that handler from running on a window being destroyed,
    // and the wait is needed because the worker's progress callback holds this window's pointer.
    for (auto* watcher : findChildren<QFutureWatcher<ProgramScanResult>*>()) {
        watcher->disconnect(this);
        watcher->waitForFinished();
    }
}

// Makes the controls and connects them. Object names matter beyond styling, since setBusy looks
// two buttons up by name.
void SelCncWindow::buildControls() {
    const auto button = [](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption);
        b->setObjectName(QLatin1String(name));
        // In a QDialog push buttons are auto-default, so without this Enter in a text box would
        // press one of them.
        b->setAutoDefault(false);
        return b;
    };

    cncPath_ = new QComboBox;
    cncPath_->setObjectName(QStringLiteral("CNCPath"));
    cncPath_->setEditable(false);
    // Sizes the box for 30 characters instead of its longest path, so a deep folder does not ask
    // for a wider window.
    cncPath_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cncPath_->setMinimumContentsLength(30);
    addPathButton_ = button("CBAddCNCPath", QStringLiteral("Add Path"));
    deletePathButton_ = button("CBDelCNCPath", QStringLiteral("Del Path"));
    auto* top = new QHBoxLayout;
    top->addWidget(cncPath_, 1);
    top->addWidget(addPathButton_);
    top->addWidget(deletePathButton_);

    model_ = new ProgramListModel(this);
    prgList_ = new QTableView;
    prgList_->setObjectName(QStringLiteral("PrgList"));
    prgList_->setModel(model_);
    prgList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Whole rows must be selected: selectedRows() on the selection model reports only rows
    // selected in every column.
    prgList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    prgList_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // View columns count from 0 and ProgramRow::column from 1, so this is column 1 of a program,
    // its type.
    prgList_->setItemDelegateForColumn(0, new TypeDelegate(prgList_));
    prgList_->verticalHeader()->setDefaultSectionSize(prgList_->fontMetrics().height() + 4);
    prgList_->horizontalHeader()->setStretchLastSection(true);
    prgList_->horizontalHeader()->setResizeContentsPrecision(500);  // a big folder sizes quickly
    fitColumns();

    selFrame_ = new QGroupBox;
    selFrame_->setObjectName(QStringLiteral("SelFrame"));
    selFrame_->installEventFilter(this);
    auto* sel = new QGridLayout(selFrame_);
    const struct {
        const char* name;
        const char* caption;
        ProgramCommand command;
    } commands[] = {
        {"CmdClear", "Clear", ProgramCommand::Clear},
        {"CmdAuto", "Auto", ProgramCommand::Auto},
        {"CmdNorm", "Norm", ProgramCommand::Norm},
        {"CmdMirror", "Mirror", ProgramCommand::Mirror},
        {"CmdNM", "N + M", ProgramCommand::NandM},
        {"CmdSub", "-", ProgramCommand::Subtract},
        {"CmdAdd", "+", ProgramCommand::Add},
    };
    QPushButton* placed[8] = {};
    for (int i = 0; i < 7; ++i) {
        QPushButton* b = button(commands[i].name, QString::fromLatin1(commands[i].caption));
        // Copied for the lambda, because the commands array is gone when this function returns.
        const ProgramCommand command = commands[i].command;
        connect(b, &QPushButton::clicked, this, [this, command] { runCommand(command); });
        // Leaves slot 5 free for Sel All: commands 0 to 4 keep their place, "-" moves from 5 to 6
        // and "+" from 6 to 7.
        placed[i < 5 ? i : i + 1] = b;
    }
    placed[5] = button("BtnSelAll", QStringLiteral("Sel All"));
    connect(placed[5], &QPushButton::clicked, this, &SelCncWindow::selectAllNorm);
    // Two buttons to a row: slot 5 lands in row 2, column 1, beside "N + M", and "-" and "+" share
    // row 3.
    for (int i = 0; i < 8; ++i) sel->addWidget(placed[i], i / 2, i % 2);
    countBox_ = new QComboBox;
    countBox_->setObjectName(QStringLiteral("CboCnt"));
    // Items run from 0 without gaps, so an item's index is the count itself and chooseCount can
    // take it directly.
    for (int n = 0; n <= 20; ++n) countBox_->addItem(QLatin1Char(' ') + QString::number(n));
    countBox_->setCurrentIndex(-1);
    // activated comes only from the user and also when the same entry is picked again, so one
    // count can be given to several selections in turn.
    connect(countBox_, &QComboBox::activated, this, &SelCncWindow::chooseCount);
    sel->addWidget(countBox_, 4, 0, 1, 2);

    // Neither button has a member; setBusy finds both by these object names, so a rename must be
    // made there too.
    auto* clrAll = button("CmdClrAll", QStringLiteral("Clear Type"));
    auto* clrCnt = button("CMDClrCnt", QStringLiteral("Clear Count"));
    connect(clrAll, &QPushButton::clicked, this, &SelCncWindow::clearTypes);
    connect(clrCnt, &QPushButton::clicked, this, &SelCncWindow::clearCounts);
    auto* clearRow = new QHBoxLayout;
    clearRow->addWidget(clrAll);
    clearRow->addWidget(clrCnt);

    auto* mirrorFrame = new QGroupBox(QStringLiteral("Auto Mirror Characters"));
    mirrorFrame->setObjectName(QStringLiteral("MirFrame"));
    mirName_ = new QRadioButton(QStringLiteral("Name"));
    mirName_->setObjectName(QStringLiteral("MirName"));
    mirCmt_ = new QRadioButton(QStringLiteral("Cmt"));
    mirCmt_->setObjectName(QStringLiteral("MirCmt"));
    mirCmt_->setChecked(true);
    mirChar_ = new QLineEdit;
    mirChar_->setObjectName(QStringLiteral("MirChar"));
    mirStdChar_ = new QLineEdit;
    mirStdChar_->setObjectName(QStringLiteral("MirStdChar"));
    auto* mirrorGrid = new QGridLayout(mirrorFrame);
    mirrorGrid->addWidget(mirName_, 0, 0);
    mirrorGrid->addWidget(mirCmt_, 0, 1);
    const auto textRow = [&](int row, const QString& caption, QLineEdit* box) {
        auto* label = new QLabel(caption);
        label->setBuddy(box);
        box->setMaxLength(3);
        box->setMaximumWidth(6 * box->fontMetrics().averageCharWidth() + 12);
        mirrorGrid->addWidget(label, row, 0);
        mirrorGrid->addWidget(box, row, 1);
        // textEdited, unlike textChanged, stays silent on setText. Otherwise showMirrorPair,
        // having filled the first box, would make storeMirrorText save the second box's old text
        // into the newly chosen pair.
        connect(box, &QLineEdit::textEdited, this, &SelCncWindow::storeMirrorText);
    };
    textRow(1, QStringLiteral("Mirror"), mirChar_);
    textRow(2, QStringLiteral("N and M"), mirStdChar_);
    // One connection serves both buttons: they exclude each other, so choosing Cmt toggles Name
    // off and arrives here with false.
    connect(mirName_, &QRadioButton::toggled, this, [this](bool byName) {
        mirror_.selectMirrorByName = byName;
        showMirrorPair();
    });

    auto* side = new QVBoxLayout;
    side->addWidget(selFrame_);
    side->addLayout(clearRow);
    side->addWidget(mirrorFrame);
    side->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(prgList_, 1);
    middle->addLayout(side);

    prntLst_ = button("PrntLst", QStringLiteral("Print List"));
    scanNote_ = new QLabel;
    scanNote_->setObjectName(QStringLiteral("ScanNote"));
    okButton_ = button("CmdOK", QStringLiteral("Ok"));
    auto* cmdCan = button("CmdCan", QStringLiteral("Cancel"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(prntLst_);
    bottom->addWidget(scanNote_, 1);
    bottom->addWidget(okButton_);
    bottom->addWidget(cmdCan);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);

    connect(addPathButton_, &QPushButton::clicked, this, &SelCncWindow::addPath);
    connect(deletePathButton_, &QPushButton::clicked, this, &SelCncWindow::deletePath);
    connect(cncPath_, &QComboBox::currentIndexChanged, this, &SelCncWindow::folderChosen);
    connect(prntLst_, &QPushButton::clicked, this, &SelCncWindow::printList);
    connect(okButton_, &QPushButton::clicked, this, &SelCncWindow::ok);
    connect(cmdCan, &QPushButton::clicked, this, &SelCncWindow::cancel);
}

// The handlers given to this and the next three setters are called without a check, so each must
// hold a callable function.
void SelCncWindow::setFileChooser(std::function<QString(const QString&, const QString&)> chooser) {
    fileChooser_ = std::move(chooser);
}
void SelCncWindow::setQuestionHandler(std::function<bool(const QString&, const QString&)> handler) {
    questionHandler_ = std::move(handler);
}
void SelCncWindow::setMessageHandler(std::function<void(const UserMessage&)> handler) {
    messageHandler_ = std::move(handler);
}
void SelCncWindow::setPrinterChooser(std::function<PrintTarget()> chooser) {
    printerChooser_ = std::move(chooser);
}

// Refers to the model's own rows, so a later scan or command changes what the caller sees.
const std::vector<ProgramRow>& SelCncWindow::programs() const {
    return model_->rows();
}

void SelCncWindow::showMessage(const UserMessage& message) {
    messageHandler_(message);
}

void SelCncWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimized window.
    // Reloading then would discard the types and counts already given.
    if (!event->spontaneous()) activate();
}

// Reloads everything from the settings, dropping edits left from an earlier showing that ended in
// Cancel. While activating_ is set, folderChosen leaves the scan to this function, so the stored
// folder is not read twice.
void SelCncWindow::activate() {
    activating_ = true;
    mirror_ = app_.settings().cncFolders();
    {
        // The pair is shown once below, so the toggled handler need not run here as well.
        const QSignalBlocker blockName(mirName_);
        mirName_->setChecked(mirror_.selectMirrorByName);
        mirCmt_->setChecked(!mirror_.selectMirrorByName);
    }
    showMirrorPair();
    {
        // Adding items to an empty combo box selects the first one, which would reach folderChosen
        // for a folder nobody chose.
        const QSignalBlocker block(cncPath_);
        cncPath_->clear();
        cncPath_->addItems(mirror_.paths);
        cncPath_->setCurrentIndex(-1);
    }
    if (cncPath_->count() > 0) {
        // Choosing the stored folder reads its machine parameters; the scan follows once.
        if (mirror_.index >= 0 && mirror_.index < cncPath_->count())
            cncPath_->setCurrentIndex(mirror_.index);
        scanFolder(app_.cncFolderPath(cncPath_->currentText()));
    } else {
        scanFolder(QString());
    }
    activating_ = false;
}

// Reached by the user's choice and by every unblocked setCurrentIndex, which is how addPath,
// deletePath and activate get a folder read. Index -1 means no folder and is ignored.
void SelCncWindow::folderChosen(int index) {
    if (index < 0) return;
    const QString folder = app_.cncFolderPath(cncPath_->itemText(index));
    if (!activating_) scanFolder(folder);
    clearTypes();
    clearCounts();
    const QString error = app_.chooseCncFolder(folder);
    // The warning does not stop the folder's scan.
    if (!error.isEmpty()) showMessage({UserMessage::Kind::Warning, kErrorTitle, error});
}

// True from the start of a scan until its result is taken over; replaced scans still winding down
// do not count.
bool SelCncWindow::scanning() const {
    return watcher_ != nullptr;
}

// Replaces any scan under way and starts a new one on a worker thread. The grid is emptied at once
// and refilled only by the finished handler of the newest scan, so results of two folders never
// mix.
void SelCncWindow::scanFolder(const QString& folder) {
    if (cancelScan_) cancelScan_->store(true);  // a scan still running is no longer wanted
    cancelScan_.reset();
    watcher_ = nullptr;
    app_.setFolderListMode(false);
    // Finishes at once: scanFinished is emitted before this call returns, so a listener must be
    // connected beforehand.
    if (folder.isEmpty()) {
        model_->setRows({});
        setBusy(false);
        emit scanFinished();
        return;
    }
    // Each scan gets its own flag. Resetting a shared one would revive the old worker, which must
    // go on seeing true.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    cancelScan_ = cancel;
    scanningFolder_ = folder;
    model_->setRows({});
    setBusy(true);
    scanNote_->setText(tr("Reading the programs of %1 ...").arg(folder));
    auto* watcher = new QFutureWatcher<ProgramScanResult>(this);
    watcher_ = watcher;
    // Runs on the UI thread, so it may touch the model and widgets.
    connect(watcher, &QFutureWatcher<ProgramScanResult>::finished, this, [this, watcher, cancel] {
        watcher->deleteLater();
        // The watcher is released even for a replaced scan, whose flag no longer is the one in
        // cancelScan_.
        if (cancel != cancelScan_ || cancel->load()) return;  // another folder was chosen since
        // Cleared before anything is shown or emitted, so scanning() is already false for
        // listeners and late progress notes are dropped.
        watcher_ = nullptr;
        ProgramScanResult result = watcher->result();
        model_->setRows(std::move(result.rows));
        fitColumns();
        app_.setFolderListMode(result.folderListMode);
        setBusy(false);
        const int programs = model_->rowCount();
        // Must follow setBusy(false), which empties the note.
        scanNote_->setText(programs == 1 ? tr("1 program") : tr("%1 programs").arg(programs));
        if (!result.errors.isEmpty())
            showMessage({UserMessage::Kind::Warning, kErrorTitle, scanErrorMessage(result.errors)});
        emit scanFinished();
    });
    // Called on the worker thread, where widgets must not be touched, so the text is set by a call
    // queued to the UI thread.
    const auto progress = [this, folder](int examined) {
        QMetaObject::invokeMethod(
            this,
            [this, folder, examined] {
                // A queued call can arrive after its scan ended or was replaced; without this test
                // it would overwrite the final program count or the note of another folder.
                if (watcher_ && scanningFolder_ == folder)
                    scanNote_->setText(
                        tr("Reading the programs of %1 ... %2 files").arg(folder).arg(examined));
            },
            Qt::QueuedConnection);
    };
    // Set after connecting, so that even a very short scan cannot finish unnoticed. The lambda's
    // own copy of cancel keeps the flag alive for as long as the worker uses its raw pointer.
    watcher->setFuture(QtConcurrent::run(
        [folder, cancel, progress] { return scanProgramFolder(folder, progress, cancel.get()); }));
}

void SelCncWindow::fitColumns() {
    // As wide as the texts, the comment at most 25 characters, so the sizes stay in view.
    const int ch = prgList_->fontMetrics().averageCharWidth();
    // Least widths in average characters, one for each column. With 7-pixel characters the first
    // column gets at least 6 * 7 + 8 = 50 pixels, and the fourth between 64 and 183.
    const int least[kProgramListColumns] = {6, 5, 8, 8, 5, 5, 5, 7, 3};
    prgList_->resizeColumnsToContents();
    for (int c = 0; c < kProgramListColumns; ++c) {
        int width = std::max(prgList_->columnWidth(c), least[c] * ch + 8);
        if (c == 3) width = std::min(width, 25 * ch + 8);
        prgList_->setColumnWidth(c, width);
    }
}

// Locks what works on the rows while they are being read. The folder list, its two buttons and
// Cancel stay usable, so a slow scan can be left for another folder.
void SelCncWindow::setBusy(bool busy) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{prgList_, selFrame_, prntLst_, okButton_,
                                         findChild<QPushButton*>(QStringLiteral("CmdClrAll")),
                                         findChild<QPushButton*>(QStringLiteral("CMDClrCnt"))})
        w->setEnabled(!busy);
    if (!busy) scanNote_->clear();
}

// Name and Cmt each keep their own two texts; the boxes show the pair of the current choice.
void SelCncWindow::showMirrorPair() {
    mirChar_->setText(mirror_.selectMirrorByName ? mirror_.mirrorCharName : mirror_.mirrorCharCmt);
    mirStdChar_->setText(mirror_.selectMirrorByName ? mirror_.mirrorStdCharName
                                                    : mirror_.mirrorStdCharCmt);
}

// Writes both boxes to the pair on show, trimmed. The boxes themselves keep the typed blanks, so
// the cursor does not jump while typing.
void SelCncWindow::storeMirrorText() {
    const QString mirror = mirChar_->text().trimmed();
    const QString standard = mirStdChar_->text().trimmed();
    if (mirror_.selectMirrorByName) {
        mirror_.mirrorCharName = mirror;
        mirror_.mirrorStdCharName = standard;
    } else {
        mirror_.mirrorCharCmt = mirror;
        mirror_.mirrorStdCharCmt = standard;
    }
}

std::vector<int> SelCncWindow::selectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : prgList_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model promises no row order, so the commands are given ascending row numbers.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The model reports changed data rather than a reset, so the selection survives and "+" can be
// pressed repeatedly on the same rows.
void SelCncWindow::runCommand(ProgramCommand command) {
    const std::vector<int> rows = selectedRows();
    model_->change(
        [&](std::vector<ProgramRow>& list) { applyProgramCommand(list, rows, command); });
    // The click may have moved the focus to the button; the list takes it back for the keyboard.
    prgList_->setFocus();
}

// The rows stay selected afterwards, so a count can be chosen for all of them next.
void SelCncWindow::selectAllNorm() {
    prgList_->selectAll();
    runCommand(ProgramCommand::Norm);
}

void SelCncWindow::chooseCount(int n) {
    const std::vector<int> rows = selectedRows();
    model_->change([&](std::vector<ProgramRow>& list) { setProgramCount(list, rows, n); });
    prgList_->setFocus();
}

// Works on the whole list whatever is selected, as clearCounts does.
void SelCncWindow::clearTypes() {
    prgList_->clearSelection();
    model_->change([](std::vector<ProgramRow>& list) { clearProgramTypes(list); });
}

void SelCncWindow::clearCounts() {
    prgList_->clearSelection();
    model_->change([](std::vector<ProgramRow>& list) { clearProgramCounts(list); });
}

// A press on the bare window area drops the selection; presses handled by a child widget do not
// arrive here.
void SelCncWindow::mousePressEvent(QMouseEvent* event) {
    prgList_->clearSelection();
    QDialog::mousePressEvent(event);
}

// Gives the free area of selFrame_ the same effect as the bare window. The event is passed on, not
// swallowed.
bool SelCncWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == selFrame_ && event->type() == QEvent::MouseButtonPress)
        prgList_->clearSelection();
    return QDialog::eventFilter(watched, event);
}

// Adds the folder of a chosen file and selects it, which starts its scan through folderChosen. The
// longer list reaches the settings only with Ok.
void SelCncWindow::addPath() {
    const int code = app_.dataTypeCode();
    const QString filter =
        code == 2
            ? QStringLiteral("Orvalis (*)")
            : QStringLiteral("Kaltro/Marlovex Index (INDICE.PRG Indice.prg Indice.Prg indice.prg)");
    // Starts the file dialog in the folder now chosen, or with no folder when none is.
    const QString current =
        cncPath_->currentIndex() >= 0 ? app_.cncFolderPath(cncPath_->currentText()) : QString();
    const QString file = fileChooser_(filter, current);
    if (file.isEmpty()) return;  // Cancel ends the command silently
    cncPath_->addItem(folderOf(file));
    cncPath_->setCurrentIndex(cncPath_->count() - 1);
}

void SelCncWindow::deletePath() {
    const int index = cncPath_->currentIndex();
    if (index < 0) return;
    {
        // Removal makes the combo box move to a neighbour; blocked, that passing choice starts no
        // scan.
        const QSignalBlocker block(cncPath_);
        cncPath_->removeItem(index);
        // Without this, deleting A from A, B, C would leave B current at index 0, and choosing 0
        // below would signal no change, so B would never be scanned.
        cncPath_->setCurrentIndex(-1);
    }
    if (cncPath_->count() > 0) cncPath_->setCurrentIndex(0);
}

// Asks first, then copies the listed rows, not just the selected ones, into a table for the common
// table printing.
void SelCncWindow::printList() {
    if (questionHandler_(QStringLiteral("Printing "), QStringLiteral("Print Directory List?"))) {
        PartTable table;
        table.setFieldCount(kProgramListColumns);
        for (const ProgramRow& row : model_->rows()) {
            QStringList fields;
            for (int c = 1; c <= kProgramListColumns; ++c) fields << row.column(c);
            table.appendRow(fields);
        }
        table.setFieldNames(programListHeaders());
        const std::optional<TableFit> fit = tableFitFor(this, table, false);
        // Without a fit the printer is never asked for and the target stays empty, so neither
        // branch below runs and *fit is read only when it is set.
        const PrintTarget printer = fit ? printerChooser_() : PrintTarget();
        // A PDF file never replaces a program of the folder or a file the labels read.
        const QString refusal =
            printer.isPdfFile() ? app_.printOutputRefusal(printer.pdfPath) : QString();
        if (!refusal.isEmpty()) {
            showMessage({UserMessage::Kind::Warning, QStringLiteral("Print"), refusal});
        } else if (!printer.printer.isEmpty()) {
            const PageDocument doc = partTableDocument(table, app_.dataFileName(), false, *fit);
            const QString error = printDocument(doc, printer, 0, -1, tr("Program list"));
            if (!error.isEmpty())
                showMessage({UserMessage::Kind::Error, QStringLiteral("Tallimo"), error});
        }
    }
    prgList_->setFocus();
}

// Checks the limit, saves the folders and mirror texts, makes the part table rows and closes. The
// settings are saved even when the import then makes no rows.
void SelCncWindow::ok() {
    // A list too long to print stays open, so that its counts can be lowered.
    if (const QString tooMany = programListLimitError(model_->rows()); !tooMany.isEmpty()) {
        showMessage({UserMessage::Kind::Warning, QStringLiteral("Alert!"), tooMany});
        return;
    }
    prgList_->clearSelection();
    // The window goes away before the import, which runs on the UI thread under a wait cursor.
    hide();
    mirror_.paths.clear();
    // Saves the texts as listed, not the results of cncFolderPath; activate puts the same texts
    // back and resolves them again.
    for (int i = 0; i < cncPath_->count(); ++i) mirror_.paths << cncPath_->itemText(i);
    mirror_.index = cncPath_->currentIndex();
    app_.settings().setCncFolders(mirror_);
    // Override cursors stack, so each one set needs its own restore; a return added in between
    // would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int made = app_.importProgramList(model_->rows());
    // The list came from a folder: the Data Source names it, as it names a part list's file.
    if (made > 0 && cncPath_->currentIndex() >= 0) {
        const QString folder = app_.cncFolderPath(cncPath_->currentText());
        app_.setDataFile(QString(), QDir::toNativeSeparators(QDir::cleanPath(folder)));
    }
    QApplication::restoreOverrideCursor();
    accept();
}

// Saves nothing, so changes to paths and mirror texts end with the window. Calls the base class
// directly, because this class's reject() leads back here.
void SelCncWindow::cancel() {
    prgList_->clearSelection();
    QDialog::reject();
}

// Escape and the title bar's close button arrive here, so they end the dialog just as Cancel does.
void SelCncWindow::reject() {
    cancel();
}

}  // namespace varnook
