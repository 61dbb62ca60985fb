// `varnook feed` as a service runs it: the built program, a real pseudo-terminal pair standing in
// for the saw's cable, a real watched folder, PDFs counted label by label.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <random>

#include "TestSupport.h"
#include "labeldoc/LabelFile.h"

namespace varnook {
namespace {

/// socat's linked pseudo-terminal pair: the feed opens ttyA, the test writes to ttyB.
class SerialPair {
public:
    // The two names are appended to dir directly, so dir has to end in a slash: "/tmp/h/" gives
    // "/tmp/h/ttyA", while "/tmp/h" would put the link beside the folder.
    explicit SerialPair(const QString& dir) : a_(dir + "ttyA"), b_(dir + "ttyB") { start(); }
    ~SerialPair() { stop(); }
    // Starts socat and polls for up to 10 s until both links exist, since the open below needs
    // ttyB to be there. A failure at any step shows only as fd_ staying at -1, so a test must
    // check ok() before it sends.
    void start() {
        // -d -d -d: socat logs each transfer once it has written it, so delivered() can wait for
        // it.
        socat_.start("socat", {"-d", "-d", "-d", "-lf", logDir_.filePath("socat.log"),
                               "pty,raw,echo=0,link=" + a_, "pty,raw,echo=0,link=" + b_});
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000 && !(QFileInfo::exists(a_) && QFileInfo::exists(b_)))
            QThread::msleep(20);
        // The terminal is opened for writing only, and O_NOCTTY keeps it from becoming the test
        // program's controlling terminal.
        fd_ = ::open(QFile::encodeName(b_).constData(), O_WRONLY | O_NOCTTY);
    }
    // Closes the test's end first, then asks socat to end and waits for it. The wait matters where
    // a second pair is started on the same link names, as the reopening test does.
    void stop() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        socat_.terminate();
        socat_.waitForFinished(5000);
    }
    bool ok() const { return fd_ >= 0; }
    // A write to a terminal may take only part of the bytes, so the loop goes on from where the
    // last one ended. On an error it gives up, and sent_ grows by what was really written, so
    // delivered() never waits for bytes that did not leave.
    void send(const QByteArray& bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0) break;
            done += n;
        }
        sent_ += done;
    }
    /// Waits until socat has written every byte sent to the feed's end of the line, where the
    /// feed reads them even when it is stopping.
    bool delivered(int ms = 10000) {
        static const QRegularExpression transfer(QStringLiteral(" transferred (\\d+) bytes from "));
        QElapsedTimer t;
        t.start();
        for (;;) {
            // The log is read from its beginning in every round and the sum starts at 0 again, so
            // no transfer is counted twice. With "transferred 100 bytes from" and "transferred 28
            // bytes from" in it, passed is 128.
            QFile log(logDir_.filePath("socat.log"));
            qint64 passed = 0;
            if (log.open(QIODevice::ReadOnly))
                for (const auto& m : transfer.globalMatch(QString::fromLatin1(log.readAll())))
                    passed += m.captured(1).toLongLong();
            if (passed >= sent_) return true;
            // The time is checked after the log was read, so the log is looked at once even with a
            // limit of 0.
            if (t.elapsed() > ms) return false;
            QThread::msleep(10);
        }
    }
    const QString& deviceA() const { return a_; }

private:
    QString a_, b_;
    QProcess socat_;
    int fd_ = -1;
    QTemporaryDir logDir_;
    // Bytes written over the whole life of the pair, not per send(), to match the log, which also
    // covers everything since the start.
    qint64 sent_ = 0;
};

/// A program home with the example label and the feed keys.
struct FeedHome {
    test::TempHome home;
    QString out;
    // commSpecs is put straight after the "[CommSpecs]" line and more straight after that, so each
    // must hold whole lines with their line ends, and more has to bring its own section header.
    // Many tests pass "" and write QUORLB.INI again once they know the device or the watched path.
    explicit FeedHome(const QByteArray& commSpecs, int labelsPerPage = 20,
                      const QByteArray& more = {}) {
        out = home.file("out");
        QDir().mkpath(out);
        QFile label(test::examplesDir() + "/labels/CABINET PARTS.LBL");
        // A constructor returns no value and cannot use the ASSERT macros, which return from the
        // function, so a missing example label is reported here and the test goes on.
        EXPECT_TRUE(label.open(QIODevice::ReadOnly));
        // The page size is set by replacing the exact text "LabPerPage=20". The tests that write
        // cab2.lbl from this copy search for the same text, so they need a home made with the
        // default of 20; after FeedHome h("", 10) their replacement would find nothing.
        home.write("cab.lbl",
                   label.readAll().replace("LabPerPage=20",
                                           "LabPerPage=" + QByteArray::number(labelsPerPage)));
        home.write("QUORLB.INI", "[CommSpecs]\n" + commSpecs + more);
    }
    QString label() const { return home.file("cab.lbl"); }
};

/// The running feed.
class Feed {
public:
    Feed(const QStringList& args) {
        p_.setProcessChannelMode(QProcess::SeparateChannels);
        // waitForReadyRead() watches the current read channel only. With standard error chosen,
        // waitFor() wakes up for the feed's messages and not for its standard output.
        p_.setReadChannel(QProcess::StandardError);
        p_.start(QStringLiteral(VARNOOK_BINARY), QStringList{"feed"} + args);
        p_.waitForStarted();
    }
    // A failed ASSERT leaves the test early with the feed still running. It is killed here so that
    // it does not outlive the test's temporary folders.
    ~Feed() {
        if (p_.state() != QProcess::NotRunning) {
            p_.kill();
            p_.waitForFinished();
        }
    }
    /// Waits until stderr holds text (times times).
    bool waitFor(const QString& text, int ms = 20000, int times = 1) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            // Text is added to err_ and never taken away, so waitFor() also finds a message that
            // came during an earlier wait. To wait for a second occurrence of the same message,
            // pass times as 2.
            if (p_.waitForReadyRead(50)) err_ += QString::fromUtf8(p_.readAllStandardError());
            if (err_.count(text) >= times) return true;
            // A feed that has ended writes nothing more, so what is left in the pipe is read and
            // the answer given at once, without sitting out the time limit.
            if (p_.state() == QProcess::NotRunning) {
                err_ += QString::fromUtf8(p_.readAllStandardError());
                return err_.count(text) >= times;
            }
        }
        return false;
    }
    void signal(int sig) { ::kill(p_.processId(), sig); }
    // Gives the exit code, -1 when the feed was ended by a signal or crashed, and -100 when it
    // still runs after ms. A real exit code is not negative here, so the three cannot be mixed up.
    // The rest of standard error is collected first, so err() is complete after a normal return.
    int finish(int ms = 60000) {
        if (!p_.waitForFinished(ms)) return -100;
        err_ += QString::fromUtf8(p_.readAllStandardError());
        return p_.exitStatus() == QProcess::NormalExit ? p_.exitCode() : -1;
    }
    // The orderly end: SIGTERM, then the wait for the exit code. The tests rely on it to print the
    // labels of a page that is not yet full, so they count PDFs after this call.
    int stop() {
        signal(SIGTERM);
        return finish();
    }
    const QString& err() const { return err_; }

private:
    QProcess p_;
    QString err_;
};

/// Every part name ("Q0001") printed in the PDFs of a folder, with repeats.
QStringList printedParts(const QString& folder, QStringList* files = nullptr) {
    QStringList parts;
    // Sorting by name puts the jobs in the order of their numbers because these are padded to six
    // digits. The parts then come out in printing order, and some tests compare them without
    // sorting.
    const QStringList pdfs = QDir(folder).entryList({"*"}, QDir::Files, QDir::Name);
    if (files) *files = pdfs;
    // The word boundaries make a name count only when it stands alone, so "Q00012" or "XQ0001"
    // gives nothing.
    static const QRegularExpression part("\\bQ\\d{4}\\b");
    for (const QString& pdf : pdfs) {
        auto it = part.globalMatch(test::pdfText(QDir(folder).filePath(pdf)));
        while (it.hasNext()) parts.append(it.next().captured(0));
    }
    return parts;
}

// One saw record of eight fields; both %1 take the same padded number, so record(7) is
// "Q0007,CAB,PRG0007,600,400,18,Oak,YN" without a line end. Four digits make alphabetical order
// the same as numeric order and fit the pattern in printedParts(), which holds for 0 to 9999.
QByteArray record(int i) {
    return QStringLiteral("Q%1,CAB,PRG%1,600,400,18,Oak,YN")
        .arg(i, 4, 10, QLatin1Char('0'))
        .toUtf8();
}

// Settings for port number 2 (the two literals join to "Port= 2"). A test using them must add a
// COM2 entry under [RawPorts] that names its device.
const QByteArray kSerial1 =
    "CSVFromSerialPort= 1\nDataMethod= 1\nPort= "
    "2\nBaudRate=9600\nParity=None\nBits=8\nStopBits=1\n";

// Sends 535 records, numbers 0 to 534, over the line and checks that each is printed exactly once.
// The first 533 fill 26 pages of 20 and leave 13 waiting; the last two bring the open page to 15,
// which is printed at the stop.
TEST(FeedCommand, SerialBurstsPrintEveryRecordOnce) {
    FeedHome h("");
    SerialPair pair(h.home.path());
    ASSERT_TRUE(pair.ok());
    h.home.write("QUORLB.INI",
                 "[CommSpecs]\n" + kSerial1 + "[RawPorts]\nCOM2=" + pair.deviceA().toUtf8() + "\n");
    // This file holds no PDF but takes the number 7, so the first job of the feed has to be 8. It
    // also appears in the file list below, which explains the 1 + 27, and adds no part name.
    h.home.write("out/job-000007.pdf", "an older job");
    Feed feed({"--home", h.home.path(), "--label", h.label(), "--pdf-dir", h.out});
    ASSERT_TRUE(feed.waitFor("varnook feed: serial port 2 is open")) << feed.err().toStdString();

    // A burst holding a single record, then records in random bursts with CR, LF or CR LF ends,
    // split anywhere, with and without pauses.
    pair.send(record(0) + "\r\n");
    QByteArray stream;
    const int n = 533;
    const char* ends[] = {"\r\n", "\n", "\r"};
    // The fixed seed gives the same line ends, pieces and pauses in every run, so a failure can be
    // repeated.
    std::mt19937 random(13);
    for (int i = 1; i < n; ++i) stream += record(i) + ends[random() % 3];
    for (qsizetype at = 0; at < stream.size();) {
        // A piece is 1 to 3000 bytes long and may end inside a record or between a CR and its LF.
        // The feed must neither cut a record there nor see an extra empty one. The last piece may
        // ask for more than is left; mid() then returns only the rest.
        const qsizetype len = 1 + qsizetype(random() % 3000);
        pair.send(stream.mid(at, len));
        at += len;
        if (random() % 4 == 0) QThread::msleep(random() % 300);
    }
    // Jobs 8 to 33 are the 26 full pages. Waiting for them before the last two records are sent
    // makes sure that those two land on the open page.
    ASSERT_TRUE(feed.waitFor("job-000033.pdf"))
        << feed.err().toStdString();  // 26 full pages after job 7
    pair.send(record(n) + "\r\n" +
              record(n + 1));  // the unterminated tail is printed at the stop too
    // Without this wait the SIGTERM could overtake bytes that are still inside socat, and the last
    // records would be missing through no doing of the feed.
    ASSERT_TRUE(pair.delivered());
    EXPECT_EQ(feed.stop(), 0) << feed.err().toStdString();

    QStringList files;
    QStringList parts = printedParts(h.out, &files);
    QStringList expected;
    for (int i = 0; i <= n + 1; ++i)
        expected.append(QStringLiteral("Q%1").arg(i, 4, 10, QLatin1Char('0')));
    parts.sort();
    EXPECT_EQ(parts, expected);       // every record exactly once
    EXPECT_EQ(files.size(), 1 + 27);  // 535 records: 26 full pages and one of 15, after job 7
    EXPECT_EQ(files.value(1), "job-000008.pdf");
    EXPECT_EQ(files.back(), "job-000034.pdf");
    // The multiline option lets ^ match after every line break, so this counts one report line for
    // each job and ignores job names inside other messages.
    EXPECT_EQ(feed.err().count(
                  QRegularExpression("^job-\\d{6}\\.pdf: ", QRegularExpression::MultilineOption)),
              27);
    EXPECT_TRUE(feed.err().contains("job-000034.pdf: 15 labels, 1 page"));
}

// Here a record is a key and not the label data: its second field is looked up in the part list.
// "PRG1" has to find the row holding "prg1", and "q@prg3#1" the row holding "PRG3". Q0002 is never
// asked for and must not be printed.
TEST(FeedCommand, KeyedRecordsPrintTheirRowCaseBlind) {
    FeedHome h("");
    SerialPair pair(h.home.path());
    ASSERT_TRUE(pair.ok());
    h.home.write("QUORLB.INI",
                 "[CommSpecs]\nCSVFromSerialPort= 1\nDataMethod= 3\nDataFieldNumber= 2\nPort= 1\n"
                 "BaudRate=9600\nParity=None\nBits=8\nStopBits=1\n[RawPorts]\nCOM1=" +
                     pair.deviceA().toUtf8() + "\n");
    h.home.write("parts.csv",
                 "Q0001,CAB,prg1,600,400,18,Oak,YN\nQ0002,CAB,PRG2,600,400,18,Oak,YN\nQ0003,CAB,"
                 "PRG3,600,400,18,Oak,YN\n");
    Feed feed({"--home", h.home.path(), "--label", h.label(), "--data", h.home.file("parts.csv"),
               "--pdf-dir", h.out});
    ASSERT_TRUE(feed.waitFor("varnook feed: serial port 1 is open")) << feed.err().toStdString();
    pair.send("x,PRG1\r\nx,q@prg3#1\r\nx,NOSUCH\r\n");
    // NOSUCH is the last of the three records, so once it has been reported the two before it have
    // arrived too and the feed can be stopped.
    ASSERT_TRUE(feed.waitFor("LABEL DATA MISSING")) << feed.err().toStdString();
    EXPECT_EQ(feed.stop(), 0);
    EXPECT_EQ(printedParts(h.out), (QStringList{"Q0001", "Q0003"}));
    EXPECT_TRUE(feed.err().contains("LABEL DATA MISSING: key NOSUCH")) << feed.err().toStdString();
}

// A record without a line end has to be taken once the line has been quiet for a while. Each job
// is expected while the feed is still running, although the label places 20 on a page and only one
// was asked for.
TEST(FeedCommand, UnterminatedRecordsOnTheLineAreEachTakenAfterTheQuietTime) {
    FeedHome h("");
    SerialPair pair(h.home.path());
    ASSERT_TRUE(pair.ok());
    h.home.write("QUORLB.INI",
                 "[CommSpecs]\nCSVFromSerialPort= 1\nDataMethod= 3\nDataFieldNumber= 1\nPort= 1\n"
                 "BaudRate=9600\nParity=None\nBits=8\nStopBits=1\n[RawPorts]\nCOM1=" +
                     pair.deviceA().toUtf8() + "\n");
    h.home.write("parts.csv",
                 "Q0001,CAB,PRG1,600,400,18,Oak,YN\nQ0003,CAB,PRG3,600,400,18,Oak,YN\n");
    Feed feed({"--home", h.home.path(), "--label", h.label(), "--data", h.home.file("parts.csv"),
               "--pdf-dir", h.out});
    ASSERT_TRUE(feed.waitFor("varnook feed: serial port 1 is open")) << feed.err().toStdString();
    pair.send("PRG1,x");  // neither record has a line end
    ASSERT_TRUE(feed.waitFor("job-000001.pdf")) << feed.err().toStdString();
    // Sent only after the first job was seen. Without that pause the line would carry
    // "PRG1,xPRG3,y", a single record.
    pair.send("PRG3,y");
    ASSERT_TRUE(feed.waitFor("job-000002.pdf")) << feed.err().toStdString();
    EXPECT_EQ(feed.stop(), 0);
    EXPECT_EQ(printedParts(h.out), (QStringList{"Q0001", "Q0003"}));
    EXPECT_FALSE(feed.err().contains("LABEL DATA MISSING")) << feed.err().toStdString();
}

// The feed is started before its device exists, then the device comes, goes and comes again under
// the same name. One feed process has to live through all of it and print a record from each
// connection.
TEST(FeedCommand, PortIsRetriedAndReopenedAfterTheLineGoes) {
    FeedHome h("");
    const QString dir = h.home.path();
    h.home.write("QUORLB.INI",
                 "[CommSpecs]\n" + kSerial1 + "[RawPorts]\nCOM2=" + dir.toUtf8() + "ttyA\n");
    // With one label per page each record is printed as soon as it arrives, so the test can wait
    // for its job without stopping the feed.
    h.home.write("cab2.lbl", h.home.read("cab.lbl").replace("LabPerPage=20", "LabPerPage=1"));
    Feed feed({"--home", dir, "--label", h.home.file("cab2.lbl"), "--pdf-dir", h.out});
    ASSERT_TRUE(feed.waitFor("Port number 2 is unavailable. " + dir + "ttyA: no such device"))
        << feed.err().toStdString();
    {
        SerialPair pair(dir);  // the adapter is plugged in
        ASSERT_TRUE(pair.ok());
        ASSERT_TRUE(feed.waitFor("varnook feed: serial port 2 is open"))
            << feed.err().toStdString();
        pair.send(record(1) + "\n");
        ASSERT_TRUE(feed.waitFor("job-000001.pdf")) << feed.err().toStdString();
    }  // pulled out again
    ASSERT_TRUE(feed.waitFor("varnook feed: serial port 2 is closed")) << feed.err().toStdString();
    SerialPair pair(dir);
    ASSERT_TRUE(pair.ok());
    // The "is open" line of the first connection is still in the collected text, so only a count
    // of 2 proves that the port was opened again.
    ASSERT_TRUE(feed.waitFor("varnook feed: serial port 2 is open", 20000, 2))
        << feed.err().toStdString();
    pair.send(record(2) + "\n");
    ASSERT_TRUE(feed.waitFor("job-000002.pdf")) << feed.err().toStdString();
    EXPECT_EQ(feed.stop(), 0);
    EXPECT_EQ(printedParts(h.out), (QStringList{"Q0001", "Q0002"}));
}

// Four lines go into the watched file: two records that fill a page of 2, a line too short to be a
// record, and a record without a line end. The short line must give no label and must not stop the
// one after it from being read.
TEST(FeedCommand, WatchedFolderPrintsPagesAndTheRestAtTheStop) {
    FeedHome h("");
    const QString watched = h.home.file("in/saw.txt");
    QDir().mkpath(h.home.file("in"));
    h.home.write("QUORLB.INI", "[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=" +
                                   watched.toUtf8() + "\n");
    h.home.write("cab2.lbl", h.home.read("cab.lbl").replace("LabPerPage=20", "LabPerPage=2"));
    Feed feed({"--home", h.home.path(), "--label", h.home.file("cab2.lbl"), "--pdf-dir", h.out});
    ASSERT_TRUE(feed.waitFor("varnook feed: file scan"));
    h.home.write("in/saw.txt", record(1) + "\r\n" + record(2) + "\r\nshort\r\n" +
                                   record(3));  // no line end on the last
    ASSERT_TRUE(feed.waitFor("job-000001.pdf: 2 labels")) << feed.err().toStdString();
    QElapsedTimer quiet;  // the claimed file is deleted once quiet for 2 s
    quiet.start();
    while (quiet.elapsed() < 8000 && QFileInfo::exists(watched + ".reading")) QThread::msleep(100);
    EXPECT_FALSE(QFileInfo::exists(watched + ".reading"));
    // The lower limit shows that the file was not deleted right after reading. It is below 2 s
    // because the timer starts only when the job line is seen, when part of the quiet time has
    // already passed.
    EXPECT_GE(quiet.elapsed(), 900);
    EXPECT_EQ(feed.stop(), 0);
    EXPECT_EQ(printedParts(h.out), (QStringList{"Q0001", "Q0002", "Q0003"}));
}

// The ninth field is the number of labels. The values 3, empty and "x" must give 3, 1 and 1
// labels, with a message for "x" only.
TEST(FeedCommand, RecordsPrintTheirQuantityOfLabels) {
    FeedHome h("");
    const QString watched = h.home.file("in/saw.txt");
    QDir().mkpath(h.home.file("in"));
    h.home.write("QUORLB.INI", "[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=" +
                                   watched.toUtf8() + "\n");
    // The replacement slips a second setting in behind the page size. record() makes eight fields,
    // so the text the test appends after a comma is field 9.
    h.home.write("qty.lbl",
                 h.home.read("cab.lbl").replace("LabPerPage=20", "LabPerPage=2;QtyFld= 9"));
    Feed feed({"--home", h.home.path(), "--label", h.home.file("qty.lbl"), "--pdf-dir", h.out});
    ASSERT_TRUE(feed.waitFor("varnook feed: file scan"));
    h.home.write("in/saw.txt", record(1) + ",3\r\n" + record(2) + ",\r\n" + record(3) + ",x\r\n");
    // Q0001 three times and Q0002 once make 4 labels, two full pages of 2 in one job. The single
    // label of Q0003 is left on an open page until the stop.
    ASSERT_TRUE(feed.waitFor("job-000001.pdf: 4 labels, 2 pages")) << feed.err().toStdString();
    EXPECT_EQ(feed.stop(), 0);
    EXPECT_EQ(printedParts(h.out), (QStringList{"Q0001", "Q0001", "Q0001", "Q0002", "Q0003"}));
    EXPECT_TRUE(feed.err().contains(
        "Row 1 (Q0003): quantity \"x\" is not a number of labels; 1 label printed"))
        << feed.err().toStdString();
}

// Runs the same label twice, with and without --verify. The bar code is spoiled on purpose through
// PDFPixShave, so the first run must complain and the second must stay silent, which shows that
// the check is made only on request.
TEST(FeedCommand, VerifyReadsEveryBarcodeBack) {
    // The cabinet label with a Code 128 of the program, shaved until it does not read.
    FeedHome h("", 1);
    LabelFileResult label = readLabelFile(h.label());
    ASSERT_TRUE(label.ok());
    label.document.addObject(
        {"BAR1", kKindPicture, 2900, 100, 3000, 400, "bc.wmf", {}, {}, "Tpe=11109;Itm=000;Lim=1;"});
    ASSERT_EQ(writeLabelFile(label.document, h.home.file("bar.lbl")), "");
    const QString watched = h.home.file("in/saw.txt");
    QDir().mkpath(h.home.file("in"));
    h.home.write("QUORLB.INI", "[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=" +
                                   watched.toUtf8() + "\n[PDFPrinting]\nPDFPixShave=3\n");
    for (const bool verify : {true, false}) {
        SCOPED_TRACE(verify);
        QStringList args{"--home",    h.home.path(), "--label", h.home.file("bar.lbl"),
                         "--pdf-dir", h.out};
        if (verify) args.append("--verify");
        Feed feed(args);
        ASSERT_TRUE(feed.waitFor("varnook feed: file scan"));
        h.home.write("in/saw.txt", record(1) + "\r\n");
        // The wait is for the label count and not for a job name, because both runs write into the
        // same folder and the second one gets another job number.
        ASSERT_TRUE(feed.waitFor(": 1 label")) << feed.err().toStdString();  // a page of one label
        // A bar code that does not read back is reported but does not change the exit code: 0 is
        // expected in both runs.
        EXPECT_EQ(feed.stop(), 0);
        // A PDF file's resolution: 300 dpi.
        EXPECT_EQ(feed.err().contains(
                      "Barcode BAR1 on label 1 does not read back at 300 dpi: \"%11PRG0001\""),
                  verify)
            << feed.err().toStdString();
    }
}

// No --label is given, so the feed must take the label named in the [Label] section. The relative
// folder counts from the folder given with --home, not from the directory the feed was started in.
TEST(FeedCommand, TheLastLabelInARelativeFolderIsTakenFromTheHome) {
    // As in the example shop: the home beside its labels, the label folder written relative.
    FeedHome h("");
    h.home.write("labels/cab.lbl", h.home.read("cab.lbl"));
    h.home.write("home/QUORLB.INI",
                 "[Label]\nLastLabelLayoutPath=../labels/\nLastLabelLayoutName=cab.lbl\n"
                 "[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=" +
                     h.home.file("in/saw.txt").toUtf8() + "\n");
    Feed feed({"--home", h.home.file("home"), "--pdf-dir", h.out});
    ASSERT_TRUE(feed.waitFor("varnook feed: file scan")) << feed.err().toStdString();
    // The expected path has no ".." left in it: "home" followed by "../labels/" has to be shown as
    // the "labels" folder next to it.
    EXPECT_TRUE(feed.err().contains("label " + h.home.file("labels/cab.lbl")))
        << feed.err().toStdString();
    EXPECT_EQ(feed.stop(), 0) << feed.err().toStdString();
}

// Opening a FIFO for reading normally blocks until somebody opens it for writing, and nobody does
// here. A feed that did so would hang and never answer SIGTERM, and stop() would return -100 in
// place of 0.
TEST(FeedCommand, FifoAtTheWatchedPathNeverBlocksTheFeed) {
    FeedHome h("");
    const QString watched = h.home.file("saw.txt");
    h.home.write("QUORLB.INI", "[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=" +
                                   watched.toUtf8() + "\n");
    h.home.write("cab2.lbl", h.home.read("cab.lbl").replace("LabPerPage=20", "LabPerPage=1"));
    const QStringList args{"--home",    h.home.path(), "--label", h.home.file("cab2.lbl"),
                           "--pdf-dir", h.out};
    // A FIFO at the watched name, then one left at the claimed name: each run answers SIGTERM.
    for (const QString& fifo : {watched, watched + ".reading"}) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        Feed feed(args);
        ASSERT_TRUE(feed.waitFor("is left alone: it is not a regular file"))
            << feed.err().toStdString();
        EXPECT_EQ(feed.stop(), 0) << feed.err().toStdString();
        // The watched path is looked at again and again, yet the message must come only once for
        // each run.
        EXPECT_EQ(feed.err().count("left alone"), 1) << feed.err().toStdString();
        EXPECT_TRUE(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());  // left alone
        QFile::remove(fifo);
    }
    // The same arguments with the FIFOs gone: an ordinary file under the watched name must now be
    // read, which shows that the earlier runs left nothing behind that blocks the path.
    Feed feed(args);
    ASSERT_TRUE(feed.waitFor("varnook feed: file scan"));
    h.home.write("saw.txt", record(1) + "\n");
    ASSERT_TRUE(feed.waitFor("job-000001.pdf")) << feed.err().toStdString();
    EXPECT_EQ(feed.stop(), 0);
    EXPECT_EQ(printedParts(h.out), QStringList{"Q0001"});
}

/// The parts printed in a folder, counted: part name to times printed.
QMap<QString, int> timesPrinted(const QString& folder) {
    QMap<QString, int> times;
    // A part seen for the first time is entered with 0 by operator[] and then raised to 1.
    for (const QString& part : printedParts(folder)) ++times[part];
    return times;
}

// Both ends are included: records(1, 3) holds three records, each with a line end. With from
// greater than to the result is empty.
QByteArray records(int from, int to) {
    QByteArray text;
    for (int i = from; i <= to; ++i) text += record(i) + "\n";
    return text;
}

/// Waits until every part from..to has printed at least once.
bool waitForParts(const QString& folder, int from, int to, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        // The folder is read afresh in each round, every PDF included, since new jobs appear
        // between rounds. That takes longer the more jobs there are, so keep the ranges small.
        const QMap<QString, int> times = timesPrinted(folder);
        bool all = true;
        for (int i = from; i <= to && all; ++i)
            all = times.contains(QStringLiteral("Q%1").arg(i, 4, 10, QLatin1Char('0')));
        if (all) return true;
        QThread::msleep(100);
    }
    return false;
}

struct StopCase {
    const char* name;
    int perPage, records;
    const char* killAfter;  ///< the job line after which the feed is signalled
    int signal;
    int twiceAtMost;  ///< a kill between a job's output and its record of it may repeat that job
};

// GoogleTest finds this function through the namespace of StopCase and uses it to show the
// parameter. Without it a failure would show the bytes of the struct.
void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

// Each case a test of its own: they wait for the watched file's quiet times, so ctest runs them
// side by side.
class StoppedOrKilledFeed : public testing::TestWithParam<StopCase> {};

// Ends a feed in the middle of its work, starts another on the same home and folder, and counts
// the labels of both runs together. No record may be missing, and only as many as the case allows
// may be printed twice.
TEST_P(StoppedOrKilledFeed, PrintsEveryRecordOnceAfterARestart) {
    const StopCase& c = GetParam();
    FeedHome h("");
    const QString watched = h.home.file("saw.txt");
    h.home.write("QUORLB.INI", "[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=" +
                                   watched.toUtf8() + "\n");
    h.home.write("cab2.lbl", h.home.read("cab.lbl").replace(
                                 "LabPerPage=20", "LabPerPage=" + QByteArray::number(c.perPage)));
    const QStringList args{"--home",    h.home.path(), "--label", h.home.file("cab2.lbl"),
                           "--pdf-dir", h.out};
    {
        Feed feed(args);
        ASSERT_TRUE(feed.waitFor("varnook feed: file scan")) << c.name;
        h.home.write("saw.txt", records(1, c.records));
        ASSERT_TRUE(feed.waitFor(c.killAfter)) << c.name << feed.err().toStdString();
        feed.signal(c.signal);
        // The result is not checked, since a killed feed gives -1. The call is needed for its
        // wait: the home admits only one feed at a time, so the first must be gone before the next
        // starts.
        feed.finish();
    }
    // The next run goes on where printing stood; a file written after the restart follows.
    const int last = c.records + 3;
    Feed feed(args);
    ASSERT_TRUE(feed.waitFor("varnook feed: file scan")) << c.name;
    // Written under another name and renamed later, so the feed gets the file complete. The two
    // loops below wait until the file of the first run has left both its names, the watched one
    // and the claimed one.
    h.home.write("saw-next.txt", records(c.records + 1, last));
    QElapsedTimer wait;  // the claimed file is done with first
    wait.start();
    while (wait.elapsed() < 10000 && QFileInfo::exists(watched)) QThread::msleep(50);
    while (wait.elapsed() < 10000 && QFileInfo::exists(watched + ".reading")) QThread::msleep(50);
    // QFile::rename() does not replace an existing file but returns false, so a first file that
    // was never taken shows up here and is not silently lost.
    ASSERT_TRUE(QFile::rename(h.home.file("saw-next.txt"), watched)) << c.name;
    // With one label per page every record appears while the feed runs and can be waited for. With
    // 5 on a page some may wait for the page to fill, so that case waits only until the file is
    // claimed and leaves the rest to the stop.
    if (c.perPage == 1) {
        EXPECT_TRUE(waitForParts(h.out, 1, last)) << c.name << feed.err().toStdString();
    }
    while (wait.elapsed() < 15000 && QFileInfo::exists(watched)) QThread::msleep(50);
    EXPECT_EQ(feed.stop(), 0) << c.name << feed.err().toStdString();

    const QMap<QString, int> times = timesPrinted(h.out);
    int twice = 0;
    for (int i = 1; i <= last; ++i) {
        const int n = times.value(QStringLiteral("Q%1").arg(i, 4, 10, QLatin1Char('0')));
        EXPECT_GE(n, 1) << c.name << ": record " << i << " lost";
        // Counts records, not extra labels: a record printed twice adds 1. The line below rules
        // out a third print, so twiceAtMost limits the repeats completely.
        twice += n > 1 ? 1 : 0;
        EXPECT_LE(n, 2) << c.name << ": record " << i;
    }
    EXPECT_LE(twice, c.twiceAtMost) << c.name;
    // Every number from 1 to last was found above, so an equal size means that no other part name
    // was printed.
    EXPECT_EQ(times.size(), last) << c.name;
    EXPECT_FALSE(QFileInfo::exists(watched + ".reading")) << c.name;
}

// The names give the work left at the signal: 20 records less job 1 leave 19, 12 records less two
// pages of 5 leave 2, and 20 records less job 5 leave 15. These are upper limits, as the feed goes
// on printing until the signal arrives. The function at the end supplies the test's name suffix,
// which may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    FeedCommand, StoppedOrKilledFeed,
    testing::Values(StopCase{"SigtermWith19JobsQueued", 1, 20, "job-000001.pdf", SIGTERM, 0},
                    StopCase{"SigkillWith2RecordsOfASheetPending", 5, 12, "job-000002.pdf", SIGKILL,
                             0},
                    StopCase{"SigkillWith15JobsQueued", 1, 20, "job-000005.pdf", SIGKILL, 1}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// The line carries two kinds of "^XA" to "^XZ" jobs. The offcut label must reach the printer port
// byte for byte; the one whose fields are a part record must become a PDF label and must not go to
// the port.
TEST(FeedCommand, OffcutLabelsGoRawToThePrinterPort) {
    FeedHome h("");
    SerialPair pair(h.home.path());
    ASSERT_TRUE(pair.ok());
    // The label printer's port is a FIFO the test reads.
    ASSERT_EQ(::mkfifo(QFile::encodeName(h.home.file("lp0")).constData(), 0600), 0);
    // O_NONBLOCK lets the reading end open at once although no writer is there yet. It is opened
    // before the feed starts, so the feed finds a reader when it opens the port for writing.
    const int printerPort =
        ::open(QFile::encodeName(h.home.file("lp0")).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(printerPort, 0);
    // PrinterPort chooses between the two ports. LPT2 leads to a path that does not exist, so a
    // feed that took the wrong one could not deliver the label.
    h.home.write("QUORLB.INI",
                 "[CommSpecs]\n" + kSerial1 + "[RawPorts]\nCOM2=" + pair.deviceA().toUtf8() +
                     "\nLPT1=" + h.home.file("lp0").toUtf8() +
                     "\nLPT2=" + h.home.file("missing").toUtf8() + "\nPrinterPort=LPT1:\n");
    h.home.write("cab2.lbl", h.home.read("cab.lbl").replace("LabPerPage=20", "LabPerPage=1"));
    Feed feed({"--home", h.home.path(), "--label", h.home.file("cab2.lbl"), "--pdf-dir", h.out});
    ASSERT_TRUE(feed.waitFor("varnook feed: serial port 2 is open")) << feed.err().toStdString();
    pair.send(
        "^XA^FO1,1^FDOffcut 1200 x 300^FS\r\n^XZ\r\n^XA^FDQ0005^FS^FDCAB^FS^FDPRG5^FS^XZ\r\n");
    ASSERT_TRUE(feed.waitFor("job-000001.pdf")) << feed.err().toStdString();
    EXPECT_EQ(feed.stop(), 0);
    char sent[256] = {};
    // The feed has ended, so everything it sent is already in the FIFO, which keeps the bytes as
    // long as this end stays open. If nothing was sent, read() returns 0 or -1, and the max below
    // turns either into an empty text.
    const ssize_t got = ::read(printerPort, sent, sizeof sent);
    ::close(printerPort);
    EXPECT_EQ(QByteArray(sent, int(std::max<ssize_t>(got, 0))),
              QByteArray("^XA^FO1,1^FDOffcut 1200 x 300^FS\r\n^XZ\r\n"));
    EXPECT_EQ(printedParts(h.out), QStringList{"Q0005"});
    EXPECT_FALSE(feed.err().contains("Offcut"));
}

// A label-printer job that is opened and never closed stands before 50 records. A feed that kept
// collecting until "^XZ" would swallow them all; it must drop the opening line alone, name it in a
// message and print the records.
TEST(FeedCommand, StrayLabelPrinterJobStartLosesNoRecord) {
    FeedHome h("", 10);
    SerialPair pair(h.home.path());
    ASSERT_TRUE(pair.ok());
    h.home.write("QUORLB.INI",
                 "[CommSpecs]\n" + kSerial1 + "[RawPorts]\nCOM2=" + pair.deviceA().toUtf8() + "\n");
    Feed feed({"--home", h.home.path(), "--label", h.label(), "--pdf-dir", h.out});
    ASSERT_TRUE(feed.waitFor("varnook feed: serial port 2 is open")) << feed.err().toStdString();
    QByteArray stream = "^XA^FO50,50^FDP-17^FS\r\n";  // its "^XZ" never comes
    QStringList expected;
    for (int i = 1; i <= 50; ++i) {
        stream += record(i) + "\r\n";
        expected.append(QStringLiteral("Q%1").arg(i, 4, 10, QLatin1Char('0')));
    }
    pair.send(stream);
    // With 10 labels per page the 50 records make exactly 5 jobs, so the last one proves that all
    // were printed while running and not only at the stop.
    ASSERT_TRUE(feed.waitFor("job-000005.pdf")) << feed.err().toStdString();
    EXPECT_EQ(feed.stop(), 0);
    // Compared without sorting, so the order of the records is checked as well as their number.
    EXPECT_EQ(printedParts(h.out), expected);
    EXPECT_TRUE(
        feed.err().contains("Label-printer job \"^XA^FO50,50^FDP-17^FS\" without \"^XZ\" dropped"))
        << feed.err().toStdString();
}

// The port leads to a path that does not exist. The failure has to be reported while the feed goes
// on, ending with 0 when stopped, and the path must not be created as an ordinary file.
TEST(FeedCommand, OffcutThatCannotBeSentSaysSo) {
    FeedHome h("");
    SerialPair pair(h.home.path());
    ASSERT_TRUE(pair.ok());
    h.home.write("QUORLB.INI",
                 "[CommSpecs]\n" + kSerial1 + "[RawPorts]\nCOM2=" + pair.deviceA().toUtf8() +
                     "\nLPT1=" + h.home.file("missing").toUtf8() + "\nPrinterPort=LPT1:\n");
    Feed feed({"--home", h.home.path(), "--label", h.label(), "--pdf-dir", h.out});
    ASSERT_TRUE(feed.waitFor("varnook feed: serial port 2 is open")) << feed.err().toStdString();
    pair.send("^XA^FDOFFCUT^FS^XZ\r\n");
    ASSERT_TRUE(feed.waitFor("Offcut label not sent: ")) << feed.err().toStdString();
    EXPECT_EQ(feed.stop(), 0);
    EXPECT_FALSE(QFileInfo::exists(h.home.file("missing")));
}

// Each case is a start that must be refused with exit code 2 and a message holding the text in
// says. A feed that started in spite of the fault would run into the 20 s limit, and finish()
// would return -100.
TEST(FeedCommand, SetUpErrorsExitTwo) {
    FeedHome h("");
    // Valid settings for a file scan, used by the cases where only the label or the printer is at
    // fault, so that no other error can come first.
    const QByteArray kFileScan =
        "[CommSpecs]\nCSVFromFileScan= 1\nFileScanPath=" + h.home.file("in/saw.txt").toUtf8() +
        "\nDataMethod= 1\n";
    const struct {
        const char* name;
        QByteArray ini;
        QStringList args;
        const char* says;
    } cases[] = {
        {"no feed on", "[CommSpecs]\nDataMethod= 1\n", {}, "no feed is on"},
        {"bad data method",
         "[CommSpecs]\nCSVFromFileScan= 1\nFileScanPath=/tmp/x\nDataMethod= 4\n",
         {},
         "DataMethod is 4"},
        {"unreadable label",
         "[CommSpecs]\nCSVFromFileScan= 1\nFileScanPath=/tmp/x\nDataMethod= 1\n",
         {"--label", "/nonexistent.lbl"},
         "cannot be read"},
        {"no label at all",
         "[CommSpecs]\nCSVFromFileScan= 1\nFileScanPath=/tmp/x\nDataMethod= 1\n",
         {"--label", ""},
         "no --label"},
        {"two outputs",
         "[CommSpecs]\nCSVFromFileScan= 1\nFileScanPath=/tmp/x\nDataMethod= 1\n",
         {"--printer", "Labels"},
         "not both"},
        {"unknown option", "", {"--frobnicate"}, "frobnicate"},
        // Labels that can never print: every record would be dropped.
        {"0 labels per page",
         kFileScan,
         {"--label", h.home.file("lpp0.lbl")},
         "LabPerPage) is \"0\""},
        {"-1 labels per page",
         kFileScan,
         {"--label", h.home.file("lpp-1.lbl")},
         "LabPerPage) is \"-1\""},
        {"97 labels per page",
         kFileScan,
         {"--label", h.home.file("lpp97.lbl")},
         "LabPerPage) is \"97\""},
        {"no number", kFileScan, {"--label", h.home.file("lppabc.lbl")}, "LabPerPage) is \"abc\""},
    };
    for (const char* perPage : {"0", "-1", "97", "abc"})
        h.home.write(
            QStringLiteral("lpp%1.lbl").arg(perPage),
            h.home.read("cab.lbl").replace("LabPerPage=20", "LabPerPage=" + QByteArray(perPage)));
    // A record lies ready in the watched file during all the cases. The last check of the test
    // finds it untouched, so a refused start must not claim the file.
    h.home.write("in/saw.txt", record(1) + "\n");
    for (const auto& c : cases) {
        h.home.write("QUORLB.INI", c.ini);
        // A good label is always given first. A case with its own --label adds a second one, and
        // the expected messages need the later one to count.
        QStringList args{"--home", h.home.path(), "--pdf-dir", h.out, "--label", h.label()};
        args += c.args;
        // The pair "--label" and "" stands for a start with no --label at all, so the list is
        // built again without it. Both conditions are needed: value(1) is also empty for a case
        // with no arguments and for the lone "--frobnicate".
        if (c.args.value(1).isEmpty() && c.args.value(0) == "--label")
            args = QStringList{"--home", h.home.path(), "--pdf-dir", h.out};
        Feed feed(args);
        EXPECT_EQ(feed.finish(20000), 2) << c.name;
        EXPECT_TRUE(feed.err().contains(c.says)) << c.name << ": " << feed.err().toStdString();
    }
    // "PDF file" asks for a file name at every print: nobody at the saw could give one.
    h.home.write("QUORLB.INI", kFileScan);
    // There is no --pdf-dir here, because together with --printer the start would already be
    // refused as two outputs.
    Feed pdfFile({"--home", h.home.path(), "--label", h.label(), "--printer", "PDF file"});
    EXPECT_EQ(pdfFile.finish(20000), 2);
    EXPECT_TRUE(pdfFile.err().contains("asks for a file name")) << pdfFile.err().toStdString();
    EXPECT_TRUE(QDir(h.out).isEmpty());
    EXPECT_EQ(h.home.read("in/saw.txt"), record(1) + "\n");  // no record was taken
}

// A watched file is claimed under another name and deleted after reading, so a path that names the
// settings, the label or the part list would cost the shop that file. The start has to be refused,
// also when a link leads to the label.
TEST(FeedCommand, WatchedPathIsNeverAFileTheFeedReads) {
    FeedHome h("");
    h.home.write("parts.csv", "Q0001,CAB,PRG1,600,400,18,Oak,YN\n");
    QFile::link(h.label(), h.home.file("label-link.txt"));
    const struct {
        QString watched;
        const char* says;
    } cases[] = {
        {h.home.file("QUORLB.INI"), "is the settings file"},
        {h.label(), "is the label"},
        {h.home.file("label-link.txt"), "is the label"},
        {h.home.file("parts.csv"), "is the part list"},
    };
    const QByteArray label = h.home.read("cab.lbl"), parts = h.home.read("parts.csv");
    for (const auto& c : cases) {
        const QByteArray ini =
            "[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 2\nDataFieldNumber= 1\nFileScanPath=" +
            c.watched.toUtf8() + "\n";
        h.home.write("QUORLB.INI", ini);
        Feed feed({"--home", h.home.path(), "--label", h.label(), "--data",
                   h.home.file("parts.csv"), "--pdf-dir", h.out});
        EXPECT_EQ(feed.finish(20000), 2) << c.says;
        // The message must show the path as the settings give it: for the link this is the link's
        // name, not the label it leads to.
        EXPECT_TRUE(feed.err().contains(c.says) && feed.err().contains(c.watched))
            << feed.err().toStdString();
        // Settings, label and part list must hold the same bytes after each refusal as before it.
        EXPECT_EQ(h.home.read("QUORLB.INI"), ini);
        EXPECT_EQ(h.home.read("cab.lbl"), label);
        EXPECT_EQ(h.home.read("parts.csv"), parts);
    }
}

// While one feed runs, a second start on the same home must end with code 2, however it names the
// home and whoever starts it. This keeps two feeds from sharing the home's files.
TEST(FeedCommand, OneFeedPerHomeAndSettingsNeverWritten) {
    FeedHome h("CSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=/nonexistent/saw.txt\n");
    const QByteArray ini = h.home.read("QUORLB.INI");
    // Another user's feed must reach the home too (the service set-up runs as its own user).
    ASSERT_EQ(::chmod(QFile::encodeName(h.home.path()).constData(), 0755), 0);
    ASSERT_TRUE(QFile::link(
        QDir(h.home.path()).absolutePath(),
        h.home.file("../" + QFileInfo(QDir(h.home.path()).absolutePath()).fileName() + "-link")));
    // absolutePath() gives the folder without a slash at its end, which fileName() needs to return
    // the folder's name. The link therefore lies beside the home and has to be removed separately
    // below.
    const QString linked =
        h.home.file("../" + QFileInfo(QDir(h.home.path()).absolutePath()).fileName() + "-link");
    Feed first({"--home", h.home.path(), "--label", h.label(), "--pdf-dir", h.out});
    ASSERT_TRUE(first.waitFor("varnook feed: file scan"));
    const QString temp = h.home.file("othertmp");
    QDir().mkpath(temp);
    // The same home by another name, another user name and temporary folder, another user.
    const struct {
        const char* name;
        QString prefix;
        QString home;
    } cases[] = {
        {"same path", "", h.home.path()},
        {"through a link", "", linked},
        {"another USER and TMPDIR", "USER=saw TMPDIR=" + temp + " XDG_RUNTIME_DIR=" + temp,
         h.home.path()},
        {"another user",
         ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "",
         h.home.path()},
    };
    for (const auto& c : cases) {
        QProcess p;
        // The paths are handed over as $0 to $3, so the shell does not split or expand them. Only
        // prefix is read as shell text: it holds variable settings or a setpriv command in front
        // of the program.
        p.start("bash",
                {"-c", c.prefix + " \"$0\" feed --home \"$1\" --label \"$2\" --pdf-dir \"$3\"",
                 QStringLiteral(VARNOOK_BINARY), c.home, h.label(), h.out});
        ASSERT_TRUE(p.waitForFinished(20000)) << c.name;
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 2) << c.name;
        EXPECT_TRUE(err.contains("another feed runs for the program home"))
            << c.name << ": " << err.toStdString();
    }
    QFile::remove(linked);
    EXPECT_EQ(first.stop(), 0);
    EXPECT_EQ(h.home.read("QUORLB.INI"), ini);
    // Once it has stopped, the next feed runs.
    Feed next({"--home", h.home.path(), "--label", h.label(), "--pdf-dir", h.out});
    // The stopped feed must give up its claim on the home, so that a service can be started again
    // without clearing anything away by hand.
    ASSERT_TRUE(next.waitFor("varnook feed: file scan")) << next.err().toStdString();
    EXPECT_EQ(next.stop(), 0) << next.err().toStdString();
}

// The first SIGTERM lets the feed finish what it has received, the second makes it give up and end
// with code 1. It then owes a full account: each of the 10000 records is either in a PDF or named
// in the messages.
TEST(FeedCommand, SecondSignalAbortsAndNamesEveryRecordNotPrinted) {
    FeedHome h("");
    const QString watched = h.home.file("saw.txt");
    h.home.write("QUORLB.INI", "[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=" +
                                   watched.toUtf8() + "\n");
    h.home.write("cab2.lbl",
                 h.home.read("cab.lbl"));  // 20 labels a sheet, as its layout places them
    QByteArray lots;
    // Numbers 0 to 9999 use up the four-digit names. At 20 on a page they make 500 jobs, enough
    // work that the second signal comes while most of it is still undone.
    const int n = 10000;
    for (int i = 0; i < n; ++i) lots += record(i) + "\n";
    Feed feed({"--home", h.home.path(), "--label", h.home.file("cab2.lbl"), "--pdf-dir", h.out});
    ASSERT_TRUE(feed.waitFor("varnook feed: file scan"));
    h.home.write("saw.txt", lots);
    ASSERT_TRUE(feed.waitFor("job-000001.pdf")) << feed.err().toStdString();
    feed.signal(SIGTERM);
    // The second signal is held back until the feed has reported the first. Two sent at once could
    // merge into one, since a pending signal of the same kind is not queued.
    ASSERT_TRUE(feed.waitFor("stopping"));
    feed.signal(SIGTERM);
    EXPECT_EQ(feed.finish(), 1) << feed.err().toStdString();
    // Only whole jobs are in place: no half-written file under a job's name.
    for (const QString& pdf : QDir(h.out).entryList(QDir::Files))
        EXPECT_TRUE(QRegularExpression("^job-\\d{6}\\.pdf$").match(pdf).hasMatch())
            << pdf.toStdString();
    // Every record is printed once or named as not printed, never both, never lost.
    QStringList named;
    static const QRegularExpression part("\\bQ\\d{4}\\b");
    // Only the lines that name unprinted records are searched. Other messages mention parts as
    // well, such as the last record of a job, and would make printed records look unprinted.
    for (const QString& line : feed.err().split('\n')) {
        if (!line.startsWith("not printed: ") &&
            !line.startsWith("Not printed, the feed is stopping"))
            continue;
        auto it = part.globalMatch(line);
        while (it.hasNext()) named.append(it.next().captured(0));
    }
    const QStringList printed = printedParts(h.out);
    EXPECT_FALSE(named.isEmpty());
    EXPECT_TRUE(
        feed.err().contains(QStringLiteral("stopped again: %1 more record").arg(named.size())) ||
        feed.err().contains("Not printed, the feed is stopping"))
        << feed.err().right(2000).toStdString();
    QStringList all = printed + named;
    all.sort();
    QStringList expected;
    for (int i = 0; i < n; ++i)
        expected.append(QStringLiteral("Q%1").arg(i, 4, 10, QLatin1Char('0')));
    // The sizes are compared first for a short message on failure. A record both printed and named
    // makes the list longer than expected, a lost one makes it shorter.
    EXPECT_EQ(all.size(), expected.size())
        << printed.size() << " printed, " << named.size() << " named";
    // A plain truth check, because EXPECT_EQ would write out both lists of 10000 names on a
    // failure.
    EXPECT_TRUE(all == expected);
}

// The folder is full before the first job, so its page cannot be written. It has to be kept and
// tried again until there is room, and the second page must wait behind it and not overtake it.
TEST(FeedCommand, AFullPdfFolderKeepsThePageAndPrintsItOnceThereIsRoom) {
    test::SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "a tmpfs needs root";
    FeedHome h("");
    const QString watched = h.home.file("saw.txt");
    h.home.write("QUORLB.INI", "[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=" +
                                   watched.toUtf8() + "\n");
    h.home.write("cab2.lbl", h.home.read("cab.lbl").replace("LabPerPage=20", "LabPerPage=2"));
    disk.fill();
    Feed feed(
        {"--home", h.home.path(), "--label", h.home.file("cab2.lbl"), "--pdf-dir", disk.path()});
    ASSERT_TRUE(feed.waitFor("varnook feed: file scan")) << feed.err().toStdString();
    h.home.write("saw.txt",
                 record(1) + "\n" + record(2) + "\n" + record(3) + "\n" + record(4) + "\n");
    // The message has to give the cause, the job's name and the text of both records, so that
    // someone at the saw knows which labels are still to come.
    ASSERT_TRUE(feed.waitFor("Not printed, tried again in 5 s")) << feed.err().toStdString();
    EXPECT_TRUE(feed.err().contains("No space left on device") &&
                feed.err().contains("job-000001.pdf") &&
                feed.err().contains("2 records: " + record(1) + " | " + record(2)))
        << feed.err().toStdString();
    EXPECT_FALSE(feed.err().contains("job-000001.pdf: 2 labels"));
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files), QStringList());  // no empty job file
    disk.unfill();  // room again: the page is printed, then the next, in order
    // The feed tries again every 5 s, well within the 20 s this waits. Job 2 comes last, so job 1
    // must have been printed by then.
    ASSERT_TRUE(feed.waitFor("job-000002.pdf: 2 labels")) << feed.err().toStdString();
    EXPECT_EQ(feed.stop(), 0);
    EXPECT_TRUE(
        feed.err().contains("job-000001.pdf: 2 labels, 1 page (2 records, last " + record(2)));
    EXPECT_EQ(printedParts(disk.path()), (QStringList{"Q0001", "Q0002", "Q0003", "Q0004"}));
    EXPECT_EQ(feed.err().count("Not printed"), 1) << "said once while the fault lasts";
}

// The folder for the PDFs must not lead into the folder of the CNC programs. This is checked at
// the start for several spellings of the path, and again while running, when the folder is swapped
// for a link.
TEST(FeedCommand, PdfFolderNeverWritesIntoTheCncFolderOrOverWhatTheFeedReads) {
    FeedHome h("");
    const QString watched = h.home.file("saw.txt");
    const QString cnc = h.home.file("cnc");
    QDir().mkpath(cnc + "/sub");
    h.home.write("cnc/PRG1.tcn", "TCN\n");
    h.home.write("QUORLB.INI", "[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=" +
                                   watched.toUtf8() +
                                   "\n[LabelSourcePaths]\nCNCFolder=" + cnc.toUtf8() + "/\n");
    h.home.write("cab2.lbl", h.home.read("cab.lbl").replace("LabPerPage=20", "LabPerPage=2"));
    ASSERT_EQ(::symlink(QFile::encodeName(cnc).constData(),
                        QFile::encodeName(h.home.file("cnclink")).constData()),
              0);
    // The folder itself, one below it, a link to it and a path that passes through "..": comparing
    // the paths as text would catch only the first two.
    for (const QString& folder :
         {cnc, cnc + "/sub", h.home.file("cnclink"), h.home.file("out/../cnc/sub/")}) {
        Feed feed(
            {"--home", h.home.path(), "--label", h.home.file("cab2.lbl"), "--pdf-dir", folder});
        EXPECT_EQ(feed.finish(20000), 2) << folder.toStdString();
        EXPECT_TRUE(feed.err().contains("lies in the CNC program folder " + cnc))
            << feed.err().toStdString();
    }

    // Links in the PDF folder are passed over like taken names: one leading into the CNC folder,
    // one to the label.
    const QByteArray label = h.home.read("cab2.lbl");
    // The target new.pdf does not exist, so a check that follows links would take the name for
    // free, and creating the file would then put it into the CNC folder. With this name and the
    // next one taken, the first job must get number 3.
    ASSERT_EQ(::symlink(QFile::encodeName(cnc + "/new.pdf").constData(),
                        QFile::encodeName(h.out + "/job-000001.pdf").constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(h.home.file("cab2.lbl")).constData(),
                        QFile::encodeName(h.out + "/job-000002.pdf").constData()),
              0);
    Feed feed({"--home", h.home.path(), "--label", h.home.file("cab2.lbl"), "--pdf-dir", h.out});
    ASSERT_TRUE(feed.waitFor("varnook feed: file scan")) << feed.err().toStdString();
    h.home.write("saw.txt", record(1) + "\n" + record(2) + "\n");
    ASSERT_TRUE(feed.waitFor("job-000003.pdf: 2 labels")) << feed.err().toStdString();

    // The folder is swapped for a link into the CNC folder while the feed runs: the job is kept
    // and tried again, and prints once the folder is back.
    const QString aside = h.home.file("out.aside");
    ASSERT_TRUE(QDir().rename(h.out, aside));
    ASSERT_EQ(::symlink(QFile::encodeName(cnc).constData(), QFile::encodeName(h.out).constData()),
              0);
    h.home.write("saw.txt", record(3) + "\n" + record(4) + "\n");
    ASSERT_TRUE(feed.waitFor("Not printed, tried again in 5 s")) << feed.err().toStdString();
    EXPECT_TRUE(feed.err().contains("lies in the CNC program folder") &&
                feed.err().contains(record(3) + " | " + record(4)))
        << feed.err().toStdString();
    // This removes the link and not the folder behind it, so the real folder can be moved back to
    // its name.
    ASSERT_TRUE(QFile::remove(h.out));
    ASSERT_TRUE(QDir().rename(aside, h.out));
    ASSERT_TRUE(feed.waitFor("job-000004.pdf: 2 labels")) << feed.err().toStdString();
    EXPECT_EQ(feed.stop(), 0);
    EXPECT_EQ(printedParts(h.out), (QStringList{"Q0001", "Q0002", "Q0003", "Q0004"}));
    // The CNC folder must hold just the program it began with: neither the links nor the swapped
    // folder let a PDF in.
    EXPECT_EQ(QDir(cnc).entryList(QDir::Files), QStringList{"PRG1.tcn"});
    EXPECT_EQ(h.home.read("cab2.lbl"), label);
}

// Both feeds get the same watched path but have their own home and PDF folder, so the rule of one
// feed per home does not keep them apart. Each record must appear once in the two folders
// together.
TEST(FeedCommand, TwoHomesWatchingOneFilePrintEachRecordOnce) {
    // Two program homes, one saw file: only the feed that holds the file's lock reads it.
    FeedHome a(""), b("");
    const QString watched = a.home.file("saw/saw.txt");
    QDir().mkpath(a.home.file("saw"));
    for (FeedHome* h : {&a, &b}) {
        h->home.write("QUORLB.INI",
                      "[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=" +
                          watched.toUtf8() + "\n");
        h->home.write("cab2.lbl", h->home.read("cab.lbl").replace("LabPerPage=20", "LabPerPage=2"));
    }
    Feed first({"--home", a.home.path(), "--label", a.home.file("cab2.lbl"), "--pdf-dir", a.out});
    Feed second({"--home", b.home.path(), "--label", b.home.file("cab2.lbl"), "--pdf-dir", b.out});
    ASSERT_TRUE(first.waitFor("varnook feed: file scan")) << first.err().toStdString();
    ASSERT_TRUE(second.waitFor("varnook feed: file scan")) << second.err().toStdString();
    QStringList expected;
    for (int i = 1; i <= 6; i += 2) {
        // Two records fill one page, so each round is printed without a stop. The loop below waits
        // for it before the next round writes under the same name.
        a.home.write("saw/saw.txt", record(i) + "\n" + record(i + 1) + "\n");
        expected << QStringLiteral("Q%1").arg(i, 4, 10, QLatin1Char('0'))
                 << QStringLiteral("Q%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000 &&
               (printedParts(a.out) + printedParts(b.out)).size() < expected.size())
            QThread::msleep(50);
    }
    EXPECT_EQ(first.stop(), 0);
    EXPECT_EQ(second.stop(), 0);
    // Either feed may get a round, so only the sum of both folders is compared, and the message
    // about the other feed may come from either of them.
    QStringList all = printedParts(a.out) + printedParts(b.out);
    all.sort();
    EXPECT_EQ(all, expected) << first.err().toStdString() << second.err().toStdString();
    EXPECT_TRUE(
        (first.err() + second.err()).contains("is left alone: another feed reads it (process "))
        << first.err().toStdString() << second.err().toStdString();
}

// The parameter file lies in USER, next to the PROG folder that CNCFolder names. The start must be
// refused whether the watched path names the file plainly, through ".." or through a link.
TEST(FeedCommand, AWatchedPathNamingTheMachineParametersIsRefused) {
    FeedHome h("");
    // The content is a valid record on purpose: a feed that did take the file would print a label
    // and delete it, and both are checked at the end.
    const QByteArray parameters = record(1) + "\n";
    h.home.write("cnc/USER/Ostrin1.par", parameters);
    QDir().mkpath(h.home.file("cnc/PROG"));
    ASSERT_EQ(::symlink(QFile::encodeName(h.home.file("cnc/USER/Ostrin1.par")).constData(),
                        QFile::encodeName(h.home.file("saw.txt")).constData()),
              0);
    for (const QString& watched :
         {h.home.file("cnc/USER/Ostrin1.par"), h.home.file("cnc/PROG/../USER/Ostrin1.par"),
          h.home.file("saw.txt")}) {
        h.home.write(
            "QUORLB.INI",
            "[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=" + watched.toUtf8() +
                "\n[LabelSourcePaths]\nCNCFolder=" + h.home.file("cnc/PROG/").toUtf8() + "\n");
        Feed feed({"--home", h.home.path(), "--label", h.label(), "--pdf-dir", h.out});
        EXPECT_EQ(feed.finish(20000), 2) << watched.toStdString();
        EXPECT_TRUE(feed.err().contains("is the machine parameter file"))
            << feed.err().toStdString();
    }
    EXPECT_EQ(h.home.read("cnc/USER/Ostrin1.par"), parameters);
    EXPECT_TRUE(QDir(h.out).isEmpty());
}

TEST(FeedCommand, ALogReaderThatGoesAwayOrAHangUpLosesNoRecord) {
    // Standard error into a FIFO whose reader leaves after one byte: the next line would end
    // the feed by SIGPIPE. A hang-up stops it as SIGTERM does, printing what was received.
    FeedHome h("");
    const QString watched = h.home.file("saw.txt");
    h.home.write("QUORLB.INI", "[CommSpecs]\nCSVFromFileScan= 1\nDataMethod= 1\nFileScanPath=" +
                                   watched.toUtf8() + "\n");
    h.home.write("cab3.lbl", h.home.read("cab.lbl").replace("LabPerPage=20", "LabPerPage=3"));
    const QString log = h.home.file("log");
    ASSERT_EQ(::mkfifo(QFile::encodeName(log).constData(), 0600), 0);
    QProcess p;
    // With exec the feed replaces the shell and keeps its process number, so the state seen
    // through p and the SIGHUP below concern the feed itself.
    p.start("bash",
            {"-c", "exec \"$0\" feed --home \"$1\" --label \"$2\" --pdf-dir \"$3\" 2>\"$4\"",
             QStringLiteral(VARNOOK_BINARY), h.home.path(), h.home.file("cab3.lbl"), h.out, log});
    ASSERT_TRUE(p.waitForStarted());
    // Opening waits until the shell opens the FIFO for writing, and the shell waits for this
    // reader in turn, so both get on together.
    const int reader = ::open(QFile::encodeName(log).constData(), O_RDONLY);
    ASSERT_GE(reader, 0);
    char byte = 0;
    // One byte proves that the feed has begun to write. Once the reader is closed, its next
    // message meets a FIFO with no reader.
    ASSERT_EQ(::read(reader, &byte, 1), 1);
    ::close(reader);
    h.home.write("saw.txt",
                 record(1) + "\n" + record(2) + "\n" + record(3) + "\n" + record(4) + "\n");
    QElapsedTimer t;
    t.start();
    // Three of the four records fill a page and are printed at once. The loop also ends when the
    // feed does, so a feed ended by SIGPIPE is caught by the check below without the full wait.
    while (t.elapsed() < 20000 && printedParts(h.out).size() < 3 && p.state() == QProcess::Running)
        QThread::msleep(50);
    ASSERT_EQ(p.state(), QProcess::Running) << "exit " << p.exitCode();
    ::kill(p.processId(), SIGHUP);
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    // Q0004 was alone on an open page when the hang-up came, so finding it here shows that SIGHUP
    // prints the rest as a normal stop does.
    EXPECT_EQ(printedParts(h.out), (QStringList{"Q0001", "Q0002", "Q0003", "Q0004"}));
}

}  // namespace
}  // namespace varnook
