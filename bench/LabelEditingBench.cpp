// Dragging a selection: one mouse move shifts 50 selected objects of a 200-object label. The
// designer redraws from the document after each move, so the move itself must stay far below a
// frame (the target is 2 ms for the whole move event).
#include <benchmark/benchmark.h>

#include "labeldoc/LabelEditing.h"

using namespace varnook;

namespace {

LabelDocument label(int objects, int selected) {
    LabelDocument doc;
    doc.setPageSize(5760, 1440);
    for (int i = 1; i <= objects; ++i) {
        LabelObject o;
        o.name = QStringLiteral("TXT%1").arg(i);
        o.kind = kKindText;
        o.x = (i * 97) % 5000;
        o.y = (i * 31) % 1200;
        o.width = 600;
        o.height = 250;
        o.data = QStringLiteral("Text %1").arg(i);
        o.attributes =
            QStringLiteral("FontName=15;ObjectFontName=\"Arial\";FontSize=8;FontBold=0;;Text=") +
            o.data;
        doc.addObject(o);
    }
    for (int i = 1; i <= selected; ++i) doc.selectObject(QStringLiteral("TXT%1").arg(i * 4));
    return doc;
}

void BM_MoveFiftyOfTwoHundred(benchmark::State& state) {
    LabelDocument doc = label(200, 50);
    int step = 1;
    for (auto _ : state) {
        moveSelection(doc, step, -step);
        step = -step;
        benchmark::DoNotOptimize(doc.objects().data());
    }
}
BENCHMARK(BM_MoveFiftyOfTwoHundred)->Unit(benchmark::kMicrosecond);

void BM_SnapFiftyOfTwoHundred(benchmark::State& state) {
    LabelDocument doc = label(200, 50);
    for (auto _ : state) {
        moveSelection(doc, 37, 11);
        snapToGrid(doc, 20, 20);
    }
}
BENCHMARK(BM_SnapFiftyOfTwoHundred)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
