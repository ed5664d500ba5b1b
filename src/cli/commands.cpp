#include "cli/commands.h"

#include <QTextStream>

#include <algorithm>

namespace glimmercube::cli {
namespace {

std::vector<Command> &registry()
{
    static std::vector<Command> table;
    return table;
}

} // namespace

CommandRegistration::CommandRegistration(Command command)
{
    registry().push_back(std::move(command));
}

std::vector<Command> commands()
{
    std::vector<Command> sorted = registry();
    std::sort(sorted.begin(), sorted.end(),
              [](const Command &a, const Command &b) { return a.name < b.name; });
    return sorted;
}

int run(const QStringList &arguments)
{
    QTextStream err(stderr);
    if (arguments.isEmpty() || arguments.first() == QLatin1String("--help")) {
        err << "usage: glimmercube-cli COMMAND [ARGUMENTS]\n";
        for (const Command &command : commands())
            err << "  " << command.usage << '\n';
        return arguments.isEmpty() ? 1 : 0;
    }
    for (const Command &command : commands()) {
        if (command.name == arguments.first())
            return command.run(arguments.mid(1));
    }
    err << "glimmercube-cli: unknown command '" << arguments.first() << "'\n";
    return 1;
}

} // namespace glimmercube::cli
