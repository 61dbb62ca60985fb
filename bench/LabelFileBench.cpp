// Label files at the edge of what is loaded: 20,000 objects, and one object whose attribute text
// is 10 MB. Each is loaded from its JSON text and one label of it is printed; both should take
// time in proportion to the file's size.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "labeldoc/AttributeText.h"
#include "labeldoc/LabelFile.h"
#include "labeldoc/LabelSettings.h"
#include "printing/PrintJob.h"
#include "surface/PageDocument.h"

using namespace varnook;

namespace {

const char* kLab =
    "DataSet=Custom CSV;KFd1= "
    "1;LabPerPage=1;PLoLabWidth=4;PLoLabHeight=1;PLoHeight=11;PLoWidth=8.5;";
const char* kStyle = "FontName=15;ObjectFontName=\"Arial\";FontSize=8;FontBold=0;";

/// A label with the Lab object and objects - 1 text and data objects.
QByteArray manyObjects(int objects) {
    LabelDocument doc;
    doc.setPageSize(5760, 1440);
    doc.addObject({"Lab", kKindAttributes, -1000, -1000, 0, 0, {}, {}, {}, kLab});
    for (int i = 1; i < objects; ++i) {
        const bool data = i % 2 == 0;
        const QString name = (data ? QStringLiteral("DAT%1") : QStringLiteral("TXT%1")).arg(i);
        doc.addObject({name,
                       kKindText,
                       i % 5000,
                       (i / 5000) * 300,
                       600,
                       250,
                       "t",
                       {},
                       {},
                       QString(kStyle) + (data ? "FldNumb= 1;" : "") + "Text=t"});
    }
    return labelFileBytes(doc);
}

/// A label whose text object carries a 10 MB attribute text (and the Lab object 10 MB of fields).
QByteArray hugeAttributes() {
    QString items;
    QString fields;
    for (int i = 1; items.size() < 10'000'000; ++i) {
        items += QStringLiteral("Key%1=value %1;").arg(i);
        if (fields.size() < 10'000'000) fields += QStringLiteral("Fld%1=Field %1;").arg(i);
    }
    LabelDocument doc;
    doc.setPageSize(5760, 1440);
    doc.addObject({"Lab", kKindAttributes, -1000, -1000, 0, 0, {}, {}, {}, kLab + fields});
    doc.addObject(
        {"TXT1", kKindText, 100, 100, 2000, 250, "t", {}, {}, QString(kStyle) + items + "Text=t"});
    doc.addObject(
        {"DAT1", kKindText, 100, 400, 2000, 250, "t", {}, {}, items + kStyle + "FldNumb= 1;"});
    return labelFileBytes(doc);
}

void loadAndPrint(benchmark::State& state, const QByteArray& json) {
    auto table = std::make_shared<PartTable>();
    table->fill({{"Part 1"}}, 1);
    for (auto _ : state) {
        LabelFileResult file = parseLabelFile(json, "bench.lbl");
        if (!file.ok()) {
            state.SkipWithError(qPrintable(file.error));
            return;
        }
        PrintJobInput in;
        in.label = std::move(file.document);
        in.labelSettings = readLabelSettings(in.label);
        const LabelObject* lab = in.label.object("Lab");
        benchmark::DoNotOptimize(attributeIndex(lab->attributes).size());  // the field names
        in.table = table;
        PageDocument document;
        document.setPreview(true);
        const PrintJobResult r = runPrintJob(in, document);
        benchmark::DoNotOptimize(r.labels);
    }
    state.SetBytesProcessed(state.iterations() * json.size());
}

void BM_Load20000Objects(benchmark::State& state) {
    loadAndPrint(state, manyObjects(kLabelObjectLimit));
}
BENCHMARK(BM_Load20000Objects)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Load5000Objects(benchmark::State& state) {
    loadAndPrint(state, manyObjects(5000));
}
BENCHMARK(BM_Load5000Objects)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Load10MBAttributes(benchmark::State& state) {
    loadAndPrint(state, hugeAttributes());
}
BENCHMARK(BM_Load10MBAttributes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
