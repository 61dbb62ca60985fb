/*
 * Lists the labels recorded in a home's print journal and prints chosen ones again. Both commands
 * find the journal through homePlace, stop early when an SQLite journal has no file yet, and fetch
 * entries with a JournalQuery. The listing writes each entry to standard output as the search
 * delivers it; the reprint first collects its entries, has reprintJobs turn them into jobs and
 * runs these one after another, each recorded in the journal again. Messages go to standard error,
 * so the list can be piped. An empty list returns 0, a reprint that finds nothing 1.
 */
#include "app/JournalCommand.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "app/CommandOutput.h"
#include "base/Paths.h"
#include "base/ProfileFile.h"
#include "journal/PrintJournal.h"
#include "journal/Reprint.h"
#include "printing/PrintTarget.h"
#include "printing/TargetResolution.h"
#include "printing/printer/PrinterOutput.h"
#include "shell/AppState.h"
#include "surface/OutputFile.h"
#include "surface/PageWriters.h"

namespace varnook {

namespace {

void out(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
}

/// A CSV cell, quoted when it holds a comma, a quote or a line end.
QString csvCell(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    // Inner quotes are doubled before the outer pair goes on: 5" wide becomes "5"" wide".
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString localTime(const QDateTime& utc) {
    return utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

/// --since: a day ("2027-01-02", from its start) or a time ("2027-01-02 14:30",
/// "2027-01-02T14:30:00"), local time.
QDateTime sinceTime(const QString& text) {
    const QString t = text.trimmed();
    // Qt's ISO date reading stops after the day, so a time after it would be dropped unseen.
    const QDate day = t.size() == 10 ? QDate::fromString(t, Qt::ISODate) : QDate();
    // A day starts at local midnight and is handed on as UTC: at UTC+1, 2027-01-02 becomes
    // 2027-01-01 23:00.
    if (day.isValid()) return QDateTime(day, QTime(0, 0)).toUTC();
    // The space becomes the T of ISO 8601, so 2027-01-02 14:30 is read as 2027-01-02T14:30. Text
    // that is neither day nor time gives an invalid result, which runJournalCommand refuses as a
    // usage error.
    QString iso = t;
    iso.replace(QLatin1Char(' '), QLatin1Char('T'));
    const QDateTime time = QDateTime::fromString(iso, Qt::ISODate);
    return time.isValid() ? time.toUTC() : QDateTime();
}

// One arg call fills %2 to %7 in order: time, program, login, station, target and the label's file
// name. The parts between the place and the fields appear only when set.
QString entryLine(const JournalEntry& e) {
    QString line = QStringLiteral("%1  %2  %3 %4@%5  %6  %7  job %8 page %9 place %10")
                       .arg(e.id)
                       .arg(localTime(e.printed), e.program, e.login, e.station, e.target,
                            fileNameOf(e.labelPath))
                       .arg(e.job)
                       .arg(e.page)
                       .arg(e.place);
    if (!e.key.isEmpty()) line += QStringLiteral("  key ") + e.key;
    if (e.reprintOf > 0) line += QStringLiteral("  reprint of %1").arg(e.reprintOf);
    if (!e.verify.isEmpty()) line += QStringLiteral("  verify ") + e.verify;
    if (!e.jobStatus.isEmpty()) line += QStringLiteral("  (not complete: %1)").arg(e.jobStatus);
    return line + QStringLiteral("  ") + e.fields.join(QStringLiteral(", "));
}

// Matched to the cells of entryCsv by position alone: a column added, dropped or moved here needs
// the same change there. The order differs from entryLine, which puts the program before the
// login.
const QStringList kCsvColumns{"id",    "printed", "login",      "station", "program", "target",
                              "label", "data",    "job",        "page",    "place",   "copies",
                              "key",   "verify",  "reprint_of", "status",  "fields"};

// The fields share one cell, joined by bars, so every line has the 17 cells of kCsvColumns however
// many fields a label carries. A reprintOf of 0 or less leaves its cell empty.
QString entryCsv(const JournalEntry& e) {
    const QStringList cells{QString::number(e.id),
                            localTime(e.printed),
                            e.login,
                            e.station,
                            e.program,
                            e.target,
                            e.labelPath,
                            e.dataName,
                            QString::number(e.job),
                            QString::number(e.page),
                            QString::number(e.place),
                            QString::number(e.copies),
                            e.key,
                            e.verify,
                            e.reprintOf > 0 ? QString::number(e.reprintOf) : QString(),
                            e.jobStatus,
                            e.fields.join(QStringLiteral(" | "))};
    QStringList quoted;
    for (const QString& cell : cells) quoted.append(csvCell(cell));
    return quoted.join(QLatin1Char(','));
}

/// The journal of a home as its settings place it.
JournalPlace homePlace(const QString& home) {
    const ProfileFile settings(QDir(home).filePath(QStringLiteral("QUORLB.INI")));
    return journalPlace(home, readJournalSettings(settings));
}

}  // namespace

const CommandTable& journalCommandTable() {
    static const CommandTable table{
        "journal",
        "[--home DIR] [--since DATE] [--search TEXT] [--key KEY] [--csv]",
        {
            kHomeOption,
            {"since", "DATE",
             "Only labels printed since this day or time (2027-01-02, 2027-01-02 14:30)."},
            {"search", "TEXT",
             "Only labels whose record holds this text (whole words, the last one also cut short; "
             "any case)."},
            {"key", "KEY", "Only labels of this index key."},
            {"csv", nullptr, "A header line, then one CSV line per label printed."},
        }};
    return table;
}

int runJournalCommand(const QStringList& arguments) {
    const CommandTable& table = journalCommandTable();
    QCommandLineParser parser;
    if (const std::optional<int> done = parseCommand(parser, table, arguments)) return *done;
    JournalQuery query;
    // No limit: the search returns every match, as for --job in runReprintCommand.
    query.limit = 0;
    query.oldestFirst = true;
    if (parser.isSet(QStringLiteral("since"))) {
        query.from = sinceTime(parser.value(QStringLiteral("since")));
        if (!query.from.isValid())
            return commandUsageError(
                table,
                QStringLiteral("--since %1 is not a day (2027-01-02) or a time (2027-01-02 14:30)")
                    .arg(parser.value(QStringLiteral("since"))));
    }
    query.text = parser.value(QStringLiteral("search"));
    query.key = parser.value(QStringLiteral("key"));
    const bool csv = parser.isSet(QStringLiteral("csv"));

    const QString home = programHome(parser.value(QStringLiteral("home")));
    const JournalPlace place = homePlace(home);
    // A PostgreSQL journal has no file to look for, so it goes straight on to the store. With
    // --csv the header is written even here, so a reader of the output finds its columns.
    if (!place.postgres() && !QFileInfo::exists(place.sqlitePath)) {
        // Nothing printed yet: an empty list, and no journal made by looking.
        if (csv) out(kCsvColumns.join(QLatin1Char(',')));
        return 0;
    }
    JournalStore store;
    if (QString error = store.open(place); !error.isEmpty()) {
        say(QStringLiteral("varnook journal: ") + error);
        return 2;
    }
    // The word index is filled later than the entries, so a search by text or key catches up first
    // or could miss the latest labels. A plain list does not need it and skips the work.
    if (!query.text.isEmpty() || !query.key.isEmpty()) store.catchUpText();
    if (csv) out(kCsvColumns.join(QLatin1Char(',')));
    // Entries are written as they arrive, so an error halfway leaves a partial list; exit code 2
    // marks it as incomplete.
    const QString error = store.search(query, [csv](const JournalEntry& e) {
        out(csv ? entryCsv(e) : entryLine(e));
        return true;
    });
    std::fflush(stdout);
    if (!error.isEmpty()) {
        say(QStringLiteral("varnook journal: ") + error);
        return 2;
    }
    return 0;
}

const CommandTable& reprintCommandTable() {
    static const CommandTable table{
        "reprint",
        "[--home DIR] (--id N | --job N | --key KEY) [--cnc-folder DIR] [--printer NAME | --pdf "
        "OUT.pdf]",
        {
            kHomeOption,
            {"id", "N", "The label of this journal id (the first column of varnook journal)."},
            {"job", "N", "Every label of this job."},
            {"key", "KEY", "The last label printed of this index key."},
            {"cnc-folder", "DIR",
             "The CNC program folder the part drawings are read from (default: the home's)."},
            {"printer", "NAME", "Print on this printer (default: the printer the label went to)."},
            {"pdf", "OUT.pdf", "Write a PDF."},
        }};
    return table;
}

// Checks the choice of labels, finds them in the journal, settles the target and only then prints.
// Returns 0 when labels were printed or --help was asked, 1 when the journal is absent or holds no
// match, 2 for usage errors and failures.
int runReprintCommand(const QStringList& arguments) {
    const CommandTable& table = reprintCommandTable();
    const auto usage = [&table](const QString& why) { return commandUsageError(table, why); };
    QCommandLineParser parser;
    if (const std::optional<int> done = parseCommand(parser, table, arguments)) return *done;
    const bool byId = parser.isSet(QStringLiteral("id")),
               byJob = parser.isSet(QStringLiteral("job")),
               byKey = parser.isSet(QStringLiteral("key"));
    if (int(byId) + int(byJob) + int(byKey) != 1)
        return usage(QStringLiteral("choose one of --id, --job and --key"));
    if (parser.isSet(QStringLiteral("printer")) && parser.isSet(QStringLiteral("pdf")))
        return usage(QStringLiteral("choose one of --printer and --pdf"));
    JournalQuery query;
    if (byId || byJob) {
        bool ok = false;
        // Text such as 12a and numbers too large for 64 bits clear ok; 0 and below are refused as
        // well.
        const qint64 n =
            parser.value(byId ? QStringLiteral("id") : QStringLiteral("job")).toLongLong(&ok);
        if (!ok || n <= 0)
            return usage(QStringLiteral("--%1 takes a number from the journal's list")
                             .arg(byId ? "id" : "job"));
        (byId ? query.id : query.job) = n;
        query.limit = byId ? 1 : 0;
        query.oldestFirst = true;
    } else {
        query.key = parser.value(QStringLiteral("key")).trimmed();
        if (query.key.isEmpty()) return usage(QStringLiteral("--key takes an index key"));
        // oldestFirst is not set here: with a limit of 1 it would pick the first label of the key,
        // not the last.
        query.limit = 1;
    }

    const QString home = programHome(parser.value(QStringLiteral("home")));
    AppState app(home);
    app.setPrinterListProvider(&installedPrinterNames);
    // Connected before loadSettings, so that messages raised while loading are shown. They do not
    // change the exit code.
    QObject::connect(&app, &AppState::message,
                     [](const UserMessage& m) { say(m.text.simplified()); });
    app.loadSettings();
    // Part drawings are read from the programs as they are now: the journal keeps no CNC program.
    if (parser.isSet(QStringLiteral("cnc-folder")))
        app.chooseCncFolder(parser.value(QStringLiteral("cnc-folder")));
    const JournalPlace place = homePlace(home);
    if (!place.postgres() && !QFileInfo::exists(place.sqlitePath)) {
        say(QStringLiteral(
                "varnook reprint: %1 does not exist: nothing was printed in this home yet")
                .arg(place.sqlitePath));
        return 1;
    }
    std::vector<JournalEntry> entries;
    ReprintSet set;
    {
        // The store lives in this block only: it is destroyed before homeJournal is called to
        // record the reprint, while entries and set live on.
        JournalStore store;
        QString error = store.open(place);
        // Keys are indexed with the words, once the writer is idle: commands end before that.
        if (error.isEmpty() && !query.key.isEmpty()) store.catchUpText();
        if (error.isEmpty()) error = store.search(query, entries);
        if (!error.isEmpty()) {
            say(QStringLiteral("varnook reprint: ") + error);
            return 2;
        }
        if (entries.empty()) {
            say(QStringLiteral("varnook reprint: the print journal holds no label of %1 %2")
                    .arg(byId    ? "id"
                         : byJob ? "job"
                                 : "key",
                         parser.value(byId    ? "id"
                                      : byJob ? "job"
                                              : "key")));
            return 1;
        }
        set = reprintJobs(store, entries);
        if (!set.error.isEmpty()) {
            say(QStringLiteral("varnook reprint: ") + set.error);
            return 2;
        }
    }

    // Where the labels go: as asked, else the printer the first of them went to.
    PrintTarget target;
    if (parser.isSet(QStringLiteral("pdf"))) {
        target = PrintTarget{kPdfFilePrinter,
                             QFileInfo(parser.value(QStringLiteral("pdf"))).absoluteFilePath()};
    } else {
        target.printer = parser.isSet(QStringLiteral("printer"))
                             ? parser.value(QStringLiteral("printer"))
                             : entries.front().target;
        // A recorded target with a slash is the path of a file, such as /tmp/out.pdf, and no
        // printer to send to.
        if (target.printer.isEmpty() || target.printer.contains(QLatin1Char('/')))
            return usage(QStringLiteral(
                             "label %1 went to the file %2, not a printer; give --printer or --pdf")
                             .arg(entries.front().id)
                             .arg(entries.front().target));
        if (app.findLabelPrinter(target.printer) != PrinterCheck::Installed)
            return usage(QStringLiteral("the printer \"%1\" is not installed").arg(target.printer));
    }
    // Every job opens a sink of its own, so two jobs would write the same PDF path one over the
    // other.
    if (target.isPdfFile() && set.jobs.size() > 1)
        return usage(
            QStringLiteral("these labels printed with %1 different labels; print them on a printer")
                .arg(set.jobs.size()));

    // Made after the checks above, so a reprint they refuse records nothing. Faults are reported
    // and the printing goes on; the jobs use the journal, so it must outlive the loop.
    const std::unique_ptr<PrintJournal> journal = homeJournal(home, app.profile());
    journal->setFaultHandler(
        [](const QString& line) { say(QStringLiteral("varnook reprint: ") + line); });
    int printed = 0;
    for (const ReprintJob& job : set.jobs) {
        PrintJobInput input = reprintInput(job, app.printJobInput());
        // The offset belongs to the target used now, not to the printer of the first print; with
        // --pdf it is the one set for kPdfFilePrinter.
        input.printerOffset = app.settings().printerOffset(target.printer);
        input.printerDpi = targetResolution(
            target, input.preferences.pdfDpi);  // barcodes for the dots they print on
        if (target.isPdfFile()) {
            if (QString refusal = app.outputRefusal(target.pdfPath, input); !refusal.isEmpty()) {
                say(QStringLiteral("varnook reprint: ") + refusal);
                return 2;
            }
            input.outputs = std::make_shared<const OutputGuard>(QStringList{target.pdfPath});
        }
        // Begun once the rest of the input is complete and before the run, which takes
        // input.journal with it. job.originals carries the entries being repeated.
        input.journal = journal->beginJob(input, QStringLiteral("reprint"), target.name(),
                                          job.labelPath, job.originals);
        const std::unique_ptr<PageSink> sink = makePrintSink(target, fileNameOf(job.labelPath));
        const PrintJobResult result = runPrintJob(input, *sink);
        // A false report means the output could not be written; the test after it catches jobs
        // that failed otherwise or put out no page. Either ends the command, and labels of earlier
        // jobs stay printed.
        if (!sayJobReport(result)) return 2;
        if (!result.produced || result.pagesPut == 0) return 2;
        printed += result.labels;
        say(QStringLiteral("varnook reprint: %1 label%2 of %3 on %4")
                .arg(result.labels)
                .arg(result.labels == 1 ? "" : "s", fileNameOf(job.labelPath), target.name()));
    }
    // Two jobs of 3 and 2 labels give 5 and exit code 0; pages without a single label count as a
    // failure.
    return printed > 0 ? 0 : 2;
}

}  // namespace varnook
