// The saw feed without ports: records from bytes, label-printer jobs, data methods, keys.
#include <gtest/gtest.h>

#include "sawfeed/FeedEngine.h"
#include "sawfeed/LabelPrinterJob.h"
#include "sawfeed/RecordSplitter.h"

namespace varnook {
namespace {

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
        for (const QByteArray& chunk : c.chunks) s.append(chunk, t += 100);
        EXPECT_EQ(texts(s.takeRecords()), c.expected) << c.name;
    }
}

TEST(RecordSplitter, UnterminatedTailIsTakenAfterTheQuietTime) {
    struct Event {
        qint64 at;
        QByteArray bytes;  // empty: a poll (a tick without input)
    };
    const struct {
        const char* name;
        qint64 quietMs;
        std::vector<Event> events;
        QStringList expected;  // "record@the time it came out"
    } cases[] = {
        {"taken at the quiet time, not before", 1000, {{0, "A1,x"}, {999, {}}, {1000, {}}}, {"A1,x@1000"}},
        {"two unterminated records 2 s apart, polled", 1000,
         {{0, "A1,x"}, {200, {}}, {1000, {}}, {2000, "C3,y"}, {2800, {}}, {3000, {}}},
         {"A1,x@1000", "C3,y@3000"}},
        {"two unterminated records 2 s apart, no tick between", 1000,
         {{0, "A1,x"}, {2000, "C3,y"}, {3000, {}}}, {"A1,x@2000", "C3,y@3000"}},
        {"a pause shorter than the quiet time joins", 1000,
         {{0, "A1,"}, {900, {}}, {900, "x"}, {1899, {}}, {1900, {}}}, {"A1,x@1900"}},
        {"pause of exactly the quiet time splits", 1000, {{0, "A1,"}, {1000, "x"}, {2000, {}}}, {"A1,@1000", "x@2000"}},
        {"a shorter setting", 300, {{0, "A"}, {299, {}}, {300, "B"}, {600, {}}}, {"A@300", "B@600"}},
        {"a longer setting", 5000, {{0, "A1,"}, {2000, "x"}, {6999, {}}, {7000, {}}}, {"A1,x@7000"}},
        {"terminated records never wait", 1000, {{0, "A1,x\r\nC3,y\n"}}, {"A1,x@0", "C3,y@0"}},
        {"a record end after a pause ends the tail alone", 1000, {{0, "A1,x"}, {1500, "\nC3,y\n"}},
         {"A1,x@1500", "C3,y@1500"}},
    };
    for (const auto& c : cases) {
        RecordSplitter s;
        s.setQuietMs(c.quietMs);
        QStringList got;
        for (const Event& e : c.events) {
            if (e.bytes.isEmpty()) s.poll(e.at);
            else s.append(e.bytes, e.at);
            for (const QString& r : texts(s.takeRecords())) got.append(r + QStringLiteral("@%1").arg(e.at));
        }
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_FALSE(s.hasTail()) << c.name;
        EXPECT_TRUE(s.takeErrors().isEmpty()) << c.name;
    }
}

TEST(RecordSplitter, OverlongTailIsDroppedWithAnErrorAndTheBufferStaysBounded) {
    RecordSplitter s;
    const QByteArray chunk(4096, 'x');
    qint64 t = 0;
    for (int i = 0; i < 40; ++i) {  // 160 KB without an end
        s.append(chunk, t += 10);
        EXPECT_LE(s.tailSize(), RecordSplitter::kMaxTail);
    }
    s.append("xxx\nNEXT,1\n", t += 10);
    EXPECT_EQ(texts(s.takeRecords()), QStringList{"NEXT,1"});  // the rest of the long one is dropped too
    const QStringList errors = s.takeErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("64 KB"));
    EXPECT_TRUE(errors[0].contains("\"xxxxxxxxxx")) << errors[0].toStdString();  // names the record

    RecordSplitter job;
    job.append("^XA" + QByteArray(70 * 1024, 'y') + "\n^XZAFTER,1\n", 1);
    EXPECT_EQ(texts(job.takeRecords()), QStringList{"AFTER,1"});
    EXPECT_EQ(job.takeErrors().size(), 1);
}

TEST(RecordSplitter, JobWithoutItsEndStopsAtTheFirstOrdinaryLine) {
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList expected;
        QStringList errors;
    } cases[] = {
        {"stray ^XA before records", "^XA\nP1,a\nP2,b\n", {"P1,a", "P2,b"},
         {"Label-printer job \"^XA\" without \"^XZ\" dropped"}},
        {"stray job with commands", "^XA^FO1,1^FDa^FS\r\n^FO2,2\r\nP1,a\r\n", {"P1,a"},
         {"Label-printer job \"^XA^FO1,1^FDa^FS  ^FO2,2\" without \"^XZ\" dropped"}},
        {"blank and command lines stay in the job", "^XA\n \n\t^FDa^FS\n~JA\n^XZ\nP1,a\n",
         {"JOB:^XA\n \n\t^FDa^FS\n~JA\n^XZ", "P1,a"}, {}},
        {"the record after a stray job loses no blanks that matter", "^XA\n\n   P1,a\n", {"P1,a"},
         {"Label-printer job \"^XA\" without \"^XZ\" dropped"}},
        {"a late ^XZ is a record of its own", "^XA^FDa^FS\nP1,a\n^XZ\n", {"P1,a", "^XZ"},
         {"Label-printer job \"^XA^FDa^FS\" without \"^XZ\" dropped"}},
        {"a new ^XA ends the open job", "^XA^FDa^FS\n^XA^FDb^FS^XZ\n", {"JOB:^XA^FDb^FS^XZ"},
         {"Label-printer job \"^XA^FDa^FS\" without \"^XZ\" dropped"}},
        {"a new ^XA on the same line", "^XA^FDa^FS^XA^FDb^FS^XZ", {"JOB:^XA^FDb^FS^XZ"},
         {"Label-printer job \"^XA^FDa^FS\" without \"^XZ\" dropped"}},
        {"open job at the quiet time", "^XA^FDa^FS\n", {}, {"Label-printer job \"^XA^FDa^FS\" without \"^XZ\" dropped"}},
        {"overlong job line, then records", "^XA" + QByteArray(300, 'y') + "\nP1,a\n", {"P1,a"},
         {"Label-printer job \"^XAyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy...\" over 256 bytes without \"^XZ\" dropped"}},
        {"a job in an overlong record", QByteArray(300, 'x') + "^XA^FDa^FS^XZ\nP1,a\n", {"JOB:^XA^FDa^FS^XZ", "P1,a"},
         {"Record \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" over 256 bytes without a record end dropped"}},
        {"a job after an overlong one", "^XA" + QByteArray(300, 'y') + "\n^XA^FDb^FS^XZ\n", {"JOB:^XA^FDb^FS^XZ"},
         {"Label-printer job \"^XAyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy...\" over 256 bytes without \"^XZ\" dropped"}},
    };
    for (const auto& c : cases) {
        for (const qsizetype piece : {qsizetype(1), qsizetype(7), c.bytes.size()}) {
            RecordSplitter s(256);
            for (qsizetype at = 0; at < c.bytes.size(); at += piece) s.append(c.bytes.mid(at, piece), 0);
            s.poll(s.quietMs());
            EXPECT_EQ(texts(s.takeRecords()), c.expected) << c.name << ", pieces of " << piece;
            EXPECT_EQ(s.takeErrors(), c.errors) << c.name << ", pieces of " << piece;
            EXPECT_FALSE(s.hasTail()) << c.name;
        }
    }
}

TEST(FeedEngine, StrayJobStartLosesNoLaterRecord) {
    // One "^XA" without "^XZ" before 1,000 ordinary records: every record prints, the job is named.
    QByteArray bytes = "^XA^FO50,50^FDP-17^FS\r\n";
    for (int i = 1; i <= 1000; ++i) bytes += "Q" + QByteArray::number(i) + ",CAB,PRG" + QByteArray::number(i) + "\r\n";
    FeedEngine e;
    e.setMethod({2, 1, 1, 3, 0});
    e.receive(bytes, 0);
    e.finish();
    QStringList keys;
    while (e.hasJob()) keys.append(e.takeJob().key);
    ASSERT_EQ(keys.size(), 1000);
    EXPECT_EQ(keys.front(), "Q1");
    EXPECT_EQ(keys.back(), "Q1000");
    EXPECT_EQ(e.takeErrors(), QStringList{"Label-printer job \"^XA^FO50,50^FDP-17^FS\" without \"^XZ\" dropped"});
}

TEST(RecordSplitter, StreamWithoutPausesStillCuts) {
    RecordSplitter s;
    int got = 0;
    for (int i = 0; i < 1000; ++i) {
        s.append(QByteArray("REC") + QByteArray::number(i) + ",X\r\n", 0);  // the same instant
        got += int(s.takeRecords().size());
        EXPECT_LT(s.tailSize(), 16);
    }
    EXPECT_EQ(got, 1000);
}

TEST(LabelPrinterJob, FieldData) {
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
    EXPECT_TRUE(isOffcutLabel("offcut 12,"));
    EXPECT_TRUE(isOffcutLabel("A,OffCut,"));
    EXPECT_FALSE(isOffcutLabel("OFF CUT,"));
    EXPECT_EQ(offcutPortName("LPT1:"), "LPT1");
    EXPECT_EQ(offcutPortName("com2:"), "COM2");
    EXPECT_EQ(offcutPortName("COM3:"), "");
    EXPECT_EQ(offcutPortName("usb://zebra"), "");
}

TEST(LabelPrinterJob, NestedFieldsStayBounded) {
    QString job = QStringLiteral("^XA");
    for (int i = 0; i < 20000; ++i) job += QStringLiteral("^FD");
    job += QStringLiteral("^FS^XZ");
    EXPECT_LE(labelJobFieldData(job).size(), 300 * 1024);
}

TEST(FeedEngine, IndexKeys) {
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
    e.setMethod({1, 0, 2, 3, 0});
    e.receive("R1,a,b\nR2,a,b\nR3,a,b\n", 0);
    ASSERT_EQ(e.waitingJobs(), 1u);
    EXPECT_EQ(e.pending(), QStringList{"R3,a,b"});
    // While that job waits (runs), more records arrive and queue in order.
    e.receive("R4,a,b\nR5,a,b\nR6,a,b\nabc\nR7\n", 100);
    ASSERT_EQ(e.waitingJobs(), 3u);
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
    e.setMethod({1, 0, 10, 3, 0});
    e.receive("R1,a\nR2,a\n", 0);
    const qsizetype printed = e.pending().size();
    e.receive("R3,a\n", 10);  // arrives while Print runs
    e.dropPendingFront(printed);
    EXPECT_EQ(e.pending(), QStringList{"R3,a"});
    e.dropPendingFront(5);
    EXPECT_TRUE(e.pending().isEmpty());
}

TEST(FeedEngine, SingleRecordBurstIsAccepted) {
    FeedEngine e;
    e.setMethod({1, 0, 1, 3, 0});
    e.receive("ABCD\r\n", 0);
    ASSERT_EQ(e.waitingJobs(), 1u);
    EXPECT_EQ(e.takeJob().records, QStringList{"ABCD"});
}

TEST(FeedEngine, KeyedMethodsQueueEveryKeyInOrder) {
    for (int method : {2, 3}) {
        FeedEngine e;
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
        e.finish();
        EXPECT_FALSE(e.hasJob()) << method;
    }
}

TEST(FeedEngine, LabelPrinterJobsBecomeRecordsAndOffcutsGoRaw) {
    FeedEngine e;
    e.setMethod({1, 0, 1, 3, 0});
    QStringList sent;
    e.setOffcutSender([&](const QString& job) {
        sent.append(job);
        return QString();
    });
    e.receive("^XA^FO50,50^FDP-17^FS\r\n^FO50,90^FD600 x 400^FS^XZ\r\nPLAIN,1\r\n"
              "^XA^FDoffcut 12^FS^XZ\r\n^XA^FO1,1^XZ\r\n",
              0);
    ASSERT_EQ(e.waitingJobs(), 2u);
    EXPECT_EQ(e.takeJob().records, QStringList{"P-17,600 x 400,"});
    EXPECT_EQ(e.takeJob().records, QStringList{"PLAIN,1"});
    EXPECT_EQ(sent, QStringList{"^XA^FDoffcut 12^FS^XZ"});
    EXPECT_EQ(e.takeErrors(), QStringList{"Label-printer job \"^XA^FO1,1^XZ\" dropped: it holds no field data (\"^FD\" to \"^FS\")"});

    e.setOffcutSender([](const QString&) { return QStringLiteral("Offcut label not sent: /dev/x: gone"); });
    e.receive("^XA^FDOFFCUT^FS^XZ", 10);
    EXPECT_FALSE(e.hasJob());
    EXPECT_EQ(e.takeErrors(), QStringList{"Offcut label not sent: /dev/x: gone (label \"OFFCUT,\")"});
}

TEST(FeedEngine, EveryDroppedRecordIsNamed) {
    const struct {
        const char* name;
        FeedMethod method;
        QByteArray bytes;
        const char* error;  // the one error line
    } cases[] = {
        {"short record, method 1", {1, 0, 1, 3, 0}, "abc\n", "Record \"abc\" dropped: 3 characters or fewer"},
        {"passed over, file feed", {2, 1, 1, 3, 10}, "A1,B1\n", "Record \"A1,B1\" passed over: 10 characters or fewer"},
        {"no key", {2, 2, 1, 3, 0}, "a, ,c\n", "Record \"a, ,c\" dropped: its field 2 holds no key"},
        {"no data method", {4, 1, 1, 3, 0}, "R1,a,b\n", "Record \"R1,a,b\" dropped: the data method is 4, not 1, 2 or 3"},
        {"job without field data", {1, 0, 1, 3, 0}, "^XA^FO1,1^XZ\n",
         "Label-printer job \"^XA^FO1,1^XZ\" dropped: it holds no field data (\"^FD\" to \"^FS\")"},
        {"offcut without a port", {1, 0, 1, 3, 0}, "^XA^FDOFFCUT 12^FS^XZ",
         "Offcut label not sent: no label printer port (label \"OFFCUT 12,\")"},
        {"overlong record", {1, 0, 1, 3, 0}, "LONG," + QByteArray(70 * 1024, 'x') + "\n",
         "Record \"LONG,xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" over 64 KB without a record end dropped"},
    };
    for (const auto& c : cases) {
        FeedEngine e;
        e.setMethod(c.method);
        e.receive(c.bytes, 0);
        e.finish();
        EXPECT_FALSE(e.hasJob()) << c.name;
        EXPECT_EQ(e.takeErrors(), QStringList{c.error}) << c.name;
    }
}

TEST(FeedEngine, FileFeedPassesOverShortLines) {
    FeedEngine e;
    e.setMethod({2, 1, 1, 3, 10});
    e.receive("A1,B1\nLONGER1234,X\n", 0);
    ASSERT_EQ(e.waitingJobs(), 1u);
    EXPECT_EQ(e.takeJob().key, "LONGER1234");
}

}  // namespace
}  // namespace varnook
