// Golden drawings: a G-code program in tests/data/gcode and the page operations it draws beside
// it. VARNOOK_UPDATE_GOLDEN=1 rewrites the expected files; review the diff by hand before
// committing.
#include <gtest/gtest.h>

#include <QFile>

#include "TestSupport.h"
#include "cnc/GcodeReader.h"
#include "surface/OpsWriter.h"
#include "surface/PageDocument.h"

namespace varnook {
namespace {

QString dataFile(const QString& name) {
    return QStringLiteral(VARNOOK_TEST_DATA "/gcode/") + name;
}

/// The program drawn into a box of 1200 x 600 twips at (1000, 2000), the part banded on its
/// bottom and left edges; a 600 x 300 panel has scale 2, so program (x, y) is page
/// (1000 + 2x, 2600 - 2y). Spindles 1 to 3 lie 32 mm apart along x.
QString drawn(const QString& program, bool mirror, QStringList* errors) {
    QFile file(dataFile(program));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << program.toStdString();
    PageDocument doc;
    doc.startDoc();
    DrawingContext dc(doc);
    dc.edgeBandFlags = QStringLiteral("11");
    dc.beginDrawing(1000, 2000, 1200, 600, mirror);
    SpindleTable spindles;
    spindles.spindles[1] = {32, 0};
    spindles.spindles[2] = {64, 0};
    GcodeProgram p;
    p.name = program;
    p.mirror = mirror;
    p.spindles = &spindles;
    readGcodeProgram(dc, p, file.readAll(), *errors);
    return pageOpsText(doc.page(0), 1);
}

void compare(const QString& program, bool mirror, const QString& expectedFile) {
    QStringList errors;
    const QString ops = drawn(program, mirror, &errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    test::expectGolden(ops, dataFile(expectedFile));
}

TEST(GcodeGolden, Panel) {
    compare(QStringLiteral("panel.nc"), false, QStringLiteral("panel.ops"));
}

TEST(GcodeGolden, PanelMirrored) {
    compare(QStringLiteral("panel.nc"), true, QStringLiteral("panel-mirrored.ops"));
}

}  // namespace
}  // namespace varnook
