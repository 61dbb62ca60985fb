// 2D sets encoded ahead of the job on other threads print exactly what the job's own thread
// encodes, symbol for symbol, with the same error lines.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <set>

#include "BenchLabel.h"
#include "ExactOps.h"
#include "TestSupport.h"
#include "labeldoc/LabelSettings.h"
#include "printing/PrintJob.h"
#include "surface/PageDocument.h"

namespace varnook {
namespace {

/// A program of random coordinates: its compressed payload takes `symbols` symbols at 40 %.
QByteArray program(int seed, int bytes) {
    QRandomGenerator random(static_cast<quint32>(seed));
    QByteArray text;
    for (int line = 0; text.size() < bytes; ++line)
        text += "N" + QByteArray::number(line) + " G1 X" +
                QByteArray::number(random.bounded(200000) / 100.0) + " Y" +
                QByteArray::number(random.bounded(80000) / 100.0) + "\r\n";
    return text.left(bytes);
}

/// Labels of three program symbols (top face) and one of the part's own text, over rows that
/// name the given programs.
PrintJobInput pdf417Job(const QString& cncFolder, const QStringList& programs) {
    PrintJobInput in;
    LabelDocument& doc = in.label;
    doc = pdf417Label();
    doc.addObject(
        {"PDF4", kKindPicture, 8000, 100, 2500, 1200, "", {}, {}, "Tpe=101;Itm=1;Lim=1;"});
    in.labelSettings = readLabelSettings(doc);
    auto table = std::make_shared<PartTable>();
    std::vector<QStringList> rows;
    for (const QString& p : programs) rows.push_back({p});
    table->fill(rows, 1);
    in.table = table;
    in.cncFolder = cncFolder;
    in.folderListMode = true;
    in.preferences.ecl = "40";
    in.printerDpi = 600;
    in.now = QDateTime(QDate(2026, 3, 14), QTime(9, 41, 7));
    return in;
}

TEST(Pdf417Ahead, SetsEncodedAheadPrintAsTheJobsOwn) {
    test::TempHome cnc;
    for (int i = 0; i < 40; ++i) cnc.write(QString("PRG%1").arg(i), program(i, 4096));
    cnc.write("SMALL", program(99, 300));  // one symbol of three
    cnc.write("HUGE", program(7, 60000));  // too large for three symbols
    QStringList distinct, repeated, again, mixed;
    for (int i = 0; i < 40; ++i) distinct << QString("PRG%1").arg(i);
    for (int i = 0; i < 40; ++i) repeated << QString("PRG%1").arg(i / 5);  // equal parts in runs
    for (int i = 0; i < 40; ++i)
        again << QString("PRG%1").arg(i % 4);  // met again every fourth label
    mixed << "PRG1"
          << "MISSING"
          << "SMALL"
          << "PRG1"
          << "HUGE"
          << "../outside"
          << "PRG2"
          << "PRG2"
          << ""
          << "PRG3";
    const struct {
        const char* name;
        QStringList programs;
        int images;  ///< distinct symbol images ahead, 0: not checked
    } cases[] = {{"a program of its own each", distinct, 0},
                 {"runs of equal parts", repeated, 0},
                 {"parts met again", again, 4 * 3},  // each part's three symbols encoded once
                 {"faults among them", mixed, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrintJobInput in = pdf417Job(cnc.path(), c.programs);
        in.drawingsAhead = false;
        PageDocument alone;
        const PrintJobResult a = runPrintJob(in, alone);
        in.drawingsAhead = true;
        PageDocument ahead;
        const PrintJobResult b = runPrintJob(in, ahead);
        EXPECT_EQ(a.labelsEncodedAhead, 0);
        EXPECT_EQ(b.labelsEncodedAhead, c.programs.size());
        EXPECT_EQ(b.errors, a.errors);
        if (c.programs == mixed) {
            EXPECT_GE(a.errors.size(), 3) << a.errors.join('\n').toStdString();
        }
        const QStringList opsAlone = test::exactOps(alone), opsAhead = test::exactOps(ahead);
        ASSERT_EQ(opsAhead.size(), opsAlone.size());
        for (qsizetype i = 0; i < opsAlone.size(); ++i)
            ASSERT_EQ(opsAhead[i], opsAlone[i]) << "operation " << i;
        int symbols = 0;
        for (int p = 0; p < ahead.pageCount(); ++p)
            for (const PageOp& op : ahead.page(p).ops)
                symbols += std::holds_alternative<PictureOp>(op);
        EXPECT_GT(symbols, c.programs.size());
        if (c.images > 0) {
            std::set<qint64> images;
            for (int p = 0; p < ahead.pageCount(); ++p)
                for (const PageOp& op : ahead.page(p).ops)
                    if (const auto* picture = std::get_if<PictureOp>(&op))
                        images.insert(ahead.page(p).picture(*picture)->cacheKey());
            EXPECT_EQ(static_cast<int>(images.size()), c.images);
        }
    }
}

TEST(Pdf417Ahead, AnAbortedJobStopsTheEncoders) {
    test::TempHome cnc;
    QStringList programs;
    for (int i = 0; i < 400; ++i) {
        cnc.write(QString("PRG%1").arg(i), program(i, 4096));
        programs << QString("PRG%1").arg(i);
    }
    std::atomic<int> abort{0};
    PrintJobProgress progress;
    progress.label = [&](int label, int, const QString&) {
        if (label == 6) abort = -1;
    };
    PageDocument doc;
    const PrintJobResult r = runPrintJob(pdf417Job(cnc.path(), programs), doc, &abort, progress);
    EXPECT_TRUE(r.aborted);
    EXPECT_LE(r.labelsEncodedAhead, 8);
}

}  // namespace
}  // namespace varnook
