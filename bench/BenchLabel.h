// The 10,000-label job of the print benchmarks: 20 labels a sheet, 6 data fields, a text, a date,
// a machine field and 2 shapes.
#pragma once

#include <memory>
#include <vector>

#include "labeldoc/LabelSettings.h"
#include "printing/PrintJob.h"

namespace varnook {

// Builds in memory the label documents and part rows that the print benchmarks run on. benchInput
// takes its label from benchLabel, reads the settings out of that label's attributes and fills a
// table whose six columns match the FldNumb values 1 to 6. pdf417Label is not used by benchInput
// and yields a document alone. Positions in benchLabel are 1440 to the inch: its 5760 by 1440 page
// is the 4 by 1 inch label of its attributes.
inline constexpr int kLabels = 10000;

/// Four labels a page of 8 x 2.5 inches, each with a set of three program symbols (top face,
/// field 1 names the program).
inline LabelDocument pdf417Label() {
    LabelDocument doc;
    doc.setPageSize(11520, 2880);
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
         "DataSet=Custom CSV;KFd1= 1;LabPerPage=4;PLoLabWidth=8;PLoLabHeight=2.5;PLoTop=0.25;"
         "PLoLeft=0.25;PLoHeight=11;PLoWidth=8.5;"});
    // A step of 2600 leaves 100 between symbols 2500 wide: they start at 100, 2700 and 5300.
    for (int s = 1; s <= 3; ++s)
        doc.addObject({QString("PDF%1").arg(s),
                       kKindPicture,
                       100 + (s - 1) * 2600,
                       100,
                       2500,
                       2400,
                       "",
                       {},
                       {},
                       QString("Tpe=111;Itm=32;Lim=3;SeqNum=%1;").arg(s)});
    return doc;
}

inline LabelDocument benchLabel() {
    LabelDocument doc;
    doc.setPageSize(5760, 1440);
    // The sheet figures add up for two columns of ten: 2 x 4 + 0.1875 + 2 x 0.15625 = 8.5 wide,
    // and 10 x 1 + 2 x 0.5 = 11 high.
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
         "DataSet=Custom CSV;KFd1= 3;KFd2= 4;KFd3= 5;LabPerPage=20;PLoLabWidth=4;PLoLabHeight=1;"
         "PLoTop=0.5;PLoLeft=0.15625;PLoVSpace=0.1875;PLoHeight=11;PLoWidth=8.5;"});
    const char* style = "FontName=15;ObjectFontName=\"Arial\";FontSize=10;FontBold=0;";
    // Fills two columns row by row; the integer division must come before the multiplication.
    // Field 4 gets x = 100 + 1 * 2800 = 2900 and y = 80 + 1 * 420 = 500. The style goes in through
    // the first arg(), so it must hold no %1-like marker of its own.
    for (int f = 1; f <= 6; ++f)
        doc.addObject({QString("DAT%1").arg(f),
                       kKindText,
                       100 + (f - 1) % 2 * 2800,
                       80 + (f - 1) / 2 * 420,
                       2600,
                       300,
                       "Field",
                       {},
                       {},
                       QString("%1FldNumb= %2;Text=Field").arg(style).arg(f)});
    doc.addObject({"TXT1",
                   kKindText,
                   100,
                   1150,
                   900,
                   250,
                   "Printed",
                   {},
                   {},
                   QString(style) + "Text=Printed"});
    doc.addObject({"DTE1",
                   kKindText,
                   1000,
                   1150,
                   1400,
                   250,
                   "MM/DD/YY",
                   {},
                   {},
                   QString(style) + "Text=MM/DD/YY"});
    doc.addObject(
        {"FLD1", kKindText, 4000, 1150, 900, 250, "MF", {}, {}, QString(style) + "Text=MF"});
    doc.addObject({"GEOHLINE1", kKindLine, 100, 1100, 5500, 0, {}, {}, {}, {}});
    doc.addObject({"GEORECTANGLE1", kKindRectangle, 40, 40, 5680, 1360, {}, {}, {}, {}});
    return doc;
}

// labels must not be negative, as the cast for reserve would turn it into a huge size.
inline PrintJobInput benchInput(int labels = kLabels) {
    PrintJobInput in;
    in.label = benchLabel();
    // Needs in.label to be set already.
    in.labelSettings = readLabelSettings(in.label);
    auto table = std::make_shared<PartTable>();
    std::vector<QStringList> rows;
    rows.reserve(static_cast<size_t>(labels));
    // Program names are unique, while twelve rows share a cabinet: row 1000 is PRG1000 in Cabinet
    // 83, 400 by 200.
    for (int i = 0; i < labels; ++i)
        rows.push_back({QString("Part %1").arg(i), QString("Cabinet %1").arg(i / 12),
                        QString("PRG%1").arg(i), QString::number(300 + i % 900),
                        QString::number(200 + i % 500), "White melamine 18"});
    table->fill(rows, 6);
    in.table = table;
    return in;
}

}  // namespace varnook
