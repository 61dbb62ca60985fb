/*
 * Shows a print job's pages while the job is still running and prints them from the same document
 * afterwards. startJob() passes the input to runner_, whose signals lead back here: pageReady()
 * widens the page bar and shows the first sheet, finished() lists the errors and enables printing.
 * The two scroll bars hold the page and zoom on view; a change by key, wheel or code ends in
 * showPage() or setZoom(), which keep bar, label and sheet in step. printPages() sends pages to
 * the printer named at startJob() and, with a journal set, records the attempt.
 */
#include "printing/ui/PreviewWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "base/Settings.h"
#include "base/TwipsFont.h"
#include "base/WindowPlacement.h"
#include "journal/PrintJournal.h"
#include "printing/PrintJobRunner.h"
#include "printing/printer/PrinterOutput.h"
#include "printing/ui/PrintReportDialog.h"
#include "surface/RenderPage.h"
#include "ui/NamedWidget.h"

namespace varnook {

/// One sheet on screen: white paper with a shadow, drawn by the same renderer as every output.
class PageView : public QWidget {
public:
    void setColor(bool on) {
        color_ = on;
        update();
    }
    // The scale is pixels per twip. The view shares ownership of the page, so the page stays valid
    // while it is on screen.
    void setPage(std::shared_ptr<const Page> page, QSizeF paper, double scale) {
        page_ = std::move(page);
        paper_ = paper;
        scale_ = scale;
        // The 24 extra pixels hold the 8 pixel margin before the sheet and the 5 pixel shadow
        // after it, with some room left. A letter sheet at 96 dpi and 100% is 816 by 1056 pixels,
        // the widget 840 by 1080.
        setFixedSize(QSize(int(paper.width() * scale) + 24, int(paper.height() * scale) + 24));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);  // around the sheet: the scroll area's own background
        // There is no page until the first setPage().
        if (!page_) return;
        const QRectF sheet(8, 8, paper_.width() * scale_, paper_.height() * scale_);
        // The shadow goes first so that the white sheet covers all but its right and lower edges.
        p.fillRect(sheet.translated(5, 5), QColor(60, 60, 60));
        p.fillRect(sheet, Qt::white);
        if (color_) {
            p.translate(sheet.topLeft());
            p.scale(scale_, scale_);
            // Set after scaling, so the clip is in twips and cuts what reaches beyond the paper.
            p.setClipRect(QRectF(QPointF(0, 0), paper_));
            renderPage(*page_, p);
            return;
        }
        // Shades of grey, as a one-colour printer prints: the visible part of the sheet drawn
        // into an image first.
        const QRect visible = sheet.toAlignedRect().intersected(visibleRegion().boundingRect());
        // Limiting the image to the visible part keeps it about as large as the window, however
        // far the sheet is zoomed.
        if (visible.isEmpty()) return;
        const qreal ratio = devicePixelRatioF();
        // Made in device pixels to stay sharp: 400 by 300 at a ratio of 2 takes an image of 800 by
        // 600. The ratio set on it lets the painter below go on in widget pixels.
        QImage image(visible.size() * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        {
            QPainter ip(&image);
            ip.setRenderHint(QPainter::Antialiasing);
            // Puts the sheet's corner where it lies relative to the visible part: with the sheet
            // at (8, 8) and the visible part starting at (100, 50), the origin moves to (-92,
            // -42).
            ip.translate(sheet.topLeft() - QPointF(visible.topLeft()));
            ip.scale(scale_, scale_);
            ip.setClipRect(QRectF(QPointF(0, 0), paper_));
            renderPage(*page_, ip);
        }
        p.drawImage(visible.topLeft(), image.convertToFormat(QImage::Format_Grayscale8));
    }

private:
    std::shared_ptr<const Page> page_;
    QSizeF paper_;
    double scale_ = 1;
    bool color_ = true;
};

namespace {
// The smallest size for a first opening, screen permitting: 621 by 509 pixels at 96 dpi.
constexpr int kDesignWidth = 9315;  // twips
constexpr int kDesignHeight = 7635;
}  // namespace

// Builds the widgets, then connects them, then sets the zoom range, the window's place and the
// first zoom. The order matters, because setting the range already runs setZoom() and showPage().
PreviewWindow::PreviewWindow(Settings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings), runner_(new PrintJobRunner(this)) {
    setObjectName(QStringLiteral("PPV"));
    setWindowTitle(QStringLiteral("Print Preview"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // The dialogs are held as replaceable functions. message() accepts an empty messageHandler_,
    // but printPages() calls the question and the file chooser unchecked, so those two must stay
    // set.
    messageHandler_ = [this](const UserMessage& m) {
        if (m.kind == UserMessage::Kind::Information)
            QMessageBox::information(this, m.title, m.text);
        else
            QMessageBox::warning(this, m.title, m.text);
    };
    questionHandler_ = [this](const QString& title, const QString& text) {
        return QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    // An empty answer means that no file was chosen, and printPages() then stops.
    pdfFileChooser_ = [this] {
        return askPdfFileName(this, QDir::home().filePath(QStringLiteral("labels.pdf")));
    };

    page_ = new PageView;
    page_->setObjectName(QStringLiteral("VP"));
    scroll_ = new QScrollArea;
    scroll_->setWidget(page_);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);

    frameError_ = new QGroupBox(QStringLiteral("Error List"));
    frameError_->setObjectName(QStringLiteral("FrameError"));
    errList_ = new QListWidget;
    errList_->setObjectName(QStringLiteral("ErrList"));
    auto* errorLayout = new QVBoxLayout(frameError_);
    errorLayout->addWidget(errList_);
    frameError_->setMaximumHeight(120);  // the sheet gets the room

    printAll_ = namedWidget<QPushButton>("CmdPrint", QStringLiteral("Print All Pages"));
    printCurrent_ = namedWidget<QPushButton>("CmdPrintCur", QStringLiteral("Print Current Page"));
    copyPage_ = namedWidget<QPushButton>("Command1", QStringLiteral("Page To Clipboard"));
    stat_ = new QLabel;
    stat_->setObjectName(QStringLiteral("Stat"));
    stat_->setWordWrap(true);
    stat_->setAlignment(Qt::AlignCenter);

    progFrame_ = new QWidget;
    progFrame_->setObjectName(QStringLiteral("ProgFrame"));
    progBar_ = new QProgressBar;
    progBar_->setObjectName(QStringLiteral("ProgBar"));
    progName_ = new QLabel;
    progName_->setObjectName(QStringLiteral("ProgName"));
    abort_ = namedWidget<QPushButton>("ProgAbortBtn", QStringLiteral("Abort"));
    auto* progLayout = new QVBoxLayout(progFrame_);
    progLayout->setContentsMargins(0, 0, 0, 0);
    progLayout->addWidget(progName_);
    progLayout->addWidget(progBar_);
    progLayout->addWidget(abort_);
    progFrame_->hide();

    pageScroll_ = new QScrollBar(Qt::Horizontal);
    pageScroll_->setObjectName(QStringLiteral("PageScroll"));
    // Page numbers on the bar start at 1, unlike the document's indexes. The range grows in
    // pageReady().
    pageScroll_->setRange(1, 1);
    pageNo_ = new QLabel(QStringLiteral(" 1"));
    pageNo_->setObjectName(QStringLiteral("PageNo"));
    zoomScroll_ = new QScrollBar(Qt::Vertical);
    zoomScroll_->setObjectName(QStringLiteral("ZoomScroll"));
    // The top is the largest zoom: the bar runs over minus the zoom, so its arrows, its page
    // clicks, the handle and the wheel all zoom in upwards.
    zoomScroll_->setMinimumHeight(160);
    zoomPercent_ = new QLabel;
    zoomPercent_->setObjectName(QStringLiteral("ZoomPercent"));

    auto* zoomRow = new QHBoxLayout;
    zoomRow->addWidget(new QLabel(tr("Zoom")));
    zoomRow->addWidget(zoomScroll_);
    zoomRow->addWidget(zoomPercent_);
    auto* pageRow = new QHBoxLayout;
    pageRow->addWidget(new QLabel(tr("Page")));
    pageRow->addWidget(pageNo_);

    auto* side = new QWidget;
    side->setObjectName(QStringLiteral("StatFrame"));
    side->setFixedWidth(170);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->addWidget(printAll_);
    sideLayout->addWidget(printCurrent_);
    sideLayout->addWidget(copyPage_);
    sideLayout->addSpacing(8);
    sideLayout->addWidget(new QLabel(tr("Printer")));
    sideLayout->addWidget(stat_);
    sideLayout->addSpacing(8);
    sideLayout->addLayout(pageRow);
    sideLayout->addWidget(pageScroll_);
    sideLayout->addLayout(zoomRow);
    sideLayout->addStretch();
    sideLayout->addWidget(progFrame_);

    auto* left = new QVBoxLayout;
    left->addWidget(scroll_, 1);
    left->addWidget(frameError_);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(side);

    connect(abort_, &QPushButton::clicked, runner_, &PrintJobRunner::abort);
    connect(pageScroll_, &QScrollBar::valueChanged, this, [this](int v) { showPage(v); });
    // Undoes the minus sign the bar's values carry.
    connect(zoomScroll_, &QScrollBar::valueChanged, this, [this](int v) { setZoom(-v); });
    connect(printAll_, &QPushButton::clicked, this, [this] { printPages(-1); });
    connect(printCurrent_, &QPushButton::clicked, this, [this] { printPages(currentPage()); });
    connect(copyPage_, &QPushButton::clicked, this, &PreviewWindow::copyPageToClipboard);
    connect(runner_, &PrintJobRunner::pageReady, this, &PreviewWindow::pageReady);
    connect(runner_, &PrintJobRunner::progress, this,
            [this](int label, int labels, const QString& program) {
                progBar_->setMaximum(labels);
                progBar_->setValue(label);
                progName_->setText(program);
            });
    connect(runner_, &PrintJobRunner::finished, this, &PreviewWindow::finished);

    // Zoom limits: a largest zoom below 50 becomes 100, a smallest below 10 becomes 10.
    maxZoom_ = static_cast<int>(settings_.maxZoom());
    minZoom_ = static_cast<int>(settings_.minZoom());
    if (maxZoom_ < 50) maxZoom_ = 100;
    if (minZoom_ < 10) minZoom_ = 10;
    // Keeps the pair in order, as std::clamp() requires: a smallest of 120 with a largest of 100
    // becomes 100.
    if (minZoom_ > maxZoom_) minZoom_ = maxZoom_;
    // The bar's initial 0 lies outside this range, so it moves to minus the smallest zoom and
    // calls setZoom() at once. The page, the labels and the runner must exist by now.
    zoomScroll_->setRange(-maxZoom_, -minZoom_);
    // At least 1, also when both limits are equal or close together.
    zoomScroll_->setPageStep(std::max(1, (maxZoom_ - minZoom_) / 10));
    zoomScroll_->setSingleStep(5);
    // The wheel is watched on the sheet and on the area around it, so Ctrl with the wheel zooms
    // over either.
    scroll_->viewport()->installEventFilter(this);
    page_->installEventFilter(this);

    // Makes an action without a menu entry; adding it to the window is what brings its shortcuts
    // to life.
    auto key = [this](const char* name, std::initializer_list<QKeySequence> keys, auto slot) {
        auto* a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        a->setShortcuts(QList<QKeySequence>(keys));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
    };
    key("PreviousPage", {QKeySequence(Qt::Key_PageUp)},
        [this] { showPage(std::max(1, currentPage() - 1)); });
    key("NextPage", {QKeySequence(Qt::Key_PageDown)},
        [this] { showPage(std::min(pageScroll_->maximum(), currentPage() + 1)); });
    // Ctrl+= is accepted too, since plus shares that key on many keyboards and would need Shift.
    key("ZoomIn", {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        [this] { zoomBy(1); });
    key("ZoomOut", {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, [this] { zoomBy(-1); });
    key("WholePage", {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { setZoom(wholePageZoom()); });

    placeWindow();
    setZoom(std::clamp(75, minZoom_, maxZoom_));
}

// The zoom in percent at which the sheet just fits, not yet held to the zoom limits; setZoom()
// does that. With a viewport of 1000 by 800 at 96 dpi, a letter sheet has ratios 966/816 and
// 766/1056; the smaller, 0.725, gives 72.
double PreviewWindow::wholePageZoom() const {
    const double dpi = screenDpi(screen());
    const QSizeF paper = runner_->document().paperSize() * dpi / kTwipsPerInch;
    // The 24 pixels that setPage() adds and 10 to spare, so that no scroll bars appear.
    const QSize room =
        scroll_->viewport()->size() - QSize(34, 34);  // the sheet's margin and shadow
    // Rounded down, because rounding up could push the sheet past the edge. The lower bound of 1
    // avoids dividing by zero for an empty paper size.
    return std::floor(std::min(room.width() / std::max(paper.width(), 1.0),
                               room.height() / std::max(paper.height(), 1.0)) *
                      100.0);
}

void PreviewWindow::zoomBy(int steps) {
    // About a tenth per step, in whole percents.
    double z = zoom_;
    // The extra 1 makes a step count at small zooms too, and the opposite roundings lead back: 100
    // goes to 111 and 111 back to 100.
    for (int i = 0; i < std::abs(steps); ++i)
        z = steps > 0 ? std::floor(z * 1.1 + 1) : std::ceil(z / 1.1 - 1);
    setZoom(z);
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == scroll_->viewport() || watched == page_) && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // Touchpads and fine wheels send less than a full notch of 120 at a time, so the parts
            // add up: three events of 50 make one step and leave 30 for the next. Turning back
            // works alike, with negative values.
            wheelDelta_ += wheel->angleDelta().y();
            const int steps = wheelDelta_ / QWheelEvent::DefaultDeltasPerStep;
            wheelDelta_ -= steps * QWheelEvent::DefaultDeltasPerStep;
            if (steps != 0) zoomBy(steps);
            // Consumed even when no full step came of it, or the area would scroll while the user
            // zooms.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

PreviewWindow::~PreviewWindow() = default;

// Saved sizes and places are in twips, which keeps them apart from the screen's resolution. The
// saved size is cut to the screen's usable area.
void PreviewWindow::placeWindow() {
    const QScreen* s = screen();
    const double dpi = screenDpi(s);
    const QRect area = s ? s->availableGeometry() : QRect(0, 0, 1280, 800);
    const QSize screenTw(pixelsToTwips(area.width(), dpi), pixelsToTwips(area.height(), dpi));
    int width = std::min(settings_.previewWidth(), screenTw.width());
    int height = std::min(settings_.previewHeight(), screenTw.height());
    if (width <= 0 || height <= 0) {
        // First time: most of the screen, centred; never smaller than the designed size.
        const QSize designed(twipsToPixels(kDesignWidth, dpi), twipsToPixels(kDesignHeight, dpi));
        // Three quarters of the width and nine tenths of the height: 1440 by 936 on a usable area
        // of 1920 by 1040. The screen's bound comes last, so on a small screen it wins over the
        // designed size.
        resize(QSize(area.width() * 3 / 4, area.height() * 9 / 10)
                   .expandedTo(designed)
                   .boundedTo(area.size()));
        move(area.center() - QPoint(this->width() / 2, this->height() / 2));
        return;
    }
    const QPoint at = clampWindowPlace(settings_.previewTop(), settings_.previewLeft(), screenTw);
    resize(twipsToPixels(width, dpi), twipsToPixels(height, dpi));
    // The saved place counts from the corner of the usable area, beside any panel, so that corner
    // is added back.
    move(area.x() + twipsToPixels(at.x(), dpi), area.y() + twipsToPixels(at.y(), dpi));
}

void PreviewWindow::rememberPlace() {
    const double dpi = screenDpi(screen());
    const QRect area = screen() ? screen()->availableGeometry() : QRect();
    // The counterpart of placeWindow(): the area's corner is taken off before saving. Top comes
    // before left here.
    settings_.setPreviewPlace(pixelsToTwips(y() - area.y(), dpi),
                              pixelsToTwips(x() - area.x(), dpi), pixelsToTwips(width(), dpi),
                              pixelsToTwips(height(), dpi));
}

void PreviewWindow::startJob(PrintJobInput input, const QString& printerName) {
    printer_ = printerName;
    stat_->setText(printerName);
    errList_->clear();
    frameError_->setTitle(QStringLiteral("Error List"));
    progBar_->setValue(0);
    progName_->setText(QStringLiteral(" Loading Data"));
    progFrame_->show();
    // Printing waits for finished(), because the document is still growing; copying is allowed
    // from the first page on.
    printAll_->setEnabled(false);
    printCurrent_->setEnabled(false);
    copyPage_->setEnabled(false);
    setWindowTitle(QStringLiteral("Print Preview "));
    // The journal's facts are taken before the input is moved into the runner below. The runner
    // gets a shared record of the drawn pages, and printPages() later reads it along with the
    // table.
    if (journal_) {
        drawn_ = std::make_shared<DrawnPages>();
        table_ = input.table;
        journalInfo_ = std::make_unique<JournalJobInfo>(
            PrintJournal::jobInfo(input, QStringLiteral("window"), {}, labelPath_));
        input.journal = drawn_;
    }
    runner_->start(std::move(input));
}

void PreviewWindow::pageReady(int index) {
    const int pages = runner_->document().pageCount();
    // The bar's range follows the pages as they arrive, so finished ones can be viewed while the
    // job runs.
    pageScroll_->setMaximum(std::max(pages, 1));
    pageScroll_->setPageStep(std::max(1, pages / 10));
    setWindowTitle(
        QStringLiteral("Print Preview    %1 %2").arg(pages).arg(pages == 1 ? "Page" : "Pages"));
    // Done for the first page alone, so later pages do not disturb the page and zoom the user has
    // chosen meanwhile.
    if (index == 0) {
        // Start with the whole sheet in view, within the zoom limits.
        setZoom(wholePageZoom());
        showPage(1);
    }
    copyPage_->setEnabled(true);
}

void PreviewWindow::finished() {
    const PrintJobResult& result = runner_->result();
    progFrame_->hide();
    errList_->clear();
    QStringList lines = result.errors;
    if (result.aborted) {
        // An aborted job says so, and "No Errors" would not be the whole story.
        if (lines == QStringList{kNoErrorsReported}) lines.clear();
        // Compares the pages that were drawn with the number the job was to have.
        lines.prepend(QStringLiteral("Aborted after %1 of %2 pages")
                          .arg(runner_->document().pageCount())
                          .arg(result.pages));
    }
    errList_->addItems(lines);
    frameError_->setTitle(result.errorCaption);
    const int pages = runner_->document().pageCount();
    setWindowTitle(
        QStringLiteral("Print Preview    %1 %2").arg(pages).arg(pages == 1 ? "Page" : "Pages"));
    // The pages of an aborted job can still be viewed and copied, but not printed from here.
    printAll_->setEnabled(pages > 0 && !result.aborted);
    printCurrent_->setEnabled(pages > 0 && !result.aborted);
    if (!result.failure.isEmpty())
        message(UserMessage::Kind::Warning, QStringLiteral("Label Print"), result.failure);
    emit jobFinished(result);
}

void PreviewWindow::setColor(bool on) {
    // Kept for printPages() as well, so paper and screen agree on colour or grey.
    color_ = on;
    page_->setColor(on);
}

int PreviewWindow::currentPage() const {
    return pageScroll_->value();
}

void PreviewWindow::showPage(int page) {
    const PageDocument& doc = runner_->document();
    pageNo_->setText(QStringLiteral(" %1").arg(page));
    // Moving the bar calls this method again through its signal; the values are equal then, which
    // ends the loop.
    if (pageScroll_->value() != page) pageScroll_->setValue(page);
    // Before the first page arrives, only the number is updated.
    if (page < 1 || page > doc.pageCount()) return;
    const double dpi = screenDpi(screen());
    // At 75% and 96 dpi the scale is 0.05 pixels per twip, so a letter sheet is 612 pixels wide.
    page_->setPage(doc.sharedPage(page - 1), doc.paperSize(), zoom_ / 100.0 * dpi / kTwipsPerInch);
}

void PreviewWindow::setZoom(double percent) {
    zoom_ = std::clamp(percent, double(minZoom_), double(maxZoom_));
    // The bar takes whole percents, so whole numbers are compared. The call that comes back from
    // its signal finds them equal and stops there.
    if (zoomScroll_->value() != -int(zoom_)) zoomScroll_->setValue(-int(zoom_));
    zoomPercent_->setText(QStringLiteral("%1%").arg(int(zoom_)));
    // Sets the same page again, as the view takes its scale together with the page.
    showPage(currentPage());
}

void PreviewWindow::message(UserMessage::Kind kind, const QString& title, const QString& text) {
    if (messageHandler_) messageHandler_({kind, title, text, {}});
}

// Takes a page number from 1, or anything below 1 for the whole document. A refused check, a No to
// the question or an empty file name ends it before anything is printed or recorded.
void PreviewWindow::printPages(int page) {
    if (printerCheck_ && !printerCheck_()) return;
    const PageDocument& doc = runner_->document();
    const bool all = page < 1;
    // Every page goes out only when the user says so, as Print on the main window asks.
    if (all &&
        !questionHandler_(QStringLiteral("Print"), QStringLiteral("              Ready To Print?")))
        return;
    PrintTarget target{printer_, {}};
    if (target.isPdfFile() && (target.pdfPath = pdfFileChooser_()).isEmpty()) return;
    const QString name = QStringLiteral("Tallimo labels");
    // The document counts pages from 0, so page 3 is printed as the range 2 to 2; 0 to -1 covers
    // the whole document. The call returns when the job is handed over or has failed.
    const QString error = all ? printDocument(doc, target, 0, -1, name, color_)
                              : printDocument(doc, target, page - 1, page - 1, name, color_);
    // A failed attempt is recorded too, with its error, before the user is told.
    if (journal_ && drawn_ && journalInfo_ && table_) {
        // A copy, because the same preview can be printed several times, and target and time
        // differ between prints.
        JournalJobInfo info = *journalInfo_;
        info.target = target.name();
        info.started = QDateTime::currentDateTimeUtc();
        journal_->recordPrinted(std::move(info), *drawn_, *table_, all ? 0 : page - 1,
                                all ? doc.pageCount() - 1 : page - 1, error);
    }
    if (!error.isEmpty()) {
        message(UserMessage::Kind::Error, QStringLiteral("Printer"),
                QStringLiteral("Print Error: ") + error);
        return;
    }
    message(UserMessage::Kind::Information, QStringLiteral("Print"),
            printSummary(all ? doc.pageCount() : 1, target));
}

void PreviewWindow::copyPageToClipboard() {
    const PageDocument& doc = runner_->document();
    const int page = currentPage();
    // The bar stands at 1 even when there are no pages yet.
    if (page < 1 || page > doc.pageCount()) return;
    // Drawn afresh at 150 dpi, whatever the zoom: a letter page gives 1275 by 1650 pixels.
    QApplication::clipboard()->setImage(renderPageImage(doc, page - 1, 150));
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
    // The job is stopped and waited for first, since it reports to this window. The place is saved
    // while the window still has it.
    runner_->abort();
    runner_->wait();
    rememberPlace();
    QDialog::closeEvent(event);
}

// Escape ends a dialog through here without a close event, so the steps of closeEvent() are needed
// here too. Running them twice does no harm.
void PreviewWindow::reject() {
    runner_->abort();
    runner_->wait();
    rememberPlace();
    QDialog::reject();
}

}  // namespace varnook
