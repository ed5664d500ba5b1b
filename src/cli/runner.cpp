/*
 * Drives the program from its arguments to its exit status. Options before the command are read
 * first, then the command is looked up in the table, its remaining words are parsed, and its
 * function is run. Help, version and generated texts go to standard output through printText(),
 * while failures end in reportError(). The error style must be set before any report, and it is
 * set again once the command is known.
 */
#include "cli/cli_support.h"
#include "cli/commands.h"
#include "cli/help.h"
#include "cli/parser.h"
#include "cli/reference.h"

#include <cstdio>

namespace glimmercube::cli {
namespace {

int printText(const QString &text)
{
    // Writes UTF-8 whatever the locale is, and by length instead of up to a zero byte. Returning
    // Done lets callers print and finish in one statement.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
    return Done;
}

QString seeHelp(const QString &command = QString())
{
    // The text starts with a semicolon because it is added to the end of an error message.
    return command.isEmpty() ? QStringLiteral("; see 'glimmercube-cli --help'")
                             : QStringLiteral("; see 'glimmercube-cli %1 --help'").arg(command);
}

int help(const Invocation &invocation)
{
    if (invocation.arguments.isEmpty())
        return printText(programHelp());
    const Command *command = findCommand(invocation.arguments.first());
    // failWith() must not return, since `command` is dereferenced right after it.
    if (!command)
        failWith(UsageError,
                 QStringLiteral("unknown command '%1'").arg(invocation.arguments.first())
                     + seeHelp());
    return printText(commandHelp(*command));
}

} // namespace

std::vector<Command> programCommands()
{
    // The values are matched to the members of Command by position, so a member added in the
    // middle of that struct shifts them. takesRoot is left out and stays false.
    return {{QStringLiteral("help"),
             QStringLiteral("show the help of the program or of one command"),
             QStringLiteral("Prints the help of COMMAND, or of the program without one, on "
                            "standard output. \"glimmercube-cli COMMAND --help\" does the same."),
             {{QStringLiteral("COMMAND"), QStringLiteral("The command to explain."),
               ValueKind::Command, Argument::Optional}},
             {},
             QStringLiteral("The help, as text."),
             {{Done, QStringLiteral("the help was printed")},
              {UsageError, QStringLiteral("COMMAND is no command")}},
             help}};
}

int run(const QStringList &arguments)
{
    // Options before the command. The hidden --generate-* options build the man page and the
    // shell completion at build time.
    bool json = false;
    std::optional<QString> error;
    // After the loop this is the index of the command's name, or the size of the list if there is
    // none.
    qsizetype next = 0;
    for (; next < arguments.size(); ++next) {
        const QString &argument = arguments.at(next);
        if (!argument.startsWith(QLatin1Char('-')))
            break;
        if (argument == QLatin1String("--")) {
            // Steps over the "--" so that the next word is taken as the command, even if it begins
            // with "-".
            ++next;
            break;
        }
        if (argument == QLatin1String("--json")) {
            json = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            // Leaves at once, even after an unknown option, because errors are reported only after
            // the loop.
            return printText(programHelp());
        } else if (argument == QLatin1String("--version")) {
            return printText(versionText() + QLatin1Char('\n'));
        } else if (argument == QLatin1String("--generate-man")) {
            return printText(manPage());
        } else if (argument == QLatin1String("--generate-completion")) {
            if (next + 1 < arguments.size() && arguments.at(next + 1) == QLatin1String("bash"))
                return printText(bashCompletion());
            // value_or() keeps an earlier error, so the first one is reported here too.
            error = error.value_or(
                QStringLiteral("option --generate-completion needs the shell: bash"));
        } else if (!error) {
            error = QStringLiteral("unknown option '%1'").arg(argument);
        }
    }
    // Waits for the end of the loop so that a --json after a faulty option still shapes the
    // message.
    setErrorStyle(QString(), json);
    if (error)
        return reportError(UsageError, *error + seeHelp());
    if (next >= arguments.size())
        return reportError(UsageError, QStringLiteral("missing command") + seeHelp());

    const Command *command = findCommand(arguments.at(next));
    if (!command)
        return reportError(
            UsageError, QStringLiteral("unknown command '%1'").arg(arguments.at(next)) + seeHelp());
    const ParsedArguments parsed = parseArguments(*command, arguments.mid(next + 1));
    // --json counts on either side of the command's name.
    setErrorStyle(command->name, json || parsed.json);
    // Must come before the error check: asking for help without the required arguments should show
    // the help, not complain about them.
    if (parsed.help)
        return printText(commandHelp(*command));
    if (parsed.error)
        return reportError(UsageError, *parsed.error + seeHelp(command->name));
    try {
        return command->run(parsed.invocation);
    } catch (const CommandError &failure) {
        return reportError(failure.code, failure.message);
    } catch (...) {
        // Everything that is not a CommandError ends as Failed. std::current_exception() refers to
        // the failure only while this handler is running.
        return reportError(Failed, describePlainly(std::current_exception()));
    }
}

} // namespace glimmercube::cli
