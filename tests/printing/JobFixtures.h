/*
 * Builds labels in memory, object by object, and turns one of them into a complete print job with
 * numbered rows and a fixed clock, so that tests can spell out the texts they expect. The way back
 * is texts(), which lists a page's texts in drawing order; RecordingSink calls it for each page it
 * accepts. The sink also notes the paper size and whether the job ended with finish or cancel.
 */
#pragma once

// The small job every print job test runs, and a sink that keeps what it was given.

#include <QStringList>

#include "labeldoc/LabelSettings.h"
#include "printing/PrintJob.h"
#include "surface/PageDocument.h"
#include "surface/PageSink.h"

namespace varnook::test {

/// One label a page, `inches` wide and an inch high, with a top-face drawing "ICN1" of
/// 1200 x 600 twips at (100, 100). Fields: program, length, width.
inline LabelDocument drawingLabel(int inches) {
    LabelDocument doc;
    doc.setPageSize(1440 * inches, 1440);
    // The settings travel in the data of this object, which has no size and lies off the label.
    // They give sizes in inches while the page size is in twips, so both must agree: 2 inches are
    // 2880 twips.
    doc.addObject({"Lab",
                   kKindAttributes,
                   -1000,
                   -1000,
                   0,
                   0,
                   {},
                   {},
                   {},
                   QString("DataSet=Custom CSV;KFd1= 1;KFd2= 2;KFd3= 3;LabPerPage=1;PLoLabWidth=%1;"
                           "PLoLabHeight=1;PLoTop=0.5;PLoLeft=0.25;PLoHeight=11;PLoWidth=8.5;")
                       .arg(inches)});
    doc.addObject({"ICN1", kKindPicture, 100, 100, 1200, 600, {}, {}, {}, {}});
    return doc;
}

/// A label with one text, one data field, one date, a shape above the label and a text above it.
inline LabelDocument jobLabel(int perPage) {
    LabelDocument doc;
    doc.setPageSize(2880, 1440);
    // The label is fixed at 2 by 1 inches, matching the page size above; only the number of labels
    // on a page varies.
    doc.addObject({"Lab",
                   kKindAttributes,
                   -1000,
                   -1000,
                   0,
                   0,
                   {},
                   {},
                   {},
                   QString("DataSet=Custom CSV;KFd1= 2;LabPerPage=%1;PLoLabWidth=2;PLoLabHeight=1;"
                           "PLoTop=0.5;PLoLeft=0.25;PLoHeight=11;PLoWidth=8.5;")
                       .arg(perPage)});
    doc.addObject({"TXT1",
                   kKindText,
                   100,
                   100,
                   1000,
                   250,
                   "Fixed",
                   {},
                   {},
                   "FontName=15;ObjectFontName=\"Arial\";FontSize=10;FontBold=0;Text=Fixed"});
    doc.addObject(
        {"DAT1",
         kKindText,
         100,
         400,
         1500,
         250,
         "Part",
         {},
         {},
         "FontName=15;ObjectFontName=\"Arial\";FontSize=10;FontBold=0;FldNumb= 1;Text=Part"});
    // Field 9 lies beyond the two columns that jobInput fills, so this data field has no value to
    // show.
    doc.addObject({"DAT2",
                   kKindText,
                   100,
                   700,
                   1500,
                   250,
                   "Nothing",
                   {},
                   {},
                   "FontName=15;ObjectFontName=\"Arial\";FontSize=10;FldNumb= 9;Text=Nothing"});
    doc.addObject({"DTE1",
                   kKindText,
                   1500,
                   100,
                   1000,
                   250,
                   "MM/DD/YY",
                   {},
                   {},
                   "FontName=15;ObjectFontName=\"Arial\";FontSize=8;Text=MM/DD/YY"});
    // From -300 with a height of 250 the text ends at -50, so all of it is above the label's top
    // edge.
    doc.addObject({"TXT2",
                   kKindText,
                   100,
                   -300,
                   1000,
                   250,
                   "Hidden",
                   {},
                   {},
                   "FontName=15;ObjectFontName=\"Arial\";FontSize=10;Text=Hidden"});
    doc.addObject({"GEOHLINE1", kKindLine, 100, -300, 1000, 0, {}, {}, {}, {}});
    // Its far corner is at 2750, 1350, inside the label of 2880 by 1440.
    doc.addObject({"GEORECTANGLE1", kKindRectangle, 50, 50, 2700, 1300, {}, {}, {}, {}});
    return doc;
}

// Rows are numbered from 1, so the first is "Part 1" with "PRG1", and 0 rows give an empty table.
// jobInput(3, 2) makes three labels at two a page, which fill one page and half of a second.
inline PrintJobInput jobInput(int rows, int perPage) {
    PrintJobInput in;
    in.label = jobLabel(perPage);
    // The settings are read from the label just stored, so the label must be assigned first for
    // perPage to reach them.
    in.labelSettings = readLabelSettings(in.label);
    auto table = std::make_shared<PartTable>();
    std::vector<QStringList> records;
    for (int i = 1; i <= rows; ++i)
        records.push_back({QString("Part %1").arg(i), QString("PRG%1").arg(i)});
    table->fill(records, 2);
    in.table = table;
    // With the real clock the job's date would change from one run to the next.
    in.now = QDateTime(QDate(2026, 3, 14), QTime(9, 41, 7));
    in.labelName = "SHELF.LBL";
    in.dataName = "PARTS.CSV";
    return in;
}

// Operations other than texts are passed over, so a page of shapes alone gives an empty list.
inline QStringList texts(const Page& page) {
    QStringList list;
    for (const PageOp& op : page.ops)
        if (const auto* t = std::get_if<TextOp>(&op)) list << page.text(*t);
    return list;
}

/// A sink that keeps each page's texts; it fails at a page when asked to.
struct RecordingSink : PageSink {
    // Compared with the number of pages accepted so far, which never equals -1, so by default no
    // page fails.
    int failAt = -1;
    std::vector<QStringList> pageTexts;
    QSizeF paper;
    bool finished = false, cancelled = false;
    bool begin(QSizeF p) override {
        paper = p;
        return true;
    }
    bool addPage(const Page& page) override {
        // Failing comes before anything is stored, so pageTexts holds just the pages that were
        // accepted.
        if (pages_ == failAt) return fail("Cannot write the sink.");
        pageTexts.push_back(texts(page));
        // The count belongs to the base class but is advanced here; without this, failAt would be
        // compared with the same number for every page.
        ++pages_;
        return true;
    }
    // The assignment is also the result, so finishing sets the flag and reports success.
    bool finish() override { return finished = true; }
    void cancel() override { cancelled = true; }
};

}  // namespace varnook::test
