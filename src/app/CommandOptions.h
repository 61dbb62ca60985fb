#pragma once

#include <QCommandLineParser>
#include <QString>
#include <initializer_list>
#include <optional>
#include <vector>

namespace varnook {

/// One option of a command: `--name VALUE` (no value name: a switch), its help and default.
struct CommandOption {
    const char* name;
    const char* valueName;  // nullptr for a switch
    const char* help;
    const char* defaultValue = nullptr;
};

/// `--home DIR`, which every command and the window take.
inline constexpr CommandOption kHomeOption{"home", "DIR",
                                           "The program home: the folder of QUORLB.INI."};

/// A command's options and its synopsis, the one place its usage and its parser come from.
/// A synopsis line break continues the synopsis under the first line.
struct CommandTable {
    const char* command;  // "print"; empty for the window
    const char* synopsis;
    std::vector<CommandOption> options;
};

/// "usage: varnook print SYNOPSIS" and one line per option, "--help" last.
QString commandUsage(const CommandTable& table);
/// The synopsis lines alone, after `prefix` ("usage: " or the spaces under it).
QString commandSynopsis(const CommandTable& table, const QString& prefix);
/// Adds every option of the table (and --help) to the parser.
void addCommandOptions(QCommandLineParser& parser, const CommandTable& table);
/// Writes "varnook COMMAND: why" and the command's usage to standard error; returns 2.
int commandUsageError(const CommandTable& table, const QString& why);
/// Writes the command's usage to standard output; returns 0.
int printCommandUsage(const CommandTable& table);
/// Adds the table's options to the parser and parses `arguments` by them. The exit code when the
/// command ends here: 2 for an unknown option or (unless it `takesWords`) a word beside the
/// options, 0 after the usage for --help. None: the command goes on.
std::optional<int> parseCommand(QCommandLineParser& parser, const CommandTable& table,
                                const QStringList& arguments, bool takesWords = false);

}  // namespace varnook
