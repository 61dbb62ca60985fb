// Fields of hostile length: fitting a megabyte field into a data field object, the numeric value
// of a length field of a million terms, and expressions nested two hundred groups deep.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QRandomGenerator>

#include "cnc/ExpressionEvaluator.h"
#include "printing/LabelObjects.h"
#include "printing/PrintRecords.h"

using namespace varnook;

namespace {

/// Words of random letters, about length characters.
QString words(qsizetype length) {
    QRandomGenerator random(15);
    QString text;
    text.reserve(length + 16);
    while (text.size() < length) {
        const int n = random.bounded(2, 12);
        for (int i = 0; i < n; ++i) text += QChar('a' + random.bounded(26));
        text += QLatin1Char(' ');
    }
    return text;
}

void BM_FitField(benchmark::State& state) {
    const QString text = words(state.range(0));
    for (auto _ : state) {
        // A 2-inch box in Arial 10.
        const QString fitted = fitFieldText(text, QStringLiteral("Arial"), 10, false, 2880);
        benchmark::DoNotOptimize(fitted.size());
    }
    state.counters["field_chars"] = double(text.size());
}
BENCHMARK(BM_FitField)->Arg(2000)->Arg(20000)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

/// A length field of terms separated by spaces: "1 1 1 ..." (spaces become "+").
void BM_NumericFieldTerms(benchmark::State& state) {
    QString text;
    for (int i = 0; i < state.range(0); ++i) text += i ? QStringLiteral(" 1") : QStringLiteral("1");
    float value = 0;
    for (auto _ : state) benchmark::DoNotOptimize(value = numericFieldValue(text));
    state.counters["value"] = value;
}
BENCHMARK(BM_NumericFieldTerms)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

/// "(((...(1+1+...+1)...)))" 199 groups deep around a sum of range terms.
void BM_DeepGroups(benchmark::State& state) {
    QString sum = QStringLiteral("1");
    for (int i = 1; i < state.range(0); ++i) sum += QStringLiteral("+1");
    const QString text = QString(199, QLatin1Char('(')) + sum + QString(199, QLatin1Char(')'));
    double value = 0;
    for (auto _ : state) benchmark::DoNotOptimize(value = evaluateExpressionValue(text));
    state.counters["value"] = value;
}
BENCHMARK(BM_DeepGroups)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
