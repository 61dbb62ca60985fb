// Tallimo: part labels for panel and cabinet shops. The window, and the command line.
#include <csignal>
#include <cstdio>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QStyleFactory>

#include "app/CommandOptions.h"
#include "app/DecodeCommand.h"
#include "app/FeedCommand.h"
#include "app/JournalCommand.h"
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

const CommandTable& windowTable() {
    static const CommandTable table{"", "[--home DIR]",
                                    {{"home", "DIR", "The program home: the folder of QUORLB.INI."},
                                     {"version", nullptr, "Prints the program name and version."}}};
    return table;
}

using TableOf = const CommandTable& (*)();
constexpr TableOf kCommands[] = {&printCommandTable, &feedCommandTable, &decodeCommandTable, &journalCommandTable,
                                 &reprintCommandTable};

const CommandTable* commandNamed(const char* word) {
    for (TableOf table : kCommands)
        if (QByteArray(word) == table().command) return &table();
    return nullptr;
}

/// The window's usage with every command's synopsis under it.
QString programUsage() {
    const QString indent = QStringLiteral("       ");
    QString text = commandSynopsis(windowTable(), QStringLiteral("usage: "));
    for (TableOf table : kCommands) text += commandSynopsis(table(), indent);
    text += indent + QStringLiteral("varnook --version | --help\n");
    text += commandUsage(windowTable()).section(QLatin1Char('\n'), 1);
    QStringList names;
    for (TableOf table : kCommands) names.append(QLatin1String(table().command));
    text += QStringLiteral("\nCommands: %1; \"varnook COMMAND --help\" lists a command's options.\n").arg(names.join(QStringLiteral(", ")));
    return text;
}

int usage(const QString& why) {
    if (!why.isEmpty()) std::fprintf(stderr, "varnook: %s\n", qPrintable(why));
    std::fputs(qPrintable(programUsage()), stderr);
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
            // A command's help needs no window system either, whatever QT_QPA_PLATFORM says.
            if (const CommandTable* command = argc > 1 ? commandNamed(argv[1]) : nullptr) return printCommandUsage(*command);
            std::fputs(qPrintable(programUsage()), stdout);
            return 0;
        }
    }
    // Commands that run without a window.
    if (argc > 1 && QByteArray(argv[1]) == "decode") {
        QCoreApplication app(argc, argv);
        QStringList arguments = QCoreApplication::arguments();
        arguments.removeAt(1);
        return runDecodeCommand(arguments);
    }
    if (argc > 1 && QByteArray(argv[1]) == "journal") {
        QCoreApplication app(argc, argv);
        QStringList arguments = QCoreApplication::arguments();
        arguments.removeAt(1);
        return runJournalCommand(arguments);
    }
    if (argc > 1 && QByteArray(argv[1]) == "reprint") {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Tallimo"));
        QStringList arguments = QApplication::arguments();
        arguments.removeAt(1);
        return runReprintCommand(arguments);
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
    addCommandOptions(parser, windowTable());
    if (!parser.parse(QApplication::arguments())) return usage(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return usage(QStringLiteral("unknown command \"%1\"").arg(parser.positionalArguments().front()));
    return runWindow(app, programHome(parser.value(QStringLiteral("home"))));
}
