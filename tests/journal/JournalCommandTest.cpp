// `varnook journal` and `varnook reprint` as a user runs them: the built program, real files.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>

#include "TestSupport.h"
#include "journal/JournalStore.h"

namespace varnook {
namespace {

using CommandRun = test::VarnookRun;

CommandRun varnook(const QStringList& args) {
    return test::runVarnook(args);
}

/// A home where the kitchen list printed once to a PDF.
struct PrintedShop {
    test::TempHome home;
    // The ASSERT macros return from the function and do not compile in a constructor, so a failed
    // print is recorded with EXPECT and the test body still runs.
    PrintedShop() {
        test::writeKitchenShop(home);
        const CommandRun r =
            varnook(test::printArguments(home, {"--pdf", home.file("kitchen.pdf")}));
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    QStringList args(const QString& command, const QStringList& more) const {
        return QStringList{command, "--home", home.path()} + more;
    }
    // Reads the journal through JournalStore rather than the command, so the tests check what was
    // stored and not how it is shown. Oldest first puts the first label of the first print at
    // front() and the newest row at back(). The limit of 0 does not cut the list: the tests count
    // up to 46 rows. Each call returns a fresh snapshot, so call it again after every command.
    std::vector<JournalEntry> entries() const {
        JournalStore store;
        std::vector<JournalEntry> all;
        EXPECT_EQ(store.open(JournalPlace{home.file("journal.sqlite"), {}}), QString());
        EXPECT_EQ(store.search(JournalQuery{.limit = 0, .oldestFirst = true}, all), QString());
        return all;
    }
};

TEST(JournalCommand, ListsEveryLabelPrintedAsCsv) {
    PrintedShop shop;
    const CommandRun all = varnook(shop.args("journal", {"--csv"}));
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    const QStringList lines = all.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 23);  // the header and 22 labels
    // The header is compared whole, so a column that is added, renamed or moved fails here.
    EXPECT_EQ(lines[0],
              "id,printed,login,station,program,target,label,data,job,page,place,copies,key,verify,"
              "reprint_of,status,fields");
    EXPECT_TRUE(lines[1].startsWith("1,")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(",print,")) << lines[1].toStdString();
    // The fields are the last column, joined with " | ". The leading comma pins the start of the
    // column, so quotes around it would fail too.
    EXPECT_TRUE(lines[1].endsWith(
        ",Door left | Base B600 | B600DL | 715 | 596 | 19 | White melamine | L1 W1"))
        << lines[1].toStdString();
    // Narrowed: a text, a key, a time.
    struct Case {
        QStringList options;
        int lines;  // without the header
    };
    // The lower-case texts and key match labels stored with capitals, so case does not count.
    // "50%'" holds an SQL wildcard and a quote: it must find nothing and still exit with 0, not
    // match everything or break the query. The --since rows give a bare day and a day with
    // minutes, on both sides of the print: an hour back keeps all 22 labels, an hour ahead keeps
    // none.
    const std::vector<Case> cases{
        {{"--search", "door left"}, 1},
        {{"--search", "door"}, 3},
        {{"--search", "50%'"}, 0},
        {{"--key", "b600dl"}, 1},
        {{"--since", "2000-01-01"}, 22},
        {{"--since", QDateTime::currentDateTime().addDays(1).toString("yyyy-MM-dd")}, 0},
        {{"--since", QDateTime::currentDateTime().addSecs(-3600).toString("yyyy-MM-dd HH:mm")}, 22},
        {{"--since", QDateTime::currentDateTime().addSecs(3600).toString("yyyy-MM-dd HH:mm")}, 0},
    };
    for (const Case& c : cases) {
        const CommandRun r = varnook(shop.args("journal", QStringList{"--csv"} + c.options));
        EXPECT_EQ(r.exitCode, 0) << c.options.join(' ').toStdString();
        // One line is the header, which prints even when nothing matches: "door" gives 4 - 1 = 3,
        // and a search without a match 1 - 1 = 0.
        EXPECT_EQ(r.out.split('\n', Qt::SkipEmptyParts).size() - 1, c.lines)
            << c.options.join(' ').toStdString() << r.out.toStdString();
    }
    const CommandRun plain = varnook(shop.args("journal", {"--search", "Door left"}));
    // Without --csv there is no header, so the single match is the single line.
    EXPECT_EQ(plain.out.count('\n'), 1);
    EXPECT_TRUE(plain.out.contains("key B600DL")) << plain.out.toStdString();
    EXPECT_EQ(varnook(shop.args("journal", {"--since", "yesterday"})).exitCode, 2);
    // An empty home lists nothing and makes no journal.
    test::TempHome empty;
    const CommandRun none = varnook({"journal", "--home", empty.path(), "--csv"});
    EXPECT_EQ(none.exitCode, 0);
    // The one line is the CSV header.
    EXPECT_EQ(none.out.count('\n'), 1);
    EXPECT_FALSE(QFile::exists(empty.file("journal.sqlite")));
}

TEST(ReprintCommand, PrintsTheLabelAsItWasAndJournalsTheReprint) {
    PrintedShop shop;
    // The label and the list change after the print: the reprint is the label as it printed.
    shop.home.write("label.lbl", shop.home.read("label.lbl").replace("Program", "Changed"));
    shop.home.write("parts.csv", "nothing\n");
    const CommandRun r =
        varnook(shop.args("reprint", {"--key", "b600dl", "--pdf", shop.home.file("again.pdf")}));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString text = test::pdfText(shop.home.file("again.pdf"));
    EXPECT_TRUE(text.contains("Door left")) << text.toStdString();
    EXPECT_TRUE(text.contains("Program")) << text.toStdString();
    EXPECT_FALSE(text.contains("Changed")) << text.toStdString();
    EXPECT_FALSE(text.contains("Door right")) << text.toStdString();
    std::vector<JournalEntry> all = shop.entries();
    // The 22 labels of the first print and the one reprint; a reprint adds a row and leaves the
    // old ones in place.
    ASSERT_EQ(all.size(), 23u);
    EXPECT_EQ(all.back().program, QStringLiteral("reprint"));
    // reprintOf holds the id of the row that was printed again; B600DL was the first label, so its
    // id is 1.
    EXPECT_EQ(all.back().reprintOf, 1);
    EXPECT_EQ(all.back().fields, all.front().fields);
    EXPECT_EQ(all.back().labelFile, all.front().labelFile);

    // The last label of a key is the reprint now; a reprint of it names the original it showed.
    ASSERT_EQ(
        varnook(shop.args("reprint", {"--key", "B600DL", "--pdf", shop.home.file("third.pdf")}))
            .exitCode,
        0);
    all = shop.entries();
    // The key now finds its newest row, the first reprint with id 22 + 1 = 23, and reprintOf
    // points at that row rather than following it back to 1.
    EXPECT_EQ(all.back().reprintOf, 23);
    // A whole job, and one label by its id.
    ASSERT_EQ(
        varnook(shop.args("reprint", {"--job", "1", "--pdf", shop.home.file("job.pdf")})).exitCode,
        0);
    // Before this there were 22 printed labels and 2 reprints. Job 1 adds 22, not 24, so reprints
    // do not join the job of the label they repeat.
    EXPECT_EQ(shop.entries().size(), 24u + 22u);
    ASSERT_EQ(
        varnook(shop.args("reprint", {"--id", "15", "--pdf", shop.home.file("one.pdf")})).exitCode,
        0);
    EXPECT_TRUE(test::pdfText(shop.home.file("one.pdf")).contains("Wall W400"));
}

TEST(ReprintCommand, DrawsThePartFromTheProgramsOfTheCncFolderItIsGiven) {
    test::TempHome home;
    QFile label(test::examplesDir() + "labels/DOOR DRAWING.LBL");
    QFile parts(test::examplesDir() + "parts/kitchen.csv");
    ASSERT_TRUE(label.open(QIODevice::ReadOnly) && parts.open(QIODevice::ReadOnly));
    home.write("door.lbl", label.readAll());
    home.write("parts.csv", parts.readAll());
    const QString cnc = test::examplesDir() + "cnc";
    const CommandRun printed =
        varnook({"print", "--home", home.path(), "--label", home.file("door.lbl"), "--data",
                 home.file("parts.csv"), "--cnc-folder", cnc, "--pdf", home.file("doors.pdf")});
    ASSERT_EQ(printed.exitCode, 0) << printed.err.toStdString();
    // The baseline: with the folder given, the print finds the program. If it failed here too, the
    // two reprints below could not show that the folder makes the difference.
    ASSERT_FALSE(printed.err.contains("B600DL")) << printed.err.toStdString();
    // Without the folder the drawing's program is not found, and the line names it; the label
    // prints.
    const CommandRun without =
        varnook({"reprint", "--home", home.path(), "--key", "B600DL", "--pdf", home.file("a.pdf")});
    EXPECT_EQ(without.exitCode, 0) << without.err.toStdString();
    EXPECT_TRUE(without.err.contains("Not Found for: B600DL")) << without.err.toStdString();
    // Same home and key as the run before, with only the folder added. The folder given to the
    // print does not carry over to a reprint, so it has to be named again.
    const CommandRun with = varnook({"reprint", "--home", home.path(), "--key", "B600DL",
                                     "--cnc-folder", cnc, "--pdf", home.file("b.pdf")});
    EXPECT_EQ(with.exitCode, 0) << with.err.toStdString();
    EXPECT_FALSE(with.err.contains("Not Found")) << with.err.toStdString();
    EXPECT_TRUE(with.err.contains("1 label of door.lbl")) << with.err.toStdString();
}

TEST(JournalCommand, AServerThatTakesTheConnectionAndNeverAnswersIsDown) {
    // A loopback port that listens and never speaks: the system completes each connection.
    test::SilentServer server;
    ASSERT_TRUE(server.listening());
    test::TempHome home;
    // The Database entry sends the journal to a server instead of the file in the home. The port
    // is only known once the server listens, so it is filled in here.
    home.write(
        "QUORLB.INI",
        QStringLiteral("[Journal]\nDatabase=host=127.0.0.1 port=%1 dbname=journal user=shop\n")
            .arg(server.port())
            .toUtf8());
    const CommandRun run = varnook({"journal", "--home", home.path()});
    // Closed only after the run: with the port closed earlier the connection would be refused,
    // which is a different failure from silence.
    server.close();
    EXPECT_EQ(run.exitCode, 2)
        << run.err.toStdString();  // -1: it waited for the server until it was killed
    EXPECT_TRUE(run.err.contains("cannot be opened")) << run.err.toStdString();
}

TEST(JournalCommand, NoOutputAndNoWatchedFileIsThePrintJournal) {
    PrintedShop shop;
    const QString journal = shop.home.file("journal.sqlite");
    // The journal is offered in turn as the output of a print, as the output of a reprint and as
    // the file a feed watches.
    const CommandRun print =
        varnook({"print", "--home", shop.home.path(), "--label", shop.home.file("label.lbl"),
                 "--data", shop.home.file("parts.csv"), "--pdf", journal});
    EXPECT_NE(print.exitCode, 0) << print.err.toStdString();
    EXPECT_TRUE(print.err.contains("is the input file")) << print.err.toStdString();
    const CommandRun reprint = varnook(shop.args("reprint", {"--key", "B600DL", "--pdf", journal}));
    EXPECT_EQ(reprint.exitCode, 2) << reprint.err.toStdString();
    // FileScanPath names the journal as the file to watch. The output goes to a folder this time,
    // so the refusal comes from the watched file. Written after the first two commands, so they
    // run without these settings.
    shop.home.write("QUORLB.INI", "[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=" +
                                      journal.toUtf8() + "\n");
    const CommandRun feed = varnook({"feed", "--home", shop.home.path(), "--label",
                                     shop.home.file("label.lbl"), "--pdf-dir", shop.home.path()});
    EXPECT_EQ(feed.exitCode, 2) << feed.err.toStdString();
    EXPECT_TRUE(feed.err.contains("is the print journal")) << feed.err.toStdString();
    // Opening the store and counting 22 rows shows that the file is still a readable journal and
    // that none of the three commands added a label.
    EXPECT_EQ(shop.entries().size(), 22u);  // the journal is as it was
}

TEST(ReprintCommand, SaysWhatIsWrong) {
    PrintedShop shop;
    struct Case {
        QStringList options;
        int exitCode;
        const char* says;
    };
    // Exit code 2 stands for options that cannot be carried out, 1 for a well-formed request whose
    // label is not in the journal. The key with a quote and a percent sign must reach the lookup
    // as plain text and come back unchanged in the message.
    const std::vector<Case> cases{
        {{}, 2, "choose one of --id, --job and --key"},
        {{"--id", "1", "--key", "X"}, 2, "choose one of --id, --job and --key"},
        {{"--id", "x"}, 2, "--id takes a number"},
        {{"--id", "999", "--pdf", "x.pdf"}, 1, "holds no label of id 999"},
        {{"--key", "NO'SUCH%", "--pdf", "x.pdf"}, 1, "holds no label of key NO'SUCH%"},
        {{"--id", "1"}, 2, "went to the file"},  // a PDF's label has no printer to go back to
        {{"--id", "1", "--printer", "NoSuchQueue"}, 2, "is not installed"},
        {{"--id", "1", "--pdf", "a.pdf", "--printer", "Labels"},
         2,
         "choose one of --printer and --pdf"},
    };
    for (const Case& c : cases) {
        const CommandRun r = varnook(shop.args("reprint", c.options));
        EXPECT_EQ(r.exitCode, c.exitCode)
            << c.options.join(' ').toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says))
            << c.options.join(' ').toStdString() << ": " << r.err.toStdString();
    }
    // None of the refused commands may leave a row behind, so only the 22 labels of the first
    // print remain.
    EXPECT_EQ(shop.entries().size(), 22u);
}

}  // namespace
}  // namespace varnook
