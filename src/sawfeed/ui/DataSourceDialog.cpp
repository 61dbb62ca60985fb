/*
 * Lets the user pick where part data comes from and applies the pick to the running feed while the
 * window is still open. A click on Disk, a source or a data method ends in apply(), which turns
 * the controls into FeedSettings through values() and passes them to the FeedSwitches object. Two
 * sets of switches are in play: the running feed's, changed by those clicks, and the stored ones,
 * written in accept() and read back in cancel(). The watched path and the field number reach the
 * running feed only through accept().
 */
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
#include "ui/NamedWidget.h"

namespace varnook {

// Creates the controls, then shows the stored switches, then connects the signals. The controls
// must all exist before the switches are shown, because sourceChosen() and diskClicked() go
// through apply() to values(), which reads the buttons, the path and the spin box.
DataSourceDialog::DataSourceDialog(FeedSwitches& app, Hooks hooks, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      app_(app),
      hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("LblFm"));
    setWindowTitle(QStringLiteral("Data Source"));

    diskOnly_ = namedWidget<QCheckBox>("Disk", QStringLiteral("Load Data from Disk Only"), this);
    sawFrame_ = namedWidget<QGroupBox>("FrameSaw", QStringLiteral("Printing From Saw"), this);
    serialPort_ = namedWidget<QRadioButton>("SerPort", QStringLiteral("Serial Port"), sawFrame_);
    serialSettingsButton_ =
        namedWidget<QPushButton>("BtnSerial", QStringLiteral("Settings"), sawFrame_);
    fileScan_ = namedWidget<QRadioButton>("FScan", QStringLiteral("File Scan"), sawFrame_);
    pathCaption_ = namedWidget<QLabel>("Label1", QStringLiteral("Path\\Name"), sawFrame_);
    watchedPath_ = new QLineEdit(sawFrame_);
    watchedPath_->setObjectName(QStringLiteral("FSPath"));
    watchedPath_->setMinimumWidth(260);
    auto* sources = new QButtonGroup(this);
    sources->addButton(serialPort_);
    sources->addButton(fileScan_);

    methodFrame_ = namedWidget<QGroupBox>("FrameDM", QStringLiteral("Data Methods"), sawFrame_);
    auto* dmLayout = new QVBoxLayout(methodFrame_);
    const char* names[] = {"DMCmpRec", "DMUID", "DMPN"};
    const QString captions[] = {QStringLiteral("Complete Label Record"),
                                QStringLiteral("Index by  Unique ID"),
                                QStringLiteral("Index by CNC Program Name")};
    auto* methods = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        dataMethods_[i] = new QRadioButton(captions[i], methodFrame_);
        dataMethods_[i]->setObjectName(QLatin1String(names[i]));
        methods->addButton(dataMethods_[i], i + 1);
        dmLayout->addWidget(dataMethods_[i]);
    }
    keyFieldFrame_ =
        namedWidget<QGroupBox>("FrameDFN", QStringLiteral("Data Field Number"), sawFrame_);
    keyField_ = new QSpinBox(keyFieldFrame_);
    keyField_->setObjectName(QStringLiteral("DFN"));
    keyField_->setRange(0, 9999);
    keyField_->setToolTip(QStringLiteral("Data Field Number of Index Field"));
    auto* dfnLayout = new QVBoxLayout(keyFieldFrame_);
    dfnLayout->addWidget(keyField_);
    dfnLayout->addStretch();

    auto* sawLayout = new QGridLayout(sawFrame_);
    sawLayout->addWidget(serialPort_, 0, 0);
    sawLayout->addWidget(serialSettingsButton_, 0, 1);
    sawLayout->addWidget(fileScan_, 1, 0);
    sawLayout->addWidget(pathCaption_, 2, 0);
    sawLayout->addWidget(watchedPath_, 2, 1, 1, 2);
    sawLayout->addWidget(methodFrame_, 3, 0, 1, 2);
    sawLayout->addWidget(keyFieldFrame_, 3, 2);

    auto* ok = namedWidget<QPushButton>("BtnOK", QStringLiteral("OK"), this);
    auto* cancelButton = namedWidget<QPushButton>("BtnCan", QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(diskOnly_);
    layout->addWidget(sawFrame_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Opening: the stored switches, each running its click action.
    const FeedSettings stored = app_.settings().feed();
    watchedPath_->setText(stored.fileScanPath);
    // Methods are stored as 1 to 3 and sit in the array at 0 to 2, so a stored 2 checks
    // dataMethods_[1]. A number outside that range checks no button, and values() then keeps the
    // running feed's method.
    if (stored.dataMethod >= 1 && stored.dataMethod <= 3)
        dataMethods_[stored.dataMethod - 1]->setChecked(true);
    keyField_->setValue(std::clamp(stored.dataFieldNumber, 0, 9999));
    // Serial wins if both sources are stored as on. setChecked() does not emit clicked(), so the
    // click's work is called by hand here.
    if (stored.fromSerialPort) {
        serialPort_->setChecked(true);
        sourceChosen();
    } else if (stored.fromFileScan) {
        fileScan_->setChecked(true);
        sourceChosen();
    } else {
        // Neither source button gets checked on this branch, so unticking Disk later still gives
        // false for both sources until one of them is clicked.
        diskOnly_->setChecked(true);
        diskClicked();
    }

    connect(diskOnly_, &QCheckBox::clicked, this, &DataSourceDialog::diskClicked);
    connect(serialPort_, &QRadioButton::clicked, this, &DataSourceDialog::sourceChosen);
    connect(fileScan_, &QRadioButton::clicked, this, &DataSourceDialog::sourceChosen);
    connect(methods, &QButtonGroup::idClicked, this, [this] { apply(); });
    connect(serialSettingsButton_, &QPushButton::clicked, this, [this] {
        if (hooks_.serialSettings) hooks_.serialSettings();
    });
    connect(ok, &QPushButton::clicked, this, &DataSourceDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &DataSourceDialog::cancel);
}

// Starts from the running feed's settings, so whatever the controls do not set is carried along
// unchanged. While Disk is ticked both sources read as false, yet their buttons keep their checks,
// so unticking it brings the earlier source back.
FeedSettings DataSourceDialog::values() const {
    FeedSettings f = app_.feed();
    const bool saw = !diskOnly_->isChecked();
    f.fromSerialPort = saw && serialPort_->isChecked();
    f.fromFileScan = saw && fileScan_->isChecked();
    f.fileScanPath = watchedPath_->text();
    for (int i = 0; i < 3; ++i)
        if (dataMethods_[i]->isChecked()) f.dataMethod = i + 1;
    f.dataFieldNumber = keyField_->value();
    return f;
}

void DataSourceDialog::apply() {
    // The running feed follows at its next tick, before OK. The watched file and the field
    // number take the dialog's values only at OK.
    FeedSettings f = values();
    // With "a.txt" in the running feed and "b.txt" half typed in the box, a click on a data method
    // changes the method and leaves the feed on "a.txt".
    f.fileScanPath = app_.feed().fileScanPath;
    f.dataFieldNumber = app_.feed().dataFieldNumber;
    app_.setFeed(f);
}

void DataSourceDialog::sourceChosen() {
    apply();
    if (hooks_.clearStatus) hooks_.clearStatus();
}

void DataSourceDialog::diskClicked() {
    const bool saw = !diskOnly_->isChecked();
    sawFrame_->setEnabled(saw);
    // A widget disabled by its own call stays disabled when its frame is enabled again, so the
    // same list has to serve both directions.
    for (QWidget* w : std::initializer_list<QWidget*>{serialPort_, fileScan_, serialSettingsButton_,
                                                      watchedPath_, pathCaption_, methodFrame_,
                                                      dataMethods_[0], dataMethods_[1],
                                                      dataMethods_[2], keyFieldFrame_, keyField_})
        w->setEnabled(saw);
    apply();
    if (hooks_.clearStatus) hooks_.clearStatus();
}

// Refuses a clashing path before anything is stored: the window stays open with the path selected
// for retyping. The check is made only when File Scan is the chosen source.
void DataSourceDialog::accept() {
    const FeedSettings f = values();
    if (f.fromFileScan) {
        // The watched file is claimed and deleted: it is never a file the program reads.
        if (const QString clash = app_.watchedPathClash(f.fileScanPath); !clash.isEmpty()) {
            if (hooks_.alert)
                hooks_.alert(clash);
            else
                QMessageBox::warning(this, QStringLiteral("Alert!"), clash);
            watchedPath_->setFocus();
            watchedPath_->selectAll();
            return;
        }
    }
    // The stored switches are written as well as the running ones, since the next opening of this
    // window and cancel() both start from them. The port hook comes after both, so it runs with
    // the new switches in force.
    app_.settings().setFeed(f);
    app_.setFeed(f);
    if (hooks_.portAfterOk) hooks_.portAfterOk(f.fromSerialPort);
    QDialog::accept();
}

// Clicks have already changed the running feed, so closing alone would leave them in force; the
// stored switches are put back first.
void DataSourceDialog::cancel() {
    app_.setFeed(app_.settings().feed());
    QDialog::reject();
}

}  // namespace varnook
