#include "shell/ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QUrl>

#include "base/TwipsFont.h"
#include "labeldoc/ui/OpenLabelDialog.h"
#include "partdata/PartTableModel.h"
#include "printing/printer/PrinterOutput.h"
#include "shell/WindowPlacement.h"
#include "shell/ui/AboutDialog.h"
#include "shell/ui/PreferencesDialog.h"

namespace varnook {

namespace {

const QString kAlert = QStringLiteral("Alert!");
const char* const kValueStyle =
    "QLabel { color: rgb(0, 0, 128); background: white; font-weight: bold; "
    "border: 1px solid #8a8a8a; border-radius: 2px; padding: 0 4px; }";
const char* const kCaptionStyle = "QLabel { color: #505050; }";

/// The window background: a click on it restores the start size.
class Background : public QWidget {
public:
    explicit Background(std::function<void()> clicked) : clicked_(std::move(clicked)) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) clicked_();
        QWidget::mousePressEvent(event);
    }

private:
    std::function<void()> clicked_;
};

}  // namespace

MainWindow::MainWindow(AppState& app, QWidget* parent) : QMainWindow(parent), app_(app) {
    setObjectName(QStringLiteral("BCMain"));
    setWindowTitle(QStringLiteral("Tallimo"));
    if (const QScreen* s = QGuiApplication::primaryScreen()) dpi_ = s->logicalDotsPerInchY();

    messageHandler_ = [this](const UserMessage& m) {
        QMessageBox box(this);
        box.setWindowTitle(m.title);
        box.setText(m.text);
        box.setIcon(m.kind == UserMessage::Kind::Information ? QMessageBox::NoIcon
                    : m.kind == UserMessage::Kind::Warning   ? QMessageBox::Warning
                                                             : QMessageBox::Critical);
        box.exec();
    };
    questionHandler_ = [this](const QString& title, const QString& text) {
        return QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };

    auto* background = new Background([this] {
        if (windowState() == Qt::WindowNoState) resizeTwips(kStartWidth, kMinHeight);
    });
    background->setObjectName(QStringLiteral("Background"));
    setCentralWidget(background);
    buildFrames();
    buildMenus();

    setMinimumSize(toPixels(kMinWidth), toPixels(kMinHeight));
    resizeTwips(kStartWidth, kStartHeight);

    connect(&app_, &AppState::labelChanged, this, &MainWindow::showLabel);
    connect(&app_, &AppState::labelPrinterChanged, this,
            [this] { labelPtr_->setText(app_.labelPrinter()); });
    connect(&app_, &AppState::countsChanged, this, &MainWindow::showCounts);
    connect(&app_, &AppState::feedChanged, this, &MainWindow::showFeed);
    connect(&app_, &AppState::tableChanged, tableModel_, &PartTableModel::reload);
    connect(&app_, &AppState::dataFileChanged, this,
            [this] { cboLabFm_->setText(app_.dataFileName()); });
    connect(&app_, &AppState::message, this, &MainWindow::showMessage);
    connect(tableModel_, &PartTableModel::marksChanged, &app_, &AppState::countSelectedRows);
    showCounts();
}

MainWindow::~MainWindow() = default;

int MainWindow::toPixels(double twips) const { return twipsToPixels(twips, dpi_); }
int MainWindow::toTwips(double pixels) const { return pixelsToTwips(pixels, dpi_); }

QSize MainWindow::sizeTwips() const { return QSize(toTwips(width()), toTwips(height())); }

void MainWindow::resizeTwips(int width, int height) { resize(toPixels(width), toPixels(height)); }

void MainWindow::place(QWidget* w, QWidget* parent, int left, int top, int width, int height) {
    w->setParent(parent);
    w->setGeometry(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

QFrame* MainWindow::frame(const char* name, int left, int top, int width, int height) {
    auto* f = new QFrame;
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Raised);
    place(f, centralWidget(), left, top, width, height);
    return f;
}

void MainWindow::buildFrames() {
    auto label = [](const char* name, const QString& text, const char* style = nullptr) {
        auto* l = new QLabel(text);
        l->setObjectName(QLatin1String(name));
        if (style) l->setStyleSheet(QLatin1String(style));
        return l;
    };
    auto value = [&](const char* name, const QString& text = {}) {
        QLabel* l = label(name, text, kValueStyle);
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    auto button = [](const char* name, const QString& text) {
        auto* b = new QPushButton(text);
        b->setObjectName(QLatin1String(name));
        return b;
    };

    // Saw feed status strip.
    frameSerIn_ = frame("FrameSerIn", 480, 0, 8415, 255);
    frameSerIn_->setFrameShape(QFrame::NoFrame);
    fileScan_ = label("FileScan", QStringLiteral("File Scan"));
    serialScan_ = label("SerialScan", QStringLiteral("Serial Data Feed"));
    lastIn_ = label("LastIn", {});
    errLab_ = label("ErrLab", {});
    errLab_->setStyleSheet(QStringLiteral("color: #b00000;"));
    place(fileScan_, frameSerIn_, 120, 0, 1000, 255);
    place(serialScan_, frameSerIn_, 1200, 0, 1400, 255);
    place(lastIn_, frameSerIn_, 2700, 0, 2600, 255);
    place(errLab_, frameSerIn_, 5400, 0, 3000, 255);
    frameSerIn_->hide();

    // The label's data type and field set.
    lsFrame_ = frame("LSFrame", 600, 480, 2415, 1815);
    place(label("LabTpeCaption", tr("Data Type"), kCaptionStyle), lsFrame_, 120, 90, 2175, 260);
    labTpe_ = value("LabTpe");
    place(labTpe_, lsFrame_, 120, 360, 2175, 480);
    place(label("LabFldSetCaption", tr("Field Set"), kCaptionStyle), lsFrame_, 120, 930, 2175, 260);
    labFldSet_ = value("LabFldSet");
    place(labFldSet_, lsFrame_, 120, 1200, 2175, 480);

    // Label layout and data source.
    cfgFrame_ = frame("CfgFrame", 3360, 480, 5535, 1815);
    cbLabLay_ = button("CBLabLay", QStringLiteral("Label Layout"));
    cbLabLay_->setEnabled(false);  // the layout designer comes later
    cbLabLay_->setToolTip(tr("The layout designer is not part of this version yet."));
    place(cbLabLay_, cfgFrame_, 120, 180, 1455, 420);
    cboLabLay_ = new QLineEdit;
    cboLabLay_->setObjectName(QStringLiteral("CBOLabLay"));
    cboLabLay_->setReadOnly(true);
    place(cboLabLay_, cfgFrame_, 1680, 180, 2340, 420);
    for (int i = 0; i < 2; ++i) {
        cbLabLayPath_[i] = button(i == 0 ? "CBLabLayPath_0" : "CBLabLayPath_1",
                                  QStringLiteral("Browse Label"));
        place(cbLabLayPath_[i], cfgFrame_, 4110, 180, 1305, 420);
        connect(cbLabLayPath_[i], &QPushButton::clicked, this, &MainWindow::browseLabel);
    }
    cbLabLayPath_[0]->setStyleSheet(QStringLiteral("QPushButton { color: rgb(192, 0, 0); }"));
    cbLabLayPath_[0]->raise();
    cbLabLayPath_[1]->hide();

    cbLabFm_ = button("CBLabFm", QStringLiteral("Data Source"));
    cbLabFm_->setEnabled(false);
    cbLabFm_->installEventFilter(this);
    place(cbLabFm_, cfgFrame_, 120, 720, 1455, 420);
    cboLabFm_ = new QLineEdit;
    cboLabFm_->setObjectName(QStringLiteral("CBOLabFm"));
    cboLabFm_->setReadOnly(true);
    place(cboLabFm_, cfgFrame_, 1680, 720, 2340, 420);
    cbLabFmPath_ = button("CBLabFmPath", QStringLiteral("Browse Data"));
    cbLabFmPath_->setEnabled(false);
    place(cbLabFmPath_, cfgFrame_, 4110, 720, 1305, 420);
    connect(cbLabFmPath_, &QPushButton::clicked, this, &MainWindow::browseData);
    cntLabel_ = label("CntLabel", QStringLiteral("Number of Parts selected ="));
    cntLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(cntLabel_, cfgFrame_, 120, 1320, 2700, 300);
    numbOfParts_ = value("NumbOfParts", QStringLiteral("0"));
    place(numbOfParts_, cfgFrame_, 2900, 1290, 900, 360);
    cntLabel_->hide();
    numbOfParts_->hide();

    // Page, printer, counts and the print buttons.
    prtFrame_ = frame("PrtFrame", 600, 2400, 2415, 2775);
    place(label("PageTypeCaption", tr("Page Layout"), kCaptionStyle), prtFrame_, 120, 60, 2175, 240);
    pageType_ = value("PageType");
    place(pageType_, prtFrame_, 120, 300, 2175, 360);
    place(label("LabelPtrCaption", tr("Label Printer"), kCaptionStyle), prtFrame_, 120, 690, 2175, 240);
    labelPtr_ = value("LabelPtr", QStringLiteral("Printer"));
    place(labelPtr_, prtFrame_, 120, 930, 2175, 360);
    pageCount_ = value("PageCount", QStringLiteral("0"));
    place(pageCount_, prtFrame_, 120, 1350, 900, 330);
    label6_ = label("Label6", QStringLiteral("Pages"));
    place(label6_, prtFrame_, 1110, 1350, 1200, 330);
    labelCount_ = value("LabelCount", QStringLiteral("0"));
    place(labelCount_, prtFrame_, 120, 1710, 900, 330);
    label7_ = label("Label7", QStringLiteral("Total Labels"));
    place(label7_, prtFrame_, 1110, 1710, 1200, 330);
    pvColor_ = new QCheckBox(QStringLiteral("Color"));
    pvColor_->setObjectName(QStringLiteral("PVColor"));
    pvColor_->setToolTip(tr("Preview in colour"));
    place(pvColor_, prtFrame_, 120, 2070, 1500, 255);
    cmdPV_ = button("CmdPV", QStringLiteral("Preview"));
    cmdPrint_ = button("CmdPrint", QStringLiteral("Print"));
    place(cmdPV_, prtFrame_, 120, 2340, 1050, 360);
    place(cmdPrint_, prtFrame_, 1245, 2340, 1050, 360);
    cmdPV_->setEnabled(false);
    cmdPrint_->setEnabled(false);
    connect(cmdPV_, &QPushButton::clicked, this, &MainWindow::previewLabels);
    connect(cmdPrint_, &QPushButton::clicked, this, &MainWindow::printLabels);

    // The part data table.
    dataFrame_ = frame("DataFrame", 3360, 2400, 5535, 2775);
    tableModel_ = new PartTableModel(app_.partTable(), this);
    dataSpread_ = new QTableView;
    dataSpread_->setObjectName(QStringLiteral("DataSpread"));
    dataSpread_->setModel(tableModel_);
    dataSpread_->verticalHeader()->setDefaultSectionSize(toPixels(285));
    dataSpread_->horizontalHeader()->setHighlightSections(false);
    dataSpread_->setAlternatingRowColors(false);
    place(dataSpread_, dataFrame_, 120, 360, 5295, 2295);
    place(label("DataCaption", tr("Part List"), kCaptionStyle), dataFrame_, 120, 60, 2000, 280);
    dataLabel_ = label("DataLabel", {});
    place(dataLabel_, dataFrame_, 5535 - 1700, 60, 1600, 280);
}

void MainWindow::buildMenus() {
    auto action = [this](QMenu* menu, const char* name, const QString& text) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    auto later = [](QAction* a) {
        a->setEnabled(false);
        a->setToolTip(tr("Not part of this version yet."));
    };

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("MnuFile"));
    later(action(file, "MnuSave", QStringLiteral("&Save")));
    later(action(file, "MnuPDS", QStringLiteral("Print Data Spread")));
    file->addSeparator();
    mnuSelPrt_ = action(file, "MnuSelPrt", QStringLiteral("Select Printer for Labels"));
    later(mnuSelPrt_);
    connect(action(file, "Prt", QStringLiteral("&Print Labels")), &QAction::triggered, this,
            &MainWindow::printLabels);
    action(file, "PrnSet", QStringLiteral("P&rinter Setup"))->setVisible(false);
    file->addSeparator();
    connect(action(file, "Exit", QStringLiteral("E&xit")), &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("MnuEdit"));
    QMenu* insert = edit->addMenu(QStringLiteral("Insert"));
    later(action(insert, "MnuInsR", QStringLiteral("Row")));
    later(action(insert, "MnuInsC", QStringLiteral("Col")));
    QMenu* remove = edit->addMenu(QStringLiteral("Delete"));
    later(action(remove, "MnuDelR", QStringLiteral("Row")));
    later(action(remove, "MnuDelC", QStringLiteral("Col")));
    QMenu* sort = edit->addMenu(QStringLiteral("Sort by Column at Cursor"));
    sort->setObjectName(QStringLiteral("MnuSort"));
    later(action(sort, "MnuSortA", QStringLiteral("Ascending")));
    later(action(sort, "MnuSortD", QStringLiteral("Descending")));
    edit->addSeparator();
    mnuMaxSpd_ = action(edit, "MnuMaxSpd", QStringLiteral("Maximize Data Spread"));
    mnuMaxSpd_->setCheckable(true);
    connect(mnuMaxSpd_, &QAction::triggered, this, &MainWindow::setDataSpreadMaximized);

    QMenu* setup = menuBar()->addMenu(QStringLiteral("S&etup"));
    setup->setObjectName(QStringLiteral("MnuSetup"));
    connect(action(setup, "MnuPref", QStringLiteral("&Preferences")), &QAction::triggered, this, [this] {
        if (!prefs_) prefs_ = std::make_unique<PreferencesDialog>(app_, this);
        prefs_->exec();
    });
    later(action(setup, "MacFld", QStringLiteral("&Machine Fields")));
    later(action(setup, "MnuComm", QStringLiteral("&Serial Port")));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("MnuHelp"));
    connect(action(help, "HlpCont", QStringLiteral("Contents")), &QAction::triggered, this, [] {
        const QString manual = QCoreApplication::applicationDirPath() + QStringLiteral("/../docs/manual.md");
        QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::cleanPath(manual)));
    });
    action(help, "HlpSrch", QStringLiteral("Search"))->setVisible(false);
    action(help, "SysInfo", QStringLiteral("System Info"))->setVisible(false);
    help->addSeparator();
    connect(action(help, "About", QStringLiteral("About")), &QAction::triggered, this, [this] {
        if (!about_) about_ = std::make_unique<AboutDialog>(this);
        about_->setOkVisible(true);
        about_->exec();
    });
}

void MainWindow::setMessageHandler(std::function<void(const UserMessage&)> handler) {
    messageHandler_ = std::move(handler);
}

void MainWindow::setQuestionHandler(std::function<bool(const QString&, const QString&)> handler) {
    questionHandler_ = std::move(handler);
}

void MainWindow::showMessage(const UserMessage& message) {
    if (messageHandler_) messageHandler_(message);
}

void MainWindow::startUp() {
    about_ = std::make_unique<AboutDialog>(this);
    about_->setOkVisible(false);
    about_->setModal(false);
    about_->show();
    QApplication::processEvents();  // let the splash paint

    resizeTwips(kStartWidth, kStartHeight);
    if (const QScreen* s = screen()) {
        const QRect area = s->geometry();
        const QSize screenTw(toTwips(area.width()), toTwips(area.height()));
        const QPoint at = mainWindowPlace(app_.settings().mainTop(), app_.settings().mainLeft(),
                                          screenTw, sizeTwips());
        move(area.x() + toPixels(at.x()), area.y() + toPixels(at.y()));
    }
    app_.setPrinterListProvider(&installedPrinterNames);
    app_.startUp();
    cboLabLay_->setText(app_.labelFileName());
    applyDataTypeRules();
    showFeed();
    about_->hide();
}

void MainWindow::showLabel() {
    const LabelSettings& s = app_.labelSettings();
    labTpe_->setText(s.dataType);
    labFldSet_->setText(s.fieldSet);
    pageType_->setText(s.page.name);
    cboLabLay_->setText(app_.labelFileName());
    applyDataTypeRules();
    // Selecting the label's printer needs the printer selection window, which comes later.
}

void MainWindow::applyDataTypeRules() {
    const int code = app_.dataTypeCode();
    if (code == 2 || code == 3) {
        cntLabel_->show();
        numbOfParts_->show();
    } else if (code != 1) {
        cntLabel_->hide();
        numbOfParts_->hide();
    }
    cbLabFm_->setEnabled(false);  // the Data Source dialog comes later
    cbLabFmPath_->setEnabled(code != 0);
}

void MainWindow::showCounts() {
    labelCount_->setText(QString::number(app_.labelCount()));
    const int code = app_.dataTypeCode();
    if (code == 2 || code == 3) numbOfParts_->setText(QString::number(app_.labelCount()));
    const int pages = app_.pageCount();
    pageCount_->setText(QString::number(pages));
    cmdPrint_->setEnabled(pages != 0);
    cmdPV_->setEnabled(pages != 0);
    label6_->setText(pages == 1 ? QStringLiteral("Page") : QStringLiteral("Pages"));
}

void MainWindow::showFeed() {
    const FeedSettings& feed = app_.feed();
    frameSerIn_->setVisible(feed.fromSerialPort || feed.fromFileScan);
    fileScan_->setVisible(feed.fromFileScan);
    serialScan_->setVisible(feed.fromSerialPort);
}

void MainWindow::browseLabel() {
    OpenLabelDialog dialog(app_.settings(), app_.labelPath(), app_.home(), QString(), this);
    if (dialog.exec() != QDialog::Accepted || dialog.labelPath().isEmpty()) return;
    if (!app_.chooseLabel(dialog.labelPath())) return;
    cbLabLayPath_[0]->hide();
    cbLabLayPath_[1]->show();
    applyDataTypeRules();
}

void MainWindow::browseData() {
    showMessage({UserMessage::Kind::Information, QStringLiteral("Tallimo"),
                 tr("Loading part lists is not part of this version yet.")});
}

bool MainWindow::checkPrintable() {
    switch (app_.findLabelPrinter(app_.labelPrinter())) {
        case PrinterCheck::NoneSelected:
            showMessage({UserMessage::Kind::Warning, kAlert,
                         QStringLiteral("No printer has been selected. Select a printer.")});
            return false;
        case PrinterCheck::NotInstalled:
            showMessage({UserMessage::Kind::Warning, kAlert,
                         QStringLiteral("The printer specified in this label is not on your system. "
                                        "Select another printer.")});
            app_.setLabelPrinter(QString());
            return false;
        case PrinterCheck::Installed: break;
    }
    if (app_.labelCount() == 0) {
        showMessage({UserMessage::Kind::Information, QStringLiteral("Tallimo"),
                     QStringLiteral("No Labels Selected.")});
        return false;
    }
    return true;
}

void MainWindow::printLabels() {
    if (!checkPrintable()) return;
    if (!questionHandler_(QStringLiteral("Print"), QStringLiteral("              Ready To Print?"))) return;
    emit printRequested();
    if (app_.feed().fromSerialPort || app_.feed().fromFileScan) app_.pendingRecords().clear();
}

void MainWindow::previewLabels() {
    if (!checkPrintable()) return;
    emit previewRequested();
}

void MainWindow::setDataSpreadMaximized(bool on) {
    mnuMaxSpd_->setChecked(on);
    if (on)
        dataFrame_->move(lsFrame_->pos());
    else
        dataFrame_->move(cfgFrame_->x(), prtFrame_->y());
    dataFrame_->raise();
    applyResizeRules();
}

void MainWindow::applyResizeRules() {
    if (isMinimized()) return;
    const QSize size = sizeTwips();
    // DataFrame grows with the window; the grid fills the frame.
    const int frameLeft = toTwips(dataFrame_->x());
    const int frameTop = toTwips(dataFrame_->y());
    const int frameHeight = std::max(size.height() - frameTop - 1000, 600);
    const int frameWidth = std::max(size.width() - frameLeft - 500, 1200);
    dataFrame_->resize(toPixels(frameWidth), toPixels(frameHeight));
    dataSpread_->resize(toPixels(frameWidth - 120 - 100), toPixels(frameHeight - 360 - 100));
    dataLabel_->move(toPixels(frameWidth - 1700), dataLabel_->y());
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    applyResizeRules();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cbLabFm_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F12 &&
            (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            resizeTwips(sizeTwips().width(), 9350);
            printLabels();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    const QRect area = screen() ? screen()->geometry() : QRect();
    app_.settings().setMainPosition(toTwips(y() - area.y()), toTwips(x() - area.x()));
    QMainWindow::closeEvent(event);
}

}  // namespace varnook
