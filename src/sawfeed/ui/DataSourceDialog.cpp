#include "sawfeed/ui/DataSourceDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "sawfeed/FeedSwitches.h"

namespace varnook {

DataSourceDialog::DataSourceDialog(FeedSwitches& app, Hooks hooks, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      app_(app), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("LblFm"));
    setWindowTitle(QStringLiteral("Data Source"));

    disk_ = new QCheckBox(QStringLiteral("Load Data from Disk Only"), this);
    disk_->setObjectName(QStringLiteral("Disk"));
    frameSaw_ = new QGroupBox(QStringLiteral("Printing From Saw"), this);
    frameSaw_->setObjectName(QStringLiteral("FrameSaw"));
    serPort_ = new QRadioButton(QStringLiteral("Serial Port"), frameSaw_);
    serPort_->setObjectName(QStringLiteral("SerPort"));
    btnSerial_ = new QPushButton(QStringLiteral("Settings"), frameSaw_);
    btnSerial_->setObjectName(QStringLiteral("BtnSerial"));
    fScan_ = new QRadioButton(QStringLiteral("File Scan"), frameSaw_);
    fScan_->setObjectName(QStringLiteral("FScan"));
    label1_ = new QLabel(QStringLiteral("Path\\Name"), frameSaw_);
    label1_->setObjectName(QStringLiteral("Label1"));
    fsPath_ = new QLineEdit(frameSaw_);
    fsPath_->setObjectName(QStringLiteral("FSPath"));
    fsPath_->setMinimumWidth(260);
    auto* sources = new QButtonGroup(this);
    sources->addButton(serPort_);
    sources->addButton(fScan_);

    frameDM_ = new QGroupBox(QStringLiteral("Data Methods"), frameSaw_);
    frameDM_->setObjectName(QStringLiteral("FrameDM"));
    auto* dmLayout = new QVBoxLayout(frameDM_);
    const char* names[] = {"DMCmpRec", "DMUID", "DMPN"};
    const QString captions[] = {QStringLiteral("Complete Label Record"), QStringLiteral("Index by  Unique ID"),
                                QStringLiteral("Index by CNC Program Name")};
    auto* methods = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        dm_[i] = new QRadioButton(captions[i], frameDM_);
        dm_[i]->setObjectName(QLatin1String(names[i]));
        methods->addButton(dm_[i], i + 1);
        dmLayout->addWidget(dm_[i]);
    }
    frameDFN_ = new QGroupBox(QStringLiteral("Data Field Number"), frameSaw_);
    frameDFN_->setObjectName(QStringLiteral("FrameDFN"));
    dfn_ = new QSpinBox(frameDFN_);
    dfn_->setObjectName(QStringLiteral("DFN"));
    dfn_->setRange(0, 9999);
    dfn_->setToolTip(QStringLiteral("Data Field Number of Index Field"));
    auto* dfnLayout = new QVBoxLayout(frameDFN_);
    dfnLayout->addWidget(dfn_);
    dfnLayout->addStretch();

    auto* sawLayout = new QGridLayout(frameSaw_);
    sawLayout->addWidget(serPort_, 0, 0);
    sawLayout->addWidget(btnSerial_, 0, 1);
    sawLayout->addWidget(fScan_, 1, 0);
    sawLayout->addWidget(label1_, 2, 0);
    sawLayout->addWidget(fsPath_, 2, 1, 1, 2);
    sawLayout->addWidget(frameDM_, 3, 0, 1, 2);
    sawLayout->addWidget(frameDFN_, 3, 2);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BtnOK"));
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("BtnCan"));
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(disk_);
    layout->addWidget(frameSaw_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Opening: the stored switches, each running its click action.
    const FeedSettings stored = app_.settings().feed();
    fsPath_->setText(stored.fileScanPath);
    if (stored.dataMethod >= 1 && stored.dataMethod <= 3) dm_[stored.dataMethod - 1]->setChecked(true);
    dfn_->setValue(std::clamp(stored.dataFieldNumber, 0, 9999));
    if (stored.fromSerialPort) {
        serPort_->setChecked(true);
        sourceChosen();
    } else if (stored.fromFileScan) {
        fScan_->setChecked(true);
        sourceChosen();
    } else {
        disk_->setChecked(true);
        diskClicked();
    }

    connect(disk_, &QCheckBox::clicked, this, &DataSourceDialog::diskClicked);
    connect(serPort_, &QRadioButton::clicked, this, &DataSourceDialog::sourceChosen);
    connect(fScan_, &QRadioButton::clicked, this, &DataSourceDialog::sourceChosen);
    connect(methods, &QButtonGroup::idClicked, this, [this] { apply(); });
    connect(btnSerial_, &QPushButton::clicked, this, [this] {
        if (hooks_.serialSettings) hooks_.serialSettings();
    });
    connect(ok, &QPushButton::clicked, this, &DataSourceDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &DataSourceDialog::cancel);
}

FeedSettings DataSourceDialog::values() const {
    FeedSettings f = app_.feed();
    const bool saw = !disk_->isChecked();
    f.fromSerialPort = saw && serPort_->isChecked();
    f.fromFileScan = saw && fScan_->isChecked();
    f.fileScanPath = fsPath_->text();
    for (int i = 0; i < 3; ++i)
        if (dm_[i]->isChecked()) f.dataMethod = i + 1;
    f.dataFieldNumber = dfn_->value();
    return f;
}

void DataSourceDialog::apply() {
    // The running feed follows at its next tick, before OK. The watched file and the field
    // number take the dialog's values only at OK.
    FeedSettings f = values();
    f.fileScanPath = app_.feed().fileScanPath;
    f.dataFieldNumber = app_.feed().dataFieldNumber;
    app_.setFeed(f);
}

void DataSourceDialog::sourceChosen() {
    apply();
    if (hooks_.clearStatus) hooks_.clearStatus();
}

void DataSourceDialog::diskClicked() {
    const bool saw = !disk_->isChecked();
    frameSaw_->setEnabled(saw);
    for (QWidget* w : std::initializer_list<QWidget*>{serPort_, fScan_, btnSerial_, fsPath_, label1_, frameDM_, dm_[0], dm_[1], dm_[2], frameDFN_, dfn_})
        w->setEnabled(saw);
    apply();
    if (hooks_.clearStatus) hooks_.clearStatus();
}

void DataSourceDialog::accept() {
    const FeedSettings f = values();
    if (f.fromFileScan) {
        // The watched file is claimed and deleted: it is never a file the program reads.
        if (const QString clash = app_.watchedPathClash(f.fileScanPath); !clash.isEmpty()) {
            if (hooks_.alert) hooks_.alert(clash);
            else QMessageBox::warning(this, QStringLiteral("Alert!"), clash);
            fsPath_->setFocus();
            fsPath_->selectAll();
            return;
        }
    }
    app_.settings().setFeed(f);
    app_.setFeed(f);
    if (hooks_.portAfterOk) hooks_.portAfterOk(f.fromSerialPort);
    QDialog::accept();
}

void DataSourceDialog::cancel() {
    app_.setFeed(app_.settings().feed());
    QDialog::reject();
}

}  // namespace varnook
