#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace glimmercube::cli {

/// The exit status of every command.
enum ExitCode : int {
    Done = 0,
    Failed = 1, ///< the operation failed: a write, a scene not found, a refused order
    UsageError = 2, ///< unknown command or option, missing or extra argument
    NotADevice = 3, ///< ROOT does not exist, is no folder, or its show card cannot be read
};

/// What a value stands for, which decides what the shell completion offers for it.
enum class ValueKind {
    Text, ///< anything; nothing is offered
    Directory, ///< a folder
    Command, ///< a command name
};

/// One option of a command. Options are long (`--count`), with an optional short form (`-h`).
struct Option
{
    QString name;
    QString shortName;
    QString valueName; ///< the value's placeholder ("N"); empty for a flag
    ValueKind value = ValueKind::Text;
    QString help;
    bool required = false;

    bool takesValue() const { return !valueName.isEmpty(); }
};

/// One positional argument of a command.
struct Argument
{
    enum Count { One, Optional, Any };

    QString name;
    QString help;
    ValueKind value = ValueKind::Text;
    Count count = One;
};

/// What an exit status means for one command.
struct ExitMeaning
{
    int code;
    QString meaning;
};

/// A command line taken apart against a command's table entry.
struct Invocation
{
    QStringList arguments; ///< the positional arguments, in order
    QHash<QString, QString> options; ///< by long name; a flag maps to an empty text

    bool has(const QString &option) const { return options.contains(option); }
    QString value(const QString &option) const { return options.value(option); }
};

/// One command of the command line, as the parser, the help, the man page and the shell
/// completion all read it. A command prints one JSON document on standard output and returns
/// its exit status; a failure is thrown as a CommandError or a core Failure.
struct Command
{
    QString name;
    QString summary; ///< one line, for the list of commands
    QString description; ///< what it reads and what it writes
    QList<Argument> arguments;
    QList<Option> options; ///< its own; every command also takes the common options
    QString output; ///< what it prints when it succeeds
    QList<ExitMeaning> exitStatus;
    std::function<int(const Invocation &invocation)> run;
    bool takesRoot = false; ///< its first argument is a device root

    /// Its own options, then the common ones.
    QList<Option> allOptions() const;
    /// The usage line after the program name: "save-order [OPTIONS] ROOT [NAME...]".
    QString synopsis() const;
};

/// The ROOT argument of the commands that work on a device.
Argument rootArgument();

/// The options every command takes: `--json` and `-h`/`--help`.
const QList<Option> &commonOptions();
/// The options taken before the command: the common ones and `--version`.
const QList<Option> &programOptions();

/// The exit statuses of a command that works on a device root: done, `failed`, usage, not a device.
QList<ExitMeaning> rootExitStatus(const QString &done, const QString &failed);
/// What exit status 3 means for a command that works on a device root.
ExitMeaning notADeviceExit();

/// What each command file contributes to the table.
std::vector<Command> contentCommands();
std::vector<Command> sceneCommands();
std::vector<Command> transferCommands(); ///< add, remove
std::vector<Command> backupCommands(); ///< backup, restore
std::vector<Command> deviceCommands();
std::vector<Command> programCommands(); ///< help

/// Every command, sorted by name: the one table the parser, the help, the man page and the shell
/// completion are built from.
const std::vector<Command> &commandTable();

/// The command called `name`, or nullptr.
const Command *findCommand(const QString &name);

/// Runs the command line (the arguments after the program name) and returns the exit status.
int run(const QStringList &arguments);

} // namespace glimmercube::cli
