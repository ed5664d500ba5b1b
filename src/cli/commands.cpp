/*
 * Builds the one table of commands and supplies the pieces its entries share: common options, the
 * ROOT argument and exit meanings. The option lists and the table are built on first use and then
 * handed out by reference. Lookup and the synopsis line both work from that data, so a command is
 * described in one place.
 */
#include "cli/commands.h"

#include <algorithm>

namespace glimmercube::cli {

QList<Option> Command::allOptions() const
{
    return options + commonOptions();
}

// Joins the parts in a fixed order: name, [OPTIONS], arguments, then required options. An argument
// ROOT taken once, an Any argument FILE and a required --text give "NAME [OPTIONS] ROOT [FILE...]
// --text TEXT".
QString Command::synopsis() const
{
    QStringList parts{name};
    const QList<Option> all = allOptions();
    const bool optional = std::any_of(all.cbegin(), all.cend(),
                                      [](const Option &option) { return !option.required; });
    if (optional)
        parts.append(QStringLiteral("[OPTIONS]"));
    for (const Argument &argument : arguments) {
        switch (argument.count) {
        case Argument::One:
            parts.append(argument.name);
            break;
        case Argument::Optional:
            parts.append(QLatin1Char('[') + argument.name + QLatin1Char(']'));
            break;
        case Argument::Any:
            parts.append(QLatin1Char('[') + argument.name + QStringLiteral("...]"));
            break;
        }
    }
    // Searches the command's own options only; a required one among the common options would not
    // be shown.
    for (const Option &option : options) {
        if (option.required)
            parts.append(option.name + QLatin1Char(' ') + option.valueName);
    }
    return parts.join(QLatin1Char(' '));
}

Argument rootArgument()
{
    return {QStringLiteral("ROOT"),
            QStringLiteral("The device's root folder: its mount point, or a drive such as E: on "
                           "Windows."),
            ValueKind::Directory};
}

const QList<Option> &commonOptions()
{
    static const QList<Option> options{
        {QStringLiteral("--json"),
         {},
         {},
         ValueKind::Text,
         QStringLiteral("Report a failure on standard error as one JSON object "
                        "{\"error\": \"...\", \"code\": N} instead of a line of text.")},
        {QStringLiteral("--help"),
         QStringLiteral("-h"),
         {},
         ValueKind::Text,
         QStringLiteral("Show this help on standard output and exit; nothing else is run.")},
    };
    return options;
}

const QList<Option> &programOptions()
{
    static const QList<Option> options = commonOptions()
        + QList<Option>{{QStringLiteral("--version"),
                         {},
                         {},
                         ValueKind::Text,
                         QStringLiteral("Print the program's version and exit.")}};
    return options;
}

ExitMeaning notADeviceExit()
{
    return {NotADevice,
            QStringLiteral("ROOT is not a usable device: it does not exist or is no folder, or its "
                           "show card cannot be read")};
}

// The order is relied on: sceneCommands() extends the UsageError entry by its index, 2.
QList<ExitMeaning> rootExitStatus(const QString &done, const QString &failed)
{
    return {
        {Done, done},
        {Failed, failed},
        {UsageError, QStringLiteral("usage error: unknown option, missing or extra argument")},
        notADeviceExit(),
    };
}

const std::vector<Command> &commandTable()
{
    static const std::vector<Command> table = [] {
        std::vector<Command> all;
        for (std::vector<Command> part : {contentCommands(), sceneCommands(), transferCommands(),
                                          backupCommands(), deviceCommands(), programCommands()})
            all.insert(all.end(), part.begin(), part.end());
        // Sorting by name makes the listing independent of the order of the parts above.
        std::sort(all.begin(), all.end(),
                  [](const Command &a, const Command &b) { return a.name < b.name; });
        return all;
    }();
    return table;
}

// The pointer leads into the static table, so it stays valid while the program runs and the caller
// must not delete it. An unknown name gives nullptr; the match is exact, including case.
const Command *findCommand(const QString &name)
{
    for (const Command &command : commandTable()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

} // namespace glimmercube::cli
