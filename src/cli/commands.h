#pragma once

#include <QStringList>

#include <functional>
#include <vector>

namespace glimmercube::cli {

/// One command of the command line: its name, a one-line usage and the function that runs it
/// with the arguments after the name. A command prints JSON on standard output, messages on
/// standard error, and returns the exit status.
struct Command
{
    QString name;
    QString usage;
    std::function<int(const QStringList &arguments)> run;
};

/// Every command, in the order `--help` lists them.
const std::vector<Command> &commands();

/// Dispatches the arguments (without the program name) to their command.
int run(const QStringList &arguments);

} // namespace glimmercube::cli
