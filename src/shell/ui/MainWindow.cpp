/*
 * Runs the main window: it shows what AppState holds, passes user actions to AppState and takes
 * the changes back through its signals. Labels print on printRunner_, which the Print button and
 * the saw feed share, or on the runner of an open preview; jobRunning() looks at both, so that two
 * jobs do not overlap. A Print or Preview asked for during a feed job is kept in waitingJob_ and
 * started after that job. Construction builds and connects everything; startUp() must follow,
 * since it starts AppState, sets up the feed and begins its polling.
 */
#include "shell/ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include "base/Paths.h"
#include "base/TwipsFont.h"
#include "base/WindowPlacement.h"
#include "cnc/ui/MachineFieldsDialog.h"
#include "journal/PrintJournal.h"
#include "journal/ui/ReprintWindow.h"
#include "labeldoc/ui/LayoutDesigner.h"
#include "partdata/PartTableModel.h"
#include "partdata/PartTableText.h"
#include "partdata/ui/SelCncWindow.h"
#include "printing/PrintJobRunner.h"
#include "printing/TablePrint.h"
#include "printing/TargetResolution.h"
#include "printing/printer/PrinterOutput.h"
#include "printing/ui/PreviewWindow.h"
#include "printing/ui/PrintReportDialog.h"
#include "printing/ui/TableFitQuestion.h"
#include "sawfeed/FeedHost.h"
#include "sawfeed/FeedTable.h"
#include "sawfeed/SawFeed.h"
#include "sawfeed/ui/DataSourceDialog.h"
#include "sawfeed/ui/SerialPortDialog.h"
#include "shell/ui/AboutDialog.h"
#include "shell/ui/ManualWindow.h"
#include "shell/ui/PreferencesDialog.h"
#include "shell/ui/PrinterSelectDialog.h"
#include "surface/OutputFile.h"
#include "ui/NamedWidget.h"
#include "ui/OpenLabelDialog.h"
#include "ui/SmallDialogs.h"

namespace varnook {

namespace {

const QString kAlert = QStringLiteral("Alert!");
// The two filter texts are also keys: withFilterSuffix() compares the filter chosen in the save
// dialog with them to pick the file suffix.
const QString kCsvFilter = QStringLiteral("Comma Delimited *.CSV (*.CSV *.csv)");
const QString kHolFilter = QStringLiteral("Holzma Data File *.HOL (*.Hol *.HOL *.hol)");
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
    // Called without a test on a left click, so it must hold a function; calling an empty
    // std::function throws.
    std::function<void()> clicked_;
};

}  // namespace

// The order of the steps matters. The resolution comes first because placing widgets converts
// twips with it, then the central widget that the frames hang on, then the frames and menus, and
// the signal connections last, because they use the widgets and the table model made before them.
MainWindow::MainWindow(AppState& app, QWidget* parent) : QMainWindow(parent), app_(app) {
    setObjectName(QStringLiteral("BCMain"));
    setWindowTitle(QStringLiteral("Tallimo"));
    dpi_ = screenDpi(QGuiApplication::primaryScreen());

    // Default way to show a message; setMessageHandler() replaces it. A message with detail lines
    // goes to the report dialog, one without them to a plain box.
    messageHandler_ = [this](const UserMessage& m) {
        if (!m.details.isEmpty()) {
            PrintReportDialog(m.title, m.text, m.details, this).exec();
            return;
        }
        QMessageBox box(this);
        box.setWindowTitle(m.title);
        box.setText(m.text);
        // Information gets no icon, a warning its own, and whatever is left counts as critical.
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
        // A maximized, minimized or full-screen window has another state and keeps its size.
        if (windowState() == Qt::WindowNoState) resize(startSize());
    });
    background->setObjectName(QStringLiteral("Background"));
    // Must come before buildFrames(), because frame() makes its frames children of
    // centralWidget().
    setCentralWidget(background);
    buildFrames();
    buildMenus();

    // Sizes are set after the frames exist: a resize event leads to applyResizeRules(), which uses
    // dataFrame_ and partGrid_ without testing them.
    setMinimumSize(toPixels(kMinWidth), toPixels(kMinHeight));
    resizeTwips(kStartWidth, kStartHeight);

    connect(&app_, &AppState::labelChanged, this, &MainWindow::showLabel);
    connect(&app_, &AppState::labelPrinterChanged, this,
            [this] { labelPrinter_->setText(app_.labelPrinter()); });
    connect(&app_, &AppState::countsChanged, this, &MainWindow::showCounts);
    connect(&app_, &AppState::feedChanged, this, &MainWindow::showFeed);
    // The model reloads first, so that the header has the table's present columns when their
    // widths are set.
    connect(&app_, &AppState::tableChanged, this, [this] {
        tableModel_->reload();
        fitColumnWidths();
    });
    connect(&app_, &AppState::dataFileChanged, this,
            [this] { dataFileBox_->setText(app_.dataFileName()); });
    connect(&app_, &AppState::message, this, &MainWindow::showMessage);
    connect(tableModel_, &PartTableModel::marksChanged, &app_, &AppState::countSelectedRows);
    // The row counts from 0. A negative row takes the highlight away, and then there is nothing to
    // scroll to.
    connect(&app_, &AppState::highlightChanged, this, [this](int row) {
        tableModel_->setHighlightedRow(row);
        if (row >= 0) partGrid_->scrollTo(tableModel_->index(row, 0));
    });
    printRunner_ = new PrintJobRunner(this);
    journal_ = homeJournal(app_.home(), app_.profile());
    // Told on the journal's thread; printing goes on whatever it says.
    journal_->setFaultHandler([this](const QString& line) {
        // The queued call moves the line from the journal's thread to the window's, where the
        // status bar may be touched. The lambda holds its own copy of the line, and a call still
        // queued when the window is destroyed is dropped.
        QMetaObject::invokeMethod(
            this, [this, line] { emit journalNote(line); }, Qt::QueuedConnection);
    });
    connect(this, &MainWindow::journalNote, this,
            [this](const QString& line) { statusBar()->showMessage(line); });
    // Sender and receiver live on one thread, so the emit calls runPrint() directly and returns
    // when the job is over. startPrint() relies on this when it drops the printed records
    // afterwards.
    connect(this, &MainWindow::printRequested, this, &MainWindow::runPrint);
    // The saw feed: Timer1 polls the port or the watched file; one job at a time for all callers.
    sawFeed_ = new SawFeed(this);
    FeedHost::Hooks feedHooks;
    feedHooks.input = [this](const FeedJob& job) {
        // With shownPending_ empty, syncPendingBefore() does not take the records of this page for
        // ones the window printed, and drops nothing on their account.
        if (job.kind == FeedJob::Kind::Page) shownPending_.clear();
        return app_.feedJobInput(job);
    };
    // The feed prints on the printer the label names, unattended: no questions, no boxes.
    feedHooks.output = [this](const PrintJobInput&) {
        // The factory keeps copies of the printer, file name and colour choice taken now, so a
        // change in the window does not reach a job that has already been set up.
        return FeedHost::Output{
            app_.labelPrinter(),
            [printer = app_.labelPrinter(), name = app_.labelFileName(), color = printInColor()] {
                return std::make_unique<PrinterPageWriter>(printer, name, color);
            },
            {}};
    };
    // A request that waits counts as busy too; otherwise the feed could start its next job ahead
    // of the user's Print or Preview.
    feedHooks.othersBusy = [this] { return jobRunning() || userJobWaiting(); };
    // The result goes back to AppState first, then its failure and errors go to the strip.
    // kNoErrorsReported is a line in the error list that stands for no error, so it is left out.
    feedHooks.ended = [this](const FeedHost::Ended& ended) {
        app_.finishPrintJob(ended.result);
        if (!ended.result.failure.isEmpty()) addSawFeedError(ended.result.failure);
        for (const QString& line : ended.result.errors)
            if (line != kNoErrorsReported) addSawFeedError(line);
    };
    // A Print or Preview that waited goes first; records that waited meanwhile print next.
    feedHooks.next = [this] {
        // The zero timer starts the job from the event loop, after this hook has returned, and not
        // from inside the feed host's own handling of the ended job.
        if (userJobWaiting())
            QTimer::singleShot(0, this, &MainWindow::runWaitingJob);
        else
            feedHost_->dispatchSoon();
    };
    feedHost_ = new FeedHost(*sawFeed_, *printRunner_, std::move(feedHooks), this);
    feedHost_->setJournal(journal_.get());
    connect(sawFeed_, &SawFeed::errorLine, this, &MainWindow::addSawFeedError);
    connect(sawFeed_, &SawFeed::portChanged, this, &MainWindow::showPortState);
    connect(sawFeed_, &SawFeed::lastIn, lastRecord_, &QLabel::setText);
    connect(sawFeed_, &SawFeed::aboutToTick, this, &MainWindow::syncPendingBefore);
    connect(sawFeed_, &SawFeed::ticked, this, &MainWindow::syncPendingAfter);
    // configureFeed() depends on the feed settings, the label and its printer, so a change of any
    // of the three runs it. Slots run in the order they were connected: showFeed() was connected
    // to feedChanged earlier and shows the strip first, without which addSawFeedError() would
    // discard a refusal.
    connect(&app_, &AppState::feedChanged, this, &MainWindow::configureFeed);
    connect(&app_, &AppState::labelChanged, this, &MainWindow::configureFeed);
    connect(&app_, &AppState::labelPrinterChanged, this, &MainWindow::configureFeed);
    connect(this, &MainWindow::previewRequested, this, &MainWindow::openPreview);
    showCounts();
}

// After this body the members are destroyed, journal_ among them, and child objects go later
// still, in the base class. The runner and the feed host are children that use the journal, so
// both are parted from it here.
MainWindow::~MainWindow() {
    // A job still running records into the journal: it ends before the journal does.
    delete printRunner_;
    printRunner_ = nullptr;
    // The feed host, a child, outlives journal_: it begins no job there.
    if (feedHost_) feedHost_->setJournal(nullptr);
}

int MainWindow::toPixels(double twips) const {
    return twipsToPixels(twips, dpi_);
}
int MainWindow::toTwips(double pixels) const {
    return pixelsToTwips(pixels, dpi_);
}

// Four fifths of the usable width and 17 twentieths of the height, but at least the minimum size:
// a 1920 x 1080 area gives 1536 x 918. With no screen at all the minimum is the answer.
QSize MainWindow::startSize() const {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize minimum(toPixels(kMinWidth), toPixels(kMinHeight));
    if (!s) return minimum;
    const QRect area = s->availableGeometry();
    return QSize(area.width() * 4 / 5, area.height() * 17 / 20).expandedTo(minimum);
}

QSize MainWindow::sizeTwips() const {
    return QSize(toTwips(width()), toTwips(height()));
}

void MainWindow::resizeTwips(int width, int height) {
    resize(toPixels(width), toPixels(height));
}

// Positions and sizes are in twips and count from the parent's corner. The parent is set before
// the geometry, which is relative to it.
void MainWindow::place(QWidget* w, QWidget* parent, int left, int top, int width, int height) {
    w->setParent(parent);
    w->setGeometry(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

// Makes a raised frame on the central widget, which must therefore be set already; it owns the
// frame from then on.
QFrame* MainWindow::frame(const char* name, int left, int top, int width, int height) {
    auto* f = new QFrame;
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Raised);
    place(f, centralWidget(), left, top, width, height);
    return f;
}

// Places the widgets at fixed positions in twips, without layouts. Afterwards applyResizeRules()
// lets the data frame and its grid follow the window, and placeCounters() fits the counters to
// their texts; the other widgets keep the sizes given here.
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

    // Saw feed status strip.
    feedStrip_ = frame("FrameSerIn", 480, 0, 8415, 255);
    feedStrip_->setFrameShape(QFrame::NoFrame);
    fileScanNote_ = label("FileScan", QStringLiteral("File Scan"));
    serialFeedNote_ = label("SerialScan", QStringLiteral("Serial Data Feed"));
    lastRecord_ = label("LastIn", {});
    feedError_ = label("ErrLab", {});
    feedError_->setStyleSheet(QStringLiteral("color: #b00000;"));
    place(fileScanNote_, feedStrip_, 120, 0, 1000, 255);
    place(serialFeedNote_, feedStrip_, 1150, 0, 1550, 255);
    place(lastRecord_, feedStrip_, 2700, 0, 2600, 255);
    place(feedError_, feedStrip_, 5400, 0, 3000, 255);
    // Stays hidden until showFeed() finds a serial or file feed switched on.
    feedStrip_->hide();

    // The label's data type and field set.
    labelInfoFrame_ = frame("LSFrame", 600, 480, 2415, 1815);
    place(label("LabTpeCaption", tr("Data Type"), kCaptionStyle), labelInfoFrame_, 120, 90, 2175,
          260);
    labelDataType_ = value("LabTpe");
    place(labelDataType_, labelInfoFrame_, 120, 360, 2175, 480);
    place(label("LabFldSetCaption", tr("Field Set"), kCaptionStyle), labelInfoFrame_, 120, 930,
          2175, 260);
    labelFieldSet_ = value("LabFldSet");
    place(labelFieldSet_, labelInfoFrame_, 120, 1200, 2175, 480);

    // Label layout and data source.
    sourcesFrame_ = frame("CfgFrame", 3360, 480, 5535, 1815);
    designerButton_ = namedWidget<QPushButton>("CBLabLay", QStringLiteral("Label Layout"));
    designerButton_->setToolTip(tr("Design label layouts"));
    connect(designerButton_, &QPushButton::clicked, this, &MainWindow::openDesigner);
    place(designerButton_, sourcesFrame_, 120, 180, 1455, 420);
    labelFileBox_ = new QLineEdit;
    labelFileBox_->setObjectName(QStringLiteral("CBOLabLay"));
    labelFileBox_->setReadOnly(true);
    place(labelFileBox_, sourcesFrame_, 1680, 180, 2340, 420);
    // Both buttons lie on the same spot and call the same slot. Index 1 is the plain one; index 0
    // is the red one that openDesigner() shows in its place and browseLabel() hides again.
    for (int i = 0; i < 2; ++i) {
        browseLabelButtons_[i] = namedWidget<QPushButton>(
            i == 0 ? "CBLabLayPath_0" : "CBLabLayPath_1", QStringLiteral("Browse Label"));
        browseLabelButtons_[i]->setToolTip(tr("Open another label layout (Ctrl+O)"));
        place(browseLabelButtons_[i], sourcesFrame_, 4110, 180, 1305, 420);
        connect(browseLabelButtons_[i], &QPushButton::clicked, this, &MainWindow::browseLabel);
    }
    // Red only while the label shown here is older than its file (saved in the designer since).
    browseLabelButtons_[0]->setStyleSheet(QStringLiteral("QPushButton { color: rgb(192, 0, 0); }"));
    browseLabelButtons_[0]->setToolTip(
        tr("The label was saved in the designer since it was opened here: "
           "open it again to print what was saved (Ctrl+O)"));
    browseLabelButtons_[0]->hide();
    browseLabelButtons_[1]->raise();

    dataSourceButton_ = namedWidget<QPushButton>("CBLabFm", QStringLiteral("Data Source"));
    // Enabled by applyDataTypeRules() once the label has a data type code other than 0.
    dataSourceButton_->setEnabled(false);
    // eventFilter() looks for a key combination pressed while this button has the focus.
    dataSourceButton_->installEventFilter(this);
    place(dataSourceButton_, sourcesFrame_, 120, 720, 1455, 420);
    connect(dataSourceButton_, &QPushButton::clicked, this, &MainWindow::openDataSource);
    dataFileBox_ = new QLineEdit;
    dataFileBox_->setObjectName(QStringLiteral("CBOLabFm"));
    dataFileBox_->setReadOnly(true);
    place(dataFileBox_, sourcesFrame_, 1680, 720, 2340, 420);
    browseDataButton_ = namedWidget<QPushButton>("CBLabFmPath", QStringLiteral("Browse Data"));
    browseDataButton_->setEnabled(false);
    place(browseDataButton_, sourcesFrame_, 4110, 720, 1305, 420);
    connect(browseDataButton_, &QPushButton::clicked, this, &MainWindow::browseData);
    partsSelectedCaption_ = label("CntLabel", QStringLiteral("Number of Parts selected ="));
    partsSelectedCaption_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(partsSelectedCaption_, sourcesFrame_, 120, 1320, 2700, 300);
    partsSelected_ = value("NumbOfParts", QStringLiteral("0"));
    place(partsSelected_, sourcesFrame_, 2900, 1290, 900, 360);
    // This pair and the CNC folder row below share one strip of the frame. Both start hidden, and
    // applyDataTypeRules() shows what suits the label.
    partsSelectedCaption_->hide();
    partsSelected_->hide();
    // Where the CNC programs of a part-list label lie (a program list brings its own folder).
    cncFolderButton_ = namedWidget<QPushButton>("CBCncFolder", tr("CNC Folder"));
    cncFolderButton_->setToolTip(
        tr("Choose the folder of the CNC programs that part drawings and barcodes read"));
    place(cncFolderButton_, sourcesFrame_, 120, 1260, 1455, 420);
    connect(cncFolderButton_, &QPushButton::clicked, this, &MainWindow::browseCncFolder);
    cncFolderBox_ = new QLineEdit;
    cncFolderBox_->setObjectName(QStringLiteral("CNCFolder"));
    cncFolderBox_->setReadOnly(true);
    cncFolderBox_->setPlaceholderText(tr("No CNC folder chosen"));
    place(cncFolderBox_, sourcesFrame_, 1680, 1260, 3735, 420);
    cncFolderButton_->hide();
    cncFolderBox_->hide();

    // Page, printer, counts and the print buttons.
    printFrame_ = frame("PrtFrame", 600, 2400, 2415, 2775);
    place(label("PageTypeCaption", tr("Page Layout"), kCaptionStyle), printFrame_, 120, 60, 2175,
          240);
    pageType_ = value("PageType");
    place(pageType_, printFrame_, 120, 300, 2175, 360);
    place(label("LabelPtrCaption", tr("Label Printer"), kCaptionStyle), printFrame_, 120, 690, 2175,
          240);
    labelPrinter_ = value("LabelPtr", QStringLiteral("Printer"));
    place(labelPrinter_, printFrame_, 120, 930, 2175, 360);
    pageCount_ = value("PageCount", QStringLiteral("0"));
    place(pageCount_, printFrame_, 120, 1350, 900, 330);
    pagesCaption_ = label("Label6", QStringLiteral("Pages"));
    place(pagesCaption_, printFrame_, 1110, 1350, 1200, 330);
    labelCount_ = value("LabelCount", QStringLiteral("0"));
    place(labelCount_, printFrame_, 120, 1710, 900, 330);
    labelsCaption_ = label("Label7", QStringLiteral("Total Labels"));
    place(labelsCaption_, printFrame_, 1110, 1710, 1200, 330);
    printInColorBox_ = new QCheckBox(QStringLiteral("Color"));
    printInColorBox_->setObjectName(QStringLiteral("PVColor"));
    printInColorBox_->setChecked(true);  // as the label was drawn
    printInColorBox_->setToolTip(
        tr("Preview and print in colour; clear it for shades of grey, as a "
           "one-colour label printer prints"));
    place(printInColorBox_, printFrame_, 120, 2070, 1500, 255);
    previewButton_ = namedWidget<QPushButton>("CmdPV", QStringLiteral("Preview"));
    printButton_ = namedWidget<QPushButton>("CmdPrint", QStringLiteral("Print"));
    place(previewButton_, printFrame_, 120, 2340, 1050, 360);
    place(printButton_, printFrame_, 1245, 2340, 1050, 360);
    // showCounts() enables both buttons as soon as there is a page to print.
    previewButton_->setEnabled(false);
    printButton_->setEnabled(false);
    connect(previewButton_, &QPushButton::clicked, this, &MainWindow::previewLabels);
    connect(printButton_, &QPushButton::clicked, this, &MainWindow::printLabels);

    // The part data table.
    dataFrame_ = frame("DataFrame", 3360, 2400, 5535, 2775);
    dataFrame_->setAutoFillBackground(true);  // enlarged, it covers the other frames
    tableModel_ = new PartTableModel(app_.partTable(), this);
    partGrid_ = new QTableView;
    partGrid_->setObjectName(QStringLiteral("DataSpread"));
    partGrid_->setModel(tableModel_);
    partGrid_->verticalHeader()->setDefaultSectionSize(toPixels(285));
    partGrid_->horizontalHeader()->setHighlightSections(false);
    partGrid_->setAlternatingRowColors(false);
    place(partGrid_, dataFrame_, 120, 360, 5295, 2295);
    partGrid_->installEventFilter(this);
    // The window counts cells from 1, the model from 0. Column 1 holds the print marks, so cell
    // column 2 is field 1 of the table.
    connect(partGrid_, &QTableView::clicked, this,
            [this](const QModelIndex& index) { cellClicked(index.column() + 1, index.row() + 1); });
    connect(partGrid_->verticalHeader(), &QHeaderView::sectionClicked, this,
            [this] { rowHeadersSelected(); });
    connect(partGrid_->verticalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this] { rowHeaderDoubleClicked(); });
    connect(partGrid_->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int section) {
                if (section == 0) app_.countSelectedRows();
            });
    // Moving to another cell takes the row highlight away.
    connect(partGrid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { tableModel_->setHighlightedRow(-1); });
    place(label("DataCaption", tr("Part List"), kCaptionStyle), dataFrame_, 120, 60, 2000, 280);
    tableSize_ = label("DataLabel", {});
    tableSize_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(tableSize_, dataFrame_, 5535 - 1700, 60, 1600, 280);
}

// Builds the menu bar. The action helper gives each entry an object name besides its text, so an
// entry can be found by a name that does not change with the caption.
void MainWindow::buildMenus() {
    auto action = [](QMenu* menu, const char* name, const QString& text) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("MnuFile"));
    saveTableAction_ = action(file, "MnuSave", QStringLiteral("&Save"));
    saveTableAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(saveTableAction_, &QAction::triggered, this, &MainWindow::saveTable);
    printTableAction_ = action(file, "MnuPDS", QStringLiteral("Print Data Spread"));
    connect(printTableAction_, &QAction::triggered, this, &MainWindow::printTable);
    file->addSeparator();
    selectPrinterAction_ = action(file, "MnuSelPrt", QStringLiteral("Select Printer for Labels"));
    selectPrinterAction_->setEnabled(false);  // until a label is loaded
    connect(selectPrinterAction_, &QAction::triggered, this, [this] {
        PrinterSelectDialog dialog(app_, this);
        dialog.exec();
    });
    QAction* prt = action(file, "Prt", QStringLiteral("&Print Labels"));
    prt->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(prt, &QAction::triggered, this, &MainWindow::printLabels);
    connect(action(file, "MnuReprint", QStringLiteral("&Reprint Labels...")), &QAction::triggered,
            this, &MainWindow::openReprintWindow);
    action(file, "PrnSet", QStringLiteral("P&rinter Setup"))->setVisible(false);
    file->addSeparator();
    QAction* exit = action(file, "Exit", QStringLiteral("E&xit"));
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    // Browse Label has no menu entry; its key works anywhere in the window.
    auto* browse = new QAction(this);
    browse->setObjectName(QStringLiteral("BrowseLabelKey"));
    browse->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(browse, &QAction::triggered, this, &MainWindow::browseLabel);
    addAction(browse);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("MnuEdit"));
    QMenu* insert = edit->addMenu(QStringLiteral("Insert"));
    insertRowAction_ = action(insert, "MnuInsR", QStringLiteral("Row"));
    insertColumnAction_ = action(insert, "MnuInsC", QStringLiteral("Col"));
    QMenu* remove = edit->addMenu(QStringLiteral("Delete"));
    deleteRowsAction_ = action(remove, "MnuDelR", QStringLiteral("Row"));
    deleteColumnsAction_ = action(remove, "MnuDelC", QStringLiteral("Col"));
    // The title is more than a caption: cellClicked() writes the chosen column into it, and
    // sortRows() reads the key column back out of it.
    sortMenu_ = edit->addMenu(kSortCaption);
    sortMenu_->setObjectName(QStringLiteral("MnuSort"));
    sortAscendingAction_ = action(sortMenu_, "MnuSortA", QStringLiteral("Ascending"));
    sortDescendingAction_ = action(sortMenu_, "MnuSortD", QStringLiteral("Descending"));
    connect(insertRowAction_, &QAction::triggered, this, &MainWindow::insertRow);
    connect(insertColumnAction_, &QAction::triggered, this, &MainWindow::insertColumn);
    connect(deleteRowsAction_, &QAction::triggered, this, &MainWindow::deleteRows);
    connect(deleteColumnsAction_, &QAction::triggered, this, &MainWindow::deleteColumns);
    connect(sortAscendingAction_, &QAction::triggered, this, [this] { sortRows(false); });
    connect(sortDescendingAction_, &QAction::triggered, this, [this] { sortRows(true); });
    // The edit entries work on the grid's current cell or block, so they stay off until the grid
    // gets the focus or a cell is clicked.
    setEditEntriesEnabled(false);
    sortAscendingAction_->setEnabled(false);
    sortDescendingAction_->setEnabled(false);
    edit->addSeparator();
    maximizeGridAction_ = action(edit, "MnuMaxSpd", QStringLiteral("Maximize Data Spread"));
    maximizeGridAction_->setCheckable(true);
    connect(maximizeGridAction_, &QAction::triggered, this, &MainWindow::setDataSpreadMaximized);

    QMenu* setup = menuBar()->addMenu(QStringLiteral("S&etup"));
    setup->setObjectName(QStringLiteral("MnuSetup"));
    connect(action(setup, "MnuPref", QStringLiteral("&Preferences")), &QAction::triggered, this,
            [this] {
                // Built at its first use and then kept, so later calls open the same dialog
                // object.
                if (!prefs_) prefs_ = std::make_unique<PreferencesDialog>(app_, this);
                prefs_->exec();
            });
    connect(action(setup, "MacFld", QStringLiteral("&Machine Fields")), &QAction::triggered, this,
            &MainWindow::editMachineFields);
    connect(action(setup, "MnuComm", QStringLiteral("&Serial Port")), &QAction::triggered, this,
            &MainWindow::openSerialSettings);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("MnuHelp"));
    QAction* contents = action(help, "HlpCont", QStringLiteral("Contents"));
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    connect(contents, &QAction::triggered, this, &MainWindow::showManual);
    action(help, "HlpSrch", QStringLiteral("Search"))->setVisible(false);
    action(help, "SysInfo", QStringLiteral("System Info"))->setVisible(false);
    help->addSeparator();
    connect(action(help, "About", QStringLiteral("About")), &QAction::triggered, this, [this] {
        // startUp() uses the same object as the splash and hides its OK button, so the button must
        // be shown again here.
        if (!about_) about_ = std::make_unique<AboutDialog>(this);
        about_->setOkVisible(true);
        about_->exec();
    });
}

// The window is made at the first call and reused. If it has no manual to show, a message appears
// in its place.
void MainWindow::showManual() {
    if (!manual_) manual_ = new ManualWindow(this);
    if (!manual_->hasManual()) {
        showMessage({UserMessage::Kind::Warning, QStringLiteral("Tallimo"),
                     tr("This copy of Tallimo was built without its manual. The manual is "
                        "docs/manual.md in Tallimo's source folder.")});
        return;
    }
    manual_->show();
    manual_->raise();
    manual_->activateWindow();
}

void MainWindow::setMessageHandler(std::function<void(const UserMessage&)> handler) {
    messageHandler_ = std::move(handler);
}

// The handler must not be empty: saving, printing and closing call it without a test. Its answer
// true means yes.
void MainWindow::setQuestionHandler(std::function<bool(const QString&, const QString&)> handler) {
    questionHandler_ = std::move(handler);
}

// With an empty handler the message is dropped without a sign.
void MainWindow::showMessage(const UserMessage& message) {
    if (messageHandler_) messageHandler_(message);
}

// Call once, after construction. The splash comes first, then the window's place, then AppState's
// own start. The feed is set up only after that, because configureFeed() asks AppState for the
// label, its printer and the feed settings, and polling begins last.
void MainWindow::startUp() {
    about_ = std::make_unique<AboutDialog>(this);
    about_->setOkVisible(false);
    // Not modal, and opened with show(), so this method goes on while the splash is visible.
    about_->setModal(false);
    about_->show();
    QApplication::processEvents();  // let the splash paint

    if (const QScreen* s = screen()) {
        const QRect area = s->geometry();
        // The size kept from the last run, else most of the screen; never below the smallest.
        QSize size = startSize();
        const int savedWidth = app_.settings().mainWidth(),
                  savedHeight = app_.settings().mainHeight();
        // A saved size counts only if both numbers are above 0. It is cut to the screen, then
        // raised to the minimum, so on a very small screen the minimum wins.
        if (savedWidth > 0 && savedHeight > 0)
            size = QSize(std::min(toPixels(savedWidth), area.width()),
                         std::min(toPixels(savedHeight), area.height()))
                       .expandedTo(minimumSize());
        resize(size);
        const QSize screenTw(toTwips(area.width()), toTwips(area.height()));
        const QPoint at = mainWindowPlace(app_.settings().mainTop(), app_.settings().mainLeft(),
                                          screenTw, sizeTwips());
        // A larger window than the screen has room for at that place moves in, as far as it can.
        const int left = std::max(0, std::min(toPixels(at.x()), area.width() - width()));
        // On a screen 1080 high, a window 1000 high saved at 200 moves up to 80; one higher than
        // the screen starts at 0.
        const int top = std::max(0, std::min(toPixels(at.y()), area.height() - height()));
        // The place is relative to the screen's corner, as closeEvent() saved it, so the corner is
        // added back.
        move(area.x() + left, area.y() + top);
    }
    app_.setPrinterListProvider(&installedPrinterNames);
    app_.startUp();
    labelFileBox_->setText(app_.labelFileName());
    labelPrinter_->setText(app_.labelPrinter());  // no label, no printer: not the placeholder
    applyDataTypeRules();
    showFeed();
    configureFeed();
    // The feed is asked, not AppState's settings: after a refusal configureFeed() hands the feed a
    // copy with the serial port switched off.
    if (sawFeed_->serialOn()) {
        const QString error = sawFeed_->openPort();
        if (!error.isEmpty())
            showMessage({UserMessage::Kind::Warning, QStringLiteral("Serial Port Setting"), error});
    }
    app_.pendingRecords().clear();
    sawFeed_->start();
    about_->hide();
}

void MainWindow::showLabel() {
    const LabelSettings& s = app_.labelSettings();
    labelDataType_->setText(s.dataType);
    labelFieldSet_->setText(s.fieldSet);
    pageType_->setText(s.page.name);
    labelFileBox_->setText(app_.labelFileName());
    applyDataTypeRules();
    selectPrinterAction_->setEnabled(true);
}

// Codes 2 and 3 show the number of selected parts, code 1 leaves that pair as it was, and other
// codes hide it. Code 0 also disables both data buttons. Call this after a change of label or CNC
// folder, as it refills the folder box too.
void MainWindow::applyDataTypeRules() {
    const int code = app_.dataTypeCode();
    if (code == 2 || code == 3) {
        partsSelectedCaption_->show();
        partsSelected_->show();
    } else if (code != 1) {
        partsSelectedCaption_->hide();
        partsSelected_->hide();
    }
    dataSourceButton_->setEnabled(code != 0);
    browseDataButton_->setEnabled(code != 0);
    // The folder row belongs to part-list labels; for others it is hidden and its text emptied.
    const bool ownFolder = code != 0 && app_.partListLabel();
    cncFolderButton_->setVisible(ownFolder);
    cncFolderBox_->setVisible(ownFolder);
    cncFolderBox_->setText(ownFolder ? QDir::toNativeSeparators(app_.cncFolder()) : QString());
}

void MainWindow::setFolderChooser(std::function<QString(const QString&)> chooser) {
    folderChooser_ = std::move(chooser);
}

// Lets the user choose the CNC folder, through folderChooser_ if one was set, else through a
// dialog. Cancel or an empty answer changes nothing.
void MainWindow::browseCncFolder() {
    QString chosen = app_.cncFolder();
    if (folderChooser_) {
        // The question opens at the present CNC folder if that still exists, else at the label's
        // folder.
        chosen = folderChooser_(QFileInfo(chosen).isDir() ? chosen : app_.labelFolder());
    } else {
        DirBrowseDialog dialog(app_.settings(), chosen, this, app_.labelFolder());
        dialog.setWindowTitle(tr("CNC Program Folder"));
        if (dialog.exec() != QDialog::Accepted) return;
    }
    if (chosen.isEmpty()) return;
    const QString error = app_.choosePartListCncFolder(chosen);
    // Runs after an error as well, so the box shows the folder AppState really holds and not the
    // one just asked for.
    applyDataTypeRules();
    if (!error.isEmpty())
        showMessage({UserMessage::Kind::Warning, QStringLiteral("Tallimo"), error});
}

// Puts the label and page counts on the window. With no pages both Preview and Print go off, which
// covers a table with nothing marked.
void MainWindow::showCounts() {
    labelCount_->setText(QString::number(app_.labelCount()));
    const int code = app_.dataTypeCode();
    // For these two data types the parts selected are the labels to print, so both boxes show the
    // same number.
    if (code == 2 || code == 3) partsSelected_->setText(QString::number(app_.labelCount()));
    const int pages = app_.pageCount();
    pageCount_->setText(QString::number(pages));
    printButton_->setEnabled(pages != 0);
    previewButton_->setEnabled(pages != 0);
    // Singular for exactly 1; 0 takes the plural.
    pagesCaption_->setText(pages == 1 ? QStringLiteral("Page") : QStringLiteral("Pages"));
    // The texts may have become wider or narrower, so the boxes and captions are placed again.
    placeCounters();
}

// Shows the strip if either kind of feed is on, with the note of each kind that is. The settings
// alone decide this, so the strip also stays up for a feed that was refused and can show the
// reason.
void MainWindow::showFeed() {
    const FeedSettings& feed = app_.feed();
    feedStrip_->setVisible(feed.fromSerialPort || feed.fromFileScan);
    fileScanNote_->setVisible(feed.fromFileScan);
    serialFeedNote_->setVisible(feed.fromSerialPort);
}

void MainWindow::browseLabel() {
    OpenLabelDialog dialog(app_.settings(), app_.labelPath(), app_.home(), QString(), this);
    if (dialog.exec() != QDialog::Accepted || dialog.labelPath().isEmpty()) return;
    if (!app_.chooseLabel(dialog.labelPath())) return;
    // The label was just read from its file, so the red button gives way to the plain one. A
    // cancelled or failed choice returns earlier and leaves the red one standing.
    browseLabelButtons_[0]->hide();
    browseLabelButtons_[1]->show();
    applyDataTypeRules();
}

// At most one designer exists: designer_ is set while it is open and null after it has closed. A
// second call brings the open one to the front.
void MainWindow::openDesigner() {
    if (!designer_) {
        designer_ = new LayoutDesigner(app_, this);
        designer_->setWindowFlag(Qt::Window);
        designer_->setFieldValueSource([this](const LabelDocument& label, int field) {
            return app_.partListValues(label, field);
        });
        designer_->setPartDataSource(
            [this](const LabelDocument& label) -> std::shared_ptr<const PrintJobInput> {
                // Null tells the designer that the loaded part list does not suit its label.
                // Otherwise it gets a job input of its own, built at the moment it asks.
                if (!app_.partListFits(label)) return nullptr;
                return std::make_shared<const PrintJobInput>(app_.printJobInput());
            });
        connect(designer_, &LayoutDesigner::mainLabelSaved, this, [this] {
            // The saved file is the one shown here: this window's copy is out of date.
            browseLabelButtons_[1]->hide();
            browseLabelButtons_[0]->show();
            browseLabelButtons_[0]->raise();
        });
        connect(designer_, &LayoutDesigner::designerClosed, this, [this] {
            // With no label here yet, the designer's label becomes this window's, really loaded;
            // a label already shown stays, so this window never names a label it has not loaded.
            const QString path = designer_->currentLabelPath();
            if (app_.labelFileName().isEmpty() && !path.isEmpty() && QFileInfo(path).isFile() &&
                app_.chooseLabel(path))
                applyDataTypeRules();
            // The signal comes from the designer itself, whose code is still running, so it may
            // not be deleted on the spot. The pointer is cleared at once, and the next call makes
            // a new designer.
            designer_->deleteLater();
            designer_ = nullptr;
        });
    }
    designer_->show();
    designer_->raise();
    designer_->activateWindow();
}

// The data type code picks the source: 2 and 3 open the program selection window, 4 asks for a CSV
// or HOL file, 5 for a file named after the PXOUT prefix. Other codes only refresh the table size
// and field names.
void MainWindow::browseData() {
    const int code = app_.dataTypeCode();
    if (code == 2 || code == 3) {
        programSelectWindow()->exec();  // Ok fills the table; Cancel leaves it
        showTableSize(true);
        tableModel_->setHighlightedRow(-1);
        app_.pendingRecords().clear();
        app_.applyFieldNames(programListHeaders());
        emit dataLoaded();
        return;
    }
    if (code == 4 || code == 5) {
        const QString prefix = app_.pxoutPrefix();
        // arg() fills both places of %1: a prefix of ABC gives the filter ABC (ABC.*).
        const QString filter = code == 4 ? kCsvFilter + QStringLiteral(";;") + kHolFilter
                                         : QStringLiteral("%1 (%1.*)").arg(prefix);
        const QString path =
            QFileDialog::getOpenFileName(this, tr("Browse Data"), dataBrowseFolder(), filter);
        if (path.isEmpty()) return;  // Cancel: nothing changes
        // Returns before the file is read; dataLoaded is emitted later, when the import is done.
        loadDataFile(path);
        return;
    }
    showTableSize(true);
    app_.applyFieldNames();
    emit dataLoaded();
}

// Made at the first call and owned by this window; later calls return the same one.
SelCncWindow* MainWindow::programSelectWindow() {
    if (!selCnc_) selCnc_ = new SelCncWindow(app_, this);
    return selCnc_;
}

// Reads a part list on a worker thread and imports it on the window's thread when the reading has
// finished. loading_ makes a second call during that time do nothing.
void MainWindow::loadDataFile(const QString& path) {
    if (loading_) return;
    loading_ = true;
    // Remembered before the file is read, so the next browse starts there even if the import
    // fails.
    browseFolder_ = folderOf(path);
    tableModel_->setHighlightedRow(-1);
    // syncPendingBefore() sees this list empty and then drops from the feed the records the table
    // had shown.
    app_.pendingRecords().clear();
    auto* watcher = new QFutureWatcher<PartListResult>(this);
    // The range 0 to 0 shows a busy bar, since the length of the reading is not known.
    auto* progress =
        new QProgressDialog(tr("Loading %1 ...").arg(fileNameOf(path)), QString(), 0, 0, this);
    progress->setObjectName(QStringLiteral("LoadProgress"));
    progress->setWindowTitle(QStringLiteral("Tallimo"));
    progress->setMinimumDuration(400);  // only for files that take a moment
    progress->setCancelButton(nullptr);
    // Connected before setFuture(), so the end of even a very short load is not missed. The lambda
    // runs on the window's thread, where AppState and the grid may be changed.
    connect(watcher, &QFutureWatcher<PartListResult>::finished, this,
            [this, watcher, progress, path] {
                progress->deleteLater();
                watcher->deleteLater();
                loading_ = false;
                app_.importPartList(watcher->result(), path);
                // Column 1 of the model is the first field; column 0 holds the print marks.
                partGrid_->setCurrentIndex(tableModel_->index(0, 1));
                showTableSize(true);
                emit dataLoaded();
            });
    // The path and the data type code are copied into the call, so choosing another label
    // meanwhile does not change how this file is read.
    watcher->setFuture(QtConcurrent::run(&loadPartList, path, app_.dataTypeCode()));
}

// Sets the widths after the table has changed. Each field gets the widest of its heading, a floor
// from the character count and the measured cells, plus padding, but no more than the cap.
void MainWindow::fitColumnWidths() {
    // Widths from the font's real text widths, so no text is cut off, capped so that one long
    // note does not push every other column out of view. Large tables are measured on an even
    // sample of their rows; the character count of the longest text is a floor for the rest.
    const PartTable& table = app_.partTable();
    const std::vector<int> characters = table.columnWidths();
    const QFontMetrics cell = partGrid_->fontMetrics();
    const QFontMetrics head(partGrid_->horizontalHeader()->font());
    const int padding =
        2 * partGrid_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, partGrid_) + 12;
    // A twip is 1/1440 inch, so 4320 make three inches. If 60 average characters are wider than
    // that, they set the cap.
    const int cap = std::max(toPixels(4320), 60 * cell.averageCharWidth());  // three inches
    const int fields = table.fieldCount();
    // One entry more than there are fields: fields count from 1, and entry 0 stays unused.
    std::vector<int> widths(static_cast<size_t>(fields) + 1, 0);
    for (int k = 1; k <= fields; ++k) {
        // With a longest text of 11 characters and an average width of 7 pixels the floor is 70
        // pixels. It covers long texts in rows that the sample below skips.
        widths[k] = std::max(head.horizontalAdvance(table.fieldName(k)) + 8,
                             (characters[k] - 1) * cell.averageCharWidth());
    }
    constexpr int kMeasuredRows = 4000;
    const int rows = table.rowCount();
    // Below 8000 rows the step is 1 and each row is measured; 10000 rows give step 2, so 5000 are.
    // The lower bound of 1 keeps the loop moving for a small table.
    const int step = std::max(1, rows / kMeasuredRows);
    for (int r = 0; r < rows; r += step)
        for (int k = 1; k <= fields; ++k)
            widths[k] = std::max(widths[k], cell.horizontalAdvance(table.field(r, k)));
    auto* header = partGrid_->horizontalHeader();
    const int markWidth =
        partGrid_->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, partGrid_);
    // The marks column holds a check box and no text, so it is sized by the box or by two
    // characters, whichever is wider.
    header->resizeSection(0, std::max(2 * cell.averageCharWidth(), markWidth) + padding);
    for (int k = 1; k <= fields; ++k) header->resizeSection(k, std::min(widths[k] + padding, cap));
}

// The column count includes the marks column: a table with 5 fields counts 6. Passing false clears
// the text.
void MainWindow::showTableSize(bool on) {
    const PartTable& t = app_.partTable();
    tableSize_->setText(on ? tableSizeText(t.rowCount(), t.fieldCount() + 1) : QString());
    placeCounters();
}

// Call after a change of a counter's text or of the data frame's width, since both decide the
// places set here.
void MainWindow::placeCounters() {
    // Each counter as wide as its text; the caption beside it follows.
    for (auto [value, caption] :
         {std::pair{pageCount_, pagesCaption_}, std::pair{labelCount_, labelsCaption_}}) {
        value->resize(std::max(toPixels(900), value->sizeHint().width()), value->height());
        caption->move(value->x() + value->width() + toPixels(90), caption->y());
        caption->resize(std::max(caption->sizeHint().width(), toPixels(1200)), caption->height());
    }
    // The table size ends near the frame's right edge and grows to the left.
    const int width = std::max(tableSize_->sizeHint().width(), toPixels(1600));
    tableSize_->setGeometry(dataFrame_->width() - toPixels(100) - width, tableSize_->y(), width,
                            tableSize_->height());
}

// Gives column and row counted from 1, or 0, 0 when the grid has no current cell. Callers test for
// a value above 0 or 1 before they use it.
QPoint MainWindow::activeCell() const {
    const QModelIndex current = partGrid_->currentIndex();
    if (!current.isValid()) return {};
    return QPoint(current.column() + 1, current.row() + 1);
}

// Gives one rectangle, counted from 1, around the whole selection: rows 2 and 5 picked separately
// give rows 2 to 5. There is no block when nothing or a single cell is selected.
std::optional<MainWindow::Block> MainWindow::selectedBlock() const {
    const QItemSelection selection = partGrid_->selectionModel()->selection();
    if (selection.isEmpty()) return std::nullopt;
    // The limits start reversed, so the first range replaces all four of them.
    Block b{INT_MAX, 0, INT_MAX, 0};
    for (const QItemSelectionRange& range : selection) {
        b.firstColumn = std::min(b.firstColumn, range.left() + 1);
        b.lastColumn = std::max(b.lastColumn, range.right() + 1);
        b.firstRow = std::min(b.firstRow, range.top() + 1);
        b.lastRow = std::max(b.lastRow, range.bottom() + 1);
    }
    // A single cell is the active cell, not a block.
    if (b.firstColumn == b.lastColumn && b.firstRow == b.lastRow) return std::nullopt;
    return b;
}

void MainWindow::setEditEntriesEnabled(bool on) {
    for (QAction* a :
         {insertRowAction_, insertColumnAction_, deleteRowsAction_, deleteColumnsAction_})
        a->setEnabled(on);
}

// A click on the marks column counts the selected rows again. The clicked column becomes the sort
// key, and the sort and edit entries come on.
void MainWindow::cellClicked(int column, int row) {
    if (column == 1) app_.countSelectedRows();
    if (column == 0) return;
    sortColumn_ = column;
    // Cell column 3 is field 2, as the marks take column 1.
    sortMenu_->setTitle(sortCaptionForCell(column, app_.partTable().fieldName(column - 1)));
    sortAscendingAction_->setEnabled(true);
    sortDescendingAction_->setEnabled(true);
    setEditEntriesEnabled(true);
}

// Runs when a row header is clicked. The caption keeps the column of the last cell click, and
// sortRows() then sorts just the selected rows by that column.
void MainWindow::rowHeadersSelected() {
    if (!selectedBlock()) return;
    sortMenu_->setTitle(sortCaptionForRows(sortAscendingAction_->isEnabled(), sortColumn_,
                                           app_.partTable().fieldName(sortColumn_ - 1)));
}

// Marks all rows and clears them in turn. The turn is kept in allMarked_ and not read from the
// rows, so marks set by hand do not affect it.
void MainWindow::rowHeaderDoubleClicked() {
    allMarked_ = !allMarked_;
    app_.setAllRowsMarked(allMarked_);
}

// The folder test passes over one that was removed since; the home folder is the last resort.
QString MainWindow::dataBrowseFolder() const {
    // The folder of the last part list chosen, else the label's: never the process's own folder.
    for (const QString& folder : {browseFolder_, app_.dataFolder(), app_.labelFolder()})
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
    return QDir::homePath();
}

// Passes the active row counted from 0: active row 4 gives 3. Without an active cell it passes the
// row count, one past the last row.
void MainWindow::insertRow() {
    const QPoint cell = activeCell();
    const int row = cell.y() > 0 ? cell.y() - 1 : app_.partTable().rowCount();
    app_.insertTableRow(row);
    showTableSize(true);
}

// Cell column 3 gives field position 2. Without an active cell the column is 0 and nothing
// happens.
void MainWindow::insertColumn() {
    const QPoint cell = activeCell();
    if (cell.x() <= 1) return;  // never before the print marks
    app_.insertTableField(cell.x() - 1);
    showTableSize(true);
}

// A selected block goes first, else the row of the active cell. Rows 3 to 5 of the grid are rows 2
// to 4 of the table. With neither, nothing is removed.
void MainWindow::deleteRows() {
    if (const auto block = selectedBlock()) {
        app_.removeTableRows(block->firstRow - 1, block->lastRow - 1);
        // The old current cell may have been in the removed rows, so the first field of the first
        // row takes its place.
        partGrid_->setCurrentIndex(tableModel_->index(0, 1));
    } else if (const QPoint cell = activeCell(); cell.y() > 0) {
        app_.removeTableRows(cell.y() - 1, cell.y() - 1);
    }
    showTableSize(true);
}

void MainWindow::deleteColumns() {
    if (const auto block = selectedBlock()) {
        // The lower limit of 2 protects the print marks: grid columns 1 to 3 remove fields 1 to 2.
        // A block of the marks column alone gives 1 to 0, an empty range.
        app_.removeTableFields(std::max(block->firstColumn, 2) - 1, block->lastColumn - 1);
        partGrid_->setCurrentIndex(tableModel_->index(0, 1));
    } else if (const QPoint cell = activeCell(); cell.x() > 1) {
        app_.removeTableFields(cell.x() - 1, cell.x() - 1);
    }
    showTableSize(true);
}

// Sorts by the column named in the menu's title. A key of 1 or less is the marks column or no
// column, and leaves the rows alone.
void MainWindow::sortRows(bool descending) {
    const int key = sortKeyColumn(sortMenu_->title());
    if (key > 1) {
        int first = 1, last = app_.partTable().rowCount();
        // A block limits the sort only if it covers whole rows, marks included: with 5 fields it
        // must run from column 1 to 6. A smaller block leaves the range at the whole table.
        if (const auto block = selectedBlock();
            block && block->firstColumn <= 1 &&
            block->lastColumn >= app_.partTable().fieldCount() + 1) {
            first = block->firstRow;
            last = block->lastRow;
        }
        app_.sortTableRows(first - 1, last - 1, key - 1, descending);
    }
    // The column choice is used up: the entries stay off until a cell is clicked again.
    sortAscendingAction_->setEnabled(false);
    sortDescendingAction_->setEnabled(false);
    sortMenu_->setTitle(kSortCaption);
}

// True only once the file is written. An empty file name, a No to replacing and a failed save all
// give false, and the last one also shows the error.
bool MainWindow::saveTableAs(const QString& path) {
    if (fileNameOf(path).isEmpty()) return false;
    if (QFileInfo::exists(path) &&
        !questionHandler_(QStringLiteral("Querry"), path + QStringLiteral(" Exists.  Replace?")))
        return false;
    const QString error = savePartList(app_.partTable(), path);
    if (!error.isEmpty()) {
        showMessage({UserMessage::Kind::Error, QStringLiteral("Tallimo"), error});
        return false;
    }
    return true;
}

// Adds a suffix only to a name without one: parts becomes parts.csv under the CSV filter. Whatever
// follows the last dot counts as a suffix, so lot.7 stays as it is.
QString MainWindow::withFilterSuffix(const QString& path, const QString& filter) {
    if (fileNameOf(path).isEmpty() || !QFileInfo(path).suffix().isEmpty()) return path;
    if (filter == kCsvFilter) return path + QStringLiteral(".csv");
    if (filter == kHolFilter) return path + QStringLiteral(".hol");
    return path;
}

void MainWindow::saveTable() {
    QFileDialog dialog(this, tr("Save Part List"), dataBrowseFolder());
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);  // asked below, in the program's words
    dialog.setNameFilters({kCsvFilter, kHolFilter});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    // The suffix is added before saveTableAs() looks for an existing file, so the question about
    // replacing names the file that will be written.
    saveTableAs(withFilterSuffix(dialog.selectedFiles().front(), dialog.selectedNameFilter()));
}

// Prints the part list itself, not labels, in this call and without printRunner_. A No or a Cancel
// at any question ends it before anything is printed.
void MainWindow::printTable() {
    if (!questionHandler_(QStringLiteral("Printing "), QStringLiteral("Print Data Spread?")))
        return;
    const std::optional<TableFit> fit = tableFitFor(this, app_.partTable());
    if (!fit) return;
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(tr("Print Data Spread"));
    if (dialog.exec() != QDialog::Accepted) return;
    // The dialog can also choose printing to a file, so the target is read from the printer object
    // after the dialog has closed.
    const PrintTarget target = printTargetOf(printer);
    // Print to File never replaces the part list, the label or a file of the CNC folder.
    if (const QString refusal = target.isPdfFile()
                                    ? app_.outputRefusal(target.pdfPath, app_.printJobInput())
                                    : QString();
        !refusal.isEmpty()) {
        showMessage({UserMessage::Kind::Warning, QStringLiteral("Print"), refusal});
        return;
    }
    const PageDocument doc = partTableDocument(app_.partTable(), app_.dataFileName(), true, *fit);
    const QString error = printDocument(doc, target, 0, -1, app_.dataFileName());
    if (!error.isEmpty()) showMessage({UserMessage::Kind::Error, QStringLiteral("Tallimo"), error});
}

// True only if the label's printer is installed; otherwise the user has been told why not. The
// preview uses this check too.
bool MainWindow::checkLabelPrinter() {
    switch (app_.findLabelPrinter(app_.labelPrinter())) {
        case PrinterCheck::NoneSelected:
            showMessage({UserMessage::Kind::Warning, kAlert,
                         QStringLiteral("No printer has been selected. Select a printer.")});
            return false;
        case PrinterCheck::NotInstalled:
            showMessage(
                {UserMessage::Kind::Warning, kAlert,
                 QStringLiteral("The printer specified in this label is not on your system. "
                                "Select another printer.")});
            // The unknown name is taken off the label's setting, so that it is not offered again.
            app_.setLabelPrinter(QString());
            return false;
        case PrinterCheck::Installed:
            break;
    }
    return true;
}

// The printer is checked before the labels, so with both missing the user hears of the printer
// first.
bool MainWindow::checkPrintable() {
    if (!checkLabelPrinter()) return false;
    if (app_.labelCount() == 0) {
        showMessage({UserMessage::Kind::Information, QStringLiteral("Tallimo"),
                     QStringLiteral("No Labels Selected.")});
        return false;
    }
    return true;
}

// Starts a print, parks it behind a running feed job, or refuses it when the window's own job, a
// preview's job or another waiting request is in the way.
void MainWindow::printLabels() {
    // A feed job takes seconds: Print waits for it rather than refusing.
    const bool afterFeedJob = jobRunning() && feedHost_->running();
    if ((jobRunning() && !afterFeedJob) || userJobWaiting()) {
        tellJobRunning();
        return;
    }
    if (!checkPrintable()) return;
    if (!questionHandler_(QStringLiteral("Print"), QStringLiteral("              Ready To Print?")))
        return;
    // Looked at afresh and not taken from afterFeedJob: the feed goes on while the question is
    // open, so its job may have ended or a new one begun since.
    if (jobRunning() &&
        feedHost_->running()) {  // also one the feed started while the question was open
        waitForFeedJob(WaitingJob::Print);
        return;
    }
    startPrint();
}

void MainWindow::startPrint() {
    // Counted before printing, because more records can arrive while runPrint() runs its event
    // loop. With 3 pending now and 2 arriving meanwhile, 3 are dropped and 2 stay.
    const qsizetype printedPending = app_.pendingRecords().size();
    emit printRequested();
    if (app_.feed().fromSerialPort || app_.feed().fromFileScan) {
        // The pending records Print took are done; those that arrived while it printed stay.
        sawFeed_->dropPending(printedPending);
        shownPending_.clear();
        // AppState takes over what the feed still holds. With shownPending_ empty,
        // syncPendingAfter() then shows these records as new.
        app_.pendingRecords() = sawFeed_->engine().pending();
    }
}

// Unlike Print it asks no question, so the state found at the start still holds when it decides
// whether to wait.
void MainWindow::previewLabels() {
    // Shift held on Preview: the job prints the texts of groups in Arial.
    previewShift_ = QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
    const bool afterFeedJob = jobRunning() && feedHost_->running();
    if ((jobRunning() && !afterFeedJob) || userJobWaiting()) {
        tellJobRunning();
        return;
    }
    // Checked before waiting, so a request that cannot run is refused at once and not after the
    // feed's job.
    if (!checkPrintable()) return;
    if (afterFeedJob) {
        waitForFeedJob(WaitingJob::Preview);
        return;
    }
    emit previewRequested();
}

// Keeps the request and marks its button. runWaitingJob() restores the caption and starts the job
// when the feed's job has ended.
void MainWindow::waitForFeedJob(WaitingJob job) {
    waitingJob_ = job;
    (job == WaitingJob::Print ? printButton_ : previewButton_)->setText(tr("Waiting..."));
}

void MainWindow::runWaitingJob() {
    const WaitingJob job = waitingJob_;
    // Both captions are restored before the test, so a button cannot keep the waiting text when
    // there is no job left to start.
    printButton_->setText(QStringLiteral("Print"));
    previewButton_->setText(QStringLiteral("Preview"));
    if (job == WaitingJob::None) return;
    // The feed stays held until the job has started: runPrint returns when its job is done,
    // the preview lets the feed go once its own job runs.
    if (!exitRequested_) {
        if (job == WaitingJob::Print)
            startPrint();
        else
            emit previewRequested();
    }
    waitingJob_ = WaitingJob::None;
    feedHost_->dispatchSoon();
}

// The values are stored in the settings and also handed to AppState, which would otherwise go on
// with the old ones. Cancel changes neither.
void MainWindow::editMachineFields() {
    MachineFieldsDialog dialog(app_.machineFields(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    const MachineFieldSetup setup = dialog.values();
    setup.save(app_.settings());
    app_.setMachineFields(setup);  // as typed, for the rest of the run
}

// Runs one job from start to end and returns when it is done. Its local event loop keeps the
// window alive, so other slots, the feed's included, can run meanwhile; jobRunning() keeps them
// from starting a second job.
void MainWindow::runPrint() {
    if (jobRunning()) {
        tellJobRunning();
        return;
    }
    PrintTarget target{app_.labelPrinter(), {}};
    // A PDF printer needs a file name first; an empty one means the user cancelled or the file was
    // refused, and nothing is printed.
    if (target.isPdfFile() && (target.pdfPath = choosePdfFile()).isEmpty()) return;
    QProgressDialog progress(tr("Printing labels on %1 ...").arg(target.name()),
                             QStringLiteral("Abort"), 0, 0, this);
    progress.setObjectName(QStringLiteral("PrintProgress"));
    progress.setWindowTitle(QStringLiteral("Print"));
    progress.setMinimumDuration(300);
    connect(&progress, &QProgressDialog::canceled, printRunner_, &PrintJobRunner::abort);
    // The number of labels arrives with the first report. Until then the range is 0 to 0 and the
    // bar just shows that work goes on.
    connect(printRunner_, &PrintJobRunner::progress, &progress,
            [&progress](int label, int labels, const QString&) {
                progress.setMaximum(labels);
                progress.setValue(label);
            });
    QEventLoop loop;
    // Connected before the start, so the end of a very short job still reaches the loop.
    connect(printRunner_, &PrintJobRunner::finished, &loop, &QEventLoop::quit);
    // Pages go to the printer as they are drawn, off the UI thread, so a long job neither holds
    // every page nor freezes the window; an abort cancels the printer's job.
    PrintJobInput input = app_.printJobInput();
    // A program file the job reads is checked again against the PDF it writes.
    if (target.isPdfFile())
        input.outputs = std::make_shared<const OutputGuard>(QStringList{target.pdfPath});
    // The journal entry is made from the input, so this must happen before the input is moved into
    // the runner.
    input.journal =
        journal_->beginJob(input, QStringLiteral("window"), target.name(), app_.labelPath());
    printRunner_->startStreaming(std::move(input),
                                 [target, name = app_.labelFileName(), color = printInColor()] {
                                     return makePrintSink(target, name, color);
                                 });
    // If the job has already ended, the loop would have no signal left to end it, so it is not
    // entered.
    if (printRunner_->running()) loop.exec();  // the window stays live while the job runs
    printRunner_->wait();                      // the application may have ended the loop early
    // Cut off before reset(), so a late progress report cannot bring the box back.
    disconnect(printRunner_, nullptr, &progress, nullptr);
    progress.reset();
    const PrintJobResult result = printRunner_->result();
    app_.finishPrintJob(result);
    // At most one outcome is reported: a failure of the job first, then an error of the printer,
    // then errors in labels or plain success. A job that was aborted or stopped for exit gives no
    // summary.
    if (!result.failure.isEmpty()) {
        reportJobError({UserMessage::Kind::Warning, QStringLiteral("Label Print"), result.failure});
    } else if (!result.outputError.isEmpty()) {
        reportJobError({UserMessage::Kind::Error, QStringLiteral("Printer"),
                        QStringLiteral("Print Error: ") + result.outputError});
    } else if (result.produced && !result.aborted && !exitRequested_) {
        const int pages = result.pagesPut;
        // A list holding just kNoErrorsReported means success. value(0) gives an empty string for
        // an empty list, where a plain index would be out of range.
        if (result.errors.size() > 1 || result.errors.value(0) != kNoErrorsReported) {
            // A short line; the list, however long, scrolls below it.
            showMessage({UserMessage::Kind::Warning, QStringLiteral("Label Print"),
                         printSummary(pages, target, int(result.errors.size())), result.errors});
        } else if (!feedStrip_->isVisible()) {
            // Unattended feed printing asks for no clicks.
            showMessage({UserMessage::Kind::Information, QStringLiteral("Print"),
                         printSummary(pages, target)});
        }
    }
    closeIfAsked();
}

void MainWindow::setPdfFileChooser(std::function<QString(const QString&)> chooser) {
    pdfFileChooser_ = std::move(chooser);
}

// Returns the chosen PDF path, or an empty string after Cancel or a refusal. The preview uses it
// as well as runPrint().
QString MainWindow::choosePdfFile() {
    const QString folder =
        !pdfFolder_.isEmpty() && QFileInfo(pdfFolder_).isDir() ? pdfFolder_ : dataBrowseFolder();
    // Only the last suffix is taken off: a label file a.b.c suggests a.b.pdf. With no label the
    // name is labels.pdf.
    const QString label = QFileInfo(app_.labelFileName()).completeBaseName();
    const QString suggested = QDir(folder).filePath(
        (label.isEmpty() ? QStringLiteral("labels") : label) + QStringLiteral(".pdf"));
    const QString path =
        pdfFileChooser_ ? pdfFileChooser_(suggested) : askPdfFileName(this, suggested);
    if (path.isEmpty()) return {};
    // The job's own files and its CNC program folder are never replaced by its output.
    if (const QString refusal = app_.outputRefusal(path, app_.printJobInput());
        !refusal.isEmpty()) {
        showMessage({UserMessage::Kind::Warning, QStringLiteral("Print"), refusal});
        return {};
    }
    // Remembered only for an accepted path, and offered as the folder next time.
    pdfFolder_ = folderOf(path);
    return path;
}

// A window still visible or still printing is brought to the front as it is; replacing it would
// destroy it in the middle of its work.
void MainWindow::openReprintWindow() {
    // Opened afresh each time, with the printers and settings as they are now.
    if (!reprint_ || (!reprint_->isVisible() && !reprint_->printing())) {
        ReprintWindow::Setup setup;
        setup.place = journal_->place();
        setup.journal = journal_.get();
        setup.printers = app_.printerNames();
        setup.printer = app_.labelPrinter();
        // Starts from the present job input and puts in the offset and resolution of the printer
        // chosen in the reprint window, which may differ from the label's.
        setup.jobBase = [this](const QString& printer) {
            PrintJobInput input = app_.printJobInput();
            input.printerOffset = app_.settings().printerOffset(printer);
            input.printerDpi = targetResolution(PrintTarget{printer, {}}, input.preferences.pdfDpi);
            return input;
        };
        setup.choosePdfFile = [this](const QString& suggested) {
            return pdfFileChooser_ ? pdfFileChooser_(suggested) : askPdfFileName(this, suggested);
        };
        setup.outputRefusal = [this](const QString& output, const PrintJobInput& input) {
            return app_.outputRefusal(output, input);
        };
        setup.pdfFolder = !pdfFolder_.isEmpty() && QFileInfo(pdfFolder_).isDir()
                              ? pdfFolder_
                              : dataBrowseFolder();
        setup.color = printInColor();
        // Destroys the old window before the new one is built; the assignment alone would destroy
        // it only after that.
        reprint_.reset();
        reprint_ = std::make_unique<ReprintWindow>(std::move(setup), this);
        reprint_->startSearch();
    }
    reprint_->show();
    reprint_->raise();
    reprint_->activateWindow();
}

// Covers the window's and the feed's jobs, which share printRunner_, and the preview's own runner.
// preview_ is set only while openPreview() runs.
bool MainWindow::jobRunning() const {
    return printRunner_->running() || (preview_ && preview_->runner().running());
}

void MainWindow::tellJobRunning() {
    showMessage({UserMessage::Kind::Information, QStringLiteral("Tallimo"),
                 tr("A print job is running. Wait for it to finish, or abort it.")});
}

void MainWindow::closeIfAsked() {
    // Deferred to the event loop, so the method that calls this has returned before the window
    // closes. Without an exit request nothing happens.
    if (exitRequested_) QTimer::singleShot(0, this, &QWidget::close);
}

// Adds an error to the strip's line. It is dropped when the strip is switched off or when its text
// already stands somewhere in the line, so an error that repeats does not fill it.
void MainWindow::addSawFeedError(const QString& text) {
    // The strip's own state: the feed may speak before the window is first shown.
    if (!feedStrip_->isVisibleTo(this) || feedError_->text().contains(text)) return;
    QString line = feedError_->text() + QStringLiteral(" * ") + text;
    // An unattended feed may meet many errors: the line keeps the newest.
    constexpr qsizetype kMaxErrorLine = 2000;
    // Keeps the last 2000 characters; the cut can fall in the middle of the oldest error left.
    if (line.size() > kMaxErrorLine) line = line.right(kMaxErrorLine);
    setSawFeedErrors(line);
}

// Errors are joined with a star between spaces and one in front. The line " * A * B" gives a
// tooltip with A and B on lines of their own, and an empty line clears both.
void MainWindow::setSawFeedErrors(const QString& line) {
    feedError_->setText(line);
    // The strip cuts a long line at its width; the tooltip holds every error whole.
    feedError_->setToolTip(
        line.split(QStringLiteral(" * "), Qt::SkipEmptyParts).join(QLatin1Char('\n')));
}

void MainWindow::showPortState(bool open) {
    // A port that opened again takes its old error off the strip, so the strip and the serial
    // settings window tell the same state.
    if (open && !portErrorShown_.isEmpty())
        setSawFeedErrors(
            QString(feedError_->text()).remove(QStringLiteral(" * ") + portErrorShown_));
    // Keeps the port's error on one line, the form in which it is looked up in the strip when the
    // port opens again. An open port has none.
    portErrorShown_ =
        open ? QString()
             : QString(sawFeed_->portError()).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

void MainWindow::reportJobError(const UserMessage& message) {
    // While the saw feed runs unattended, errors go to the feed's error line, not into boxes.
    if (feedStrip_->isVisible())
        addSawFeedError(message.text);
    else
        showMessage(message);
}

// Runs the preview and returns when it is closed. The window is a local object; preview_ points to
// it for that time, so jobRunning() can see its job and closeEvent() can close it.
void MainWindow::openPreview() {
    PreviewWindow preview(app_.settings(), this);
    preview_ = &preview;
    preview.setPrinterCheck([this] { return checkLabelPrinter(); });
    // Notes for the user open a box, while warnings and errors take the way of job errors, which
    // is the strip while a feed is shown.
    preview.setMessageHandler([this](const UserMessage& m) {
        if (m.kind == UserMessage::Kind::Information)
            showMessage(m);
        else
            reportJobError(m);
    });
    preview.setQuestionHandler(questionHandler_);
    preview.setPdfFileChooser([this] { return choosePdfFile(); });
    // Holds the result of the last job the preview finished, or an empty result if none did.
    PrintJobResult last;
    connect(&preview, &PreviewWindow::jobFinished, this,
            [&last](const PrintJobResult& r) { last = r; });
    preview.setColor(printInColor());
    preview.setJournal(journal_.get(), app_.labelPath());
    PrintJobInput input = app_.printJobInput();
    // Taking the flag also clears it. It was read at the click because a preview that waited opens
    // long after Shift was released.
    input.groupTextInArial = std::exchange(previewShift_, false);  // for this job only
    preview.startJob(std::move(input), app_.labelPrinter());
    waitingJob_ = WaitingJob::None;  // a preview that waited for the feed's job now runs its own
    preview.exec();
    // Cleared before the local window is destroyed, so no one is left with a pointer to it.
    preview_ = nullptr;
    app_.finishPrintJob(last);
    closeIfAsked();
}

bool MainWindow::printInColor() const {
    return printInColorBox_->isChecked();
}

// Enlarged, the data frame starts at the corner of the label information frame and covers the
// others; normally it sits below the sources and beside the print frame. Its size follows from its
// place, so the resize rules run after the move.
void MainWindow::setDataSpreadMaximized(bool on) {
    maximizeGridAction_->setChecked(on);
    if (on)
        dataFrame_->move(labelInfoFrame_->pos());
    else
        dataFrame_->move(sourcesFrame_->x(), printFrame_->y());
    dataFrame_->raise();
    applyResizeRules();
}

void MainWindow::applyResizeRules() {
    // A minimized window has no useful size; the frame keeps the one it had.
    if (isMinimized()) return;
    const QSize size = sizeTwips();
    // DataFrame grows with the window; the grid fills the frame.
    const int frameLeft = toTwips(dataFrame_->x());
    const int frameTop = toTwips(dataFrame_->y());
    // Leaves 1000 twips below and 500 to the right. A window of 12000 x 9000 with the frame at
    // 3360, 2400 gives a frame of 8140 x 5600 and a grid of 7920 x 5140. The lower limits keep the
    // sizes positive in a small window.
    const int frameHeight = std::max(size.height() - frameTop - 1000, 600);
    const int frameWidth = std::max(size.width() - frameLeft - 500, 1200);
    dataFrame_->resize(toPixels(frameWidth), toPixels(frameHeight));
    partGrid_->resize(toPixels(frameWidth - 120 - 100), toPixels(frameHeight - 360 - 100));
    placeCounters();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    applyResizeRules();
}

// Watches the grid and the data source button. Edit entries follow the grid's focus; the sort
// entries go off with it and come back only with a click on a cell.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == partGrid_ && event->type() == QEvent::FocusIn) setEditEntriesEnabled(true);
    if (watched == partGrid_ && event->type() == QEvent::FocusOut) {
        // Opening a menu takes the focus for a moment; that is not leaving the grid.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason) {
            setEditEntriesEnabled(false);
            sortAscendingAction_->setEnabled(false);
            sortDescendingAction_->setEnabled(false);
        }
    }
    if (watched == dataSourceButton_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // F12 with Shift, Ctrl or Alt sets the window's height, keeps its width and starts a
        // print. Returning true keeps the key from the button.
        if (key->key() == Qt::Key_F12 &&
            (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            resizeTwips(sizeTwips().width(), 9350);
            printLabels();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Closes in stages: a running job is dealt with first, then the designer, and the window's place
// and size are saved only when nothing holds the window open any longer.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (jobRunning()) {
        // The job ends first; the window closes when it has stopped.
        event->ignore();
        // After one Yes a further attempt to close is ignored without asking again, since the
        // abort is already under way.
        if (exitRequested_ ||
            !questionHandler_(QStringLiteral("Exit"),
                              QStringLiteral("A print job is running. Abort it and exit?")))
            return;
        exitRequested_ = true;
        // Stops the window's runner and closes an open preview. runPrint() and openPreview() then
        // finish through closeIfAsked(), which closes the window for good.
        printRunner_->abort();
        if (preview_) preview_->close();
        return;
    }
    // The designer goes first, with its own prompts; a label kept open keeps this window too.
    if (designer_ && designer_->isVisible() && !designer_->close()) {
        event->ignore();
        return;
    }
    const QRect area = screen() ? screen()->geometry() : QRect();
    // Saved relative to the screen's corner and in twips, top before left, as startUp() reads it.
    app_.settings().setMainPosition(toTwips(y() - area.y()), toTwips(x() - area.x()));
    // For a maximized or full-screen window the size it would return to is kept; saving the full
    // size would make the next start look maximized without being so.
    const QSize normal = isMaximized() || isFullScreen() ? normalGeometry().size() : size();
    if (!isMinimized() && normal.isValid())
        app_.settings().setMainSize(toTwips(normal.width()), toTwips(normal.height()));
    QMainWindow::closeEvent(event);
}

}  // namespace varnook

namespace varnook {

// Decides whether the feed may run and hands it the settings to use. It runs again after each
// change of feed, label or label printer, so what it does must bear repeating.
void MainWindow::configureFeed() {
    // A copy: what is switched off below applies to the running feed, while AppState keeps the
    // user's choice and a later call can let the feed start.
    FeedSettings feed = app_.feed();
    const bool labelOpen = !app_.labelFileName().isEmpty();
    const bool feedOn = feed.fromSerialPort || feed.fromFileScan;
    QString refusal =
        labelOpen && feedOn ? feedLabelRefusal(app_.label(), app_.labelFileName()) : QString();
    // The checks run from label to printer to lock, and the first refusal stands. The lock comes
    // last, so a feed that is refused anyway does not take it.
    if (labelOpen && feedOn && refusal.isEmpty())
        refusal = feedPrinterRefusal(app_.labelPrinter(), app_.labelFileName());
    // A window is a feed only while a feed is on; then it holds the home's feed lock.
    if (feedOn && refusal.isEmpty()) {
        const QString locked = feedLock_.acquire(app_.home());
        if (!locked.isEmpty())
            refusal = tr("The saw feed does not start: %1. Switch it on again once that feed has "
                         "stopped.")
                          .arg(locked);
    }
    // Locks are given up as soon as the feed is off or refused, so that another window can take
    // them. The watch lock also goes when no file is watched.
    if (!feedOn || !refusal.isEmpty()) feedLock_.release();
    if (!feedOn || !refusal.isEmpty() || !feed.fromFileScan) watchLock_.release();
    if (!refusal.isEmpty()) {
        // A label that prints nothing would drop every record, and a second feed would print each
        // twice: no record is read until the feed may run.
        feed.fromSerialPort = feed.fromFileScan = false;
        sawFeed_->closePort();
        addSawFeedError(refusal);
        // The box opens only when the reason is new. This method runs after many changes, and the
        // same refusal would otherwise open a box each time.
        if (refusal != feedRefusal_)
            showMessage({UserMessage::Kind::Warning, QStringLiteral("Saw Feed"), refusal});
    }
    feedRefusal_ = refusal;
    // A watched path naming the settings file, the label or the part list is never watched.
    const QString clash = feed.fromFileScan ? app_.watchedPathClash(feed.fileScanPath) : QString();
    // The path is cleared but the file feed stays switched on, so a serial feed beside it is not
    // affected.
    if (!clash.isEmpty()) feed.fileScanPath.clear();
    if (clash != watchedClash_ && !clash.isEmpty()) addSawFeedError(clash);
    watchedClash_ = clash;
    // Repeats the clash test for the path given at the time of the call, then asks for the watch
    // lock. A text in return is the reason for a refusal; an empty one means the path may be used.
    sawFeed_->setWatchedGuard([this](const QString& path) {
        if (QString clash = app_.watchedPathClash(path); !clash.isEmpty()) return clash;
        return watchLock_.acquireWatched(path);
    });
    sawFeed_->configure(feed, app_.settings().port(), app_.settings().rawPorts(),
                        app_.labelSettings().labelsPerPage);
}

void MainWindow::openSerialSettings() {
    SerialPortDialog dialog(
        app_, *sawFeed_, [this](const UserMessage& m) { showMessage(m); }, this);
    dialog.exec();
}

// Opens the data source dialog and gives it hooks, so the strip, the serial settings and the port
// stay in this window's hands.
void MainWindow::openDataSource() {
    tableModel_->setHighlightedRow(-1);  // opening the dialog takes the yellow row away
    DataSourceDialog::Hooks hooks;
    hooks.clearStatus = [this] {
        lastRecord_->clear();
        setSawFeedErrors({});
    };
    hooks.serialSettings = [this] { openSerialSettings(); };
    // configureFeed() goes first, because it may refuse the feed; only then does the feed's own
    // serialOn() tell whether the port should be opened. If not, the port is closed.
    hooks.portAfterOk = [this](bool serialOn) {
        configureFeed();
        if (!serialOn || !sawFeed_->serialOn()) {
            sawFeed_->closePort();
            return;
        }
        const QString error = sawFeed_->openPort();
        if (!error.isEmpty())
            showMessage({UserMessage::Kind::Warning, QStringLiteral("Serial Port Setting"), error});
    };
    DataSourceDialog dialog(app_, std::move(hooks), this);
    dialog.exec();
}

// Runs before a feed tick. The window and the feed keep separate lists of pending records, and an
// empty list here with records still noted as shown means they were used. With 3 shown and 4 in
// the feed, 3 are dropped and 1 stays.
void MainWindow::syncPendingBefore() {
    // Print, or a part list loaded, emptied the pending records since the last tick.
    if (app_.pendingRecords().isEmpty() && !shownPending_.isEmpty()) {
        // Only what the table showed goes: records that came meanwhile stay pending.
        sawFeed_->dropPending(shownPending_.size());
        shownPending_.clear();
    }
}

// Runs after a feed tick and puts the feed's pending records into the table, for data method 1
// alone.
void MainWindow::syncPendingAfter() {
    if (app_.feed().dataMethod != 1) return;
    const QStringList& pending = sawFeed_->engine().pending();
    // An unchanged list is not shown again, so the table is not filled anew at each tick, and an
    // empty list leaves the table as it is.
    if (pending == shownPending_ || pending.isEmpty()) return;
    // The records of the unfinished page show in the table, every row marked.
    shownPending_ = pending;
    app_.showPendingRecords(pending);
}

}  // namespace varnook
