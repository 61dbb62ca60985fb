// The program as a user runs it: the built binary, real files, real links and devices.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "TestSupport.h"

namespace varnook {
namespace {

struct RunResult {
    int exitCode = -1;
    QString err;
};

/// Runs the program; a run that does not end in time (a window that opened) is killed.
RunResult run(const QStringList& args, const QString& shellPrefix = {}) {
    QProcess p;
    if (shellPrefix.isEmpty()) {
        p.start(QStringLiteral(VARNOOK_BINARY), args);
    } else {
        // bash -c 'PREFIX; exec "$0" "$@"' varnook args...
        p.start("bash", QStringList{"-c", shellPrefix + "; exec \"$0\" \"$@\"", QStringLiteral(VARNOOK_BINARY)} + args);
    }
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

/// A home with the example label, a part list and a settings file, all inputs of a job.
struct Shop {
    test::TempHome home;
    Shop() {
        QFile label(test::examplesDir() + "labels/CABINET PARTS.LBL");
        QFile parts(test::examplesDir() + "parts/kitchen.csv");
        EXPECT_TRUE(label.open(QIODevice::ReadOnly) && parts.open(QIODevice::ReadOnly));
        home.write("label.lbl", label.readAll());
        home.write("parts.csv", parts.readAll());
        home.write("QUORLB.INI", "[Preview]\nMaxZoom= 200\n");
    }
    QStringList print(const QStringList& output) const {
        return QStringList{"print", "--home", home.path(), "--label", home.file("label.lbl"), "--data",
                           home.file("parts.csv")} + output;
    }
    QByteArray inputs() const { return home.read("label.lbl") + home.read("parts.csv") + home.read("QUORLB.INI"); }
};

TEST(CommandLine, AnOutputThatIsAnInputIsRefused) {
    Shop shop;
    const test::TempHome& h = shop.home;
    ASSERT_TRUE(QFile::link(h.file("parts.csv"), h.file("soft.pdf")));
    ASSERT_EQ(::link(QFile::encodeName(h.file("label.lbl")).constData(), QFile::encodeName(h.file("hard.pdf")).constData()), 0);
    QDir().mkpath(h.file("png"));
    ASSERT_TRUE(QFile::link(h.file("QUORLB.INI"), h.file("png/page-0002.png")));
    const QByteArray before = shop.inputs();
    const struct {
        QStringList output;
        const char* input;
    } cases[] = {
        {{"--pdf", h.file("parts.csv")}, "parts.csv"},
        {{"--pdf", h.file("label.lbl")}, "label.lbl"},
        {{"--pdf", h.file("QUORLB.INI")}, "QUORLB.INI"},
        {{"--pdf", h.file("soft.pdf")}, "parts.csv"},         // a symbolic link to the part list
        {{"--pdf", h.file("hard.pdf")}, "label.lbl"},         // a hard link to the label
        {{"--png", h.file("png"), "--dpi", "50"}, "QUORLB.INI"},  // a page file links to the settings
    };
    for (const auto& c : cases) {
        const RunResult r = run(shop.print(c.output));
        EXPECT_EQ(r.exitCode, 2) << c.output.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("is the input file") && r.err.contains(c.input)) << r.err.toStdString();
    }
    EXPECT_EQ(shop.inputs(), before);
    EXPECT_FALSE(QFileInfo::exists(h.file("png/page-0001.png")));  // refused before any page
    // A new name is fine.
    EXPECT_EQ(run(shop.print({"--pdf", h.file("labels.pdf")})).exitCode, 0);
}

TEST(CommandLine, AFailedWriteIsExitTwoAndKeepsTheOldFile) {
    Shop shop;
    const test::TempHome& h = shop.home;
    RunResult r = run(shop.print({"--pdf", "/dev/full"}));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("/dev/full")) << r.err.toStdString();

    // Files may grow to 8 KB only: the write fails half way through the PDF and the first PNG page.
    const QString smallFiles = "trap '' XFSZ; ulimit -f 8";
    h.write("old.pdf", "old");
    r = run(shop.print({"--pdf", h.file("old.pdf")}), smallFiles);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("old.pdf")) << r.err.toStdString();
    EXPECT_EQ(h.read("old.pdf"), "old");
    h.write("png/page-0001.png", "old");
    r = run(shop.print({"--png", h.file("png"), "--dpi", "300"}), smallFiles);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("page-0001.png")) << r.err.toStdString();
    EXPECT_EQ(h.read("png/page-0001.png"), "old");
    // Nothing is left behind but the files that were there.
    EXPECT_EQ(QDir(h.file("png")).entryList(QDir::Files | QDir::Hidden), QStringList{"page-0001.png"});
    QStringList left = QDir(h.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, QStringList({"QUORLB.INI", "label.lbl", "old.pdf", "parts.csv"}));
}

TEST(CommandLine, AFullDiskIsExitTwoAndLeavesNoFile) {
    Shop shop;
    const test::TempHome& h = shop.home;
    h.write("two.csv", h.read("parts.csv").split('\n').mid(0, 2).join('\n') + '\n');
    test::SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "a tmpfs needs root";
    disk.fill();
    // Outputs small enough to stay in the write buffer until the file is closed.
    const struct {
        QStringList output;
        const char* named;
    } cases[] = {
        {{"--pdf", disk.path() + "two.pdf"}, "two.pdf"},
        {{"--ops", disk.path() + "two.txt"}, "two.txt"},
        {{"--ops", disk.path() + "ops.txt", "--pdf", h.file("two.pdf")}, "ops.txt"},
        {{"--png", disk.path(), "--dpi", "10"}, "page-0001.png"},
    };
    for (const auto& c : cases) {
        const RunResult r = run(QStringList{"print", "--home", h.path(), "--label", h.file("label.lbl"), "--data",
                                            h.file("two.csv")} + c.output);
        EXPECT_EQ(r.exitCode, 2) << c.output.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.named) && r.err.contains("No space left")) << r.err.toStdString();
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList{".fill"}) << c.named;
    }
    // With room, the same outputs are whole.
    disk.unfill();
    EXPECT_EQ(run(QStringList{"print", "--home", h.path(), "--label", h.file("label.lbl"), "--data", h.file("two.csv"),
                              "--ops", disk.path() + "two.txt"}).exitCode, 0);
    EXPECT_TRUE(QFile(disk.path() + "two.txt").size() > 0);
}

TEST(CommandLine, AnUnknownWordPrintsTheUsage) {
    test::TempHome home;
    const QStringList cases[] = {{"labels"}, {"--home", home.path(), "prnt"}, {"--no-such-option"}};
    for (const QStringList& args : cases) {
        const RunResult r = run(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("usage: varnook")) << r.err.toStdString();
    }
}

}  // namespace
}  // namespace varnook
