// The saw feed without ports: records from bytes, label-printer jobs, data methods, keys.
#include <gtest/gtest.h>

#include "sawfeed/FeedEngine.h"
#include "sawfeed/LabelPrinterJob.h"
#include "sawfeed/RecordSplitter.h"

namespace varnook {
namespace {

// Turns records into plain strings so one comparison covers their number, order, text and kind.
// The JOB: prefix keeps a label job from passing for a plain record with the same text.
QStringList texts(const std::vector<SplitRecord>& records) {
    QStringList out;
    for (const SplitRecord& r : records) out.append((r.labelJob ? QStringLiteral("JOB:") : QString()) + r.text);
    return out;
}

struct SplitCase {
    const char* name;
    std::vector<QByteArray> chunks;  // arriving one after another, 100 ms apart
    QStringList expected;            // records complete right after the last chunk
};

TEST(RecordSplitter, CutsRecordsAsTheyArrive) {
    const std::vector<SplitCase> cases = {
        {"lf", {"A1,B1\n"}, {"A1,B1"}},
        {"cr", {"A1,B1\r"}, {"A1,B1"}},
        {"crlf, no empty record", {"A1,B1\r\nC2,D2\r\n"}, {"A1,B1", "C2,D2"}},
        {"split across reads", {"A1,", "B1", "\r", "\nC2,D2\n"}, {"A1,B1", "C2,D2"}},
        {"unterminated tail waits", {"A1,B1\nC2,"}, {"A1,B1"}},
        {"blank lines dropped", {"\n\n  \r\nX\n"}, {"X"}},
        {"job across line ends", {"^XA\n^FDP-17^FS\n^XZ"}, {"JOB:^XA\n^FDP-17^FS\n^XZ"}},
        {"text after ^XZ is a record", {"^XA^FDa^FS^XZREST,1\n"}, {"JOB:^XA^FDa^FS^XZ", "REST,1"}},
        {"plain records around a job", {"P1,2\n^XA^FDa^FS^XZ\nP3,4\n"}, {"P1,2", "JOB:^XA^FDa^FS^XZ", "P3,4"}},
        {"text before ^XA on its line", {"PRE,1^XA^FDa^FS^XZ\n"}, {"PRE,1", "JOB:^XA^FDa^FS^XZ"}},
        {"job split in the middle of ^XZ", {"^XA^FDa^FS^X", "Z\nN,1\n"}, {"JOB:^XA^FDa^FS^XZ", "N,1"}},
        {"lower case ^xa is text", {"^xa^fdA^fs^xz\n"}, {"^xa^fdA^fs^xz"}},
        {"utf-8", {"Tür,1\n"}, {QStringLiteral("T\u00fcr,1")}},
        {"windows-1252", {"T\xfcr,1\n"}, {QStringLiteral("T\u00fcr,1")}},
    };
    for (const SplitCase& c : cases) {
        RecordSplitter s;
        qint64 t = 0;
        // Time moves before the call, so the first chunk arrives at 100. With no poll() before
        // takeRecords(), an unfinished tail such as "C2," has to stay in the splitter.
        for (const QByteArray& chunk : c.chunks) s.append(chunk, t += 100);
        EXPECT_EQ(texts(s.takeRecords()), c.expected) << c.name;
    }
}

TEST(RecordSplitter, TailIsTakenAloneOnlyAfterFiveQuietSeconds) {
    RecordSplitter s;
    s.append("A1,B1\nC2,", 1000);
    EXPECT_EQ(texts(s.takeRecords()), QStringList{"A1,B1"});
    s.poll(5999);  // a pause inside a record does not split it
    EXPECT_TRUE(s.takeRecords().empty());
    // New bytes restart the quiet time. Counted from 5999, the poll at 10998 is 4999 ms later and
    // too early, while 10999 is exactly 5000 ms and releases the tail. Counted from 1000, the
    // earlier poll would already have cut it.
    s.append("D2", 5999);
    s.poll(10998);
    EXPECT_TRUE(s.takeRecords().empty());
    s.poll(10999);
    EXPECT_EQ(texts(s.takeRecords()), QStringList{"C2,D2"});
    EXPECT_FALSE(s.hasTail());
}

TEST(RecordSplitter, OverlongTailIsDroppedWithAnErrorAndTheBufferStaysBounded) {
    RecordSplitter s;
    const QByteArray chunk(4096, 'x');
    qint64 t = 0;
    for (int i = 0; i < 40; ++i) {  // 160 KB without an end
        s.append(chunk, t += 10);
        EXPECT_LE(s.tailSize(), RecordSplitter::kMaxTail);
    }
    // The "xxx" still belongs to the overlong record, so its line end only ends the skipping.
    // Splitting resumes with the bytes after it.
    s.append("xxx\nNEXT,1\n", t += 10);
    EXPECT_EQ(texts(s.takeRecords()), QStringList{"NEXT,1"});  // the rest of the long one is dropped too
    const QStringList errors = s.takeErrors();
    // One error stands for the whole overlong record, however many chunks of it were thrown away.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("64 KB"));

    RecordSplitter job;
    // An overlong job is skipped up to its ^XZ, not up to the line end before it. Stopping at that
    // line end would give "^XZAFTER,1" as the record.
    job.append("^XA" + QByteArray(70 * 1024, 'y') + "\n^XZAFTER,1\n", 1);
    EXPECT_EQ(texts(job.takeRecords()), QStringList{"AFTER,1"});
    EXPECT_EQ(job.takeErrors().size(), 1);
}

TEST(RecordSplitter, StreamWithoutPausesStillCuts) {
    RecordSplitter s;
    int got = 0;
    for (int i = 0; i < 1000; ++i) {
        s.append(QByteArray("REC") + QByteArray::number(i) + ",X\r\n", 0);  // the same instant
        got += int(s.takeRecords().size());
        // A chunk is 8 to 10 bytes, so even two of the shortest left in the buffer would make 16
        // and fail. Each record must leave during its own append, since time never advances here.
        EXPECT_LT(s.tailSize(), 16);
    }
    EXPECT_EQ(got, 1000);
}

TEST(LabelPrinterJob, FieldData) {
    // Each ^FD closed by a ^FS adds its data and a comma, even when the data is empty. A ^FD
    // without a ^FS after it adds nothing, and the commands are matched in upper case only.
    const struct {
        const char* job;
        const char* data;
    } cases[] = {
        {"^XA^FO50,50^FDP-17^FS^FO50,90^FD600 x 400^FS^XZ", "P-17,600 x 400,"},
        {"^XA^FD^FS^FDb^FS^XZ", ",b,"},
        {"^XA^FO1,1^XZ", ""},
        {"^XA^FDa^FS^FDno end^XZ", "a,"},
        {"^XA^fdlower^fs^XZ", ""},
        {"^XA^FDa^FDb^FS^XZ", "a^FDb,b,"},  // the search goes on inside the data
    };
    for (const auto& c : cases) EXPECT_EQ(labelJobFieldData(c.job), QString(c.data)) << c.job;
    // The word is found anywhere in the field data and in any case, but a space inside it breaks
    // the match.
    EXPECT_TRUE(isOffcutLabel("offcut 12,"));
    EXPECT_TRUE(isOffcutLabel("A,OffCut,"));
    EXPECT_FALSE(isOffcutLabel("OFF CUT,"));
    // The colon is dropped and the name put in upper case before it is compared. A name the offcut
    // output does not support gives an empty string.
    EXPECT_EQ(offcutPortName("LPT1:"), "LPT1");
    EXPECT_EQ(offcutPortName("com2:"), "COM2");
    EXPECT_EQ(offcutPortName("COM3:"), "");
    EXPECT_EQ(offcutPortName("usb://zebra"), "");
}

TEST(LabelPrinterJob, NestedFieldsStayBounded) {
    QString job = QStringLiteral("^XA");
    // Each ^FD opens a field that runs to the one ^FS at the end. Without a limit the fields would
    // add up to 3 x (19999 + 19998 + ... + 0), about 600 million characters.
    for (int i = 0; i < 20000; ++i) job += QStringLiteral("^FD");
    job += QStringLiteral("^FS^XZ");
    EXPECT_LE(labelJobFieldData(job).size(), 300 * 1024);
}

TEST(FeedEngine, IndexKeys) {
    // Fields count from 1. A number past the end takes the last field, and 0 takes the whole
    // record. The key is trimmed and put in upper case, and is cut out between @ and # only when
    // both are there with text between them; "A@#B" keeps what follows the @.
    const struct {
        const char* record;
        int field;
        const char* key;
    } cases[] = {
        {"A1,B1", 1, "A1"},
        {"a1,b1", 2, "B1"},
        {"x, XY@P123#7 ,z", 2, "P123"},
        {"@P123", 1, "@P123"},
        {"#7", 1, "#7"},
        {"A@#B", 1, "#B"},
        {"a,b,c", 5, "C"},
        {"a,b,c", 0, "A,B,C"},
        {"a, ,c", 2, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FeedEngine::indexKey(c.record, c.field), QString(c.key)) << c.record;
}

TEST(FeedEngine, CompleteRecordsMakeOnePageEach) {
    FeedEngine e;
    // After the method and the key field come the records per page, here 2, and the length a
    // record must exceed, here 3. R1 and R2 therefore fill a page and R3 stays pending.
    e.setMethod({1, 0, 2, 3, 0});
    e.receive("R1,a,b\nR2,a,b\nR3,a,b\n", 0);
    ASSERT_EQ(e.waitingJobs(), 1u);
    EXPECT_EQ(e.pending(), QStringList{"R3,a,b"});
    // While that job waits (runs), more records arrive and queue in order.
    e.receive("R4,a,b\nR5,a,b\nR6,a,b\nabc\nR7\n", 100);
    ASSERT_EQ(e.waitingJobs(), 3u);
    // The three calls run from left to right, so a, b and c are the jobs in queue order. R3, left
    // over from the first burst, must lead the second page.
    const FeedJob a = e.takeJob(), b = e.takeJob(), c = e.takeJob();
    EXPECT_EQ(a.records, (QStringList{"R1,a,b", "R2,a,b"}));
    EXPECT_EQ(a.lastIn, "R2,a,b");
    EXPECT_EQ(b.records, (QStringList{"R3,a,b", "R4,a,b"}));
    EXPECT_EQ(c.records, (QStringList{"R5,a,b", "R6,a,b"}));
    EXPECT_TRUE(e.pending().isEmpty());  // "abc" and "R7": 3 characters or fewer
    // Without a line end this is only a tail, so finish() has to turn it into a record before it
    // flushes the page. The other order would leave it pending.
    e.receive("LAST,1", 200);
    e.finish();  // the tail alone, then the unfinished page
    ASSERT_EQ(e.waitingJobs(), 1u);
    EXPECT_EQ(e.takeJob().records, QStringList{"LAST,1"});
}

TEST(FeedEngine, PrintTakesOnlyThePendingRecordsItPrinted) {
    FeedEngine e;
    e.setMethod({1, 0, 10, 3, 0});
    e.receive("R1,a\nR2,a\n", 0);
    // The count is taken before R3 arrives. Dropping by count from the front then removes R1 and
    // R2 and spares R3; the page size of 10 keeps a full page from taking them first.
    const qsizetype printed = e.pending().size();
    e.receive("R3,a\n", 10);  // arrives while Print runs
    e.dropPendingFront(printed);
    EXPECT_EQ(e.pending(), QStringList{"R3,a"});
    // A count larger than the list, 5 against one record, empties it.
    e.dropPendingFront(5);
    EXPECT_TRUE(e.pending().isEmpty());
}

TEST(FeedEngine, SingleRecordBurstIsAccepted) {
    FeedEngine e;
    e.setMethod({1, 0, 1, 3, 0});
    // Four characters is the shortest record that passes a limit of 3, and a page size of 1 turns
    // it into a job at once.
    e.receive("ABCD\r\n", 0);
    ASSERT_EQ(e.waitingJobs(), 1u);
    EXPECT_EQ(e.takeJob().records, QStringList{"ABCD"});
}

TEST(FeedEngine, KeyedMethodsQueueEveryKeyInOrder) {
    for (int method : {2, 3}) {
        FeedEngine e;
        // The page size of 20 plays no part here: keyed methods queue one job per record, and
        // lastIn shows the key instead of the record.
        e.setMethod({method, 1, 20, 3, 0});
        e.receive("a1,B1\r\nxy@p2#9,Q\r\n", 0);
        ASSERT_EQ(e.waitingJobs(), 2u);
        const FeedJob a = e.takeJob();
        EXPECT_EQ(a.kind, FeedJob::Kind::Key);
        EXPECT_EQ(a.key, "A1");
        EXPECT_EQ(a.lastIn, "A1");
        EXPECT_EQ(e.takeJob().key, "P2");
    }
}

TEST(FeedEngine, OtherMethodsDropRecords) {
    for (int method : {0, 4, -1}) {
        FeedEngine e;
        e.setMethod({method, 1, 1, 3, 0});
        e.receive("R1,a,b\n", 0);
        // finish() would turn held records into a job, so an empty queue afterwards shows that
        // they were dropped.
        e.finish();
        EXPECT_FALSE(e.hasJob()) << method;
    }
}

TEST(FeedEngine, LabelPrinterJobsBecomeRecordsAndOffcutsGoRaw) {
    FeedEngine e;
    e.setMethod({1, 0, 1, 3, 0});
    QStringList sent;
    // The sender's answer is its error text, and an empty string means the label was sent. It gets
    // the raw job, not the extracted field data.
    e.setOffcutSender([&](const QString& job) {
        sent.append(job);
        return QString();
    });
    e.receive("^XA^FO50,50^FDP-17^FS\r\n^FO50,90^FD600 x 400^FS^XZ\r\nPLAIN,1\r\n"
              "^XA^FDoffcut 12^FS^XZ\r\n^XA^FO1,1^XZ\r\n",
              0);
    // Four items arrive but only two become page jobs: the offcut label goes to the sender, and
    // the job without field data gives no record.
    ASSERT_EQ(e.waitingJobs(), 2u);
    EXPECT_EQ(e.takeJob().records, QStringList{"P-17,600 x 400,"});
    EXPECT_EQ(e.takeJob().records, QStringList{"PLAIN,1"});
    EXPECT_EQ(sent, QStringList{"^XA^FDoffcut 12^FS^XZ"});
    EXPECT_TRUE(e.takeErrors().isEmpty());

    e.setOffcutSender([](const QString&) { return QStringLiteral("Offcut label not sent: /dev/x: gone"); });
    e.receive("^XA^FDOFFCUT^FS^XZ", 10);
    EXPECT_FALSE(e.hasJob());
    EXPECT_EQ(e.takeErrors(), QStringList{"Offcut label not sent: /dev/x: gone"});
}

TEST(FeedEngine, FileFeedPassesOverShortLines) {
    FeedEngine e;
    // The last value is a second length limit for the file feed. "A1,B1" has 5 characters, enough
    // for the limit of 3 but not for 10.
    e.setMethod({2, 1, 1, 3, 10});
    e.receive("A1,B1\nLONGER1234,X\n", 0);
    ASSERT_EQ(e.waitingJobs(), 1u);
    EXPECT_EQ(e.takeJob().key, "LONGER1234");
}

}  // namespace
}  // namespace varnook
