// The label window with a part list's row shown: a whole repaint of a 200-object label (texts,
// data fields, rectangles, linear barcodes), the step to the next row (every object drawn again
// by printing's routines, then painted), and one mouse move event on ViewPro1's viewport while 50
// of the objects are selected, handled and painted (the repaint of the changed area is forced,
// so the figure is the whole cost of a step, not just the bookkeeping). The targets are 8 ms a
// repaint and 2 ms a move event.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <memory>

#include "printing/PrintJob.h"
#include "ui/LabelView.h"

using namespace varnook;

namespace {

/// 200 objects: a quarter rectangles, a quarter data fields, a few linear barcodes of the
/// program, the rest texts.
LabelDocument label(int objects, int selected) {
    LabelDocument doc;
    doc.setPageSize(5760, 1440);
    doc.setObjectAttrib(QStringLiteral("Lab"),
                        QStringLiteral("DataSet=Custom CSV;KFd1= 3;KFd2= 4;KFd3= 5;KFd4= 6"));
    for (int i = 1; i <= objects; ++i) {
        LabelObject o;
        const int kind = i % 4;
        o.x = (i * 97) % 5000;
        o.y = (i * 31) % 1200;
        o.width = 600;
        o.height = 250;
        if (kind == 0) {
            o.name = QStringLiteral("GEORECTANGLE%1").arg(i);
            o.kind = kKindRectangle;
        } else if (i % 40 == 1) {
            o.name = QStringLiteral("BAR%1").arg(i);
            o.kind = kKindPicture;
            o.attributes = QStringLiteral("Tpe=11109;Itm=000;Lim=01;Cap=0");
        } else if (kind == 1) {
            o.name = QStringLiteral("DAT%1").arg(i);
            o.kind = kKindText;
            o.data = QStringLiteral("Part");
            o.attributes = QStringLiteral(
                               "FontName=15;ObjectFontName=\"Arial\";FontSize=8;FontBold=0;FldNumb="
                               " %1;Text=Part")
                               .arg(1 + i % 8);
        } else {
            o.name = QStringLiteral("TXT%1").arg(i);
            o.kind = kKindText;
            o.data = QStringLiteral("Text %1").arg(i);
            o.attributes =
                QStringLiteral(
                    "FontName=15;ObjectFontName=\"Arial\";FontSize=8;FontBold=0;;Text=") +
                o.data;
        }
        doc.addObject(o);
    }
    for (int i = 1; i <= selected; ++i) doc.selectObject(doc.objects()[i * 4 - 1].name);
    return doc;
}

std::shared_ptr<const PrintJobInput> kitchenList(int rows) {
    auto in = std::make_shared<PrintJobInput>();
    std::vector<QStringList> records;
    for (int r = 0; r < rows; ++r)
        records.push_back({QStringLiteral("Door %1").arg(r), QStringLiteral("Base B600"),
                           QStringLiteral("B6%1DL").arg(r), QStringLiteral("715"),
                           QStringLiteral("596"), QStringLiteral("19"),
                           QStringLiteral("White melamine"), QStringLiteral("L1 W1")});
    PartTable table;
    table.fill(records, 8);
    in->table = std::make_shared<const PartTable>(std::move(table));
    return in;
}

struct Window {
    LabelDocument doc;
    LabelView view;
    explicit Window(int selected, bool live) : doc(label(200, selected)) {
        view.resize(1000, 400);
        view.setEditableDocument(&doc);
        if (live) view.setPartData(kitchenList(100));
        view.setZoom(60);
        view.setGridShown(true);
        view.setGrid(20, 20);
        view.show();
        QApplication::processEvents();
        view.viewport()->repaint();  // the items' pixmaps are made
    }
};

/// state.range(0): 1 with a part list's row shown, 0 with the field names.
void BM_RepaintTwoHundred(benchmark::State& state) {
    Window w(0, state.range(0) != 0);
    for (auto _ : state) w.view.viewport()->repaint();
}
BENCHMARK(BM_RepaintTwoHundred)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

/// The next row shown: every object drawn again for it, and painted.
void BM_NextRowTwoHundred(benchmark::State& state) {
    Window w(0, true);
    int row = 0;
    for (auto _ : state) {
        row = (row + 1) % 100;
        w.view.setRecordRow(row);
        w.view.viewport()->repaint();
    }
}
BENCHMARK(BM_NextRowTwoHundred)->Unit(benchmark::kMicrosecond);

/// state.range(0): 1 paints the changed area after every event, 0 leaves painting to Qt.
void BM_MoveEventFiftyOfTwoHundred(benchmark::State& state) {
    const bool paint = state.range(0) != 0;
    Window w(50, true);
    QWidget* viewport = w.view.viewport();
    const LabelObject* grabbed = w.doc.object(w.doc.selection().first());
    const QPoint start = w.view.viewportPointOf(QPoint(grabbed->x + 100, grabbed->y + 100));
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
