/*
 * Runs print jobs from the main window and from the preview against the test run's printer queue
 * or a PDF file, and checks the pages, the questions and the messages. A job takes its rows and
 * label from the AppState, so a part list is loaded or filled in first. Pages that went to the
 * queue are read back as text from the output file, which has to be cleared before each print that
 * is waited for. Handlers set on the windows stand in for the message, question and file boxes and
 * record what the user would have seen.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "TestSupport.h"
#include "WindowFixture.h"
#include "printing/PrintJobRunner.h"
#include "printing/ui/PreviewWindow.h"
#include "printing/ui/PrintReportDialog.h"

namespace varnook {
namespace {

/// The window with the example part list loaded and the test run's printer on the label.
struct Ready : test::StartedWindow {
    // Questions are answered with yes from here on. The part list loads through the event loop, so
    // the spy is made before the load starts and the constructor returns only after dataLoaded, or
    // after ten seconds with a failed check.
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
    // The spy must exist before startJob, or an early end of the job would be missed.
    QSignalSpy done(&preview, &PreviewWindow::jobFinished);
    preview.startJob(s.app->printJobInput(), "Labels");
    preview.show();
    ASSERT_TRUE(done.wait(20000));
    EXPECT_EQ(preview.windowTitle(), "Print Preview    2 Pages");
    EXPECT_EQ(preview.runner().document().pageCount(), 2);
    auto* list = preview.findChild<QListWidget*>("ErrList");
    // A job without errors still leaves one line in the list, so an empty list would not mean
    // success.
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), " * No Errors Reported *");
    EXPECT_EQ(preview.findChild<QGroupBox*>("FrameError")->title(), "Error List");
    EXPECT_FALSE(preview.findChild<QWidget*>("ProgFrame")->isVisible());
    // Zoom limits: 40 is raised to 100, 5 to 10. The bar runs over minus the zoom: the top is
    // the largest zoom.
    auto* zoom = preview.findChild<QScrollBar*>("ZoomScroll");
    EXPECT_EQ(zoom->minimum(), -100);
    EXPECT_EQ(zoom->maximum(), -10);
    // A zoom beyond the limits is not refused but held at the nearest one, here 100.
    preview.setZoom(500);
    EXPECT_EQ(preview.zoom(), 100);
    // Pages count from 1 here and in printPages, so 2 is the last page of this job.
    preview.showPage(2);
    EXPECT_EQ(preview.findChild<QLabel*>("PageNo")->text(), " 2");
    preview.copyPageToClipboard();
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());

    // Print Current Page through the real queue.
    QStringList said;
    preview.setMessageHandler([&](const UserMessage& m) { said << m.text; });
    test::clearCupsOutput();
    preview.printPages(2);
    ASSERT_TRUE(test::waitForCupsOutput());
    EXPECT_EQ(said, QStringList({"1 page sent to Labels"}));
    const QString text = test::pdfText(test::cupsOutput());
    EXPECT_TRUE(text.contains("T600FL")) << text.toStdString();  // page 2 holds the last two parts
    EXPECT_FALSE(text.contains("B600DL"));                      // page 1 was not printed
    preview.close();
    // Closing the preview keeps its size in the settings it was given.
    EXPECT_GT(s.app->settings().previewWidth(), 0);
}

TEST(PreviewWindow, AbortStopsALongJob) {
    Ready s;
    // Ten thousand labels.
    PartTable& table = s.app->partTable();
    std::vector<QStringList> rows;
    // Eight values a row, to match the column count of 8 passed to fill.
    for (int i = 0; i < 10000; ++i) rows.push_back({QString("Part %1").arg(i), "Cab", "PRG", "700", "500", "19", "M", "L1"});
    table.fill(rows, 8);
    // The table was filled directly and not by a load, so the selected rows have to be counted
    // here before the job input is taken.
    s.app->countSelectedRows();
    PreviewWindow preview(s.app->settings());
    QSignalSpy first(&preview.runner(), &PrintJobRunner::pageReady);
    QSignalSpy done(&preview, &PreviewWindow::jobFinished);
    preview.startJob(s.app->printJobInput(), "Labels");
    ASSERT_TRUE(first.wait(20000));  // the first page shows while the job goes on
    preview.findChild<QPushButton*>("ProgAbortBtn")->click();
    // wait only sees signals that come after it is called. The count is looked at first because
    // the job may have ended already, while the click was handled.
    ASSERT_TRUE(done.count() > 0 || done.wait(20000));
    const auto result = done.at(0).at(0).value<PrintJobResult>();
    EXPECT_TRUE(result.aborted);
    // The 22 parts of the example list leave two for page 2, so a page holds 20 labels and the
    // whole job would give 10000 / 20 = 500 pages. Fewer than that shows it was cut short.
    EXPECT_LT(preview.runner().document().pageCount(), 500);
}

TEST(MainWindowPrinting, PrintSendsTheLabelsToTheLabelPrinter) {
    Ready s;
    // printLabels asks the question and then emits printRequested; the job itself is runPrint.
    // Without this connection a yes would print nothing.
    QObject::connect(s.window.get(), &MainWindow::printRequested, s.window.get(), &MainWindow::runPrint);
    test::clearCupsOutput();
    s.window->printLabels();
    EXPECT_EQ(s.questions, QStringList({"              Ready To Print?"}));
    ASSERT_TRUE(test::waitForCupsOutput());
    const QString text = test::pdfText(test::cupsOutput());
    // One part from page 1 and one from page 2, so both pages must have reached the queue.
    EXPECT_TRUE(text.contains("B600DL")) << text.left(300).toStdString();
    EXPECT_TRUE(text.contains("T600FL"));
    EXPECT_EQ(s.messages, QStringList({"2 pages sent to Labels"}));
    EXPECT_EQ(s.text("LabelCount"), "22");
}

TEST(MainWindowPrinting, FeedErrorsGoToTheFeedLine) {
    test::StartedWindow s("[CommSpecs]\nCSVFromFileScan= 1\n", "Printer=Labels");
    EXPECT_TRUE(s.find<QWidget>("FrameSerIn")->isVisible());
    EXPECT_TRUE(s.find<QLabel>("FileScan")->isVisible());
    EXPECT_FALSE(s.find<QLabel>("SerialScan")->isVisible());
    // A job without printable rows during the feed: the error line, no box.
    s.app->partTable().fill({{"Part", "PRG"}}, 2);
    // The table has one row, but with its mark taken away the job finds nothing to print.
    s.app->partTable().setAllMarked(false);
    // Called directly, so no question is asked. With the file scan feed switched on, the error
    // goes to the ErrLab line, where a message box would hold up the feed.
    s.window->runPrint();
    EXPECT_TRUE(s.messages.isEmpty()) << s.messages.join("|").toStdString();
    EXPECT_EQ(s.text("ErrLab"), " * LABEL DATA MISSING");
    // The same text is already on the line and is not added again; the different one after it is
    // appended with its own " * ".
    s.window->addSawFeedError("LABEL DATA MISSING");  // once only
    s.window->addSawFeedError("Print Error: Can't Access Printer");
    EXPECT_EQ(s.text("ErrLab"), " * LABEL DATA MISSING * Print Error: Can't Access Printer");
}

TEST(PreviewWindow, PrintAllPagesAsksFirstAndEveryPrintSaysWhereItWent) {
    Ready s;
    PreviewWindow preview(s.app->settings());
    QStringList questions, messages;
    bool yes = false;
    // yes is captured by reference, so setting it later changes the answer without a new handler.
    preview.setQuestionHandler([&](const QString&, const QString& text) {
        questions << text;
        return yes;
    });
    preview.setMessageHandler([&](const UserMessage& m) { messages << m.text; });
    QSignalSpy done(&preview, &PreviewWindow::jobFinished);
    preview.startJob(s.app->printJobInput(), "Labels");
    ASSERT_TRUE(done.wait(20000));

    test::clearCupsOutput();
    preview.findChild<QPushButton*>("CmdPrint")->click();  // No: nothing is printed
    EXPECT_EQ(questions, QStringList({"              Ready To Print?"}));
    EXPECT_TRUE(messages.isEmpty());
    // This holds only because the output was cleared before the click; a file from an earlier test
    // would fail it.
    EXPECT_FALSE(QFileInfo::exists(test::cupsOutput()));

    yes = true;
    preview.findChild<QPushButton*>("CmdPrint")->click();
    ASSERT_TRUE(test::waitForCupsOutput());
    const QString text = test::pdfText(test::cupsOutput());
    EXPECT_TRUE(text.contains("B600DL") && text.contains("T600FL")) << text.left(300).toStdString();
    EXPECT_EQ(messages, QStringList({"2 pages sent to Labels"}));

    // One page needs no question.
    questions.clear();
    // Both lists are emptied so that the checks below see this print alone.
    messages.clear();
    test::clearCupsOutput();
    preview.findChild<QPushButton*>("CmdPrintCur")->click();
    ASSERT_TRUE(test::waitForCupsOutput());
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(messages, QStringList({"1 page sent to Labels"}));
}

// A target with a path is reported by the path, one without by its name. The cases also hold both
// sides of each plural: 1 and 22 pages, 1 and 6000 errors, and no error part at zero.
TEST(PrintTarget, SummaryNamesThePagesTheTargetAndTheErrors) {
    const struct {
        int pages;
        PrintTarget target;
        int errors;
        const char* text;
    } cases[] = {
        {1, {"Labels", {}}, 0, "1 page sent to Labels"},
        {22, {"Labels", {}}, 0, "22 pages sent to Labels"},
        {22, {"Labels", {}}, 1, "22 pages sent to Labels, 1 error"},
        {3, {"Labels", {}}, 6000, "3 pages sent to Labels, 6000 errors"},
        {2, {"PDF file", "/tmp/x.pdf"}, 0, "2 pages written to /tmp/x.pdf"},
        {2, {"PDF file", "/tmp/x.pdf"}, 4, "2 pages written to /tmp/x.pdf, 4 errors"},
    };
    for (const auto& c : cases) EXPECT_EQ(printSummary(c.pages, c.target, c.errors), c.text);
}

TEST(MainWindowPrinting, PdfFilePrinterAsksTheFileAndWritesIt) {
    test::StartedWindow s({}, "Printer=PDF file");
    s.answer = true;
    // "PDF file" is no queue of the system, yet opening a label that names it must not bring up a
    // warning.
    EXPECT_TRUE(s.messages.isEmpty()) << s.messages.join("|").toStdString();  // no "not on your system"
    EXPECT_EQ(s.text("LabelPtr"), "PDF file");
    QSignalSpy loaded(s.window.get(), &MainWindow::dataLoaded);
    s.window->loadDataFile(test::examplesDir() + "parts/kitchen.csv");
    ASSERT_TRUE(loaded.wait(10000));
    QObject::connect(s.window.get(), &MainWindow::printRequested, s.window.get(), &MainWindow::runPrint);

    QStringList suggested;
    QString answer;
    // answer is captured by reference and starts empty, which stands for Cancel. Each later step
    // sets it before printing, while suggested collects what the window proposed.
    s.window->setPdfFileChooser([&](const QString& proposal) {
        suggested << proposal;
        return answer;
    });
    // Cancel in the file dialog: nothing is written, nothing is said.
    s.window->printLabels();
    EXPECT_EQ(s.questions, QStringList({"              Ready To Print?"}));
    ASSERT_EQ(suggested.size(), 1);
    EXPECT_EQ(suggested[0], test::examplesDir() + "parts/DOOR.pdf");  // the part list's folder, the label's name
    EXPECT_TRUE(s.messages.isEmpty());

    // The label file itself is refused, and stays as it was.
    const QByteArray label = s.home.read("labels/DOOR.LBL");
    answer = s.home.file("labels/DOOR.LBL");
    s.window->printLabels();
    ASSERT_EQ(s.messages.size(), 1);
    EXPECT_TRUE(s.messages[0].contains("choose another name")) << s.messages[0].toStdString();
    EXPECT_EQ(s.home.read("labels/DOOR.LBL"), label);

    s.messages.clear();
    answer = s.home.file("out/doors.pdf");
    // The folder is made first, so that the path chosen lies in an existing folder.
    QDir().mkpath(s.home.file("out"));
    s.window->printLabels();
    // Checked straight after the call: the PDF file is written by the time printLabels returns.
    EXPECT_EQ(s.messages, QStringList({"2 pages written to " + answer}));
    const QString text = test::pdfText(answer);
    EXPECT_TRUE(text.contains("B600DL") && text.contains("T600FL")) << text.left(300).toStdString();
    // The next file is proposed where the last one went.
    s.window->setPdfFileChooser([&](const QString& proposal) {
        suggested << proposal;
        return QString();
    });
    s.window->printLabels();
    // Only the folder is remembered. The name comes from the label again, DOOR.pdf, and not from
    // the doors.pdf chosen last.
    EXPECT_EQ(suggested.back(), s.home.file("out/DOOR.pdf"));
}

TEST(MainWindowPrinting, PdfFilePrinterFromThePreview) {
    test::StartedWindow s({}, "Printer=PDF file");
    s.answer = true;
    QSignalSpy loaded(s.window.get(), &MainWindow::dataLoaded);
    s.window->loadDataFile(test::examplesDir() + "parts/kitchen.csv");
    ASSERT_TRUE(loaded.wait(10000));
    const QString out = s.home.file("preview.pdf");
    s.window->setPdfFileChooser([&](const QString&) { return out; });
    // openPreview returns only when the preview is closed. The clicks are therefore queued before
    // the call and run from the event loop while the preview is open.
    QTimer::singleShot(0, s.window.get(), [&] {
        PreviewWindow* preview = s.window->previewWindow();
        ASSERT_NE(preview, nullptr);
        auto* printAll = preview->findChild<QPushButton*>("CmdPrint");
        // Print is enabled once the job has ended. qWait keeps handling events so that the job can
        // go on, for up to 2000 * 10 ms, or 20 seconds.
        for (int i = 0; i < 2000 && !printAll->isEnabled(); ++i) QTest::qWait(10);  // the job's end
        printAll->click();
        preview->close();
    });
    s.window->openPreview();
    // The preview's question and message arrive at the main window's handlers, just as they do for
    // a print from the main window.
    EXPECT_EQ(s.questions, QStringList({"              Ready To Print?"}));
    EXPECT_EQ(s.messages, QStringList({"2 pages written to " + out}));
    EXPECT_TRUE(test::pdfText(out).contains("T600FL"));
}

TEST(MainWindowPrinting, ManyErrorsGiveAShortLineAndAScrollingList) {
    test::StartedWindow s;
    s.answer = true;
    // Part drawings whose programs are in no CNC folder: one error a label.
    ASSERT_TRUE(s.app->chooseLabel(test::examplesDir() + "labels/CABINET DRAWING.LBL"));
    // The label just chosen replaces the fixture's, so the printer has to be set again for the job
    // to reach the test queue.
    s.app->setLabelPrinter("Labels");
    QSignalSpy loaded(s.window.get(), &MainWindow::dataLoaded);
    s.window->loadDataFile(test::examplesDir() + "parts/kitchen.csv");
    ASSERT_TRUE(loaded.wait(10000));
    UserMessage shown;
    // Keeps the whole message, because the single errors are in its details and the text has only
    // their number.
    s.window->setMessageHandler([&](const UserMessage& m) { shown = m; });
    test::clearCupsOutput();
    s.window->runPrint();
    ASSERT_TRUE(test::waitForCupsOutput());
    // Must hold before the checks below: they read the first detail and expect the plural
    // "errors".
    ASSERT_GT(shown.details.size(), 1);
    EXPECT_EQ(shown.text, QString("2 pages sent to Labels, %1 errors").arg(shown.details.size()));
    EXPECT_TRUE(shown.details[0].contains("Not Found")) << shown.details[0].toStdString();

    // However long the list, the window fits the screen, OK shows, and the list copies whole.
    QStringList lines;
    for (int i = 1; i <= 6000; ++i) lines << QString("Label %1: Proper Program File Not Found (Check Path)").arg(i);
    // Built directly with made-up lines; no job of 300 pages is run.
    PrintReportDialog report("Label Print", printSummary(300, {"Labels", {}}, 6000), lines);
    report.show();
    // Lets the window take its final size before its frame is measured against the screen.
    QApplication::processEvents();
    const QRect screen = report.screen()->availableGeometry();
    EXPECT_LE(report.frameGeometry().height(), screen.height());
    auto* ok = report.findChild<QPushButton*>("OKButton");
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isVisible());
    // isVisible would also hold for a button pushed beyond the window's edge, so its rectangle is
    // mapped into the dialog and must lie wholly inside.
    EXPECT_TRUE(report.rect().contains(QRect(ok->mapTo(&report, QPoint(0, 0)), ok->size())));
    EXPECT_EQ(report.findChild<QLabel*>("Summary")->text(), "300 pages sent to Labels, 6000 errors");
    report.findChild<QPushButton*>("CopyList")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), lines.join('\n'));
    EXPECT_TRUE(report.list()->isReadOnly());
}

}  // namespace
}  // namespace varnook
