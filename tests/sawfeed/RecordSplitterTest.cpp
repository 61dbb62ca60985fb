// The saw feed without ports: records from bytes, label-printer jobs, data methods, keys.
#include <gtest/gtest.h>

#include "sawfeed/RecordSplitter.h"

namespace varnook {
namespace {

// Marks label-printer jobs with "JOB:", so that one list comparison checks the kind, the text and
// the order of the records.
QStringList texts(const std::vector<SplitRecord>& records) {
    QStringList out;
    for (const SplitRecord& r : records)
        out.append((r.labelJob ? QStringLiteral("JOB:") : QString()) + r.text);
    return out;
}

struct SplitCase {
    const char* name;
    std::vector<QByteArray> chunks;  // arriving one after another, 100 ms apart
    QStringList expected;            // records complete right after the last chunk
};

// A record ends at CR, LF or both, even when the pair is split between two reads, while a job ends
// at its ^XZ and needs no line end. Bytes that are not valid UTF-8, such as a lone 0xFC, are read
// as windows-1252.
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
        {"plain records around a job",
         {"P1,2\n^XA^FDa^FS^XZ\nP3,4\n"},
         {"P1,2", "JOB:^XA^FDa^FS^XZ", "P3,4"}},
        {"text before ^XA on its line", {"PRE,1^XA^FDa^FS^XZ\n"}, {"PRE,1", "JOB:^XA^FDa^FS^XZ"}},
        {"job split in the middle of ^XZ",
         {"^XA^FDa^FS^X", "Z\nN,1\n"},
         {"JOB:^XA^FDa^FS^XZ", "N,1"}},
        {"lower case ^xa is text", {"^xa^fdA^fs^xz\n"}, {"^xa^fdA^fs^xz"}},
        {"utf-8", {"Tür,1\n"}, {QStringLiteral("T\u00fcr,1")}},
        {"windows-1252", {"T\xfcr,1\n"}, {QStringLiteral("T\u00fcr,1")}},
    };
    for (const SplitCase& c : cases) {
        RecordSplitter s;
        qint64 t = 0;
        // The clock moves on with each chunk, the first arriving at 100. Records are taken once
        // after the last chunk, so those finished by earlier chunks are in the list too.
        for (const QByteArray& chunk : c.chunks) s.append(chunk, t += 100);
        EXPECT_EQ(texts(s.takeRecords()), c.expected) << c.name;
    }
}

// The quiet time counts from the last bytes, not the first: with 1000 ms, bytes at 0 and 900 come
// out joined at 1900. The limit itself counts as quiet, so a poll at 999 gives nothing and one at
// 1000 gives the record.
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
        {"taken at the quiet time, not before",
         1000,
         {{0, "A1,x"}, {999, {}}, {1000, {}}},
         {"A1,x@1000"}},
        {"two unterminated records 2 s apart, polled",
         1000,
         {{0, "A1,x"}, {200, {}}, {1000, {}}, {2000, "C3,y"}, {2800, {}}, {3000, {}}},
         {"A1,x@1000", "C3,y@3000"}},
        {"two unterminated records 2 s apart, no tick between",
         1000,
         {{0, "A1,x"}, {2000, "C3,y"}, {3000, {}}},
         {"A1,x@2000", "C3,y@3000"}},
        {"a pause shorter than the quiet time joins",
         1000,
         {{0, "A1,"}, {900, {}}, {900, "x"}, {1899, {}}, {1900, {}}},
         {"A1,x@1900"}},
        {"pause of exactly the quiet time splits",
         1000,
         {{0, "A1,"}, {1000, "x"}, {2000, {}}},
         {"A1,@1000", "x@2000"}},
        {"a shorter setting",
         300,
         {{0, "A"}, {299, {}}, {300, "B"}, {600, {}}},
         {"A@300", "B@600"}},
        {"a longer setting",
         5000,
         {{0, "A1,"}, {2000, "x"}, {6999, {}}, {7000, {}}},
         {"A1,x@7000"}},
        {"terminated records never wait", 1000, {{0, "A1,x\r\nC3,y\n"}}, {"A1,x@0", "C3,y@0"}},
        {"a record end after a pause ends the tail alone",
         1000,
         {{0, "A1,x"}, {1500, "\nC3,y\n"}},
         {"A1,x@1500", "C3,y@1500"}},
    };
    for (const auto& c : cases) {
        RecordSplitter s;
        s.setQuietMs(c.quietMs);
        QStringList got;
        for (const Event& e : c.events) {
            // append has to look at the clock as well. With no poll between, "A1,x" from 0 is
            // closed when "C3,y" arrives at 2000, before the new bytes are added; otherwise the
            // two would run together.
            if (e.bytes.isEmpty())
                s.poll(e.at);
            else
                s.append(e.bytes, e.at);
            // Taken after each event, so the time attached is that of the event that released the
            // record.
            for (const QString& r : texts(s.takeRecords()))
                got.append(r + QStringLiteral("@%1").arg(e.at));
        }
        EXPECT_EQ(got, c.expected) << c.name;
        // Each case ends with an event that closes its last record, so nothing may be left
        // waiting.
        EXPECT_FALSE(s.hasTail()) << c.name;
        EXPECT_TRUE(s.takeErrors().isEmpty()) << c.name;
    }
}

// The 64 KB that the message names are 16 of these chunks, so the 40 chunks pass it long before
// the end. The bytes after that belong to the same record and must add no second error.
TEST(RecordSplitter, OverlongTailIsDroppedWithAnErrorAndTheBufferStaysBounded) {
    RecordSplitter s;
    const QByteArray chunk(4096, 'x');
    qint64 t = 0;
    for (int i = 0; i < 40; ++i) {  // 160 KB without an end
        s.append(chunk, t += 10);
        EXPECT_LE(s.tailSize(), RecordSplitter::kMaxTail);
    }
    // The line end closes the dropped record, and only what follows it counts as new: "xxx" must
    // not come out as a record.
    s.append("xxx\nNEXT,1\n", t += 10);
    EXPECT_EQ(texts(s.takeRecords()),
              QStringList{"NEXT,1"});  // the rest of the long one is dropped too
    const QStringList errors = s.takeErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("64 KB"));
    EXPECT_TRUE(errors[0].contains("\"xxxxxxxxxx")) << errors[0].toStdString();  // names the record

    RecordSplitter job;
    // A dropped job is still followed to its ^XZ, so neither the remaining "y" bytes nor the ^XZ
    // turn up as records, and the text right behind it does.
    job.append("^XA" + QByteArray(70 * 1024, 'y') + "\n^XZAFTER,1\n", 1);
    EXPECT_EQ(texts(job.takeRecords()), QStringList{"AFTER,1"});
    EXPECT_EQ(job.takeErrors().size(), 1);
}

// An open job takes in blank lines and lines whose first mark is ^ or ~. Any other line, a new ^XA
// or the quiet time ends it with an error, and that line or new job is kept. The error shows line
// ends as blanks, so CR LF gives two.
TEST(RecordSplitter, JobWithoutItsEndStopsAtTheFirstOrdinaryLine) {
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList expected;
        QStringList errors;
    } cases[] = {
        {"stray ^XA before records",
         "^XA\nP1,a\nP2,b\n",
         {"P1,a", "P2,b"},
         {"Label-printer job \"^XA\" without \"^XZ\" dropped"}},
        {"stray job with commands",
         "^XA^FO1,1^FDa^FS\r\n^FO2,2\r\nP1,a\r\n",
         {"P1,a"},
         {"Label-printer job \"^XA^FO1,1^FDa^FS  ^FO2,2\" without \"^XZ\" dropped"}},
        {"blank and command lines stay in the job",
         "^XA\n \n\t^FDa^FS\n~JA\n^XZ\nP1,a\n",
         {"JOB:^XA\n \n\t^FDa^FS\n~JA\n^XZ", "P1,a"},
         {}},
        {"the record after a stray job loses no blanks that matter",
         "^XA\n\n   P1,a\n",
         {"P1,a"},
         {"Label-printer job \"^XA\" without \"^XZ\" dropped"}},
        {"a late ^XZ is a record of its own",
         "^XA^FDa^FS\nP1,a\n^XZ\n",
         {"P1,a", "^XZ"},
         {"Label-printer job \"^XA^FDa^FS\" without \"^XZ\" dropped"}},
        {"a new ^XA ends the open job",
         "^XA^FDa^FS\n^XA^FDb^FS^XZ\n",
         {"JOB:^XA^FDb^FS^XZ"},
         {"Label-printer job \"^XA^FDa^FS\" without \"^XZ\" dropped"}},
        {"a new ^XA on the same line",
         "^XA^FDa^FS^XA^FDb^FS^XZ",
         {"JOB:^XA^FDb^FS^XZ"},
         {"Label-printer job \"^XA^FDa^FS\" without \"^XZ\" dropped"}},
        {"open job at the quiet time",
         "^XA^FDa^FS\n",
         {},
         {"Label-printer job \"^XA^FDa^FS\" without \"^XZ\" dropped"}},
        {"overlong job line, then records",
         "^XA" + QByteArray(300, 'y') + "\nP1,a\n",
         {"P1,a"},
         {"Label-printer job \"^XAyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy...\" "
          "over 256 bytes without \"^XZ\" dropped"}},
        {"a job in an overlong record",
         QByteArray(300, 'x') + "^XA^FDa^FS^XZ\nP1,a\n",
         {"JOB:^XA^FDa^FS^XZ", "P1,a"},
         {"Record \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" over 256 "
          "bytes without a record end dropped"}},
        {"a job after an overlong one",
         "^XA" + QByteArray(300, 'y') + "\n^XA^FDb^FS^XZ\n",
         {"JOB:^XA^FDb^FS^XZ"},
         {"Label-printer job \"^XAyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy...\" "
          "over 256 bytes without \"^XZ\" dropped"}},
    };
    for (const auto& c : cases) {
        // The same bytes go in singly, in sevens and all at once. The result must not depend on
        // how reads happen to cut a ^XA, a ^XZ or a line end.
        for (const qsizetype piece : {qsizetype(1), qsizetype(7), c.bytes.size()}) {
            // A limit of 256 bytes lets the 300-byte cases overflow with short input.
            RecordSplitter s(256);
            for (qsizetype at = 0; at < c.bytes.size(); at += piece)
                s.append(c.bytes.mid(at, piece), 0);
            // All bytes arrived at time 0, so this poll falls exactly on the quiet time and closes
            // whatever is still open, such as a job without its ^XZ.
            s.poll(s.quietMs());
            EXPECT_EQ(texts(s.takeRecords()), c.expected) << c.name << ", pieces of " << piece;
            EXPECT_EQ(s.takeErrors(), c.errors) << c.name << ", pieces of " << piece;
            EXPECT_FALSE(s.hasTail()) << c.name;
        }
    }
}

// The clock stands still, so the quiet time can never help: line ends alone must cut the stream.
// The longest record, "REC999,X" with its line end, is 10 bytes, so a tail of 16 or more would
// mean that records pile up.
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

}  // namespace
}  // namespace varnook
