// The G-code reader: one 50,000-line program drawn onto a page document (goal: 100 ms or less).
#include <benchmark/benchmark.h>

#include <QByteArray>

#include "cnc/GcodeReader.h"
#include "surface/PageDocument.h"

namespace varnook {
namespace {

/// A panel of 2400 x 1200 mm: contours of lines with rounded corners and arcs, holes on the top
/// face and the edges, rows; a quarter of the lines are arcs.
QByteArray program(int lines) {
    QByteArray text = "G71 X2400 Y1200 Z18\r\nG54\r\n";
    int n = 2;
    for (int i = 0; n < lines; ++i) {
        const int x = 100 + (i * 37) % 2000, y = 100 + (i * 53) % 900;
        const QByteArray step[] = {
            "G0 X" + QByteArray::number(x) + " Y" + QByteArray::number(y),
            "G1 X" + QByteArray::number(x + 200) + " Y" + QByteArray::number(y) + " U10",
            "G1 X" + QByteArray::number(x + 200) + " Y" + QByteArray::number(y + 100),
            "G2 X" + QByteArray::number(x + 100) + " Y" + QByteArray::number(y + 200) + " U100",
            "G3 X" + QByteArray::number(x) + " Y" + QByteArray::number(y + 100) + " I-100 J0",
            "G81 X" + QByteArray::number(x + 50) + " Y" + QByteArray::number(y + 50) + " P5 R54=8",
            "G81 X" + QByteArray::number(x) + " Y20 P1 R54=8",
            "G1 X" + QByteArray::number(x + 10) + " Y" + QByteArray::number(y + 10) + " (back)",
        };
        for (const QByteArray& line : step) {
            text += line + "\r\n";
            if (++n >= lines) break;
        }
    }
    return text;
}

void BM_Gcode50000Lines(benchmark::State& state) {
    const QByteArray text = program(50000);
    size_t ops = 0;
    for (auto _ : state) {
        PageDocument doc;
        doc.startDoc();
        DrawingContext dc(doc);
        dc.beginDrawing(1000, 1000, 4800, 2400, false);
        GcodeProgram p;
        p.name = QStringLiteral("BENCH");
        QStringList errors;
        readGcodeProgram(dc, p, text, errors);
        ops = doc.page(0).ops.size();
        benchmark::DoNotOptimize(ops);
    }
    state.counters["ops"] = static_cast<double>(ops);
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_Gcode50000Lines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnook

BENCHMARK_MAIN();
