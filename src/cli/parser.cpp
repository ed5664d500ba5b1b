/*
 * Splits a command's words into options and positional arguments in one pass from left to right.
 * Checks that need the whole line, the argument count and the required options, come after the
 * loop. Errors are only recorded, and the caller decides whether help goes before them.
 */
#include "cli/parser.h"

namespace glimmercube::cli {
namespace {

const Option *findOption(const QList<Option> &options, const QString &name)
{
    // The result points into `options`, so the caller must keep that list alive while it uses the
    // pointer.
    for (const Option &option : options) {
        if (option.name == name || (!option.shortName.isEmpty() && option.shortName == name))
            return &option;
    }
    return nullptr;
}

// Checks the positional arguments against the command's list: the first missing one, or the
// first one too many.
std::optional<QString> countError(const Command &command, const QStringList &given)
{
    qsizetype required = 0;
    bool unlimited = false;
    for (const Argument &argument : command.arguments) {
        if (argument.count == Argument::One)
            ++required;
        unlimited = unlimited || argument.count == Argument::Any;
    }
    // With two required arguments and one given, at(1) names the missing one. This relies on the
    // table listing required arguments before optional ones.
    if (given.size() < required)
        return QStringLiteral("missing argument %1").arg(command.arguments.at(given.size()).name);
    // With an Any argument the limit equals the number given, so the check below cannot fail.
    const qsizetype most = unlimited ? given.size() : command.arguments.size();
    if (given.size() > most)
        return QStringLiteral("unexpected argument '%1'").arg(given.at(most));
    return std::nullopt;
}

} // namespace

ParsedArguments parseArguments(const Command &command, const QStringList &arguments)
{
    const QList<Option> options = command.allOptions();
    ParsedArguments parsed;
    // Keeps the first error, so an unknown option is reported ahead of the missing argument found
    // after the loop.
    auto error = [&parsed](const QString &message) {
        if (!parsed.error)
            parsed.error = message;
    };

    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (optionsEnded || !argument.startsWith(QLatin1Char('-'))) {
            parsed.invocation.arguments.append(argument);
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        QString name = argument;
        std::optional<QString> value;
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        // At least one character must stand between "--" and "=". "--count=3" has its "=" at 7 and
        // gives "--count" and "3"; "--=x" stays whole and is unknown. "--count=" gives an empty
        // value, which still counts as given.
        if (argument.startsWith(QLatin1String("--")) && equals > 2) {
            name = argument.left(equals);
            value = argument.mid(equals + 1);
        }
        const Option *option = findOption(options, name);
        if (!option) {
            error(QStringLiteral("unknown option '%1'").arg(name));
            continue;
        }
        if (!option->takesValue() && value) {
            error(QStringLiteral("option %1 takes no value").arg(option->name));
            continue;
        }
        if (option->takesValue() && !value) {
            if (i + 1 >= arguments.size()) {
                error(QStringLiteral("option %1 needs a value %2")
                          .arg(option->name, option->valueName));
                continue;
            }
            // Moving `i` on keeps the loop from reading the value again as an option or argument
            // of its own.
            value = arguments.at(++i);
        }
        parsed.help = parsed.help || option->name == QLatin1String("--help");
        parsed.json = parsed.json || option->name == QLatin1String("--json");
        // Stored under the long name even if the short form was typed, so commands look up one
        // spelling. A repeated option keeps its last value.
        parsed.invocation.options.insert(option->name, value.value_or(QString()));
    }

    if (const std::optional<QString> counted = countError(command, parsed.invocation.arguments))
        error(*counted);
    for (const Option &option : options) {
        if (option.required && !parsed.invocation.has(option.name))
            error(QStringLiteral("missing option %1 %2").arg(option.name, option.valueName));
    }
    return parsed;
}

} // namespace glimmercube::cli
