/*
 * Runs one print job from the command line. The options are checked first, then an AppState is
 * filled with settings, label and data, and the PrintJobInput taken from it goes through
 * runPrintJob to a page sink. The order matters: the open label's data type decides whether --data
 * is a part list or a program folder, and the output names are checked against the inputs before a
 * writer is built. Status 2 stands for usage errors and failures, 1 for nothing to print or a
 * barcode that did not read, 0 for success.
 */
#include "app/PrintCommand.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include <memory>

#include "app/CommandOptions.h"
#include "app/CommandOutput.h"
#include "base/FileRead.h"
#include "base/Paths.h"
#include "base/Settings.h"
#include "cnc/SpindleTable.h"
#include "journal/PrintJournal.h"
#include "labeldoc/LabelSettings.h"
#include "labeldoc/ObjectStyle.h"
#include "partdata/PartListLoader.h"
#include "partdata/ProgramList.h"
#include "partdata/ProgramScan.h"
#include "printing/PrintJob.h"
#include "printing/TargetResolution.h"
#include "printing/printer/PrinterOutput.h"
#include "shell/AppState.h"
#include "surface/OpsWriter.h"
#include "surface/OutputFile.h"
#include "surface/PageWriters.h"

namespace varnook {

namespace {

// Gives the usage error the print command's own table, so the callers below supply just the reason
// and return the result as their exit status.
int usage(const QString& why) {
    return commandUsageError(printCommandTable(), why);
}

/// The most a program choice file may hold.
constexpr qint64 kChoiceFileLimit = 16LL << 20;

/// --data FOLDER for a CNC label: the folder's program list as the program selection window
/// builds it, every program once as Norm unless a choice file says otherwise, made into the part
/// table by Ok. Returns the exit status when it must stop, -1 to go on.
int loadProgramFolder(AppState& app, const QString& folder, const QString& choiceFile) {
    if (!QFileInfo(folder).isDir()) {
        say(QStringLiteral(
                "varnook print: %1 is not a folder; for an Orvalis or Marlovex label --data "
                "names a CNC program folder.")
                .arg(folder));
        return 2;
    }
    // The folder is made absolute and ends in exactly one added slash when it had none: jobs under
    // /home/shop becomes /home/shop/jobs/, while the root / stays as it is.
    QString base = QFileInfo(folder).absoluteFilePath();
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    ProgramScanResult scan = scanProgramFolder(base);
    // Scan errors are reported but do not stop the command; the programs that were found still go
    // on to be printed.
    if (!scan.errors.isEmpty()) say(scanErrorMessage(scan.errors));
    if (choiceFile.isEmpty()) {
        for (ProgramRow& row : scan.rows) {
            row.type = ProgramType::Norm;
            row.count = QStringLiteral("1");
        }
    } else {
        // The read is bounded by 16 × 2^20 = 16,777,216 bytes. A failed read ends with 2, because
        // going on would print the folder without the choices that were asked for.
        const FileBytes choices = readRegularFile(choiceFile, kChoiceFileLimit);
        if (!choices.ok()) {
            say(choices.error);
            return 2;
        }
        // The types and counts are written into scan.rows itself; the returned text is empty when
        // the choices were applied.
        const QString error = applyProgramChoices(scan.rows, choices.bytes, choiceFile);
        if (!error.isEmpty()) {
            say(error);
            return 2;
        }
    }
    // Checked once the rows have their final types and counts, whichever branch set them, and
    // before the app is changed.
    if (const QString tooMany = programListLimitError(scan.rows); !tooMany.isEmpty()) {
        say(QStringLiteral("varnook print: %1: %2").arg(base, tooMany));
        return 2;
    }
    // The mode the scan found is set here, and runPrintCommand leaves it alone for a program
    // folder; otherwise the --folder-list switch would overwrite it.
    app.setFolderListMode(scan.folderListMode);
    // A parameter error is told to the user, but the import goes on.
    const QString parameterError = app.chooseCncFolder(base);
    if (!parameterError.isEmpty()) say(parameterError);
    if (app.importProgramList(scan.rows) == 0) {
        say(QStringLiteral("varnook print: no programs to print in %1.").arg(base));
        return 1;
    }
    // No exit status is negative, so the caller can return whatever is 0 or more and carry on with
    // -1.
    return -1;
}

}  // namespace

const CommandTable& printCommandTable() {
    // Built on the first call and kept, so the parser, the usage error and the program's help read
    // the same table. The last field of dpi is its default, which is why the option can be read
    // without asking whether it was given.
    static const CommandTable table{
        "print",
        "--label FILE.LBL [--data FILE | --data FOLDER [--list FILE]] [--home DIR]\n"
        "[--key KEY] [--cnc-folder DIR] [--folder-list]\n"
        "(--pdf OUT.pdf | --png DIR [--dpi N] | --printer NAME) [--ops OUT.txt] [--verify]",
        {
            {"label", "FILE.LBL", "The label layout."},
            {"data", "FILE",
             "The part list, or the CNC program folder of an Orvalis or Marlovex label."},
            {"list", "FILE", "The programs of the folder to print, with type and count."},
            kHomeOption,
            {"key", "KEY", "Print only the row of this index key."},
            {"cnc-folder", "DIR", "The CNC program folder."},
            {"folder-list", nullptr, "Programs lie directly in the CNC folder."},
            {"pdf", "OUT.pdf", "Write a PDF."},
            {"png", "DIR", "Write PNG pages."},
            {"dpi", "N", "PNG resolution.", "300"},
            {"printer", "NAME", "Print on a printer."},
            {"ops", "OUT.txt", "Write the page operations as text."},
            {"verify", nullptr,
             "Read every barcode back at the target resolution; exit 1 when one does not read."},
        }};
    return table;
}

int runPrintCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    // A value here means the command is already finished, and it is the exit status; an empty
    // optional means the options were parsed and the run goes on.
    if (const std::optional<int> done = parseCommand(parser, printCommandTable(), arguments))
        return *done;
    const QString label = QStringLiteral("label"), data = QStringLiteral("data"),
                  list = QStringLiteral("list"), home = QStringLiteral("home"),
                  key = QStringLiteral("key"), cnc = QStringLiteral("cnc-folder"),
                  folderList = QStringLiteral("folder-list"), pdf = QStringLiteral("pdf"),
                  png = QStringLiteral("png"), dpi = QStringLiteral("dpi"),
                  printer = QStringLiteral("printer"), ops = QStringLiteral("ops");
    if (!parser.isSet(label)) return usage(QStringLiteral("--label is required"));
    // Each bool counts as 0 or 1. --pdf with --png gives 2 and is refused; --ops alone gives 0 and
    // passes, since the operations file is then the output.
    const int outputs =
        int(parser.isSet(pdf)) + int(parser.isSet(png)) + int(parser.isSet(printer));
    if (outputs > 1 || (outputs == 0 && !parser.isSet(ops)))
        return usage(
            QStringLiteral("choose one of --pdf, --png and --printer (--ops may go beside it)"));
    bool dpiOk = false;
    // Checked for every kind of output, not just PNG; without the option the default passes. 9 and
    // 2401 are out of range, and text such as 300dpi fails the conversion.
    const double resolution = parser.value(dpi).toDouble(&dpiOk);
    if (!dpiOk || resolution < 10 || resolution > 2400)
        return usage(QStringLiteral("--dpi must be a number from 10 to 2400"));

    AppState app(programHome(parser.value(home)));
    app.setPrinterListProvider(&installedPrinterNames);
    bool failed = false;
    // Connected before the settings and the label are loaded, so that their messages are heard. An
    // Error message sets failed, which ends the command below even when openLabel itself returns
    // true. simplified() folds line breaks into spaces, so a message prints as one line.
    QObject::connect(&app, &AppState::message, [&](const UserMessage& m) {
        say(m.text.simplified());
        if (m.kind == UserMessage::Kind::Error) failed = true;
    });
    app.loadSettings();  // the label comes from --label
    if (!app.openLabel(QFileInfo(parser.value(label)).absoluteFilePath()) || failed) return 2;

    // Codes 2 and 3 make --data a program folder; with other codes it is a part list file. The
    // option checks that follow depend on this, so they cannot run before the label is open.
    const bool programFolder = app.dataTypeCode() == 2 || app.dataTypeCode() == 3;
    if (parser.isSet(list) && !(programFolder && parser.isSet(data)))
        return usage(
            QStringLiteral("--list goes with --data FOLDER and an Orvalis or Marlovex label"));
    if (programFolder && parser.isSet(data) && (parser.isSet(cnc) || parser.isSet(folderList)))
        return usage(QStringLiteral(
            "--data FOLDER sets the CNC folder; leave out --cnc-folder and --folder-list"));
    if (programFolder && parser.isSet(data)) {
        const int status = loadProgramFolder(app, parser.value(data), parser.value(list));
        if (status >= 0) return status;
    } else if (parser.isSet(data)) {
        // Within this branch list is the loaded part list and hides the option name list declared
        // above.
        PartListResult list = loadPartList(parser.value(data), app.dataTypeCode());
        if (!list.error.isEmpty()) {
            say(list.error);
            return 2;
        }
        // Information is not a failure: it explains why there is nothing to print, hence 1 and not
        // 2.
        if (!list.information.isEmpty()) {
            say(list.information);
            return 1;
        }
        app.setDataFile(folderOf(QFileInfo(parser.value(data)).absoluteFilePath()),
                        fileNameOf(parser.value(data)));
        // The list is moved away here, so its error and information had to be read before. Marking
        // comes after the import, because the rows to mark are in the table only then.
        app.importPartList(std::move(list));
        app.partTable().setAllMarked(true);
    }
    if (parser.isSet(cnc)) app.chooseCncFolder(parser.value(cnc));
    // With a program folder as --data the mode came from the scan in loadProgramFolder and must
    // stay.
    if (!(programFolder && parser.isSet(data))) app.setFolderListMode(parser.isSet(folderList));

    // An output never replaces one of the job's own inputs, a file of the CNC program folder or
    // another output of the same command. Program files and pictures the records name are
    // checked again when the job reads them.
    PrintJobInput input = app.printJobInput(parser.value(key));
    const QStringList inputs{parser.isSet(data) ? parser.value(data) : QString(),
                             parser.isSet(list) ? parser.value(list) : QString()};
    // Collects the files this run may replace. For --png these are the pages already in the
    // folder, which a new run can overwrite.
    QStringList targets;
    if (parser.isSet(pdf)) targets.append(parser.value(pdf));
    if (parser.isSet(ops)) targets.append(parser.value(ops));
    QString pngFolder;
    if (parser.isSet(png)) {
        const QDir folder(parser.value(png));
        pngFolder = outputTarget(folder.absolutePath());
        for (const QString& name :
             folder.entryList({QStringLiteral("page-*.png")}, QDir::Files | QDir::System))
            targets.append(folder.filePath(name));
    }
    // The pages still to come go into the PNG folder too.
    const QStringList places =
        targets +
        (parser.isSet(png)
             ? QStringList{QDir(parser.value(png)).filePath(QStringLiteral("page-0001.png"))}
             : QStringList());
    // In an empty PNG folder targets names no page, so page-0001.png is added to places to have
    // the folder itself checked. It is not added to targets, which go to the guard.
    for (const QString& output : places) {
        const QString conflict = app.outputRefusal(output, input, inputs);
        if (!conflict.isEmpty()) {
            say(QStringLiteral("varnook print: ") + conflict);
            return 2;
        }
    }
    static const QRegularExpression pageName(QStringLiteral("^page-\\d+\\.png$"));
    const QString opsTarget = parser.isSet(ops) ? outputTarget(parser.value(ops)) : QString();
    // The operations may not share the PDF's name, nor carry a page name inside the PNG folder,
    // even if that page does not exist yet. With --png out, out/page-0003.png is refused and
    // out/ops.txt passes.
    if ((parser.isSet(ops) && parser.isSet(pdf) &&
         sameOutput(parser.value(ops), parser.value(pdf))) ||
        (!pngFolder.isEmpty() && QFileInfo(opsTarget).path() == pngFolder &&
         pageName.match(QFileInfo(opsTarget).fileName()).hasMatch())) {
        say(QStringLiteral("varnook print: --ops %1 is also the other output; choose two names.")
                .arg(parser.value(ops)));
        return 2;
    }
    // Must be set before the job runs; afterwards tripped() is asked, and a tripped guard makes
    // the exit status 2.
    input.outputs = std::make_shared<const OutputGuard>(targets);
    // A printer's pages take its offset; files take the one set for the "PDF file" printer.
    input.printerOffset = app.settings().printerOffset(parser.isSet(printer) ? parser.value(printer)
                                                                             : kPdfFilePrinter);
    // Barcodes for the dots they print on: the queue's, a PNG's own pixels, else a PDF file's.
    input.printerDpi =
        parser.isSet(png)
            ? resolution
            : targetResolution(
                  PrintTarget{parser.isSet(printer) ? parser.value(printer) : kPdfFilePrinter, {}},
                  input.preferences.pdfDpi);
    // The option can switch verification on but not off: without it the loaded preference stands.
    if (parser.isSet(QStringLiteral("verify"))) input.preferences.verifyBarcodes = true;

    // Exactly one writer is made here, or none when --ops stands alone. The check on outputs above
    // makes sure that sink is set by the time the job uses it.
    std::unique_ptr<PageSink> sink;
    if (parser.isSet(pdf))
        sink = std::make_unique<PdfPageWriter>(parser.value(pdf));
    else if (parser.isSet(png))
        sink = std::make_unique<PngPageWriter>(parser.value(png), resolution);
    else if (parser.isSet(printer))
        sink = std::make_unique<PrinterPageWriter>(parser.value(printer), app.labelFileName());
    if (parser.isSet(ops)) {
        auto opsWriter = std::make_unique<OpsPageWriter>(parser.value(ops));
        if (sink) {
            // The operations first: a printer's job is the last thing to commit.
            auto both = std::make_unique<PageSinks>();
            both->add(std::move(opsWriter));
            both->add(std::move(sink));
            sink = std::move(both);
        } else {
            sink = std::move(opsWriter);
        }
    }

    // Every label that goes to a printer or file is recorded in the home's journal.
    const std::unique_ptr<PrintJournal> journal = homeJournal(app.home(), app.profile());
    // Set before beginJob, so that a fault while the job is opened is reported too. The handler
    // prints the line and leaves the exit status alone.
    journal->setFaultHandler(
        [](const QString& line) { say(QStringLiteral("varnook print: ") + line); });
    const QString target = parser.isSet(pdf)       ? QFileInfo(parser.value(pdf)).absoluteFilePath()
                           : parser.isSet(png)     ? QFileInfo(parser.value(png)).absoluteFilePath()
                           : parser.isSet(printer) ? parser.value(printer)
                                                   : QString();
    // A run with --ops alone has an empty target and gets no journal job. The job is begun from
    // input after its offset, resolution and preferences are final.
    if (!target.isEmpty())
        input.journal = journal->beginJob(input, QStringLiteral("print"), target, app.labelPath());

    // Pages are put out as the job finishes them.
    const PrintJobResult result = runPrintJob(input, *sink);
    // The checks go from worst to mildest: a failed report or a tripped guard gives 2 even if some
    // pages were put out, and a job without pages gives 1.
    if (!sayJobReport(result)) return 2;
    if (input.outputs->tripped()) return 2;
    if (!result.produced || result.pagesPut == 0) return 1;
    if (parser.isSet(QStringLiteral("verify"))) {
        say(QStringLiteral(
                "varnook print: %1 barcodes read back at %2 dpi, %3 did not read as they carry")
                .arg(result.barcodesVerified)
                .arg(input.printerDpi)
                .arg(result.barcodesUnread));
        // The pages are already out at this point; an unread barcode changes the exit status, not
        // the output.
        if (result.barcodesUnread > 0) return 1;
    }
    return 0;
}

}  // namespace varnook
