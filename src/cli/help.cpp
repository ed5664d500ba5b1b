/*
 * Turns the command table and the shared descriptive texts into plain-text help for a terminal.
 * The text functions return unbroken paragraphs without a final line break, so that each caller
 * can lay them out its own way; the man page puts the same texts into roff. Here the help collects
 * rows of label and text, passes them to labelled(), and that leaves the line breaking to
 * wrapped(). Nothing is stored between calls.
 */
#include "cli/help.h"

namespace glimmercube::cli {
namespace {

// Counts characters with the indent included and the line break left out.
constexpr qsizetype kWidth = 80;
constexpr qsizetype kLabelColumn = 20;

// `text` broken into lines of at most kWidth characters, each starting with `indent` blanks;
// the first starts with `first` instead, padded to the indent.
QString wrapped(const QString &text, qsizetype indent, const QString &first = QString())
{
    // Words are never split: one wider than the room left stays whole on a line of its own. Runs
    // of blanks in `text` shrink to one.
    QString out;
    // leftJustified() pads but does not cut, so a `first` longer than the indent would push the
    // text to the right. labelled() checks the length before it passes a label here.
    QString line = first.leftJustified(indent, QLatin1Char(' '));
    // True while the line holds only its indent or label. It keeps a joining blank from being put
    // before the first word, and keeps a line without words from being written out when that word
    // is too long.
    bool lineEmpty = true;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 is the joining blank. With 74 characters in the line, a word of 5 makes 80 and
        // stays, while a word of 6 makes 81 and starts a new line.
        if (!lineEmpty && line.size() + 1 + word.size() > kWidth) {
            out += line + QLatin1Char('\n');
            line = QString(indent, QLatin1Char(' '));
            lineEmpty = true;
        }
        if (!lineEmpty)
            line += QLatin1Char(' ');
        line += word;
        lineEmpty = false;
    }
    // The last line is still pending here. For an empty text this gives the padded label alone, so
    // a row without text keeps its line.
    return out + line + QLatin1Char('\n');
}

// A two-column list: labels, then their text wrapped beside them from `column` on.
QString labelled(const QList<QPair<QString, QString>> &rows, qsizetype column = kLabelColumn)
{
    QString out;
    for (const auto &[label, text] : rows) {
        const QString start = QStringLiteral("  ") + label;
        // The 2 keeps at least two blanks between label and text. At column 20 a label of 16
        // characters makes a start of 18 and just fits; one of 17 gets its own line, with the text
        // below it from the same column.
        if (start.size() + 2 > column)
            out += start + QLatin1Char('\n') + wrapped(text, column);
        else
            out += wrapped(text, column, start);
    }
    return out;
}

QString optionsList(const QList<Option> &options)
{
    QList<QPair<QString, QString>> rows;
    for (const Option &option : options)
        rows.append({optionLabel(option), option.help});
    return labelled(rows);
}

QString exitList(const QList<ExitMeaning> &meanings)
{
    QList<QPair<QString, QString>> rows;
    for (const ExitMeaning &meaning : meanings)
        rows.append({QString::number(meaning.code), meaning.meaning});
    // Column 5 is the two leading blanks, one digit and the two blanks labelled() asks for. A code
    // of two digits would move its text to the next line.
    return labelled(rows, 5);
}

} // namespace

QString programDescription()
{
    return QStringLiteral(
        "Reads and arranges the scenes of GlimmerCube devices from scripts, with the rules of "
        "the desktop application. ROOT is a device's root folder: its mount point, or a drive "
        "such as E: on Windows.");
}

QString outputConventions()
{
    return QStringLiteral(
        "Each command prints one JSON document on standard output, indented by two spaces, "
        "except watch, which prints one compact JSON line per change (newline-delimited JSON, "
        "for streaming). A failure prints nothing on standard output and one line on standard "
        "error: plain words, or with --json a JSON object {\"error\": \"...\", \"code\": N} whose "
        "code is the exit status.");
}

QString optionsEndNote()
{
    return QStringLiteral(
        "Every argument that begins with \"-\" is an option; an unknown one is a usage error, "
        "never a ROOT or a NAME. Put \"--\" before arguments that begin with \"-\": everything "
        "after it is an argument.");
}

QList<ExitMeaning> programExitStatus()
{
    return {
        {Done, QStringLiteral("done")},
        {Failed,
         QStringLiteral("the operation failed: a write failed, a scene was not found, an order "
                        "was refused, an eject was refused by the system")},
        {UsageError, QStringLiteral("usage error: unknown command or option, missing argument")},
        {NotADevice,
         QStringLiteral("ROOT is not a usable device: it does not exist or is no folder, or its "
                        "show card exists but cannot be read. A folder without a show card is a "
                        "device without scenes.")},
    };
}

QList<QPair<QString, QString>> environmentVariables()
{
    return {
        {QStringLiteral("GLIMMERCUBE_DRIVE_FINDER"),
         QStringLiteral("How devices and watch find devices, and what eject can eject: udisks2, "
                        "mounts, windows or none.")},
        {QStringLiteral("GLIMMERCUBE_SIMULATED_DRIVES"),
         QStringLiteral("Folders that count as attached devices, separated like PATH.")},
    };
}

QString versionText()
{
    // The two literals are joined at compile time, so GLIMMERCUBE_VERSION must be defined as a
    // quoted string, not as a bare number.
    return QStringLiteral("glimmercube-cli " GLIMMERCUBE_VERSION);
}

QString optionLabel(const Option &option)
{
    // The short form comes first when there is one. The man page uses the same label, so a change
    // here shows in both.
    QString label = option.shortName.isEmpty()
        ? option.name
        : option.shortName + QStringLiteral(", ") + option.name;
    if (option.takesValue())
        label += QLatin1Char(' ') + option.valueName;
    return label;
}

QString programHelp()
{
    QList<QPair<QString, QString>> commands;
    // The table is already sorted by name, so the list needs no sorting here.
    for (const Command &command : commandTable())
        commands.append({command.name, command.summary});
    // Each block from wrapped() or labelled() ends with a line break, so the line break that opens
    // the next heading leaves one blank line between sections. The single line break between the
    // two output paragraphs does the same.
    return QStringLiteral("Usage: glimmercube-cli [OPTIONS] COMMAND [ARGUMENTS]\n"
                          "       glimmercube-cli help [COMMAND]\n\n")
        + wrapped(programDescription(), 0) + QStringLiteral("\nCommands:\n") + labelled(commands)
        + QStringLiteral("\nOptions:\n") + optionsList(programOptions())
        + QStringLiteral("\nOutput:\n") + wrapped(outputConventions(), 2) + QLatin1Char('\n')
        + wrapped(optionsEndNote(), 2) + QStringLiteral("\nExit status:\n")
        + exitList(programExitStatus())
        + QStringLiteral("\nRun 'glimmercube-cli help COMMAND' for a command's arguments, "
                         "output and exit status.\n");
}

QString commandHelp(const Command &command)
{
    QString out = QStringLiteral("Usage: glimmercube-cli ") + command.synopsis()
        + QStringLiteral("\n\n") + wrapped(command.description, 0);
    // Without this check a command that takes no arguments would show a heading with nothing below
    // it. The options need no such check, because the common ones are part of every command's
    // list.
    if (!command.arguments.isEmpty()) {
        QList<QPair<QString, QString>> rows;
        for (const Argument &argument : command.arguments)
            rows.append({argument.name, argument.help});
        out += QStringLiteral("\nArguments:\n") + labelled(rows);
    }
    out += QStringLiteral("\nOptions:\n") + optionsList(command.allOptions());
    out += QStringLiteral("\nOutput:\n") + wrapped(command.output, 2);
    out += QStringLiteral("\nExit status:\n") + exitList(command.exitStatus);
    return out;
}

} // namespace glimmercube::cli
