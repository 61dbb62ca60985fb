/*
 * Lets the user pick a label file from a folder tree and a file list, with a live preview and the
 * label's data type beside it. Control runs one way: a folder chosen in the tree goes to
 * setFolder(), which refills the list, which chooses a file, which previewFile() loads; only a
 * successful load can enable OK. The path handed in stays untouched while browsing, and is
 * replaced on accept or emptied on reject. Both ways out store the window's place in the settings.
 */
#include "ui/OpenLabelDialog.h"

#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStackedLayout>
#include <QTreeView>
#include <QVBoxLayout>

#include "base/Paths.h"
#include "base/Settings.h"
#include "base/TwipsFont.h"
#include "labeldoc/LabelFile.h"
#include "ui/LabelView.h"

namespace varnook {

namespace {

// Made without a parent; the layout it is added to gives it one, and with that an owner.
QLabel* valueLabel(const QString& name) {
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumHeight(24);
    label->setStyleSheet(
        QStringLiteral("color: rgb(0, 0, 160); background: white; font-weight: bold;"));
    return label;
}

}  // namespace

OpenLabelDialog::OpenLabelDialog(Settings& settings, const QString& labelPath,
                                 const QString& programHome, const QString& requestedDataType,
                                 QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      labelPath_(labelPath),
      requestedType_(requestedDataType) {
    setObjectName(QStringLiteral("LblDialog"));
    setWindowTitle(tr("Open Label File"));
    resize(760, 480);

    folders_ = new QFileSystemModel(this);
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    dirs_ = new QTreeView;
    dirs_->setObjectName(QStringLiteral("Dir1"));
    // The model has to be set before the columns are hidden and before the selection model is
    // connected below, since both come from it.
    dirs_->setModel(folders_);
    for (int c = 1; c < folders_->columnCount(); ++c) dirs_->hideColumn(c);
    dirs_->header()->hide();
    dirs_->setSortingEnabled(true);
    dirs_->sortByColumn(0, Qt::AscendingOrder);
    dirs_->setMinimumWidth(240);

    files_ = new QListWidget;
    files_->setObjectName(QStringLiteral("File1"));

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(tr("Folders")));
    left->addWidget(dirs_, 3);
    left->addWidget(new QLabel(tr("Label files (*.lbl)")));
    left->addWidget(files_, 2);

    previewFrame_ = new QGroupBox(tr("Preview"));
    previewFrame_->setObjectName(QStringLiteral("PvFrame"));
    preview_ = new LabelView;
    preview_->setObjectName(QStringLiteral("ViewPro1"));
    previewNote_ = new QLabel;
    previewNote_->setObjectName(QStringLiteral("PreviewNote"));
    previewNote_->setAlignment(Qt::AlignCenter);
    previewNote_->setWordWrap(true);
    previewNote_->setStyleSheet(QStringLiteral("color: #555;"));
    auto* stack = new QStackedLayout;
    // A stacked layout shows one page at a time, and the first one added is the one shown at the
    // start: the note, until a label is loaded.
    stack->addWidget(previewNote_);
    stack->addWidget(preview_);
    previewFrame_->setLayout(stack);

    auto* typeBox = new QGroupBox(tr("Label Data Type"));
    dataType_ = valueLabel(QStringLiteral("LblTpe"));
    fieldSet_ = valueLabel(QStringLiteral("LblFldSet"));
    auto* typeLayout = new QHBoxLayout(typeBox);
    typeLayout->addWidget(dataType_, 1);
    typeLayout->addWidget(fieldSet_, 1);

    ok_ = new QPushButton(tr("OK"));
    ok_->setObjectName(QStringLiteral("BtnOK"));
    // Stays off until previewFile() has read a label of an acceptable type.
    ok_->setEnabled(false);
    ok_->setDefault(true);
    cancel_ = new QPushButton(tr("Cancel"));
    cancel_->setObjectName(QStringLiteral("BtnCan"));
    cancel_->setVisible(false);  // Esc answers it

    auto* buttons = new QHBoxLayout;
    if (!requestedType_.isEmpty()) {
        auto* note = new QLabel(
            tr("Only labels of the data type \"%1\" can be chosen.").arg(requestedType_));
        note->setObjectName(QStringLiteral("RequestedType"));
        buttons->addWidget(note);
    }
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(ok_);

    auto* right = new QVBoxLayout;
    right->addWidget(previewFrame_, 1);
    right->addWidget(typeBox);
    right->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 2);
    layout->addLayout(right, 3);

    connect(ok_, &QPushButton::clicked, this, &OpenLabelDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &OpenLabelDialog::reject);
    // Moving through the tree by mouse or keyboard and the setCurrentIndex() call in
    // revealFolder() all arrive here; setFolder() ignores the folder already shown.
    connect(dirs_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) setFolder(folders_->filePath(current));
            });
    // The list also changes its current item while it is being refilled, and ignoreClicks_ keeps
    // those changes from loading files.
    connect(files_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (!ignoreClicks_) previewFile(item);
    });
    connect(files_, &QListWidget::itemDoubleClicked, this, [this] {
        if (ok_->isEnabled()) accept();
    });

    // Place: remembered top and left (twips); a place off every screen falls back to centred.
    const DialogPlace place = settings_.labelDialogPlace();
    const double dpi = screenDpi(screen());
    const QPoint at(twipsToPixels(place.left, dpi), twipsToPixels(place.top, dpi));
    // Top and left both 0 count as no remembered place. Only the top left corner is tested against
    // the available area of the dialog's screen. At 96 dpi, 1500 twips are 100 pixels.
    if ((place.top != 0 || place.left != 0) && screen() &&
        screen()->availableGeometry().contains(at))
        move(at);

    clearPreview(tr("Choose a label file to see it here."));
    // Starts beside the label handed in, or in the program's folder if that path has no folder or
    // it no longer exists.
    QString start = folderOf(labelPath_);
    if (start.isEmpty() || !QDir(start).exists()) start = programHome;
    setFolder(start);
    // The model loads the folder and its parents in the background; the tree opens down to the
    // folder as they arrive.
    folders_->setRootPath(folder_);
    revealFolder();
    connect(folders_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        // Folders outside the path to folder_ are passed over. Once folder_ itself has loaded,
        // revealed_ ends the work, so that folders loaded later by browsing do not pull the tree
        // back.
        if (revealed_ || !folder_.startsWith(QDir(loaded).absolutePath())) return;
        revealFolder();
        revealed_ = QDir(loaded) == QDir(folder_);
    });
}

void OpenLabelDialog::revealFolder() {
    const QModelIndex index = folders_->index(QDir(folder_).absolutePath());
    // The model may not know the folder yet; the next directoryLoaded signal tries again.
    if (!index.isValid()) return;
    // Ancestors are expanded from the nearest up to the root, since an item shows only when all
    // its parents are open.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) dirs_->expand(up);
    dirs_->setCurrentIndex(index);
    dirs_->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void OpenLabelDialog::setFolder(const QString& folder) {
    QString f = QDir(folder).absolutePath();
    // folder_ always ends in "/", so a file name can be appended directly: "C:/Labels" becomes
    // "C:/Labels/". A root such as "/" already has it.
    if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
    // Returning here keeps the list and the chosen file when the same folder is reported again.
    if (f == folder_) return;
    folder_ = f;
    // The name comes from the path handed in, so a file of the same name is preselected in each
    // folder visited.
    fillFileList(fileNameOf(labelPath_));
}

void OpenLabelDialog::fillFileList(const QString& preselect) {
    // Held while the list is cleared and filled, and released before the one deliberate preview
    // below.
    ignoreClicks_ = true;
    files_->setVisible(false);
    files_->clear();
    QDir dir(folder_);
    dir.setNameFilters({QStringLiteral("*.lbl")});  // any letter case
    dir.setFilter(QDir::Files | QDir::Readable);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    files_->addItems(dir.entryList());
    QListWidgetItem* match = nullptr;
    for (int i = 0; i < files_->count() && !preselect.isEmpty(); ++i) {
        if (files_->item(i)->text().compare(preselect, Qt::CaseInsensitive) == 0) {
            match = files_->item(i);
            break;
        }
    }
    // No file of that name: the first one is chosen, and shown, so OK works at once.
    if (!match && files_->count() > 0) match = files_->item(0);
    if (match) {
        // The handler is still muted here, so the file is loaded once, by the direct call, and not
        // a second time through the signal.
        files_->setCurrentItem(match);
        ignoreClicks_ = false;
        previewFile(match);
    } else {
        clearPreview(tr("There are no label files in this folder."));
    }
    files_->setVisible(true);
    ignoreClicks_ = false;
}

void OpenLabelDialog::previewFile(QListWidgetItem* item) {
    if (!item) {
        clearPreview(tr("Choose a label file to see it here."));
        return;
    }
    const LabelFileResult file = readLabelFile(folder_ + item->text());
    if (!file.ok()) {
        clearPreview(file.error);
        return;
    }
    // Copied into a member because the view keeps only a pointer to its document; a local one
    // would be gone when the view next draws.
    previewDocument_ = file.document;
    preview_->setPictureFolder(
        folder_);  // relative pictures lie beside the label, as printing finds them
    preview_->setDocument(&previewDocument_);
    static_cast<QStackedLayout*>(previewFrame_->layout())->setCurrentWidget(preview_);
    const QString lab = QString::fromLatin1(LabelDocument::kLabName);
    const QString type = previewDocument_.attribString(lab, QStringLiteral("DataSet"));
    dataType_->setText(type);
    fieldSet_->setText(previewDocument_.attribString(lab, QStringLiteral("FieldSet")));
    // A label of another type is still previewed, but cannot be chosen. The comparison is exact,
    // letter case included.
    ok_->setEnabled(requestedType_.isEmpty() || type == requestedType_);
}

// Puts the dialog in its "nothing chosen" state: OK off, the reason in place of the picture, and
// the view's pointer to the document dropped.
void OpenLabelDialog::clearPreview(const QString& reason) {
    ok_->setEnabled(false);
    previewNote_->setText(reason);
    static_cast<QStackedLayout*>(previewFrame_->layout())->setCurrentWidget(previewNote_);
    preview_->setDocument(nullptr);
    dataType_->clear();
    fieldSet_->clear();
}

void OpenLabelDialog::accept() {
    QListWidgetItem* item = files_->currentItem();
    // Checked again because accept() is not tied to the button alone; without a loaded label of
    // the right type the dialog stays open.
    if (!ok_->isEnabled() || !item) return;
    labelPath_ = folder_ + item->text();
    rememberPlace();
    QDialog::accept();
}

void OpenLabelDialog::reject() {
    // An empty path tells a cancelled dialog from an accepted one. Esc and closing the window come
    // here too, through QDialog.
    labelPath_.clear();
    rememberPlace();
    QDialog::reject();
}

void OpenLabelDialog::rememberPlace() {
    const double dpi = screenDpi(screen());
    // Top comes first, then left, hence y() before x(). Kept in twips, so the place does not
    // depend on the screen's resolution: at 96 dpi, 100 pixels are stored as 1500.
    settings_.setLabelDialogPlace({pixelsToTwips(y(), dpi), pixelsToTwips(x(), dpi)});
}

}  // namespace varnook
