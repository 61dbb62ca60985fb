// What a label prints, object by object, held against recorded operations: the example shop's
// labels over their own data, and one label with an object of every kind. The golden files in
// tests/data/labels were recorded from the printing as it was before labels were compiled; a
// deliberate change rewrites them with VARNOOK_UPDATE_GOLDEN=1 (read the diff before committing).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <functional>

#include "ExactOps.h"
#include "TestSupport.h"
#include "cnc/DrawingContext.h"
#include "labeldoc/LabelSettings.h"
#include "partdata/PartListLoader.h"
#include "partdata/ProgramScan.h"
#include "printing/LabelObjects.h"
#include "printing/PrintJob.h"
#include "shell/AppState.h"
#include "surface/PageDocument.h"

namespace varnook {
namespace {

// VARNOOK_TEST_DATA is joined to "/labels/" by the preprocessor, so the build must define it as a
// string literal and not as a run-time value.
QString goldenFile(const QString& name) {
    return QStringLiteral(VARNOOK_TEST_DATA "/labels/") + name;
}

// A fixed clock: the date and time objects (DTE1, TIM1) would otherwise print something new on
// every run and never match a recording. Changing it means recording the golden files again.
const QDateTime kPrinted(QDate(2026, 12, 15), QTime(14, 5, 9));

/// The job's error list and every operation of its pages, with the home's path left out.
QString printed(PrintJobInput in, const QString& home) {
    // The job is taken by value, so the fixed time stays in this copy and a caller can go on using
    // its own input.
    in.now = kPrinted;
    PageDocument doc;
    const PrintJobResult r = runPrintJob(in, doc);
    // Errors come first, then the operations, so a message that appears, vanishes or changes its
    // wording fails the comparison just as a changed drawing does.
    QStringList lines = r.errors;
    lines << test::exactOps(doc);
    QString text = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    // The temporary home may be somewhere else on the next run, so its path can't go into a
    // recording. The replacement ends in a slash because the path passed in is expected to end in
    // one. An empty home has to be skipped: QString::replace with an empty search string would
    // insert the replacement around every character.
    if (!home.isEmpty()) text.replace(home, QStringLiteral("<home>/"));
    return text;
}

/// An example label over the example data of its kind, as `varnook print` sets it up.
PrintJobInput exampleJob(const test::TempHome& home, const QString& label) {
    AppState app(home.path());
    app.loadSettings();
    EXPECT_TRUE(app.openLabel(test::examplesDir() + "labels/" + label));
    const int dataType = app.dataTypeCode();
    // The start of the file name picks the data: "CNC PROGRAMS.LBL" gets the scanned program
    // folder, "SAW PIECES.LBL" gets PXout.001, and other names, such as "DOOR DRAWING.LBL", fall
    // through to kitchen.csv. A new example label needs a name that leads to data of its kind.
    if (label.startsWith(QLatin1String("CNC"))) {
        ProgramScanResult scan = scanProgramFolder(test::examplesDir() + "programs/PROG/");
        // The rows are changed by reference, so the type and count set here are what
        // importProgramList receives below.
        for (ProgramRow& row : scan.rows) {
            row.type = ProgramType::Norm;
            row.count = QStringLiteral("1");
        }
        app.setFolderListMode(scan.folderListMode);
        app.chooseCncFolder(test::examplesDir() + "programs/PROG/");
        EXPECT_GT(app.importProgramList(scan.rows), 0);
    } else {
        const QString data =
            label.startsWith(QLatin1String("SAW")) ? "parts/PXout.001" : "parts/kitchen.csv";
        EXPECT_TRUE(app.importPartList(loadPartList(test::examplesDir() + data, dataType)));
        // Marking works on the rows that are in the table now, so it has to come after the import.
        app.partTable().setAllMarked(true);
        app.chooseCncFolder(test::examplesDir() + "cnc");
    }
    // The AppState ends with this function, so the returned input has to stand on its own.
    return app.printJobInput({});
}

TEST(CompiledLabel, ExampleLabelsPrintAsRecorded) {
    test::TempHome home;
    for (const char* label : {"CABINET PARTS.LBL", "CABINET DRAWING.LBL", "DOOR DRAWING.LBL",
                              "SAW PIECES.LBL", "CNC PROGRAMS.LBL"}) {
        SCOPED_TRACE(label);
        const PrintJobInput in = exampleJob(home, label);
        // A failed EXPECT in exampleJob doesn't stop the test. This ASSERT does, so a label that
        // didn't load is reported here and not as a long golden difference.
        ASSERT_GT(in.label.objects().size(), 3u);
        // With an empty home nothing is replaced in the text. The recording has the label's name
        // with another ending: "SAW PIECES.LBL" is held against "SAW PIECES.ops".
        test::expectGolden(printed(in, {}), goldenFile(QString(label).replace(".LBL", ".ops")));
    }
}

// Returns a PNG of one colour with a black pixel in the top left corner, which makes that corner
// differ from the other three. The buffer writes straight into the byte array, so the array is
// complete once save returns.
QByteArray pngBytes(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    image.setPixelColor(0, 0, Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/// A label with an object of every kind, in every variant the attributes allow (alignments,
/// styles, faces, a Code 39 font, a cut field, a group, objects above the label), over parts of
/// the kitchen list with programs, pictures and a cup table.
PrintJobInput everyKindJob(const test::TempHome& home) {
    // The pictures lie in the caller's temporary home, which becomes the job's picture folder
    // below. The home must therefore outlive the job that is returned.
    home.write("pics/door.png", pngBytes(40, 20, Qt::red));
    // This file holds PNG data but has no extension, so its name doesn't tell the format. It lies
    // in the folder that GPH1 names in its Path.
    home.write("pics/data/B600DL", pngBytes(30, 30, Qt::blue));
    home.write("logo.png", pngBytes(20, 10, Qt::green));
    LabelDocument doc;
    // Positions and sizes are in 1440ths of an inch: 11520 / 1440 = 8 and 4320 / 1440 = 3, the
    // PLoLabWidth and PLoLabHeight of the settings below. The two have to be changed together.
    doc.setPageSize(11520, 4320);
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
         "DataSet=Custom CSV;Fld1=Part;Fld3=Program;KFd1= 3;KFd2= 4;KFd3= 5;KFd4= 6;KFd5= 8;KFd8= "
         "2;"
         "KFd9= 1;KFd10= 7;KFd17= 3;KFd20= 3;LabPerPage=2;PLoLabWidth=8;PLoLabHeight=3;PLoTop=0.5;"
         "PLoLeft=0.25;PLoVSpace=0.25;PLoHeight=11;PLoWidth=8.5;"});
    const QString style =
        "FontName=15;ObjectFontName=\"Arial\";FontSize=10;FontBold=0;FontItalic=0;FontUnderline=0;";
    // The extra attributes go behind the common style, so a name can occur twice: TXT2 carries
    // FontBold=0 and later FontBold=1. Keep that order, since the recording depends on how such a
    // pair is read. The text is stored both as the object's data and as its Text attribute.
    const auto text = [&](const QString& name, int x, int y, int w, const QString& data,
                          const QString& more) {
        doc.addObject(
            {name, kKindText, x, y, w, 250, data, {}, {}, style + more + ";Text=" + data});
    };
    text("TXT1", 100, 100, 1500, "Left", "");
    text("TXT2", 1700, 100, 1500, "Centred", "ObjectAlign=1;FontBold=1");
    text("TXT3", 3300, 100, 1500, "Right", "ObjectAlign=2;FontItalic=1;FontUnderline=1");
    text("TXT4", 4900, 100, 1500, "Serif",
         "ObjectFontName=\"Times New Roman\";FontSize=12.5;ForeColor=255");
    text("TXT5", 100, -400, 1500, "Above", "");
    text("DAT1", 100, 400, 900, "Part", "FldNumb= 1");
    text("DAT2", 1100, 400, 2500, "Cabinet", "FldNumb= 2;FontBold=1;FontSize=14");
    text("DAT3", 3700, 400, 2000, "Program", "FldNumb= 3;ObjectFontName=\"Free 3 of 9\"");
    text("DAT4", 5800, 400, 1500, "Beyond", "FldNumb= 40");
    text("DAT5", 7400, 400, 1500, "Right", "FldNumb= 7;ObjectAlign=2");
    text("FLD1", 100, 700, 900, "MF", "");
    text("DTE1", 1100, 700, 1400, "MM/DD/YY", "FontSize=8");
    text("TIM1", 2600, 700, 1400, "HH:MM:SS", "ObjectAlign=1");
    doc.addObject({"GEORECTANGLE1", kKindRectangle, 40, 40, 11440, 4240, {}, {}, {}, {}});
    // A line has one extent of zero: this one has no height, GEOVLINE1 has no width.
    doc.addObject({"GEOHLINE1", kKindLine, 100, 1000, 5000, 0, {}, {}, {}, {}});
    doc.addObject({"GEOCIRCLE1", kKindCircle, 5200, 700, 300, 300, {}, {}, {}, {}});
    doc.addObject({"GEOOVAL1", kKindOval, 5600, 700, 600, 300, {}, {}, {}, {}});
    doc.addObject({"GEOVLINE1", kKindLine, 6300, 700, 0, 300, {}, {}, {}, {}});
    doc.addObject({"GEOPOLY1", kKindPolyline, 6400, 700, 300, 300, {}, {}, {}, {}});
    doc.addObject({"GEORECTANGLE2", kKindRectangle, 6800, -300, 300, 200, {}, {}, {}, {}});
    doc.addObject(
        {"BAR1", kKindPicture, 100, 1100, 3000, 500, "bc.wmf", {}, {}, "Tpe=11109;Itm=000;Lim=1;"});
    doc.addObject({"BAR2",
                   kKindPicture,
                   3200,
                   1100,
                   3000,
                   500,
                   "bc.wmf",
                   {},
                   {},
                   "Tpe=12109;Itm=000;Lim=1;"});
    doc.addObject({"BAR3",
                   kKindPicture,
                   6300,
                   1100,
                   2500,
                   500,
                   "bc.wmf",
                   {},
                   {},
                   "Tpe=11208;Itm=010;Lim=1;"});
    // A 6 as the third character of the name, as in BA61, PD61, GP61, CU61 and IC61, gives the
    // same object code as the plain name but with face6 set; ObjectCodesByName checks this.
    doc.addObject({"BA61",
                   kKindPicture,
                   8900,
                   1100,
                   2500,
                   500,
                   "bc.wmf",
                   {},
                   {},
                   "Tpe=11109;Itm=020;Lim=1;"});
    doc.addObject(
        {"BAR4", kKindPicture, 100, -900, 2500, 500, "bc.wmf", {}, {}, "Tpe=11109;Itm=000;Lim=1;"});
    doc.addObject({"PDF1",
                   kKindPicture,
                   100,
                   1700,
                   1800,
                   1200,
                   "pdf.bmp",
                   {},
                   {},
                   "Tpe=111;Itm=32;Lim=2;SeqNum=1;"});
    // Together with PDF1 this forms one set: the attributes are equal except for SeqNum. It takes
    // its encode from the first symbol, so PDF1 has to stay ahead of it in the document.
    doc.addObject({"PDF2",
                   kKindPicture,
                   2000,
                   1700,
                   1800,
                   1200,
                   "pdf.bmp",
                   {},
                   {},
                   "Tpe=111;Itm=32;Lim=2;SeqNum=2;"});
    doc.addObject({"PDF3",
                   kKindPicture,
                   3900,
                   1700,
                   1200,
                   1200,
                   "pdf.bmp",
                   {},
                   {},
                   "Tpe=121;Itm=0;Lim=1;SeqNum=1;"});
    doc.addObject({"PD61",
                   kKindPicture,
                   5200,
                   1700,
                   1200,
                   1200,
                   "pdf.bmp",
                   {},
                   {},
                   "Tpe=111;Itm=95;Lim=1;SeqNum=1;"});
    // The name differs from the written file, pics/door.png, in its case and its separator, so the
    // recording covers how such names are looked up.
    doc.addObject({"IMG1", kKindPicture, 6500, 1700, 800, 400, "pics\\DOOR.PNG", {}, {}, {}});
    // No such file is written to the home, so this covers a picture that can't be found.
    doc.addObject({"IMG2", kKindPicture, 6500, 2200, 800, 400, "missing.png", {}, {}, {}});
    doc.addObject({"GPH1", kKindPicture, 7400, 1700, 600, 600, {}, {}, {}, "Path=pics\\data\\"});
    doc.addObject({"GP61", kKindPicture, 8100, 1700, 600, 600, {}, {}, {}, {}});
    // The font name stands without quotes here and with quotes in CU61, so both spellings are
    // covered.
    doc.addObject(
        {"CUP1", kKindTable, 100, 3000, 2500, 800, "T|T;R0|R0;", {}, {}, "Font=Arial;FontSize=7"});
    doc.addObject({"CU61",
                   kKindTable,
                   2700,
                   3000,
                   2500,
                   800,
                   "T|T;R0|R0;",
                   {},
                   {},
                   "Font=\"Times New Roman\""});
    doc.addObject({"ICN1", kKindPicture, 5300, 3000, 1800, 1000, {}, {}, {}, {}});
    doc.addObject({"IC61", kKindPicture, 7200, 3000, 1800, 1000, {}, {}, {}, {}});
    // A group of a field and a picture, moved from where its members stood.
    doc.addObject({"DAT9",
                   kKindText,
                   -10000,
                   -10000,
                   1200,
                   250,
                   "Material",
                   {},
                   {},
                   style + "FldNumb= 7;X=9100;Y=3000;Text=Material"});
    // The members are parked at -10000, far off the label, and keep their former places in X and
    // Y. Their top left corner was 9100, 3000 and the group stands at 9200, 3100, so a move by 100
    // each way brings this picture from 9100, 3300 to 9200, 3400.
    doc.addObject(
        {"IMG9", kKindPicture, -10000, -10000, 400, 200, "logo.png", {}, {}, "X=9100;Y=3300"});
    // OBJ3 names an object that the label doesn't have, so the recording also covers a group with
    // a missing member.
    doc.addObject({"GRP1",
                   kKindText,
                   9200,
                   3100,
                   1400,
                   550,
                   "Group",
                   {},
                   {},
                   style + "OBJ1=DAT9;OBJ2=IMG9;OBJ3=NOTHERE;Text=Group"});

    PrintJobInput in;
    in.label = doc;
    in.labelSettings = readLabelSettings(doc);
    // The type code has to agree with the DataSet of the Lab object, Custom CSV, since the label's
    // field numbers refer to the columns of this list.
    const PartListResult list =
        loadPartList(test::examplesDir() + "parts/kitchen.csv", dataTypeCode(kDataTypeCustomCsv));
    EXPECT_TRUE(list.ok()) << list.error.toStdString();
    in.table = std::make_shared<PartTable>(list.table);
    in.dataMethod = 3;
    in.cncFolder = test::examplesDir() + "cnc/";
    in.pictureFolder = home.path();
    in.labelName = "EVERY KIND.LBL";
    in.preferences.ecl = "40";
    in.printerDpi = 300;
    return in;
}

TEST(CompiledLabel, EveryObjectKindPrintsAsRecorded) {
    test::TempHome home;
    PrintJobInput in = everyKindJob(home);
    test::expectGolden(printed(in, home.path()), goldenFile("every-kind.ops"));
    // The same with group texts in Arial, as Preview with Shift held.
    in.groupTextInArial = true;
    // DAT9 was in Arial already. With another font of its own, the switch to Arial has a visible
    // effect.
    in.label.setObjectAttrib("DAT9", "ObjectFontName=\"Times New Roman\"");
    const QString arial = printed(in, home.path());
    EXPECT_TRUE(arial.contains(" Arial 10 000 #ff000000 White melamine")) << arial.toStdString();
    // DAT5 shows field 7 as well, in Arial, so it is the absence of this line that ties the result
    // to the group's member.
    EXPECT_FALSE(arial.contains(" Times New Roman 10 000 #ff000000 White melamine"));
}

TEST(CompiledLabel, AnObjectCompiledAloneDrawsAsInTheCompiledLabel) {
    // The designer draws one object at a time: compiled on its own, every object of every kind
    // draws what the job's compiled label draws, for the first parts of the list.
    test::TempHome home;
    const PrintJobInput in = everyKindJob(home);
    const CompiledLabel compiled = compileLabel(in.label, in.pictureFolder);
    // Both lists are read with the same index below, so a difference in length has to end the test
    // here.
    ASSERT_EQ(compiled.objects.size(), in.label.objects().size());
    EXPECT_TRUE(compiled.hasPartDrawings);
    // The input holds plain pointers into the job, to its table and machine fields, so the job
    // must live as long as the reader.
    GatherInput gather;
    gather.table = in.table.get();
    gather.keyFields = in.labelSettings.keyFields;
    gather.dataMethod = in.dataMethod;
    gather.machineFields = &in.machineFields;
    PrintRecordReader records(gather);
    PrintRecord record;
    int drawn = 0;  // objects that drew or said something
    // If the list ends before three rows the loop just stops; the count after it then fails.
    for (int row = 0; row < 3 && records.next(record); ++row) {
        const LabelValues values = labelValuesOf(record, in.folderListMode);
        // Draws object i on a new page with its own picture cache, error list and program cache,
        // so the two ways of drawing can't influence each other. The caller passes the way to draw
        // as a function. For an object behind PDF1 the result also holds the 2D symbols before it,
        // in both runs alike.
        const auto draw = [&](const std::function<void(LabelObjectContext&, size_t)>& drawObject,
                              size_t i) {
            PageDocument page;
            page.startDoc();
            PictureCache pictures;
            const LabelJobContext job{.table = in.table.get(),
                                      .now = kPrinted,
                                      .settings = JobSettings::from(in.preferences),
                                      .cncFolder = in.cncFolder,
                                      .folderListMode = in.folderListMode,
                                      .labelName = in.labelName,
                                      .pictureFolder = in.pictureFolder,
                                      .pictures = &pictures};
            QStringList errors;
            Pdf417Encoding last2d;
            ProgramFileCache programs(in.cncFolder, in.folderListMode);
            DrawingContext drawing(page);
            LabelObjectContext context{.job = job,
                                       .surface = page,
                                       .record = record,
                                       .values = values,
                                       .errors = errors,
                                       .last2d = &last2d,
                                       .programs = &programs,
                                       .drawing = &drawing};
            // The symbols of a 2D set after the first take their encode from the first.
            for (size_t k = 0; k <= i; ++k)
                if (k == i || compiled.objects[k].code == ObjectCode::Pdf417)
                    drawObject(context, k);
            page.endDoc();
            // The errors are appended to the operations, so both ways must also report the same
            // messages in the same order.
            return test::exactOps(page) << errors;
        };
        for (size_t i = 0; i < compiled.objects.size(); ++i) {
            const LabelObject& object = in.label.objects()[i];
            SCOPED_TRACE(QString("row %1, %2").arg(row).arg(object.name).toStdString());
            EXPECT_EQ(compiled.objects[i].object, object);
            const QStringList inLabel = draw(
                [&](LabelObjectContext& c, size_t k) {
                    const CompiledObject& o = compiled.objects[k];
                    // The offsets are the label's place on the sheet in 1440ths of an inch:
                    // PLoLeft 0.25 gives 360 and PLoTop 0.5 gives 720. TXT5 at y = -400 thus
                    // starts at 320, still on the page, while BAR4 at -900 starts at -180.
                    drawLabelObject(o, 360 + o.object.x, 720 + o.object.y, c);
                },
                i);
            const QStringList alone = draw(
                [&](LabelObjectContext& c, size_t k) {
                    const LabelObject& o = in.label.objects()[k];
                    // This overload also gets the whole label, because an object may refer to
                    // others: GRP1 only names its members. The position must be the same as in the
                    // compiled run.
                    drawLabelObject(in.label, o, 360 + o.x, 720 + o.y, c);
                },
                i);
            EXPECT_EQ(alone, inLabel);
            // Adds 1 when the list has more than one line, else 0.
            drawn += inLabel.size() > 1;
        }
    }
    // Guards against a comparison of empty lists. The label has 41 objects, so three rows allow at
    // most 123 and two rows only 82: the limit of 90 also fails when fewer than three rows were
    // read.
    EXPECT_GT(drawn, 3 * 30);
}

// The table covers lower case ("txt12"), a name that is too short ("TX") and an empty one; the
// last two must give None, as the settings object "Lab" does.
TEST(CompiledLabel, ObjectCodesByName) {
    const struct {
        const char* name;
        ObjectCode code;
        bool face6;
    } cases[] = {
        {"TXT1", ObjectCode::Text, false},
        {"txt12", ObjectCode::Text, false},
        {"DAT3", ObjectCode::DataField, false},
        {"FLD1", ObjectCode::MachineField, false},
        {"DTE1", ObjectCode::Date, false},
        {"TIM1", ObjectCode::Time, false},
        {"GEORECTANGLE1", ObjectCode::Shape, false},
        {"BAR1", ObjectCode::LinearBarcode, false},
        {"BA61", ObjectCode::LinearBarcode, true},
        {"PDF2", ObjectCode::Pdf417, false},
        {"PD61", ObjectCode::Pdf417, true},
        {"IMG1", ObjectCode::Picture, false},
        {"GPH1", ObjectCode::DataPicture, false},
        {"GP61", ObjectCode::DataPicture, true},
        {"CUP1", ObjectCode::CupTable, false},
        {"CU61", ObjectCode::CupTable, true},
        {"ICN1", ObjectCode::PartDrawing, false},
        {"IC61", ObjectCode::PartDrawing, true},
        {"GRP1", ObjectCode::Group, false},
        {"Lab", ObjectCode::None, false},
        {"TX", ObjectCode::None, false},
        {"", ObjectCode::None, false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so the check passes only if objectCodeOf
        // writes the flag itself, for names without a code too: for "Lab" it goes in as true and
        // must come back false.
        bool face6 = !c.face6;
        EXPECT_EQ(objectCodeOf(c.name, &face6), c.code) << c.name;
        EXPECT_EQ(face6, c.face6) << c.name;
    }
}

}  // namespace
}  // namespace varnook
