#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QSignalSpy>

#include "printing/PrintJobRunner.h"
#include "sawfeed/SawFeed.h"
#include "shell/WindowFixture.h"

namespace varnook {
namespace {

// The window's feed prints on the label's printer: here the private CUPS queue "Labels".
TEST(FeedWindow, WatchedFileRecordsFillTheTableAndAPageGoesToPrint) {
    test::clearCupsOutput();
    test::StartedWindow w("[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=saw.txt\n",
                          "LabPerPage=2;Printer=Labels;");
    ASSERT_EQ(w.app->labelPrinter(), "Labels");
    const QString watched = w.home.file("saw.txt");
    FeedSettings f = w.app->feed();
    f.fileScanPath = watched;
    w.app->setFeed(f);
    EXPECT_TRUE(w.find<QFrame>("FrameSerIn")->isVisible());
    w.home.write("saw.txt",
                 "Q0001,CAB,PRG1,600,400,18,Oak,YN\r\nQ0002,CAB,PRG2,600,400,18,Oak,YN\r\n"
                 "short\r\nQ0003,CAB,PRG3,600,400,18,Oak,YN\r\n");
    QSignalSpy printed(w.window->findChild<PrintJobRunner*>(), &PrintJobRunner::finished);
    w.window->sawFeed().tick();
    EXPECT_EQ(w.text("LastIn"), "Q0002,CAB,PRG2,600,400,18,Oak,YN");
    ASSERT_TRUE(w.window->jobRunning());
    ASSERT_TRUE(printed.wait(20000));
    // Only the short record is told; the page reached the printer.
    EXPECT_EQ(w.text("ErrLab"), " * Record \"short\" passed over: 10 characters or fewer");
    ASSERT_TRUE(test::waitForCupsOutput());
    const QString page = test::pdfText(test::cupsOutput());
    EXPECT_TRUE(page.contains("Q0001") && page.contains("Q0002")) << page.toStdString();
    EXPECT_FALSE(page.contains("Q0003")) << page.toStdString();

    QApplication::processEvents();
    w.window->sawFeed().tick();  // the third record stays pending and shows in the table
    EXPECT_EQ(w.app->partTable().rowCount(), 1);
    EXPECT_EQ(w.app->partTable().field(0, 1), "Q0003");
    EXPECT_EQ(w.app->pendingRecords(), QStringList{"Q0003,CAB,PRG3,600,400,18,Oak,YN"});
    EXPECT_EQ(w.app->labelCount(), 1);
    // Print empties the pending records; the feed forgets them too.
    w.app->pendingRecords().clear();
    w.window->sawFeed().tick();
    EXPECT_TRUE(w.window->sawFeed().engine().pending().isEmpty());
}

}  // namespace
}  // namespace varnook
