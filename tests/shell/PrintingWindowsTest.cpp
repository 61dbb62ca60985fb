/*
 * Runs real print jobs from the preview window and from the main window and checks both the
 * widgets and the text that reaches the print queue. A job takes its input from the application
 * state, renders in the background of the event loop and reports by signals, so the spies are set
 * up before the job starts. Tests that print clear the queue's output first and then wait for new
 * output, which keeps one test's pages from answering for another's.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>

#include "TestSupport.h"
#include "WindowFixture.h"
#include "printing/PrintJobRunner.h"
#include "printing/ui/PreviewWindow.h"

namespace varnook {
namespace {

/// The window with the example part list loaded and the test run's printer on the label.
struct Ready : test::StartedWindow {
    // The settings text and the label's printer attribute go to the base fixture, since the window
    // is started there; the part list is loaded once it exists.
    explicit Ready(const QByteArray& ini = {}) : StartedWindow(ini, "Printer=Labels") {
        answer = true;
        QSignalSpy loaded(window.get(), &MainWindow::dataLoaded);
        window->loadDataFile(test::examplesDir() + "parts/kitchen.csv");
        EXPECT_TRUE(loaded.wait(10000));
    }
};

TEST(PreviewWindow, ShowsTheJobsPagesAndErrors) {
    Ready s("[Preview]\nMaxZoom= 40\nMinZoom= 5\n");
    PreviewWindow preview(s.app->settings());
    // Has to be connected before startJob(), or an early end of the job could pass unseen.
    QSignalSpy done(&preview, &PreviewWindow::jobFinished);
    preview.startJob(s.app->printJobInput(), "Labels");
    preview.show();
    ASSERT_TRUE(done.wait(20000));
    EXPECT_EQ(preview.windowTitle(), "Print Preview    2 Pages");
    EXPECT_EQ(preview.runner().document().pageCount(), 2);
    auto* list = preview.findChild<QListWidget*>("ErrList");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), " * No Errors Reported *");
    EXPECT_EQ(preview.findChild<QGroupBox*>("FrameError")->title(), "Error List");
    EXPECT_FALSE(preview.findChild<QWidget*>("ProgFrame")->isVisible());
    // Zoom limits: 40 is raised to 100, 5 to 10. The bar runs over minus the zoom: the top is
    // the largest zoom.
    auto* zoom = preview.findChild<QScrollBar*>("ZoomScroll");
    EXPECT_EQ(zoom->minimum(), -100);
    EXPECT_EQ(zoom->maximum(), -10);
    // A zoom beyond the limit is cut to the largest allowed value instead of being refused.
    preview.setZoom(500);
    EXPECT_EQ(preview.zoom(), 100);
    preview.showPage(2);
    EXPECT_EQ(preview.findChild<QLabel*>("PageNo")->text(), " 2");
    preview.copyPageToClipboard();
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());

    // Print Current Page through the real queue.
    test::clearCupsOutput();
    preview.printPages(2);
    ASSERT_TRUE(test::waitForCupsOutput());
    const QString text = test::pdfText(test::cupsOutput());
    EXPECT_TRUE(text.contains("T600FL")) << text.toStdString();  // page 2 holds the last two parts
    EXPECT_FALSE(text.contains("B600DL"));                      // page 1 was not printed
    // Closing the window stores its size in the settings, which the next line reads back.
    preview.close();
    EXPECT_GT(s.app->settings().previewWidth(), 0);
}

TEST(PreviewWindow, AbortStopsALongJob) {
    Ready s;
    // Ten thousand labels.
    PartTable& table = s.app->partTable();
    std::vector<QStringList> rows;
    for (int i = 0; i < 10000; ++i) rows.push_back({QString("Part %1").arg(i), "Cab", "PRG", "700", "500", "19", "M", "L1"});
    table.fill(rows, 8);
    // The rows went straight into the table, past the window's own loading, so the number of
    // labels is counted again before the job input is built.
    s.app->countSelectedRows();
    PreviewWindow preview(s.app->settings());
    QSignalSpy first(&preview.runner(), &PrintJobRunner::pageReady);
    QSignalSpy done(&preview, &PreviewWindow::jobFinished);
    preview.startJob(s.app->printJobInput(), "Labels");
    ASSERT_TRUE(first.wait(20000));  // the first page shows while the job goes on
    preview.findChild<QPushButton*>("ProgAbortBtn")->click();
    // The job may already have ended while the click was handled. The count is looked at first
    // because wait() accepts just a new signal and would run out.
    ASSERT_TRUE(done.count() > 0 || done.wait(20000));
    const auto result = done.at(0).at(0).value<PrintJobResult>();
    EXPECT_TRUE(result.aborted);
    // The example label holds 20 labels on a page: 22 parts make 2 pages with two parts on the
    // second. Ten thousand labels would make 500 pages, so fewer than 500 shows that the job
    // stopped early.
    EXPECT_LT(preview.runner().document().pageCount(), 500);
}

TEST(MainWindowPrinting, PrintSendsTheLabelsToTheLabelPrinter) {
    Ready s;
    // printLabels() asks its question and then emits printRequested; this connection turns the
    // request into a run on the same window.
    QObject::connect(s.window.get(), &MainWindow::printRequested, s.window.get(), &MainWindow::runPrint);
    test::clearCupsOutput();
    s.window->printLabels();
    EXPECT_EQ(s.questions, QStringList({"              Ready To Print?"}));
    ASSERT_TRUE(test::waitForCupsOutput());
    const QString text = test::pdfText(test::cupsOutput());
    EXPECT_TRUE(text.contains("B600DL")) << text.left(300).toStdString();
    EXPECT_TRUE(text.contains("T600FL"));
    EXPECT_EQ(s.messages, QStringList({"2 pages sent to Labels"}));
    // Printing leaves the marks alone, so the same labels could be printed again.
    EXPECT_EQ(s.text("LabelCount"), "22");
}

TEST(MainWindowPrinting, FeedErrorsGoToTheFeedLine) {
    // The base fixture is used without a part list; the setting switches on the feed by file scan,
    // and with it the feed frame.
    test::StartedWindow s("[CommSpecs]\nCSVFromFileScan= 1\n", "Printer=Labels");
    EXPECT_TRUE(s.find<QWidget>("FrameSerIn")->isVisible());
    EXPECT_TRUE(s.find<QLabel>("FileScan")->isVisible());
    EXPECT_FALSE(s.find<QLabel>("SerialScan")->isVisible());
    // A job without printable rows during the feed: the error line, no box.
    s.app->partTable().fill({{"Part", "PRG"}}, 2);
    // The table has a row, but with its mark off there is nothing to print.
    s.app->partTable().setAllMarked(false);
    s.window->runPrint();
    EXPECT_TRUE(s.messages.isEmpty()) << s.messages.join("|").toStdString();
    EXPECT_EQ(s.text("ErrLab"), " * LABEL DATA MISSING");
    // The text already stands on the line, so it is not added again; the different text that
    // follows is appended behind its own star.
    s.window->addSawFeedError("LABEL DATA MISSING");  // once only
    s.window->addSawFeedError("Print Error: Can't Access Printer");
    EXPECT_EQ(s.text("ErrLab"), " * LABEL DATA MISSING * Print Error: Can't Access Printer");
}

}  // namespace
}  // namespace varnook
