#include "app/FeedCommand.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <memory>

#include "app/CommandOutput.h"
#include "base/Paths.h"
#include "journal/PrintJournal.h"
#include "partdata/PartListLoader.h"
#include "printing/PrintJob.h"
#include "printing/PrintJobRunner.h"
#include "printing/TargetResolution.h"
#include "printing/printer/PrinterOutput.h"
#include "sawfeed/FeedHost.h"
#include "sawfeed/FeedLock.h"
#include "sawfeed/FeedTable.h"
#include "sawfeed/SawFeed.h"
#include "shell/AppState.h"
#include "surface/PageDocument.h"
#include "surface/PageWriters.h"

namespace varnook {

namespace {

int usage(const QString& why) {
    return commandUsageError(feedCommandTable(), why);
}

// At file level because a signal handler gets no context of its own. The handler writes to end 1,
// and the event loop watches end 0.
int signalPipe[2] = {-1, -1};

// Does no more than write(), one of the few calls allowed inside a signal handler. The pipe does
// not block, so a full one loses the byte instead of hanging the program, and the bytes already
// waiting still wake the loop.
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

/// The number after the highest "job-NNNNNN.pdf" in a folder.
int nextJobNumber(const QString& folder) {
    // Exactly six digits count. With job-000007.pdf and job-000012.pdf in the folder the result is
    // 13; a folder without such names gives 1.
    static const QRegularExpression name(QStringLiteral("^job-(\\d{6})\\.pdf$"));
    int highest = 0;
    for (const QString& file : QDir(folder).entryList(QDir::Files)) {
        const QRegularExpressionMatch m = name.match(file);
        if (m.hasMatch()) highest = std::max(highest, m.captured(1).toInt());
    }
    return highest + 1;
}

}  // namespace

const CommandTable& feedCommandTable() {
    static const CommandTable table{
        "feed",
        "[--home DIR] [--label FILE] [--data FILE] [--printer NAME | --pdf-dir DIR] [--verify]",
        {
            kHomeOption,
            {"label", "FILE", "The label layout; else the settings' last label."},
            {"data", "FILE", "The part list of methods 2 and 3."},
            {"printer", "NAME", "Print on this printer; else the label's printer."},
            {"pdf-dir", "DIR", "Write one PDF per job here."},
            {"verify", nullptr, "Read every barcode back at the printer's resolution."},
        }};
    return table;
}

int runFeedCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    if (const std::optional<int> done = parseCommand(parser, feedCommandTable(), arguments))
        return *done;
    const QString home = QStringLiteral("home"), label = QStringLiteral("label"),
                  data = QStringLiteral("data"), printer = QStringLiteral("printer"),
                  pdfDir = QStringLiteral("pdf-dir");
    if (parser.isSet(printer) && parser.isSet(pdfDir))
        return usage(QStringLiteral("choose --printer or --pdf-dir, not both"));

    const QString homeDir = programHome(parser.value(home));
    if (!QFileInfo(homeDir).isDir())
        return usage(QStringLiteral("the program home %1 is not a folder").arg(homeDir));
    // One feed per program home, the window's included: taken before anything is read.
    FeedLock lock;
    FeedLock watchLock;  // and one feed per watched file, whatever its home: taken at the claim
    const QString locked = lock.acquire(homeDir);
    if (!locked.isEmpty()) return usage(locked);
    AppState app(homeDir);  // the settings are read, never written
    app.setPrinterListProvider(&installedPrinterNames);
    bool failed = false;
    QObject::connect(&app, &AppState::message, [&](const UserMessage& m) {
        say(m.text.simplified());
        if (m.kind == UserMessage::Kind::Error) failed = true;
    });
    app.loadSettings();
    const FeedSettings feed = app.feed();
    if (!feed.fromSerialPort && !feed.fromFileScan)
        return usage(
            QStringLiteral("no feed is on in %1 ([CommSpecs] CSVFromSerialPort or CSVFromFileScan)")
                .arg(app.settings().file().path()));
    if (feed.dataMethod < 1 || feed.dataMethod > 3)
        return usage(QStringLiteral("[CommSpecs] DataMethod is %1; it must be 1, 2 or 3")
                         .arg(feed.dataMethod));
    if (!feed.fromSerialPort && feed.fileScanPath.isEmpty())
        return usage(
            QStringLiteral("the file-scan feed is on but [CommSpecs] FileScanPath is empty"));

    QString labelPath = parser.value(label);
    if (labelPath.isEmpty()) {
        const Settings& s = app.settings();
        if (s.lastLabelLayoutName().isEmpty())
            return usage(QStringLiteral("no --label and no last label in the settings"));
        labelPath = app.lastLabelFolder() + s.lastLabelLayoutName();
    }
    if (!app.openLabel(QFileInfo(labelPath).absoluteFilePath()) || failed)
        return usage(QStringLiteral("the label %1 cannot be read").arg(labelPath));
    const QString unprintable = feedLabelRefusal(app.label(), app.labelPath());
    if (!unprintable.isEmpty()) return usage(unprintable);

    if (parser.isSet(data)) {
        PartListResult list = loadPartList(parser.value(data), app.dataTypeCode());
        if (!list.error.isEmpty()) return usage(list.error);
        if (!list.information.isEmpty()) return usage(list.information);
        app.setDataFile(folderOf(QFileInfo(parser.value(data)).absoluteFilePath()),
                        fileNameOf(parser.value(data)));
        app.importPartList(std::move(list));
        app.partTable().setAllMarked(true);
    }

    // The watched file is claimed and deleted: it must never be one of the files the feed reads.
    if (!feed.fromSerialPort) {
        if (const QString clash = app.watchedPathClash(feed.fileScanPath); !clash.isEmpty())
            return usage(clash);
    }

    QString pdfFolder;
    QString printerName;
    if (parser.isSet(pdfDir)) {
        pdfFolder = QFileInfo(parser.value(pdfDir)).absoluteFilePath();
        if (!QFileInfo(pdfFolder).isDir() || !QFileInfo(pdfFolder).isWritable())
            return usage(QStringLiteral("--pdf-dir %1 is not a writable folder").arg(pdfFolder));
        if (const QString refusal = app.outputRefusal(pdfFolder, app.printJobInput());
            !refusal.isEmpty())
            return usage(refusal);
    } else {
        printerName = parser.isSet(printer) ? parser.value(printer) : app.labelPrinter();
        if (printerName.isEmpty())
            return usage(QStringLiteral("the label names no printer; give --printer or --pdf-dir"));
        if (const QString refusal = feedPrinterRefusal(printerName, app.labelPath());
            !refusal.isEmpty())
            return usage(refusal + QStringLiteral(" Or give --printer or --pdf-dir."));
        if (app.findLabelPrinter(printerName) != PrinterCheck::Installed)
            return usage(QStringLiteral("the printer \"%1\" is not installed").arg(printerName));
    }

    // The printer's resolution is asked once for the run, not for every job.
    const double targetDpi =
        targetResolution(PrintTarget{pdfFolder.isEmpty() ? printerName : kPdfFilePrinter, {}},
                         app.preferences().pdfDpi);
    const bool verify = parser.isSet(QStringLiteral("verify"));

    // Jobs run one at a time on the runner's long-lived thread: its font caches stay warm from
    // job to job, which matters when every sheet is a job of its own.
    // Every label printed is recorded in the home's journal; a journal out of order never stops the
    // feed.
    const std::unique_ptr<PrintJournal> journal = homeJournal(app.home(), app.profile());
    journal->setFaultHandler(
        [](const QString& line) { say(QStringLiteral("varnook feed: ") + line); });
    PrintJobRunner runner;
    SawFeed sawFeed;
    int nextJob = pdfFolder.isEmpty() ? 0 : nextJobNumber(pdfFolder);
    bool stopping = false;
    bool aborting = false;  // a second signal: the running job is aborted, nothing more printed
    std::function<void()> quitWhenDone;
    std::function<void()> endAborted;
    FeedHost::Hooks hooks;
    hooks.input = [&](const FeedJob& job) {
        PrintJobInput input = app.feedJobInput(job);
        // Job files take the offset set for the "PDF file" printer.
        input.printerOffset =
            app.settings().printerOffset(pdfFolder.isEmpty() ? printerName : kPdfFilePrinter);
        input.printerDpi = targetDpi;
        if (verify) input.preferences.verifyBarcodes = true;
        return input;
    };
    hooks.output = [&](const PrintJobInput& input) {
        FeedHost::Output out;
        if (pdfFolder.isEmpty()) {
            out.name = printerName;
            out.makeSink = [printerName, name = app.labelFileName()] {
                return std::make_unique<PrinterPageWriter>(printerName, name);
            };
            return out;
        }
        // Numbered after the highest there at start; a name taken since (also by a link) is
        // passed over, and a job tried again keeps the number its failure left free.
        const QDir folder(pdfFolder);
        for (;;) {
            out.name =
                folder.filePath(QStringLiteral("job-%1.pdf").arg(nextJob, 6, 10, QLatin1Char('0')));
            if (!QFileInfo::exists(out.name) && !QFileInfo(out.name).isSymLink()) break;
            ++nextJob;
        }
        // The folder may have been moved into the CNC folder since the start: the job fails,
        // keeps its records and is tried again.
        out.refusal = app.outputRefusal(out.name, input);
        out.makeSink = [path = out.name] { return std::make_unique<PdfPageWriter>(path); };
        return out;
    };
    hooks.ended = [&](const FeedHost::Ended& e) {
        const PrintJobResult& r = e.result;
        const QString concerns = e.job.kind == FeedJob::Kind::Key
                                     ? FeedEngine::jobText(e.job)
                                     : QStringLiteral("%1 record%2, last %3")
                                           .arg(e.job.records.size())
                                           .arg(e.job.records.size() == 1 ? "" : "s", e.job.lastIn);
        if (!r.failure.isEmpty()) {
            say(QStringLiteral("%1: %2").arg(r.failure, concerns));
        } else if (!e.written) {
            // The feed names the records and tries the job again.
        } else if (r.produced) {
            say(QStringLiteral("%1: %2 label%3, %4 page%5 (%6)")
                    .arg(pdfFolder.isEmpty() ? e.output : QFileInfo(e.output).fileName())
                    .arg(r.labels)
                    .arg(r.labels == 1 ? "" : "s")
                    .arg(r.pagesPut)
                    .arg(r.pagesPut == 1 ? "" : "s")
                    .arg(concerns));
        }
        for (const QString& line : r.errors)
            if (line != kNoErrorsReported) say(QStringLiteral("%1 (%2)").arg(line, concerns));
        if (e.written && !pdfFolder.isEmpty()) ++nextJob;
    };
    hooks.next = [&] {
        if (aborting) {
            endAborted();
            return;
        }
        // The next waiting job starts at once; a stop ends the program once all are printed.
        QTimer::singleShot(0, &sawFeed, [&] {
            sawFeed.dispatch();
            quitWhenDone();
        });
    };
    FeedHost host(sawFeed, runner, std::move(hooks));
    host.setJournal(journal.get());

    // A stop ends the program once all is printed; 1 when records were given up.
    quitWhenDone = [&] {
        if (stopping && !host.running() && !sawFeed.hasWork() && sawFeed.stopped())
            QCoreApplication::exit(sawFeed.givenUp() > 0 ? 1 : 0);
    };
    // Every record not printed is named, so none is lost without a word.
    endAborted = [&] {
        const QStringList left = sawFeed.unprinted();
        say(QStringLiteral("varnook feed: stopped again: %1 more record%2 not printed")
                .arg(left.size())
                .arg(left.size() == 1 ? "" : "s"));
        for (const QString& record : left) say(QStringLiteral("not printed: %1").arg(record));
        QCoreApplication::exit(1);
    };
    QObject::connect(&sawFeed, &SawFeed::errorLine, [](const QString& line) { say(line); });
    // The port's state, when it changes: an operator sees the cable come and go.
    bool portShownOpen = false;
    QObject::connect(&sawFeed, &SawFeed::portChanged, [&](bool open) {
        if (open == portShownOpen) return;
        portShownOpen = open;
        say(QStringLiteral("varnook feed: serial port %1 is %2")
                .arg(app.settings().port().port)
                .arg(open ? "open" : "closed"));
    });
    QObject::connect(&sawFeed, &SawFeed::stoppedReading, [&] { quitWhenDone(); });

    // SIGTERM, SIGINT and SIGHUP: stop reading, print what was received, end; a second one aborts.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return usage(QStringLiteral("no signal pipe"));
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);  // a closed terminal stops the feed as Ctrl+C does
    // A log reader that went away, or a FIFO port's, must not end the feed with records unprinted:
    // the write fails and is told instead.
    ::signal(SIGPIPE, SIG_IGN);
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    int exitCode = -1;
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        char buffer[16];
        while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        if (aborting) return;
        if (stopping) {
            say(QStringLiteral("varnook feed: stopped again: the running job is aborted"));
            runner.abort();
            aborting = true;
            exitCode = 1;
            if (!host.running())
                endAborted();  // else once the job has returned, so its end is known
            return;
        }
        stopping = true;
        say(QStringLiteral("varnook feed: stopping: printing what was received"));
        sawFeed.finish();
        quitWhenDone();
    });

    sawFeed.setWatchedGuard([&app, &watchLock](const QString& path) {
        if (QString clash = app.watchedPathClash(path); !clash.isEmpty()) return clash;
        return watchLock.acquireWatched(path);
    });
    sawFeed.configure(feed, app.settings().port(), app.settings().rawPorts(),
                      app.labelSettings().labelsPerPage);
    say(QStringLiteral("varnook feed: %1, data method %2, label %3, output %4")
            .arg(feed.fromSerialPort
                     ? QStringLiteral("serial port %1 (%2)")
                           .arg(app.settings().port().port)
                           .arg(app.settings().rawPorts().sawPortDevice(app.settings().port().port))
                     : QStringLiteral("file scan of %1").arg(feed.fileScanPath))
            .arg(feed.dataMethod)
            .arg(app.labelPath(), pdfFolder.isEmpty() ? printerName : pdfFolder));
    sawFeed.start();
    const int code = QCoreApplication::exec();
    if (exitCode == 1) runner.abort();
    runner.wait();
    return exitCode >= 0 ? exitCode : code;
}

}  // namespace varnook
