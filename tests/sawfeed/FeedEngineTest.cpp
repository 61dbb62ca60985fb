// The saw feed without ports: records from bytes, label-printer jobs, data methods, keys.
#include <gtest/gtest.h>

#include "sawfeed/FeedEngine.h"

namespace varnook {
namespace {

TEST(FeedEngine, StrayJobStartLosesNoLaterRecord) {
    // One "^XA" without "^XZ" before 1,000 ordinary records: every record prints, the job is named.
    QByteArray bytes = "^XA^FO50,50^FDP-17^FS\r\n";
    // These records come to under 17 KB, well below the 64 KB at which an unended record is
    // dropped, so the size limit cannot be what frees them from the open job.
    for (int i = 1; i <= 1000; ++i)
        bytes += "Q" + QByteArray::number(i) + ",CAB,PRG" + QByteArray::number(i) + "\r\n";
    FeedEngine e;
    e.setMethod({2, 1, 1, 3, 0});
    e.receive(bytes, 0);
    // Jobs are counted only after this call, so the test fixes what survives by the end of the
    // feed, not the moment at which the stray job is given up.
    e.finish();
    QStringList keys;
    while (e.hasJob()) keys.append(e.takeJob().key);
    ASSERT_EQ(keys.size(), 1000);
    EXPECT_EQ(keys.front(), "Q1");
    EXPECT_EQ(keys.back(), "Q1000");
    EXPECT_EQ(e.takeErrors(),
              QStringList{"Label-printer job \"^XA^FO50,50^FDP-17^FS\" without \"^XZ\" dropped"});
}

// Fields count from 1; a number past the end takes the last field (5 of "a,b,c" gives "C") and 0
// takes the whole record. The key is trimmed and upper-cased, then cut after "@" and before "#":
// "XY@P123#7" becomes "P123#7", then "P123". A mark that opens the text cuts nothing, so "A@#B"
// gives "#B".
TEST(FeedEngine, IndexKeys) {
    const struct {
        const char* record;
        int field;
        const char* key;
    } cases[] = {
        {"A1,B1", 1, "A1"},    {"a1,b1", 2, "B1"},    {"x, XY@P123#7 ,z", 2, "P123"},
        {"@P123", 1, "@P123"}, {"#7", 1, "#7"},       {"A@#B", 1, "#B"},
        {"a,b,c", 5, "C"},     {"a,b,c", 0, "A,B,C"}, {"a, ,c", 2, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FeedEngine::indexKey(c.record, c.field), QString(c.key)) << c.record;
}

TEST(FeedEngine, CompleteRecordsMakeOnePageEach) {
    FeedEngine e;
    // Two records fill a page, so three make one job and leave R3 pending until R4 completes its
    // page.
    e.setMethod({1, 0, 2, 3, 0});
    e.receive("R1,a,b\nR2,a,b\nR3,a,b\n", 0);
    ASSERT_EQ(e.waitingJobs(), 1u);
    EXPECT_EQ(e.pending(), QStringList{"R3,a,b"});
    // While that job waits (runs), more records arrive and queue in order.
    e.receive("R4,a,b\nR5,a,b\nR6,a,b\nabc\nR7\n", 100);
    ASSERT_EQ(e.waitingJobs(), 3u);
    // Declarators initialise from left to right, so a, b and c are the jobs in queue order.
    const FeedJob a = e.takeJob(), b = e.takeJob(), c = e.takeJob();
    EXPECT_EQ(a.records, (QStringList{"R1,a,b", "R2,a,b"}));
    EXPECT_EQ(a.lastIn, "R2,a,b");
    EXPECT_EQ(b.records, (QStringList{"R3,a,b", "R4,a,b"}));
    EXPECT_EQ(c.records, (QStringList{"R5,a,b", "R6,a,b"}));
    EXPECT_TRUE(e.pending().isEmpty());  // "abc" and "R7": 3 characters or fewer
    e.receive("LAST,1", 200);
    e.finish();  // the tail alone, then the unfinished page
    ASSERT_EQ(e.waitingJobs(), 1u);
    EXPECT_EQ(e.takeJob().records, QStringList{"LAST,1"});
}

TEST(FeedEngine, PrintTakesOnlyThePendingRecordsItPrinted) {
    FeedEngine e;
    // A page of 10 is never filled here, which keeps the records pending instead of turning them
    // into a job.
    e.setMethod({1, 0, 10, 3, 0});
    e.receive("R1,a\nR2,a\n", 0);
    // The count is taken before R3 arrives; dropping by the later size would lose a record that
    // was never printed.
    const qsizetype printed = e.pending().size();
    e.receive("R3,a\n", 10);  // arrives while Print runs
    e.dropPendingFront(printed);
    EXPECT_EQ(e.pending(), QStringList{"R3,a"});
    // Only one record is left, so a count beyond the end just empties the list.
    e.dropPendingFront(5);
    EXPECT_TRUE(e.pending().isEmpty());
}

TEST(FeedEngine, SingleRecordBurstIsAccepted) {
    FeedEngine e;
    e.setMethod({1, 0, 1, 3, 0});
    // Four characters is the shortest record that passes the limit of 3, and the "\r" is not part
    // of it.
    e.receive("ABCD\r\n", 0);
    ASSERT_EQ(e.waitingJobs(), 1u);
    EXPECT_EQ(e.takeJob().records, QStringList{"ABCD"});
}

TEST(FeedEngine, KeyedMethodsQueueEveryKeyInOrder) {
    for (int method : {2, 3}) {
        FeedEngine e;
        // The page size of 20 holds nothing back: with a key method each record is a job at once.
        e.setMethod({method, 1, 20, 3, 0});
        e.receive("a1,B1\r\nxy@p2#9,Q\r\n", 0);
        ASSERT_EQ(e.waitingJobs(), 2u);
        const FeedJob a = e.takeJob();
        EXPECT_EQ(a.kind, FeedJob::Kind::Key);
        EXPECT_EQ(a.key, "A1");
        // For a key job this is the key, not the whole record as it is for a page.
        EXPECT_EQ(a.lastIn, "A1");
        EXPECT_EQ(e.takeJob().key, "P2");
    }
}

TEST(FeedEngine, OtherMethodsDropRecords) {
    for (int method : {0, 4, -1}) {
        FeedEngine e;
        e.setMethod({method, 1, 1, 3, 0});
        e.receive("R1,a,b\n", 0);
        // Even the final flush must not turn a record of an unknown method into a page.
        e.finish();
        EXPECT_FALSE(e.hasJob()) << method;
    }
}

TEST(FeedEngine, LabelPrinterJobsBecomeRecordsAndOffcutsGoRaw) {
    FeedEngine e;
    e.setMethod({1, 0, 1, 3, 0});
    QStringList sent;
    // The sender gets the job's raw text, "^XA" to "^XZ"; an empty return means sent, other text
    // becomes the error line.
    e.setOffcutSender([&](const QString& job) {
        sent.append(job);
        return QString();
    });
    e.receive(
        "^XA^FO50,50^FDP-17^FS\r\n^FO50,90^FD600 x 400^FS^XZ\r\nPLAIN,1\r\n"
        "^XA^FDoffcut 12^FS^XZ\r\n^XA^FO1,1^XZ\r\n",
        0);
    ASSERT_EQ(e.waitingJobs(), 2u);
    // Each "^FD" field adds its text and a comma, hence the trailing one, and the line break
    // inside the job does not split it.
    EXPECT_EQ(e.takeJob().records, QStringList{"P-17,600 x 400,"});
    EXPECT_EQ(e.takeJob().records, QStringList{"PLAIN,1"});
    EXPECT_EQ(sent, QStringList{"^XA^FDoffcut 12^FS^XZ"});
    EXPECT_EQ(e.takeErrors(), QStringList{"Label-printer job \"^XA^FO1,1^XZ\" dropped: it holds no "
                                          "field data (\"^FD\" to \"^FS\")"});

    e.setOffcutSender(
        [](const QString&) { return QStringLiteral("Offcut label not sent: /dev/x: gone"); });
    // No line end and no finish() are needed, since "^XZ" closes the job. The word is matched in
    // either case, as "offcut" above shows.
    e.receive("^XA^FDOFFCUT^FS^XZ", 10);
    EXPECT_FALSE(e.hasJob());
    // The earlier takeErrors() emptied the list, so only this failure is in it.
    EXPECT_EQ(e.takeErrors(),
              QStringList{"Offcut label not sent: /dev/x: gone (label \"OFFCUT,\")"});
}

TEST(FeedEngine, EveryDroppedRecordIsNamed) {
    const struct {
        const char* name;
        FeedMethod method;
        QByteArray bytes;
        const char* error;  // the one error line
    } cases[] = {
        {"short record, method 1",
         {1, 0, 1, 3, 0},
         "abc\n",
         "Record \"abc\" dropped: 3 characters or fewer"},
        {"passed over, file feed",
         {2, 1, 1, 3, 10},
         "A1,B1\n",
         "Record \"A1,B1\" passed over: 10 characters or fewer"},
        {"no key",
         {2, 2, 1, 3, 0},
         "a, ,c\n",
         "Record \"a, ,c\" dropped: its field 2 holds no key"},
        {"no data method",
         {4, 1, 1, 3, 0},
         "R1,a,b\n",
         "Record \"R1,a,b\" dropped: the data method is 4, not 1, 2 or 3"},
        {"job without field data",
         {1, 0, 1, 3, 0},
         "^XA^FO1,1^XZ\n",
         "Label-printer job \"^XA^FO1,1^XZ\" dropped: it holds no field data (\"^FD\" to \"^FS\")"},
        {"offcut without a port",
         {1, 0, 1, 3, 0},
         "^XA^FDOFFCUT 12^FS^XZ",
         "Offcut label not sent: no label printer port (label \"OFFCUT 12,\")"},
        {"overlong record",
         {1, 0, 1, 3, 0},
         "LONG," + QByteArray(70 * 1024, 'x') + "\n",
         "Record \"LONG,xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" over 64 KB "
         "without a record end dropped"},
    };
    for (const auto& c : cases) {
        FeedEngine e;
        e.setMethod(c.method);
        e.receive(c.bytes, 0);
        e.finish();
        EXPECT_FALSE(e.hasJob()) << c.name;
        // Comparing the whole list also proves that nothing is reported twice, such as the rest of
        // the overlong record after its first 64 KB.
        EXPECT_EQ(e.takeErrors(), QStringList{c.error}) << c.name;
    }
}

TEST(FeedEngine, FileFeedPassesOverShortLines) {
    FeedEngine e;
    // The limit of 10 measures the record, not its key: "LONGER1234,X" has 12 characters and
    // passes, though its key has just 10.
    e.setMethod({2, 1, 1, 3, 10});
    e.receive("A1,B1\nLONGER1234,X\n", 0);
    ASSERT_EQ(e.waitingJobs(), 1u);
    EXPECT_EQ(e.takeJob().key, "LONGER1234");
}

}  // namespace
}  // namespace varnook
