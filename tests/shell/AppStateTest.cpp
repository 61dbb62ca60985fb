/*
 * Drives the application state without a window: label choice, part table, label and page counts,
 * settings and printer lookup. Each test writes its label files into a temporary home, builds the
 * state on that home and replaces the printer list before a label is opened, so the machine's real
 * printers play no part. Results are read back through getters, through the settings file and
 * through spies on the message and table signals. Tables are filled either directly, which needs
 * an explicit recount, or through the state's own edit and import methods.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QSignalSpy>
#include <functional>

#include "TestSupport.h"
#include "labeldoc/LabelFile.h"
#include "partdata/PartListLoader.h"
#include "printing/PrintTarget.h"
#include "shell/AppState.h"

namespace varnook {
namespace {

/// A label file in the home with a given data type, labels per page and printer.
void writeLabel(const test::TempHome& home, const QString& name, const QString& dataType,
                int perPage, const QString& printer = {}) {
    LabelDocument doc;
    doc.setPageSize(5760, 1440);
    QString attributes = QStringLiteral(
                             "DataSet=%1;FieldSet=Doors;Fld1=Part;Fld2=Program;KFd1= 2;"
                             "LabPerPage=%2;")
                             .arg(dataType)
                             .arg(perPage);
    if (!printer.isEmpty()) attributes += "Printer=" + printer + ";";
    // The label's settings travel as one "name=value;" string on this object. Its name matters:
    // the quantity test changes the settings through "Lab".
    doc.addObject(LabelObject{"Lab", kKindAttributes, -1000, -1000, 0, 0, {}, {}, {}, attributes});
    // writeLabelFile returns an empty string on success. A failed ASSERT leaves this helper but
    // not the calling test, which then runs on without the file.
    ASSERT_EQ(writeLabelFile(doc, home.file(name)), "");
}

// Rows differ in their first field and share the second: n = 3 gives P0, P1 and P2, all with PRG.
std::vector<QStringList> rows(int n) {
    std::vector<QStringList> r;
    for (int i = 0; i < n; ++i) r.push_back({QString("P%1").arg(i), "PRG"});
    return r;
}

TEST(AppState, LabelCountsGivePageCounts) {
    test::TempHome home;
    writeLabel(home, "A.LBL", "Custom CSV", 3);
    AppState app(home.path());
    app.setPrinterListProvider([] { return QStringList{"Labels"}; });
    // startUp opens the label that the settings name as the last one, so this has to come first.
    app.settings().setLastLabelLayout(home.path(), "A.LBL");
    app.startUp();
    ASSERT_TRUE(app.hasLabel());

    // Pages are rounded up: at 3 labels per page, 7 labels need 3 pages, while exactly 3 fill one.
    // No labels means no pages, not one empty page.
    app.setLabelCount(7);
    EXPECT_EQ(app.pageCount(), 3);
    app.setLabelCount(0);
    EXPECT_EQ(app.pageCount(), 0);
    app.setLabelCount(3);
    EXPECT_EQ(app.pageCount(), 1);

    // A mark of zero and a mark that is no number both leave their row out, so five rows less rows
    // 1 and 2 count as 3.
    app.partTable().fill(rows(5), 2);
    app.partTable().setMark(1, "0");
    app.partTable().setMark(2, "abc");
    app.countSelectedRows();
    EXPECT_EQ(app.labelCount(), 3);
}

TEST(AppState, AQuantityFieldCountsEveryRowsLabels) {
    test::TempHome home;
    writeLabel(home, "A.LBL", "Custom CSV", 4);
    AppState app(home.path());
    app.setPrinterListProvider([] { return QStringList{}; });
    ASSERT_TRUE(app.chooseLabel(home.file("A.LBL")));
    app.partTable().fill(
        {{"P1", "PRG", "3"}, {"P2", "PRG", ""}, {"P3", "PRG", "x"}, {"P4", "PRG", "2000"}}, 3);
    app.countSelectedRows();
    EXPECT_EQ(app.labelCount(), 4);  // the label has no quantity field
    // The same label with one: the rows' copies, each marked row at least one.
    LabelFileResult read = readLabelFile(home.file("A.LBL"));
    ASSERT_TRUE(read.ok());
    // Makes the third field the quantity, which is where the rows hold "3", "", "x" and "2000".
    read.document.setObjectAttrib("Lab", "QtyFld= 3");
    ASSERT_EQ(writeLabelFile(read.document, home.file("Q.LBL")), "");
    ASSERT_TRUE(app.chooseLabel(home.file("Q.LBL")));
    // Filled again because choosing a different label empties the table.
    app.partTable().fill(
        {{"P1", "PRG", "3"}, {"P2", "PRG", ""}, {"P3", "PRG", "x"}, {"P4", "PRG", "2000"}}, 3);
    app.countSelectedRows();
    // An empty or unreadable quantity counts as one label and 2000 is cut to 999. The sum of 1004
    // at 4 per page gives the 251 pages.
    EXPECT_EQ(app.labelCount(), 3 + 1 + 1 + 999);
    EXPECT_EQ(app.pageCount(), 251);
    // Rows count from 0, so this unmarks P4. Its 999 copies drop out and 3 + 1 + 1 remain.
    app.partTable().setMark(3, "0");
    app.countSelectedRows();
    EXPECT_EQ(app.labelCount(), 5);
}

// With LabPerPage at 0 there is nothing to divide by, so the page count stays at the 3 worked out
// from 9 labels at 4 per page, even after the label count rises to 20.
TEST(AppState, NoLabelsPerPageKeepsThePageCount) {
    test::TempHome home;
    writeLabel(home, "A.LBL", "Custom CSV", 4);
    writeLabel(home, "Z.LBL", "Custom CSV", 0);
    AppState app(home.path());
    app.setPrinterListProvider([] { return QStringList{}; });
    ASSERT_TRUE(app.chooseLabel(home.file("A.LBL")));
    app.setLabelCount(9);
    EXPECT_EQ(app.pageCount(), 3);
    ASSERT_TRUE(app.chooseLabel(home.file("Z.LBL")));
    app.setLabelCount(20);
    EXPECT_EQ(app.pageCount(), 3);
}

// Both labels have the same data type and field set, yet going from one to the other still clears
// the rows: the file decides, not the kind of data. The choice is stored as a separate name and
// folder.
TEST(AppState, BrowseLabelKeepsTheTableOnlyForTheSameLabel) {
    test::TempHome home;
    writeLabel(home, "A.LBL", "Custom CSV", 4);
    writeLabel(home, "B.LBL", "Custom CSV", 4);
    AppState app(home.path());
    app.setPrinterListProvider([] { return QStringList{}; });
    ASSERT_TRUE(app.chooseLabel(home.file("A.LBL")));
    app.partTable().fill(rows(2), 2);
    ASSERT_TRUE(app.chooseLabel(home.file("A.LBL")));
    EXPECT_EQ(app.partTable().rowCount(), 2);
    ASSERT_TRUE(app.chooseLabel(home.file("B.LBL")));
    EXPECT_EQ(app.partTable().rowCount(), 0);
    EXPECT_EQ(app.settings().lastLabelLayoutName(), "B.LBL");
    EXPECT_EQ(app.settings().lastLabelLayoutPath(), home.path());
}

TEST(AppState, BadLabelFileKeepsThePreviousLabel) {
    test::TempHome home;
    writeLabel(home, "A.LBL", "PXOut", 4);
    // The JSON breaks off inside the objects array, so reading fails after a plausible start.
    home.write("BROKEN.LBL", "{\"format\": \"tallimo-label\", \"objects\": [");
    AppState app(home.path());
    app.setPrinterListProvider([] { return QStringList{}; });
    ASSERT_TRUE(app.chooseLabel(home.file("A.LBL")));
    // Attached after the good label is open, so the single message counted below belongs to the
    // failed choice. That failure must leave the name, data type and remembered layout as they
    // were.
    QSignalSpy messages(&app, &AppState::message);
    EXPECT_FALSE(app.chooseLabel(home.file("BROKEN.LBL")));
    ASSERT_EQ(messages.count(), 1);
    const auto m = messages.at(0).at(0).value<UserMessage>();
    EXPECT_TRUE(m.text.contains("BROKEN.LBL"));
    EXPECT_EQ(app.labelFileName(), "A.LBL");
    EXPECT_EQ(app.dataTypeCode(), 5);
    EXPECT_EQ(app.settings().lastLabelLayoutName(), "A.LBL");
}

TEST(AppState, EveryTableEditAnnouncesItselfAndCountsAgain) {
    test::TempHome home;
    writeLabel(home, "A.LBL", "Custom CSV", 4);
    AppState app(home.path());
    app.setPrinterListProvider([] { return QStringList{}; });
    ASSERT_TRUE(app.chooseLabel(home.file("A.LBL")));
    struct Case {
        const char* edit;
        std::function<void()> run;
        int rows, fields, labels;  // after the edit
        const char* firstRow;      // its first field
    };
    // The cases share one table and run in order, each starting from what the last one left. The
    // empty row makes 6 rows but still 5 labels; removing rows 0 and 1 takes it and P0 away,
    // leaving 4 of each. The inserted field blanks field 1 until it is removed, when P1 shows
    // again, and sorting downwards then brings P4 to the top. Adding or moving a case changes the
    // numbers of those after it.
    const Case cases[] = {
        {"an empty row, unmarked", [&] { app.insertTableRow(0); }, 6, 2, 5, ""},
        {"a field", [&] { app.insertTableField(1); }, 6, 3, 5, ""},
        {"two rows less", [&] { app.removeTableRows(0, 1); }, 4, 3, 4, ""},
        {"a field less", [&] { app.removeTableFields(1, 1); }, 4, 2, 4, "P1"},
        {"sorted down", [&] { app.sortTableRows(0, 3, 1, true); }, 4, 2, 4, "P4"},
        {"none marked", [&] { app.setAllRowsMarked(false); }, 4, 2, 0, "P4"},
        {"all marked", [&] { app.setAllRowsMarked(true); }, 4, 2, 4, "P4"},
        {"the feed's pending records",
         [&] {
             app.showPendingRecords({"A,1", "B,2"});
         },
         2, 2, 2, "A"},
    };
    // Filling the table directly bypasses the state's edit methods, so the starting count has to
    // be asked for here.
    app.partTable().fill(rows(5), 2);
    app.countSelectedRows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        // A new spy for each case starts from zero, so an edit that announces itself twice fails
        // as well as one that stays silent.
        QSignalSpy changed(&app, &AppState::tableChanged);
        c.run();
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(app.partTable().rowCount(), c.rows);
        EXPECT_EQ(app.partTable().fieldCount(), c.fields);
        EXPECT_EQ(app.labelCount(), c.labels);
        EXPECT_EQ(app.partTable().field(0, 1), QString::fromLatin1(c.firstRow));
    }
    // The records remain available as unsplit text besides the fields shown in the table.
    EXPECT_EQ(app.pendingRecords(), QStringList({"A,1", "B,2"}));
}

TEST(AppState, BinaryPartListKeepsTheTable) {
    test::TempHome home;
    writeLabel(home, "A.LBL", "Custom CSV", 4);
    home.write("parts.csv", "Door,PRG1\r\nSide,PRG2\r\n");
    QByteArray binary(4096, '\0');
    // A fixed pattern that runs through every byte value from 0 to 250, including zero and control
    // characters, and is the same on each run.
    for (int i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 7919) % 251);
    home.write("photo.csv", binary);
    AppState app(home.path());
    app.setPrinterListProvider([] { return QStringList{}; });
    ASSERT_TRUE(app.chooseLabel(home.file("A.LBL")));
    // A readable list goes in first, so that the refused one has two rows it could wrongly
    // replace.
    ASSERT_TRUE(app.importPartList(loadPartList(home.file("parts.csv"), app.dataTypeCode())));
    QSignalSpy messages(&app, &AppState::message);
    EXPECT_FALSE(app.importPartList(loadPartList(home.file("photo.csv"), app.dataTypeCode())));
    ASSERT_EQ(messages.count(), 1);
    const auto m = messages.at(0).at(0).value<UserMessage>();
    EXPECT_TRUE(m.text.contains(home.file("photo.csv") + " does not look like a part list"))
        << m.text.toStdString();
    EXPECT_EQ(app.partTable().rowCount(), 2);
    EXPECT_EQ(app.partTable().field(1, 2), "PRG2");
}

TEST(AppState, PartListValuesForADesignedLabel) {
    test::TempHome home;
    writeLabel(home, "A.LBL", "Custom CSV", 4);
    home.write("parts.csv", "Door,B600DL\r\nSide, B600SL\r\nDoor,B600DL\r\n,\r\n");
    AppState app(home.path());
    app.setPrinterListProvider([] { return QStringList{}; });
    // A label that exists in memory alone, as while it is being designed. Its data type and field
    // set must both match the loaded list before any values are offered.
    const auto designed = [](const QString& type, const QString& fieldSet) {
        LabelDocument doc;
        doc.addObject(LabelObject{"Lab",
                                  kKindAttributes,
                                  -1000,
                                  -1000,
                                  0,
                                  0,
                                  {},
                                  {},
                                  {},
                                  "DataSet=" + type + ";FieldSet=" + fieldSet + ";"});
        return doc;
    };
    EXPECT_EQ(app.partListValues(designed("Custom CSV", "Doors"), 1),
              QStringList());  // nothing loaded
    ASSERT_TRUE(app.chooseLabel(home.file("A.LBL")));
    ASSERT_TRUE(app.importPartList(loadPartList(home.file("parts.csv"), app.dataTypeCode())));
    struct Case {
        const char* what;
        QString type, fieldSet;
        int field;
        QStringList values;
    };
    const Case cases[] = {
        {"each text once, trimmed, none empty", "Custom CSV", "Doors", 2, {"B600DL", "B600SL"}},
        {"field set names compare without case", "CUSTOM CSV", "doors", 1, {"Door", "Side"}},
        {"another field set", "Custom CSV", "Drawers", 1, {}},
        {"another data type", "PXOut", "Doors", 1, {}},
        {"no such field", "Custom CSV", "Doors", 3, {}},
        {"field 0", "Custom CSV", "Doors", 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app.partListValues(designed(c.type, c.fieldSet), c.field), c.values) << c.what;
    // Of very many texts only the longest are measured.
    QString many;
    // Adds 501 distinct texts more than the limit, counting the row of 30 W's. The longest comes
    // first in the result, and one-character texts such as "9" are among those dropped.
    for (int i = 0; i < AppState::kMostFieldValues + 500; ++i) many += QString("P,%1\r\n").arg(i);
    many += "P," + QString(30, 'W') + "\r\n";
    home.write("many.csv", many.toUtf8());
    ASSERT_TRUE(app.importPartList(loadPartList(home.file("many.csv"), app.dataTypeCode())));
    const QStringList values = app.partListValues(designed("Custom CSV", "Doors"), 2);
    EXPECT_EQ(values.size(), AppState::kMostFieldValues);
    EXPECT_EQ(values.front(), QString(30, 'W'));
    EXPECT_FALSE(values.contains("9"));
}

TEST(AppState, ANameTheSettingsFileCannotHoldIsToldAndNotWritten) {
    test::TempHome home;
    const QString name = QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC.LBL");  // not in Windows-1252
    writeLabel(home, name, "Custom CSV", 4);
    // The byte E9 followed by a line break is not valid UTF-8, which marks the file as
    // Windows-1252 and limits the names it can hold.
    const QByteArray ini = "[Label]\r\nMirrorFlag=M\xE9\r\n";  // a Windows-1252 file
    home.write("QUORLB.INI", ini);
    AppState app(home.path());
    app.setPrinterListProvider([] { return QStringList{}; });
    app.startUp();
    QSignalSpy messages(&app, &AppState::message);
    ASSERT_TRUE(app.chooseLabel(home.file(name)));  // the label opens all the same
    EXPECT_EQ(app.labelFileName(), name);
    ASSERT_EQ(messages.count(), 1);
    const auto m = messages.at(0).at(0).value<UserMessage>();
    EXPECT_TRUE(m.text.contains(name) && m.text.contains("LastLabelLayoutName"))
        << qPrintable(m.text);
    // Compares just the beginning, since other settings may be added after the existing lines.
    EXPECT_EQ(home.read("QUORLB.INI").left(ini.size()), ini);  // the lines that were there stay
}

TEST(AppState, UnusableSettingsFileWarnsAndIsKept) {
    test::TempHome home;
    writeLabel(home, "A.LBL", "Custom CSV", 4);
    ASSERT_EQ(mkfifo(qPrintable(home.file("QUORLB.INI")), 0600), 0);
    AppState app(home.path());
    app.setPrinterListProvider([] { return QStringList{}; });
    // Attached before startUp, because the warning is raised while the settings are read.
    QSignalSpy messages(&app, &AppState::message);
    app.startUp();  // would block for ever reading the FIFO
    ASSERT_EQ(messages.count(), 1);
    const auto m = messages.at(0).at(0).value<UserMessage>();
    EXPECT_EQ(m.kind, UserMessage::Kind::Warning);
    EXPECT_TRUE(m.text.contains(home.file("QUORLB.INI"))) << qPrintable(m.text);
    EXPECT_TRUE(m.text.contains("not a regular file")) << qPrintable(m.text);
    EXPECT_FALSE(app.hasLabel());
    // Browsing a label works, but is not remembered in the file it cannot read.
    ASSERT_TRUE(app.chooseLabel(home.file("A.LBL")));
    // Saving by way of a new file renamed into place would turn the FIFO into a regular file, so
    // its type shows that nothing replaced it.
    struct stat st {};
    ASSERT_EQ(stat(qPrintable(home.file("QUORLB.INI")), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(AppState, PrinterChecks) {
    test::TempHome home;
    writeLabel(home, "A.LBL", "Custom CSV", 4, "Gone Printer");
    AppState app(home.path());
    app.setPrinterListProvider([] { return QStringList{"Labels"}; });
    EXPECT_EQ(app.findLabelPrinter(""), PrinterCheck::NoneSelected);
    EXPECT_EQ(app.findLabelPrinter("Labels"), PrinterCheck::Installed);
    EXPECT_EQ(app.findLabelPrinter("labels"), PrinterCheck::NotInstalled);  // case-sensitive
    QSignalSpy messages(&app, &AppState::message);
    // A missing printer does not stop the label from opening: the choice succeeds, one message is
    // sent and the printer is left blank.
    ASSERT_TRUE(app.chooseLabel(home.file("A.LBL")));
    ASSERT_EQ(messages.count(), 1);
    const auto m = messages.at(0).at(0).value<UserMessage>();
    EXPECT_EQ(m.title, "Alert!");
    EXPECT_EQ(m.text,
              "The printer specified in this label is not on your system. Select another printer.");
    EXPECT_EQ(app.labelPrinter(), "");
}

TEST(AppState, AJobTakesTheOffsetOfTheLabelsPrinter) {
    test::TempHome home;
    writeLabel(home, "A.LBL", "Custom CSV", 4, "Labels");
    home.write("QUORLB.INI", "[PrinterOffsets]\nLabels=1440,-720\nPDF file=5,5\n");
    AppState app(home.path());
    app.setPrinterListProvider([] { return QStringList{"Labels"}; });
    // Reads the offsets from the file just written; each entry is x,y, so "1440,-720" becomes
    // QPoint(1440, -720).
    app.loadSettings();
    ASSERT_TRUE(app.chooseLabel(home.file("A.LBL")));
    EXPECT_EQ(app.printJobInput().printerOffset, QPoint(1440, -720));
    app.settings().setPrinterOffset("Labels", {30, 60});  // the next job takes the new one
    EXPECT_EQ(app.printJobInput("KEY").printerOffset, QPoint(30, 60));
    // PDF output has an entry of its own, "PDF file", and the offset follows the printer selected
    // at the time the job input is built.
    app.setLabelPrinter(kPdfFilePrinter);
    EXPECT_EQ(app.printJobInput().printerOffset, QPoint(5, 5));
}

}  // namespace
}  // namespace varnook
