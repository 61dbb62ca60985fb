// Printer offsets: stored per printer in [PrinterOffsets], and every label of a job to that
// printer moved by them.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "TestSupport.h"
#include "base/Settings.h"
#include "printing/PrintTarget.h"
#include "surface/OpsWriter.h"

namespace varnook {
namespace {

TEST(PrinterOffset, StoredValuesReadBackOrAsNoOffset) {
    // An offset is two whole numbers parted by a comma, each within 14400 twips, or ten inches,
    // either way. One bad half discards both, so "14401,0" and "1.5,2" read as no offset; a value
    // out of range is not cut to the limit when read.
    const struct {
        const char* stored;
        QPoint read;
    } cases[] = {
        {"1440,720", {1440, 720}},
        {"-1440,-720", {-1440, -720}},
        {" 15 , -30 ", {15, -30}},
        {"0,0", {0, 0}},
        {"14400,-14400", {14400, -14400}},
        {"14401,0", {0, 0}},
        {"0,-99999999999", {0, 0}},
        {"1440", {0, 0}},
        {"1440,720,5", {0, 0}},
        {"abc,def", {0, 0}},
        {"1.5,2", {0, 0}},
        {",", {0, 0}},
        {"", {0, 0}},
        {"END.-", {0, 0}},
        {"1440;720", {0, 0}},
        {"0x10,5", {0, 0}},
    };
    for (const auto& c : cases) {
        test::TempHome home;
        home.write("QUORLB.INI", QByteArray("[PrinterOffsets]\nLabels=") + c.stored + "\n");
        ProfileFile ini(home.file("QUORLB.INI"));
        EXPECT_EQ(Settings(ini).printerOffset("Labels"), c.read) << c.stored;
        // A printer without a key has no offset, whatever is stored for another.
        EXPECT_EQ(Settings(ini).printerOffset("Other"), QPoint()) << c.stored;
    }
}

TEST(PrinterOffset, WrittenPerPrinterWithinBounds) {
    test::TempHome home;
    ProfileFile ini(home.file("QUORLB.INI"));
    Settings settings(ini);
    settings.setPrinterOffset("Labels", {1440, 720});
    settings.setPrinterOffset(kPdfFilePrinter, {-360, 0});
    // Writing cuts to the limit where reading would reject, so a stored offset can be read back.
    settings.setPrinterOffset("Far", {100000, -100000});  // cut to ten inches
    // The file is read straight after the calls, so a change must reach the disk without a
    // separate save. Keys stand in the order they were first set.
    EXPECT_EQ(QString::fromUtf8(home.read("QUORLB.INI")),
              "[PrinterOffsets]\nLabels=1440,720\nPDF file=-360,0\nFar=14400,-14400\n");
    EXPECT_EQ(settings.printerOffset("Labels"), QPoint(1440, 720));
    EXPECT_EQ(settings.printerOffset("labels"), QPoint(1440, 720));  // queue names ignore case too
    EXPECT_EQ(settings.printerOffset(kPdfFilePrinter), QPoint(-360, 0));
    settings.setPrinterOffset("Labels", {});  // no offset: no key
    // The key is gone rather than stored as 0,0, and the others keep their order.
    EXPECT_EQ(QString::fromUtf8(home.read("QUORLB.INI")),
              "[PrinterOffsets]\nPDF file=-360,0\nFar=14400,-14400\n");
}

TEST(PrinterOffset, NamesAKeyCannotHoldAreEscaped) {
    // Characters that would break a line of the file are written as % and the hex value of their
    // UTF-8 bytes, so É becomes two such groups. The % itself is escaped too, which keeps a name
    // that contains one apart from an escaped name. Blanks are escaped at the ends and kept
    // inside, as in "PDF file".
    const struct {
        const char* name;
        const char* key;
    } cases[] = {
        {"Labels", "Labels"},
        {"PDF file", "PDF file"},
        {"a=b", "a%3Db"},
        {"[Other]", "%5BOther%5D"},
        {";quiet", "%3Bquiet"},
        {"50%", "50%25"},
        {" padded ", "%20padded%20"},
        {"\"quoted\"", "%22quoted%22"},
        {"Zebra\tGK420", "Zebra%09GK420"},
        {"Étiquettes", "%C3%89tiquettes"},
    };
    test::TempHome home;
    ProfileFile ini(home.file("QUORLB.INI"));
    Settings settings(ini);
    int n = 0;
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(Settings::printerOffsetKey(name), QString::fromUtf8(c.key)) << c.name;
        ++n;
        // A different offset for each name, so a mix-up between two keys would show when they are
        // read back.
        settings.setPrinterOffset(name, {n, -n});
    }
    // Every name reads back its own offset, none another's, and the file holds only plain keys.
    n = 0;
    // The counter starts again at 0, so this loop expects the same numbers the first one wrote.
    for (const auto& c : cases) {
        ++n;
        EXPECT_EQ(settings.printerOffset(QString::fromUtf8(c.name)), QPoint(n, -n)) << c.name;
    }
    // Written unescaped, "a=b" would have become a key named "a" and given that printer an offset.
    EXPECT_EQ(settings.printerOffset("a"), QPoint());
    EXPECT_EQ(settings.printerOffset("Other"), QPoint());
    const QStringList lines =
        QString::fromUtf8(home.read("QUORLB.INI")).split('\n', Qt::SkipEmptyParts);
    // One line per name and one for the section heading, so no name made a section or a second
    // line.
    EXPECT_EQ(lines.size(), int(std::size(cases)) + 1);
    for (const QString& line : lines.mid(1)) EXPECT_EQ(line.count('='), 1) << line.toStdString();
}

/// The example shop's drawing label over a part list of two parts.
struct Shop {
    test::TempHome home;
    explicit Shop(const QByteArray& offsets) {
        QFile label(test::examplesDir() + "labels/CABINET DRAWING.LBL");
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_TRUE(label.open(QIODevice::ReadOnly));
        home.write("label.lbl", label.readAll());
        home.write("parts.csv",
                   "Side,Base B600,B600SL,720,560,19,White,YNYN\n"
                   "Bottom,Base B600,B600BT,562,560,19,White,\n");
        // The offsets go in as written, so they must be complete lines ending in a line break.
        home.write("QUORLB.INI", "[PrinterOffsets]\n" + offsets);
    }
    // Runs the print command with this shop's own home folder; the caller adds where the output
    // goes, such as --ops with a file or --printer with a queue.
    test::VarnookRun print(const QStringList& output) const {
        return test::runVarnook(
            QStringList{"print", "--home", home.path(), "--label", home.file("label.lbl"), "--data",
                        home.file("parts.csv"), "--cnc-folder", test::examplesDir() + "cnc"} +
            output);
    }
};

/// The operations of a page file whose first two numbers are a position on the page.
QStringList placedOps(const QByteArray& ops) {
    static const QRegularExpression placed("^(text|rect|line|ellipse) ");
    QStringList lines;
    for (const QString& line : QString::fromUtf8(ops).split('\n'))
        if (placed.match(line).hasMatch()) lines.append(line);
    return lines;
}

QString shifted(const QString& line, double dx, double dy) {
    QStringList words = line.split(' ');
    // Word 0 is the kind of operation, and words 1 and 2 are its position. The sums go through
    // opsNumber so that they can be compared as text with the program's own output. Splitting and
    // joining at the same blank leaves quoted texts as they were.
    words[1] = opsNumber(words[1].toDouble() + dx);
    words[2] = opsNumber(words[2].toDouble() + dy);
    return words.join(' ');
}

TEST(PrinterOffset, FilesTakeTheOffsetOfThePdfFilePrinterOnly) {
    // An offset for the queue alone, which must not touch a file, so this output serves as the
    // unmoved base.
    Shop plain("Labels=1440,720\n");
    ASSERT_EQ(plain.print({"--ops", plain.home.file("plain.txt")}).exitCode, 0);
    const QStringList base = placedOps(plain.home.read("plain.txt"));
    // Keeps the comparison below from passing on an empty or nearly empty page.
    ASSERT_GT(base.size(), 10);
    EXPECT_TRUE(base.contains("text 324 770 left \"Arial\" 14 bold \"Side\""))
        << base.join('\n').toStdString();

    // Both printers have an offset here, and the queue's 15,15 must not be added. The text at 324
    // 770 has to move to 324 + 1440 = 1764 and 770 - 720 = 50.
    Shop moved("Labels=15,15\nPDF file=1440,-720\n");
    ASSERT_EQ(moved.print({"--ops", moved.home.file("moved.txt")}).exitCode, 0);
    const QStringList lines = placedOps(moved.home.read("moved.txt"));
    ASSERT_EQ(lines.size(), base.size());
    for (int i = 0; i < base.size(); ++i) {
        // Every position of every label moves, the far corners of figures with them.
        QString expected = shifted(base[i], 1440, -720);
        // A text has its alignment in word 3, while the other kinds kept by placedOps have their
        // second point in words 3 and 4.
        if (!base[i].startsWith("text")) {
            QStringList w = expected.split(' ');
            w[3] = opsNumber(w[3].toDouble() + 1440);
            w[4] = opsNumber(w[4].toDouble() - 720);
            expected = w.join(' ');
        }
        EXPECT_EQ(lines[i], expected);
    }
}

TEST(PrinterOffset, TheQueueReceivesTheLabelsMovedByItsOffset) {
    QHash<QString, QRectF> boxes[2];
    // The first run sets an offset for PDF files alone, so the queue's labels stay in place and
    // give the base; the second moves the queue.
    const QByteArray offsets[2] = {"PDF file=700,700\n", "Labels=1440,720\n"};
    for (int i = 0; i < 2; ++i) {
        Shop shop(offsets[i]);
        // Without clearing, the wait below could be met by the output of the turn before.
        test::clearCupsOutput();
        const test::VarnookRun r = shop.print({"--printer", "Labels"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        ASSERT_TRUE(test::waitForCupsOutput());
        boxes[i] = test::pdfWordBoxes(test::cupsOutput());
    }
    // QHash::value returns an empty box for a missing word, so the base words are checked before
    // their positions are used.
    ASSERT_TRUE(boxes[0].contains("Side") && boxes[0].contains("Bottom"));
    for (const char* word : {"Side", "Bottom"}) {
        // One inch right and half an inch down.
        EXPECT_NEAR(boxes[1].value(word).left() - boxes[0].value(word).left(), 72, 0.5) << word;
        // PDF boxes are in points, 72 to the inch: 1440 twips are 72 points and 720 are 36. Half a
        // point is allowed for rounding.
        EXPECT_NEAR(boxes[1].value(word).top() - boxes[0].value(word).top(), 36, 0.5) << word;
    }
}

}  // namespace
}  // namespace varnook
