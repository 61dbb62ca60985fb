/*
 * Runs the main window, the preview and the print path with real widgets and checks what a user
 * would notice: names that match the data, sizes that fit, keys, messages and aborts. Ready starts
 * the main window on a temporary home with a part list loaded and a printer set on the label;
 * other tests start it bare. Loads, dialogs and jobs go through the event loop, so a test sets up
 * its spy or timer first, starts the action, and then waits or looks at what the timer recorded.
 * Printed output comes back from the test queue as a file.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QWheelEvent>

#include "TestSupport.h"
#include "WindowFixture.h"
#include "base/TwipsFont.h"
#include "printing/PrintJobRunner.h"
#include "printing/printer/PrinterOutput.h"
#include "printing/ui/PreviewWindow.h"
#include "shell/ui/AboutDialog.h"

namespace varnook {
namespace {

/// The started window with the example part list loaded and the test run's printer on the label.
struct Ready : test::StartedWindow {
    explicit Ready(const QByteArray& ini = {}) : StartedWindow(ini, "Printer=Labels") {
        answer = true;
        load(test::examplesDir() + "parts/kitchen.csv");
    }
    void load(const QString& path) {
        // The spy is connected before the load starts. dataLoaded also comes for a file that is
        // refused, so the wait ends either way, and callers look at the table to see which it was.
        QSignalSpy loaded(window.get(), &MainWindow::dataLoaded);
        window->loadDataFile(path);
        EXPECT_TRUE(loaded.wait(10000));
    }
    QString dataName() const { return find<QLineEdit>("CBOLabFm")->text(); }
    /// Rows enough for a job that runs a while (20 labels a page).
    void manyRows(int rows) {
        // Fills the table directly, past the loader, so the change signal and the label count have
        // to follow by hand. At 20 labels a page, 20,000 rows make 1,000 pages.
        std::vector<QStringList> records;
        for (int i = 0; i < rows; ++i)
            records.push_back(
                {QString("Part %1").arg(i), "Cab", "PRG", "700", "500", "19", "M", "L1"});
        app->partTable().fill(records, 8);
        emit app->tableChanged();
        app->countSelectedRows();
    }
};

/// Runs action once the next modal file dialog is open.
void onFileDialog(std::function<void(QFileDialog*)> action) {
    // To be called before the code that opens the dialog, since that call blocks; the timer then
    // fires in the dialog's own event loop. action is copied into the lambda because this function
    // has returned by that time.
    QTimer::singleShot(0, [action] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
                action(dialog);
                return;
            }
        ADD_FAILURE() << "no file dialog";
    });
}

// Makes two spellings of a folder comparable: absolute, without a closing slash or dot-dot parts.
QString cleanFolder(const QString& folder) {
    return QDir(folder).absolutePath();
}

// The name shown, the name used for printing and the rows must change together. The cases run in a
// fixed order, because they rely on the table left by the one before.
TEST(WindowUsability, DataFileNameAlwaysNamesTheListInTheTable) {
    Ready s;
    ASSERT_EQ(s.dataName(), "kitchen.csv");
    // A file that cannot be read keeps the table, and with it the name.
    s.load(s.home.file("missing.csv"));
    EXPECT_EQ(s.app->partTable().rowCount(), 22);
    EXPECT_EQ(s.dataName(), "kitchen.csv");
    EXPECT_EQ(s.app->printJobInput().dataName, "kitchen.csv");  // page headers, table print
    EXPECT_EQ(cleanFolder(s.app->dataFolder()), cleanFolder(test::examplesDir() + "parts"));
    // The same label again keeps the table and its name.
    ASSERT_TRUE(s.app->chooseLabel(s.home.file("labels/DOOR.LBL")));
    EXPECT_EQ(s.dataName(), "kitchen.csv");
    EXPECT_EQ(s.app->partTable().rowCount(), 22);

    // A saw optimizer file without cuts, or a damaged one, keeps the list loaded before.
    QFile::copy(test::examplesDir() + "labels/SAW PIECES.LBL", s.home.file("labels/SAW.LBL"));
    ASSERT_TRUE(s.app->chooseLabel(s.home.file("labels/SAW.LBL")));
    EXPECT_EQ(s.dataName(), "");  // another label empties the table and the name
    s.load(test::examplesDir() + "parts/PXout.001");
    ASSERT_EQ(s.app->partTable().rowCount(), 7);
    ASSERT_EQ(s.dataName(), "PXout.001");
    // The optimizer file without its CUT1 lines, which leaves a list with no cuts in it.
    QByteArray cutless;
    QFile example(test::examplesDir() + "parts/PXout.001");
    ASSERT_TRUE(example.open(QIODevice::ReadOnly));
    for (const QByteArray& line : example.readAll().split('\n'))
        if (!line.startsWith("CUT1")) cutless += line + "\n";
    s.home.write("PXout.002", cutless);
    s.home.write("PXout.003", "ORD1,1,1\nORD3,0,1\nPRT1,1,zz,P,0,1\n");
    for (const char* refused : {"PXout.002", "PXout.003"}) {
        s.messages.clear();
        s.load(s.home.file(refused));
        EXPECT_EQ(s.messages.size(), 1) << refused;
        EXPECT_EQ(s.app->partTable().rowCount(), 7) << refused;
        EXPECT_EQ(s.dataName(), "PXout.001") << refused;
        EXPECT_EQ(s.app->printJobInput().dataName, "PXout.001") << refused;
    }
    // An empty list replaces the table: then it is the one named.
    QFile::copy(s.home.file("labels/DOOR.LBL"), s.home.file("labels/OTHER.LBL"));
    // The same label under another name. Choosing it empties the table, after which the part list
    // can be loaded afresh.
    ASSERT_TRUE(s.app->chooseLabel(s.home.file("labels/OTHER.LBL")));
    s.load(test::examplesDir() + "parts/kitchen.csv");
    s.home.write("empty.csv", "\r\nab\r\n");  // no line longer than three characters
    s.load(s.home.file("empty.csv"));
    // Takes both outcomes: an emptied table must carry the new file's name, a kept one the old
    // name.
    EXPECT_EQ(s.dataName(), s.app->partTable().rowCount() == 0 ? "empty.csv" : "kitchen.csv");
}

// The inserted row brings the table to 23 rows but starts unmarked, so the label count stays 22,
// which at 20 a page still takes 2 pages.
TEST(WindowUsability, InsertedRowIsNoLabel) {
    Ready s;
    auto* grid = s.find<QTableView>("DataSpread");
    grid->setCurrentIndex(grid->model()->index(1, 2));
    s.window->insertRow();
    EXPECT_EQ(s.app->partTable().rowCount(), 23);
    EXPECT_FALSE(s.app->partTable().isMarked(1));
    EXPECT_EQ(grid->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(s.text("LabelCount"), "22");
    EXPECT_EQ(s.text("PageCount"), "2");
}

// The first block starts without a stored size and stores one on closing; the second starts from
// stored sizes. Sizes are kept in twips, 1440 to the inch, so at 96 dpi a pixel is 15 twips and
// the tolerance of 20 allows for one pixel of rounding.
TEST(WindowUsability, FirstSizesUseTheScreenAndAreRemembered) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    {
        test::StartedWindow s;
        const QSize minimum = s.window->minimumSize();
        // Multiplying comes first because the integer quotients 4 / 5 and 17 / 20 would both be 0.
        // An area of 1920 x 1080 gives 1536 x 918.
        const QSize expected =
            QSize(area.width() * 4 / 5, area.height() * 17 / 20).expandedTo(minimum);
        EXPECT_EQ(s.window->startSize(), expected);
        EXPECT_EQ(s.window->size(), expected);
        s.window->resize(s.window->toPixels(10005), s.window->toPixels(7005));
        s.window->close();
        EXPECT_NEAR(s.app->settings().mainWidth(), 10005, 20);
        EXPECT_NEAR(s.app->settings().mainHeight(), 7005, 20);
    }
    {
        test::StartedWindow s("[WindowPosition]\nMainWidth= 10005\nMainHeight= 7005\n");
        EXPECT_NEAR(s.window->toTwips(s.window->width()), 10005, 20);
        EXPECT_NEAR(s.window->toTwips(s.window->height()), 7005, 20);
        // QRect::right() is the last column inside the area, hence the + 1.
        EXPECT_LE(s.window->x() + s.window->width(), area.right() + 1);  // all of it on the screen
        test::StartedWindow small("[WindowPosition]\nMainWidth= 100\nMainHeight= 100\n");
        EXPECT_EQ(small.window->size(), small.window->minimumSize());
    }
    // The preview: most of the screen the first time, never below its designed size.
    test::TempHome home;
    AppState app(home.path());
    PreviewWindow preview(app.settings());
    const double dpi = screenDpi(preview.screen());
    // 9315 x 7635 twips are 621 x 509 pixels at 96 dpi. boundedTo comes last below, so on a small
    // screen the screen's size wins over the designed one.
    const QSize designed(twipsToPixels(9315, dpi), twipsToPixels(7635, dpi));
    EXPECT_EQ(preview.size(), QSize(area.width() * 3 / 4, area.height() * 9 / 10)
                                  .expandedTo(designed)
                                  .boundedTo(area.size()));
}

TEST(WindowUsability, CellsAndCountersAreNotCutOff) {
    Ready s;
    auto* grid = s.find<QTableView>("DataSpread");
    const QFontMetrics metrics = grid->fontMetrics();
    const PartTable& table = s.app->partTable();
    // Fields count from 1, and field k stands in grid column k because column 0 holds the marks.
    // The header is measured in its own font, the cells in the grid's.
    for (int k = 1; k <= table.fieldCount(); ++k) {
        int widest =
            QFontMetrics(grid->horizontalHeader()->font()).horizontalAdvance(table.fieldName(k));
        for (int r = 0; r < table.rowCount(); ++r)
            widest = std::max(widest, metrics.horizontalAdvance(table.field(r, k)));
        EXPECT_GE(grid->columnWidth(k), widest)
            << "column " << k << " " << table.fieldName(k).toStdString();
    }
    // A long note does not push everything else out of view.
    s.app->partTable().setField(0, 8, QString(400, QChar('W')));
    emit s.app->tableChanged();
    // The cap is the larger of 4320 twips, 288 pixels at 96 dpi, and 60 average characters; the
    // 400 letters would need far more.
    EXPECT_LE(grid->columnWidth(8),
              std::max(s.window->toPixels(4320), 60 * metrics.averageCharWidth()));
    EXPECT_GE(grid->columnWidth(7), metrics.horizontalAdvance("White melamine"));

    // Counters as wide as their texts, their captions beside them.
    s.app->setLabelCount(1000000);
    for (const char* name : {"LabelCount", "PageCount"}) {
        auto* counter = s.find<QLabel>(name);
        EXPECT_GE(counter->width(), counter->sizeHint().width()) << name;
    }
    EXPECT_EQ(s.text("LabelCount"), "1000000");
    EXPECT_GE(s.find<QLabel>("Label7")->x(), s.find<QLabel>("LabelCount")->geometry().right());
    EXPECT_GE(s.find<QLabel>("Label6")->x(), s.find<QLabel>("PageCount")->geometry().right());
    s.manyRows(100000);
    s.window->showTableSize(true);
    auto* size = s.find<QLabel>("DataLabel");
    // manyRows fills eight fields; the mark column makes the ninth.
    EXPECT_EQ(size->text(), " 100000 Rows   9 Cols");
    EXPECT_GE(size->width(), size->sizeHint().width());
    EXPECT_LE(size->geometry().right(), s.find<QWidget>("DataFrame")->width());
}

TEST(WindowUsability, MaximizedTableCoversTheOtherFrames) {
    Ready s;
    QWidget* central = s.window->centralWidget();
    auto* frame = s.find<QWidget>("DataFrame");
    // Gives the widget found at the centre of the named one, after mapping that point to the
    // central widget. If the answer is the named widget itself, nothing covers it there.
    auto topmostAt = [&](const char* name) {
        auto* w = s.find<QWidget>(name);
        return central->childAt(w->mapTo(central, w->rect().center()));
    };
    EXPECT_EQ(topmostAt("LabTpe"), s.find<QWidget>("LabTpe"));
    s.find<QAction>("MnuMaxSpd")->trigger();
    EXPECT_TRUE(frame->autoFillBackground());  // opaque
    for (const char* covered : {"LabTpeCaption", "LabTpe", "CBLabLayPath_1", "LabelCount"}) {
        // The grid and other controls inside the frame may lie at that point, so a descendant of
        // the frame counts as well.
        QWidget* top = topmostAt(covered);
        EXPECT_TRUE(top == frame || frame->isAncestorOf(top)) << covered;
    }
    // What is painted there is the table's frame, not the caption shining through.
    const QImage shot = central->grab().toImage();
    auto* caption = s.find<QWidget>("LabTpeCaption");
    const QImage alone = frame->grab().toImage();
    const QRect area(caption->mapTo(central, QPoint(0, 0)), caption->size());
    // Grabbed images are in device pixels while geometry is logical, so the rectangle is scaled:
    // at a ratio of 2, a caption at (30, 100) starts at pixel (60, 200).
    const qreal ratio = shot.devicePixelRatio();
    const QRect scaled(area.topLeft() * ratio, area.size() * ratio);
    const QImage there = shot.copy(scaled).convertToFormat(QImage::Format_RGB32);
    // The same patch in the frame's own image. Subtracting the frame's position turns central
    // coordinates into the frame's: with the frame at (10, 40), the point (30, 100) becomes (20,
    // 60).
    const QImage own =
        alone.copy(scaled.translated(-frame->pos() * ratio)).convertToFormat(QImage::Format_RGB32);
    // A comparison adds 0 or 1 per pixel. Both patches were converted to one format first, so
    // equal colours give equal values.
    int differing = 0;
    for (int y = 0; y < there.height(); ++y)
        for (int x = 0; x < there.width(); ++x) differing += there.pixel(x, y) != own.pixel(x, y);
    EXPECT_EQ(differing, 0) << there.width() << "x" << there.height();
    s.find<QAction>("MnuMaxSpd")->trigger();
    EXPECT_EQ(topmostAt("LabTpe"), s.find<QWidget>("LabTpe"));
}

TEST(WindowUsability, Shortcuts) {
    Ready s;
    struct Case {
        const char* action;
        QKeySequence keys;
    };
    const Case cases[] = {{"BrowseLabelKey", QKeySequence(Qt::CTRL | Qt::Key_O)},
                          {"MnuSave", QKeySequence(Qt::CTRL | Qt::Key_S)},
                          {"Prt", QKeySequence(Qt::CTRL | Qt::Key_P)},
                          {"Exit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
                          {"HlpCont", QKeySequence(Qt::Key_F1)}};
    for (const Case& c : cases)
        EXPECT_EQ(s.find<QAction>(c.action)->shortcut(), c.keys) << c.action;
    // Ctrl+P on the window asks the print question.
    s.window->activateWindow();
    // Shortcuts are matched against the active window, so the key is sent once activation is
    // confirmed. The answer is set to no, which keeps a print from starting.
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.window.get()));
    s.answer = false;
    QTest::keyClick(s.window.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(s.questions, QStringList({"              Ready To Print?"}));
}

TEST(WindowUsability, BrowseDataStartsInTheLastDataFolder) {
    test::StartedWindow s;
    QString shown;
    // The handler is queued first; browseData() then opens the dialog and returns when the handler
    // has rejected it. shown is cleared so that an old folder cannot pass for a new one.
    auto browse = [&] {
        shown.clear();
        onFileDialog([&](QFileDialog* d) {
            shown = d->directory().absolutePath();
            d->reject();
        });
        s.window->browseData();
        return shown;
    };
    EXPECT_EQ(browse(), cleanFolder(s.home.file("labels")));  // nothing loaded: the label's folder
    QSignalSpy loaded(s.window.get(), &MainWindow::dataLoaded);
    s.window->loadDataFile(test::examplesDir() + "parts/kitchen.csv");
    ASSERT_TRUE(loaded.wait(10000));
    EXPECT_EQ(browse(), cleanFolder(test::examplesDir() + "parts"));
    QDir().mkpath(s.home.file("other"));
    s.home.write("other/empty.csv", "");
    s.window->loadDataFile(
        s.home.file("other/empty.csv"));  // refused, but that is where the user was
    // wait() looks for a further signal, not the one already counted for the first file.
    ASSERT_TRUE(loaded.wait(10000));
    EXPECT_EQ(browse(), cleanFolder(s.home.file("other")));
    EXPECT_NE(browse(), cleanFolder(QDir::currentPath()));
}

TEST(WindowUsability, SaveAddsTheSuffixOfTheChosenFilter) {
    struct Case {
        const char* path;
        const char* filter;
        const char* saved;
    };
    const QString csv = "Comma Delimited *.CSV (*.CSV *.csv)";
    const QString hol = "Holzma Data File *.HOL (*.Hol *.HOL *.hol)";
    // A path without a suffix gets the filter's, in lower case; an existing suffix stays, even
    // .txt under the CSV filter. A bare folder and a filter of another form leave the path
    // unchanged.
    const Case cases[] = {{"/d/parts", "csv", "/d/parts.csv"},
                          {"/d/parts.txt", "csv", "/d/parts.txt"},
                          {"/d/parts.CSV", "csv", "/d/parts.CSV"},
                          {"/d/parts", "hol", "/d/parts.hol"},
                          {"/d/", "csv", "/d/"},
                          {"/d/parts", "other", "/d/parts"}};
    for (const Case& c : cases) {
        const QString filter = QString(c.filter) == "csv"   ? csv
                               : QString(c.filter) == "hol" ? hol
                                                            : c.filter;
        EXPECT_EQ(MainWindow::withFilterSuffix(c.path, filter), c.saved) << c.path;
    }
    // Through the dialog.
    Ready s;
    onFileDialog([&](QFileDialog* d) {
        EXPECT_EQ(d->directory().absolutePath(), cleanFolder(test::examplesDir() + "parts"));
        d->selectNameFilter(csv);
        d->selectFile(s.home.file("saved"));
        // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the file
        // dialog's own version still runs.
        static_cast<QDialog*>(d)->accept();
    });
    s.window->saveTable();
    EXPECT_TRUE(QFile::exists(s.home.file("saved.csv")));
    EXPECT_FALSE(QFile::exists(s.home.file("saved")));
}

TEST(WindowUsability, HelpContentsShowsTheManual) {
    test::StartedWindow s;
    s.find<QAction>("HlpCont")->trigger();
    // trigger() has returned with the manual still open, so showing it does not block; it is found
    // by name as a child of the main window.
    auto* manual = s.window->findChild<QDialog*>("Manual");
    ASSERT_NE(manual, nullptr);
    EXPECT_TRUE(manual->isVisible());
    const QString text = manual->findChild<QTextBrowser*>("ManualText")->toPlainText();
    EXPECT_TRUE(text.contains("Tallimo user manual"));
    EXPECT_TRUE(text.contains("Ctrl+P"));  // the manual lists the keys
    EXPECT_TRUE(s.messages.isEmpty());
}

TEST(WindowUsability, AboutShowsTheRealQtVersion) {
    AboutDialog about;
    // qVersion() reports the library loaded at run time, which may differ from the version
    // compiled against.
    EXPECT_EQ(about.findChild<QLabel*>("DosVerLabel")->text(), QString("Qt ") + qVersion());
    EXPECT_TRUE(QRegularExpression(R"(^Qt \d+\.\d+\.\d+$)")
                    .match(about.findChild<QLabel*>("DosVerLabel")->text())
                    .hasMatch());
}

/// The colours of a page printed through the test queue, as pixels.
QImage printedPage(bool color) {
    // The red square runs from 360 to 2520 of 2880 both ways, so the middle of the page, where the
    // test samples, lies well inside it.
    PageDocument doc(QSizeF(2880, 2880));
    doc.startDoc();
    QPainterPath square;
    square.addRect(360, 360, 2160, 2160);
    doc.fillPath(square, QColor(220, 30, 30));
    doc.endDoc();
    test::clearCupsOutput();
    EXPECT_EQ(printDocument(doc, "Labels", 0, -1, "colour test", color), "");
    EXPECT_TRUE(test::waitForCupsOutput());
    test::TempHome out;
    // -singlefile writes one page as page.png, with no page number in the name. The image is read
    // into memory before out and its folder go.
    test::runProgram("pdftoppm",
                     {"-png", "-r", "20", "-singlefile", test::cupsOutput(), out.file("page")});
    return QImage(out.file("page.png"));
}

TEST(WindowUsability, ColorBoxPrintsInColourOrGrey) {
    test::StartedWindow s;
    auto* box = s.find<QCheckBox>("PVColor");
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(s.window->printInColor());
    box->setChecked(false);
    EXPECT_FALSE(s.window->printInColor());

    const QColor middle = [](const QImage& page) {
        return page.pixelColor(page.width() / 2, page.height() / 2);
    }(printedPage(true));
    // The bounds are loose around the drawn (220, 30, 30), so a small shift of colour on the way
    // through the queue is accepted.
    EXPECT_GT(middle.red(), 150);
    EXPECT_LT(middle.green(), 100);
    const QImage grey = printedPage(false);
    ASSERT_FALSE(grey.isNull());
    const QColor g = grey.pixelColor(grey.width() / 2, grey.height() / 2);
    EXPECT_NEAR(g.red(), g.green(), 3);
    EXPECT_NEAR(g.green(), g.blue(), 3);
    EXPECT_LT(g.red(), 200);  // a shade, not blank paper
}

TEST(WindowUsability, PrintStreamsToThePrinterThenSaysSo) {
    Ready s;
    QStringList progressTexts;
    QTimer watch;
    // runPrint() returns after the job, so a timer has to look for the progress dialog in between.
    // Its ticks also show that events are handled during the job.
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The UI thread stays live while the pages go to the printer as they are drawn.
        if (auto* p = s.window->findChild<QProgressDialog*>("PrintProgress");
            p && !progressTexts.contains(p->labelText()))
            progressTexts.append(p->labelText());
    });
    watch.start();
    test::clearCupsOutput();
    s.window->runPrint();
    watch.stop();
    ASSERT_TRUE(test::waitForCupsOutput());
    EXPECT_TRUE(progressTexts.contains("Printing labels on Labels ..."))
        << progressTexts.join("|").toStdString();
    // 22 labels at 20 a page make 2 pages.
    EXPECT_EQ(s.messages, QStringList({"2 pages sent to Labels"}));
    EXPECT_FALSE(s.window->jobRunning());
}

TEST(WindowUsability, ExitDuringAPrintJobAsksFirst) {
    Ready s;
    s.manyRows(20000);
    int step = 0;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The steps run once: step is set before close() is called, so a later tick, or one during
        // that call, does nothing.
        if (!s.window->jobRunning() || step > 0) return;
        step = 1;
        s.answer = false;  // No: the job goes on
        s.window->close();
        EXPECT_TRUE(s.window->isVisible());
        EXPECT_TRUE(s.window->jobRunning());
        // Both calls must be turned down while the job runs, which accounts for the two messages
        // checked below.
        s.window->printLabels();
        s.window->previewLabels();
        s.answer = true;  // Yes: abort and exit
        s.window->close();
    });
    watch.start();
    test::clearCupsOutput();
    s.window->runPrint();
    watch.stop();
    EXPECT_EQ(step, 1);
    EXPECT_EQ(s.questions, QStringList({"A print job is running. Abort it and exit?",
                                        "A print job is running. Abort it and exit?"}));
    EXPECT_EQ(s.messages,
              QStringList({"A print job is running. Wait for it to finish, or abort it.",
                           "A print job is running. Wait for it to finish, or abort it."}));
    // The second close() has the job stopped first, and the window goes once that is done. This
    // polls for up to 50 x 10 ms.
    for (int i = 0; i < 50 && s.window->isVisible(); ++i) QTest::qWait(10);
    EXPECT_FALSE(s.window->isVisible());  // closed once the job had stopped
    EXPECT_FALSE(s.window->jobRunning());
    EXPECT_FALSE(QFile::exists(test::cupsOutput()));  // nothing was printed
}

TEST(WindowUsability, PreviewZoomBarKeysAndWheelAllAgree) {
    Ready s;
    PreviewWindow preview(s.app->settings());
    QSignalSpy done(&preview, &PreviewWindow::jobFinished);
    preview.startJob(s.app->printJobInput(), "Labels");
    preview.show();
    ASSERT_TRUE(done.wait(20000));
    // Lets pending layout and resize events through before sizes are compared.
    QApplication::processEvents();
    // Opens on the whole sheet.
    const double whole = std::clamp(preview.wholePageZoom(), 10.0, 100.0);
    // The opening zoom is the one that fits the sheet, held between 10 and 100 percent.
    EXPECT_EQ(preview.zoom(), whole);
    auto* viewport = preview.findChild<QScrollArea*>()->viewport();
    auto* sheet = preview.findChild<QWidget*>("VP");
    EXPECT_LE(sheet->height(), viewport->height());
    EXPECT_LE(sheet->width(), viewport->width());

    auto* bar = preview.findChild<QScrollBar*>("ZoomScroll");
    // The bar runs against its value: the minimum, at the top, is the largest zoom. The Sub
    // actions lower the value and therefore zoom in.
    struct Case {
        QAbstractSlider::SliderAction action;
        int direction;  // +1 zooms in
    };
    const Case cases[] = {{QAbstractSlider::SliderSingleStepSub, +1},  // the top arrow
                          {QAbstractSlider::SliderPageStepSub, +1},    // a click above the handle
                          {QAbstractSlider::SliderSingleStepAdd, -1},
                          {QAbstractSlider::SliderPageStepAdd, -1}};
    for (const Case& c : cases) {
        preview.setZoom(50);
        bar->triggerAction(c.action);
        EXPECT_EQ(preview.zoom() > 50 ? 1 : -1, c.direction) << c.action;
    }
    bar->triggerAction(QAbstractSlider::SliderToMinimum);  // handle at the top
    EXPECT_EQ(preview.zoom(), 100);
    EXPECT_EQ(preview.findChild<QLabel*>("ZoomPercent")->text(), "100%");

    // Ctrl with the wheel zooms; the wheel alone scrolls.
    auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        // 120 is one notch of a common mouse wheel, in eighths of a degree; the pixel delta is
        // left null.
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    };
    preview.setZoom(50);
    wheel(120, Qt::ControlModifier);
    EXPECT_GT(preview.zoom(), 50);
    preview.setZoom(50);
    wheel(-120, Qt::ControlModifier);
    EXPECT_LT(preview.zoom(), 50);
    preview.setZoom(50);
    wheel(120, Qt::NoModifier);
    EXPECT_EQ(preview.zoom(), 50);
    // Over the sheet itself the wheel reaches the view the same way.
    const QPointF onSheet(sheet->width() / 2.0, sheet->height() / 2.0);
    QWheelEvent overSheet(onSheet, sheet->mapToGlobal(onSheet), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(sheet, &overSheet);
    EXPECT_GT(preview.zoom(), 50);

    // Keys.
    preview.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
    // Pages count from 1. The 22 labels make 2 pages, so a second Page Down has nowhere to go.
    preview.showPage(1);
    QTest::keyClick(&preview, Qt::Key_PageDown);
    EXPECT_EQ(preview.currentPage(), 2);
    QTest::keyClick(&preview, Qt::Key_PageDown);
    EXPECT_EQ(preview.currentPage(), 2);  // the last page
    QTest::keyClick(&preview, Qt::Key_PageUp);
    EXPECT_EQ(preview.currentPage(), 1);
    preview.setZoom(50);
    QTest::keyClick(&preview, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_GT(preview.zoom(), 50);
    preview.setZoom(50);
    QTest::keyClick(&preview, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_LT(preview.zoom(), 50);
    QTest::keyClick(&preview, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(preview.zoom(), whole);
    preview.close();
}

TEST(WindowUsability, AbortedPreviewSaysSoInItsErrorList) {
    Ready s;
    s.manyRows(10000);  // 500 pages of 20
    PreviewWindow preview(s.app->settings());
    // Waiting for the first page makes sure that the abort meets a job under way.
    QSignalSpy first(&preview.runner(), &PrintJobRunner::pageReady);
    QSignalSpy done(&preview, &PreviewWindow::jobFinished);
    preview.startJob(s.app->printJobInput(), "Labels");
    ASSERT_TRUE(first.wait(20000));
    preview.findChild<QPushButton*>("ProgAbortBtn")->click();
    // The job may already have ended inside click(). The count is looked at first, because wait()
    // would then sit out its time for a signal that had already come.
    ASSERT_TRUE(done.count() > 0 || done.wait(20000));
    const int pages = preview.runner().document().pageCount();
    auto* list = preview.findChild<QListWidget*>("ErrList");
    ASSERT_GE(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QString("Aborted after %1 of 500 pages").arg(pages));
    for (int i = 0; i < list->count(); ++i)
        EXPECT_NE(list->item(i)->text(), " * No Errors Reported *");
}

}  // namespace
}  // namespace varnook
