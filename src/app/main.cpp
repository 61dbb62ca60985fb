// Tallimo: part labels for panel and cabinet shops. The window, and the command line.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QStyleFactory>
#include <csignal>
#include <cstdio>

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
    static const CommandTable table{
        "",
        "[--home DIR]",
        {kHomeOption, {"version", nullptr, "Prints the program name and version."}}};
    return table;
}

/// A command that runs without the window; `draws`: it draws labels, so it needs a QApplication
/// (offscreen unless a platform is named).
struct Command {
    const CommandTable& (*table)();
    int (*run)(const QStringList& arguments);
    bool draws;
};
constexpr Command kCommands[] = {{&printCommandTable, &runPrintCommand, true},
                                 {&feedCommandTable, &runFeedCommand, true},
                                 {&decodeCommandTable, &runDecodeCommand, false},
                                 {&journalCommandTable, &runJournalCommand, false},
                                 {&reprintCommandTable, &runReprintCommand, true}};

const Command* commandNamed(const char* word) {
    for (const Command& command : kCommands)
        if (QByteArray(word) == command.table().command) return &command;
    return nullptr;
}

/// The command's words after its name.
QStringList commandArguments() {
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeAt(1);
    return arguments;
}

int runCommand(const Command& command, int& argc, char** argv) {
    if (!command.draws) {
        QCoreApplication app(argc, argv);
        return command.run(commandArguments());
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallimo"));
    return command.run(commandArguments());
}

/// The window's usage with every command's synopsis under it.
QString programUsage() {
    const QString indent = QStringLiteral("       ");
    QString text = commandSynopsis(windowTable(), QStringLiteral("usage: "));
    for (const Command& command : kCommands) text += commandSynopsis(command.table(), indent);
    text += indent + QStringLiteral("varnook --version | --help\n");
    text += commandUsage(windowTable()).section(QLatin1Char('\n'), 1);
    QStringList names;
    for (const Command& command : kCommands) names.append(QLatin1String(command.table().command));
    text +=
        QStringLiteral("\nCommands: %1; \"varnook COMMAND --help\" lists a command's options.\n")
            .arg(names.join(QStringLiteral(", ")));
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
            if (const Command* command = argc > 1 ? commandNamed(argv[1]) : nullptr)
                return printCommandUsage(command->table());
            std::fputs(qPrintable(programUsage()), stdout);
            return 0;
        }
    }
    // Commands that run without a window.
    if (const Command* command = argc > 1 ? commandNamed(argv[1]) : nullptr)
        return runCommand(*command, argc, argv);

    // The window takes no words: an unknown command is not opened as a window.
    if (argc > 1 && argv[1][0] != '-')
        return usage(QStringLiteral("unknown command \"%1\"").arg(QString::fromLocal8Bit(argv[1])));

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallimo"));
    QApplication::setApplicationVersion(QStringLiteral(VARNOOK_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Varnook"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Tallimo prints part labels for panel and cabinet shops."));
    addCommandOptions(parser, windowTable());
    if (!parser.parse(QApplication::arguments())) return usage(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return usage(
            QStringLiteral("unknown command \"%1\"").arg(parser.positionalArguments().front()));
    return runWindow(app, programHome(parser.value(QStringLiteral("home"))));
}
