/*
 * Prints PDF417 barcode sets through the print job and checks them from the outside: by the error
 * list, by the operations recorded on the page, or by what the decode command reads back from an
 * image of the page. Two helper structs each hold a temporary folder, a job input and the document
 * the job prints into. A test writes its program files under cnc and adjusts the input first, then
 * calls run(), and only then looks at the pages. Decoding starts the built program at
 * VARNOOK_BINARY as a process of its own, and the PDF test also runs the poppler tools pdfimages
 * and pdftoppm.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>

#include "TestSupport.h"
#include "barcode/Pdf417.h"
#include "labeldoc/BarcodeSpec.h"
#include "labeldoc/LabelFile.h"
#include "labeldoc/LabelSettings.h"
#include "labeldoc/NewLabel.h"
#include "labeldoc/ObjectTools.h"
#include "printing/LabelObjects.h"
#include "printing/PrintJob.h"
#include "surface/PageDocument.h"
#include "surface/RenderPage.h"

namespace varnook {
namespace {

// Checks the text put into a symbol before any encoding. In the print tests item number 32 alone
// gives the name, "!" and the file; 37 here adds the ^U, ^X, ^Y and ^Z parts between the name and
// the "!".
TEST(Pdf417Content, ItemsAndListNames) {
    PrintRecord r;
    r.listName = "KITCHEN";
    LabelValues v;
    v.topProgram = "P1";
    v.fieldCode = "T  O0";
    v.lengthText = "600";
    v.widthText = "400";
    v.thicknessText = "19";
    EXPECT_EQ(pdf417Content("111", 37, false, r, v, "X"), "P1^UT  O0^X600^Y400^Z19!X");
    // Without file text the whole content is empty, not just the part after "!", so a symbol is
    // never made that names a program but lacks it.
    EXPECT_EQ(pdf417Content("111", 37, false, r, v, ""), "");  // the file is missing
    // Type 113 takes only the list name: the same items, values and file text "X" are passed, and
    // none of them appears in the result.
    EXPECT_EQ(pdf417Content("113", 37, false, r, v, "X"), "*%00KITCHEN^*");
    v.topSideLetter = "W";
    v.exclusionText = "3";
    // Item number 66 does not ask for the file, so empty file text no longer empties the content
    // and the result simply ends at "!". The record still holds the field code and the sizes from
    // above; ^U now carries the side letter instead, and no size is written.
    EXPECT_EQ(pdf417Content("111", 66, false, r, v, ""), "P1^V3^UW!");
}

/// A label with a set of 2D objects (Lim objects, SeqNum 1..n) filling the label's width.
struct Pdf417Job {
    // Builds a complete job for one part. symbols is how many barcode objects are placed, while
    // limit is the Lim value written into each of them; the tests pass the same number for both,
    // so that the set has an object for every symbol it may use.
    Pdf417Job(int symbols, int limit, int items, const QString& program) {
        // Puts a file into cnc, so that the folder exists even for tests that write no program
        // there.
        home.write("cnc/.keep", "");
        LabelDocument& doc = input.label;
        // Sizes are in 1440ths of an inch: 11520 / 1440 = 8 and 2880 / 1440 = 2, in step with
        // PLoLabWidth and PLoLabHeight below.
        doc.setPageSize(11520, 2880);  // 8 x 2 inches: one label per page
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
             "DataSet=Custom CSV;KFd1= 1;KFd8= 2;LabPerPage=1;PLoLabWidth=8;PLoLabHeight=2;"
             "PLoTop=0.25;PLoLeft=0.25;PLoHeight=2.5;PLoWidth=8.5;"});
        // Each object gets an equal step and gives up 150 units of it as a blank gap to its
        // neighbour. With five symbols the step is 2200, so the last object starts at 100 + 4 *
        // 2200 = 8900, is 2050 wide and ends at 10950, still inside the 11520 of the label.
        const int width = 11000 / symbols;
        for (int i = 1; i <= symbols; ++i)
            doc.addObject(
                {QString("PDF%1").arg(i),
                 kKindPicture,
                 100 + (i - 1) * width,
                 100,
                 width - 150,
                 2600,
                 "pdf.bmp",
                 {},
                 {},
                 QString("Tpe=111;Itm=%1;Lim=%2;SeqNum=%3;").arg(items).arg(limit).arg(i)});
        // Read after the label's objects are in place, because the settings come from the
        // attributes of the Lab object.
        input.labelSettings = readLabelSettings(doc);
        auto table = std::make_shared<PartTable>();
        // Column 1 is the program and column 2 the list name, as KFd1 and KFd8 assign them; the
        // Tpe=113 case further down reads "LIST 1" back from the symbol.
        table->fill({{program, "LIST 1"}}, 2);
        input.table = table;
        input.cncFolder = home.file("cnc");
        input.folderListMode = true;
        input.preferences.ecl = "10";
    }
    PrintJobResult run() { return runPrintJob(input, document); }
    /// Decodes the printed page with `varnook decode`.
    QByteArray decodePage(double dpi, int* exitCode = nullptr) {
        // The resolution is part of the file name, so that reading one page at 300 and at 600 dpi
        // gives two images.
        const QString png = home.file(QString("page-%1.png").arg(dpi));
        renderPageImage(document, 0, dpi).save(png);
        QProcess p;
        p.start(QStringLiteral(VARNOOK_BINARY), {"decode", png});
        // The exit code and the complete output are there only once the process has ended, so this
        // wait comes before both; it gives up after 60 seconds.
        p.waitForFinished(60000);
        if (exitCode) *exitCode = p.exitCode();
        return p.readAllStandardOutput();
    }
    test::TempHome home;
    PrintJobInput input;
    PageDocument document;
};

// Makes a program of exactly the given size; the last line may be cut in the middle. The fixed
// seed makes the result repeatable: equal arguments give equal bytes, and a shorter program is the
// beginning of a longer one with the same high flag. With high set, each line holds single bytes
// above 127 that are not valid UTF-8, so a text conversion on the way would show up as a
// difference.
QByteArray program(int bytes, bool high) {
    QByteArray text;
    QRandomGenerator generator(11);
    int n = 0;
    while (text.size() < bytes) {
        text += "N" + QByteArray::number(n++) + " G1 X" +
                QByteArray::number(generator.bounded(2000)) + " Y" +
                QByteArray::number(generator.bounded(800)) + (high ? " (\xC9paisseur \xB0)" : "") +
                "\r\n";
    }
    return text.left(bytes);
}

TEST(Pdf417Print, SetsOfOneTwoAndFiveScanBackToTheProgram) {
    struct Case {
        int symbols;
        int bytes;
        bool high;
    };
    for (const Case c : {Case{1, 600, false}, Case{2, 4000, true}, Case{5, 10240, false}}) {
        Pdf417Job job(c.symbols, c.symbols, 32, "PART.NC");
        const QByteArray file = program(c.bytes, c.high);
        job.home.write("cnc/PART.NC", file);
        job.input.printerDpi = 600;  // the set of five has modules under two dots below 600 dpi
        // Random-looking programs do not compress: make the bigger ones need their symbols.
        const PrintJobResult r = job.run();
        // A job without problems returns one line saying so, not an empty list.
        EXPECT_EQ(r.errors, QStringList({kNoErrorsReported})) << c.symbols;
        int drawn = 0;
        for (const PageOp& op : job.document.page(0).ops)
            drawn += std::holds_alternative<PictureOp>(op);
        // Each symbol is drawn as one picture, so the count shows that the content really was
        // spread over the whole set and did not fit into fewer symbols.
        EXPECT_EQ(drawn, c.symbols);
        for (const double dpi : {300.0, 600.0}) {
            int code = -1;
            const QByteArray decoded = job.decodePage(dpi, &code);
            EXPECT_EQ(code, 0) << c.symbols << " symbols at " << dpi;
            // The decoder joins the segments of the set again, so the comparison covers their
            // order and every byte, including the high ones in the set of two.
            EXPECT_EQ(decoded, "PART.NC!" + file) << c.symbols << " symbols at " << dpi;
        }
    }
}

TEST(Pdf417Print, ANewSymbolAtItsSizeScansAtLabelPrinterResolutions) {
    // A new label with one 2D barcode of the program, made as the designer makes it, printed
    // through the command line's page images and read back with the barcode reader.
    test::TempHome home;
    LabelDocument label = newLabelDocument("Custom CSV", fallbackPageLayout());
    // The program is the third column here, which is why the part list lines below put it after
    // "Side" and "Base B600".
    label.setObjectAttrib("Lab", "Fld1=Part;Fld2=Cabinet;Fld3=Program;KFd1= 3");
    BarcodeChoice choice;
    choice.twoD = true;
    choice.cncProgram = true;
    // The names of the objects added are returned. A single PDF1 means that each program has to
    // fit into one symbol.
    ASSERT_EQ(addBarcodeObjects(label, choice, 4, false, ToolbarStyle()), QStringList{"PDF1"});
    ASSERT_EQ(writeLabelFile(label, home.file("new.lbl")), "");
    const QString cnc = test::examplesDir() + "cnc";
    struct Case {
        const char* program;
        const char* file;
        int dpi;
    };
    // The example shop's programs: a door (524 bytes) and its largest side (848 bytes).
    const Case cases[] = {
        {"B600DL", "SRG/B/600DL", 203}, {"B600DL", "SRG/B/600DL", 300},
        {"B600DL", "SRG/B/600DL", 600}, {"B600SL", "SRG/B/600SL", 203},
        {"B600SL", "SRG/B/600SL", 300}, {"B600SL", "SRG/B/600SL", 600},
    };
    for (const Case& c : cases) {
        // The expected bytes are read straight from the file. The part list says only B600DL while
        // the file is SRG/B/600DL, so a match also shows that the print command found the right
        // file from the name.
        QFile file(cnc + "/" + c.file);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray program = file.readAll();
        const QString where = QString("%1 at %2 dpi").arg(c.program).arg(c.dpi);
        home.write("parts.csv", QByteArray("Side,Base B600,") + c.program + "\n");
        // Every run names its first page page-0001.png, so each program and resolution needs an
        // image folder of its own.
        const QString png = home.file(QString("png-%1-%2").arg(c.program).arg(c.dpi));
        const test::VarnookRun printed =
            test::runVarnook({"print", "--home", home.path(), "--label", home.file("new.lbl"),
                              "--data", home.file("parts.csv"), "--cnc-folder", cnc, "--png", png,
                              "--dpi", QString::number(c.dpi)});
        ASSERT_EQ(printed.exitCode, 0) << where.toStdString() << printed.err.toStdString();
        QProcess p;
        p.start(QStringLiteral(VARNOOK_BINARY), {"decode", png + "/page-0001.png"});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << where.toStdString() << p.readAllStandardError().toStdString();
        // The QByteArray around "!" is needed: two plain character pointers cannot be added.
        EXPECT_EQ(p.readAllStandardOutput(), c.program + QByteArray("!") + program)
            << where.toStdString();
    }
}

TEST(Pdf417Print, NotesAndErrors) {
    {
        Pdf417Job job(2, 2, 32, "BIG.NC");
        QByteArray noise(9000, Qt::Uninitialized);
        QRandomGenerator generator(3);
        // Random bytes do not shrink under compression. A PDF417 symbol holds at most about 1,100
        // bytes, so 9,000 of them are far beyond what two symbols can take.
        for (char& ch : noise) ch = static_cast<char>(generator.bounded(256));
        job.home.write("cnc/BIG.NC", noise);  // needs more than two symbols
        const PrintJobResult r = job.run();
        // One line for the set, not one for each of its symbols.
        EXPECT_EQ(
            r.errors,
            QStringList({"Program too Large for allocated Barcodes. (Top Face Program BIG.NC)"}))
            << r.errors.join("|").toStdString();
    }
    {
        // A missing program of a two-symbol set: named once for each label, noted at each symbol.
        Pdf417Job job(2, 2, 32, "MISSING.NC");
        auto table = std::make_shared<PartTable>();
        table->fill({{"MISSING.NC", "LIST 1"}, {"MISSING.NC", "LIST 2"}}, 2);
        job.input.table = table;
        const PrintJobResult r = job.run();
        EXPECT_EQ(r.errors, QStringList({"Gcode File for 2D Barcode Not Found: MISSING.NC",
                                         "Gcode File for 2D Barcode Not Found: MISSING.NC"}))
            << r.errors.join("|").toStdString();
        int notes = 0;
        for (int page = 0; page < job.document.pageCount(); ++page)
            for (const PageOp& op : job.document.page(page).ops)
                if (const auto* t = std::get_if<TextOp>(&op))
                    notes += job.document.page(page).text(*t) == "Gcode file for 2D Barcode";
        // Two labels with two symbols each give 2 * 2 = 4 notes, against two lines in the error
        // list. The loop goes over every page because each label is printed on its own.
        EXPECT_EQ(notes, 4);
    }
    {
        Pdf417Job job(1, 1, 32, "MISSING.NC");
        const PrintJobResult r = job.run();
        EXPECT_TRUE(r.errors.contains("Gcode File for 2D Barcode Not Found: MISSING.NC"));
        bool note = false;
        for (const PageOp& op : job.document.page(0).ops)
            if (const auto* t = std::get_if<TextOp>(&op))
                note = note || job.document.page(0).text(*t) == "Gcode file for 2D Barcode";
        EXPECT_TRUE(note);
    }
    {
        Pdf417Job job(1, 1, 0, "P1");
        // No file P1 is written, so this also shows that a list name symbol needs no program file.
        job.input.label.setObjectAttrib("PDF1", "Tpe=113");  // the list name
        job.run();
        EXPECT_EQ(job.decodePage(300), "*%00LIST 1^*");
    }
    {
        Pdf417Job job(1, 1, 32, "../../etc/passwd");  // never read outside the folder
        const PrintJobResult r = job.run();
        EXPECT_TRUE(r.errors.join("|").contains("leaves the CNC program folder"));
    }
    {
        Pdf417Job job(1, 1, 0, "P1");
        // A sibling whose sequence number lies beyond the set that the first object encoded.
        job.input.label.addObject({"PDF9",
                                   kKindPicture,
                                   100,
                                   100,
                                   500,
                                   500,
                                   "",
                                   {},
                                   {},
                                   "Tpe=111;Itm=0;Lim=1;SeqNum=3;"});
        // The first object has Lim=1, so its set holds one symbol, and number 3 has nothing to
        // draw. The job has to report that instead of reaching past the end of the set.
        const PrintJobResult r = job.run();
        EXPECT_TRUE(r.errors.join("|").contains("Expected elements missing"))
            << r.errors.join("|").toStdString();
    }
}

TEST(Pdf417Print, ContentsOfAHundredThousandCharactersAreTooLarge) {
    // "PART.NC!" and the file: 99,999 characters still fit the header's 5-digit length.
    const QByteArray lines = QByteArray("G1 X100 Y200\r\n").repeated(7200);
    {
        Pdf417Job job(1, 1, 32, "PART.NC");
        // The repeated line is 14 bytes, 7,200 times: 100,800 bytes, enough for both cuts. Here
        // the file is 99,991 bytes, which with the 8 of "PART.NC!" makes 99,999. Such repetition
        // compresses so well that one symbol is enough.
        job.home.write("cnc/PART.NC", lines.left(99999 - 8));
        EXPECT_EQ(job.run().errors, QStringList({kNoErrorsReported}));
        EXPECT_EQ(job.decodePage(300), "PART.NC!" + lines.left(99999 - 8));
    }
    {
        Pdf417Job job(1, 1, 32, "PART.NC");
        // One byte more makes 100,000 characters, a length of six digits. The content would
        // compress just as well as before, so it is the length that is refused, not the room in
        // the symbol.
        job.home.write("cnc/PART.NC", lines.left(100000 - 8));
        const PrintJobResult r = job.run();
        EXPECT_EQ(
            r.errors,
            QStringList({"Program too Large for allocated Barcodes. (Top Face Program PART.NC)"}));
        QStringList notes;
        for (const PageOp& op : job.document.page(0).ops)
            if (const auto* t = std::get_if<TextOp>(&op)) notes << job.document.page(0).text(*t);
        // The label itself carries the message too, in place of the symbol and split into two
        // lines of text.
        EXPECT_EQ(notes, QStringList({"Program too Large", "for allocated Barcodes."}));
    }
}

TEST(Pdf417Print, SymbolsGoIntoPdfsAsLosslessOneBitImages) {
    // Ten labels, each with its own program in a set of three symbols.
    Pdf417Job job(3, 3, 32, "P0.NC");
    std::vector<QStringList> rows;
    for (int i = 0; i < 10; ++i) {
        // The sizes run from 7,000 to 7,009 bytes, so no two files are equal although each begins
        // with the same 7,000 bytes; every label therefore needs symbols of its own.
        job.home.write(QString("cnc/P%1.NC").arg(i), program(7000 + i, false));
        rows.push_back({QString("P%1.NC").arg(i), "LIST"});
    }
    auto table = std::make_shared<PartTable>();
    table->fill(rows, 2);
    job.input.table = table;
    job.input.printerDpi = 300;  // read back at 300 dpi
    EXPECT_EQ(job.run().errors, QStringList({kNoErrorsReported}));
    const QString pdf = job.home.file("labels.pdf");
    ASSERT_EQ(writePdf(job.document, pdf), "");
    const QStringList lines = QString::fromUtf8(test::runProgram("pdfimages", {"-list", pdf}))
                                  .split('\n', Qt::SkipEmptyParts);
    // page num type width height color comp bpc enc interp object ID ...
    int images = 0;
    // The first two lines of the listing are the column titles and a rule, not images.
    for (const QString& line : lines.mid(2)) {
        const QStringList f = line.simplified().split(' ');
        // Stops here on a short line, because fields 7 (bpc) and 8 (enc) are read next.
        ASSERT_GE(f.size(), 9) << line.toStdString();
        ++images;
        EXPECT_EQ(f[7], "1") << line.toStdString();  // one bit a pixel
        EXPECT_NE(f[8], "jpeg") << line.toStdString();
    }
    // Ten labels of three symbols. An image stored in pieces or shared between labels would change
    // this number.
    EXPECT_EQ(images, 30) << lines.join('\n').toStdString();
    const qint64 bytesPerSymbol = QFileInfo(pdf).size() / 30;
    // The limit is 10,000,000 / 3,000 = 3,333 bytes a symbol. The size of the whole PDF is
    // divided, so fonts and page structure count as well, and this file of 30 symbols must stay
    // below about 100 kB.
    EXPECT_LT(bytesPerSymbol, 10 * 1000 * 1000 / 3000)
        << bytesPerSymbol;  // 1,000 labels of 3 under 10 MB
    // And the PDF still scans: its first page rendered by poppler decodes to the program.
    test::runProgram("pdftoppm",
                     {"-r", "300", "-f", "1", "-l", "1", "-png", pdf, job.home.file("pdfpage")});
    QProcess p;
    // pdftoppm pads page numbers to the width of the last one. With ten pages the first is 01; a
    // different number of labels can change this name.
    p.start(QStringLiteral(VARNOOK_BINARY), {"decode", job.home.file("pdfpage-01.png")});
    p.waitForFinished(60000);
    EXPECT_EQ(p.readAllStandardOutput(), "P0.NC!" + program(7000, false));
}

TEST(Pdf417Print, BadAttributesAndImageLimits) {
    // Empty or non-numeric attributes: the label prints and the problem is in the error list.
    for (const char* attributes :
         {"Tpe=;Itm=;Lim=;SeqNum=;", "Tpe=1x1;Itm=abc;Lim=two;SeqNum=one;",
          "Tpe=111;Itm=32;Lim=;SeqNum=1;", "Tpe=111;Itm=0;Lim=1;SeqNum=;"}) {
        Pdf417Job job(1, 1, 32, "PART.NC");
        job.home.write("cnc/PART.NC", "G0 X0\r\n");
        job.home.write("cnc/EMPTY.NC", "");
        job.input.label.setObjectAttrib("PDF1", attributes);
        const PrintJobResult r = job.run();
        EXPECT_TRUE(r.produced) << attributes;
    }
    {
        Pdf417Job job(1, 1, 32, "EMPTY.NC");  // an empty program file adds nothing
        job.home.write("cnc/EMPTY.NC", "");
        // An empty file gets the same line as a missing one, in keeping with pdf417Content, which
        // returns nothing when there is no file text.
        EXPECT_TRUE(job.run().errors.contains("Gcode File for 2D Barcode Not Found: EMPTY.NC"));
    }
    {
        Pdf417Job job(1, 1, 32, "PART.NC");
        job.home.write("cnc/PART.NC", program(600, false));
        job.input.preferences.pdfScale =
            "40";  // 40 pixels a module: the image would be far too large
        const PrintJobResult r = job.run();
        EXPECT_TRUE(
            r.errors.contains("2D Bar-code Scale/Resolution too high. (Top Face Program PART.NC)"))
            << r.errors.join("|").toStdString();
    }
}

TEST(Pdf417Print, DecodeReportsAMissingSegment) {
    Pdf417Job job(2, 2, 32, "PART.NC");
    job.home.write("cnc/PART.NC", program(3000, false));
    job.run();
    // Cover the second symbol.
    QImage page = renderPageImage(job.document, 0, 300);
    QPainter painter(&page);
    // The first object ends at 100 + 5350 = 5450 of the label's 11520 units, left of the middle at
    // 5760, so whitening the right half leaves segment 1 whole. The second object starts at 5600
    // and loses nearly all of its box.
    painter.fillRect(QRect(page.width() / 2, 0, page.width() / 2, page.height()), Qt::white);
    // The painter has to finish with the image before it is saved.
    painter.end();
    const QString png = job.home.file("half.png");
    page.save(png);
    QProcess p;
    p.start(QStringLiteral(VARNOOK_BINARY), {"decode", png});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 1);
    // With segment 2 painted over, the decoder can know of a second one only from the first
    // symbol, which must therefore carry the size of the set.
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains("segment 2 of 2"));
}

/// A label with one 2D object carrying a program file, printed once.
struct ProgramJob {
    explicit ProgramJob(const QString& program, int limit = 2) {
        home.write("cnc/.keep", "");
        LabelDocument& doc = input.label;
        doc.setPageSize(11520, 2880);
        doc.addObject({"Lab",
                       kKindAttributes,
                       -1000,
                       -1000,
                       0,
                       0,
                       {},
                       {},
                       {},
                       "DataSet=Custom CSV;KFd1= 1;LabPerPage=1;PLoLabWidth=8;PLoLabHeight=2;"
                       "PLoTop=0.25;PLoLeft=0.25;PLoHeight=2.5;PLoWidth=8.5;"});
        // Lim always equals the number of objects here. The positions are fixed, so at most two
        // fit: the second runs from 5100 to 9900, while a third would end at 14900, beyond the
        // label's 11520.
        for (int i = 1; i <= limit; ++i)
            doc.addObject({QString("PDF%1").arg(i),
                           kKindPicture,
                           100 + (i - 1) * 5000,
                           100,
                           4800,
                           2600,
                           "pdf.bmp",
                           {},
                           {},
                           QString("Tpe=111;Itm=32;Lim=%1;SeqNum=%2;").arg(limit).arg(i)});
        input.labelSettings = readLabelSettings(doc);
        auto table = std::make_shared<PartTable>();
        table->fill({{program}}, 1);
        input.table = table;
        input.cncFolder = home.file("cnc");
        input.folderListMode = true;
    }
    PrintJobResult run() { return runPrintJob(input, document); }
    // The texts of the first page in the order they were drawn. A note of two lines gives two
    // entries, so tests count one of its lines to learn how many symbols were replaced.
    QStringList notes() const {
        QStringList texts;
        for (const PageOp& op : document.page(0).ops)
            if (const auto* t = std::get_if<TextOp>(&op)) texts << document.page(0).text(*t);
        return texts;
    }
    int pictures() const {
        int n = 0;
        for (const PageOp& op : document.page(0).ops) n += std::holds_alternative<PictureOp>(op);
        return n;
    }
    test::TempHome home;
    PrintJobInput input;
    PageDocument document;
};

TEST(Pdf417Print, ProgramsTooLargeAreToldFromTheirSize) {
    const QString tooLarge = "Program too Large for allocated Barcodes. (Top Face Program %1)";
    {
        // 1 GB would not fit even at deflate's best: told without reading it (a read would be
        // refused as over 16 MB and say so instead).
        ProgramJob job("GIANT.NC");
        // A sparse file has its full size without filling the disk. Deflate shrinks data by a
        // factor of about 1,000 at best, so 1 GB would still leave about 1 MB for two symbols of
        // some 1,100 bytes each.
        test::makeSparse(job.home.file("cnc/GIANT.NC"), qint64(1) << 30);
        const PrintJobResult r = job.run();
        EXPECT_EQ(r.errors, QStringList({tooLarge.arg("GIANT.NC")}));  // once for the set
        // The error line is given once, but both objects of the set show the note.
        EXPECT_EQ(job.notes().count("Program too Large"), 2);
        EXPECT_EQ(job.pictures(), 0);
    }
    // The content is the name, "!" and the file: at 99,999 characters it still has a length,
    // at 100,000 it has none.
    const QString name = "AAAA.NC";  // "AAAA.NC!" is 8 characters
    for (const int size : {99999 - 8, 100000 - 8}) {
        ProgramJob job(name, 1);
        // One repeated letter compresses to almost nothing, so only the length of the content
        // decides between the two sizes.
        job.home.write("cnc/" + name, QByteArray(size, 'A'));
        const PrintJobResult r = job.run();
        if (size + 8 <= 99999) {
            EXPECT_EQ(r.errors, QStringList({kNoErrorsReported})) << size;
            EXPECT_EQ(job.pictures(), 1);
        } else {
            EXPECT_EQ(r.errors, QStringList({tooLarge.arg(name)})) << size;
        }
    }
}

TEST(Pdf417Print, UnreadableProgramFilesAreNamedInTheErrorList) {
    {
        ProgramJob job("PIPE.NC");
        // Opening a named pipe for reading normally blocks until someone opens it for writing, and
        // nobody does here. The job must therefore see what kind of file it is before it tries to
        // read it.
        ASSERT_EQ(mkfifo(qPrintable(job.home.file("cnc/PIPE.NC")), 0600), 0);
        const PrintJobResult r = job.run();  // must not hang
        ASSERT_EQ(r.errors.size(), 1);       // once for the set of two symbols
        for (const QString& e : r.errors) {
            EXPECT_TRUE(e.contains(job.home.file("cnc/PIPE.NC"))) << qPrintable(e);
            EXPECT_TRUE(e.contains("not a regular file")) << qPrintable(e);
        }
        // As with the other faults, one error line for the set but a note at each of its two
        // symbols.
        EXPECT_EQ(job.notes().count("Program file"), 2);
    }
    {
        // One program for a set of two objects and two labels: each label prints its symbols.
        ProgramJob job("PART.NC");
        job.home.write("cnc/PART.NC", "G0 X0\r\nG1 X100\r\n");
        auto table = std::make_shared<PartTable>();
        table->fill({{"PART.NC"}, {"PART.NC"}}, 1);
        job.input.table = table;
        const PrintJobResult r = job.run();
        EXPECT_EQ(r.errors, QStringList({kNoErrorsReported}));
        // With LabPerPage=1 two labels make two pages, so the second row was not dropped for
        // naming the same program.
        EXPECT_EQ(job.document.pageCount(), 2);
    }
}

}  // namespace
}  // namespace varnook
