#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QFontMetricsF>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>

#include "TestSupport.h"
#include "base/TwipsFont.h"
#include "labeldoc/LabelFile.h"
#include "labeldoc/LabelSettings.h"
#include "printing/LabelObjects.h"
#include "printing/PrintJob.h"
#include "printing/PrintJobRunner.h"
#include "printing/ProgramFiles.h"
#include "printing/Reprint.h"
#include "surface/PageDocument.h"

namespace varnook {
namespace {

TEST(NumericFieldValue, KeepsNumbersAndOperators) {
    const std::pair<const char*, float> cases[] = {
        {"12 3/4", 12.75f}, {"1 2 3", 6.0f}, {"12 in 5", 17.0f}, {"", 0.0f},
        {"  600 ", 600.0f}, {"18.5mm", 18.5f}, {"abc", 0.0f}, {"2*3", 6.0f}};
    for (const auto& [text, value] : cases) EXPECT_FLOAT_EQ(numericFieldValue(text), value) << text;
    // A field of many terms: "1 1 1 ..." sums them, "2 x 2 x ..." likewise (letters dropped).
    QString ones, mixed;
    for (int i = 0; i < 20000; ++i) {
        ones += i ? " 1" : "1";
        mixed += i ? " x 2" : "2";
    }
    EXPECT_FLOAT_EQ(numericFieldValue(ones), 20000.0f);
    EXPECT_FLOAT_EQ(numericFieldValue(mixed), 40000.0f);
}

/// Gathers one record from one row with the program field in 1 and the mirror field in 2; an
/// empty mirror text leaves the label without a mirror key field.
PrintRecord gatherOne(const QString& program, const QString& mirror, const QString& mirrorFlag = {},
                      bool mirrorFirst = false) {
    PartTable table;
    table.fill({mirrorFirst ? QStringList{mirror, program, "100", "50"} : QStringList{program, mirror, "100", "50"}}, 4);
    GatherInput in;
    in.table = &table;
    in.keyFields[1] = mirrorFirst ? 2 : 1;
    in.keyFields[6] = mirror.isEmpty() ? 0 : (mirrorFirst ? 1 : 2);
    in.keyFields[2] = 3;
    in.keyFields[3] = 4;
    in.mirrorFlag = mirrorFlag;
    const auto records = gatherPrintRecords(in);
    EXPECT_EQ(records.size(), 1u);
    return records.empty() ? PrintRecord{} : records.front();
}

TEST(PrintRecords, ProgramNamesAndMirrorStates) {
    struct Case {
        const char* program;
        const char* mirror;
        const char* name;
        int state;
    };
    const Case cases[] = {
        {"R~1234", "", "1234", -1}, {"X~1234", "", "1234", 0},    {"~", "", "", 2},
        {"~5678", "", "5678", -1},  {"PLAIN", "", "PLAIN", 0},    {"PLAIN", "yes", "PLAIN", -1},
        {"PLAIN", "On", "PLAIN", -1}, {"PLAIN", "1", "PLAIN", -1}, {"PLAIN", "Mirror", "PLAIN", -1},
        {"PLAIN", "R", "PLAIN", -1}, {"PLAIN", "2", "PLAIN", 0},  {"R~1234", "no", "1234", 0},  // later field wins
    };
    for (const Case& c : cases) {
        const PrintRecord r = gatherOne(c.program, c.mirror);
        EXPECT_EQ(r.topProgram, c.name) << c.program << " " << c.mirror;
        EXPECT_EQ(r.topMirror, c.state) << c.program << " " << c.mirror;
    }
    EXPECT_EQ(gatherOne("PLAIN", "left hand LH", "lh").topMirror, -1);  // the MirrorFlag text
    EXPECT_EQ(gatherOne("~", "").topFieldCode, "***");
    // A mirror field before the program field stays in force; the prefix only sets a state
    // that is still 0.
    EXPECT_EQ(gatherOne("X~1234", "yes", {}, true).topMirror, -1);
    EXPECT_EQ(gatherOne("R~1234", "no", {}, true).topMirror, -1);
}

TEST(MachineFieldCoder, InchesAgainstMillimetres) {
    MachineFieldSetup setup;
    setup.halfLimitX = "600";
    setup.halfLimitY = "800";
    for (int i = 0; i < kMachineFieldCount; ++i) {
        setup.entries[static_cast<size_t>(i)].code = machineFieldName(i).right(1) + QString::number(i);
        setup.entries[static_cast<size_t>(i)].flag = 1;
    }
    setup.entries[FFS].code = "FRONT";  // longer codes are marked O1
    MachineFieldCoder coder(setup);
    // 50 x 100 is in inches: limits 31.496 wide and 23.622 long, so nothing fits: SFN.
    EXPECT_EQ(coder.code(0, 50, 100), "N0 S");
    EXPECT_EQ(coder.code(0, 20, 10), "T16S");      // alternation on now: FFT first (both fit)
    EXPECT_EQ(coder.code(0, 20, 10), "FROO1S");    // off again: FFS, a five-letter code
    // 50 x 150 is millimetres: 800 and 600; both fit.
    EXPECT_EQ(coder.code(-1, 50, 150), "R17M");    // alternation on: FFR
    EXPECT_EQ(coder.code(-1, 900, 700), "M1 M");   // nothing fits: the fall-back SFM

    MachineFieldSetup none;  // no zone enabled: always the fall-backs
    none.entries[SFN].code = "A";
    none.entries[SFM].code = "B";
    MachineFieldCoder plain(none);
    EXPECT_EQ(plain.code(0, 10, 10), "A  S");
    EXPECT_EQ(plain.code(-1, 10, 10), "B  M");
}

TEST(MachineFieldSetup, StoredAndLoaded) {
    test::TempHome home;
    ProfileFile ini(home.file("QUORLB.INI"));
    Settings settings(ini);
    MachineFieldSetup setup;
    setup.entries[SFS] = {"ab", 0};
    setup.entries[FFA] = {"front", 1};
    setup.halfLimitX = "600 mm";
    setup.save(settings);
    EXPECT_EQ(ini.read("MachineFields", "FieldCode_SFS"), "AB");       // upper-cased
    EXPECT_EQ(ini.readRaw("MachineFields", "FieldFlag_SFS", ""), "0");
    EXPECT_TRUE(home.read("QUORLB.INI").contains("FieldFlag_SFS= 0"));
    EXPECT_TRUE(home.read("QUORLB.INI").contains("FieldFlag_SFN= 1"));
    EXPECT_EQ(ini.read("MachineFields", "HalfLimitX"), "600 mm");     // as typed
    const MachineFieldSetup back = MachineFieldSetup::load(settings);
    EXPECT_EQ(back.entries[FFA].code, "FRONT");
    EXPECT_TRUE(back.enabled(FFA));
    EXPECT_FALSE(back.enabled(SFS));
    // An absent key keeps the value of the entry before it.
    ini.removeKey("MachineFields", "FieldCode_SFA");
    EXPECT_EQ(MachineFieldSetup::load(settings).entries[SFA].code, "AB");
}

TEST(ProgramFiles, PathsStayInsideTheFolder) {
    EXPECT_EQ(programFilePath("/cnc", "PANELSIDE12", false), "/cnc/SRG/P/ANELSIDE.12");
    EXPECT_EQ(programFilePath("/cnc/", "PANEL", false), "/cnc/SRG/P/ANEL");
    EXPECT_EQ(programFilePath("/cnc", "X", false), "/cnc/SRG/00/X");
    EXPECT_EQ(programFilePath("/cnc", "PART.TCN", true), "/cnc/PART.TCN");
    EXPECT_EQ(programFilePath("/cnc", "", false), "");
    for (const char* bad : {"../etc/passwd", "/etc/passwd", "A/B", "..", "C:\\x"}) {
        bool refused = false;
        EXPECT_EQ(programFilePath("/cnc", bad, true, &refused), "") << bad;
        EXPECT_TRUE(refused) << bad;
    }
    test::TempHome home;
    home.write("srg/p/anelside.12", "G0 X0\n");
    EXPECT_EQ(readProgramFile(home.path(), "PANELSIDE12", false), "G0 X0\n");  // letter case ignored
    EXPECT_EQ(readProgramFile(home.path(), "MISSING", false), "");
}

/// A label with one text, one data field, one date, a shape above the label and a text above it.
LabelDocument jobLabel(int perPage) {
    LabelDocument doc;
    doc.setPageSize(2880, 1440);
    doc.addObject({"Lab", kKindAttributes, -1000, -1000, 0, 0, {}, {}, {},
                   QString("DataSet=Custom CSV;KFd1= 2;LabPerPage=%1;PLoLabWidth=2;PLoLabHeight=1;"
                           "PLoTop=0.5;PLoLeft=0.25;PLoHeight=11;PLoWidth=8.5;").arg(perPage)});
    doc.addObject({"TXT1", kKindText, 100, 100, 1000, 250, "Fixed", {}, {},
                   "FontName=15;ObjectFontName=\"Arial\";FontSize=10;FontBold=0;Text=Fixed"});
    doc.addObject({"DAT1", kKindText, 100, 400, 1500, 250, "Part", {}, {},
                   "FontName=15;ObjectFontName=\"Arial\";FontSize=10;FontBold=0;FldNumb= 1;Text=Part"});
    doc.addObject({"DAT2", kKindText, 100, 700, 1500, 250, "Nothing", {}, {},
                   "FontName=15;ObjectFontName=\"Arial\";FontSize=10;FldNumb= 9;Text=Nothing"});
    doc.addObject({"DTE1", kKindText, 1500, 100, 1000, 250, "MM/DD/YY", {}, {},
                   "FontName=15;ObjectFontName=\"Arial\";FontSize=8;Text=MM/DD/YY"});
    doc.addObject({"TXT2", kKindText, 100, -300, 1000, 250, "Hidden", {}, {},
                   "FontName=15;ObjectFontName=\"Arial\";FontSize=10;Text=Hidden"});
    doc.addObject({"GEOHLINE1", kKindLine, 100, -300, 1000, 0, {}, {}, {}, {}});
    doc.addObject({"GEORECTANGLE1", kKindRectangle, 50, 50, 2700, 1300, {}, {}, {}, {}});
    return doc;
}

PrintJobInput jobInput(int rows, int perPage) {
    PrintJobInput in;
    in.label = jobLabel(perPage);
    in.labelSettings = readLabelSettings(in.label);
    auto table = std::make_shared<PartTable>();
    std::vector<QStringList> records;
    for (int i = 1; i <= rows; ++i) records.push_back({QString("Part %1").arg(i), QString("PRG%1").arg(i)});
    table->fill(records, 2);
    in.table = table;
    in.now = QDateTime(QDate(2026, 3, 14), QTime(9, 41, 7));
    in.labelName = "SHELF.LBL";
    in.dataName = "PARTS.CSV";
    return in;
}

QStringList texts(const Page& page) {
    QStringList list;
    for (const PageOp& op : page.ops)
        if (const auto* t = std::get_if<TextOp>(&op)) list << page.text(*t);
    return list;
}

TEST(PrintJob, PagesOfFourFourAndTwo) {
    PageDocument doc;
    const PrintJobResult r = runPrintJob(jobInput(10, 4), doc);
    ASSERT_TRUE(r.produced);
    EXPECT_EQ(r.labels, 10);
    EXPECT_EQ(doc.pageCount(), 3);
    EXPECT_EQ(texts(doc.page(0)).count("Fixed"), 4);
    EXPECT_EQ(texts(doc.page(2)).count("Fixed"), 2);
    EXPECT_TRUE(texts(doc.page(2)).contains("Part 10"));
    EXPECT_FALSE(texts(doc.page(0)).contains("Hidden"));      // above the label
    EXPECT_TRUE(texts(doc.page(0)).contains("03-14-2026"));
    EXPECT_FALSE(texts(doc.page(0)).contains("Nothing"));     // field 9 of 2: nothing
    EXPECT_EQ(r.errors, QStringList({" * No Errors Reported *"}));
    EXPECT_EQ(r.errorCaption, "Error List");
    // Shapes above the label are drawn; 2 shapes per label.
    int figures = 0;
    for (const PageOp& op : doc.page(0).ops) figures += std::holds_alternative<FigureOp>(op);
    EXPECT_EQ(figures, 8);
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
    in.label.addObject({"GRP1", kKindText, 600, 400, 2000, 250, "PartFixed", {}, {},
                        "FontName=15;ObjectFontName=\"Arial\";FontSize=10;OBJ1=DAT1;OBJ2=TXT1;Text=PartFixed"});
    PageDocument doc;
    runPrintJob(in, doc);
    QMap<QString, QPointF> at;
    for (const PageOp& op : doc.page(0).ops)
        if (const auto* t = std::get_if<TextOp>(&op)) at.insert(doc.page(0).text(*t), t->position());
    ASSERT_TRUE(at.contains("Part 1")) << texts(doc.page(0)).join("|").toStdString();  // the field's own routine
    ASSERT_TRUE(at.contains("Fixed"));
    EXPECT_FALSE(at.contains("PartFixed"));
    const QPointF origin(360, 720);
    EXPECT_EQ(at["Part 1"], origin + QPointF(600, 400));
    EXPECT_EQ(at["Fixed"], origin + QPointF(600 + 1200, 400));
}

TEST(PrintJob, ShiftOnPreviewPrintsTheTextsOfGroupsInArial) {
    for (const bool shift : {false, true}) {
        PrintJobInput in = jobInput(1, 1);
        in.label.setObjectX("TXT1", -10000);
        in.label.setObjectY("TXT1", -10000);
        in.label.setObjectAttrib("TXT1", "X=100;Y=400;ObjectFontName=\"Times New Roman\"");
        in.label.addObject({"GRP1", kKindText, 600, 400, 2000, 250, "Fixed", {}, {},
                            "FontName=15;ObjectFontName=\"Arial\";FontSize=10;OBJ1=TXT1;Text=Fixed"});
        in.label.addObject({"TXT9", kKindText, 100, 900, 2000, 250, "Alone", {}, {},
                            "FontName=15;ObjectFontName=\"Times New Roman\";FontSize=10;Text=Alone"});
        in.groupTextInArial = shift;
        PageDocument doc;
        runPrintJob(in, doc);
        QMap<QString, QString> family;
        for (const PageOp& op : doc.page(0).ops)
            if (const auto* t = std::get_if<TextOp>(&op)) family.insert(doc.page(0).text(*t), doc.page(0).fonts[t->font].family);
        EXPECT_EQ(family.value("Fixed"), shift ? "Arial" : "Times New Roman") << shift;
        EXPECT_EQ(family.value("Alone"), "Times New Roman") << shift;  // not in a group
    }
}

TEST(PrintJob, LabelsLandOnTheirSheetPlaces) {
    PageDocument doc;
    runPrintJob(jobInput(12, 12), doc);
    // First label at the margins (0.25, 0.5 inch); the column holds 10; the 11th starts column 2.
    const auto& first = std::get<TextOp>(doc.page(0).ops[0]);
    EXPECT_EQ(first.position(), QPointF(360 + 100, 720 + 100));
    int seen = 0;
    for (const PageOp& op : doc.page(0).ops) {
        const auto* t = std::get_if<TextOp>(&op);
        if (!t || doc.page(0).text(*t) != "Fixed") continue;
        if (seen == 1) {
            EXPECT_EQ(t->position(), QPointF(460, 720 + 1440 + 100));
        }
        if (seen == 10) {
            EXPECT_EQ(t->position(), QPointF(360 + 2880 + 100, 820));
        }
        ++seen;
    }
    EXPECT_EQ(seen, 12);
}

TEST(PrintJob, HeaderKeysAndErrors) {
    PageDocument doc;
    PrintJobInput in = jobInput(3, 2);
    in.preferences.header = true;
    runPrintJob(in, doc);
    EXPECT_TRUE(texts(doc.page(1)).contains("SHELF.LBL   PARTS.CSV  03-14-2026  09:41  Page 2 of 2"));

    // A selection key prints the first matching marked row and reports every match.
    PrintJobInput keyed = jobInput(5, 4);
    auto table = std::make_shared<PartTable>(*keyed.table);
    table->setField(3, 2, "PRG2");
    table->setMarked(1, false);
    keyed.table = table;
    keyed.key = "PRG2";
    keyed.dataMethod = 3;
    PageDocument one;
    const PrintJobResult r = runPrintJob(keyed, one);
    EXPECT_EQ(r.labels, 1);
    EXPECT_EQ(r.highlightedRows, std::vector<int>({1, 3}));
    EXPECT_EQ(texts(one.page(0)).count("Fixed"), 1);
    EXPECT_TRUE(texts(one.page(0)).contains("Part 4"));  // row 2 is not marked

    PrintJobInput none = jobInput(3, 2);
    auto unmarked = std::make_shared<PartTable>(*none.table);
    unmarked->setAllMarked(false);
    none.table = unmarked;
    PageDocument nothing;
    const PrintJobResult n = runPrintJob(none, nothing);
    EXPECT_FALSE(n.produced);
    EXPECT_EQ(n.failure, "No Label Data Found");
    none.sawFeedRunning = true;
    EXPECT_EQ(runPrintJob(none, nothing).failure, "LABEL DATA MISSING");
    none.table = std::make_shared<PartTable>();
    EXPECT_EQ(runPrintJob(none, nothing).errors.front(), "No Data");

    EXPECT_EQ(errorListCaption(1), "Error List    -    1 Error Reported");
    EXPECT_EQ(errorListCaption(3), "Error List    -    3 Errors Reported");
}

TEST(PrintRecords, LabelCopiesFromAQuantity) {
    struct Case {
        const char* text;
        int copies;
        const char* problem;
    } cases[] = {
        {"", 1, ""},
        {"   ", 1, ""},
        {"3", 3, ""},
        {" 12 ", 12, ""},
        {"007", 7, ""},
        {"+2", 2, ""},
        {"4.00", 4, ""},
        {"999", 999, ""},
        {"1000", 999, "quantity 1000 is more than 999; 999 labels printed"},
        {"123456789012345678901234567890", 999, "quantity 123456789012345678901234567890 is more than 999; 999 labels printed"},
        {"0", 1, "quantity \"0\" is not a number of labels; 1 label printed"},
        {"-2", 1, "quantity \"-2\" is not a number of labels; 1 label printed"},
        {"2.5", 1, "quantity \"2.5\" is not a number of labels; 1 label printed"},
        {"3 pcs", 1, "quantity \"3 pcs\" is not a number of labels; 1 label printed"},
        {"abc", 1, "quantity \"abc\" is not a number of labels; 1 label printed"},
        {"1e3", 1, "quantity \"1e3\" is not a number of labels; 1 label printed"},
        {"\xd9\xa3", 1, "quantity \"\xd9\xa3\" is not a number of labels; 1 label printed"},  // Arabic-Indic 3
        {"%1 %2", 1, "quantity \"%1 %2\" is not a number of labels; 1 label printed"},
    };
    for (const Case& c : cases) {
        QString problem;
        EXPECT_EQ(labelCopies(QString::fromUtf8(c.text), &problem), c.copies) << c.text;
        EXPECT_EQ(problem, QString::fromUtf8(c.problem)) << c.text;
    }
    // A long value is named by its start.
    QString problem;
    EXPECT_EQ(labelCopies(QString(5000, 'x'), &problem), 1);
    EXPECT_LT(problem.size(), 100);
}

TEST(PrintJob, EachRowPrintsItsQuantityOfLabels) {
    PrintJobInput in = jobInput(4, 4);
    auto table = std::make_shared<PartTable>();
    table->fill({{"Part 1", "PRG1", "2"}, {"Part 2", "PRG2", ""}, {"Part 3", "PRG3", "x"}, {"Part 4", "PRG4", "3"}}, 3);
    in.table = table;
    in.label.setObjectAttrib("Lab", "QtyFld= 3");
    in.labelSettings = readLabelSettings(in.label);
    ASSERT_EQ(in.labelSettings.quantityField, 3);
    PageDocument doc;
    const PrintJobResult r = runPrintJob(in, doc);
    EXPECT_EQ(r.labels, 7);
    EXPECT_EQ(r.pages, 2);
    ASSERT_EQ(doc.pageCount(), 2);
    const auto parts = [&doc](int page) {
        return texts(doc.page(page)).filter(QRegularExpression("^Part \\d$"));
    };
    EXPECT_EQ(parts(0), QStringList({"Part 1", "Part 1", "Part 2", "Part 3"}));
    EXPECT_EQ(parts(1), QStringList({"Part 4", "Part 4", "Part 4"}));
    EXPECT_EQ(r.errors, QStringList({"Row 3 (Part 3): quantity \"x\" is not a number of labels; 1 label printed"}));
    EXPECT_EQ(r.errorCaption, "Error List    -    1 Error Reported");

    // A keyed job prints the copies of its first printable match.
    PrintJobInput keyed = in;
    keyed.key = "PRG4";
    keyed.dataMethod = 3;
    PageDocument three;
    const PrintJobResult k = runPrintJob(keyed, three);
    EXPECT_EQ(k.labels, 3);
    EXPECT_EQ(texts(three.page(0)).filter("Part 4").size(), 3);
    EXPECT_EQ(k.errors, QStringList({kNoErrorsReported}));  // the other rows' quantities are not read

    // A row asking for more than 999 prints 999 and says so.
    auto many = std::make_shared<PartTable>();
    many->fill({{"Part 1", "PRG1", "5000"}}, 3);
    in.table = many;
    in.labelSettings.labelsPerPage = 20;
    PageDocument capped;
    const PrintJobResult c = runPrintJob(in, capped);
    EXPECT_EQ(c.labels, 999);
    EXPECT_EQ(capped.pageCount(), 50);
    EXPECT_EQ(c.errors, QStringList({"Row 1 (Part 1): quantity 5000 is more than 999; 999 labels printed"}));
}

TEST(Reprint, RecordedLabelsPrintOnceEachFromTheLabelAsItWas) {
    PrintJobInput base = jobInput(1, 4);
    base.preferences.header = true;
    LabelDocument label = jobLabel(4);
    label.setObjectAttrib("Lab", "QtyFld= 3");  // each record is one recorded label already
    ReprintLabels labels;
    labels.labelContent = labelFileBytes(label);
    labels.labelPath = "/shop/labels/SHELF.LBL";
    labels.dataName = "PARTS.CSV";
    labels.fieldNames = {"Part", "Program", "Qty"};
    labels.records = {{"Part 7", "PRG7", "3"}, {"Part 9", "PRG9", "2", "extra"}};
    PrintJobInput in = base;
    ASSERT_EQ(makeReprintInput(in, labels), "");
    EXPECT_EQ(in.labelName, "SHELF.LBL");
    EXPECT_EQ(in.pictureFolder, "/shop/labels/");
    EXPECT_EQ(in.table->fieldCount(), 4);
    PageDocument doc;
    const PrintJobResult r = runPrintJob(in, doc);
    EXPECT_EQ(r.labels, 2);
    EXPECT_EQ(texts(doc.page(0)).filter(QRegularExpression("^Part \\d$")), QStringList({"Part 7", "Part 9"}));

    // Alone: a page the label's size, the label at its corner, no header.
    printLabelsAlone(in);
    PageDocument alone;
    EXPECT_EQ(runPrintJob(in, alone).pages, 2);
    EXPECT_EQ(alone.paperSize(), QSizeF(label.pageWidth(), label.pageHeight()));
    EXPECT_EQ(std::get<TextOp>(alone.page(0).ops[0]).position(), QPointF(100, 100));
    EXPECT_FALSE(texts(alone.page(0)).join("|").contains("Page 1")) << texts(alone.page(0)).join("|").toStdString();

    // Content that is no label is named and changes nothing.
    labels.labelContent = "{ not json";
    PrintJobInput kept = base;
    EXPECT_TRUE(makeReprintInput(kept, labels).contains("SHELF.LBL"));
    EXPECT_EQ(kept.labelName, base.labelName);
}

TEST(PrintJob, AbortStopsBetweenLabels) {
    PageDocument doc;
    std::atomic<int> abort{0};
    PrintJobProgress progress;
    progress.label = [&](int label, int, const QString&) {
        if (label == 3) abort = -1;
    };
    const PrintJobResult r = runPrintJob(jobInput(40, 4), doc, &abort, progress);
    EXPECT_TRUE(r.aborted);
    EXPECT_TRUE(doc.aborted());
    EXPECT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(texts(doc.page(0)).count("Fixed"), 3);
}

/// A sink that keeps each page's texts; it fails at a page when asked to.
struct RecordingSink : PageSink {
    int failAt = -1;
    std::vector<QStringList> pageTexts;
    QSizeF paper;
    bool finished = false, cancelled = false;
    bool begin(QSizeF p) override {
        paper = p;
        return true;
    }
    bool addPage(const Page& page) override {
        if (pages_ == failAt) return fail("Cannot write the sink.");
        pageTexts.push_back(texts(page));
        ++pages_;
        return true;
    }
    bool finish() override { return finished = true; }
    void cancel() override { cancelled = true; }
};

TEST(PrintJob, StreamsTheSamePagesItRecords) {
    PrintJobInput in = jobInput(10, 4);
    in.preferences.header = true;
    PageDocument doc;
    runPrintJob(in, doc);
    RecordingSink sink;
    const PrintJobResult r = runPrintJob(in, sink);
    EXPECT_TRUE(r.produced);
    EXPECT_FALSE(r.aborted);
    EXPECT_EQ(r.outputError, "");
    EXPECT_EQ(r.pagesPut, 3);
    ASSERT_EQ(sink.pageTexts.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sink.pageTexts[static_cast<size_t>(i)], texts(doc.page(i))) << i;
    EXPECT_EQ(sink.paper, doc.paperSize());
    EXPECT_TRUE(sink.finished);
    EXPECT_FALSE(sink.cancelled);
}

TEST(PrintJob, AFailedOutputStopsTheJob) {
    std::atomic<int> lastLabel{0};
    PrintJobProgress progress;
    progress.label = [&](int label, int, const QString&) { lastLabel = label; };
    RecordingSink sink;
    sink.failAt = 1;
    const PrintJobResult r = runPrintJob(jobInput(4000, 4), sink, nullptr, progress);
    EXPECT_EQ(r.outputError, "Cannot write the sink.");
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(r.pagesPut, 1);
    EXPECT_FALSE(sink.finished);
    EXPECT_TRUE(sink.cancelled);
    EXPECT_LT(lastLabel.load(), 200);  // stopped within a few pages, not after 1,000

    // An abort from outside cancels the output too.
    std::atomic<int> abort{0};
    PrintJobProgress stopAt5;
    stopAt5.label = [&](int label, int, const QString&) {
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
    EXPECT_TRUE(untouched.paper.isEmpty());
}

TEST(PrintJobRunner, StreamsToASinkWithoutKeepingPages) {
    PrintJobRunner runner;
    RecordingSink* sink = nullptr;
    QSignalSpy finished(&runner, &PrintJobRunner::finished);
    QSignalSpy progress(&runner, &PrintJobRunner::progress);
    ASSERT_TRUE(runner.startStreaming(jobInput(10, 4), [&sink] {
        auto made = std::make_unique<RecordingSink>();
        sink = made.get();
        return made;
    }));
    EXPECT_FALSE(runner.startStreaming(jobInput(10, 4), {}));  // one job at a time
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(runner.result().pagesPut, 3);
    EXPECT_EQ(runner.result().labels, 10);
    EXPECT_EQ(runner.result().outputError, "");
    EXPECT_EQ(runner.document().pageCount(), 0);
    EXPECT_EQ(progress.size(), 10);
    // A preview job afterwards keeps its pages as before.
    ASSERT_TRUE(runner.start(jobInput(10, 4)));
    runner.wait();
    EXPECT_EQ(runner.document().pageCount(), 3);
}

TEST(LabelObjects, DataFieldsAreFittedByTheirFont) {
    const QFontMetricsF metrics(twipsFont("Arial", 10, false, false, false));
    const QString text = "A rather long part name for a small box";
    const double width = metrics.horizontalAdvance("A rather long") + 50 + 1;
    const QString fitted = fitFieldText(text, "Arial", 10, false, width);
    EXPECT_EQ(fitted, "A rather long");
    EXPECT_LT(metrics.horizontalAdvance(fitted), width - 50);
    EXPECT_EQ(fitFieldText(text, "Arial", 10, false, 10), "");
    // Bold is wider: it fits fewer characters.
    EXPECT_LT(fitFieldText(text, "Arial", 10, true, width).size(), fitted.size());
}

TEST(LabelObjects, FittingEndsWhereCuttingOneCharacterAtATimeEnds) {
    // What the rule says, literally: drop the last character while the text is not narrower
    // than the box less 50 twips.
    const auto cutOneByOne = [](QString text, const QString& family, bool bold, double width) {
        const QFontMetricsF metrics(twipsFont(family, 10, bold, false, false));
        while (!text.isEmpty() && metrics.horizontalAdvance(text) >= width - 50) text.chop(1);
        return text;
    };
    QString mixed;
    for (int i = 0; i < 6; ++i)
        mixed += QString::fromUtf8("AV To Wa ffi fl e\xCC\x81 \xF0\x9F\x98\x80 \xE6\x9D\xBF\xE6\x9D\x90 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \t.,;");
    const QString texts[] = {
        QString(), "W", "A rather long part name for a small box", QString(160, 'i'), QString(90, 'W'),
        "AVAVAVAVAVAVAVAVAVAVAVAVAVAV", mixed.left(37), mixed.left(160), QString(50, QChar(0x301)),
    };
    const double widths[] = {-100, 50, 51, 60, 200, 777, 1440, 3000, 1e9};
    for (const QString& family : {QStringLiteral("Arial"), QStringLiteral("Times New Roman")})
        for (const bool bold : {false, true})
            for (const QString& text : texts)
                for (const double width : widths)
                    EXPECT_EQ(fitFieldText(text, family, 10, bold, width), cutOneByOne(text, family, bold, width))
                        << family.toStdString() << " " << width << " " << text.left(20).toStdString();
}

TEST(LabelObjects, AHugeDataFieldIsFittedByItsStartAlone) {
    // Ten million characters: what fits is what fits of their start, found without measuring
    // them all; characters without width are kept only as far as a page shows.
    const QString wide(10'000'000, 'W');
    const QString marks(10'000'000, QChar(0x301));
    for (const double width : {51.0, 1440.0, 12240.0, 1e6}) {
        EXPECT_EQ(fitFieldText(wide, "Arial", 10, false, width), fitFieldText(wide.left(20000), "Arial", 10, false, width)) << width;
        EXPECT_EQ(fitFieldText(marks, "Arial", 10, false, width), marks.left(kMaxTextOnPaper)) << width;
    }
}

TEST(LabelObjects, LongTextsKeepWhatShowsOnThePaper) {
    const SurfaceFont font{"Arial", 10};
    const QFontMetricsF metrics(twipsFont("Arial", 10, false, false, false));
    const double paper = 12240;  // letter, 8.5 inches
    // Numbers that never repeat, so that a piece of the text is found where it came from.
    QString numbers;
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
        TextAlign align = c.align;
        double x = c.x;
        const QString kept = textOnPaper(c.text, font, &align, &x, paper);
        EXPECT_LE(kept.size(), kMaxTextOnPaper) << c.what;
        if (c.text == narrow) continue;
        EXPECT_LT(kept.size(), c.text.size() / 10) << c.what;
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
            const double start = c.x - metrics.horizontalAdvance(c.text) / 2;
            EXPECT_NEAR(x, start + metrics.horizontalAdvance(c.text.left(at)), 2) << c.what;
            EXPECT_LE(x, 0) << c.what;
            EXPECT_GE(x + width, paper) << c.what;
        }
    }
    // Ordinary texts, and texts that lie beyond the paper.
    TextAlign align = TextAlign::CenterTop;
    double x = 99999;
    const QString wide(kLongPrintedText, 'W');
    EXPECT_EQ(textOnPaper(wide, font, &align, &x, paper), wide);
    EXPECT_EQ(align, TextAlign::CenterTop);
    EXPECT_EQ(x, 99999);
    align = TextAlign::LeftTop;
    EXPECT_EQ(textOnPaper(numbers, font, &align, &x, paper), "");
}

TEST(LabelObjects, AHugeFixedTextPrintsWhatShows) {
    LabelDocument doc;
    doc.addObject({"Lab", kKindAttributes, -1000, -1000, 0, 0, {}, {}, {},
                   "DataSet=Custom CSV;LabPerPage=2;PLoLabWidth=4;PLoLabHeight=1;PLoTop=0.5;PLoLeft=0.25;"
                   "PLoHeight=11;PLoWidth=8.5;"});
    QString text;
    while (text.size() < 4'000'000) text += "Fixed text of a label ";
    doc.addObject({"TXT1", kKindText, 100, 100, 3000, 300, text, {}, {}, "Font=\"Arial\";FontSize=10"});
    doc.addObject({"TXT2", kKindText, 100, 500, 3000, 300, "Short", {}, {}, "Font=\"Arial\";FontSize=10"});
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
        ASSERT_EQ(shown.size(), p == 0 ? 4 : 2);
        EXPECT_LT(page.texts.size(), 20000) << "page " << p;
        EXPECT_TRUE(text.startsWith(shown[0]));
        EXPECT_GT(shown[0].size(), 100);
        EXPECT_EQ(shown[1], "Short");
    }
}

TEST(FieldCuts, EachCutValueOncePerFieldCountedByLabel) {
    LabelDocument label;
    label.addObject({"Lab", kKindAttributes, -1000, -1000, 0, 0, {}, {}, {}, "Fld1=Part;Fld3=Program;Fld4=`"});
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
         {"Program cut on 1 label: B600DL printed as B600D", "Program cut on 1 label: D800F1 printed as D800F",
          "Part cut on 1 label: Base B600 printed as Base"}},
        {"a field without a name, and one named \"`\"",
         {{{2, "Base B600", "Base B"}, {4, "Oak veneer", "Oak"}}},
         {"Field 2 cut on 1 label: Base B600 printed as Base B", "Field 4 cut on 1 label: Oak veneer printed as Oak"}},
        {"no room for anything", {{{3, "B600DL", ""}}}, {"Program cut on 1 label: B600DL printed as nothing"}},
    };
    for (const Case& c : cases) {
        FieldCuts cuts;
        for (const auto& cutsOfLabel : c.labels) {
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
        every.add(3, QString("PRG%1").arg(i), "PRG");
        every.add(3, QString("PRG%1").arg(i), "PRG");
    }
    const QStringList lines = every.lines(label);
    ASSERT_EQ(lines.size(), FieldCuts::kMostListedValues + 1);
    EXPECT_EQ(lines.front(), "Program cut on 1 label: PRG0 printed as PRG");
    EXPECT_EQ(lines.back(), QString("Program cut on %1 labels more, with other values").arg(1000 - FieldCuts::kMostListedValues));
    // A huge field is named by its beginning.
    FieldCuts huge;
    huge.nextLabel();
    huge.add(1, QString(100000, 'x'), "xx");
    EXPECT_EQ(huge.lines(label).front(), "Part cut on 1 label: " + QString(80, 'x') + QChar(0x2026) + " printed as xx");
}

/// The job label with a field set and its part field too narrow for "Drawer front".
PrintJobInput narrowFieldJob() {
    PrintJobInput in = jobInput(0, 4);
    in.label.setObjectAttrib("Lab", "Fld1=Part;Fld2=Program");
    const QFontMetricsF metrics(twipsFont("Arial", 10, false, false, false));
    in.label.setObjectW("DAT1", static_cast<int>(metrics.horizontalAdvance("Drawer fron")) + 51);
    in.labelSettings = readLabelSettings(in.label);
    auto table = std::make_shared<PartTable>();
    table->fill({{"Drawer front", "D800F1"}, {"Door", "B600DL"}, {"Drawer front", "D800F2"},
                 {"Drawer front", "D800F3"}, {"Drawer fronts", "D800F4"}},
                2);
    in.table = table;
    return in;
}

TEST(PrintJob, CutFieldsAreReportedOnceAtTheEndOfEveryKindOfJob) {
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
        EXPECT_EQ(r.errorCaption, errorListCaption(c.errors == cut ? 2 : 0)) << c.what;
        // Cutting itself stays.
        EXPECT_EQ(printed.count("Drawer fron"), 4) << c.what;
        EXPECT_TRUE(printed.contains("Door")) << c.what;
    }
}

TEST(PrintCommand, ACutFieldIsNamedOnStandardError) {
    test::TempHome home;
    const QString varnook = QStringLiteral(VARNOOK_BINARY);
    // The example label with its program field narrowed to "B600D".
    const LabelFileResult read = readLabelFile(test::examplesDir() + "labels/CABINET PARTS.LBL");
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    LabelDocument label = read.document;
    const QFontMetricsF metrics(twipsFont("Arial", 9, true, false, false));
    label.setObjectW("DAT3", static_cast<int>(metrics.horizontalAdvance("B600D")) + 51);
    ASSERT_EQ(writeLabelFile(label, home.file("NARROW.LBL")), "");
    QProcess p;
    p.start(varnook, {"print", "--home", home.path(), "--label", home.file("NARROW.LBL"), "--data",
                      test::examplesDir() + "parts/kitchen.csv", "--pdf", home.file("out.pdf")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.contains("Program cut on 1 label: B600DL printed as B600D\n")) << err.toStdString();
    EXPECT_EQ(err.count("B600DL"), 1);
    EXPECT_FALSE(err.contains("Part cut")) << err.toStdString();
    const QString pdf = test::pdfText(home.file("out.pdf"));
    EXPECT_TRUE(pdf.contains("B600D")) << pdf.toStdString();
    EXPECT_FALSE(pdf.contains("B600DL")) << pdf.toStdString();  // cutting itself stays
}

TEST(PrintCommand, RowsPrintTheirQuantityOfLabels) {
    test::TempHome home;
    // The example label with a ninth field as its quantity.
    const LabelFileResult read = readLabelFile(test::examplesDir() + "labels/CABINET PARTS.LBL");
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    LabelDocument label = read.document;
    label.setObjectAttrib("Lab", "Fld9=Qty;QtyFld= 9");
    ASSERT_EQ(writeLabelFile(label, home.file("QTY.LBL")), "");
    home.write("parts.csv", "Door left,Base B600,B600DL,715,596,19,White melamine,L1 W1,3\n"
                            "Shelf,Base B600,B600SH,560,540,19,White melamine,L1,\n"
                            "Back,Base B600,B600BK,720,580,8,Hardboard,,two\n");
    QProcess p;
    p.start(QStringLiteral(VARNOOK_BINARY), {"print", "--home", home.path(), "--label", home.file("QTY.LBL"), "--data",
                                             home.file("parts.csv"), "--pdf", home.file("out.pdf")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.contains("Row 3 (Back): quantity \"two\" is not a number of labels; 1 label printed")) << err.toStdString();
    const QString pdf = test::pdfText(home.file("out.pdf"));
    EXPECT_EQ(pdf.count("B600DL"), 3) << pdf.toStdString();
    EXPECT_EQ(pdf.count("B600SH"), 1);
    EXPECT_EQ(pdf.count("B600BK"), 1);
}

TEST(PrintCommand, ExitCodesAndOutputs) {
    test::TempHome home;
    const QString varnook = QStringLiteral(VARNOOK_BINARY);
    const QString label = test::examplesDir() + "labels/CABINET PARTS.LBL";
    const QString data = test::examplesDir() + "parts/kitchen.csv";
    auto run = [&](const QStringList& args, QString* err = nullptr) {
        QProcess p;
        p.start(varnook, QStringList{"print", "--home", home.path()} + args);
        p.waitForFinished(60000);
        if (err) *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    };
    EXPECT_EQ(run({"--label", label, "--data", data, "--pdf", home.file("out.pdf")}), 0);
    const QString text = test::pdfText(home.file("out.pdf"));
    EXPECT_TRUE(text.contains("Drawer front"));
    EXPECT_EQ(text.count('\f'), 2);
    EXPECT_EQ(run({"--label", label, "--data", data, "--png", home.file("png"), "--dpi", "100"}), 0);
    EXPECT_TRUE(QFile::exists(home.file("png/page-0002.png")));
    QString err;
    EXPECT_EQ(run({"--label", label, "--pdf", home.file("none.pdf")}, &err), 1);  // no data
    EXPECT_TRUE(err.contains("No Data")) << err.toStdString();
    EXPECT_EQ(run({"--label", label, "--data", data}, &err), 2);                   // no output
    EXPECT_EQ(run({"--label", home.file("missing.lbl"), "--pdf", home.file("x.pdf")}, &err), 2);
    EXPECT_TRUE(err.contains("missing.lbl"));
    EXPECT_EQ(run({"--label", label, "--data", home.file("missing.csv"), "--pdf", home.file("x.pdf")}), 2);
    EXPECT_EQ(run({"--label", label, "--data", data, "--key", "B600DR", "--pdf", home.file("k.pdf")}), 1);  // no data method
    home.write("QUORLB.INI", "[CommSpecs]\nDataMethod= 3\n");
    EXPECT_EQ(run({"--label", label, "--data", data, "--key", "B600DR", "--pdf", home.file("k.pdf")}), 0);
    EXPECT_TRUE(test::pdfText(home.file("k.pdf")).contains("Door right"));
    // A real printer: the test run's CUPS queue.
    EXPECT_EQ(run({"--label", label, "--data", data, "--printer", "No Such Printer"}), 2);
    test::clearCupsOutput();
    EXPECT_EQ(run({"--label", label, "--data", data, "--printer", "Labels"}), 0);
    ASSERT_TRUE(test::waitForCupsOutput());
    EXPECT_TRUE(test::pdfText(test::cupsOutput()).contains("B600DL"));
}

}  // namespace
}  // namespace varnook
