/*
 * Runs print jobs through runPrintJob and checks both what lands on the pages and what
 * PrintJobResult reports. An input starts as jobInput(rows, labels per page), is altered by the
 * test, and is then sent to a PageDocument that records drawing operations, to a RecordingSink, or
 * to a PDF or printer writer. The label and its labelSettings travel separately in the input, so
 * tests that change the label's "Lab" attributes read the settings again before the run. Positions
 * are in twips, 1440 to the inch. Rows are numbered from 0 in the table calls and from 1 in
 * messages.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetricsF>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>

#include "JobFixtures.h"
#include "TestSupport.h"
#include "base/TwipsFont.h"
#include "labeldoc/LabelFile.h"
#include "labeldoc/LabelSettings.h"
#include "printing/LabelObjects.h"
#include "printing/PrintJob.h"
#include "printing/ProgramFiles.h"
#include "printing/Reprint.h"
#include "printing/printer/PrinterOutput.h"
#include "surface/PageDocument.h"
#include "surface/PageWriters.h"

namespace varnook {
namespace {

using test::jobInput;
using test::jobLabel;
using test::RecordingSink;
using test::texts;

TEST(PrintJob, PagesOfFourFourAndTwo) {
    PageDocument doc;
    // Ten labels at four to a page make pages of 4, 4 and 10 - 8 = 2.
    const PrintJobResult r = runPrintJob(jobInput(10, 4), doc);
    ASSERT_TRUE(r.produced);
    EXPECT_EQ(r.labels, 10);
    EXPECT_EQ(doc.pageCount(), 3);
    EXPECT_EQ(texts(doc.page(0)).count("Fixed"), 4);
    EXPECT_EQ(texts(doc.page(2)).count("Fixed"), 2);
    EXPECT_TRUE(texts(doc.page(2)).contains("Part 10"));
    EXPECT_FALSE(texts(doc.page(0)).contains("Hidden"));  // above the label
    EXPECT_TRUE(texts(doc.page(0)).contains("03-14-2026"));
    EXPECT_FALSE(texts(doc.page(0)).contains("Nothing"));  // field 9 of 2: nothing
    // A clean job still returns one line in its error list, so an empty list is not the sign of
    // success; the caption then carries no count.
    EXPECT_EQ(r.errors, QStringList({" * No Errors Reported *"}));
    EXPECT_EQ(r.errorCaption, "Error List");
    // Shapes above the label are drawn; 2 shapes per label.
    int figures = 0;
    // holds_alternative gives a bool, which adds 1 for a figure and 0 for another kind of
    // operation. Four labels of two shapes make 8.
    for (const PageOp& op : doc.page(0).ops) figures += std::holds_alternative<FigureOp>(op);
    EXPECT_EQ(figures, 8);
    // 8.5 x 11 inches: 8.5 * 1440 = 12240 and 11 * 1440 = 15840.
    EXPECT_EQ(doc.paperSize(), QSizeF(12240, 15840));
}

TEST(PrintJob, AGroupPrintsItsMembersWhereTheyStoodInIt) {
    PrintJobInput in = jobInput(1, 1);
    // Grouped as the designer groups: members off the label with their places in X and Y, the
    // group at the first member's place, then moved 500 twips to the right.
    in.label.setObjectX("DAT1", -10000);
    in.label.setObjectY("DAT1", -10000);
    in.label.setObjectAttrib("DAT1", "X=100;Y=400");
    in.label.setObjectX("TXT1", -10000);
    in.label.setObjectY("TXT1", -10000);
    in.label.setObjectAttrib("TXT1", "X=1300;Y=400");
    // OBJ1 and OBJ2 name the members. The group's X of 600 is the first member's stored 100 plus
    // the move of 500, so members must be placed from the group's present position and not from
    // their stored X alone.
    in.label.addObject(
        {"GRP1",
         kKindText,
         600,
         400,
         2000,
         250,
         "PartFixed",
         {},
         {},
         "FontName=15;ObjectFontName=\"Arial\";FontSize=10;OBJ1=DAT1;OBJ2=TXT1;Text=PartFixed"});
    PageDocument doc;
    runPrintJob(in, doc);
    // Keyed by text, so a repeated text would keep its last position; a job of one label avoids
    // that.
    QMap<QString, QPointF> at;
    for (const PageOp& op : doc.page(0).ops)
        if (const auto* t = std::get_if<TextOp>(&op))
            at.insert(doc.page(0).text(*t), t->position());
    ASSERT_TRUE(at.contains("Part 1"))
        << texts(doc.page(0)).join("|").toStdString();  // the field's own routine
    ASSERT_TRUE(at.contains("Fixed"));
    // The group carries a Text of its own, the joined words of its members. Printing it as well
    // would put the same words on the label twice.
    EXPECT_FALSE(at.contains("PartFixed"));
    // The sheet margins, 0.25 and 0.5 inch, where the first label's corner lies.
    const QPointF origin(360, 720);
    EXPECT_EQ(at["Part 1"], origin + QPointF(600, 400));
    // The gap between the members' stored places is kept: 1300 - 100 = 1200 to the right of the
    // first member, which itself sits at the group's 600.
    EXPECT_EQ(at["Fixed"], origin + QPointF(600 + 1200, 400));
}

TEST(PrintJob, ShiftOnPreviewPrintsTheTextsOfGroupsInArial) {
    // The input is built anew for both settings, so nothing from the first run reaches the second.
    for (const bool shift : {false, true}) {
        PrintJobInput in = jobInput(1, 1);
        in.label.setObjectX("TXT1", -10000);
        in.label.setObjectY("TXT1", -10000);
        // The member's own font differs from the group's, which shows which of the two was used.
        in.label.setObjectAttrib("TXT1", "X=100;Y=400;ObjectFontName=\"Times New Roman\"");
        in.label.addObject(
            {"GRP1",
             kKindText,
             600,
             400,
             2000,
             250,
             "Fixed",
             {},
             {},
             "FontName=15;ObjectFontName=\"Arial\";FontSize=10;OBJ1=TXT1;Text=Fixed"});
        // No OBJ entry names TXT9, so it stands for the texts the setting must leave alone.
        in.label.addObject(
            {"TXT9",
             kKindText,
             100,
             900,
             2000,
             250,
             "Alone",
             {},
             {},
             "FontName=15;ObjectFontName=\"Times New Roman\";FontSize=10;Text=Alone"});
        in.groupTextInArial = shift;
        PageDocument doc;
        runPrintJob(in, doc);
        QMap<QString, QString> family;
        // A text operation holds an index into its page's font list, not a font, so the family has
        // to be looked up on the same page.
        for (const PageOp& op : doc.page(0).ops)
            if (const auto* t = std::get_if<TextOp>(&op))
                family.insert(doc.page(0).text(*t), doc.page(0).fonts[t->font].family);
        EXPECT_EQ(family.value("Fixed"), shift ? "Arial" : "Times New Roman") << shift;
        EXPECT_EQ(family.value("Alone"), "Times New Roman") << shift;  // not in a group
    }
}

TEST(PrintJob, LabelsLandOnTheirSheetPlaces) {
    PageDocument doc;
    runPrintJob(jobInput(12, 12), doc);
    // First label at the margins (0.25, 0.5 inch); the column holds 10; the 11th starts column 2.
    const auto& first = std::get<TextOp>(doc.page(0).ops[0]);
    // Sheet margin plus the object's place inside the label: 360 + 100 and 720 + 100.
    EXPECT_EQ(first.position(), QPointF(360 + 100, 720 + 100));
    int seen = 0;
    for (const PageOp& op : doc.page(0).ops) {
        const auto* t = std::get_if<TextOp>(&op);
        if (!t || doc.page(0).text(*t) != "Fixed") continue;
        // seen is raised after the checks, so it counts from 0 and 1 means the second label. That
        // label sits one label height, 1440, below the first. The test relies on labels being
        // drawn in order.
        if (seen == 1) {
            EXPECT_EQ(t->position(), QPointF(460, 720 + 1440 + 100));
        }
        // The eleventh label goes back to the top of the sheet, y = 720 + 100 = 820, and one
        // column of 2880 to the right.
        if (seen == 10) {
            EXPECT_EQ(t->position(), QPointF(360 + 2880 + 100, 820));
        }
        ++seen;
    }
    // Guards the checks inside the loop, which would pass unnoticed if too few labels were found.
    EXPECT_EQ(seen, 12);
}

TEST(PrintJob, HeaderKeysAndErrors) {
    PageDocument doc;
    PrintJobInput in = jobInput(3, 2);
    // Three labels at two to a page give two pages, hence "Page 2 of 2" in the header of the
    // second.
    in.preferences.header = true;
    runPrintJob(in, doc);
    EXPECT_TRUE(
        texts(doc.page(1)).contains("SHELF.LBL   PARTS.CSV  03-14-2026  09:41  Page 2 of 2"));

    // A selection key prints the first matching marked row and reports every match.
    PrintJobInput keyed = jobInput(5, 4);
    // The table is copied, altered and then put in place of the input's own.
    auto table = std::make_shared<PartTable>(*keyed.table);
    // Rows count from 0 and fields from 1, so this gives "Part 4" the same program as "Part 2".
    // The next line unmarks "Part 2".
    table->setField(3, 2, "PRG2");
    table->setMarked(1, false);
    keyed.table = table;
    keyed.key = "PRG2";
    keyed.dataMethod = 3;
    PageDocument one;
    const PrintJobResult r = runPrintJob(keyed, one);
    EXPECT_EQ(r.labels, 1);
    // Both matches are reported, the unmarked row 1 included, although the label comes from row 3.
    EXPECT_EQ(r.highlightedRows, std::vector<int>({1, 3}));
    EXPECT_EQ(texts(one.page(0)).count("Fixed"), 1);
    EXPECT_TRUE(texts(one.page(0)).contains("Part 4"));  // row 2 is not marked

    PrintJobInput none = jobInput(3, 2);
    auto unmarked = std::make_shared<PartTable>(*none.table);
    // Rows exist but none is marked: the job produces nothing and says so in failure rather than
    // in an exception.
    unmarked->setAllMarked(false);
    none.table = unmarked;
    PageDocument nothing;
    const PrintJobResult n = runPrintJob(none, nothing);
    EXPECT_FALSE(n.produced);
    EXPECT_EQ(n.failure, "No Label Data Found");
    // The same lack of data is worded differently while the saw feed runs.
    none.sawFeedRunning = true;
    EXPECT_EQ(runPrintJob(none, nothing).failure, "LABEL DATA MISSING");
    none.table = std::make_shared<PartTable>();
    EXPECT_EQ(runPrintJob(none, nothing).errors.front(), "No Data");

    // The caption follows the count: "1 Error", "3 Errors". For 0 it is the bare "Error List".
    EXPECT_EQ(errorListCaption(1), "Error List    -    1 Error Reported");
    EXPECT_EQ(errorListCaption(3), "Error List    -    3 Errors Reported");
}

TEST(PrintJob, EachRowPrintsItsQuantityOfLabels) {
    PrintJobInput in = jobInput(4, 4);
    auto table = std::make_shared<PartTable>();
    // Field 3 holds the quantity. An empty one means one label and is no error, while "x" also
    // gives one label but is reported. The sum is 2 + 1 + 1 + 3 = 7 labels.
    table->fill({{"Part 1", "PRG1", "2"},
                 {"Part 2", "PRG2", ""},
                 {"Part 3", "PRG3", "x"},
                 {"Part 4", "PRG4", "3"}},
                3);
    in.table = table;
    in.label.setObjectAttrib("Lab", "QtyFld= 3");
    // The quantity field is taken from the label's attributes into labelSettings here. Without
    // this line the job would run with the settings read before QtyFld was set.
    in.labelSettings = readLabelSettings(in.label);
    ASSERT_EQ(in.labelSettings.quantityField, 3);
    PageDocument doc;
    const PrintJobResult r = runPrintJob(in, doc);
    EXPECT_EQ(r.labels, 7);
    EXPECT_EQ(r.pages, 2);
    ASSERT_EQ(doc.pageCount(), 2);
    // Keeps the part names alone, in drawing order, so the lists below show which row each label
    // came from.
    const auto parts = [&doc](int page) {
        return texts(doc.page(page)).filter(QRegularExpression("^Part \\d$"));
    };
    // Copies of a row follow one another, and 2 + 1 + 1 fills the first page exactly, so "Part 4"
    // starts a new one.
    EXPECT_EQ(parts(0), QStringList({"Part 1", "Part 1", "Part 2", "Part 3"}));
    EXPECT_EQ(parts(1), QStringList({"Part 4", "Part 4", "Part 4"}));
    EXPECT_EQ(
        r.errors,
        QStringList({"Row 3 (Part 3): quantity \"x\" is not a number of labels; 1 label printed"}));
    EXPECT_EQ(r.errorCaption, "Error List    -    1 Error Reported");

    // A keyed job prints the copies of its first printable match.
    PrintJobInput keyed = in;
    keyed.key = "PRG4";
    keyed.dataMethod = 3;
    PageDocument three;
    const PrintJobResult k = runPrintJob(keyed, three);
    EXPECT_EQ(k.labels, 3);
    EXPECT_EQ(texts(three.page(0)).filter("Part 4").size(), 3);
    EXPECT_EQ(k.errors,
              QStringList({kNoErrorsReported}));  // the other rows' quantities are not read

    // A row asking for more than 999 prints 999 and says so.
    auto many = std::make_shared<PartTable>();
    many->fill({{"Part 1", "PRG1", "5000"}}, 3);
    in.table = many;
    // 999 labels at 20 to a page need 50 pages, the last holding 999 - 980 = 19.
    in.labelSettings.labelsPerPage = 20;
    PageDocument capped;
    const PrintJobResult c = runPrintJob(in, capped);
    EXPECT_EQ(c.labels, 999);
    EXPECT_EQ(capped.pageCount(), 50);
    EXPECT_EQ(c.errors,
              QStringList({"Row 1 (Part 1): quantity 5000 is more than 999; 999 labels printed"}));
}

TEST(Reprint, ALabelAlonePrintsOnAPageOfItsOwnSize) {
    PrintJobInput in = jobInput(2, 4);
    in.preferences.header = true;
    // The header and the offset are set on purpose: the checks below show that neither survives
    // printLabelsAlone, which changes the input in place.
    in.printerOffset = QPoint(300, 200);
    printLabelsAlone(in);
    PageDocument alone;
    // Two labels make two pages even though the input asked for four to a page.
    EXPECT_EQ(runPrintJob(in, alone).pages, 2);
    EXPECT_EQ(alone.paperSize(), QSizeF(in.label.pageWidth(), in.label.pageHeight()));
    // The object's own place inside the label, 100 and 100, with neither the sheet margins of 360
    // and 720 nor the printer offset of 300 and 200 added.
    EXPECT_EQ(std::get<TextOp>(alone.page(0).ops[0]).position(),
              QPointF(100, 100));  // the label at the corner
    EXPECT_TRUE(texts(alone.page(1)).contains("Part 2"));
    EXPECT_FALSE(texts(alone.page(0)).join("|").contains("Page 1"))
        << texts(alone.page(0)).join("|").toStdString();
}

TEST(PrintJob, AbortStopsBetweenLabels) {
    PageDocument doc;
    std::atomic<int> abort{0};
    PrintJobProgress progress;
    progress.label = [&](int label, int, const QString&) {
        // The flag is raised while label 3 is being reported. That label is still printed and the
        // job stops before the fourth, so the unfinished first page stays in the document with
        // three labels.
        if (label == 3) abort = -1;
    };
    const PrintJobResult r = runPrintJob(jobInput(40, 4), doc, &abort, progress);
    EXPECT_TRUE(r.aborted);
    EXPECT_TRUE(doc.aborted());
    EXPECT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(texts(doc.page(0)).count("Fixed"), 3);
}

TEST(PrintJob, AQueueGetsThePdfFileOfTheJobAndAnAbortSendsNothing) {
    // Aborted half way, and the printer's sink dropped before it finishes: no job reaches CUPS.
    test::clearCupsOutput();
    // Jobs are counted from here, since other tests may have sent some to the queue before.
    const int jobsBefore = test::cupsJobsEver();
    // At four labels to a page, 5 falls on the second page and 37 on the tenth and last, so both
    // an early and a late abort are covered.
    for (const int stopAt : {5, 37}) {
        std::atomic<int> abort{0};
        PrintJobProgress progress;
        progress.label = [&](int label, int, const QString&) {
            if (label == stopAt) abort = -1;
        };
        // Lives for one turn of the loop, so it is destroyed after its job was aborted.
        PrinterPageWriter printer("Labels", "aborted");
        const PrintJobResult r = runPrintJob(jobInput(40, 4), printer, &abort, progress);
        EXPECT_TRUE(r.aborted);
        // An abort by the user is not an output error, so the text stays empty.
        EXPECT_EQ(r.outputError, "");
    }
    {
        // Begun and given a page, but destroyed at the end of the block without being finished.
        PrinterPageWriter unfinished("Labels", "unfinished");
        ASSERT_TRUE(unfinished.begin(QSizeF(5760, 2880)));
        PageDocument one;
        one.startDoc();
        one.printText("NEVER PRINTED");
        one.endDoc();
        ASSERT_TRUE(unfinished.addPage(one.page(0)));
    }
    // The whole job: the queue's file is the PDF file of the same job but for its dates.
    test::TempHome out;
    PdfPageWriter file(out.file("job.pdf"));
    ASSERT_TRUE(runPrintJob(jobInput(40, 4), file).produced);
    PrinterPageWriter printer("Labels", "whole");
    const PrintJobResult r = runPrintJob(jobInput(40, 4), printer);
    ASSERT_TRUE(r.produced);
    EXPECT_EQ(r.outputError, "");
    ASSERT_TRUE(test::waitForCupsOutput());
    // One more than before: neither the two aborted jobs nor the unfinished one was counted. The
    // count is read after the whole job has arrived.
    EXPECT_EQ(test::cupsJobsEver(), jobsBefore + 1);
    QFile landed(test::cupsOutput());
    ASSERT_TRUE(landed.open(QIODevice::ReadOnly));
    const QByteArray printed = landed.readAll();
    EXPECT_TRUE(printed.startsWith("%PDF-1.4"));
    // The dates differ between two runs, so they are taken out before the bytes are compared.
    EXPECT_EQ(test::pdfWithoutDates(printed), test::pdfWithoutDates(out.read("job.pdf")));
    EXPECT_EQ(test::pdfText(test::cupsOutput()).count("Fixed"), 40);
}

TEST(PrintJob, StreamsTheSamePagesItRecords) {
    PrintJobInput in = jobInput(10, 4);
    // The header names the total, "Page 1 of 3", so a streamed job has to know the number of pages
    // before it hands over the first one.
    in.preferences.header = true;
    PageDocument doc;
    runPrintJob(in, doc);
    RecordingSink sink;
    const PrintJobResult r = runPrintJob(in, sink);
    EXPECT_TRUE(r.produced);
    EXPECT_FALSE(r.aborted);
    EXPECT_EQ(r.outputError, "");
    EXPECT_EQ(r.pagesPut, 3);
    // An ASSERT, because the loop below indexes three pages.
    ASSERT_EQ(sink.pageTexts.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sink.pageTexts[static_cast<size_t>(i)], texts(doc.page(i))) << i;
    EXPECT_EQ(sink.paper, doc.paperSize());
    EXPECT_TRUE(sink.finished);
    EXPECT_FALSE(sink.cancelled);
}

TEST(PrintJob, AFailedOutputStopsTheJob) {
    std::atomic<int> lastLabel{0};
    PrintJobProgress progress;
    progress.label = [&](int label, int, const QString&) { lastLabel = label; };
    RecordingSink sink;
    // One page is accepted and the next one fails, which is why pagesPut is 1 below.
    sink.failAt = 1;
    const PrintJobResult r = runPrintJob(jobInput(4000, 4), sink, nullptr, progress);
    EXPECT_EQ(r.outputError, "Cannot write the sink.");
    // A failed output also counts as aborted; outputError tells the two apart, being empty after
    // an abort from outside.
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(r.pagesPut, 1);
    EXPECT_FALSE(sink.finished);
    EXPECT_TRUE(sink.cancelled);
    // The job would have 4000 / 4 = 1,000 pages. The limit of 200 labels is 50 pages, which leaves
    // room for labels prepared ahead of the output.
    EXPECT_LT(lastLabel.load(), 200);  // stopped within a few pages, not after 1,000

    // An abort from outside cancels the output too.
    std::atomic<int> abort{0};
    PrintJobProgress stopAt5;
    stopAt5.label = [&](int label, int, const QString&) {
        // Label 5 is on the second page, so the output has already begun when it is cancelled.
        if (label == 5) abort = -1;
    };
    RecordingSink aborted;
    const PrintJobResult a = runPrintJob(jobInput(40, 4), aborted, &abort, stopAt5);
    EXPECT_TRUE(a.aborted);
    EXPECT_EQ(a.outputError, "");
    EXPECT_TRUE(aborted.cancelled);
    EXPECT_FALSE(aborted.finished);

    // No label data: no output is begun.
    PrintJobInput none = jobInput(3, 2);
    none.table = std::make_shared<PartTable>();
    RecordingSink untouched;
    EXPECT_EQ(runPrintJob(none, untouched).pagesPut, 0);
    // The sink's paper size is still unset, which shows that the job ended before opening its
    // output.
    EXPECT_TRUE(untouched.paper.isEmpty());
}

/// The job label with a field set and its part field too narrow for "Drawer front".
PrintJobInput narrowFieldJob() {
    PrintJobInput in = jobInput(0, 4);
    in.label.setObjectAttrib("Lab", "Fld1=Part;Fld2=Program");
    const QFontMetricsF metrics(twipsFont("Arial", 10, false, false, false));
    // The width is measured with the font rather than fixed, so "Drawer fron" fits and one more
    // letter does not.
    in.label.setObjectW("DAT1", static_cast<int>(metrics.horizontalAdvance("Drawer fron")) + 51);
    in.labelSettings = readLabelSettings(in.label);
    auto table = std::make_shared<PartTable>();
    // Four of the five rows are too long. Three share one text and the fourth differs by its last
    // letter, so the report has to group by the full text and not by the cut one, which is the
    // same for both.
    table->fill({{"Drawer front", "D800F1"},
                 {"Door", "B600DL"},
                 {"Drawer front", "D800F2"},
                 {"Drawer front", "D800F3"},
                 {"Drawer fronts", "D800F4"}},
                2);
    in.table = table;
    return in;
}

TEST(PrintJob, CutFieldsAreReportedOnceAtTheEndOfEveryKindOfJob) {
    // One line for each full text, with the number of labels it was cut on: 3 and 1. The field's
    // name "Part" comes from Fld1.
    const QStringList cut = {"Part cut on 3 labels: Drawer front printed as Drawer fron",
                             "Part cut on 1 label: Drawer fronts printed as Drawer fron"};
    struct Case {
        const char* what;
        bool sink, sawFeed, suppress;
        QStringList errors;
    };
    const Case cases[] = {
        {"recorded pages (preview)", false, false, false, cut},
        {"streamed to a sink", true, false, false, cut},
        {"a saw feed job", false, true, false, cut},
        {"SuppressErrors set", false, false, true, {kNoErrorsReported}},
        {"SuppressErrors set, streamed", true, false, true, {kNoErrorsReported}},
    };
    for (const Case& c : cases) {
        PrintJobInput in = narrowFieldJob();
        in.sawFeedRunning = c.sawFeed;
        // Suppressing errors empties the report but must not change what is printed.
        in.preferences.suppressErrors = c.suppress;
        PrintJobResult r;
        QStringList printed;
        if (c.sink) {
            RecordingSink sink;
            r = runPrintJob(in, sink);
            EXPECT_TRUE(sink.finished) << c.what;
            for (const QStringList& page : sink.pageTexts) printed += page;
        } else {
            PageDocument doc;
            r = runPrintJob(in, doc);
            for (int p = 0; p < doc.pageCount(); ++p) printed += texts(doc.page(p));
        }
        EXPECT_EQ(r.errors, c.errors) << c.what;
        // The caption counts report lines, not cut labels: 2 here, although four labels were cut.
        EXPECT_EQ(r.errorCaption, errorListCaption(c.errors == cut ? 2 : 0)) << c.what;
        // Cutting itself stays.
        EXPECT_EQ(printed.count("Drawer fron"), 4) << c.what;
        EXPECT_TRUE(printed.contains("Door")) << c.what;
    }
}

}  // namespace
}  // namespace varnook
