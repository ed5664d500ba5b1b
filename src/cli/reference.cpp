/*
 * Generates the man page and the bash completion script from the command table, so both follow a
 * change to a command without further edits. For the man page, plain texts go through roff(), and
 * small helpers put the escaped result into roff requests. For the completion, the table becomes
 * bash variables at the head of a function, and the fixed logic in completionLogic reads them. The
 * variable names and kind words written by the C++ code must therefore match those the script
 * uses.
 */
#include "cli/reference.h"

#include "cli/commands.h"
#include "cli/help.h"

namespace glimmercube::cli {
namespace {

// Text as roff prints it: backslashes and minus signs escaped, and no line that a leading dot
// or quote would turn into a request.
QString roff(const QString &text)
{
    // Backslashes must go first. The other way round, "a-b" would become "a\-b" and then "a\e-b",
    // which prints a stray backslash.
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    escaped.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    // The "\&" prints nothing but keeps the dot or quote from being the first character. Only the
    // start of the text is checked, so the text is expected to be a single line.
    if (escaped.startsWith(QLatin1Char('.')) || escaped.startsWith(QLatin1Char('\'')))
        escaped.prepend(QStringLiteral("\\&"));
    return escaped;
}

QString bold(const QString &text)
{
    // Takes plain text. Text that has already been through roff() would have its backslashes
    // escaped twice.
    return QStringLiteral("\\fB") + roff(text) + QStringLiteral("\\fR");
}

QString tagged(const QString &tag, const QString &text)
{
    // After .TP the next line is the tag and the text below it is indented. `tag` must already be
    // roff, because it may carry font changes, while `text` is plain and is escaped here.
    return QStringLiteral(".TP\n") + tag + QLatin1Char('\n') + roff(text) + QLatin1Char('\n');
}

QString optionItems(const QList<Option> &options)
{
    QString out;
    for (const Option &option : options)
        out += tagged(bold(optionLabel(option)), option.help);
    return out;
}

QString exitItems(const QList<ExitMeaning> &meanings)
{
    QString out;
    for (const ExitMeaning &meaning : meanings)
        out += tagged(bold(QString::number(meaning.code)), meaning.meaning);
    return out;
}

QString commandSection(const Command &command)
{
    // The usage line is set in bold under the command's subsection heading, and .PP starts the
    // description as a new paragraph instead of running on from it.
    QString out = QStringLiteral(".SS ") + roff(command.name) + QLatin1Char('\n')
        + bold(QStringLiteral("glimmercube-cli ") + command.synopsis()) + QStringLiteral("\n.PP\n")
        + roff(command.description) + QLatin1Char('\n');
    for (const Argument &argument : command.arguments)
        out += tagged(QStringLiteral("\\fI") + roff(argument.name) + QStringLiteral("\\fR"),
                      argument.help);
    out += optionItems(command.allOptions());
    // The .PP ends the last option's indented paragraph; without it the output text would look
    // like part of that option. The .RS and .RE pair sets the exit statuses one level deeper and
    // must stay balanced, or the indent would carry into the next command.
    out += QStringLiteral(".PP\nOutput: ") + roff(command.output)
        + QStringLiteral("\n.PP\nExit status:\n.RS\n") + exitItems(command.exitStatus)
        + QStringLiteral(".RE\n");
    return out;
}

QString shellWords(const QStringList &words)
{
    // Builds one single-quoted bash string that the script later splits at blanks. Nothing is
    // escaped, so a word must hold neither a blank nor a single quote. An empty list gives a pair
    // of quotes, which is still a valid table value.
    return QLatin1Char('\'') + words.join(QLatin1Char(' ')) + QLatin1Char('\'');
}

QString kindName(ValueKind kind)
{
    // These words are matched by the case statement in completionLogic, so a new kind needs a
    // branch there as well. "text" has no branch there, which is how nothing gets offered for it.
    switch (kind) {
    case ValueKind::Directory:
        return QStringLiteral("directory");
    case ValueKind::Command:
        return QStringLiteral("command");
    case ValueKind::Text:
        break;
    }
    return QStringLiteral("text");
}

QStringList optionWords(const QList<Option> &options)
{
    QStringList words;
    // Both spellings are listed, since completion offers whole words that start with what was
    // typed.
    for (const Option &option : options) {
        words.append(option.name);
        if (!option.shortName.isEmpty())
            words.append(option.shortName);
    }
    return words;
}

// The logic of the completion function; the tables before it come from the command table.
const char *const completionLogic = R"(
    local cur=${COMP_WORDS[COMP_CWORD]} word command='' i=1
    COMPREPLY=()
    # The command is the first word that is no option.
    while (( i < COMP_CWORD )); do
        word=${COMP_WORDS[i]}
        if [[ $word != -* ]]; then
            command=$word
            break
        fi
        (( i++ ))
    done
    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "$program_options" -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
        fi
        return 0
    fi
    [[ -n ${options[$command]+set} ]] || return 0

    # The words after the command: option values, "--" and positional arguments.
    local count=0 ended=0 expect=''
    for (( i++; i < COMP_CWORD; i++ )); do
        word=${COMP_WORDS[i]}
        if [[ -n $expect ]]; then
            expect=''
        elif (( ended )) || [[ $word != -* ]]; then
            (( count++ ))
        elif [[ $word == -- ]]; then
            ended=1
        elif [[ -n ${valued[$command $word]+set} ]]; then
            expect=$word
            # With "=" among COMP_WORDBREAKS, "--name=value" arrives as "--name" "=" "value".
            if [[ ${COMP_WORDS[i+1]} == = ]]; then
                (( i++ ))
            fi
        fi
    done
    [[ $cur == = ]] && cur=''

    local kind=''
    if [[ -n $expect ]]; then
        kind=${valued[$command $expect]}
    elif (( ! ended )) && [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "${options[$command]}" -- "$cur")
        return 0
    else
        local -a kinds
        read -r -a kinds <<< "${positionals[$command]}"
        if (( count < ${#kinds[@]} )); then
            kind=${kinds[count]}
        elif (( ${#kinds[@]} )) && [[ ${kinds[-1]} == *... ]]; then
            kind=${kinds[-1]}
        fi
        kind=${kind%...}
    fi
    case $kind in
    directory)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        ;;
    command)
        mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
        ;;
    esac
    return 0
}
complete -F _glimmercube_cli glimmercube-cli
)";

} // namespace

QString manPage()
{
    // Only this opening part goes through arg(). The command texts are appended afterwards, so a
    // percent sign followed by a digit in one of them is left alone.
    QString out =
        QStringLiteral(
            ".\\\" Generated by \"glimmercube-cli --generate-man\" from the program's command "
            "table.\n"
            ".TH GLIMMERCUBE\\-CLI 1 \"\" \"%1\" \"User Commands\"\n"
            // Options and paths read better unbroken and unstretched.
            ".nh\n.ad l\n"
            ".SH NAME\n"
            "glimmercube\\-cli \\- read and arrange the scenes of GlimmerCube devices\n"
            ".SH SYNOPSIS\n"
            "\\fBglimmercube\\-cli\\fR [\\fIOPTIONS\\fR] \\fICOMMAND\\fR [\\fIARGUMENTS\\fR]\n"
            ".br\n"
            "\\fBglimmercube\\-cli help\\fR [\\fICOMMAND\\fR]\n"
            ".SH DESCRIPTION\n")
            .arg(roff(versionText()));
    out += roff(programDescription()) + QStringLiteral("\n.PP\n") + roff(optionsEndNote())
        + QStringLiteral("\n.SH COMMANDS\n");
    for (const Command &command : commandTable())
        out += commandSection(command);
    // This text does not pass through roff(), so its minus signs are escaped by hand.
    out += QStringLiteral(".SH OPTIONS\nThese come before the command; \\-\\-json and \\-\\-help "
                          "are also taken by "
                          "every command.\n")
        + optionItems(programOptions());
    out += QStringLiteral(".SH OUTPUT\n") + roff(outputConventions()) + QLatin1Char('\n');
    out += QStringLiteral(".SH \"EXIT STATUS\"\n") + exitItems(programExitStatus());
    out += QStringLiteral(".SH ENVIRONMENT\n");
    for (const auto &[name, text] : environmentVariables())
        out += tagged(bold(name), text);
    return out;
}

QString bashCompletion()
{
    QStringList commands;
    QString options;
    QString valued;
    QString positionals;
    // One pass fills all four tables. The bash arrays are keyed by command name, and the script
    // stops early for a command without an entry in `options`.
    for (const Command &command : commandTable()) {
        commands.append(command.name);
        options += QStringLiteral("        ['%1']=%2\n")
                       .arg(command.name, shellWords(optionWords(command.allOptions())));
        // The key joins command and option with a blank, because the same option may take a value
        // in one command and not in another. The script tests whether a key exists, so flags must
        // stay out of this table.
        for (const Option &option : command.allOptions()) {
            if (option.takesValue())
                valued += QStringLiteral("        ['%1 %2']=%3\n")
                              .arg(command.name, option.name, kindName(option.value));
        }
        // A Directory argument followed by a Text argument that may repeat gives 'directory
        // text...'. For the third argument the script has counted two before it, which is past the
        // end of the list, so it takes the last kind and cuts off the dots.
        QStringList kinds;
        for (const Argument &argument : command.arguments)
            kinds.append(kindName(argument.value)
                         + (argument.count == Argument::Any ? QStringLiteral("...") : QString()));
        positionals += QStringLiteral("        ['%1']=%2\n").arg(command.name, shellWords(kinds));
    }
    // This opens the function and declares its tables; completionLogic supplies the rest of the
    // body, the closing brace and the registration. One arg() call with all five texts replaces
    // the markers together, so a marker-like text inside one table is not replaced by the next.
    // The logic is appended after that call and stays untouched.
    return QStringLiteral("# bash completion for glimmercube-cli, generated by \"glimmercube-cli "
                          "--generate-completion bash\"\n"
                          "# from the program's command table.\n"
                          "_glimmercube_cli()\n"
                          "{\n"
                          "    local commands=%1\n"
                          "    local program_options=%2\n"
                          "    local -A options=(\n%3    )\n"
                          "    # The options that take a value, and what the value is.\n"
                          "    local -A valued=(\n%4    )\n"
                          "    # The positional arguments in order; \"...\" repeats the last.\n"
                          "    local -A positionals=(\n%5    )\n")
               .arg(shellWords(commands), shellWords(optionWords(programOptions())), options,
                    valued, positionals)
        + QString::fromUtf8(completionLogic);
}

} // namespace glimmercube::cli
