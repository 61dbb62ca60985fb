// The program as a user runs it: the built binary, real files, real links and devices.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>

#include "TestSupport.h"
#include "base/FileRead.h"

namespace varnook {
namespace {

using RunResult = test::VarnookRun;

// Each call starts a fresh process, so nothing but the files in the home carries over from one run
// to the next. A run that hangs is killed and gives exit code -1, which fails the exit code checks
// below instead of blocking the tests.
RunResult run(const QStringList& args, const QString& shellPrefix = {}) {
    return test::runVarnook(args, shellPrefix);
}

/// A home with the example label, a part list and a settings file, all inputs of a job.
struct Shop {
    test::TempHome home;
    // The settings file is written along with the label and the part list because the program
    // reads it from the home unasked. That makes it an input of the job though no argument names
    // it.
    Shop() {
        test::writeKitchenShop(home);
        home.write("QUORLB.INI", "[Preview]\nMaxZoom= 200\n");
    }
    // The job is the same in every case, so only the output arguments decide between success and
    // refusal.
    QStringList print(const QStringList& output) const {
        return test::printArguments(home, output);
    }
    // The three files are joined into one value, so a single comparison before and after the runs
    // shows whether one of them was changed.
    QByteArray inputs() const {
        return home.read("label.lbl") + home.read("parts.csv") + home.read("QUORLB.INI");
    }
};

// An output must be recognised as an input by the file it reaches, not by its name: the cases name
// the input itself, a symbolic link to it, a hard link to it, and a folder in which one page file
// would land on it.
TEST(CommandLine, AnOutputThatIsAnInputIsRefused) {
    Shop shop;
    const test::TempHome& h = shop.home;
    ASSERT_TRUE(QFile::link(h.file("parts.csv"), h.file("soft.pdf")));
    // A hard link has no target to resolve: both names are equal entries for the same file.
    // Comparing resolved paths would miss this case, it takes the identity of the file itself.
    ASSERT_EQ(::link(QFile::encodeName(h.file("label.lbl")).constData(),
                     QFile::encodeName(h.file("hard.pdf")).constData()),
              0);
    QDir().mkpath(h.file("png"));
    // The clash sits on the second page, so a check made only when each page is written would come
    // after page-0001.png. The test below that this file does not exist relies on it.
    ASSERT_TRUE(QFile::link(h.file("QUORLB.INI"), h.file("png/page-0002.png")));
    const QByteArray before = shop.inputs();
    // The input column holds the name of the file that would be overwritten, not the name given on
    // the command line: for soft.pdf the message has to say parts.csv.
    const struct {
        QStringList output;
        const char* input;
    } cases[] = {
        {{"--pdf", h.file("parts.csv")}, "parts.csv"},
        {{"--pdf", h.file("label.lbl")}, "label.lbl"},
        {{"--pdf", h.file("QUORLB.INI")}, "QUORLB.INI"},
        {{"--pdf", h.file("soft.pdf")}, "parts.csv"},  // a symbolic link to the part list
        {{"--pdf", h.file("hard.pdf")}, "label.lbl"},  // a hard link to the label
        {{"--png", h.file("png"), "--dpi", "50"},
         "QUORLB.INI"},  // a page file links to the settings
    };
    for (const auto& c : cases) {
        const RunResult r = run(shop.print(c.output));
        EXPECT_EQ(r.exitCode, 2) << c.output.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("is the input file") && r.err.contains(c.input))
            << r.err.toStdString();
    }
    // Compared once after all cases: a write through either link would show here too, since
    // reading the input reads the same file.
    EXPECT_EQ(shop.inputs(), before);
    EXPECT_FALSE(QFileInfo::exists(h.file("png/page-0001.png")));  // refused before any page
    // A new name is fine.
    EXPECT_EQ(run(shop.print({"--pdf", h.file("labels.pdf")})).exitCode, 0);
}

// Covers a device that takes no data and a file that stops growing part way. In both the exit code
// is 2 and the message names the output; in the second, an older file of that name also keeps its
// bytes.
TEST(CommandLine, AFailedWriteIsExitTwoAndKeepsTheOldFile) {
    Shop shop;
    const test::TempHome& h = shop.home;
    // Writes to /dev/full fail with "no space left", so this needs neither a full disk nor root.
    RunResult r = run(shop.print({"--pdf", "/dev/full"}));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("/dev/full")) << r.err.toStdString();

    // Files may grow to 8 KB only: the write fails half way through the PDF and the first PNG page.
    const QString smallFiles = "trap '' XFSZ; ulimit -f 8";
    h.write("old.pdf", "old");
    // Going past the limit normally kills a process with SIGXFSZ. The empty trap makes the shell
    // ignore the signal, the program inherits that, and the write returns an error that it can
    // report.
    r = run(shop.print({"--pdf", h.file("old.pdf")}), smallFiles);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("old.pdf")) << r.err.toStdString();
    EXPECT_EQ(h.read("old.pdf"), "old");
    h.write("png/page-0001.png", "old");
    // The limit applies to each file, not to their sum, so the resolution has to be high enough
    // for a single page image to pass 8 KB.
    r = run(shop.print({"--png", h.file("png"), "--dpi", "300"}), smallFiles);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("page-0001.png")) << r.err.toStdString();
    EXPECT_EQ(h.read("png/page-0001.png"), "old");
    // Nothing is left behind but the files that were there.
    EXPECT_EQ(QDir(h.file("png")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"page-0001.png"});
    // Not even the print journal: a failed output printed nothing.
    QStringList left = QDir(h.path()).entryList(QDir::Files | QDir::Hidden);
    // This sort is case-sensitive, which puts QUORLB.INI before the lower-case names, as in the
    // list expected below. The order in which QDir returns them ignores case by default.
    left.sort();
    EXPECT_EQ(left, QStringList({"QUORLB.INI", "label.lbl", "old.pdf", "parts.csv"}));
}

// Unlike a write that fails half way, a small output may meet the full disk only when its buffer
// is flushed at the end. A program that checks its writes but not the closing of the file would
// report success here.
TEST(CommandLine, AFullDiskIsExitTwoAndLeavesNoFile) {
    Shop shop;
    const test::TempHome& h = shop.home;
    // Keeps the first two rows of the part list and restores the line end that the split took
    // away, so that the outputs stay small.
    h.write("two.csv", h.read("parts.csv").split('\n').mid(0, 2).join('\n') + '\n');
    test::SmallDisk disk;
    // Mounting works only as root; elsewhere the test is skipped, not failed.
    if (!disk.mounted()) GTEST_SKIP() << "a tmpfs needs root";
    disk.fill();
    // Outputs small enough to stay in the write buffer until the file is closed.
    const struct {
        QStringList output;
        // The file the message must name. In the third case only the operations file is on the
        // full disk, so the error has to name ops.txt and not the PDF that goes to the home.
        const char* named;
    } cases[] = {
        {{"--pdf", disk.path() + "two.pdf"}, "two.pdf"},
        {{"--ops", disk.path() + "two.txt"}, "two.txt"},
        {{"--ops", disk.path() + "ops.txt", "--pdf", h.file("two.pdf")}, "ops.txt"},
        {{"--png", disk.path(), "--dpi", "10"}, "page-0001.png"},
    };
    for (const auto& c : cases) {
        const RunResult r = run(QStringList{"print", "--home", h.path(), "--label",
                                            h.file("label.lbl"), "--data", h.file("two.csv")} +
                                c.output);
        EXPECT_EQ(r.exitCode, 2) << c.output.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.named) && r.err.contains("No space left"))
            << r.err.toStdString();
        // The hidden .fill file takes up the space and has to be the only one left. Listing hidden
        // files also brings out a temporary file with a leading dot.
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList{".fill"})
            << c.named;
    }
    // With room, the same outputs are whole.
    disk.unfill();
    // The counterpart to the failures above: the same label and rows succeed once there is room,
    // so it was the full disk that made them fail.
    EXPECT_EQ(run(QStringList{"print", "--home", h.path(), "--label", h.file("label.lbl"), "--data",
                              h.file("two.csv"), "--ops", disk.path() + "two.txt"})
                  .exitCode,
              0);
    EXPECT_TRUE(QFile(disk.path() + "two.txt").size() > 0);
}

/// Every file under a folder with its bytes (links as their targets' text), to see that nothing
/// changed.
QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    // The System filter is needed for links whose target does not exist, such as alink.txt in the
    // next test; without it they are left out. Links to folders are not followed, so the files
    // behind cnclink appear only under their real path.
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        // A link is recorded by its target, so replacing it with a regular file shows as a change
        // even if the bytes read through it were the same. A file that cannot be opened is
        // recorded as "?".
        files[path] = it.fileInfo().isSymLink()
                          ? it.fileInfo().symLinkTarget().toUtf8()
                          : (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?"));
    }
    return files;
}

// Three kinds of refusal share one job: an output anywhere in the CNC program folder, an output
// that is a file the job reads without its being named as an argument, and two outputs that end up
// as the same file.
TEST(CommandLine, AnOutputInTheCncFolderOrReadByTheJobOrTwiceIsRefused) {
    // A shop whose label draws parts from its CNC folder and shows a picture.
    test::TempHome h;
    const QString cnc = h.file("cnc");
    QDir().mkpath(cnc + "/SRG/B");
    // The programs are copied into the home because the test renames one and aims outputs at
    // others; the example folder itself must stay as it is.
    for (const QString& name : QDir(test::examplesDir() + "cnc/SRG/B").entryList(QDir::Files))
        h.write("cnc/SRG/B/" + name, [&] {
            QFile f(test::examplesDir() + "cnc/SRG/B/" + name);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }());
    h.write("cnc/Indice.prg", QByteArray(82, ' '));
    QFile par(test::examplesDir() + "programs/USER/Ostrin1.par");
    ASSERT_TRUE(par.open(QIODevice::ReadOnly));
    h.write("USER/Ostrin1.par", par.readAll());
    QFile label(test::examplesDir() + "labels/CABINET DRAWING.LBL");
    QFile parts(test::examplesDir() + "parts/kitchen.csv");
    ASSERT_TRUE(label.open(QIODevice::ReadOnly) && parts.open(QIODevice::ReadOnly));
    // Inserts a picture object at the head of the label's object list. Its data is the bare name
    // logo.png, so the picture becomes an input that only the label's content reveals, not the
    // command line.
    h.write("label.lbl", label.readAll().replace(
                             "\"objects\": [",
                             "\"objects\": [ {\"name\": \"IMG1\", \"kind\": 7, \"x\": 100, \"y\": "
                             "600, \"width\": 400, "
                             "\"height\": 200, \"data\": \"logo.png\", \"attributes\": \"\"},"));
    h.write("parts.csv", parts.readAll());
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    ASSERT_TRUE(logo.save(h.file("logo.png")));
    // A program file that is a link to a file outside the folder: only reading it shows it.
    ASSERT_TRUE(QFile::rename(h.file("cnc/SRG/B/600DR"), h.file("600DR.outside")));
    // The program keeps its name in the CNC folder but its bytes now lie outside. An output to
    // 600DR.outside is therefore not caught by the folder rule and must be caught as an input.
    ASSERT_TRUE(QFile::link(h.file("600DR.outside"), h.file("cnc/SRG/B/600DR")));
    // A second way into the folder: cnclink/labels.pdf does not contain the folder's own path, so
    // the link has to be resolved before the comparison.
    ASSERT_TRUE(QFile::link(cnc, h.file("cnclink")));
    ASSERT_TRUE(QFile::link(h.file("a.pdf"), h.file("alink.txt")));  // a.pdf is not there yet
    QDir().mkpath(h.file("png"));
    const QStringList job{"print",
                          "--home",
                          h.path(),
                          "--label",
                          h.file("label.lbl"),
                          "--data",
                          h.file("parts.csv"),
                          "--cnc-folder",
                          cnc};
    // Shows that the job works before outputs are refused. Without this, a broken label or a
    // missing file could also give exit code 2 in the cases below. The text check that follows
    // confirms that the picture is drawn and so is really read.
    ASSERT_EQ(run(job + QStringList{"--ops", h.file("drawn.txt")}).exitCode,
              0);  // the job as it is reads the link
    ASSERT_TRUE(h.read("drawn.txt").contains("picture")) << "the label shows its picture";
    QFile::remove(h.file("drawn.txt"));
    // Taken after the successful run, so whatever that run left in the home counts as already
    // there and is not reported as a change.
    const auto before = snapshot(h.path());

    // The clashes of two outputs come in four forms: the same path twice, a link to a file that
    // does not exist yet, a path that only matches once "./png/.." is reduced, and a page file
    // name that the PNG output would create by itself.
    const struct {
        QStringList output;
        const char* says;
    } cases[] = {
        {{"--pdf", cnc + "/Indice.prg"}, "lies in the CNC program folder"},
        {{"--ops", cnc + "/SRG/B/600DL"}, "lies in the CNC program folder"},
        {{"--pdf", cnc + "/labels.pdf"}, "lies in the CNC program folder"},  // not there yet
        {{"--pdf", h.file("cnclink/labels.pdf")}, "lies in the CNC program folder"},
        {{"--png", cnc + "/SRG", "--dpi", "20"}, "lies in the CNC program folder"},
        {{"--pdf", h.file("USER/Ostrin1.par")}, "is the input file"},  // the machine parameters
        {{"--ops", h.file("logo.png")}, "is the input file"},          // the label's picture
        {{"--pdf", h.file("600DR.outside")},
         "is the input file"},  // read through the program's link
        {{"--pdf", h.file("a.pdf"), "--ops", h.file("a.pdf")}, "choose two names"},
        {{"--pdf", h.file("a.pdf"), "--ops", h.file("alink.txt")}, "choose two names"},
        {{"--pdf", h.file("./png/../a.pdf"), "--ops", h.file("a.pdf")}, "choose two names"},
        {{"--png", h.file("png"), "--ops", h.file("png/page-0001.png")}, "choose two names"},
    };
    for (const auto& c : cases) {
        const RunResult r = run(job + c.output);
        EXPECT_EQ(r.exitCode, 2) << c.output.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.says))
            << c.output.join(' ').toStdString() << ": " << r.err.toStdString();
        // The whole home is compared after each case, so a change is blamed on the arguments that
        // caused it. A path that was not there before looks up as empty, so a new file with
        // content is listed as well.
        const auto after = snapshot(h.path());
        QStringList changed;
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (before.value(it.key()) != it.value())
                changed.append(QFileInfo(it.key()).fileName());
        EXPECT_EQ(changed, QStringList()) << c.output.join(' ').toStdString();
    }
    // Two names beside the folder are fine.
    EXPECT_EQ(run(job + QStringList{"--pdf", h.file("a.pdf"), "--ops", h.file("b.txt")}).exitCode,
              0);
}

// Prints each job twice, once to a PDF file and once to the CUPS queue, and expects the same
// bytes, so the PDF can stand for what the printer receives.
TEST(CommandLine, APrinterGetsThePdfThatPdfWrites) {
    const QString shop = test::examplesDir();
    const struct {
        const char* label;
        QString data;
    } cases[] = {
        {"CABINET PARTS.LBL", shop + "parts/kitchen.csv"},
        {"SAW PIECES.LBL", shop + "parts/PXout.001"},
        {"CNC PROGRAMS.LBL", shop + "programs/PROG"},  // part drawings
    };
    for (const auto& c : cases) {
        test::TempHome home;
        home.write("QUORLB.INI", "[Preferences]\nHeader= 1\n");
        // The output is left out here and added to each run, so that the two runs differ in
        // nothing else.
        const QStringList job{
            "print",  "--home", home.path(), "--label", shop + "labels/" + c.label,
            "--data", c.data};
        ASSERT_EQ(run(job + QStringList{"--pdf", home.file("out.pdf")}).exitCode, 0) << c.label;
        // Has to come before printing: output left by the previous label would otherwise end the
        // wait early and be compared in place of this job's.
        test::clearCupsOutput();
        const RunResult printed = run(job + QStringList{"--printer", "Labels"});
        ASSERT_EQ(printed.exitCode, 0) << c.label << printed.err.toStdString();
        ASSERT_TRUE(test::waitForCupsOutput()) << c.label;
        QFile landed(test::cupsOutput());
        ASSERT_TRUE(landed.open(QIODevice::ReadOnly));
        const QByteArray bytes = landed.readAll();
        // Guards the comparison below, which two empty or cut-off files would also pass.
        EXPECT_GT(bytes.size(), 10000) << c.label;
        // The dates in a PDF depend on when it was written, so they are blanked on both sides
        // before comparing.
        EXPECT_EQ(test::pdfWithoutDates(bytes), test::pdfWithoutDates(home.read("out.pdf")))
            << c.label;
    }
}

// Inputs that could block or exhaust the program are refused with exit code 2 and a message giving
// the path and the reason. An unreadable settings file is the exception: it costs a warning, not
// the job.
TEST(CommandLine, SpecialAndHugeInputsAreRefusedByName) {
    test::TempHome home;
    const QString label = test::examplesDir() + "labels/CABINET PARTS.LBL";
    const QString data = test::examplesDir() + "parts/kitchen.csv";
    // Opening a pipe for reading normally waits until someone opens it for writing, and nobody
    // does here. A program that opened it without looking first would hang until the run is
    // killed.
    ASSERT_EQ(mkfifo(qPrintable(home.file("pipe")), 0600), 0);
    // One byte over the limit is the smallest size that must be refused. The files are sparse, so
    // even large limits take next to no disk space or time.
    test::makeSparse(home.file("huge.lbl"), kLabelFileLimit + 1);
    test::makeSparse(home.file("huge.png"), kImageFileLimit + 1);
    test::makeSparse(home.file("huge.csv"), kPartListFileLimit + 1);
    const QString pipe = home.file("pipe");
    struct Case {
        QStringList arguments;
        QString names;
        const char* says;
    } cases[] = {
        {{"print", "--home", home.path(), "--label", pipe, "--pdf", home.file("o.pdf")},
         pipe,
         "not a regular file"},
        {{"print", "--home", home.path(), "--label", home.file("huge.lbl"), "--pdf",
          home.file("o.pdf")},
         home.file("huge.lbl"),
         "too large"},
        {{"print", "--home", home.path(), "--label", label, "--data", pipe, "--pdf",
          home.file("o.pdf")},
         pipe,
         "not a regular file"},
        {{"print", "--home", home.path(), "--label", label, "--data", "/dev/zero", "--pdf",
          home.file("o.pdf")},
         "/dev/zero",
         "not a regular file"},
        {{"print", "--home", home.path(), "--label", label, "--data", home.file("huge.csv"),
          "--pdf", home.file("o.pdf")},
         home.file("huge.csv"),
         "too large"},
        {{"decode", pipe}, pipe, "not a regular file"},
        {{"decode", home.file("huge.png")}, home.file("huge.png"), "too large"},
    };
    for (const Case& c : cases) {
        const RunResult r = run(c.arguments);
        EXPECT_EQ(r.exitCode, 2) << qPrintable(c.arguments.join(' '));
        EXPECT_TRUE(r.err.contains(c.names)) << qPrintable(r.err);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << qPrintable(r.err);
    }
    // The refused jobs with a PDF output all name this one file, so a single check covers them.
    EXPECT_FALSE(QFile::exists(home.file("o.pdf")));

    // A settings file that cannot be read: a warning naming it, and the job runs on defaults.
    test::TempHome other;
    ASSERT_EQ(mkfifo(qPrintable(other.file("QUORLB.INI")), 0600), 0);
    const RunResult onDefaults = run({"print", "--home", other.path(), "--label", label, "--data",
                                      data, "--pdf", other.file("o.pdf")});
    EXPECT_EQ(onDefaults.exitCode, 0) << qPrintable(onDefaults.err);
    EXPECT_TRUE(onDefaults.err.contains(other.file("QUORLB.INI"))) << qPrintable(onDefaults.err);
    EXPECT_TRUE(QFile::exists(other.file("o.pdf")));
    struct stat st {};
    // The job must not have put a regular file with default settings in place of the pipe it could
    // not read.
    ASSERT_EQ(stat(qPrintable(other.file("QUORLB.INI")), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(CommandLine, AnUnknownWordPrintsTheUsage) {
    test::TempHome home;
    // The unknown word is tried alone and after an option with its value, where the program has to
    // step over the folder to find "prnt"; the last case is an unknown option.
    const QStringList cases[] = {{"labels"}, {"--home", home.path(), "prnt"}, {"--no-such-option"}};
    for (const QStringList& args : cases) {
        const RunResult r = run(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        // A mistake prints the usage on standard error with exit code 2. Help that was asked for
        // goes to standard output with exit code 0, as the next test checks.
        EXPECT_TRUE(r.err.contains("usage: varnook")) << r.err.toStdString();
    }
}

TEST(CommandLine, HelpAndVersionAnswerWithoutADisplay) {
    struct Case {
        QStringList args;
        const char* out;
    };
    const Case cases[] = {{{"--help"}, "usage: varnook"},
                          {{"-h"}, "usage: varnook"},
                          {{"--home", "/nowhere", "--help"}, "usage: varnook"},
                          {{"--version"}, "Tallimo "}};
    for (const Case& c : cases) {
        // With these variables unset there is no screen to connect to and no platform chosen for
        // Qt, so a program that set up its windows before answering would fail here.
        const RunResult r = run(c.args, "unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM");
        EXPECT_EQ(r.exitCode, 0) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith(c.out)) << r.out.toStdString();
    }
}

// Ties three texts together for each command: its own help, the usage shown after a wrong option,
// and its entry in the program's general help.
TEST(CommandLine, EachCommandAnswersHelpWithItsOptionsAndRefusesAnUnknownOne) {
    struct Case {
        const char* command;
        QStringList options;
    };
    const Case cases[] = {
        {"print",
         {"--label FILE.LBL", "--data FILE", "--list FILE", "--home DIR", "--key KEY",
          "--cnc-folder DIR", "--folder-list", "--pdf OUT.pdf", "--png DIR", "--dpi N",
          "--printer NAME", "--ops OUT.txt"}},
        {"feed", {"--home DIR", "--label FILE", "--data FILE", "--printer NAME", "--pdf-dir DIR"}},
        {"decode", {}},
    };
    for (const Case& c : cases) {
        const QString usage = QStringLiteral("usage: varnook %1 ").arg(c.command);
        QString synopsis;
        for (const char* help : {"--help", "-h"}) {
            const RunResult r =
                run({c.command, help}, "unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM");
            EXPECT_EQ(r.exitCode, 0) << c.command << ' ' << help << ": " << r.err.toStdString();
            EXPECT_TRUE(r.out.startsWith(usage)) << r.out.toStdString();
            // The line break and two spaces before the option and the space after it pin it to the
            // start of its own help line, so a mention within another description does not count.
            // For decode, which lists no options here, only --help is checked.
            for (const QString& option : c.options + QStringList{"--help"})
                EXPECT_TRUE(r.out.contains(QStringLiteral("\n  ") + option + QLatin1Char(' ')))
                    << c.command << ": " << option.toStdString() << " not in\n"
                    << r.out.toStdString();
            // The first line of the help without "usage: ", thus from "varnook print" on. The
            // general help must have it behind seven spaces, the width of "usage: ", so a synopsis
            // changed in one place only fails below.
            synopsis = r.out.section(QLatin1Char('\n'), 0, 0).mid(QStringLiteral("usage: ").size());
        }
        const RunResult r = run({c.command, "--no-such-option"});
        EXPECT_EQ(r.exitCode, 2) << c.command;
        EXPECT_TRUE(r.err.contains(
            QStringLiteral("varnook %1: Unknown option 'no-such-option'.\n").arg(c.command) +
            usage))
            << r.err.toStdString();
        // An error leaves standard output empty, so a script that reads it never takes the usage
        // for a result.
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        // The program's own help names the command with the same synopsis.
        EXPECT_TRUE(
            run({"--help"}).out.contains(QStringLiteral("       ") + synopsis + QLatin1Char('\n')))
            << synopsis.toStdString();
    }
}

}  // namespace
}  // namespace varnook
