/*
 * Searches the print journal, previews the label of the current row and prints the selected labels
 * again. Journal reads run on worker threads that open a store of their own; future watchers bring
 * the results back to the window's thread, where the members are changed. Searches, previews and
 * print loads carry ticket numbers, so an answer overtaken by a newer request or a closed window
 * is dropped. A search ends in showFound, which selects the first row and so starts the preview. A
 * print goes from printSelected through loadJobs and printJobs into pending_, and jobFinished
 * starts the queued jobs one after another.
 */
#include "journal/ui/ReprintWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include "journal/PrintJournal.h"
#include "journal/Reprint.h"
#include "journal/ui/JournalHitsModel.h"
#include "printing/PrintJobRunner.h"
#include "printing/Reprint.h"
#include "printing/printer/PrinterOutput.h"
#include "surface/OutputFile.h"
#include "surface/PageDocument.h"
#include "surface/RenderPage.h"

namespace varnook {

namespace {

/// The most labels a search lists; a wider search says so and shows the newest.
constexpr int kMostShown = 5000;
/// The most label contents the window keeps once read.
constexpr size_t kKeptContents = 256;

// The number is grouped the English way whatever the system's locale is: 5000 reads 5,000 labels.
QString labelsText(int n) {
    return n == 1 ? QObject::tr("1 label")
                  : QObject::tr("%1 labels").arg(QLocale(QLocale::English).toString(n));
}

/// The threads the window reads the journal on. Not Qt's global pool: a server that does not
/// answer holds a thread until its timeout, and the global pool's threads also draw for the
/// window's thread (the raster engine waits for them), so a few searches of a server that went
/// away would freeze the window.
QThreadPool* journalReads() {
    // Made at the first call and owned by the application object, which therefore has to exist by
    // then. The four threads are shared by searches, previews and print loads.
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(4);
        return p;
    }();
    return pool;
}

}  // namespace

ReprintWindow::ReprintWindow(Setup setup, QWidget* parent)
    : QDialog(parent), setup_(std::move(setup)) {
    setObjectName(QStringLiteral("Reprint"));
    setWindowTitle(tr("Reprint Labels"));
    setSizeGripEnabled(true);

    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("SearchText"));
    text_->setPlaceholderText(tr("part, program, cabinet, any text of the record"));
    text_->setClearButtonEnabled(true);
    key_ = new QLineEdit(this);
    key_->setObjectName(QStringLiteral("SearchKey"));
    key_->setPlaceholderText(tr("index key"));
    key_->setClearButtonEnabled(true);
    job_ = new QLineEdit(this);
    job_->setObjectName(QStringLiteral("SearchJob"));
    // Keeps the job number positive and within an int. An empty box is left to startSearch, which
    // turns it into 0.
    job_->setValidator(new QIntValidator(1, 2147483647, job_));
    job_->setPlaceholderText(tr("any"));
    job_->setMaximumWidth(90);
    const QDate today = QDate::currentDate();
    fromOn_ = new QCheckBox(tr("From"), this);
    fromOn_->setObjectName(QStringLiteral("SearchFromOn"));
    from_ = new QDateEdit(today.addDays(-7), this);
    from_->setObjectName(QStringLiteral("SearchFrom"));
    toOn_ = new QCheckBox(tr("To"), this);
    toOn_->setObjectName(QStringLiteral("SearchToOn"));
    to_ = new QDateEdit(today, this);
    to_->setObjectName(QStringLiteral("SearchTo"));
    for (QDateEdit* d : {from_, to_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setEnabled(false);
    }
    connect(fromOn_, &QCheckBox::toggled, from_, &QWidget::setEnabled);
    connect(toOn_, &QCheckBox::toggled, to_, &QWidget::setEnabled);
    auto* find = new QPushButton(tr("&Search"), this);
    find->setObjectName(QStringLiteral("CmdSearch"));
    find->setDefault(true);
    connect(find, &QPushButton::clicked, this, [this] { startSearch(); });
    for (QLineEdit* box : {text_, key_, job_})
        connect(box, &QLineEdit::returnPressed, this, [this] { startSearch(); });

    auto* searchRow = new QGridLayout;
    searchRow->addWidget(new QLabel(tr("&Find:"), this), 0, 0);
    searchRow->addWidget(text_, 0, 1);
    searchRow->addWidget(new QLabel(tr("&Key:"), this), 0, 2);
    searchRow->addWidget(key_, 0, 3);
    searchRow->addWidget(new QLabel(tr("&Job:"), this), 0, 4);
    searchRow->addWidget(job_, 0, 5);
    searchRow->addWidget(fromOn_, 0, 6);
    searchRow->addWidget(from_, 0, 7);
    searchRow->addWidget(toOn_, 0, 8);
    searchRow->addWidget(to_, 0, 9);
    searchRow->addWidget(find, 0, 10);
    searchRow->setColumnStretch(1, 3);
    searchRow->setColumnStretch(3, 1);
    // The captions are found by their text, which spares a variable for each. A buddy makes the
    // caption's shortcut move the focus to its box, so the texts compared here must stay the same
    // as those given above.
    for (QLabel* caption : findChildren<QLabel*>()) {
        if (caption->text() == tr("&Find:")) caption->setBuddy(text_);
        if (caption->text() == tr("&Key:")) caption->setBuddy(key_);
        if (caption->text() == tr("&Job:")) caption->setBuddy(job_);
    }

    model_ = new JournalHitsModel(this);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("Hits"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setAlternatingRowColors(true);
    table_->setWordWrap(false);
    // Fixed row heights: the view never measures rows, so many hits scroll as fast as few.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->horizontalHeader()->setStretchLastSection(true);
    // One width for each of the eight columns before kNote; the note takes the rest as the
    // stretched last section. A column added before kNote needs a width here as well, or the loop
    // reads past the array.
    const int widths[] = {142, 290, 75, 130, 45, 85, 90, 150};
    for (int c = 0; c < JournalHitsModel::kNote; ++c) table_->setColumnWidth(c, widths[c]);
    // setModel gives the view its selection model, so the connections to it have to come after
    // that call. The current row drives the details and the preview, while the selection decides
    // what is printed; the two can differ.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showCurrent(); });
    // print_ is made further down; this runs when a selection changes, which does not happen
    // before the constructor has made it.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const int n = static_cast<int>(table_->selectionModel()->selectedRows().size());
        print_->setEnabled(n > 0 && !printing());
        print_->setText(n > 1 ? tr("&Print %1").arg(labelsText(n)) : tr("&Print Label"));
    });
    connect(table_, &QTableView::doubleClicked, this, [this] { showCurrent(); });

    preview_ = new QLabel(this);
    preview_->setObjectName(QStringLiteral("LabelPreview"));
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setMinimumSize(320, 160);
    preview_->setFrameShape(QFrame::StyledPanel);
    preview_->setBackgroundRole(QPalette::Dark);
    preview_->setAutoFillBackground(true);
    // With another policy the size of the pixmap would take part in the layout, although the
    // pixmap is itself drawn to the size the layout gives.
    preview_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    preview_->installEventFilter(this);  // drawn again at its new size
    details_ = new QPlainTextEdit(this);
    details_->setObjectName(QStringLiteral("LabelDetails"));
    details_->setReadOnly(true);
    details_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* side = new QSplitter(Qt::Vertical, this);
    side->addWidget(preview_);
    side->addWidget(details_);
    side->setStretchFactor(0, 1);
    side->setStretchFactor(1, 1);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(table_);
    split->addWidget(side);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    printerList_ = new QComboBox(this);
    printerList_->setObjectName(QStringLiteral("PrinterList"));
    printerList_->addItems(setup_.printers);
    // A printer that is not in the list leaves the box at the entry it already shows.
    if (const int at = printerList_->findText(setup_.printer); at >= 0)
        printerList_->setCurrentIndex(at);
    // The picture on show stays as it is; the next preview asks jobBase again for the printer then
    // chosen.
    connect(printerList_, &QComboBox::currentTextChanged, this, [this] {
        previewBase_.reset();  // the printer's offset and resolution
    });
    print_ = new QPushButton(tr("&Print Label"), this);
    print_->setObjectName(QStringLiteral("CmdReprint"));
    print_->setEnabled(false);
    // Push buttons in a dialog are auto-default and take Enter while they have the focus; switched
    // off here and for Close, so that Enter stays with Search.
    print_->setAutoDefault(false);
    connect(print_, &QPushButton::clicked, this, [this] { printSelected(); });
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("CmdClose"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("ReprintStatus"));
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long line (a journal that does not answer) wraps instead of widening the window.
    status_->setWordWrap(true);
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status_, 1);
    auto* printerCaption = new QLabel(tr("P&rinter:"), this);
    printerCaption->setBuddy(printerList_);
    bottom->addWidget(printerCaption);
    bottom->addWidget(printerList_);
    bottom->addWidget(print_);
    bottom->addWidget(close);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(searchRow);
    outer->addWidget(split, 1);
    outer->addLayout(bottom);

    runner_ = new PrintJobRunner(this);
    connect(runner_, &PrintJobRunner::finished, this, &ReprintWindow::jobFinished);

    // The box runs an event loop of its own, so other events of the window are handled while it is
    // open. refusePrint and jobFinished therefore set the print button before they call this.
    showMessage = [this](const QString& title, const QString& text, const QStringList& details) {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
        if (!details.isEmpty()) box.setDetailedText(details.join(QLatin1Char('\n')));
        box.exec();
    };
    resize(1300, 680);
}

ReprintWindow::~ReprintWindow() {
    // A reprint still running records into the journal: it ends first.
    pending_.clear();
    // The queue is emptied before the abort, so that the end of the running job finds no next one
    // to start.
    runner_->abort();
    runner_->wait();
}

QString ReprintWindow::status() const {
    return status_->text();
}

void ReprintWindow::setStatus(const QString& text) {
    status_->setText(text);
}

bool ReprintWindow::printing() const {
    // A reprint passes through three states: its labels are being loaded, a job is running, or
    // more jobs are queued. Testing all three leaves no gap between two jobs in which a second
    // reprint could start.
    return loadTicket_ != 0 || runner_->running() || !pending_.empty();
}

namespace {

/// What a worker read: the jobs, and the label contents it read for them.
struct LoadedJobs {
    ReprintSet set;
    // Holds what came from the journal in this load, not what was known before, so keepContents
    // has just the new contents to add.
    std::map<qint64, QByteArray> read;
};

/// The jobs of entries, with the contents known and the others read from the journal through a
/// connection of the calling thread's own (opened only when one is missing).
LoadedJobs loadedJobs(const JournalPlace& place, const std::vector<JournalEntry>& entries,
                      const std::map<qint64, QByteArray>& known) {
    LoadedJobs loaded;
    const JournalPlace quick = lookupPlace(place);
    JournalStore store;
    loaded.set = reprintJobs(
        [&](qint64 labelFile, QByteArray& content) {
            if (const auto it = known.find(labelFile); it != known.end()) {
                content = it->second;
                return QString();
            }
            // The store opens at the first missing content and serves the following ones too. When
            // all contents are known no connection is made, which is why loadJobs may then call
            // this on the window's own thread.
            if (!store.isOpen())
                if (QString error = store.open(quick); !error.isEmpty()) return error;
            QString error = store.labelContent(labelFile, content);
            if (error.isEmpty()) loaded.read[labelFile] = content;
            return error;
        },
        entries);
    // The connection was opened under the name lookupPlace gives it, so an error is put back to
    // the name in the settings.
    loaded.set.error = lookupError(loaded.set.error, place);
    return loaded;
}

}  // namespace

std::map<qint64, QByteArray> ReprintWindow::knownContents(
    const std::vector<JournalEntry>& entries) const {
    // A copy for the worker, which must not touch contents_ while the window's thread changes it.
    // The byte arrays share their data, so copying them costs little.
    std::map<qint64, QByteArray> known;
    for (const JournalEntry& e : entries)
        if (const auto it = contents_.find(e.labelFile); it != contents_.end()) known.insert(*it);
    return known;
}

void ReprintWindow::keepContents(std::map<qint64, QByteArray> read) {
    // A few layouts serve most labels; a window that met many more starts its store again.
    if (contents_.size() + read.size() > kKeptContents) contents_.clear();
    contents_.merge(read);
}

// Calls then on the window's thread with the jobs or their error. If all contents are known this
// happens before loadJobs returns, otherwise from a later event, so a caller must have its own
// state set before the call. The window is the context of both the connection and the timer: once
// it is gone, then is not called.
void ReprintWindow::loadJobs(const std::vector<JournalEntry>& entries,
                             std::function<void(ReprintSet)> then) {
    std::map<qint64, QByteArray> known = knownContents(entries);
    const bool all = std::all_of(entries.begin(), entries.end(), [&](const JournalEntry& e) {
        return known.count(e.labelFile) > 0;
    });
    if (all) {
        then(loadedJobs(setup_.place, entries, known).set);
        return;
    }
    // A connection of its own, on the worker's thread: a server that does not answer never holds
    // the window.
    auto* watcher = new QFutureWatcher<LoadedJobs>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, then = std::move(then)] {
        watcher->deleteLater();
        LoadedJobs loaded = watcher->result();
        keepContents(std::move(loaded.read));
        // Told from a timer, not from within the watcher's event: what it tells may open a
        // message box, whose own loop did not draw it from there (under X11, glib's loop).
        QTimer::singleShot(0, this, [then, set = std::move(loaded.set)] { then(set); });
    });
    // The watcher is connected before it gets the future, so that a worker that ends at once is
    // not missed. The worker holds copies and not the window, so it can finish after the window
    // has been destroyed.
    watcher->setFuture(QtConcurrent::run(journalReads(),
                                         [place = setup_.place, entries, known = std::move(known)] {
                                             return loadedJobs(place, entries, known);
                                         }));
}

// Waits for a search in a nested event loop and returns how many labels are listed, at most
// kMostShown and 0 on an error. If a newer search replaces this one meanwhile, the count is that
// of the newer one.
int ReprintWindow::search() {
    startSearch();
    int n = 0;
    QEventLoop loop;
    // Connecting after the start is early enough: searched is emitted from a watcher's event,
    // which needs the loop below to run.
    connect(this, &ReprintWindow::searched, &loop, [&](int found) {
        n = found;
        loop.quit();
    });
    loop.exec();
    return n;
}

void ReprintWindow::startSearch() {
    JournalQuery query;
    query.text = text_->text().trimmed();
    query.key = key_->text().trimmed();
    // An empty box converts to 0, the value a search for any job goes out with.
    query.job = job_->text().trimmed().toLongLong();
    // Dates are the shop's days: from the first day's start to the last day's end, local time.
    if (fromOn_->isChecked()) query.from = QDateTime(from_->date(), QTime(0, 0)).toUTC();
    // The end is the midnight after the chosen day: a To of the 10th gives the start of the 11th,
    // so labels printed late on the 10th are found.
    if (toOn_->isChecked()) query.to = QDateTime(to_->date().addDays(1), QTime(0, 0)).toUTC();
    // One more than is listed, 5001, tells showFound that there are others without counting them;
    // the extra one is cut off there.
    query.limit = kMostShown + 1;
    // Makes the answer of a search still running stale. If A runs while B and then C are asked
    // for, nextQuery_ ends up holding C: A's answer is dropped, B is not run at all, and C
    // follows.
    ++searchTicket_;
    searching_ = true;
    setStatus(tr("Searching…"));
    nextQuery_ = query;
    // One at a time: the newest search asked for meanwhile starts when the running one ends.
    if (!searchRunning_) runSearch();
}

void ReprintWindow::runSearch() {
    const JournalQuery query = nextQuery_;
    // Remembered as it is at the start; if it differs from searchTicket_ at the end, nextQuery_
    // holds a newer search.
    const quint64 ticket = searchTicket_;
    searchRunning_ = true;
    struct Found {
        std::vector<JournalEntry> entries;
        QString error;
    };
    auto* watcher = new QFutureWatcher<Found>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, ticket] {
        watcher->deleteLater();
        // Cleared before the ticket is compared, because both outcomes end this run; runSearch
        // sets it again for the next one.
        searchRunning_ = false;
        if (ticket != searchTicket_) {  // a newer search replaced it
            runSearch();
            return;
        }
        searching_ = false;
        Found found = watcher->result();
        showFound(std::move(found.entries), found.error);
    });
    // A connection of its own, on the worker's thread: a connection serves the thread that opened
    // it.
    watcher->setFuture(QtConcurrent::run(journalReads(), [place = setup_.place, query] {
        Found found;
        JournalStore store;
        // Opened as the settings give it, without the short limits of lookupPlace: a search
        // through a large journal may need longer than a look-up, and an error already has the
        // configured name.
        found.error = store.open(place);
        if (found.error.isEmpty()) found.error = store.search(query, found.entries);
        return found;
    }));
}

void ReprintWindow::showFound(std::vector<JournalEntry> found, const QString& error) {
    // After an error the earlier hits stay listed and can still be printed; the status line alone
    // changes.
    if (!error.isEmpty()) {
        setStatus(error);
        emit searched(0);
        return;
    }
    const bool more = static_cast<int>(found.size()) > kMostShown;
    if (more) found.resize(kMostShown);
    const int n = static_cast<int>(found.size());
    model_->setEntries(std::move(found));
    print_->setEnabled(false);  // a reset selects nothing, and says nothing of it
    print_->setText(tr("&Print Label"));
    if (n == 0) {
        setStatus(tr("No label found."));
        ++previewTicket_;  // a preview still being drawn is not shown
        previewPage_.reset();
        previewImage_ = QImage();
        preview_->clear();
        details_->clear();
        emit searched(0);
        return;
    }
    setStatus(
        more ? tr("More than %1 found: the newest are shown. Narrow the search to see the others.")
                   .arg(labelsText(n))
             : tr("%1 found.").arg(labelsText(n)));
    // The reset left no current row, so making row 0 current counts as a change and fills the
    // details and the preview. searched comes after it, so a listener finds the first row already
    // selected.
    selectRows({0});
    emit searched(n);
}

// Replaces the selection with the given rows and makes the first of them current; rows outside the
// table are skipped. Full rows are chosen up to the last column, because selectedRows reports a
// row only when all its columns are selected.
void ReprintWindow::selectRows(const QList<int>& rows) {
    QItemSelectionModel* selection = table_->selectionModel();
    selection->clearSelection();
    QItemSelection chosen;
    for (const int r : rows)
        if (r >= 0 && r < model_->rowCount())
            chosen.select(model_->index(r, 0), model_->index(r, JournalHitsModel::kColumns - 1));
    selection->select(chosen, QItemSelectionModel::Select);
    // NoUpdate moves the current row without touching the selection just made, which may hold
    // several rows.
    if (!rows.isEmpty() && rows.front() >= 0 && rows.front() < model_->rowCount())
        selection->setCurrentIndex(model_->index(rows.front(), 0), QItemSelectionModel::NoUpdate);
}

void ReprintWindow::showCurrent() {
    const QModelIndex current = table_->selectionModel()->currentIndex();
    if (!current.isValid()) return;
    const JournalEntry& e = model_->entry(current.row());
    QStringList lines;
    for (qsizetype k = 0; k < e.fields.size(); ++k) {
        // value() gives an empty text when there are fewer names than fields, and the line then
        // reads like 3 Field: oak.
        const QString name = e.fieldNames.value(k).trimmed();
        // Name and content go in with one arg call: with separate calls a name containing %3 would
        // be taken for the place of the content.
        lines.append(QStringLiteral("%1 %2: %3")
                         .arg(k + 1)
                         .arg(name.isEmpty() ? tr("Field") : name, e.fields[k]));
    }
    lines.append(QString());
    lines.append(tr("Label: %1").arg(e.labelPath));
    if (!e.dataName.isEmpty()) lines.append(tr("Data: %1").arg(e.dataName));
    lines.append(tr("Job %1, sheet %2, place %3; printed %4 by %5 on %6 (%7), sent to %8")
                     .arg(e.job)
                     .arg(e.page)
                     .arg(e.place)
                     .arg(e.printed.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                          e.login, e.station, e.program, e.target));
    if (e.reprintOf > 0) lines.append(tr("A reprint of label %1.").arg(e.reprintOf));
    if (!e.jobStatus.isEmpty()) lines.append(tr("The job did not complete: %1").arg(e.jobStatus));
    // Set before the preview is asked for, because the preview's end may append its problem to
    // this text.
    details_->setPlainText(lines.join(QLatin1Char('\n')));
    showPreview();
}

void ReprintWindow::showPreview() {
    previewProblem_.clear();
    // The old page goes at once, so a resize while the new one is loading finds nothing to draw
    // and leaves the loading text in place.
    previewPage_.reset();
    previewImage_ = QImage();
    if (!table_->selectionModel()->currentIndex().isValid()) return;
    ++previewTicket_;
    preview_->setText(tr("Loading…"));
    // One at a time: a preview asked for meanwhile starts when the one running ends.
    if (!previewRunning_) startPreview();
}

// Takes the row that is current now, not the one current when the preview was asked for, so after
// quick moves through the list the rows in between are skipped. With no current row, as after a
// search that found nothing, it ends without starting a worker.
void ReprintWindow::startPreview() {
    const QModelIndex current = table_->selectionModel()->currentIndex();
    if (!current.isValid()) return;
    // The base is made once for a printer and reused for later labels; the worker gets a copy of
    // it.
    if (!previewBase_) {
        previewBase_ = std::make_unique<PrintJobInput>(
            setup_.jobBase ? setup_.jobBase(printerList_->currentText()) : PrintJobInput());
        previewBase_->table
            .reset();  // the journal's records take its place; the window keeps no copy of the list
    }
    struct Drawn {
        LoadedJobs loaded;
        std::shared_ptr<PageDocument> page;
        QString problem;
    };
    previewRunning_ = true;
    const quint64 ticket = previewTicket_;
    // A copy of the entry, since a search may replace the model's rows while the worker still uses
    // it.
    const std::vector<JournalEntry> entries{model_->entry(current.row())};
    auto* watcher = new QFutureWatcher<Drawn>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, ticket] {
        watcher->deleteLater();
        previewRunning_ = false;
        Drawn drawn = watcher->result();
        // Kept before the ticket is checked: the contents are good for later labels even when this
        // picture is no longer wanted.
        keepContents(std::move(drawn.loaded.read));
        if (ticket != previewTicket_) {  // another label was chosen meanwhile
            startPreview();
            return;
        }
        previewProblem_ = drawn.problem;
        if (!drawn.page) {
            preview_->setText(tr("No preview"));
            // The journal that does not answer is named where it is seen.
            if (!drawn.loaded.set.error.isEmpty()) setStatus(drawn.loaded.set.error);
        } else {
            previewPage_ = std::make_unique<PageDocument>(std::move(*drawn.page));
            drawPreview();
        }
        // The ticket still matches, so the details on show are those of the label this problem
        // belongs to.
        if (!previewProblem_.isEmpty())
            details_->appendPlainText(QStringLiteral("\n") + previewProblem_);
        emit previewShown();
    });
    // Read and drawn on a worker: the label's content may have to come from a server, and its
    // part drawings from CNC programs.
    watcher->setFuture(QtConcurrent::run(
        journalReads(),
        [place = setup_.place, entries, known = knownContents(entries), base = *previewBase_] {
            Drawn drawn;
            drawn.loaded = loadedJobs(place, entries, known);
            const ReprintSet& set = drawn.loaded.set;
            if (!set.error.isEmpty() || set.jobs.empty()) {
                drawn.problem = set.error;
                return drawn;
            }
            // reprintInput clears the journal and none is set here, so drawing a preview records
            // nothing.
            PrintJobInput input = reprintInput(set.jobs.front(), base);
            printLabelsAlone(input);
            input.drawingsAhead = false;
            auto page = std::make_shared<PageDocument>();
            const PrintJobResult result = runPrintJob(input, *page);
            // Without a page there is nothing to show, and the reason is the job's failure or,
            // where that is empty, its list of errors.
            if (page->pageCount() == 0) {
                drawn.problem = result.failure.isEmpty() ? result.errors.join(QLatin1Char('\n'))
                                                         : result.failure;
                return drawn;
            }
            // A list holding just the kNoErrorsReported line means there is nothing to tell.
            // Errors beside a drawn page do not hold it back: the page is shown and the errors go
            // into the details.
            if (result.errors.size() > 1 || result.errors.value(0) != kNoErrorsReported)
                drawn.problem = result.errors.join(QLatin1Char('\n'));
            drawn.page = std::move(page);
            return drawn;
        }));
}

void ReprintWindow::drawPreview() {
    if (!previewPage_) return;
    // The label fitted into the preview, drawn by the print routines at the screen's pixels.
    const QSizeF paper = previewPage_->paperSize();
    const double ratio = devicePixelRatioF();
    // The paper's size divided by 1440 is in inches, and the tighter side decides. Paper of 5760
    // by 2880 is 4 by 2 inches; in a preview of 412 by 312 pixels the width allows 400 / 4 = 100
    // dpi and the height 300 / 2 = 150, so 100 is used. A screen ratio of 2 doubles it to 200. The
    // lower bound also catches a preview squeezed to less than its margin.
    const double dpi = std::clamp(std::min((preview_->width() - 12) / (paper.width() / 1440.0),
                                           (preview_->height() - 12) / (paper.height() / 1440.0)) *
                                      ratio,
                                  24.0, 1200.0);
    previewImage_ = renderPageImage(*previewPage_, 0, dpi);
    QPixmap pixmap = QPixmap::fromImage(previewImage_);
    // Tells Qt that the pixels are device pixels; without it a picture drawn for a ratio of 2
    // would show twice as large as the preview allows.
    pixmap.setDevicePixelRatio(ratio);
    preview_->setPixmap(pixmap);
}

bool ReprintWindow::eventFilter(QObject* watched, QEvent* event) {
    // A resize draws the page already held, without reading the journal or running the job again.
    // The event still goes on to the label.
    if (watched == preview_ && event->type() == QEvent::Resize) drawPreview();
    return QDialog::eventFilter(watched, event);
}

// Returns true once the load has been started, not when something was printed; the outcome follows
// as printed or notPrinted. False means that nothing was started, and the status line says why.
bool ReprintWindow::printSelected() {
    if (printing()) {
        setStatus(tr("A reprint is running."));
        return false;
    }
    // These pointers lead into the model's rows and hold until the next setEntries, so the entries
    // are copied below before the load, during which a search may replace them.
    std::vector<const JournalEntry*> chosen;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows())
        chosen.push_back(&model_->entry(index.row()));
    if (chosen.empty()) {
        setStatus(tr("Select the labels to print again."));
        return false;
    }
    // In the order they first printed; one job per label content and field set.
    std::sort(chosen.begin(), chosen.end(),
              [](const JournalEntry* a, const JournalEntry* b) { return a->id < b->id; });
    std::vector<JournalEntry> entries;
    for (const JournalEntry* e : chosen) entries.push_back(*e);
    PrintTarget target{printerList_->currentText(), {}};
    if (target.printer.isEmpty()) {
        setStatus(tr("Choose a printer."));
        return false;
    }
    // Tickets are not reused: if load 3 is given up by closing the window and load 4 begins, the
    // late answer of 3 does not match and is dropped. Setting loadTicket_ before loadJobs matters,
    // since the callback may run inside that call.
    const quint64 ticket = ++loads_;
    loadTicket_ = ticket;
    print_->setEnabled(false);
    const QString before = status();
    setStatus(tr("Loading…"));
    loadJobs(entries, [this, ticket, target, before](ReprintSet set) {
        if (ticket != loadTicket_) return;  // the window was closed meanwhile
        loadTicket_ = 0;
        // The journal that did not give the labels is named on the line too.
        setStatus(set.error.isEmpty() ? before : set.error);
        printJobs(set, target);
    });
    return true;
}

// Ends a reprint that was asked for but did not start. The button comes back if rows are still
// selected, and notPrinted follows once the message has been closed.
void ReprintWindow::refusePrint(const QString& text) {
    print_->setEnabled(!table_->selectionModel()->selectedRows().isEmpty());
    showMessage(tr("Reprint Labels"), text, {});
    emit notPrinted();
}

void ReprintWindow::printJobs(const ReprintSet& set, PrintTarget target) {
    if (!set.error.isEmpty() || set.jobs.empty()) {
        refusePrint(set.error.isEmpty() ? tr("Nothing could be printed.") : set.error);
        return;
    }
    if (target.isPdfFile() && set.jobs.size() > 1) {
        refusePrint(tr("The selected labels were printed with %1 different label layouts; a PDF "
                       "file holds labels of one. "
                       "Select labels of one layout, or print on a printer.")
                        .arg(set.jobs.size()));
        return;
    }
    // Asked for the printer chosen when the print was requested, which is not necessarily the one
    // the list shows now that the labels are loaded.
    const PrintJobInput base = setup_.jobBase ? setup_.jobBase(target.printer) : PrintJobInput();
    std::deque<Job> jobs;
    for (const ReprintJob& reprint : set.jobs) {
        Job job;
        job.input = reprintInput(reprint, base);
        job.labels = static_cast<int>(reprint.originals.size());
        if (target.isPdfFile()) {
            const QString folder = setup_.pdfFolder.isEmpty() ? QDir::homePath() : setup_.pdfFolder;
            const QString name = QFileInfo(reprint.labelPath).completeBaseName();
            // A label file door.lbl suggests door reprint.pdf; a path without a name suggests
            // labels reprint.pdf.
            const QString suggested =
                QDir(folder).filePath((name.isEmpty() ? QStringLiteral("labels") : name) +
                                      QStringLiteral(" reprint.pdf"));
            target.pdfPath = setup_.choosePdfFile ? setup_.choosePdfFile(suggested) : QString();
            if (target.pdfPath.isEmpty()) {  // cancelled
                print_->setEnabled(true);
                emit notPrinted();
                return;
            }
            if (setup_.outputRefusal)
                if (const QString refusal = setup_.outputRefusal(target.pdfPath, job.input);
                    !refusal.isEmpty()) {
                    refusePrint(refusal);
                    return;
                }
            job.input.outputs = std::make_shared<const OutputGuard>(QStringList{target.pdfPath});
        }
        job.target = target;
        // The record is begun after the path has been chosen and accepted, so a cancelled or
        // refused file leaves no job begun in the journal. It needs the final target name, and
        // originals ties the new labels to those they repeat. reprintInput cleared the field, so
        // this has to follow it.
        if (setup_.journal)
            job.input.journal =
                setup_.journal->beginJob(job.input, QStringLiteral("window"), job.target.name(),
                                         reprint.labelPath, reprint.originals);
        jobs.push_back(std::move(job));
    }
    // The queue is filled once all jobs are built: a return from the loop above leaves nothing
    // half started. The counters start afresh here and then run across all jobs of this reprint.
    pending_ = std::move(jobs);
    failures_.clear();
    jobErrors_.clear();
    labelsDone_ = 0;
    running_ = target;
    startNextJob();
}

// Needs a job in pending_: taking the front of an empty queue is undefined. printJobs comes here
// with at least one job, and jobFinished checks first.
void ReprintWindow::startNextJob() {
    Job job = std::move(pending_.front());
    pending_.pop_front();
    setStatus(tr("Printing %1 on %2 ...").arg(labelsText(job.labels), job.target.name()));
    // Copied out before the input is moved into the call below, where both would otherwise be used
    // in the same argument list.
    const QString name = job.input.labelName;
    runner_->startStreaming(std::move(job.input),
                            [target = job.target, name, color = setup_.color] {
                                return makePrintSink(target, name, color);
                            });
}

void ReprintWindow::jobFinished() {
    const PrintJobResult result = runner_->result();
    // The first reason that applies is the one noted, a failure before an output error. Labels
    // count as done just for jobs that produced output and were not aborted.
    if (!result.failure.isEmpty()) {
        failures_.append(result.failure);
    } else if (!result.outputError.isEmpty()) {
        failures_.append(tr("Print Error: %1").arg(result.outputError));
    } else if (result.produced && !result.aborted) {
        labelsDone_ += result.labels;
    }
    if (result.errors.size() > 1 || result.errors.value(0) != kNoErrorsReported)
        jobErrors_.append(result.errors);
    // A failed job does not stop the others; its reason waits in failures_ until the last job has
    // ended.
    if (!pending_.empty()) {
        startNextJob();
        return;
    }
    // The totals cover all jobs of the reprint: three jobs of 5, 4 and 3 labels of which the last
    // failed read 9 labels sent to the printer; 1 failed.
    const QString done = running_.isPdfFile()
                             ? tr("%1 written to %2").arg(labelsText(labelsDone_), running_.pdfPath)
                             : tr("%1 sent to %2").arg(labelsText(labelsDone_), running_.printer);
    setStatus(done + (failures_.isEmpty() ? QString() : tr("; %1 failed").arg(failures_.size())));
    print_->setEnabled(!table_->selectionModel()->selectedRows().isEmpty());
    // Failures become the message's text; without any, the errors alone bring up the summary with
    // the errors as its details. printed is emitted after the box has been closed.
    if (!failures_.isEmpty() || !jobErrors_.isEmpty())
        showMessage(
            tr("Reprint Labels"),
            failures_.isEmpty() ? done + tr(", with errors") : failures_.join(QLatin1Char('\n')),
            jobErrors_);
    emit printed();
}

void ReprintWindow::closeEvent(QCloseEvent* event) {
    // Labels still loading are not printed: nothing has gone out yet.
    if (loadTicket_ != 0 && !runner_->running() && pending_.empty()) {
        // The load cannot be stopped, so its ticket is withdrawn instead: the callback in
        // printSelected sees that it no longer matches and returns. printing() is then false, and
        // the window may close.
        loadTicket_ = 0;
        print_->setEnabled(!table_->selectionModel()->selectedRows().isEmpty());
        setStatus(
            tr("The reprint was not printed: the window was closed while its labels were "
               "loading."));
        emit notPrinted();
    }
    if (printing()) {
        // The labels being printed still go out; the window stays until they have.
        setStatus(tr("Wait until the reprint is done."));
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace varnook
