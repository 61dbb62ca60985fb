// Pages printed from the print preview are journalled when they go out, as often as they go.
#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>

#include "TestSupport.h"
#include "journal/JournalStore.h"
#include "journal/PrintJournal.h"
#include "partdata/PartListLoader.h"
#include "printing/PrintTarget.h"
#include "printing/ui/PreviewWindow.h"
#include "shell/AppState.h"

namespace varnook {
namespace {

TEST(PreviewJournal, EveryPagePrintedFromThePreviewIsRecorded) {
    test::TempHome home;
    QFile label(test::examplesDir() + "labels/CABINET PARTS.LBL");
    ASSERT_TRUE(label.open(QIODevice::ReadOnly));
    home.write("label.lbl", label.readAll());
    AppState app(home.path());
    app.startUp();
    ASSERT_TRUE(app.openLabel(home.file("label.lbl")));
    ASSERT_TRUE(app.importPartList(
        loadPartList(test::examplesDir() + "parts/kitchen.csv", app.dataTypeCode()),
        test::examplesDir() + "parts/kitchen.csv"));
    PrintJournal journal(JournalPlace{home.file("journal.sqlite"), {}});

    PreviewWindow preview(app.settings());
    preview.setJournal(&journal, app.labelPath());
    preview.setQuestionHandler([](const QString&, const QString&) { return true; });
    preview.setMessageHandler([](const UserMessage&) {});
    QString pdf = home.file("all.pdf");
    preview.setPdfFileChooser([&pdf] { return pdf; });
    QSignalSpy done(&preview, &PreviewWindow::jobFinished);
    preview.startJob(app.printJobInput(), kPdfFilePrinter);
    ASSERT_TRUE(done.wait(20000));
    ASSERT_TRUE(journal.flush());
    EXPECT_FALSE(QFile::exists(home.file("journal.sqlite")));  // looked at, not printed

    preview.findChild<QPushButton*>("CmdPrint")->click();
    pdf = home.file("page2.pdf");
    preview.showPage(2);
    preview.findChild<QPushButton*>("CmdPrintCur")->click();
    ASSERT_TRUE(journal.flush());

    JournalStore store;
    ASSERT_EQ(store.open(JournalPlace{home.file("journal.sqlite"), {}}), QString());
    std::vector<JournalEntry> all;
    ASSERT_EQ(store.search(JournalQuery{.limit = 0, .oldestFirst = true}, all), QString());
    ASSERT_EQ(all.size(), 22u + 2u);
    EXPECT_EQ(all[0].program, QStringLiteral("window"));
    EXPECT_EQ(all[0].target, home.file("all.pdf"));
    EXPECT_EQ(all[0].fields.value(0), QStringLiteral("Door left"));
    EXPECT_EQ(all[0].labelPath, home.file("label.lbl"));
    EXPECT_EQ(all[0].dataName, QStringLiteral("kitchen.csv"));
    EXPECT_EQ(all[22].target, home.file("page2.pdf"));
    EXPECT_EQ(all[22].page, 2);
    EXPECT_EQ(all[22].fields, all[20].fields);
    EXPECT_NE(all[22].job, all[20].job);
}

}  // namespace
}  // namespace varnook
