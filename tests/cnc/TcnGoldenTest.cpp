// Golden drawings: a TCN program in tests/data/tcn and the page operations it draws beside it.
// VARNOOK_UPDATE_GOLDEN=1 rewrites the expected files; review the diff by hand before committing.
#include <gtest/gtest.h>

#include <QFile>

#include "TestSupport.h"
#include "base/TextCodec.h"
#include "cnc/TcnReader.h"
#include "surface/OpsWriter.h"
#include "surface/PageDocument.h"

namespace varnook {
namespace {

QString dataFile(const QString& name) {
    return QStringLiteral(VARNOOK_TEST_DATA "/tcn/") + name;
}

/// The program drawn as a part of 500 x 250 banded on every edge into a box of 1000 x 500 twips
/// at (1000, 2000): scale 2.
QString drawn(const QString& program, bool mirror, QStringList* errors) {
    QFile file(dataFile(program));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << program.toStdString();
    PageDocument doc;
    doc.startDoc();
    DrawingContext dc(doc);
    dc.edgeBandFlags = QStringLiteral("1111");
    dc.beginDrawing(1000, 2000, 1000, 500, mirror);
    dc.setUpDrawingBox(500, 250, mirror);
    drawTcnProgram(dc, decodeText(file.readAll()), program, errors);
    return pageOpsText(doc.page(0), 1);
}

void compare(const QString& program, bool mirror, const QString& expectedFile) {
    QStringList errors;
    const QString ops = drawn(program, mirror, &errors);
    EXPECT_TRUE(errors.isEmpty());
    test::expectGolden(ops, dataFile(expectedFile));
}

TEST(TcnGolden, Panel) {
    compare(QStringLiteral("panel.tcn"), false, QStringLiteral("panel.ops"));
}

TEST(TcnGolden, PanelMirrored) {
    compare(QStringLiteral("panel.tcn"), true, QStringLiteral("panel-mirrored.ops"));
}

}  // namespace
}  // namespace varnook
