// The file-scan feed's watched file, in a real folder; time is passed in.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "TestSupport.h"
#include "sawfeed/FeedEngine.h"
#include "sawfeed/SawFeed.h"
#include "sawfeed/WatchedFile.h"

namespace varnook {
namespace {

// The file is closed, and its bytes written out, when f goes out of scope, so a poll right after
// the call sees them. A failed ASSERT leaves this helper only; the calling test runs on.
void append(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(bytes);
}

/// The keys that a file-scan feed with method 2 prints, with the time passed in: files written at
/// the given times (ms), ticks every second as Timer1 gives them, then a long quiet.
QStringList keysPrinted(const std::vector<std::pair<qint64, QByteArray>>& files,
                        QStringList* errors = nullptr) {
    test::TempHome home;
    qint64 now = 0;
    SawFeed feed;
    // The feed reads the time through this reference, so raising "now" in the loop below moves its
    // clock without any real waiting.
    feed.setClock([&] { return now; });
    QStringList keys;
    feed.setHost([] { return false; }, [&](const FeedJob& job) { keys.append(job.key); });
    if (errors)
        QObject::connect(&feed, &SawFeed::errorLine, [&](const QString& e) { errors->append(e); });
    FeedSettings settings;
    settings.fromFileScan = true;
    settings.fileScanPath = home.file("saw.txt");
    settings.dataMethod = 2;
    settings.dataFieldNumber = 3;
    feed.configure(settings, {}, {}, 1);
    size_t next = 0;
    // Time moves in steps of 100 ms and the feed ticks on whole seconds. A file due at 3500 is
    // therefore in place at 3500 but first seen by the tick at 4000. Running to 30000 leaves room
    // for the last file to fall quiet and be closed.
    for (now = 0; now <= 30000; now += 100) {
        while (next < files.size() && files[next].first <= now) {
            // A file is written whole under a temporary name and renamed into place, as a saw does.
            home.write("saw.tmp", files[next].second);
            // QFile::rename() does not replace an existing file, so a failure is accepted only
            // while an earlier saw.txt is still standing there unclaimed.
            EXPECT_TRUE(QFile::rename(home.file("saw.tmp"), home.file("saw.txt")) ||
                        QFileInfo::exists(home.file("saw.txt")));
            ++next;
        }
        if (now % 1000 == 0) feed.tick();
    }
    return keys;
}
/// only the first `printLimit` jobs it is given finish (the rest are queued or running when the
/// run is killed, which is the run's destruction without a stop).
struct FeedRun {
    // Simulated time in ms. It starts at 0 for each new run, so a restarted feed cannot count on
    // times kept from the run before.
    qint64 now = 0;
    SawFeed feed;
    // Jobs handed over and jobs finished; while the first is larger the feed is told that printing
    // is busy. The default limit is so high that it never stops these tests.
    int given = 0, done = 0, printLimit = 1 << 30;
    std::vector<FeedJob> jobs;
    QStringList printed;  ///< the record (method 1) or key of every job that finished
    // The callbacks keep the address of this object, so a run has to stay where it was built.
    FeedRun(const QString& watched, int method, int perPage) {
        feed.setClock([this] { return now; });
        feed.setHost([this] { return given > done; },
                     [this](const FeedJob& job) {
                         ++given;
                         jobs.push_back(job);
                     });
        FeedSettings settings;
        settings.fromFileScan = true;
        settings.fileScanPath = watched;
        settings.dataMethod = method;
        settings.dataFieldNumber = 1;
        feed.configure(settings, {}, {}, perPage);
    }
    // Finishes waiting jobs one by one up to the limit. dispatch() can hand over the next job,
    // which raises "given" and keeps the loop going until the feed has nothing more to give.
    void printWhatMay() {
        while (given > done && done < printLimit) {
            // "done" is raised before the feed hears of the end, so its busy question is already
            // answered correctly inside jobEnded() and dispatch(). The reference points into
            // "jobs", which dispatch() may enlarge through the host callback, so it must not be
            // used after that.
            const FeedJob& job = jobs[size_t(done++)];
            // A page job carries several whole records, any other kind a single key; both end up
            // as single entries in the list.
            printed += job.kind == FeedJob::Kind::Page ? job.records : QStringList{job.key};
            feed.jobEnded({});
            feed.dispatch();
        }
    }
    // The clock keeps its place between calls: runUntil(1000) ticks at 0 and 1000 and leaves it at
    // 2000, where the next call goes on.
    void runUntil(qint64 until) {
        for (; now <= until; now += 1000) {
            feed.tick();
            printWhatMay();
        }
    }
};

TEST(WatchedFile, ClaimsReadsAsItGrowsAndDeletesWhenQuiet) {
    test::TempHome home;
    const QString path = home.file("saw.txt");
    WatchedFile w(path);
    EXPECT_TRUE(w.poll(0).isEmpty());  // nothing there yet

    home.write("saw.txt", "R1,a\n");
    // poll() takes the time in ms and returns just the bytes that are new since the last look.
    EXPECT_EQ(w.poll(1000), QByteArray("R1,a\n"));
    EXPECT_FALSE(QFileInfo::exists(path));  // claimed: the writer starts a new file
    EXPECT_TRUE(QFileInfo::exists(w.claimedPath()));

    append(w.claimedPath(), "R2,x");  // the writer still appends to the claimed one
    // Bytes are handed over without waiting for a line end; putting records together is left to
    // the caller.
    EXPECT_EQ(w.poll(2000), QByteArray("R2,x"));
    home.write("saw.txt", "R3,c\n");  // the next file waits until the claimed one is done
    // The last growth was seen at 2000, so at 3999 the file has been quiet for 1999 ms, one short
    // of the 2000 that end it.
    EXPECT_TRUE(w.poll(3999).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(w.claimedPath()));
    EXPECT_EQ(w.poll(4000), QByteArray("\n"));  // 2 s without growth: deleted, its last line ended
    EXPECT_FALSE(QFileInfo::exists(w.claimedPath()));
    // The look that deleted the old file returned only its line end; the next file is claimed by a
    // later look, so the two never share one result.
    EXPECT_EQ(w.poll(5000), QByteArray("R3,c\n"));
    EXPECT_TRUE(w.poll(7000).isEmpty());  // ended by its own line end: nothing added
    EXPECT_TRUE(w.takeErrors().isEmpty());
}

TEST(WatchedFile, EveryFileEndsItsLastRecord) {
    // The second time counts from the first file's, which is written at 0. Where a file has no
    // line end, its last record becomes complete only when the file is closed, and must not run
    // together with the next file's first record.
    const struct {
        const char* name;
        qint64 second;  ///< when the second file is written
        QByteArray first, last;
    } cases[] = {
        {"3.5 s apart, no line ends", 3500, "x,y,UIDNUMBER01", "x,y,UIDNUMBER02"},
        {"0.5 s apart: the second waits for the first", 500, "x,y,UIDNUMBER01", "x,y,UIDNUMBER02"},
        {"1.5 s apart", 1500, "x,y,UIDNUMBER01", "x,y,UIDNUMBER02"},
        {"2.5 s apart", 2500, "x,y,UIDNUMBER01", "x,y,UIDNUMBER02"},
        {"6 s apart", 6000, "x,y,UIDNUMBER01", "x,y,UIDNUMBER02"},
        {"first ended by CR LF", 3500, "x,y,UIDNUMBER01\r\n", "x,y,UIDNUMBER02"},
        {"first ended by CR", 3500, "x,y,UIDNUMBER01\r", "x,y,UIDNUMBER02\n"},
        {"two lines, the last without end", 3500, "x,y,UIDNUMBER00\r\nx,y,UIDNUMBER01",
         "x,y,UIDNUMBER02"},
    };
    for (const auto& c : cases) {
        QStringList errors;
        // In the 0.5 s case the first file is claimed at tick 0 and the second lies waiting from
        // 500. At tick 2000 the first has been quiet for 2 s and is ended, and the second is taken
        // after that.
        QStringList keys = keysPrinted({{0, c.first}, {c.second, c.last}}, &errors);
        // One case has an extra record in its first file; dropping its key lets a single expected
        // list serve all the cases.
        keys.removeAll("UIDNUMBER00");
        EXPECT_EQ(keys, (QStringList{"UIDNUMBER01", "UIDNUMBER02"})) << c.name;
        EXPECT_TRUE(errors.isEmpty()) << c.name << ": " << errors.join(" | ").toStdString();
    }
}

TEST(WatchedFile, LeftoverClaimedFileIsReadFirst) {
    test::TempHome home;
    // A claimed file like this stays behind when a run ends before it was done with it.
    home.write("saw.txt.reading", "OLD,1\n");
    home.write("saw.txt", "NEW,1\n");
    WatchedFile w(home.file("saw.txt"));
    // The claimed file goes before the watched one, so older records come out first and the
    // waiting file cannot be renamed over it.
    EXPECT_EQ(w.poll(0), QByteArray("OLD,1\n"));
    EXPECT_TRUE(QFileInfo::exists(home.file("saw.txt")));
    // At 2000 the old file has been quiet long enough and is deleted. It ended with a line end, so
    // nothing is added and the result is empty.
    EXPECT_TRUE(w.poll(2000).isEmpty());
    EXPECT_EQ(w.poll(2100), QByteArray("NEW,1\n"));
}

TEST(WatchedFile, VanishedFileGivesAnErrorLine) {
    test::TempHome home;
    WatchedFile w(home.file("saw.txt"));
    home.write("saw.txt", "R1,a\n");
    EXPECT_FALSE(w.poll(0).isEmpty());
    // Removes the claimed file between two looks, as another program might.
    QFile::remove(w.claimedPath());
    // The last record had its line end, so the loss leaves nothing to complete and no bytes come
    // back.
    EXPECT_TRUE(w.poll(100).isEmpty());
    QStringList errors = w.takeErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("vanished"));
}

TEST(WatchedFile, UnreadableFileGivesOneErrorLine) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    test::TempHome home;
    WatchedFile w(home.file("saw.txt"));
    home.write("saw.txt", "R2,a\n");
    ::chmod(QFile::encodeName(home.file("saw.txt")).constData(), 0);
    EXPECT_TRUE(w.poll(200).isEmpty());
    // The second look meets the same obstacle; it must not add a second line to the errors.
    EXPECT_TRUE(w.poll(300).isEmpty());
    const QStringList errors = w.takeErrors();
    ASSERT_EQ(errors.size(), 1);  // told once
    EXPECT_TRUE(errors[0].contains("cannot be read"));
}

TEST(WatchedFile, DirectoryInsteadOfFileIsAnError) {
    test::TempHome home;
    QDir(home.path()).mkpath("saw.txt");
    WatchedFile w(home.file("saw.txt"));
    EXPECT_TRUE(w.poll(0).isEmpty());
    EXPECT_TRUE(w.poll(100).isEmpty());
    // Two looks at the folder must leave at least one error; the table test that follows also
    // checks the wording and that it is said once.
    EXPECT_FALSE(w.takeErrors().isEmpty());
}

// A watched or claimed name can belong to something that is not a plain file. Opening a FIFO could
// wait forever and /dev/zero never ends, so the kind is checked first and links are judged by what
// they lead to.
TEST(WatchedFile, OnlyRegularFilesAreClaimed) {
    const struct {
        const char* name;
        const char* at;  ///< where the odd node stands: the watched name or the claimed one
        std::function<void(const QString&)> make;
        const char* says;
    } cases[] = {
        {"FIFO", "saw.txt",
         [](const QString& p) { ::mkfifo(QFile::encodeName(p).constData(), 0600); },
         "not a regular file"},
        {"folder", "saw.txt", [](const QString& p) { QDir().mkpath(p); }, "it is a folder"},
        {"link to a FIFO", "saw.txt",
         [](const QString& p) {
             ::mkfifo(QFile::encodeName(p + ".fifo").constData(), 0600);
             QFile::link(p + ".fifo", p);
         },
         "not a regular file"},
        {"link to a device", "saw.txt", [](const QString& p) { QFile::link("/dev/zero", p); },
         "not a regular file"},
        {"claimed FIFO left over", "saw.txt.reading",
         [](const QString& p) { ::mkfifo(QFile::encodeName(p).constData(), 0600); },
         "nothing is claimed"},
        {"claimed folder left over", "saw.txt.reading", [](const QString& p) { QDir().mkpath(p); },
         "nothing is claimed"},
    };
    for (const auto& c : cases) {
        test::TempHome home;
        // The path at which the odd node stands, which the error line has to name.
        const QString odd = home.file(c.at);
        c.make(odd);
        WatchedFile w(home.file("saw.txt"));
        // Five looks a second apart: none may block or return bytes, and together they may leave
        // one error line.
        for (qint64 t = 0; t < 5000; t += 1000) EXPECT_TRUE(w.poll(t).isEmpty()) << c.name;
        const QStringList errors = w.takeErrors();
        ASSERT_EQ(errors.size(), 1) << c.name;  // told once
        EXPECT_TRUE(errors[0].contains(odd) && errors[0].contains(c.says))
            << c.name << ": " << errors[0].toStdString();
        // exists() follows links, so isSymLink() is asked as well; a link counts as left alone
        // even if its target cannot be found.
        EXPECT_TRUE(QFileInfo(odd).exists() || QFileInfo(odd).isSymLink()) << c.name;  // left alone
        EXPECT_FALSE(w.claimed()) << c.name;
        // Once it is gone, the next file is read.
        if (QFileInfo(odd).isDir() && !QFileInfo(odd).isSymLink())
            QDir(odd).removeRecursively();
        else
            QFile::remove(odd);
        home.write("saw.txt", "R1,abcdefghijk\n");
        // The same object is used on: an obstacle reported earlier must not keep it from claiming
        // once the name is free or holds a plain file.
        EXPECT_EQ(w.poll(6000), QByteArray("R1,abcdefghijk\n")) << c.name;
    }
}

TEST(WatchedFile, ClaimedFileSwappedForAFifoIsNotOpened) {
    test::TempHome home;
    WatchedFile w(home.file("saw.txt"));
    home.write("saw.txt", "R1,a\n");
    EXPECT_EQ(w.poll(0), QByteArray("R1,a\n"));
    QFile::remove(w.claimedPath());
    // Nobody writes to this FIFO, so an ordinary open for reading would wait for a writer. The
    // kind known from the time of claiming is no longer true, so it has to be checked again at
    // later looks.
    ASSERT_EQ(::mkfifo(QFile::encodeName(w.claimedPath()).constData(), 0600), 0);
    EXPECT_TRUE(w.poll(100).isEmpty());  // returns at once: a blocking open would hang here
    EXPECT_TRUE(w.poll(200).isEmpty());
    const QStringList errors = w.takeErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("left alone")) << errors[0].toStdString();
}

TEST(WatchedFile, TruncatedOrReplacedFileIsReadAgainFromItsStart) {
    // Two records of 17 bytes make 34, the longer text 51. Size alone would take a rewrite to 51
    // bytes for growth by 17 and hand over only K05, so the content already read has to be
    // compared too.
    const QByteArray first = "K01,aaaaaaaaaaaa\nK02,bbbbbbbbbbbb\n";
    const QByteArray longer = "K03,cccccccccccc\nK04,dddddddddddd\nK05,eeeeeeeeeeee\n";
    const auto rewrite = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);  // the same file, truncated and written again
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    // Unlike rewrite(), this puts a different file under the same name. The plain rename() call is
    // used because it replaces an existing target, which QFile::rename() refuses to do.
    const auto replace = [](const QString& path, const QByteArray& bytes) {
        QFile f(path + ".new");  // a new file renamed over it
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        ASSERT_EQ(::rename(QFile::encodeName(path + ".new").constData(),
                           QFile::encodeName(path).constData()),
                  0);
    };
    // After half a line, a line end comes before the new text. Without it "K01,aaaa" and "K03,cc"
    // would join into one false record.
    const struct {
        const char* name;
        QByteArray before;  ///< what was read before the change
        std::function<void(const QString&)> change;
        QByteArray after;  ///< what the next looks hand over
        const char* says;
    } cases[] = {
        {"truncated to one shorter record", first,
         [&](const QString& p) { rewrite(p, "K03,cc\n"); }, "K03,cc\n", "shrank"},
        {"truncated to nothing, then written", first, [&](const QString& p) { rewrite(p, ""); }, "",
         "shrank"},
        {"truncated and written longer", first, [&](const QString& p) { rewrite(p, longer); },
         longer, "rewritten"},
        {"replaced by a shorter file", first, [&](const QString& p) { replace(p, "K03,cc\n"); },
         "K03,cc\n", "replaced"},
        {"replaced by a longer file", first, [&](const QString& p) { replace(p, longer); }, longer,
         "replaced"},
        {"half a line, then truncated", "K01,aaaa",
         [&](const QString& p) { rewrite(p, "K03,cc\n"); }, "\nK03,cc\n", "shrank"},
        {"half a line, then replaced", "K01,aaaa", [&](const QString& p) { replace(p, longer); },
         "\n" + longer, "replaced"},
    };
    for (const auto& c : cases) {
        test::TempHome home;
        WatchedFile w(home.file("saw.txt"));
        home.write("saw.txt", c.before);
        EXPECT_EQ(w.poll(0), c.before) << c.name;
        c.change(w.claimedPath());
        QByteArray got;
        // Looks at 500 and 1000 are added up, so the result does not depend on how the new start
        // is spread over them. Both lie well before the 2 s of quiet that would delete the file.
        for (qint64 t = 500; t < 1500; t += 500) got += w.poll(t);
        EXPECT_EQ(got, c.after) << c.name;
        const QStringList errors = w.takeErrors();
        ASSERT_EQ(errors.size(), 1) << c.name;
        EXPECT_TRUE(errors[0].contains(c.says) && errors[0].contains("read again from its start"))
            << c.name << ": " << errors[0].toStdString();
        // Growing on from there is read as usual.
        append(w.claimedPath(), "K09,zzzzzzzzzzzz\n");
        // Only the added line comes back, so the reading place stands at the end of the new
        // content and not at an offset from the old one.
        EXPECT_EQ(w.poll(1600), QByteArray("K09,zzzzzzzzzzzz\n")) << c.name;
        EXPECT_TRUE(w.takeErrors().isEmpty()) << c.name;
    }
}

TEST(WatchedFile, NeverTheSettingsFileTheLabelOrThePartList) {
    test::TempHome home;
    home.write("QUORLB.INI", "[CommSpecs]\n");
    home.write("cab.lbl", "label");
    home.write("parts.csv", "Q0001,CAB\n");
    QDir().mkpath(home.file("sub"));
    QFile::link(home.file("cab.lbl"), home.file("link.txt"));
    ::link(QFile::encodeName(home.file("parts.csv")).constData(),
           QFile::encodeName(home.file("hard.txt")).constData());
    // The roles given here are the words that the clash text uses to tell the user which file is
    // meant.
    const std::vector<GuardedFile> guarded{{"the settings file", home.file("QUORLB.INI")},
                                           {"the label", home.file("cab.lbl")},
                                           {"the part list", home.file("parts.csv")}};
    // The same file must be found under a roundabout path, a symbolic link or a hard link, so
    // comparing path texts would not do. A name that is merely the beginning of a guarded one, a
    // missing folder and an empty path are no clash.
    const struct {
        QString watched;
        const char* is;  ///< the role named, or nothing
    } cases[] = {
        {home.file("QUORLB.INI"), "the settings file"},
        {home.file("cab.lbl"), "the label"},
        {home.file("sub/../cab.lbl"), "the label"},
        {home.file("link.txt"), "the label"},
        {home.file("hard.txt"), "the part list"},
        {home.file("cab"), nullptr},
        {home.file("saw.txt"), nullptr},
        {home.file("missing/saw.txt"), nullptr},
        {QString(), nullptr},
    };
    for (const auto& c : cases) {
        // An empty text means the path may be watched; otherwise it names both the role and the
        // path as it was given.
        const QString clash = watchedPathClash(c.watched, guarded);
        if (c.is)
            EXPECT_TRUE(clash.contains(c.is) && clash.contains(c.watched))
                << c.watched.toStdString() << ": " << clash.toStdString();
        else
            EXPECT_TRUE(clash.isEmpty()) << c.watched.toStdString() << ": " << clash.toStdString();
    }
    // Its claimed name and its resume state count too: watching "X" would read and delete a
    // guarded "X.reading" and write over "X.resume".
    EXPECT_FALSE(
        watchedPathClash(home.file("saw.txt"), {{"the label", home.file("saw.txt.reading")}})
            .isEmpty());
    EXPECT_FALSE(
        watchedPathClash(home.file("saw.txt"), {{"the label", home.file("saw.txt.resume")}})
            .isEmpty());

    // At every claim: the guard leaves the file alone and says so once.
    WatchedFile w(home.file("link.txt"));
    // The guard follows the same convention: any text it returns refuses the claim and becomes the
    // error.
    w.setGuard([&](const QString& p) { return watchedPathClash(p, guarded); });
    for (qint64 t = 0; t < 5000; t += 1000) EXPECT_TRUE(w.poll(t).isEmpty());
    EXPECT_EQ(w.takeErrors().size(), 1);
    // Claiming would have renamed the link and later deleted it; both the link and the label
    // behind it must be as before.
    EXPECT_EQ(home.read("cab.lbl"), QByteArray("label"));
    EXPECT_TRUE(QFileInfo(home.file("link.txt")).isSymLink());
}

TEST(WatchedFile, StoppedOrKilledFeedGoesOnWherePrintingStood) {
    // Builds numbered records with three digits, so that sorting them as text is also sorting by
    // number: records(1, 2) gives K001 and K002, each followed by the chosen line end.
    const auto records = [](int from, int to, const char* end = "\n") {
        QByteArray text;
        for (int i = from; i <= to; ++i)
            text += QStringLiteral("K%1,CAB,PRG,600,400").arg(i, 3, 10, QLatin1Char('0')).toUtf8() +
                    end;
        return text;
    };
    // With five records to a page, 12 records make two pages and leave K011 and K012 pending. If
    // both pages finish before the kill, the next run must bring back just those two, and K013 to
    // K015 then fill their page.
    const struct {
        const char* name;
        int method, perPage;
        QByteArray first;   ///< the file the killed run reads
        qint64 killAt;      ///< when the first run is killed (ms); 2 s of quiet deletes the file
        int printLimit;     ///< jobs that finish before the kill
        bool stop;          ///< stopped (SIGTERM) instead of killed
        QByteArray second;  ///< a file written after the restart
        int expected;       ///< records K001 onwards, each printed once
    } cases[] = {
        {"keys, killed after 5 of 20 printed", 2, 1, records(1, 20), 1000, 5, false, {}, 20},
        {"keys, killed before any printed", 2, 1, records(1, 20), 1000, 0, false, {}, 20},
        {"keys, CR ends, killed after 19", 2, 1, records(1, 20, "\r"), 1000, 19, false, {}, 20},
        {"keys, stopped within 2 s", 2, 1, records(1, 20), 0, 1 << 30, true, {}, 20},
        {"keys, killed after all printed and the file gone", 2, 1, records(1, 20), 4000, 1 << 30,
         false, records(21, 22), 22},
        {"pages, killed with 2 of a page pending", 1, 5, records(1, 12), 1000, 2, false,
         records(13, 15), 15},
        {"pages, killed with 2 pending of a file gone", 1, 5, records(1, 12), 4000, 2, false,
         records(13, 15), 15},
        {"pages, killed with a page queued", 1, 5, records(1, 12), 1000, 1, false, records(13, 15),
         15},
        {"pages, stopped with 2 pending", 1, 5, records(1, 12), 0, 1 << 30, true, records(13, 15),
         15},
        {"pages, last line without end, killed", 1, 5, records(1, 11) + "K012,CAB,PRG,600,400",
         4000, 2, false, records(13, 15), 15},
    };
    for (const auto& c : cases) {
        test::TempHome home;
        const QString watched = home.file("saw.txt");
        home.write("saw.txt", c.first);
        QStringList printed;
        {
            FeedRun run(watched, c.method, c.perPage);
            // The limit is set before the first tick, because runUntil() finishes jobs as it goes.
            run.printLimit = c.printLimit;
            // A kill at 1000 leaves the claimed file on disk. By 4000 it has been quiet long
            // enough to be deleted, so unprinted records can then come only from the resume state.
            run.runUntil(c.killAt);
            if (c.stop) {
                // A proper stop hands over what is still pending, such as a page that is not full,
                // and printWhatMay() then finishes it. A killed run skips this step.
                run.feed.finish();
                run.printWhatMay();
            }
            // Collected before the block ends, since the run is destroyed there; without finish()
            // that counts as the kill.
            printed += run.printed;
        }
        {
            FeedRun run(watched, c.method, c.perPage);
            // The restarted feed first takes up what was left, before a new file appears under the
            // watched name.
            run.runUntil(1000);
            if (!c.second.isEmpty()) home.write("saw.txt", c.second);
            run.runUntil(6000);
            // Brings out a last page that is not full; records left pending would be missing from
            // the list below.
            run.feed.finish();
            run.printWhatMay();
            printed += run.printed;
        }
        QStringList expected;
        for (int i = 1; i <= c.expected; ++i)
            expected += QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0'));
        // Method 1 prints whole records and method 2 keys; cut at the first comma, both give the
        // bare key.
        for (QString& p : printed) p = p.section(',', 0, 0);
        printed.sort();
        // Sorting drops the order but keeps duplicates, so a record printed twice fails here just
        // as a lost one does.
        EXPECT_EQ(printed, expected) << c.name;
        EXPECT_FALSE(QFileInfo::exists(home.file("saw.txt.reading"))) << c.name;
        EXPECT_FALSE(QFileInfo::exists(home.file("saw.txt.resume")))
            << c.name;  // all printed: nothing to resume
    }
}

TEST(WatchedFile, APathChosenAgainGoesOnWhereItStood) {
    test::TempHome home;
    home.write("a.txt", "K001,aaaaaaaaaa\nK002,bbbbbbbbbb\nK003,cccccccccc\n");
    FeedRun run(home.file("a.txt"), 1, 5);
    run.runUntil(4000);  // read, done with and deleted: three records of a sheet pending
    // The file was deleted after 2 s of quiet although its three records do not fill a sheet of
    // five, so they now live only in the feed and in the resume state.
    EXPECT_EQ(run.feed.engine().pending().size(), 3);
    FeedSettings settings = run.feed.feedSettings();
    settings.fileScanPath = home.file("b.txt");
    // Moving to another path must leave the resume state of a.txt on disk, because the three
    // records are not printed yet.
    run.feed.configure(settings, {}, {}, 5);
    run.runUntil(6000);
    settings.fileScanPath = home.file("a.txt");
    run.feed.configure(settings, {}, {}, 5);
    home.write("a.txt", "K004,dddddddddd\nK005,eeeeeeeeee\n");
    // Three restored records and two new ones fill the sheet of five.
    run.runUntil(9000);
    run.feed.finish();
    run.printWhatMay();
    QStringList printed;
    for (const QString& p : run.printed) printed += p.section(',', 0, 0);
    // This list is not sorted, so the restored records must also come before the new ones.
    EXPECT_EQ(printed, (QStringList{"K001", "K002", "K003", "K004", "K005"}));
    EXPECT_FALSE(QFileInfo::exists(home.file("a.txt.resume")));
}

TEST(WatchedFile, PendingRecordsPrintedByHandAreNotReadAgain) {
    // In the first case three records wait for a sheet of five and no job exists. In the second
    // K001 and K002 form a job that never finishes while K003 is pending. The place printed up to
    // is a single position in the file, so it cannot pass K003 without passing those two.
    const struct {
        const char* name;
        int perPage;
        int printLimit;         ///< jobs that finish before the kill
        QStringList afterKill;  ///< what the next run prints
    } cases[] = {
        {"nothing else waits: committed", 5, 1 << 30, {}},
        {"a job before them still waits: not committed, so it is not lost",
         2,
         0,
         {"K001", "K002", "K003"}},
    };
    for (const auto& c : cases) {
        test::TempHome home;
        home.write("saw.txt", "K001,aaaaaaaaaa\nK002,bbbbbbbbbb\nK003,cccccccccc\n");
        {
            FeedRun run(home.file("saw.txt"), 1, c.perPage);
            run.printLimit = c.printLimit;
            run.runUntil(1000);
            // Takes all pending records from the feed, as printing them by hand does; in the
            // second case that is K003 alone.
            run.feed.dropPending(run.feed.engine().pending().size());  // Print took them
            EXPECT_TRUE(run.feed.engine().pending().isEmpty()) << c.name;
        }
        FeedRun run(home.file("saw.txt"), 1, c.perPage);
        run.runUntil(4000);
        run.feed.finish();
        run.printWhatMay();
        QStringList printed;
        for (const QString& p : run.printed) printed += p.section(',', 0, 0);
        // In the second case K003 comes out again although it was printed by hand: a repeat is
        // accepted where the alternative is losing K001 and K002.
        EXPECT_EQ(printed, c.afterKill) << c.name;
    }
}

TEST(WatchedFile, AFullDiskKeepsTheClaimedFileUntilItsRecordsAreSafe) {
    test::SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "a tmpfs of its own needs root";
    const QString watched = disk.path() + "saw.txt";
    const QByteArray text = "K001,aaaaaaaaaa\nK002,bbbbbbbbbb\n";
    {
        QFile f(watched);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    {
        WatchedFile w(watched);
        EXPECT_EQ(w.poll(0), text);
        // The disk is filled after the file was claimed and read, so what fails is the writing of
        // the resume state.
        disk.fill();
        // Quiet, but where its unprinted records stand cannot be written: the file stays.
        EXPECT_TRUE(w.poll(3000).isEmpty());
        EXPECT_TRUE(w.poll(4000).isEmpty());
        EXPECT_TRUE(QFileInfo::exists(w.claimedPath()));
        const QStringList errors = w.takeErrors();
        ASSERT_EQ(errors.size(), 1);  // told once
        EXPECT_TRUE(errors[0].contains("resume state not kept") &&
                    errors[0].contains("saw.txt.resume"))
            << errors[0].toStdString();
    }  // killed before anything printed
    // Space is back before the next run starts. No resume state was written, so that run reads the
    // claimed file from its beginning.
    disk.unfill();
    WatchedFile w(watched);
    EXPECT_EQ(w.poll(5000), text);  // the next run still has them
    // Marks everything handed over so far as printed. With nothing left to resume, the quiet file
    // may be deleted at 8000, 3 s after it was last read.
    w.commit(w.position());
    EXPECT_TRUE(w.poll(8000).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(w.claimedPath()));
    EXPECT_FALSE(QFileInfo::exists(w.resumePath()));
}

TEST(WatchedFile, ResumeStateOnlyFitsTheFileItWasMadeFor) {
    // Each record is 16 bytes with its line end, 48 in all, so position 32 is the start of K003.
    const QByteArray text = "K001,aaaaaaaaaa\nK002,bbbbbbbbbb\nK003,cccccccccc\n";
    const struct {
        const char* name;
        std::function<void(test::TempHome&)> change;  ///< done between the runs
        QByteArray handed;                            ///< what the next run hands over
        const char* says;                             ///< its error line, if any
    } cases[] = {
        {"the same file", [](test::TempHome&) {}, "K003,cccccccccc\n", nullptr},
        {"the same file, grown",
         [](test::TempHome& h) { append(h.file("saw.txt.reading"), "K004,dd\n"); },
         "K003,cccccccccc\nK004,dd\n", nullptr},
        {"another file in its place",
         [&](test::TempHome& h) {
             QFile::remove(h.file("saw.txt.reading"));
             h.write("saw.txt.reading", "K101,xxxxxxxxxx\nK102,yyyyyyyyyy\nK103,zzzzzzzzzz\n");
         },
         "K101,xxxxxxxxxx\nK102,yyyyyyyyyy\nK103,zzzzzzzzzz\n", nullptr},
        {"a damaged state", [](test::TempHome& h) { h.write("saw.txt.resume", "garbage"); }, text,
         "damaged"},
    };
    for (const auto& c : cases) {
        test::TempHome home;
        home.write("saw.txt", text);
        {
            WatchedFile w(home.file("saw.txt"));
            EXPECT_EQ(w.poll(0), text) << c.name;
            w.commit(32);  // the first two records printed
            EXPECT_EQ(w.unprinted(), QByteArray("K003,cccccccccc\n")) << c.name;
        }
        c.change(home);
        WatchedFile w(home.file("saw.txt"));
        EXPECT_EQ(w.poll(500), c.handed) << c.name;
        const QStringList errors = w.takeErrors();
        if (c.says)
            EXPECT_TRUE(errors.size() == 1 && errors[0].contains(c.says))
                << c.name << ": " << errors.join("|").toStdString();
        else
            EXPECT_TRUE(errors.isEmpty()) << c.name << ": " << errors.join("|").toStdString();
    }
}

}  // namespace
}  // namespace varnook
