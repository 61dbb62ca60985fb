/*
 * Runs print jobs in the preview window and checks the pages, the messages and the PDF that comes
 * out of the print queue. A job works while the event loop runs, so each test makes its signal
 * spies first, starts the job and then waits. Handlers given to the window collect its messages
 * and answer its questions, so that no box blocks the test. Old printer output is cleared before
 * each print, or a file from an earlier one could pass for the new one.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "TestSupport.h"
#include "WindowFixture.h"
#include "journal/PrintJournal.h"
#include "journal/ui/JournalHitsModel.h"
#include "journal/ui/ReprintWindow.h"
#include "partdata/PartListLoader.h"
#include "partdata/ui/SelCncWindow.h"
#include "printing/PrintJob.h"
#include "printing/PrintJobRunner.h"
#include "printing/ui/PreviewWindow.h"
#include "printing/ui/PrintReportDialog.h"
#include "surface/PageDocument.h"
#include "ui/SmallDialogs.h"

namespace varnook {
namespace {

using Ready = test::ReadyWindow;

TEST(PreviewWindow, ShowsTheJobsPagesAndErrors) {
    Ready s("[Preview]\nMaxZoom= 40\nMinZoom= 5\n");
    PreviewWindow preview(s.app->settings());
    // Made before the job starts, so that the end of a quick job is recorded as well.
    QSignalSpy done(&preview, &PreviewWindow::jobFinished);
    preview.startJob(s.app->printJobInput(), "Labels");
    preview.show();
    ASSERT_TRUE(done.wait(20000));
    EXPECT_EQ(preview.windowTitle(), "Print Preview    2 Pages");
    EXPECT_EQ(preview.runner().document().pageCount(), 2);
    auto* list = preview.findChild<QListWidget*>("ErrList");
    // A job without errors still fills one row, which says so.
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), " * No Errors Reported *");
    EXPECT_EQ(preview.findChild<QGroupBox*>("FrameError")->title(), "Error List");
    EXPECT_FALSE(preview.findChild<QWidget*>("ProgFrame")->isVisible());
    // Zoom limits: 40 is raised to 100, 5 to 10. The bar runs over minus the zoom: the top is
    // the largest zoom.
    auto* zoom = preview.findChild<QScrollBar*>("ZoomScroll");
    EXPECT_EQ(zoom->minimum(), -100);
    EXPECT_EQ(zoom->maximum(), -10);
    // Far above the limit of 100, so the zoom stops at the limit.
    preview.setZoom(500);
    EXPECT_EQ(preview.zoom(), 100);
    preview.showPage(2);
    EXPECT_EQ(preview.findChild<QLabel*>("PageNo")->text(), " 2");
    preview.copyPageToClipboard();
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());

    // Print Current Page through the real queue.
    QStringList said;
    preview.setMessageHandler([&](const UserMessage& m) { said << m.text; });
    test::clearCupsOutput();
    // Prints page 2 only. The two checks on the PDF text need a part from each page: one that must
    // be there and one that must not.
    preview.printPages(2);
    ASSERT_TRUE(test::waitForCupsOutput());
    EXPECT_EQ(said, QStringList({"1 page sent to Labels"}));
    const QString text = test::pdfText(test::cupsOutput());
    EXPECT_TRUE(text.contains("T600FL")) << text.toStdString();  // page 2 holds the last two parts
    EXPECT_FALSE(text.contains("B600DL"));                       // page 1 was not printed
    preview.close();
    // Closing the window stores its width in the settings.
    EXPECT_GT(s.app->settings().previewWidth(), 0);
}

TEST(PreviewWindow, AbortStopsALongJob) {
    Ready s;
    // Ten thousand labels.
    PartTable& table = s.app->partTable();
    std::vector<QStringList> rows;
    // Enough rows that the job is still running when Abort is pressed.
    for (int i = 0; i < 10000; ++i)
        rows.push_back({QString("Part %1").arg(i), "Cab", "PRG", "700", "500", "19", "M", "L1"});
    table.fill(rows, 8);
    // The table was filled directly and not through a file, so the rows are counted here before
    // the job takes its input.
    s.app->countSelectedRows();
    PreviewWindow preview(s.app->settings());
    QSignalSpy first(&preview.runner(), &PrintJobRunner::pageReady);
    QSignalSpy done(&preview, &PreviewWindow::jobFinished);
    preview.startJob(s.app->printJobInput(), "Labels");
    ASSERT_TRUE(first.wait(20000));  // the first page shows while the job goes on
    preview.findChild<QPushButton*>("ProgAbortBtn")->click();
    // The end may have been signalled already, and wait() counts only signals that come after it
    // starts. The count is therefore looked at first.
    ASSERT_TRUE(done.count() > 0 || done.wait(20000));
    const auto result = done.at(0).at(0).value<PrintJobResult>();
    EXPECT_TRUE(result.aborted);
    // With 20 labels to a page, ten thousand labels would make 500 pages, so fewer means the job
    // stopped early.
    EXPECT_LT(preview.runner().document().pageCount(), 500);
}

TEST(PreviewWindow, PrintAllPagesAsksFirstAndEveryPrintSaysWhereItWent) {
    Ready s;
    PreviewWindow preview(s.app->settings());
    QStringList questions, messages;
    // The handler holds this by reference, so changing it later changes the answer to the next
    // question.
    bool yes = false;
    preview.setQuestionHandler([&](const QString&, const QString& text) {
        questions << text;
        return yes;
    });
    preview.setMessageHandler([&](const UserMessage& m) { messages << m.text; });
    QSignalSpy done(&preview, &PreviewWindow::jobFinished);
    preview.startJob(s.app->printJobInput(), "Labels");
    ASSERT_TRUE(done.wait(20000));

    test::clearCupsOutput();
    // The click asks and gets its answer before it returns, so the results can be checked at once.
    preview.findChild<QPushButton*>("CmdPrint")->click();  // No: nothing is printed
    EXPECT_EQ(questions, QStringList({"              Ready To Print?"}));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(test::cupsOutput()));

    yes = true;
    preview.findChild<QPushButton*>("CmdPrint")->click();
    ASSERT_TRUE(test::waitForCupsOutput());
    const QString text = test::pdfText(test::cupsOutput());
    // One part from each of the two pages, which shows that both were printed.
    EXPECT_TRUE(text.contains("B600DL") && text.contains("T600FL")) << text.left(300).toStdString();
    EXPECT_EQ(messages, QStringList({"2 pages sent to Labels"}));

    // One page needs no question.
    questions.clear();
    messages.clear();
    test::clearCupsOutput();
    // The handler would still answer yes, so only the empty list of questions shows that none was
    // asked. The message says "1 page" here and "2 pages" above.
    preview.findChild<QPushButton*>("CmdPrintCur")->click();
    ASSERT_TRUE(test::waitForCupsOutput());
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(messages, QStringList({"1 page sent to Labels"}));
}

}  // namespace
}  // namespace varnook
