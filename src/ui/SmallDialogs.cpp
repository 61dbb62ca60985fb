/*
 * Builds three small dialogs: one picks a folder, one a data type from a fixed list, and one asks
 * for a line of text. In the folder dialog the path box holds the answer: clicks in the tree, a
 * picked drive and typing all end up as its text, and accept() reads that back through
 * shownFolder(). showFolder() brings the tree, the box and the drive list to the same folder. The
 * folder goes straight into the caller's string, while position and last folder go to Settings.
 * The other two dialogs hand out their answer only once the dialog result is Accepted.
 */
#include "ui/SmallDialogs.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

#include "base/Settings.h"
#include "base/TwipsFont.h"
#include "ui/NamedWidget.h"

namespace varnook {

namespace {

/// The drive (mount point) a folder lies on.
QString driveOf(const QString& folder) {
    const QStorageInfo info(folder);
    // An invalid answer, as for a folder that does not exist, falls back to the root, so the
    // result can still be looked up in the drive list.
    return info.isValid() ? info.rootPath() : QDir::rootPath();
}

}  // namespace

DirBrowseDialog::DirBrowseDialog(Settings& settings, QString& chosenFolder, QWidget* parent,
                                 const QString& startFolder)
    : QDialog(parent), settings_(settings), chosen_(chosenFolder) {
    setObjectName(QStringLiteral("DirBrws"));
    setWindowTitle(QStringLiteral("Directory Selection"));

    mountBox_ = new QComboBox(this);
    mountBox_->setObjectName(QStringLiteral("Drive1"));
    // The root is put in first so that it heads the list; the check below then keeps it, and a
    // volume mounted twice at one place, from showing up again.
    QStringList drives{QDir::rootPath()};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && !drives.contains(volume.rootPath()))
            drives.append(volume.rootPath());
    mountBox_->addItems(drives);

    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // Setting the root path is what makes the model start reading and watching folders.
    model_->setRootPath(QDir::rootPath());
    folderTree_ = new QTreeView(this);
    folderTree_->setObjectName(QStringLiteral("Dir1"));
    folderTree_->setModel(model_);
    for (int c = 1; c < model_->columnCount(); ++c) folderTree_->hideColumn(c);
    folderTree_->header()->hide();
    folderTree_->setMinimumSize(320, 260);

    // The path box: shows the folder, and a folder typed or pasted into it is gone to.
    labDir_ = new QLineEdit(this);
    labDir_->setObjectName(QStringLiteral("LabDir"));
    labDir_->setMinimumWidth(320);

    auto* ok = namedWidget<QPushButton>("BtnOK", QStringLiteral("OK"), this);
    auto* cancel = namedWidget<QPushButton>("BtnCan", QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    auto* layout = new QGridLayout(this);
    layout->addWidget(labDir_, 0, 0, 1, 2);
    layout->addWidget(folderTree_, 1, 0, 3, 1);
    layout->addWidget(ok, 1, 1);
    layout->addWidget(cancel, 2, 1);
    layout->addWidget(mountBox_, 4, 0);
    connect(ok, &QPushButton::clicked, this, &DirBrowseDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &DirBrowseDialog::reject);
    // Connected only after setModel(), because that call gives the tree a new selection model. The
    // typing_ test keeps showFolder() from overwriting a half-typed path with the tree's cleaned
    // one.
    connect(folderTree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                if (index.isValid() && !typing_)
                    labDir_->setText(QDir::cleanPath(model_->filePath(index)));
            });
    // activated fires for the user's choices only, so the setCurrentIndex() calls in showFolder()
    // and drivePicked() do not come back here.
    connect(mountBox_, &QComboBox::activated, this, &DirBrowseDialog::drivePicked);
    // The model reads folders in the background: the shown folder is kept in view as its
    // parents arrive.
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        // The slash makes this a test for a real parent: with "/home" loaded, "/home/ann" matches
        // but "/homework" does not. The root needs its own case, since adding a slash to it gives
        // "//", which no clean path starts with.
        const QString shown = shownFolder();
        if (shown == loaded || shown.startsWith(QDir(loaded).absolutePath() + QLatin1Char('/')) ||
            loaded == QDir::rootPath())
            folderTree_->scrollTo(folderTree_->currentIndex(), QAbstractItemView::PositionAtCenter);
    });
    // textEdited is silent on setText(), so only typing and pasting arrive here. While the text is
    // not yet a folder, as with "/ho" on the way to "/home", the tree stays put.
    connect(labDir_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (QFileInfo(text).isDir()) showFolder(text, false);
    });

    // Place: remembered top and left (twips); failures are ignored.
    const DialogPlace place = settings_.dirDialogPlace();
    const double dpi = screenDpi(screen());
    const QPoint at(twipsToPixels(place.left, dpi), twipsToPixels(place.top, dpi));
    // Zero for both means that no place was remembered. A point outside the usable screen area,
    // perhaps from a monitor since removed, is skipped so that the dialog cannot open out of
    // sight.
    if ((place.top != 0 || place.left != 0) && screen() &&
        screen()->availableGeometry().contains(at))
        move(at);

    // chosen_ is a reference, so the remembered folder is written into the caller's string here.
    // An empty or vanished folder fails isDir() and falls through to the next candidate below.
    if (chosen_.isEmpty()) chosen_ = settings_.dirDialogLastDir();
    QString start = chosen_;
    if (!QFileInfo(start).isDir()) start = startFolder;
    if (!QFileInfo(start).isDir()) start = QDir::homePath();
    showFolder(start);
}

// Works from the box's text, so the result may be a path that does not exist; accept() checks for
// that. Cleaning turns "/home//ann/" into "/home/ann".
QString DirBrowseDialog::shownFolder() const {
    return QDir::cleanPath(labDir_->text());
}

// Leaves everything unchanged if the folder is gone or the model has no index for it. Otherwise
// the tree moves first, then the box, then the drive list.
void DirBrowseDialog::showFolder(const QString& folder, bool showPath) {
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    if (!QFileInfo(clean).isDir()) return;  // a folder that went away: stay where we are
    const QModelIndex index = model_->index(clean);
    if (!index.isValid()) return;
    typing_ = !showPath;  // while typing, the tree follows the box, not the other way round
    // This runs the currentChanged handler before it returns, which is why typing_ is set just
    // around it.
    folderTree_->setCurrentIndex(index);
    typing_ = false;
    // Opens the ancestors only; the folder itself stays collapsed.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) folderTree_->expand(up);
    folderTree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
    if (showPath) labDir_->setText(clean);
    // Kept as the drive to return to when drivePicked() meets an unreadable one. A drive mounted
    // after the dialog was built is not in the list, and the selection then stays as it is.
    goodDrive_ = driveOf(clean);
    const int d = mountBox_->findText(goodDrive_);
    if (d >= 0) mountBox_->setCurrentIndex(d);
}

// The box already shows the new drive at this point, so a refusal has to set it back to
// goodDrive_. Tree and path box have not moved yet and need no repair.
void DirBrowseDialog::drivePicked(int index) {
    const QString drive = mountBox_->itemText(index);
    if (!QDir(drive).isReadable()) {
        QMessageBox::warning(this, QStringLiteral("Alert"),
                             QStringLiteral("Drive ") + drive + QStringLiteral(" is unavailable."));
        const int back = mountBox_->findText(goodDrive_);
        if (back >= 0) mountBox_->setCurrentIndex(back);
        return;
    }
    showFolder(drive);
}

// Converts with the current screen's dpi, the reverse of what the constructor does; the vertical
// position goes first.
void DirBrowseDialog::rememberPlace() {
    const double dpi = screenDpi(screen());
    settings_.setDirDialogPlace({pixelsToTwips(y(), dpi), pixelsToTwips(x(), dpi)});
}

void DirBrowseDialog::accept() {
    if (!QFileInfo(shownFolder()).isDir()) {
        QMessageBox::warning(
            this, QStringLiteral("Alert"),
            tr("There is no folder %1.").arg(QDir::toNativeSeparators(shownFolder())));
        return;
    }
    // The caller gets the folder with a slash at the end, Settings without: "/home/ann/" against
    // "/home/ann". The root already ends in one and is not given a second.
    QString folder = shownFolder();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    chosen_ = folder;
    settings_.setDirDialogLastDir(shownFolder());
    rememberPlace();
    byButton_ = true;
    QDialog::accept();
}

// Reached directly from Cancel and Esc, and also from QDialog::closeEvent(), which calls reject()
// on a visible dialog. In that second case byButton_ is already true, so the last folder is not
// saved.
void DirBrowseDialog::reject() {
    // Cancel and Esc keep the chosen folder; the close box (closeEvent) empties it.
    if (!byButton_) {
        settings_.setDirDialogLastDir(shownFolder());
        rememberPlace();
        byButton_ = true;
    }
    QDialog::reject();
}

void DirBrowseDialog::closeEvent(QCloseEvent* event) {
    if (!byButton_) {
        chosen_.clear();
        rememberPlace();
        // Must be set before the base call, or reject() would treat the close box like Cancel and
        // store the last folder.
        byButton_ = true;
    }
    QDialog::closeEvent(event);
}

DataTypeDialog::DataTypeDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SelDataSet"));
    setWindowTitle(QStringLiteral("Data Type Selection"));
    auto* label =
        namedWidget<QLabel>("Label1", QStringLiteral("Select Data Type For This Label"), this);
    dataSet_ = new QComboBox(this);
    dataSet_->setObjectName(QStringLiteral("DataSet"));
    dataSet_->setEditable(false);
    // These texts are also the values that dataType() returns, so renaming an entry changes what
    // callers receive.
    dataSet_->addItems({QStringLiteral("Custom CSV"), QStringLiteral("Orvalis"),
                        QStringLiteral("Marlovex"), QStringLiteral("PXOut")});
    dataSet_->setCurrentIndex(0);
    auto* ok = namedWidget<QPushButton>("OKButton", QStringLiteral("OK"), this);
    auto* cancel = namedWidget<QPushButton>("CancelButton", QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(dataSet_);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &DataTypeDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &DataTypeDialog::reject);
}

void DataTypeDialog::accept() {
    // Copied only on OK, so chosen_ stays empty if the dialog is cancelled.
    chosen_ = dataSet_->currentText();
    QDialog::accept();
}

TextPromptDialog::TextPromptDialog(const QString& title, const QString& prompt, const QString& text,
                                   QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("EText"));
    setWindowTitle(title);
    auto* label = new QLabel(prompt, this);
    label->setObjectName(QStringLiteral("Prompt"));
    edit_ = new QLineEdit(text, this);
    edit_->setObjectName(QStringLiteral("Text1"));
    edit_->setMinimumWidth(320);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("Problem"));
    problem_->setWordWrap(true);
    problem_->setStyleSheet(QStringLiteral("color: #b00000;"));
    problem_->hide();
    layout->addWidget(edit_);
    layout->addWidget(problem_);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &TextPromptDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The refusal applies to the text as it was, so the first edit takes it away.
    connect(edit_, &QLineEdit::textEdited, problem_, &QWidget::hide);
}

// Without a check any text is accepted, even an empty one. With one, an empty reply lets the
// dialog close, and any other reply is shown as the reason and keeps it open.
void TextPromptDialog::accept() {
    if (check_) {
        const QString refusal = check_(edit_->text());
        if (!refusal.isEmpty()) {
            problem_->setText(refusal);
            problem_->show();
            adjustSize();  // room for the message's lines
            edit_->setFocus();
            return;
        }
    }
    QDialog::accept();
}

// Also empty while the dialog is still open, since the result is not Accepted yet. An empty line
// confirmed with OK looks the same as Cancel here; result() tells them apart.
QString TextPromptDialog::text() const {
    return result() == Accepted ? edit_->text() : QString();
}

}  // namespace varnook
