// The Reprint Labels window on a real journal written by real print jobs: search, the preview,
// and labels printed again to PDF files and the private CUPS queue, read back with pdftotext.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include "TestSupport.h"
#include "journal/PrintJournal.h"
#include "journal/ui/JournalHitsModel.h"
#include "journal/ui/ReprintWindow.h"
#include "labeldoc/LabelFile.h"
#include "printing/PrintTarget.h"

namespace varnook {
namespace {

/// A home whose journal holds the kitchen list printed with `varnook print`.
struct Shop {
    test::TempHome home;
    Shop() {
        test::writeKitchenShop(home);
        print(home.file("label.lbl"), "first.pdf");
    }
    void print(const QString& label, const QString& pdf) const {
        const test::VarnookRun run =
            test::runVarnook({"print", "--home", home.path(), "--label", label, "--data",
                              home.file("parts.csv"), "--pdf", home.file(pdf)});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }
    JournalPlace place() const { return JournalPlace{home.file("journal.sqlite"), {}}; }
};

/// Waits until the current label's preview (read and drawn off the window's thread) is shown.
bool waitForPreview(ReprintWindow& window) {
    if (!window.previewing()) return true;
    QSignalSpy shown(&window, &ReprintWindow::previewShown);
    return shown.wait(60000);
}

/// The window as the main window opens it, its questions answered by the test.
struct Window {
    explicit Window(const Shop& shop) : shop(shop), journal(shop.place()) {
        ReprintWindow::Setup setup;
        setup.place = shop.place();
        setup.journal = &journal;
        setup.printers = {kPdfFilePrinter, QStringLiteral("Labels")};
        setup.printer = kPdfFilePrinter;
        setup.jobBase = [](const QString&) { return PrintJobInput(); };
        setup.choosePdfFile = [this](const QString& suggested) {
            suggestions.append(suggested);
            return pdfAnswer;
        };
        setup.outputRefusal = [this](const QString& output, const PrintJobInput&) {
            return output == this->shop.home.file("parts.csv") ? QStringLiteral("refused")
                                                               : QString();
        };
        setup.pdfFolder = shop.home.path();
        window = std::make_unique<ReprintWindow>(std::move(setup));
        window->showMessage = [this](const QString&, const QString& text,
                                     const QStringList& details) {
            messages.append(text);
            messageDetails += details;
        };
        window->show();
    }
    template <typename T>
    T* find(const char* name) {
        T* w = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    int searchFor(const QString& text, const QString& key = {}, const QString& job = {}) {
        find<QLineEdit>("SearchText")->setText(text);
        find<QLineEdit>("SearchKey")->setText(key);
        find<QLineEdit>("SearchJob")->setText(job);
        QSignalSpy searched(window.get(), &ReprintWindow::searched);
        QTest::mouseClick(find<QPushButton>("CmdSearch"), Qt::LeftButton);
        EXPECT_TRUE(searched.wait(60000));  // off the window's thread
        EXPECT_TRUE(waitForPreview(*window));
        return window->hits().rowCount();
    }
    /// Prints the selection and waits for the end; false when it did not print.
    bool print(const QString& printer) {
        find<QComboBox>("PrinterList")->setCurrentText(printer);
        QSignalSpy done(window.get(), &ReprintWindow::printed);
        QSignalSpy notDone(window.get(), &ReprintWindow::notPrinted);
        if (!find<QPushButton>("CmdReprint")->isEnabled()) return false;
        QTest::mouseClick(find<QPushButton>("CmdReprint"), Qt::LeftButton);
        if (done.count() == 0 && notDone.count() == 0 && !window->printing()) return false;
        // Its labels may be read off the window's thread first.
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.count() + notDone.count() > 0; }, 60000));
        return done.count() > 0;
    }
    std::vector<JournalEntry> journalled(const JournalQuery& query) {
        EXPECT_TRUE(journal.flush());
        JournalStore store;
        std::vector<JournalEntry> found;
        EXPECT_EQ(store.open(shop.place()), QString());
        EXPECT_EQ(store.search(query, found), QString());
        return found;
    }

    const Shop& shop;
    PrintJournal journal;
    std::unique_ptr<ReprintWindow> window;
    QString pdfAnswer;
    QStringList suggestions, messages, messageDetails;
};

TEST(ReprintWindow, FindsDoorLeftAndPrintsItAgainToAPdfFile) {
    Shop shop;
    Window w(shop);
    EXPECT_EQ(w.window->search(), 22);  // the newest labels, before anything is typed
    ASSERT_TRUE(waitForPreview(*w.window));
    EXPECT_EQ(w.searchFor("door LEFT"), 1);
    const JournalHitsModel& hits = w.window->hits();
    EXPECT_TRUE(hits.data(hits.index(0, JournalHitsModel::kRecord), Qt::DisplayRole)
                    .toString()
                    .startsWith("Door left, Base B600, B600DL"));
    EXPECT_EQ(hits.data(hits.index(0, JournalHitsModel::kKey), Qt::DisplayRole).toString(),
              "B600DL");
    EXPECT_EQ(hits.data(hits.index(0, JournalHitsModel::kLabel), Qt::DisplayRole).toString(),
              "label.lbl");
    EXPECT_EQ(w.window->status(), "1 label found.");

    // The preview is the label alone, drawn as it printed: 4 x 1 inch, with ink on it.
    const QImage preview = w.window->previewImage();
    ASSERT_FALSE(preview.isNull());
    EXPECT_NEAR(double(preview.width()) / preview.height(), 4.0, 0.05);
    int dark = 0;
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x) dark += qGray(preview.pixel(x, y)) < 128;
    EXPECT_GT(dark, 50);

    // Print to a PDF file: asked for, proposed beside the shop's files, refused over an input.
    w.pdfAnswer = shop.home.file("parts.csv");
    EXPECT_FALSE(w.print(kPdfFilePrinter));
    EXPECT_EQ(w.messages, QStringList({"refused"}));
    EXPECT_EQ(w.suggestions.value(0), shop.home.file("label reprint.pdf"));
    w.pdfAnswer = shop.home.file("door.pdf");
    ASSERT_TRUE(w.print(kPdfFilePrinter));
    EXPECT_EQ(w.window->status(), "1 label written to " + shop.home.file("door.pdf"));
    const QString text = test::pdfText(shop.home.file("door.pdf"));
    EXPECT_EQ(text.count("B600DL"), 1) << text.toStdString();
    EXPECT_FALSE(text.contains("B600DR")) << text.toStdString();

    // The journal has it as a reprint of the original, from the window, to the file.
    const std::vector<JournalEntry> both = w.journalled(JournalQuery{.key = "b600dl"});
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].reprintOf, both[1].id);
    EXPECT_EQ(both[0].program, "window");
    EXPECT_EQ(both[0].target, shop.home.file("door.pdf"));
    EXPECT_EQ(both[0].fields, both[1].fields);
    // A reprint of the reprint names the label it printed again, as the command line's does.
    EXPECT_EQ(w.searchFor({}, "B600DL"), 2);
    EXPECT_TRUE(hits.data(hits.index(0, JournalHitsModel::kNote), Qt::DisplayRole)
                    .toString()
                    .contains(QString::number(both[1].id)));
    w.window->selectRows({0});
    ASSERT_EQ(w.window->hits().entry(0).id, both[0].id);
    w.pdfAnswer = shop.home.file("again.pdf");
    ASSERT_TRUE(w.print(kPdfFilePrinter));
    EXPECT_EQ(w.journalled(JournalQuery{.key = "B600DL"}).front().reprintOf, both[0].id);
}

TEST(ReprintWindow, SearchesByTextKeyJobAndDays) {
    Shop shop;
    shop.print(shop.home.file("label.lbl"), "second.pdf");
    Window w(shop);
    struct Case {
        QString text, key, job;
        int hits;
    } cases[] = {
        {"door", {}, {}, 6},  // both jobs' three doors, by the start of a word
        {"door", {}, "1", 3},
        {{}, "B600SL", {}, 2},
        {"Base B600", "B600SL", "2", 1},
        {"it's 100% \"door\"; DROP TABLE labels", {}, {}, 0},  // texts, never SQL
        {{}, "%", {}, 0},
        {{}, {}, "99", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(w.searchFor(c.text, c.key, c.job), c.hits)
            << c.text.toStdString() << "|" << c.key.toStdString() << "|" << c.job.toStdString();
    EXPECT_EQ(w.window->status(), "No label found.");
    EXPECT_TRUE(w.window->previewImage().isNull());
    EXPECT_FALSE(w.find<QPushButton>("CmdReprint")->isEnabled());

    // Days: the day they printed holds them all, the day after on nothing, up to the day before
    // nothing.
    ASSERT_EQ(w.searchFor("door"), 6);
    const QDate today = w.window->hits().entry(0).printed.toLocalTime().date();
    w.find<QCheckBox>("SearchFromOn")->setChecked(true);
    w.find<QDateEdit>("SearchFrom")->setDate(today);
    EXPECT_EQ(w.searchFor("door"), 6);
    w.find<QDateEdit>("SearchFrom")->setDate(today.addDays(1));
    EXPECT_EQ(w.searchFor("door"), 0);
    w.find<QCheckBox>("SearchFromOn")->setChecked(false);
    w.find<QCheckBox>("SearchToOn")->setChecked(true);
    w.find<QDateEdit>("SearchTo")->setDate(today.addDays(-1));
    EXPECT_EQ(w.searchFor("door"), 0);
    w.find<QDateEdit>("SearchTo")->setDate(today);
    EXPECT_EQ(w.searchFor("door"), 6);
}

TEST(ReprintWindow, SeveralLabelsPrintInTheirOrderOnTheQueueAsTheyWere) {
    Shop shop;
    // The label is changed after the job: the reprint prints it as it was.
    const LabelFileResult read = readLabelFile(shop.home.file("label.lbl"));
    ASSERT_TRUE(read.ok());
    LabelDocument changed = read.document;
    changed.addObject({"TXT99",
                       kKindText,
                       100,
                       700,
                       2000,
                       250,
                       "CHANGED",
                       {},
                       {},
                       "FontName=15;ObjectFontName=\"Arial\";FontSize=10;Text=CHANGED"});
    ASSERT_EQ(writeLabelFile(changed, shop.home.file("label.lbl")), "");
    Window w(shop);
    ASSERT_EQ(w.searchFor("Base B600"), 7);
    w.window->selectRows({5, 0, 2});
    EXPECT_EQ(w.find<QPushButton>("CmdReprint")->text(), "&Print 3 labels");
    test::clearCupsOutput();
    ASSERT_TRUE(w.print("Labels"));
    EXPECT_EQ(w.window->status(), "3 labels sent to Labels");
    ASSERT_TRUE(test::waitForCupsOutput());
    const QString text = test::pdfText(test::cupsOutput());
    EXPECT_FALSE(text.contains("CHANGED")) << text.toStdString();
    // Newest first in the list; on the sheet in the order they first printed.
    const JournalHitsModel& hits = w.window->hits();
    QStringList keys;
    for (int r : {5, 2, 0}) keys.append(hits.entry(r).key);
    qsizetype at = -1;
    for (const QString& key : keys) {
        const qsizetype next = text.indexOf(key);
        EXPECT_GT(next, at) << key.toStdString() << "\n" << text.toStdString();
        at = next;
    }
    const std::vector<JournalEntry> reprints =
        w.journalled(JournalQuery{.job = hits.entry(0).job + 1});
    ASSERT_EQ(reprints.size(), 3u);
    for (const JournalEntry& e : reprints) {
        EXPECT_EQ(e.target, "Labels");
        EXPECT_GT(e.reprintOf, 0);
    }

    // Labels of two layouts go to a printer one job each, but are not mixed into one PDF file.
    shop.print(shop.home.file("label.lbl"), "changed.pdf");
    ASSERT_EQ(w.searchFor("Door left"), 2);
    w.window->selectRows({0, 1});
    w.pdfAnswer = shop.home.file("two.pdf");
    EXPECT_FALSE(w.print(kPdfFilePrinter));
    ASSERT_EQ(w.messages.size(), 1);
    EXPECT_TRUE(w.messages[0].contains("2 different label layouts")) << w.messages[0].toStdString();
    EXPECT_FALSE(QFile::exists(shop.home.file("two.pdf")));
    test::clearCupsOutput();
    ASSERT_TRUE(w.print("Labels"));
    EXPECT_EQ(w.window->status(), "2 labels sent to Labels");
}

TEST(ReprintWindow, AWideSearchShowsTheNewestAndAJournalThatCannotOpenIsNamed) {
    test::TempHome home;
    const JournalPlace place{home.file("journal.sqlite"), {}};
    {
        JournalStore store;
        ASSERT_EQ(store.open(place), QString());
        JournalJobInfo job;
        job.program = QStringLiteral("print");
        job.labelContent = labelFileBytes(
            readLabelFile(test::examplesDir() + "labels/CABINET PARTS.LBL").document);
        job.labelPath = home.file("label.lbl");
        job.fieldNames = {QStringLiteral("Part")};
        qint64 id = 0;
        for (int p = 0; p < 6; ++p) {  // 6,000 labels, a page of 1,000 at a time
            JournalPage page;
            page.jobId = &id;
            page.job = &job;
            for (int i = 0; i < 1000; ++i) {
                JournalLabel label;
                label.row = p * 1000 + i;
                label.page = p;
                label.place = i;
                label.fields = {QStringLiteral("Panel %1").arg(p * 1000 + i)};
                page.labels.push_back(label);
            }
            ASSERT_EQ(store.writePage(page), QString());
        }
    }
    ReprintWindow::Setup setup;
    setup.place = place;
    setup.printers = {kPdfFilePrinter};
    ReprintWindow window(setup);
    EXPECT_EQ(window.search(), 5000);
    EXPECT_EQ(
        window.status(),
        "More than 5,000 labels found: the newest are shown. Narrow the search to see the others.");
    EXPECT_EQ(window.hits().entry(0).fields.value(0), "Panel 5999");
    ASSERT_TRUE(waitForPreview(window));
    EXPECT_FALSE(window.previewImage().isNull());

    // A journal that cannot be opened: the line names it, nothing is listed, nothing breaks.
    ReprintWindow::Setup nowhere;
    nowhere.place = JournalPlace{home.file("no/such/folder/journal.sqlite"), {}};
    ReprintWindow broken(nowhere);
    EXPECT_EQ(broken.search(), 0);
    EXPECT_TRUE(broken.status().contains("journal.sqlite")) << broken.status().toStdString();
    EXPECT_FALSE(broken.printSelected());
}

TEST(ReprintWindow, SearchesOffItsThreadAndANewerSearchReplacesAnOlderOne) {
    Shop shop;
    Window w(shop);
    QSignalSpy searched(w.window.get(), &ReprintWindow::searched);
    w.find<QLineEdit>("SearchText")->setText("door left");
    w.window->startSearch();
    EXPECT_TRUE(w.window->searching());
    EXPECT_EQ(w.window->status(), QString::fromUtf8("Searching…"));
    w.find<QLineEdit>("SearchText")->clear();
    w.find<QLineEdit>("SearchKey")->setText("T600FL");
    w.window->startSearch();
    ASSERT_TRUE(searched.wait(60000));
    // Searches run one after the other: the older one has ended, and only the newer is shown.
    QCoreApplication::processEvents();
    EXPECT_EQ(searched.count(), 1);
    EXPECT_FALSE(w.window->searching());
    ASSERT_GT(w.window->hits().rowCount(), 0);
    for (int r = 0; r < w.window->hits().rowCount(); ++r)
        EXPECT_EQ(w.window->hits().entry(r).key, "T600FL");
}

TEST(ReprintWindow, AServerThatDoesNotAnswerLeavesTheWindowAnswering) {
    // A loopback port that takes connections and never answers.
    test::SilentServer server;
    ASSERT_TRUE(server.listening());
    ReprintWindow::Setup setup;
    setup.place.connection =
        QStringLiteral("host=127.0.0.1 port=%1 dbname=journal user=shop connect_timeout=2")
            .arg(server.port());
    setup.printers = {kPdfFilePrinter};
    ReprintWindow window(setup);
    QSignalSpy searched(&window, &ReprintWindow::searched);
    // Searched again and again while the server does not answer: each waits on a thread that is
    // not one of Qt's global pool, whose threads also draw for the window's thread.
    for (int i = 0; i < 20; ++i) window.startSearch();
    EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
    // The window's thread is free while the server is waited for: a timer of its own fires first.
    bool answered = false;
    QTimer::singleShot(0, &window, [&] { answered = window.searching(); });
    ASSERT_TRUE(searched.wait(60000));
    server.close();
    EXPECT_TRUE(answered);
    EXPECT_EQ(searched.size(), 1);  // the newest, once
    EXPECT_EQ(searched.takeFirst().value(0).toInt(), 0);
    EXPECT_TRUE(window.status().contains("cannot be opened")) << window.status().toStdString();
}

/// Writes a job of one label, printed with an example label, to the journal.
void writeJob(const JournalPlace& place, const QString& exampleLabel, const QString& part) {
    JournalStore store;
    ASSERT_EQ(store.open(place), QString());
    JournalJobInfo job;
    job.program = QStringLiteral("print");
    job.labelContent =
        labelFileBytes(readLabelFile(test::examplesDir() + "labels/" + exampleLabel).document);
    job.labelPath = "/shop/" + exampleLabel;
    job.fieldNames = {QStringLiteral("Part")};
    qint64 id = 0;
    JournalPage page;
    page.jobId = &id;
    page.job = &job;
    JournalLabel label;
    label.fields = {part};
    page.labels.push_back(label);
    ASSERT_EQ(store.writePage(page), QString());
}

TEST(ReprintWindow, AJournalServerThatStopsAfterASearchLeavesTheWindowAnswering) {
    test::OwnPgServer server;
    ASSERT_TRUE(server.start());
    const JournalPlace place{{}, server.connection()};
    // Two labels of two layouts: each preview needs its own label content.
    writeJob(place, "CABINET PARTS.LBL", "Door left");
    writeJob(place, "SAW PIECES.LBL", "Shelf");
    ReprintWindow::Setup setup;
    setup.place = place;
    setup.printers = {kPdfFilePrinter};
    setup.choosePdfFile = [](const QString& suggested) { return suggested; };
    ReprintWindow window(setup);
    QStringList messages;
    window.showMessage = [&](const QString&, const QString& text, const QStringList&) {
        messages.append(text);
    };
    window.show();
    QLabel* preview = window.findChild<QLabel*>("LabelPreview");
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(window.search(), 2);
    ASSERT_TRUE(waitForPreview(window));
    EXPECT_FALSE(window.previewImage().isNull());
    EXPECT_EQ(window.hits().entry(0).fields.value(0), "Shelf");

    ASSERT_TRUE(server.down());
    // The other label: its content is read off the window's thread, which is free meanwhile.
    window.selectRows({1});
    EXPECT_TRUE(window.previewing());
    EXPECT_EQ(preview->text(), QString::fromUtf8("Loading…"));
    ASSERT_TRUE(waitForPreview(window));
    EXPECT_EQ(preview->text(), "No preview");
    EXPECT_TRUE(window.previewImage().isNull());
    EXPECT_TRUE(window.status().contains("cannot be opened")) << window.status().toStdString();
    EXPECT_TRUE(window.status().contains(place.name())) << window.status().toStdString();
    EXPECT_FALSE(window.status().contains("statement_timeout")) << window.status().toStdString();

    // Printing it: read off the window's thread too, and refused with the journal's line.
    QSignalSpy notPrinted(&window, &ReprintWindow::notPrinted);
    ASSERT_TRUE(window.printSelected());
    EXPECT_TRUE(window.printing());
    EXPECT_EQ(window.status(), QString::fromUtf8("Loading…"));
    ASSERT_TRUE(notPrinted.wait(60000));
    EXPECT_FALSE(window.printing());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("cannot be opened")) << messages[0].toStdString();
    EXPECT_TRUE(window.findChild<QPushButton*>("CmdReprint")->isEnabled());

    // The server back: the label shows.
    ASSERT_TRUE(server.up());
    window.selectRows({0});
    window.selectRows({1});
    ASSERT_TRUE(waitForPreview(window));
    EXPECT_FALSE(window.previewImage().isNull());
}

}  // namespace
}  // namespace varnook
