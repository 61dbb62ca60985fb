/*
 * Compares what the manual window shows with the Markdown it was made from. The helpers bring both
 * sides to a common form, a list of headings or a list of words, so the checks do not depend on
 * layout or on how Markdown marks are drawn. The fixture builds a new window for each test and
 * takes the source text from ManualWindow::manualText(). The last test also shows and resizes the
 * window, and there pending events must be handled before a width is measured.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringList>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include "shell/ui/ManualWindow.h"

namespace varnook {
namespace {

struct Heading {
    int level;
    QString text;
    // Compares level and text, so a heading with the right words at the wrong depth still counts
    // as different.
    bool operator==(const Heading&) const = default;
};

// Lets GoogleTest print a heading as, say, 2 "Printing" when two lists differ. Without it the
// failure would show only raw bytes.
std::ostream& operator<<(std::ostream& out, const Heading& h) {
    return out << h.level << " \"" << h.text.toStdString() << '"';
}

/// The manual's Markdown lines outside fenced code blocks, each with its line number.
QList<std::pair<int, QString>> proseLines(const QString& markdown) {
    QList<std::pair<int, QString>> lines;
    // Flips at each fence line. If a fence is never closed, the lines after it count as code and
    // are left out.
    bool fenced = false;
    int number = 0;
    for (const QString& line : markdown.split(QLatin1Char('\n'))) {
        // Counts fence lines and code lines as well, so the numbers start at 1 and match the lines
        // of the whole text.
        ++number;
        if (line.trimmed().startsWith(QLatin1String("```"))) {
            fenced = !fenced;
        } else if (!fenced) {
            lines.append({number, line});
        }
    }
    return lines;
}

// Takes headings from the prose only, since a line in a code block may begin with # without being
// one. For example "## **Open** a `LBL` file" gives level 2 and the text "Open a LBL file". Other
// emphasis marks, such as a single star, are not removed, so they would make the comparison fail.
QList<Heading> markdownHeadings(const QString& markdown) {
    // One to six marks and then white space: "#tag" and a line with seven marks do not match. The
    // lazy second group leaves trailing blanks to the end of the pattern.
    static const QRegularExpression heading(QStringLiteral(R"(^(#{1,6})\s+(.*?)\s*$)"));
    QList<Heading> headings;
    for (const auto& [number, line] : proseLines(markdown)) {
        const QRegularExpressionMatch m = heading.match(line);
        if (!m.hasMatch()) continue;
        QString text = m.captured(2);
        text.remove(QLatin1Char('`'));
        text.remove(QLatin1String("**"));
        headings.append({int(m.capturedLength(1)), text});
    }
    return headings;
}

// An ordinary paragraph has heading level 0, so only blocks that the Markdown reader turned into
// headings are kept, in document order.
QList<Heading> documentHeadings(const QTextDocument& doc) {
    QList<Heading> headings;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().headingLevel() > 0)
            headings.append({b.blockFormat().headingLevel(), b.text()});
    }
    return headings;
}

// Splits text into runs of letters and digits. "L1-W1, 19 mm" gives L1, W1, 19 and mm, so
// punctuation, spacing and line breaks play no part in a comparison.
QStringList words(const QString& text) {
    static const QRegularExpression word(QStringLiteral(R"([\p{L}\p{N}]+)"));
    QStringList list;
    for (auto it = word.globalMatch(text); it.hasNext();) list.append(it.next().captured());
    return list;
}

class ManualWindowTest : public ::testing::Test {
protected:
    ManualWindow manual;
    // Found in the window declared just above, so manual must stay the first member. The window
    // owns the browser. The pointer is null if no child has this name, which is why the tests
    // assert it first.
    QTextBrowser* text = manual.findChild<QTextBrowser*>("ManualText");
    QString markdown = ManualWindow::manualText();
};

TEST_F(ManualWindowTest, EveryHeadingOfTheManualIsAHeading) {
    ASSERT_NE(text, nullptr);
    ASSERT_FALSE(markdown.isEmpty());
    const QList<Heading> expected = markdownHeadings(markdown);
    // Guards against an empty agreement: two short or empty lists would be equal too.
    EXPECT_GT(expected.size(), 40);
    EXPECT_EQ(documentHeadings(*text->document()), expected);
}

// Every word a reader sees in the Markdown shows, in order: a stray tag or an unclosed span
// swallows the text after it, and Markdown the reader did not take shows as marks.
TEST_F(ManualWindowTest, EveryWordOfTheManualShowsInOrderWithoutMarkup) {
    ASSERT_NE(text, nullptr);
    // A picture shows no words, so its alternative text and file name must not be looked for. It
    // has to be removed before the link targets, or the shortened "![text]" would no longer match
    // and its words would be demanded.
    static const QRegularExpression picture(QStringLiteral(R"(!\[[^\]]*\]\([^)]*\))"));
    static const QRegularExpression linkTarget(QStringLiteral(R"(\]\([^)]*\))"));
    // The layout draws the numbers of a list and they are not in the plain text. The pattern also
    // allows for indentation and quote marks before the number.
    static const QRegularExpression listNumber(QStringLiteral(R"(^[\s>]*\d+\.\s)"));  // not text
    const QStringList shown = words(text->document()->toPlainText());
    qsizetype at = 0;
    const QStringList allLines = markdown.split(QLatin1Char('\n'));
    for (int number = 1; number <= allLines.size(); ++number) {
        QString line = allLines[number - 1];
        // Only the fence line is skipped. The code between two fences is shown to the reader, so
        // its words are checked like the rest.
        if (line.trimmed().startsWith(QLatin1String("```"))) continue;  // a fence and its language
        line.remove(picture);
        line.remove(listNumber);
        // "[Printing](#print)" becomes "[Printing]": the reader sees the link's words but not
        // where it leads.
        line.replace(linkTarget, QStringLiteral("]"));
        for (const QString& w : words(line)) {
            // Searches onward from the word after the last match. Extra words on the screen are
            // passed over, but a missing or misplaced word is not found, or is found too far on,
            // so that later words fail.
            const qsizetype found = shown.indexOf(w, at);
            ASSERT_GE(found, 0)
                << "manual.md line " << number << ": \"" << w.toStdString()
                << "\" does not show after \""
                << shown.mid(std::max<qsizetype>(0, at - 8), 8).join(QLatin1Char(' ')).toStdString()
                << '"';
            at = found + 1;
        }
    }
    // Outside code, no Markdown mark is left over (an odd backtick opens a span too early).
    for (QTextBlock b = text->document()->begin(); b.isValid(); b = b.next()) {
        // Stars and backticks may be real text in code, so code blocks are left out here and
        // fixed-pitch fragments, such as inline code, below.
        if (b.blockFormat().hasProperty(QTextFormat::BlockCodeLanguage)) continue;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().fontFixedPitch()) continue;
            for (const char* mark : {"**", "](", "![", "`"}) {
                EXPECT_FALSE(it.fragment().text().contains(QLatin1String(mark)))
                    << mark << " in: " << b.text().toStdString();
            }
        }
    }
}

TEST_F(ManualWindowTest, EveryPictureOfTheManualIsFound) {
    ASSERT_NE(text, nullptr);
    QStringList names;
    for (QTextBlock b = text->document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat()) names.append(format.toImageFormat().name());
        }
    }
    // Counts in the raw text, code blocks included, so a manual that showed "![" as sample code
    // would fail here.
    EXPECT_EQ(names.size(), markdown.count(QLatin1String("![")));
    for (const QString& name : names) {
        // Asks the browser for the picture by the name in the document. An empty answer or bytes
        // that are no picture give a null image.
        const QImage image = QImage::fromData(
            text->loadResource(QTextDocument::ImageResource, QUrl(name)).toByteArray());
        EXPECT_FALSE(image.isNull()) << name.toStdString();
    }
}

// A picture wider than the window is scaled to fit it (no scrolling sideways to see the rest),
// and a window wide enough shows every picture at its own size again.
TEST_F(ManualWindowTest, PicturesFitTheWindowAndShowWholeInAWideOne) {
    ASSERT_NE(text, nullptr);
    QTextDocument* doc = text->document();
    QList<std::pair<QString, QImage>> pictures;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat()) continue;
            const QString name = format.toImageFormat().name();
            // Read straight from the resources, so this width is the picture's own, whatever
            // scaled copy the document holds.
            pictures.append({name, QImage(QStringLiteral(":/docs/") + name)});
        }
    }
    ASSERT_FALSE(pictures.isEmpty());
    // Looks the picture up anew at each call, because the document's copy changes when the window
    // is resized.
    const auto shownWidth = [&](const QString& name) {
        return doc->resource(QTextDocument::ImageResource, QUrl(name)).value<QPixmap>().width();
    };
    manual.resize(700, 600);
    manual.show();
    // Showing and resizing take effect through events. Without this the viewport and the pictures
    // could still have their earlier widths.
    QApplication::processEvents();
    // The document keeps a margin on both sides: a viewport of 680 with a margin of 4 leaves 672
    // for a picture.
    const int room = text->viewport()->width() - 2 * int(doc->documentMargin());
    int narrowed = 0;
    for (const auto& [name, image] : pictures) {
        EXPECT_LE(shownWidth(name), room) << name.toStdString();
        // A picture that already fits must keep its own size and not be stretched to fill the
        // room.
        if (image.width() <= room) {
            EXPECT_EQ(shownWidth(name), image.width()) << name.toStdString();
        }
        if (shownWidth(name) < image.width()) ++narrowed;
    }
    EXPECT_GT(narrowed, 0);  // the designer's pictures are wider than 700 pixels

    // The same window grows again, so the full widths can return only if scaling starts from the
    // original pictures and not from the narrowed copies.
    manual.resize(1600, 600);
    QApplication::processEvents();
    for (const auto& [name, image] : pictures)
        EXPECT_EQ(shownWidth(name), image.width()) << name.toStdString();
}

}  // namespace
}  // namespace varnook
