// The main of the benchmarks that draw or measure text: they need a QGuiApplication (offscreen
// unless a platform is chosen).
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "base/Allocator.h"

int main(int argc, char** argv) {
    varnook::tuneAllocator();  // as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
