#include "app/FeedCommand.h"

#include <csignal>
#include <cstdio>
#include <memory>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include "base/Paths.h"
#include "journal/PrintJournal.h"
#include "partdata/PartListLoader.h"
#include "printing/PrintJob.h"
#include "surface/PageDocument.h"
#include "printing/printer/PrinterOutput.h"
#include "surface/PageWriters.h"
#include "sawfeed/FeedLock.h"
#include "sawfeed/FeedTable.h"
#include "sawfeed/SawFeed.h"
#include "shell/AppState.h"

namespace varnook {

namespace {

void say(const QString& line) {
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

int usage(const QString& why) { return commandUsageError(feedCommandTable(), why); }

int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

/// The number after the highest "job-NNNNNN.pdf" in a folder.
int nextJobNumber(const QString& folder) {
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
    static const CommandTable table{"feed",
                                    "[--home DIR] [--label FILE] [--data FILE] [--printer NAME | --pdf-dir DIR]",
                                    {
                                        {"home", "DIR", "The program home: the folder of QUORLB.INI."},
                                        {"label", "FILE", "The label layout; else the settings' last label."},
                                        {"data", "FILE", "The part list of methods 2 and 3."},
                                        {"printer", "NAME", "Print on this printer; else the label's printer."},
                                        {"pdf-dir", "DIR", "Write one PDF per job here."},
                                    }};
    return table;
}

int runFeedCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    addCommandOptions(parser, feedCommandTable());
    const QString home = QStringLiteral("home"), label = QStringLiteral("label"), data = QStringLiteral("data"),
                  printer = QStringLiteral("printer"), pdfDir = QStringLiteral("pdf-dir");
    if (!parser.parse(arguments)) return usage(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) return printCommandUsage(feedCommandTable());
    if (!parser.positionalArguments().isEmpty())
        return usage(QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().front()));
    if (parser.isSet(printer) && parser.isSet(pdfDir)) return usage(QStringLiteral("choose --printer or --pdf-dir, not both"));

    const QString homeDir = programHome(parser.value(home));
    if (!QFileInfo(homeDir).isDir()) return usage(QStringLiteral("the program home %1 is not a folder").arg(homeDir));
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
        return usage(QStringLiteral("no feed is on in %1 ([CommSpecs] CSVFromSerialPort or CSVFromFileScan)").arg(app.settings().file().path()));
    if (feed.dataMethod < 1 || feed.dataMethod > 3)
        return usage(QStringLiteral("[CommSpecs] DataMethod is %1; it must be 1, 2 or 3").arg(feed.dataMethod));
    if (!feed.fromSerialPort && feed.fileScanPath.isEmpty())
        return usage(QStringLiteral("the file-scan feed is on but [CommSpecs] FileScanPath is empty"));

    QString labelPath = parser.value(label);
    if (labelPath.isEmpty()) {
        const Settings& s = app.settings();
        if (s.lastLabelLayoutName().isEmpty()) return usage(QStringLiteral("no --label and no last label in the settings"));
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
        app.setDataFile(folderOf(QFileInfo(parser.value(data)).absoluteFilePath()), fileNameOf(parser.value(data)));
        app.importPartList(std::move(list));
        app.partTable().setAllMarked(true);
    }

    // The watched file is claimed and deleted: it must never be one of the files the feed reads.
    if (!feed.fromSerialPort) {
        if (const QString clash = app.watchedPathClash(feed.fileScanPath); !clash.isEmpty()) return usage(clash);
    }

    QString pdfFolder;
    QString printerName;
    if (parser.isSet(pdfDir)) {
        pdfFolder = QFileInfo(parser.value(pdfDir)).absoluteFilePath();
        if (!QFileInfo(pdfFolder).isDir() || !QFileInfo(pdfFolder).isWritable())
            return usage(QStringLiteral("--pdf-dir %1 is not a writable folder").arg(pdfFolder));
        if (const QString refusal = app.outputRefusal(pdfFolder, app.printJobInput()); !refusal.isEmpty()) return usage(refusal);
    } else {
        printerName = parser.isSet(printer) ? parser.value(printer) : app.labelPrinter();
        if (printerName.isEmpty()) return usage(QStringLiteral("the label names no printer; give --printer or --pdf-dir"));
        if (const QString refusal = feedPrinterRefusal(printerName, app.labelPath()); !refusal.isEmpty())
            return usage(refusal + QStringLiteral(" Or give --printer or --pdf-dir."));
        if (app.findLabelPrinter(printerName) != PrinterCheck::Installed)
            return usage(QStringLiteral("the printer \"%1\" is not installed").arg(printerName));
    }

    // Every label printed is recorded in the home's journal; a journal out of order never stops the feed.
    const std::unique_ptr<PrintJournal> journal = homeJournal(app.home(), app.profile());
    journal->setFaultHandler([](const QString& line) { say(QStringLiteral("varnook feed: ") + line); });

    // Jobs run one at a time on one long-lived thread: its font caches stay warm from job to job,
    // which matters when every sheet is a job of its own.
    QThread printThread;
    printThread.setObjectName(QStringLiteral("feed printing"));
    printThread.start();
    QObject printWorker;
    printWorker.moveToThread(&printThread);
    std::atomic<int> abortFlag{0};
    bool jobRunning = false;
    PrintJobResult lastResult;
    SawFeed sawFeed;
    std::function<void()> jobFinished;
    const auto startJob = [&](PrintJobInput input, std::function<std::unique_ptr<PageSink>()> makeSink) {
        jobRunning = true;
        abortFlag.store(0);
        QMetaObject::invokeMethod(&printWorker, [&, input = std::move(input), makeSink = std::move(makeSink)] {
            PrintJobResult r;
            try {
                PageDocument pages;
                pages.setPreview(false);
                r = runPrintJob(input, pages, &abortFlag);
                if (r.produced && !r.aborted && pages.pageCount() > 0) {
                    std::unique_ptr<PageSink> sink = makeSink();
                    bool ok = sink->begin(pages.paperSize());
                    for (int i = 0; ok && i < pages.pageCount() && abortFlag.load() == 0; ++i) {
                        if (input.journal) input.journal->pageOut(i);
                        ok = sink->addPage(pages.page(i));
                    }
                    if (ok && abortFlag.load() == 0) {
                        ok = sink->finish();
                    } else {
                        sink->cancel();
                        if (ok) r.aborted = true;  // stopped before its output was complete
                    }
                    if (!ok) sink->cancel();
                    r.outputError = sink->error();
                    r.pagesPut = sink->pages();
                    if (input.journal)
                        input.journal->jobEnded(r.pagesPut, !r.outputError.isEmpty() ? r.outputError
                                                            : r.aborted ? QStringLiteral("aborted") : QString());
                }
            } catch (const std::exception& e) {
                r.failure = QStringLiteral("Reported error.  ") + QString::fromLocal8Bit(e.what());
            }
            QMetaObject::invokeMethod(&sawFeed, [&, r] {
                lastResult = r;
                jobRunning = false;
                jobFinished();
            });
        });
    };
    const auto stopPrinting = [&] {
        printThread.quit();
        printThread.wait();
    };
    int nextJob = pdfFolder.isEmpty() ? 0 : nextJobNumber(pdfFolder);
    QString currentJob;   // what the running job concerns, for its line
    QString currentName;  // its output
    bool stopping = false;
    bool aborting = false;  // a second signal: the running job is aborted, nothing more printed

    // A stop ends the program once all is printed; 1 when records were given up.
    const auto quitWhenDone = [&] {
        if (stopping && !jobRunning && !sawFeed.hasWork() && sawFeed.stopped()) QCoreApplication::exit(sawFeed.givenUp() > 0 ? 1 : 0);
    };
    // Every record not printed is named, so none is lost without a word.
    const auto endAborted = [&] {
        const QStringList left = sawFeed.unprinted();
        say(QStringLiteral("varnook feed: stopped again: %1 more record%2 not printed")
                .arg(left.size())
                .arg(left.size() == 1 ? "" : "s"));
        for (const QString& record : left) say(QStringLiteral("not printed: %1").arg(record));
        QCoreApplication::exit(1);
    };
    sawFeed.setHost([&] { return jobRunning; },
                    [&](const FeedJob& job) {
                        PrintJobInput input;
                        if (job.kind == FeedJob::Kind::Page) {
                            fillFeedTable(app.partTable(), job.records);
                            app.applyFieldNames();
                            app.countSelectedRows();
                            input = app.printJobInput();
                            currentJob = QStringLiteral("%1 record%2, last %3")
                                             .arg(job.records.size())
                                             .arg(job.records.size() == 1 ? "" : "s", job.lastIn);
                        } else {
                            input = app.printJobInput(job.key);
                            input.keyCaseBlind = true;
                            currentJob = QStringLiteral("key %1").arg(job.key);
                        }
                        input.sawFeedRunning = true;
                        // Job files take the offset set for the "PDF file" printer.
                        input.printerOffset = app.settings().printerOffset(pdfFolder.isEmpty() ? printerName : kPdfFilePrinter);
                        std::function<std::unique_ptr<PageSink>()> makeSink;
                        if (!pdfFolder.isEmpty()) {
                            // Numbered after the highest there at start; a name taken since (also by
                            // a link) is passed over, and a job tried again keeps the number its
                            // failure left free.
                            const QDir folder(pdfFolder);
                            for (;;) {
                                currentName = folder.filePath(QStringLiteral("job-%1.pdf").arg(nextJob, 6, 10, QLatin1Char('0')));
                                if (!QFileInfo::exists(currentName) && !QFileInfo(currentName).isSymLink()) break;
                                ++nextJob;
                            }
                            // The folder may have been moved into the CNC folder since the start:
                            // the job fails, keeps its records and is tried again.
                            if (QString refusal = app.outputRefusal(currentName, input); !refusal.isEmpty()) {
                                jobRunning = true;
                                QTimer::singleShot(0, &sawFeed, [&, refusal] {
                                    lastResult = {};
                                    lastResult.outputError = refusal;
                                    jobRunning = false;
                                    jobFinished();
                                });
                                return;
                            }
                            makeSink = [path = currentName] { return std::make_unique<PdfPageWriter>(path); };
                        } else {
                            currentName = printerName;
                            makeSink = [printerName, name = app.labelFileName()] {
                                return std::make_unique<PrinterPageWriter>(printerName, name);
                            };
                        }
                        input.journal = journal->beginJob(input, QStringLiteral("feed"), currentName, app.labelPath());
                        startJob(std::move(input), std::move(makeSink));
                    });
    jobFinished = [&] {
        const PrintJobResult& r = lastResult;
        QString notWritten = r.outputError.isEmpty() ? QString() : QStringLiteral("Print Error: ") + r.outputError;
        if (notWritten.isEmpty() && r.aborted) notWritten = QStringLiteral("the job was aborted");
        // A job done is recorded as printed before it is told, so a kill after its line never
        // prints it again.
        if (notWritten.isEmpty()) sawFeed.jobEnded({});
        if (!r.failure.isEmpty()) {
            say(QStringLiteral("%1: %2").arg(r.failure, currentJob));
        } else if (!r.outputError.isEmpty() || r.aborted) {
            // The feed names the records and tries the job again.
        } else if (r.produced) {
            say(QStringLiteral("%1: %2 label%3, %4 page%5 (%6)")
                    .arg(pdfFolder.isEmpty() ? currentName : QFileInfo(currentName).fileName())
                    .arg(r.labels)
                    .arg(r.labels == 1 ? "" : "s")
                    .arg(r.pagesPut)
                    .arg(r.pagesPut == 1 ? "" : "s")
                    .arg(currentJob));
        }
        for (const QString& line : r.errors)
            if (line != kNoErrorsReported) say(QStringLiteral("%1 (%2)").arg(line, currentJob));
        if (notWritten.isEmpty() && !pdfFolder.isEmpty()) ++nextJob;
        if (!notWritten.isEmpty()) sawFeed.jobEnded(notWritten);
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
    QObject::connect(&sawFeed, &SawFeed::errorLine, [](const QString& line) { say(line); });
    QObject::connect(&sawFeed, &SawFeed::stoppedReading, [&] { quitWhenDone(); });

    // SIGTERM, SIGINT and SIGHUP: stop reading, print what was received, end; a second one aborts.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return usage(QStringLiteral("no signal pipe"));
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
            abortFlag.store(-1);
            aborting = true;
            exitCode = 1;
            if (!jobRunning) endAborted();  // else once the job has returned, so its end is known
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
    sawFeed.configure(feed, app.settings().port(), app.settings().rawPorts(), app.labelSettings().labelsPerPage);
    say(QStringLiteral("varnook feed: %1, data method %2, label %3, output %4")
            .arg(feed.fromSerialPort ? QStringLiteral("serial port %1 (%2)").arg(app.settings().port().port).arg(app.settings().rawPorts().sawPortDevice(app.settings().port().port))
                                     : QStringLiteral("file scan of %1").arg(feed.fileScanPath))
            .arg(feed.dataMethod)
            .arg(app.labelPath(), pdfFolder.isEmpty() ? printerName : pdfFolder));
    sawFeed.start();
    const int code = QCoreApplication::exec();
    abortFlag.store(exitCode == 1 ? -1 : 0);
    stopPrinting();
    return exitCode >= 0 ? exitCode : code;
}

}  // namespace varnook
