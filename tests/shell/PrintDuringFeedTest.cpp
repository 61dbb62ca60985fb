#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>

#include "WindowFixture.h"
#include "sawfeed/SawFeed.h"

namespace varnook {
namespace {

// Print or Preview clicked while the saw feed's job prints: the checks and the question come at
// once, the job starts when the feed's job has ended, and before the feed's next page.
TEST(PrintDuringFeed, PrintAndPreviewWaitForTheFeedsJobAndGoFirst) {
    for (const bool preview : {false, true}) {
        test::StartedWindow w(
            "[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=saw.txt\n",
            "LabPerPage=2;Printer=Labels");
        w.answer = true;
        FeedSettings f = w.app->feed();
        f.fileScanPath = w.home.file("saw.txt");
        w.app->setFeed(f);
        QByteArray records;
        for (int i = 1; i <= 4; ++i)
            records += QByteArray("Q000") + char('0' + i) + ",CAB,PRG1,600,400,18,Oak,YN\r\n";
        w.home.write("saw.txt", records);  // two pages: two feed jobs
        SawFeed& feed = w.window->sawFeed();
        feed.tick();
        // A job's end reaches the window through its event loop: it is still running here.
        ASSERT_TRUE(w.window->jobRunning()) << w.text("ErrLab").toStdString();
        ASSERT_EQ(feed.engine().waitingJobs(), 1u);

        const char* button = preview ? "CmdPV" : "CmdPrint";
        QSignalSpy started(w.window.get(),
                           preview ? &MainWindow::previewRequested : &MainWindow::printRequested);
        bool feedWasIdle = false;
        size_t feedJobsWaiting = 0;
        QObject::connect(w.window.get(),
                         preview ? &MainWindow::previewRequested : &MainWindow::printRequested,
                         [&] {
                             feedWasIdle = !w.window->jobRunning();
                             feedJobsWaiting = feed.engine().waitingJobs();
                         });
        if (preview)
            w.window->previewLabels();
        else
            w.window->printLabels();
        EXPECT_TRUE(w.messages.isEmpty()) << w.messages.join("|").toStdString();  // not refused
        EXPECT_EQ(w.questions.size(), preview ? 0 : 1);                           // asked at once
        EXPECT_EQ(started.count(), 0);
        EXPECT_TRUE(w.window->userJobWaiting());
        EXPECT_EQ(w.find<QPushButton>(button)->text(), "Waiting...");

        for (int i = 0; i < 500 && started.count() == 0; ++i) {
            QThread::msleep(10);
            QApplication::processEvents();
        }
        ASSERT_EQ(started.count(), 1) << preview;
        EXPECT_TRUE(feedWasIdle);
        EXPECT_EQ(feedJobsWaiting, 1u);  // the feed's next page came after
        EXPECT_FALSE(w.window->userJobWaiting());
        EXPECT_EQ(w.find<QPushButton>(button)->text(), preview ? "Preview" : "Print");
        // Then the feed goes on with its next page.
        for (int i = 0; i < 500 && (feed.engine().waitingJobs() > 0 || w.window->jobRunning());
             ++i) {
            QThread::msleep(10);
            QApplication::processEvents();
        }
        EXPECT_EQ(feed.engine().waitingJobs(), 0u);
    }
}

}  // namespace
}  // namespace varnook
