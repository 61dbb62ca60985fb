// `varnook print --ops`: the page operations as text, alone or beside another output.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "TestSupport.h"
#include "surface/OpsWriter.h"

namespace varnook {
namespace {

test::VarnookRun run(const QStringList& args) {
    return test::runVarnook(args);
}

/// The example shop's drawing label over a part list of two parts with programs and one without.
struct Shop {
    test::TempHome home;
    Shop() {
        QFile label(test::examplesDir() + "labels/CABINET DRAWING.LBL");
        EXPECT_TRUE(label.open(QIODevice::ReadOnly));
        home.write("label.lbl", label.readAll());
        home.write("parts.csv",
                   "Side \"left\" \\ B,Base B600,B600SL,720,560,19,White,YNYN\n"
                   "Bottom,Base B600,B600BT,562,560,19,White,\n"
                   "Door,Base B600,NOPROGRAM,715,596,19,White,\n");
        home.write("QUORLB.INI", "[Preferences]\nDrillSize= 30\n");
    }
    QStringList print(const QStringList& output) const {
        return test::printArguments(
            home, QStringList{"--cnc-folder", test::examplesDir() + "cnc"} + output);
    }
};

TEST(OpsCommand, NumbersAndTexts) {
    const struct {
        double value;
        const char* text;
    } numbers[] = {{12.5, "12.5"},        {-3, "-3"},      {0, "0"},         {-0.001, "0"},
                   {1234.567, "1234.57"}, {0.105, "0.11"}, {1e6, "1000000"}, {2.999, "3"},
                   {-7.25, "-7.25"}};
    for (const auto& n : numbers)
        EXPECT_EQ(opsNumber(n.value), QString::fromLatin1(n.text)) << n.value;
    EXPECT_EQ(opsQuoted(QStringLiteral("a \"b\" \\ c")), QStringLiteral("\"a \\\"b\\\" \\\\ c\""));
    EXPECT_EQ(opsQuoted(QStringLiteral("two\nlines")), QStringLiteral("\"two\\nlines\""));
}

TEST(OpsCommand, AloneAndBesideAPdf) {
    Shop shop;
    const test::TempHome& h = shop.home;
    test::VarnookRun r = run(shop.print({"--ops", h.file("alone.txt")}));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Proper Program File Not Found for: NOPROGRAM   (Check Path)"))
        << r.err.toStdString();
    const QString alone = QString::fromUtf8(h.read("alone.txt"));
    const QStringList lines = alone.split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], "page 1");
    EXPECT_TRUE(lines.contains("text 324 770 left \"Arial\" 14 bold \"Side \\\"left\\\" \\\\ B\""))
        << alone.toStdString();
    // The first label's drawing box (3450, 80) from its origin (224, 720): 2150 x 1250 twips for a
    // panel of 720 x 560: 720 / 560 < 2150 / 1250, so the scale is 1250 / 560.
    EXPECT_TRUE(lines.contains("rect 3674 800 5281.14 2050 hollow 15")) << alone.toStdString();
    // Edging "YNYN": bottom and top edges.
    EXPECT_TRUE(lines.contains("rect 3674 800 5281.14 788 hollow 15"));
    EXPECT_TRUE(lines.contains("rect 3674 2062 5281.14 2050 hollow 15"));
    EXPECT_FALSE(lines.contains("rect 3674 800 3662 2050 hollow 15"));

    r = run(shop.print({"--pdf", h.file("labels.pdf"), "--ops", h.file("beside.txt")}));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(h.read("beside.txt")), alone);
    EXPECT_TRUE(h.read("labels.pdf").startsWith("%PDF"));
}

TEST(OpsCommand, FailuresAndUsage) {
    Shop shop;
    const test::TempHome& h = shop.home;
    h.write("old.pdf", "old");
    // A failed operations file fails the job and leaves the PDF beside it as it was.
    test::VarnookRun r = run(shop.print({"--pdf", h.file("old.pdf"), "--ops", "/dev/full"}));
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_EQ(h.read("old.pdf"), "old");
    // An input is never an output.
    r = run(shop.print({"--ops", h.file("parts.csv")}));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("is the input file")) << r.err.toStdString();
    // Two outputs besides the operations are one too many.
    r = run(
        shop.print({"--pdf", h.file("a.pdf"), "--png", h.file("png"), "--ops", h.file("o.txt")}));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_FALSE(QFile::exists(h.file("o.txt")));
}

}  // namespace
}  // namespace varnook
