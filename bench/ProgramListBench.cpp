// Building a CNC program list: scanning a folder of 5,000 program files (goal: 0.5 s warm) and
// reading an index file of 10,000 records (goal: 50 ms).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "partdata/ProgramIndex.h"
#include "partdata/ProgramScan.h"

using namespace varnook;

namespace {

// Makes a folder of program files and a binary index file, then times scanning the one and reading
// the other. Each input is written once, on first use, into a temporary folder held by a function
// static, and both benchmarks fetch theirs before the timed loop. The row count of the last pass
// is reported as a counter, which shows how much of the input was recognised.
constexpr int kFiles = 5000;
constexpr int kRecords = 10000;

/// 5,000 files as a shop's program folder holds them: TCN programs of a few KB with many
/// blocks, G-code programs, and a few files that are neither.
const QString& programFolder() {
    static QTemporaryDir dir;
    static const QString folder = [] {
        QByteArray blocks;
        // These 60 blocks, under 5 KB in all, are built once and put into both kinds of program,
        // so those files differ only in their opening lines.
        for (int i = 0; i < 60; ++i)
            blocks += "W#81{ ::WTp WS=1 #8015=0 #1=" + QByteArray::number(32 + i * 9) +
                      " #2=37 #3=-12 #1002=5 #201=1 #203=1 #205=1 }W\r\n";
        for (int i = 0; i < kFiles; ++i) {
            QFile f(dir.filePath(QStringLiteral("P%1.CNC").arg(i, 5, 10, QLatin1Char('0'))));
            f.open(QIODevice::WriteOnly);
            // Tested before the G-code case, though no number meets both. Of 5,000 files, 100 are
            // notes, 1,000 are G-code and 3,900 are TCN.
            if (i % 50 == 49) {
                f.write("just some notes\r\n");
            } else if (i % 5 == 0) {
                f.write("G71 X" + QByteArray::number(300 + i % 900) + " Y560 Z18\r\n(GCODE PART " +
                        QByteArray::number(i) + ")\r\nG0 X0 Y0\r\n" + blocks);
            } else {
                f.write("TPA\\ALBATROS\\EDICAD\\02.00:1611:r0w0h0s1\r\n::UNm DL=" +
                        QByteArray::number(300 + i % 900) +
                        " DH=560 DS=18\r\n'tcn version=2.8.21\r\n$=SIDE PANEL " +
                        QByteArray::number(i) + "\r\nSIDE#1{\r\n" + blocks + "}SIDE\r\n");
            }
        }
        return dir.path() + QLatin1Char('/');
    }();
    return folder;
}

const QString& indexFile() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("Indice.prg"));
        // Starting from spaces leaves every byte that is not set below blank, including the rest
        // of each text field.
        QByteArray bytes(kRecords * kProgramIndexRecord, ' ');
        for (int r = 0; r < kRecords; ++r) {
            char* record = bytes.data() + r * kProgramIndexRecord;
            const QByteArray name = "PRG" + QByteArray::number(r);
            memcpy(record, name.constData(), static_cast<size_t>(name.size()));
            // The lengths leave out the closing zero of the literals. The last value written ends
            // at byte 66, so a record must be at least that long.
            memcpy(record + 13, "CABINET SIDE LEFT", 17);
            memcpy(record + 38, "12/01/26", 8);
            record[53] = 'M';
            // Fixes the byte order whatever the host uses, and needs no alignment at offset 54.
            // Values run from 300.5 to 1299.5 and repeat every 1,000 records.
            qToLittleEndian<float>(300.5f + r % 1000, record + 54);
            qToLittleEndian<float>(560, record + 58);
            qToLittleEndian<float>(18, record + 62);
        }
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return p;
    }();
    return path;
}

void BM_ScanFolder5000(benchmark::State& state) {
    const QString& folder = programFolder();
    (void)scanProgramFolder(folder);  // warm: the files are in the page cache
    size_t rows = 0;
    for (auto _ : state) {
        const ProgramScanResult scan = scanProgramFolder(folder);
        rows = scan.rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["programs"] = static_cast<double>(rows);
    // The rate counts every file in the folder, also the 100 that hold only notes.
    state.counters["files/s"] = benchmark::Counter(static_cast<double>(kFiles) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScanFolder5000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadIndex10000(benchmark::State& state) {
    const QString& path = indexFile();
    size_t rows = 0;
    for (auto _ : state) {
        const ProgramIndexResult index = readProgramIndex(path);
        rows = index.rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["records"] = static_cast<double>(rows);
}
BENCHMARK(BM_ReadIndex10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// This main creates no QCoreApplication, so a benchmark added here must not depend on one.
BENCHMARK_MAIN();
