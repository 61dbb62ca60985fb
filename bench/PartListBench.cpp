// Loading, counting and sorting a shop-sized part list: 100,000 rows of 12 fields (about 8 MB).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "partdata/PartListLoader.h"

using namespace varnook;

namespace {

// Writes CSV files into temporary folders and times loading them, counting marked rows and
// sorting. One regular file serves the first four benchmarks, and up to four irregular ones serve
// the last. Both makers keep their paths in function statics, so a file is written on first use
// and shared for the rest of the process. The plain read with a line count is the floor to hold
// the load times against, and the two load benchmarks also report the table's memory against the
// file's size.
constexpr int kRows = 100000;

const QString& bigCsv() {
    // Declared before path, because the lambda that sets path writes into this folder. The folder
    // is removed when the statics are destroyed at exit.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("parts.csv"));
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        // The fixed seed gives the same rows in every run, so times from different runs can be
        // compared.
        QRandomGenerator random(42);
        const char* materials[] = {"White melamine", "Oak veneer", "HDF", "Birch ply 18"};
        QByteArray line;
        for (int r = 0; r < kRows; ++r) {
            line = QByteArray("Part ") + QByteArray::number(r) + ",Cabinet " +
                   QByteArray::number(r / 12) + ",PRG" +
                   QByteArray::number(random.bounded(100000)) + "," +
                   QByteArray::number(random.bounded(200, 2400)) + "," +
                   QByteArray::number(random.bounded(50, 900)) + ",19," + materials[r % 4] +
                   ",L1 W1,A,B," + QByteArray::number(r % 7) + ",Job 2026-12\r\n";
            f.write(line);
        }
        return p;
    }();
    return path;
}

QByteArray fileBytes() {
    QFile f(bigCsv());
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

/// What loading can hardly beat: reading the bytes and finding the line ends.
void BM_ReadAndSplitLines(benchmark::State& state) {
    for (auto _ : state) {
        const QByteArray bytes = fileBytes();
        int lines = 0;
        // The ++at steps past the line end just found; without it indexOf would find the same one
        // forever. A last line without '\n' would not be counted.
        for (qsizetype at = 0; (at = bytes.indexOf('\n', at)) >= 0; ++at) ++lines;
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_ReadAndSplitLines)->Unit(benchmark::kMillisecond);

void BM_LoadCustomCsv(benchmark::State& state) {
    size_t memory = 0;
    for (auto _ : state) {
        PartListResult r = loadPartList(bigCsv(), 4);
        memory = r.table.memoryBytes();
        benchmark::DoNotOptimize(r.table.rowCount());
    }
    state.counters["table_MB"] = double(memory) / 1e6;
    state.counters["file_MB"] = double(QFile(bigCsv()).size()) / 1e6;
    state.counters["memory_per_file_byte"] = double(memory) / double(QFile(bigCsv()).size());
}
BENCHMARK(BM_LoadCustomCsv)->Unit(benchmark::kMillisecond);

void BM_CountSelectedRows(benchmark::State& state) {
    PartListResult r = loadPartList(bigCsv(), 4);
    // Clears the mark on rows 0, 3, ... 99,999, which is 33,334 of the 100,000.
    for (int i = 0; i < kRows; i += 3) r.table.setMarked(i, false);
    for (auto _ : state) benchmark::DoNotOptimize(r.table.countMarked());
}
BENCHMARK(BM_CountSelectedRows)->Unit(benchmark::kMillisecond);

void BM_SortAllRows(benchmark::State& state) {
    const PartListResult loaded = loadPartList(bigCsv(), 4);
    for (auto _ : state) {
        state.PauseTiming();
        // Sorting changes the table in place, so each iteration starts from a fresh copy in file
        // order, made while the clock is stopped. Otherwise the second iteration would sort rows
        // that are already sorted.
        PartTable table = loaded.table;
        state.ResumeTiming();
        table.sortRows(0, kRows - 1, static_cast<int>(state.range(0)), false);
        benchmark::DoNotOptimize(table.rowCount());
    }
}
BENCHMARK(BM_SortAllRows)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);  // text, numbers

/// Hostile shapes: a first line of many fields above many short rows, and one long line.
const QString& shapedCsv(int shape) {
    static QTemporaryDir dir;
    static QString paths[4];
    // shape must be 0 to 3, as it indexes paths directly. An empty entry means that shape has not
    // been written yet.
    QString& path = paths[shape];
    if (!path.isEmpty()) return path;
    path = dir.filePath(QStringLiteral("shape%1.csv").arg(shape));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    if (shape == 0 || shape == 1) {
        // 0: about 200 KB whose first line has 100,001 fields (refused); 1: 10,000 fields (loads).
        const int fields = shape == 0 ? 100001 : 10000;
        QByteArray first = "1";
        for (int k = 2; k <= fields; ++k) first += ",1";
        f.write(first + "\n");
        // Adding first.size() to the limit gives about 200 KB of short rows whatever the first
        // line takes: 19,999 bytes for shape 1, 200,001 for shape 0.
        for (int r = 0; f.size() < 200 * 1024 + first.size(); ++r)
            f.write("row" + QByteArray::number(r) + ",x\n");
    } else if (shape == 2) {
        // One line of 50 MB: twelve long fields.
        QByteArray field(50'000'000 / 12, 'w');
        // Each field is 4,166,666 bytes, so with 11 commas and the line end the file has
        // 50,000,004.
        for (int k = 0; k < 12; ++k) f.write((k ? "," : "") + field);
        f.write("\n");
    } else {
        // 3: 2 MB of the shortest records there are ("a,b" + a letter) under a 10,000-field line.
        QByteArray first = "1";
        for (int k = 2; k <= 10000; ++k) first += ",1";
        // The first line takes 20,000 bytes, which leaves room for 396,000 five-byte rows. A table
        // that gave each row the first line's width would need 3.96 billion cells.
        f.write(first + "\n");
        while (f.size() < 2'000'000) f.write("a,b,\n");
    }
    return path;
}

void BM_LoadShapedCsv(benchmark::State& state) {
    const int shape = static_cast<int>(state.range(0));
    size_t memory = 0;
    bool refused = false;
    // Asking for the size here also writes the file, which keeps that work out of the timed loop.
    const double fileBytes = double(QFile(shapedCsv(shape)).size());
    for (auto _ : state) {
        PartListResult r = loadPartList(shapedCsv(shape), 4);
        memory = r.table.memoryBytes();
        refused = !r.error.isEmpty();
        benchmark::DoNotOptimize(r.table.columnWidths());
    }
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["table_MB"] = double(memory) / 1e6;
    state.counters["memory_per_file_byte"] = double(memory) / fileBytes;
    state.counters["refused"] = refused;
}
// 0: 100,001-field first line; 1: 10,000-field first line; 2: one 50 MB line; 3: tiny rows.
BENCHMARK(BM_LoadShapedCsv)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt gets argc and argv first, then the benchmark library takes its own flags out of the same
    // array.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
