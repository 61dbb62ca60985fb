/*
 * Derives both the usage text and the command-line parser from one CommandTable, so the two cannot
 * list different options. parseCommand is the entry point: it fills the parser, then either lets
 * the command go on or prints the usage and gives an exit code.
 */
#include "app/CommandOptions.h"

#include <algorithm>
#include <cstdio>

namespace varnook {

namespace {

QString optionWords(const CommandOption& o) {
    QString words = QStringLiteral("--") + QLatin1String(o.name);
    if (o.valueName) words += QLatin1Char(' ') + QLatin1String(o.valueName);
    return words;
}

// Kept out of the tables: the usage appends it, and the parser adds it with the short form -h.
const CommandOption kHelp{"help", nullptr, "Prints this usage."};

}  // namespace

QString commandSynopsis(const CommandTable& table, const QString& prefix) {
    QString head = prefix + QStringLiteral("varnook");
    // An empty command name means the program itself; the pointer must not be null.
    if (*table.command) head += QLatin1Char(' ') + QLatin1String(table.command);
    // Lines up later synopsis lines under the first: "usage: varnook" has 14 characters, so they
    // start after 15 spaces.
    const QString indent(head.size() + 1, QLatin1Char(' '));
    const QStringList lines = QString::fromUtf8(table.synopsis).split(QLatin1Char('\n'));
    QString text;
    for (qsizetype i = 0; i < lines.size(); ++i)
        text += (i == 0 ? head + QLatin1Char(' ') : indent) + lines[i] + QLatin1Char('\n');
    return text;
}

QString commandUsage(const CommandTable& table) {
    QString text = commandSynopsis(table, QStringLiteral("usage: "));
    std::vector<CommandOption> options = table.options;
    options.push_back(kHelp);
    qsizetype width = 0;
    for (const CommandOption& o : options) width = std::max(width, optionWords(o).size());
    text += QLatin1Char('\n');
    for (const CommandOption& o : options) {
        // Padding to the longest option plus two leaves at least two spaces before the help.
        text += QStringLiteral("  ") + optionWords(o).leftJustified(width + 2) +
                QString::fromUtf8(o.help);
        if (o.defaultValue)
            text += QStringLiteral(" Default: %1.").arg(QLatin1String(o.defaultValue));
        text += QLatin1Char('\n');
    }
    return text;
}

void addCommandOptions(QCommandLineParser& parser, const CommandTable& table) {
    for (const CommandOption& o : table.options) {
        QCommandLineOption option(QLatin1String(o.name), QString::fromUtf8(o.help));
        // A value name is what makes an option take a value; without one it is a plain switch.
        if (o.valueName) option.setValueName(QLatin1String(o.valueName));
        if (o.defaultValue) option.setDefaultValue(QLatin1String(o.defaultValue));
        parser.addOption(option);
    }
    parser.addOption(QCommandLineOption({QStringLiteral("h"), QLatin1String(kHelp.name)},
                                        QString::fromUtf8(kHelp.help)));
}

int commandUsageError(const CommandTable& table, const QString& why) {
    const QString who = *table.command
                            ? QStringLiteral("varnook %1").arg(QLatin1String(table.command))
                            : QStringLiteral("varnook");
    std::fprintf(stderr, "%s: %s\n%s", qPrintable(who), qPrintable(why),
                 qPrintable(commandUsage(table)));
    std::fflush(stderr);
    // Callers use this as the exit code for wrong usage.
    return 2;
}

int printCommandUsage(const CommandTable& table) {
    std::fputs(qPrintable(commandUsage(table)), stdout);
    return 0;
}

// An empty result means carry on; a number is the exit code to stop with. The arguments must start
// with the program name, which Qt skips.
std::optional<int> parseCommand(QCommandLineParser& parser, const CommandTable& table,
                                const QStringList& arguments, bool takesWords) {
    addCommandOptions(parser, table);
    // Checked before help, so an unknown option is an error even beside --help.
    if (!parser.parse(arguments)) return commandUsageError(table, parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) return printCommandUsage(table);
    if (!takesWords && !parser.positionalArguments().isEmpty())
        return commandUsageError(
            table,
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().front()));
    return std::nullopt;
}

}  // namespace varnook
