// Tallimo: part labels for panel and cabinet shops. The window, and the command line.
#include <csignal>
#include <cstdio>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QStyleFactory>

#include "app/DecodeCommand.h"
#include "app/FeedCommand.h"
#include "app/PrintCommand.h"
#include "base/Allocator.h"
#include "base/Paths.h"
#include "shell/AppState.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/SingleInstance.h"

using namespace varnook;

namespace {

int runWindow(QApplication& app, const QString& home) {
    // A FIFO raw port whose reader went away fails its write instead of ending the window.
    std::signal(SIGPIPE, SIG_IGN);
    QDir().mkpath(home);
    SingleInstance instance(home);
    if (instance.anotherIsRunning()) return 0;  // the first copy comes to the front
    instance.listen();

    AppState state(home);
    MainWindow window(state);
    QObject::connect(&instance, &SingleInstance::activated, &window, [&window] {
        window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window.show();
        window.raise();
        window.activateWindow();
    });
    window.startUp();
    window.show();
    return app.exec();
}

constexpr const char* kUsage =
    "usage: varnook [--home DIR]\n"
    "       varnook print --label FILE.LBL [--data FILE | --data FOLDER [--list FILE]] [--home DIR]\n"
    "                     [--key KEY] [--cnc-folder DIR] [--folder-list]\n"
    "                     (--pdf OUT.pdf | --png DIR [--dpi N] | --printer NAME) [--ops OUT.txt]\n"
    "       varnook feed [--home DIR] [--label FILE] [--data FILE] [--printer NAME | --pdf-dir DIR]\n"
    "       varnook decode IMAGE...\n"
    "       varnook --version | --help\n";

int usage(const QString& why) {
    if (!why.isEmpty()) std::fprintf(stderr, "varnook: %s\n", qPrintable(why));
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    varnook::tuneAllocator();
    // Answers that need no window are given before the window system is touched.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--version" || arg == "-v") {
            std::printf("Tallimo %s\n", VARNOOK_VERSION);
            return 0;
        }
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    // Commands that run without a window.
    if (argc > 1 && QByteArray(argv[1]) == "decode") {
        QCoreApplication app(argc, argv);
        QStringList arguments = QCoreApplication::arguments().mid(2);
        return runDecodeCommand(arguments);
    }
    if (argc > 1 && QByteArray(argv[1]) == "print") {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Tallimo"));
        QStringList arguments = QApplication::arguments();
        arguments.removeAt(1);
        return runPrintCommand(arguments);
    }

    if (argc > 1 && QByteArray(argv[1]) == "feed") {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Tallimo"));
        QStringList arguments = QApplication::arguments();
        arguments.removeAt(1);
        return runFeedCommand(arguments);
    }

    // The window takes no words: an unknown command is not opened as a window.
    if (argc > 1 && argv[1][0] != '-') return usage(QStringLiteral("unknown command \"%1\"").arg(QString::fromLocal8Bit(argv[1])));

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallimo"));
    QApplication::setApplicationVersion(QStringLiteral(VARNOOK_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Varnook"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tallimo prints part labels for panel and cabinet shops."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Prints the program name and version."));
    const QCommandLineOption homeOption(QStringLiteral("home"),
                                        QStringLiteral("The program home: the folder of QUORLB.INI."),
                                        QStringLiteral("DIR"));
    parser.addOption(version);
    parser.addOption(homeOption);
    if (!parser.parse(QApplication::arguments())) return usage(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return usage(QStringLiteral("unknown command \"%1\"").arg(parser.positionalArguments().front()));
    return runWindow(app, programHome(parser.value(homeOption)));
}
