// Dragging in the label window: one mouse move event on ViewPro1's viewport while 50 of a
// 200-object label's objects are selected, handled and painted (the repaint of the changed area
// is forced, so the figure is the whole cost of a step, not just the bookkeeping). The target is
// 2 ms a move event.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "ui/LabelView.h"

using namespace varnook;

namespace {

LabelDocument label(int objects, int selected) {
    LabelDocument doc;
    doc.setPageSize(5760, 1440);
    for (int i = 1; i <= objects; ++i) {
        LabelObject o;
        const int kind = i % 4;
        o.name = kind == 0 ? QStringLiteral("GEORECTANGLE%1").arg(i) : QStringLiteral("TXT%1").arg(i);
        o.kind = kind == 0 ? kKindRectangle : kKindText;
        o.x = (i * 97) % 5000;
        o.y = (i * 31) % 1200;
        o.width = 600;
        o.height = 250;
        if (o.kind == kKindText) {
            o.data = QStringLiteral("Text %1").arg(i);
            o.attributes = QStringLiteral("FontName=15;ObjectFontName=\"Arial\";FontSize=8;FontBold=0;;Text=") + o.data;
        }
        doc.addObject(o);
    }
    for (int i = 1; i <= selected; ++i) doc.selectObject(doc.objects()[i * 4 - 1].name);
    return doc;
}

/// state.range(0): 1 paints the changed area after every event, 0 leaves painting to Qt.
void BM_MoveEventFiftyOfTwoHundred(benchmark::State& state) {
    const bool paint = state.range(0) != 0;
    LabelDocument doc = label(200, 50);
    LabelView view;
    view.resize(1000, 400);
    view.setEditableDocument(&doc);
    view.setZoom(60);
    view.setGridShown(true);
    view.setGrid(20, 20);
    view.show();
    QApplication::processEvents();
    QWidget* viewport = view.viewport();
    const LabelObject* grabbed = doc.object(doc.selection().first());
    const QPoint start = view.viewportPointOf(QPoint(grabbed->x + 100, grabbed->y + 100));
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    int step = 0;
    for (auto _ : state) {
        // Back and forth over 20 pixels, one pixel a step.
        const int dx = (step / 20) % 2 == 0 ? step % 20 + 3 : 23 - step % 20;
        ++step;
        const QPoint at = start + QPoint(dx, 0);
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
        if (paint) viewport->repaint();
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, start);
}
BENCHMARK(BM_MoveEventFiftyOfTwoHundred)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
