#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>

#include "TestSupport.h"
#include "barcode/Pdf417.h"
#include "base/FileRead.h"
#include "labeldoc/LabelFile.h"
#include "labeldoc/LabelSettings.h"
#include "printing/LabelObjects.h"
#include "printing/PrintJob.h"
#include "printing/ProgramFiles.h"
#include "surface/PageDocument.h"

namespace varnook {
namespace {

/// A file of that size made of nothing (sparse): instant to make at any size.
void makeSparse(const QString& path, qint64 size) {
    QFile f(path);
    // ASSERT_TRUE leaves only this helper, so after a failure the calling test goes on without the
    // file it asked for.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(size));
}

TEST(ProgramFileCache, ReadsEachFileOnceAndLooksBeforeReading) {
    test::TempHome home;
    home.write("cnc/PART.NC", "G0 X0\r\n");
    ProgramFileCache programs(home.file("cnc"), true);
    const ProgramFile& part = programs.find("PART.NC");
    ASSERT_TRUE(part.found());
    // "G0 X0" is five characters and CR LF two more, so the size is 7 before anything has been
    // read.
    EXPECT_EQ(part.size, 7);
    home.write("cnc/PART.NC", "G0 X1 changed\r\n");  // looked up, not read yet: the read sees this
    EXPECT_EQ(programs.bytes("PART.NC"), "G0 X1 changed\r\n");
    home.write("cnc/PART.NC", "G0 X2\r\n");  // read once: the label keeps what it read
    EXPECT_EQ(programs.bytes("PART.NC"), "G0 X1 changed\r\n");
    // The disk now says X2, so the old text can only come from the bytes already held; the
    // lower-case name must not start a second read.
    EXPECT_EQ(programs.bytes("part.nc"), "G0 X1 changed\r\n");  // another name, the same file
    EXPECT_FALSE(programs.find("MISSING.NC").found());
    EXPECT_TRUE(programs.bytes("MISSING.NC").isEmpty());
    // A name that leads out of the program folder is refused, which is a different answer from not
    // found.
    EXPECT_TRUE(programs.find("../x").refused);
    EXPECT_TRUE(programs.find("../x").refused);  // also the second time
    EXPECT_FALSE(programs.find("").found());
    ProgramFileCache next(home.file("cnc"), true);  // the next label reads it again
    EXPECT_EQ(next.bytes("PART.NC"), "G0 X2\r\n");
}

TEST(ProgramFileCache, SpecialAndHugeFilesAreRefusedByName) {
    test::TempHome home;
    home.write("cnc/.keep", "");
    ASSERT_EQ(mkfifo(qPrintable(home.file("cnc/PIPE.NC")), 0600), 0);
    makeSparse(home.file("cnc/HUGE.NC"), kProgramFileLimit + 1);
    ProgramFileCache programs(home.file("cnc"), true);
    struct Case {
        const char* name;
        const char* says;
    } cases[] = {{"PIPE.NC", "not a regular file"},
                 {"pipe.nc", "not a regular file"},
                 {"HUGE.NC", "too large"}};
    for (const Case& c : cases) {
        EXPECT_TRUE(programs.bytes(c.name).isEmpty()) << c.name;  // no hang, nothing read
        const ProgramFile& f = programs.find(c.name);
        EXPECT_TRUE(f.found());
        EXPECT_TRUE(f.error.contains(f.path)) << qPrintable(f.error);
        EXPECT_TRUE(f.error.contains(QLatin1String(c.says))) << qPrintable(f.error);
    }
    EXPECT_TRUE(readProgramFile(home.file("cnc"), "PIPE.NC", true).isEmpty());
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
        makeSparse(job.home.file("cnc/GIANT.NC"), qint64(1) << 30);
        const PrintJobResult r = job.run();
        EXPECT_EQ(r.errors, QStringList({tooLarge.arg("GIANT.NC")}));  // once for the set
        EXPECT_EQ(job.notes().count("Program too Large"), 2);
        EXPECT_EQ(job.pictures(), 0);
    }
    // The content is the name, "!" and the file: at 99,999 characters it still has a length,
    // at 100,000 it has none.
    const QString name = "AAAA.NC";  // "AAAA.NC!" is 8 characters
    for (const int size : {99999 - 8, 100000 - 8}) {
        ProgramJob job(name, 1);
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
        ASSERT_EQ(mkfifo(qPrintable(job.home.file("cnc/PIPE.NC")), 0600), 0);
        const PrintJobResult r = job.run();  // must not hang
        ASSERT_EQ(r.errors.size(), 1);       // once for the set of two symbols
        for (const QString& e : r.errors) {
            EXPECT_TRUE(e.contains(job.home.file("cnc/PIPE.NC"))) << qPrintable(e);
            EXPECT_TRUE(e.contains("not a regular file")) << qPrintable(e);
        }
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
        EXPECT_EQ(job.document.pageCount(), 2);
    }
}

}  // namespace
}  // namespace varnook
