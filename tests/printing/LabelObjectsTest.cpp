/*
 * Checks how texts are shortened before they reach the paper and how the cuts are reported. Data
 * fields are cut to their box by fitFieldText, which is held against a plain
 * one-character-at-a-time loop; very long texts are reduced by textOnPaper to the piece that can
 * show, first on its own and then through a whole print job. FieldCuts is fed label by label and
 * turns the cuts into lines of a report. Most expected widths are computed from the same font
 * metrics as the code uses, so they follow the font in use.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>

#include "TestSupport.h"
#include "base/TwipsFont.h"
#include "labeldoc/LabelDocument.h"
#include "labeldoc/LabelSettings.h"
#include "printing/LabelObjects.h"
#include "printing/PrintJob.h"
#include "surface/PageDocument.h"

namespace varnook {
namespace {

TEST(LabelObjects, DataFieldsAreFittedByTheirFont) {
    const QFontMetricsF metrics(twipsFont("Arial", 10, false, false, false));
    const QString text = "A rather long part name for a small box";
    // With the margin of 50 taken off, the room is one twip more than "A rather long" needs. That
    // passes the strict comparison, but the space that follows is wider than one twip and is cut.
    const double width = metrics.horizontalAdvance("A rather long") + 50 + 1;
    const QString fitted = fitFieldText(text, "Arial", 10, false, width);
    EXPECT_EQ(fitted, "A rather long");
    EXPECT_LT(metrics.horizontalAdvance(fitted), width - 50);
    // A box of 10 leaves -40 after the margin, and no text is narrower than that, so nothing is
    // kept.
    EXPECT_EQ(fitFieldText(text, "Arial", 10, false, 10), "");
    // Bold is wider: it fits fewer characters.
    EXPECT_LT(fitFieldText(text, "Arial", 10, true, width).size(), fitted.size());
}

TEST(LabelObjects, FittingEndsWhereCuttingOneCharacterAtATimeEnds) {
    // What the rule says, literally: drop the last character while the text is not narrower
    // than the box less 50 twips.
    const auto cutOneByOne = [](QString text, const QString& family, bool bold, double width) {
        // The loop needs its test for an empty text: in a box of 50 twips or less even an advance
        // of 0 is not narrow enough, and the condition on the width would stay true for ever.
        const QFontMetricsF metrics(twipsFont(family, 10, bold, false, false));
        while (!text.isEmpty() && metrics.horizontalAdvance(text) >= width - 50) text.chop(1);
        return text;
    };
    // Pairs such as AV and To may be kerned and ffi may be joined, so the advance of a text need
    // not be the sum of its characters' advances. A faster search that adds up single widths would
    // go wrong here. Some of the characters also take more than one code unit.
    QString mixed;
    for (int i = 0; i < 6; ++i)
        mixed += QString::fromUtf8(
            "AV To Wa ffi fl e\xCC\x81 \xF0\x9F\x98\x80 \xE6\x9D\xBF\xE6\x9D\x90 "
            "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \t.,;");
    const QString texts[] = {
        QString(),
        "W",
        "A rather long part name for a small box",
        QString(160, 'i'),
        QString(90, 'W'),
        "AVAVAVAVAVAVAVAVAVAVAVAVAVAV",
        mixed.left(37),
        mixed.left(160),
        QString(50, QChar(0x301)),
    };
    // Widths of -100 and 50 leave no room at all, and 51 leaves a single twip, which only a text
    // without any advance can use. The last width takes every text whole. With two families, two
    // weights, nine texts and nine widths this makes 324 comparisons.
    const double widths[] = {-100, 50, 51, 60, 200, 777, 1440, 3000, 1e9};
    for (const QString& family : {QStringLiteral("Arial"), QStringLiteral("Times New Roman")})
        for (const bool bold : {false, true})
            for (const QString& text : texts)
                for (const double width : widths)
                    EXPECT_EQ(fitFieldText(text, family, 10, bold, width),
                              cutOneByOne(text, family, bold, width))
                        << family.toStdString() << " " << width << " "
                        << text.left(20).toStdString();
}

TEST(LabelObjects, AHugeDataFieldIsFittedByItsStartAlone) {
    // Ten million characters: what fits is what fits of their start, found without measuring
    // them all; characters without width are kept only as far as a page shows.
    const QString wide(10'000'000, 'W');
    // By the width rule alone all of these would fit, since an advance of 0 is below even the one
    // twip that a box of 51 leaves. Only the limit on the length stops them.
    const QString marks(10'000'000, QChar(0x301));
    for (const double width : {51.0, 1440.0, 12240.0, 1e6}) {
        // The comparison needs 20000 characters to be wider than the widest box. For 1000000 twips
        // that is more than 50 twips each, which a W at 10 points, where the em is 200 twips,
        // exceeds by far.
        EXPECT_EQ(fitFieldText(wide, "Arial", 10, false, width),
                  fitFieldText(wide.left(20000), "Arial", 10, false, width))
            << width;
        EXPECT_EQ(fitFieldText(marks, "Arial", 10, false, width), marks.left(kMaxTextOnPaper))
            << width;
    }
}

TEST(LabelObjects, LongTextsKeepWhatShowsOnThePaper) {
    const SurfaceFont font{"Arial", 10};
    const QFontMetricsF metrics(twipsFont("Arial", 10, false, false, false));
    const double paper = 12240;  // letter, 8.5 inches
    // Numbers that never repeat, so that a piece of the text is found where it came from.
    QString numbers;
    // Every number takes seven characters with its space. About 17000 of them are needed, so they
    // stay at six digits and no number comes twice.
    for (int i = 0; numbers.size() < 120000; ++i) numbers += QString::number(100000 + i) + ' ';
    const QString narrow(100000, QChar(0x301));  // marks of no width: nothing shows
    QString faces;
    while (faces.size() < 100000) faces += QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case {
        const char* what;
        QString text;
        TextAlign align;
        double x;
    } cases[] = {
        {"left", numbers, TextAlign::LeftTop, 500},
        {"left, started off the paper's left", numbers, TextAlign::LeftTop, -5000},
        {"right", numbers, TextAlign::RightTop, 9000},
        {"centred", numbers, TextAlign::CenterTop, 6000},
        {"centred near an edge", numbers, TextAlign::CenterTop, 300},
        {"zero-width characters", narrow, TextAlign::LeftTop, 500},
        {"characters of two units", faces, TextAlign::LeftTop, 500},
    };
    for (const Case& c : cases) {
        // textOnPaper may change both through the pointers, so it gets copies; the checks below
        // need the original alignment and position.
        TextAlign align = c.align;
        double x = c.x;
        const QString kept = textOnPaper(c.text, font, &align, &x, paper);
        EXPECT_LE(kept.size(), kMaxTextOnPaper) << c.what;
        // Without any width this text can never reach the edges of the paper, so only the limit on
        // its length applies.
        if (c.text == narrow) continue;
        // Keeping the whole text would pass the checks on the edges as well; this one makes sure
        // that most of it was dropped.
        EXPECT_LT(kept.size(), c.text.size() / 10) << c.what;
        // A character of two units must not be split, so the piece may neither end with the first
        // half of one nor begin with the second.
        EXPECT_FALSE(kept.back().isHighSurrogate()) << c.what;
        EXPECT_FALSE(kept.front().isLowSurrogate()) << c.what;
        const double width = metrics.horizontalAdvance(kept);
        if (c.align == TextAlign::LeftTop) {
            EXPECT_TRUE(c.text.startsWith(kept)) << c.what;
            EXPECT_GE(c.x + width, paper) << c.what << ": reaches past the paper's right edge";
        } else if (c.align == TextAlign::RightTop) {
            EXPECT_TRUE(c.text.endsWith(kept)) << c.what;
            EXPECT_GE(width, c.x) << c.what << ": reaches past the paper's left edge";
        } else {
            // Printed from the left where that piece stood in the whole centred text.
            EXPECT_EQ(align, TextAlign::LeftTop) << c.what;
            const qsizetype at = c.text.indexOf(kept);
            ASSERT_GE(at, 0) << c.what;
            // A centred text begins half its advance to the left of x. The piece begins further
            // right by the advance of everything before it, and that is where it must be printed
            // once it is aligned left.
            const double start = c.x - metrics.horizontalAdvance(c.text) / 2;
            EXPECT_NEAR(x, start + metrics.horizontalAdvance(c.text.left(at)), 2) << c.what;
            // Together with the next check this means that the piece covers the paper from the
            // left edge to the right one, with no gap where the whole text would have shown.
            EXPECT_LE(x, 0) << c.what;
            EXPECT_GE(x + width, paper) << c.what;
        }
    }
    // Ordinary texts, and texts that lie beyond the paper.
    TextAlign align = TextAlign::CenterTop;
    // Far to the right of the paper, which ends at 12240. A text of exactly kLongPrintedText
    // characters still comes back as it is, with alignment and position unchanged, even from here.
    double x = 99999;
    const QString wide(kLongPrintedText, 'W');
    EXPECT_EQ(textOnPaper(wide, font, &align, &x, paper), wide);
    EXPECT_EQ(align, TextAlign::CenterTop);
    EXPECT_EQ(x, 99999);
    align = TextAlign::LeftTop;
    // x is still 99999, so a long text aligned left begins beyond the right edge and nothing of it
    // is kept.
    EXPECT_EQ(textOnPaper(numbers, font, &align, &x, paper), "");
}

TEST(LabelObjects, AHugeFixedTextPrintsWhatShows) {
    LabelDocument doc;
    doc.addObject(
        {"Lab",
         kKindAttributes,
         -1000,
         -1000,
         0,
         0,
         {},
         {},
         {},
         "DataSet=Custom CSV;LabPerPage=2;PLoLabWidth=4;PLoLabHeight=1;PLoTop=0.5;PLoLeft=0.25;"
         "PLoHeight=11;PLoWidth=8.5;"});
    QString text;
    while (text.size() < 4'000'000) text += "Fixed text of a label ";
    doc.addObject(
        {"TXT1", kKindText, 100, 100, 3000, 300, text, {}, {}, "Font=\"Arial\";FontSize=10"});
    doc.addObject(
        {"TXT2", kKindText, 100, 500, 3000, 300, "Short", {}, {}, "Font=\"Arial\";FontSize=10"});
    PrintJobInput in;
    in.label = doc;
    in.labelSettings = readLabelSettings(doc);
    auto table = std::make_shared<PartTable>();
    table->fill({{"A"}, {"B"}, {"C"}}, 1);
    in.table = table;
    PageDocument pages;
    runPrintJob(in, pages);
    ASSERT_EQ(pages.pageCount(), 2);
    for (int p = 0; p < 2; ++p) {
        const Page& page = pages.page(p);
        QStringList shown;
        for (const PageOp& op : page.ops)
            if (const auto* t = std::get_if<TextOp>(&op)) shown << page.text(*t);
        // Three rows at two labels a page: the first page has two labels with two texts each,
        // which makes 4, and the second has the one label left, which makes 2.
        ASSERT_EQ(shown.size(), p == 0 ? 4 : 2);
        EXPECT_LT(page.texts.size(), 20000) << "page " << p;
        EXPECT_TRUE(text.startsWith(shown[0]));
        // An empty text would also pass as the beginning of the long one, so this check gives the
        // one above its meaning.
        EXPECT_GT(shown[0].size(), 100);
        EXPECT_EQ(shown[1], "Short");
    }
}

TEST(FieldCuts, EachCutValueOncePerFieldCountedByLabel) {
    LabelDocument label;
    // Only fields 1, 3 and 4 have an entry here; field 2 has none, so its lines must fall back on
    // the number.
    label.addObject(
        {"Lab", kKindAttributes, -1000, -1000, 0, 0, {}, {}, {}, "Fld1=Part;Fld3=Program;Fld4=`"});
    struct Cut {
        int field;
        const char* value;
        const char* printed;
    };
    struct Case {
        const char* what;
        std::vector<std::vector<Cut>> labels;  ///< the cuts of each label in turn
        QStringList lines;
    };
    // Counts go by label and not by cut: a value cut on the first, third and fourth of four labels
    // gives 3. Lines are grouped by field in the order the fields were first met, so both Program
    // lines come before Part, although D800F1 is only cut on the second label.
    const Case cases[] = {
        {"nothing cut", {{}, {}}, {}},
        {"one value on three labels",
         {{{3, "B600DL", "B600D"}}, {}, {{3, "B600DL", "B600D"}}, {{3, "B600DL", "B600D"}}},
         {"Program cut on 3 labels: B600DL printed as B600D"}},
        {"two objects of one field on one label count once",
         {{{1, "Drawer front", "Drawer fron"}, {1, "Drawer front", "Drawer fron"}}},
         {"Part cut on 1 label: Drawer front printed as Drawer fron"}},
        {"each field's lines together, fields in the order met",
         {{{3, "B600DL", "B600D"}, {1, "Base B600", "Base"}}, {{3, "D800F1", "D800F"}}},
         {"Program cut on 1 label: B600DL printed as B600D",
          "Program cut on 1 label: D800F1 printed as D800F",
          "Part cut on 1 label: Base B600 printed as Base"}},
        {"a field without a name, and one named \"`\"",
         {{{2, "Base B600", "Base B"}, {4, "Oak veneer", "Oak"}}},
         {"Field 2 cut on 1 label: Base B600 printed as Base B",
          "Field 4 cut on 1 label: Oak veneer printed as Oak"}},
        {"no room for anything",
         {{{3, "B600DL", ""}}},
         {"Program cut on 1 label: B600DL printed as nothing"}},
    };
    for (const Case& c : cases) {
        FieldCuts cuts;
        for (const auto& cutsOfLabel : c.labels) {
            // Called before the cuts of each label, and for labels without cuts too. This call
            // separates the labels, so the same cut added twice between two calls counts once.
            cuts.nextLabel();
            for (const Cut& cut : cutsOfLabel) cuts.add(cut.field, cut.value, cut.printed);
        }
        EXPECT_EQ(cuts.isEmpty(), c.lines.isEmpty()) << c.what;
        EXPECT_EQ(cuts.lines(label), c.lines) << c.what;
    }
    // A label that cuts every part lists the first values and counts the rest.
    FieldCuts every;
    for (int i = 0; i < 1000; ++i) {
        every.nextLabel();
        // The same cut is added twice on purpose: if the rest were counted by cut, the closing
        // line would give twice the number of labels.
        every.add(3, QString("PRG%1").arg(i), "PRG");
        every.add(3, QString("PRG%1").arg(i), "PRG");
    }
    const QStringList lines = every.lines(label);
    // The listed values take one line each, and one more line sums up the others.
    ASSERT_EQ(lines.size(), FieldCuts::kMostListedValues + 1);
    EXPECT_EQ(lines.front(), "Program cut on 1 label: PRG0 printed as PRG");
    EXPECT_EQ(lines.back(), QString("Program cut on %1 labels more, with other values")
                                .arg(1000 - FieldCuts::kMostListedValues));
    // A huge field is named by its beginning.
    FieldCuts huge;
    huge.nextLabel();
    huge.add(1, QString(100000, 'x'), "xx");
    // The value is shown by its first 80 characters and an ellipsis, while the short printed text
    // stays whole.
    EXPECT_EQ(huge.lines(label).front(),
              "Part cut on 1 label: " + QString(80, 'x') + QChar(0x2026) + " printed as xx");
}

}  // namespace
}  // namespace varnook
