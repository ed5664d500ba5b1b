#include "cli/commands.h"

#include <QTextStream>

namespace glimmercube::cli {

const std::vector<Command> &commands()
{
    static const std::vector<Command> table = {};
    return table;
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
