/*
 * Runs print jobs from the main window and reads the result back as PDF text, from a CUPS queue or
 * from a file the user names. The window fixture collects messages and questions in lists, so a
 * test can check what was said as well as what was printed. Most of the tests load a part list,
 * wait for dataLoaded and then print. The journal that a job writes feeds the reprint window, and
 * the errors of a job end up in the feed line or in the report dialog.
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

TEST(MainWindowPrinting, PrintSendsTheLabelsToTheLabelPrinter) {
    Ready s;
    // printLabels ends by emitting printRequested, and runPrint does the job. The test joins the
    // two itself, so without this connection the question would be asked and nothing printed.
    QObject::connect(s.window.get(), &MainWindow::printRequested, s.window.get(),
                     &MainWindow::runPrint);
    // Cleared before printing, so that the wait below cannot be met by the output of an earlier
    // job.
    test::clearCupsOutput();
    s.window->printLabels();
    EXPECT_EQ(s.questions, QStringList({"              Ready To Print?"}));
    ASSERT_TRUE(test::waitForCupsOutput());
    const QString text = test::pdfText(test::cupsOutput());
    EXPECT_TRUE(text.contains("B600DL")) << text.left(300).toStdString();
    EXPECT_TRUE(text.contains("T600FL"));
    EXPECT_EQ(s.messages, QStringList({"2 pages sent to Labels"}));
    EXPECT_EQ(s.text("LabelCount"), "22");
}

TEST(MainWindowPrinting, ABrokenJournalIsOneStatusBarLineAndPrintingGoesOn) {
    Ready s;
    // A SQLite database starts with a fixed header text, which 4096 times x does not have, so the
    // file cannot be read as a journal.
    s.home.write("journal.sqlite", QByteArray(4096, 'x'));
    QSignalSpy noted(s.window.get(), &MainWindow::journalNote);
    QObject::connect(s.window.get(), &MainWindow::printRequested, s.window.get(),
                     &MainWindow::runPrint);
    test::clearCupsOutput();
    s.window->printLabels();
    ASSERT_TRUE(test::waitForCupsOutput());
    EXPECT_EQ(s.messages, QStringList({"2 pages sent to Labels"}));
    // The note may come before or after the printer output. A wait alone would miss a signal that
    // has already fired and run into its ten seconds, so the count is looked at first.
    ASSERT_TRUE(noted.count() > 0 || noted.wait(10000));
    const QString line = s.window->statusBar()->currentMessage();
    EXPECT_TRUE(line.contains(s.home.file("journal.sqlite"))) << line.toStdString();
    EXPECT_TRUE(line.contains("printing goes on")) << line.toStdString();
    // One note for the whole job, although it prints 22 labels on 2 pages.
    EXPECT_EQ(noted.count(), 1);
    EXPECT_EQ(s.home.read("journal.sqlite"),
              QByteArray(4096, 'x'));  // the user's file stays as it was
}

TEST(MainWindowPrinting, FeedErrorsGoToTheFeedLine) {
    test::StartedWindow s("[CommSpecs]\nCSVFromFileScan= 1\n", "Printer=Labels");
    EXPECT_TRUE(s.find<QWidget>("FrameSerIn")->isVisible());
    EXPECT_TRUE(s.find<QLabel>("FileScan")->isVisible());
    EXPECT_FALSE(s.find<QLabel>("SerialScan")->isVisible());
    // A job without printable rows during the feed: the error line, no box.
    s.app->partTable().fill({{"Part", "PRG"}}, 2);
    // With no row marked the job has nothing to print. runPrint is called directly, so no question
    // comes before the error.
    s.app->partTable().setAllMarked(false);
    s.window->runPrint();
    EXPECT_TRUE(s.messages.isEmpty()) << s.messages.join("|").toStdString();
    EXPECT_EQ(s.text("ErrLab"), " * LABEL DATA MISSING");
    // Each new error is added behind " * ", and a text already in the line is not added again: two
    // calls with LABEL DATA MISSING and one with the printer error leave two entries.
    s.window->addSawFeedError("LABEL DATA MISSING");  // once only
    s.window->addSawFeedError("Print Error: Can't Access Printer");
    EXPECT_EQ(s.text("ErrLab"), " * LABEL DATA MISSING * Print Error: Can't Access Printer");
}

TEST(MainWindowPrinting, PdfFilePrinterAsksTheFileAndWritesIt) {
    test::StartedWindow s({}, "Printer=PDF file");
    s.answer = true;
    EXPECT_TRUE(s.messages.isEmpty())
        << s.messages.join("|").toStdString();  // no "not on your system"
    EXPECT_EQ(s.text("LabelPtr"), "PDF file");
    // The spy has to exist before the load starts, because the end of the load is told by a
    // signal.
    QSignalSpy loaded(s.window.get(), &MainWindow::dataLoaded);
    s.window->loadDataFile(test::examplesDir() + "parts/kitchen.csv");
    ASSERT_TRUE(loaded.wait(10000));
    QObject::connect(s.window.get(), &MainWindow::printRequested, s.window.get(),
                     &MainWindow::runPrint);

    QStringList suggested;
    // The chooser captures this by reference, so the later steps pick another file just by
    // assigning to it.
    QString answer;
    s.window->setPdfFileChooser([&](const QString& proposal) {
        suggested << proposal;
        return answer;
    });
    // Cancel in the file dialog: nothing is written, nothing is said.
    s.window->printLabels();
    EXPECT_EQ(s.questions, QStringList({"              Ready To Print?"}));
    ASSERT_EQ(suggested.size(), 1);
    EXPECT_EQ(suggested[0],
              test::examplesDir() + "parts/DOOR.pdf");  // the part list's folder, the label's name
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
    QDir().mkpath(s.home.file("out"));
    s.window->printLabels();
    EXPECT_EQ(s.messages, QStringList({"2 pages written to " + answer}));
    const QString text = test::pdfText(answer);
    EXPECT_TRUE(text.contains("B600DL") && text.contains("T600FL")) << text.left(300).toStdString();
    // The next file is proposed where the last one went.
    s.window->setPdfFileChooser([&](const QString& proposal) {
        suggested << proposal;
        return QString();
    });
    s.window->printLabels();
    // Only the folder is remembered. The last file was doors.pdf, yet the proposal is DOOR.pdf,
    // again after the label.
    EXPECT_EQ(suggested.back(), s.home.file("out/DOOR.pdf"));
}

// Prints 22 labels to a PDF, finds one of them in the journal, prints that one again and checks
// that the reprint is journaled too.
TEST(MainWindowPrinting, ReprintLabelsFindsALabelPrintedHereAndPrintsItAgain) {
    test::StartedWindow s({}, "Printer=PDF file");
    s.answer = true;
    QSignalSpy loaded(s.window.get(), &MainWindow::dataLoaded);
    s.window->loadDataFile(test::examplesDir() + "parts/kitchen.csv");
    ASSERT_TRUE(loaded.wait(10000));
    QObject::connect(s.window.get(), &MainWindow::printRequested, s.window.get(),
                     &MainWindow::runPrint);
    QString answer = s.home.file("kitchen.pdf");
    s.window->setPdfFileChooser([&](const QString&) { return answer; });
    s.window->printLabels();
    ASSERT_EQ(s.messages, QStringList({"2 pages written to " + answer}));
    // The reprint window searches what the journal has stored, so entries still on their way must
    // be written first.
    ASSERT_TRUE(s.window->journal().flush());

    s.find<QAction>("MnuReprint")->trigger();
    ReprintWindow* reprint = s.window->reprintWindow();
    ASSERT_NE(reprint, nullptr);
    EXPECT_TRUE(reprint->isVisible());
    QStringList told;
    reprint->showMessage = [&](const QString&, const QString& text, const QStringList&) {
        told.append(text);
    };
    // The window opens searching, off its thread; the hits come a moment later.
    if (reprint->searching()) {
        // Waiting is right only while the search still runs; after its end no further signal would
        // come and the wait would fail.
        ASSERT_TRUE(QSignalSpy(reprint, &ReprintWindow::searched).wait(60000));
    }
    EXPECT_EQ(reprint->hits().rowCount(), 22);
    EXPECT_EQ(reprint->findChild<QComboBox*>("PrinterList")->currentText(),
              "PDF file");  // the label's printer
    reprint->findChild<QLineEdit*>("SearchText")->setText("Door left");
    // A search started by hand returns its number of hits, so no wait is needed. The text narrows
    // the 22 labels to one.
    ASSERT_EQ(reprint->search(), 1);
    // The reprint asks through the main window's chooser, which now returns this new name, so the
    // first PDF is not written over.
    answer = s.home.file("door left.pdf");
    QSignalSpy printed(reprint, &ReprintWindow::printed);
    ASSERT_TRUE(reprint->printSelected());
    ASSERT_TRUE(printed.wait(60000));
    EXPECT_TRUE(told.isEmpty()) << told.join("|").toStdString();
    const QString text = test::pdfText(answer);
    EXPECT_TRUE(text.contains("B600DL")) << text.toStdString();
    // B600DR was in the same part list, so its absence shows that the selected label alone was
    // printed.
    EXPECT_FALSE(text.contains("B600DR")) << text.toStdString();
    ASSERT_TRUE(s.window->journal().flush());
    reprint->findChild<QLineEdit*>("SearchText")->clear();
    reprint->findChild<QLineEdit*>("SearchKey")->setText("B600DL");
    // The key now finds two entries, the first print and its reprint. The reprint comes first in
    // the list and points back to its original through reprintOf.
    EXPECT_EQ(reprint->search(), 2);
    EXPECT_GT(reprint->hits().entry(0).reprintOf, 0);
    EXPECT_EQ(reprint->hits().entry(0).program, "window");
}

TEST(MainWindowPrinting, PdfFileNeverReplacesWhatTheJobReads) {
    test::StartedWindow s("[LabelSourcePaths]\nCNCFolder=cnc/PROG/\n", "Printer=PDF file");
    s.answer = true;
    s.home.write("cnc/PROG/PRG1.tcn", "TCN\n");
    s.home.write("cnc/USER/Ostrin1.par", "[Spindles]\n");
    // The part list is copied into the test's home because a hard link cannot cross file systems,
    // and one is made to it below.
    ASSERT_TRUE(QFile::copy(test::examplesDir() + "parts/kitchen.csv", s.home.file("parts.csv")));
    QSignalSpy loaded(s.window.get(), &MainWindow::dataLoaded);
    s.window->loadDataFile(s.home.file("parts.csv"));
    ASSERT_TRUE(loaded.wait(10000));
    QObject::connect(s.window.get(), &MainWindow::printRequested, s.window.get(),
                     &MainWindow::runPrint);
    ASSERT_EQ(::symlink(QFile::encodeName(s.home.file("cnc/PROG/PRG1.tcn")).constData(),
                        QFile::encodeName(s.home.file("prg.pdf")).constData()),
              0);
    // Unlike the symbolic link above, a hard link has no target path that could be resolved, so
    // comparing path names is not enough to recognise the part list.
    ASSERT_EQ(::link(QFile::encodeName(s.home.file("parts.csv")).constData(),
                     QFile::encodeName(s.home.file("hard.pdf")).constData()),
              0);
    // Each answer must be refused with one message holding the given words. new.pdf does not exist
    // yet: the program folder is closed to new files as well, not just to replacing old ones.
    const struct {
        QString answer;
        const char* says;
    } cases[] = {
        {s.home.file("cnc/PROG/PRG1.tcn"), "CNC program folder"},
        {s.home.file("cnc/PROG/new.pdf"), "CNC program folder"},
        {s.home.file("prg.pdf"), "CNC program folder"},  // a link into it
        {s.home.file("cnc/USER/Ostrin1.par"), "is the input file"},
        {s.home.file("hard.pdf"), "is the input file"},  // a hard link to the part list
        {s.home.file("QUORLB.INI"), "is the input file"},
    };
    QString answer;
    s.window->setPdfFileChooser([&](const QString&) { return answer; });
    // Taken before the first attempt. The listing would show an added new.pdf, the bytes a file
    // written over.
    const QStringList before = QDir(s.home.file("cnc/PROG")).entryList(QDir::Files);
    const QByteArray parts = s.home.read("parts.csv"), program = s.home.read("cnc/PROG/PRG1.tcn"),
                     parameters = s.home.read("cnc/USER/Ostrin1.par");
    for (const auto& c : cases) {
        s.messages.clear();
        answer = c.answer;
        s.window->printLabels();
        ASSERT_EQ(s.messages.size(), 1) << c.answer.toStdString();
        EXPECT_TRUE(s.messages[0].contains(c.says)) << s.messages[0].toStdString();
    }
    EXPECT_EQ(QDir(s.home.file("cnc/PROG")).entryList(QDir::Files), before);
    EXPECT_EQ(s.home.read("parts.csv"), parts);
    EXPECT_EQ(s.home.read("cnc/PROG/PRG1.tcn"), program);
    EXPECT_EQ(s.home.read("cnc/USER/Ostrin1.par"), parameters);
}

TEST(MainWindowPrinting, PdfFilePrinterFromThePreview) {
    test::StartedWindow s({}, "Printer=PDF file");
    s.answer = true;
    QSignalSpy loaded(s.window.get(), &MainWindow::dataLoaded);
    s.window->loadDataFile(test::examplesDir() + "parts/kitchen.csv");
    ASSERT_TRUE(loaded.wait(10000));
    const QString out = s.home.file("preview.pdf");
    s.window->setPdfFileChooser([&](const QString&) { return out; });
    // openPreview returns only when the preview is closed, so the clicks are queued beforehand and
    // run inside the preview's own event loop.
    QTimer::singleShot(0, s.window.get(), [&] {
        PreviewWindow* preview = s.window->previewWindow();
        ASSERT_NE(preview, nullptr);
        auto* printAll = preview->findChild<QPushButton*>("CmdPrint");
        // Waits up to 2000 times 10 ms, 20 seconds in all. qWait keeps events going, without which
        // the preview job could not finish and enable the button.
        for (int i = 0; i < 2000 && !printAll->isEnabled(); ++i) QTest::qWait(10);  // the job's end
        printAll->click();
        // Closing ends openPreview; otherwise the test would stay in that call.
        preview->close();
    });
    s.window->openPreview();
    // printRequested is not connected in this test, so the preview's button gets to the question
    // and the job without that signal.
    EXPECT_EQ(s.questions, QStringList({"              Ready To Print?"}));
    EXPECT_EQ(s.messages, QStringList({"2 pages written to " + out}));
    EXPECT_TRUE(test::pdfText(out).contains("T600FL"));
}

TEST(MainWindowPrinting, ManyErrorsGiveAShortLineAndAScrollingList) {
    test::StartedWindow s;
    s.answer = true;
    // Part drawings whose programs are in no CNC folder: one error a label.
    ASSERT_TRUE(s.app->chooseLabel(test::examplesDir() + "labels/CABINET DRAWING.LBL"));
    // Set after the label is chosen, since a label brings its own printer setting with it.
    s.app->setLabelPrinter("Labels");
    QSignalSpy loaded(s.window.get(), &MainWindow::dataLoaded);
    s.window->loadDataFile(test::examplesDir() + "parts/kitchen.csv");
    ASSERT_TRUE(loaded.wait(10000));
    UserMessage shown;
    // Takes the place of the fixture's handler in order to keep the whole message, with the
    // details as well as the text.
    s.window->setMessageHandler([&](const UserMessage& m) { shown = m; });
    test::clearCupsOutput();
    s.window->runPrint();
    ASSERT_TRUE(test::waitForCupsOutput());
    ASSERT_GT(shown.details.size(), 1);
    // The errors do not stop the job: both pages go out, and the number in the short line is the
    // length of the details list.
    EXPECT_EQ(shown.text, QString("2 pages sent to Labels, %1 errors").arg(shown.details.size()));
    EXPECT_TRUE(shown.details[0].contains("Not Found")) << shown.details[0].toStdString();

    // However long the list, the window fits the screen, OK shows, and the list copies whole.
    QStringList lines;
    for (int i = 1; i <= 6000; ++i)
        lines << QString("Label %1: Proper Program File Not Found (Check Path)").arg(i);
    PrintReportDialog report("Label Print", printSummary(300, {"Labels", {}}, 6000), lines);
    report.show();
    // Lets the shown window get its final layout before its size is measured.
    QApplication::processEvents();
    const QRect screen = report.screen()->availableGeometry();
    EXPECT_LE(report.frameGeometry().height(), screen.height());
    auto* ok = report.findChild<QPushButton*>("OKButton");
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isVisible());
    // The button's position is relative to its parent, so it is mapped to the dialog first. Being
    // visible is not enough: a button pushed past the lower edge would still count as visible.
    EXPECT_TRUE(report.rect().contains(QRect(ok->mapTo(&report, QPoint(0, 0)), ok->size())));
    EXPECT_EQ(report.findChild<QLabel*>("Summary")->text(),
              "300 pages sent to Labels, 6000 errors");
    report.findChild<QPushButton*>("CopyList")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), lines.join('\n'));
    EXPECT_TRUE(report.list()->isReadOnly());
}

}  // namespace
}  // namespace varnook
