#pragma once

#include <QStringList>

#include <functional>
#include <vector>

namespace glimmercube::cli {

/// One command of the command line: its name, a one-line usage and the function that runs it
/// with the arguments after the name. A command prints JSON on standard output, messages on
/// standard error, and returns the exit status (0 success, 1 failure).
struct Command
{
    QString name;
    QString usage;
    std::function<int(const QStringList &arguments)> run;
};

/// Adds a command to the table. Each command file registers its commands with a static
/// `CommandRegistration`, so a new command needs no edit elsewhere.
class CommandRegistration
{
public:
    explicit CommandRegistration(Command command);
};

/// Every registered command, sorted by name.
std::vector<Command> commands();

/// Dispatches the arguments (without the program name) to their command.
int run(const QStringList &arguments);

} // namespace glimmercube::cli
