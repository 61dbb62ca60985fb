#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Printers come from the private CUPS server of the test run, never the machine's own.
    qputenv("CUPS_SERVER", VARNOOK_CUPS_DIR "/cups.sock");
    qputenv("VARNOOK_CUPS_DIR", VARNOOK_CUPS_DIR);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallimo"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
