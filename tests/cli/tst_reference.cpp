// The man page and the bash completion that the build writes from the command table, read as
// their users read them: the page through man, the completion through bash.
#include "cli/commands.h"
#include "cli/help.h"
#include "shared/cli_runner.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace glimmercube::cli;
using namespace glimmercube::testing;

namespace {

// The page as man shows it, formatting removed, 100 columns wide.
CliRun renderedManPage(bool warnings = false)
{
    // The system environment is the base because man and the formatters it starts are found
    // through PATH. `cat` as the pager keeps the run from waiting for a key, and the UTF-8 locale
    // fits the decoding below.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("100"));
    environment.insert(QStringLiteral("MANPAGER"), QStringLiteral("cat"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    QStringList arguments{QStringLiteral("-l"), QStringLiteral(GLIMMERCUBE_CLI_MAN_PAGE)};
    if (warnings)
        arguments.prepend(QStringLiteral("--warnings=all"));
    CliRun page = runProgram(QStringLiteral("man"), arguments, environment);
    // Bold may arrive as a letter, a backspace and the letter again, and underline as `_`, a
    // backspace and the letter. Dropping each character that stands before a backspace, together
    // with the backspace, turns "N\bN" into "N". The `\b` is the C++ backspace character, not a
    // word boundary, and the text is decoded first so that `.` takes a whole character.
    static const QRegularExpression overstrike(QStringLiteral(".\b"));
    page.out = QString::fromUtf8(page.out).remove(overstrike).toUtf8();
    return page;
}

// The part of the rendered page that describes `command`: from its heading, indented by three
// blanks under COMMANDS, to the next heading.
QString manSection(const QString &page, const QString &command)
{
    const QStringList lines = page.split(QLatin1Char('\n'));
    // Matches text in the first column or after exactly three blanks. Body text indented by seven
    // does not match, because a fourth blank stands where `\S` needs a visible character.
    static const QRegularExpression heading(QStringLiteral("^(   )?\\S"));
    QString section;
    bool inside = false;
    for (const QString &line : lines) {
        if (heading.match(line).hasMatch()) {
            // The whole line is compared, so `order` does not open the section of `save-order`. A
            // command without a heading gives an empty section, which fails the caller's checks.
            inside = line == QStringLiteral("   ") + command;
            continue;
        }
        if (inside)
            section += line + QLatin1Char('\n');
    }
    return section;
}

// Calls the completion function as bash does on Tab: the words of the line, the index of the
// one under the cursor, then the function with the command, the current and the previous word.
QStringList completions(const QStringList &words, const QString &workingDirectory = {})
{
    // `$1` is the completion file and is shifted away, leaving the words. For `glimmercube-cli
    // order de`, COMP_CWORD is 2, the current word is `de` and the previous one `order`; the
    // cursor is at the end of the line. The list needs at least one word after the program name.
    QString script =
        QStringLiteral("source \"$1\"; shift; COMP_WORDS=(\"$@\"); "
                       "COMP_CWORD=$(( $# - 1 )); COMP_LINE=\"$*\"; "
                       "COMP_POINT=${#COMP_LINE}; "
                       "_glimmercube_cli glimmercube-cli \"${COMP_WORDS[COMP_CWORD]}\" "
                       "\"${COMP_WORDS[COMP_CWORD-1]}\"; "
                       "printf '%s\\n' \"${COMPREPLY[@]}\"");
    // The second `bash` fills `$0`, so that the completion file becomes `$1`. The two `--no`
    // options keep startup files from changing the result.
    const CliRun run = runProgram(
        QStringLiteral("bash"),
        QStringList{QStringLiteral("--norc"), QStringLiteral("--noprofile"), QStringLiteral("-c"),
                    script, QStringLiteral("bash"), QStringLiteral(GLIMMERCUBE_CLI_COMPLETION)}
            + words,
        {}, 60000, workingDirectory);
    // The script's exit status is that of its final printf, so an error inside the completion
    // function may show on standard error alone.
    if (run.exitCode != 0 || !run.err.isEmpty())
        return {QStringLiteral("bash failed: ") + run.err};
    // Without replies printf still prints one line end; skipping empty parts turns that into an
    // empty list.
    QStringList replies = QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    replies.sort();
    return replies;
}

QStringList words(const char *line)
{
    return QString::fromUtf8(line).split(QLatin1Char(' '));
}

} // namespace

class CliReferenceTest : public QObject
{
    Q_OBJECT

private slots:
    void manPageRendersWithoutWarnings()
    {
        const CliRun page = renderedManPage(true);
        const QString text = QString::fromUtf8(page.out);
        QCOMPARE(page.exitCode, 0);
        QCOMPARE(page.err, QString());
        QVERIFY2(text.contains(QStringLiteral("glimmercube-cli - read and arrange the scenes")),
                 qPrintable(text));
        for (const ExitMeaning &meaning : programExitStatus())
            QVERIFY2(text.contains(QStringLiteral("       %1      ").arg(meaning.code)),
                     qPrintable(text));
    }

    // Every command and every option of the table: in the command's help, in its section of the
    // man page, and offered by the completion after the command.
    void everyOptionIsInTheHelpTheManPageAndTheCompletion()
    {
        const CliRun page = renderedManPage();
        QCOMPARE(page.exitCode, 0);
        const QString text = QString::fromUtf8(page.out);
        for (const Command &command : commandTable()) {
            const QString help = commandHelp(command);
            const QString section = manSection(text, command.name);
            // The text must be found unbroken, so a synopsis has to fit on one line of the
            // 100-column page.
            QVERIFY2(section.contains(QStringLiteral("glimmercube-cli ") + command.synopsis()),
                     qPrintable(command.name + QStringLiteral(":\n") + section));
            QStringList expected;
            for (const Option &option : command.allOptions()) {
                const QString label = optionLabel(option);
                QVERIFY2(help.contains(QStringLiteral("  ") + label + QLatin1Char(' ')),
                         qPrintable(command.name + QLatin1Char(' ') + label));
                // The label must begin an item, after seven blanks, and end at a blank or the line
                // end, so a longer option with the same beginning does not count. Escaping keeps
                // its characters literal.
                const QRegularExpression item(
                    QStringLiteral("^       %1( |$)").arg(QRegularExpression::escape(label)),
                    QRegularExpression::MultilineOption);
                QVERIFY2(section.contains(item),
                         qPrintable(command.name + QLatin1Char(' ') + label + QLatin1Char('\n')
                                    + section));
                expected << option.name << option.shortName;
            }
            for (const ExitMeaning &meaning : command.exitStatus)
                QVERIFY2(section.contains(QStringLiteral("       %1").arg(meaning.code)),
                         qPrintable(command.name));
            // An option without a short name added an empty string, which the completion does not
            // offer.
            expected.removeAll(QString());
            expected.sort();
            // A lone `-` asks for all options at once. Equality makes an option too many fail as
            // well as one too few.
            QCOMPARE(
                completions({QStringLiteral("glimmercube-cli"), command.name, QStringLiteral("-")}),
                expected);
        }
    }

    void completionAsBashCallsIt_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("a command") << words("glimmercube-cli sa") << words("save-order");
        QTest::newRow("a command after a program option")
            << words("glimmercube-cli --json ord") << words("order");
        QTest::newRow("a program option") << words("glimmercube-cli --v") << words("--version");
        QTest::newRow("an option of the command")
            << words("glimmercube-cli save-order --d") << words("--dry-run");
        QTest::newRow("folders for ROOT, not files")
            << words("glimmercube-cli order de") << words("dev1 dev2");
        QTest::newRow("a folder value")
            << words("glimmercube-cli inspect --assets de") << words("dev1 dev2");
        // Bash breaks words at `=` by default, so `--assets=de` reaches the function as three
        // words.
        QTest::newRow("a folder value after =")
            << words("glimmercube-cli inspect --assets = de") << words("dev1 dev2");
        QTest::newRow("ROOT after an option with a value")
            << words("glimmercube-cli inspect --assets dev1 d") << words("dev1 dev2");
        QTest::newRow("nothing for a text value")
            << words("glimmercube-cli edit --text de") << QStringList();
        QTest::newRow("nothing for a NAME")
            << words("glimmercube-cli save-order dev1 de") << QStringList();
        QTest::newRow("no argument to take")
            << words("glimmercube-cli devices de") << QStringList();
        QTest::newRow("after --, a folder that begins with -")
            << words("glimmercube-cli order -- -") << words("-dev");
        // Lists each command that begins with `s`, so a new one with that letter has to be added
        // here.
        QTest::newRow("commands after help")
            << words("glimmercube-cli help s") << words("save-order summary");
    }

    void completionAsBashCallsIt()
    {
        QFETCH(QStringList, words);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        for (const char *folder : {"dev1", "dev2", "-dev"})
            QVERIFY(QDir(dir.path()).mkdir(QString::fromUtf8(folder)));
        // Shares the prefix `de` with the folders, so it would turn up in the replies if files
        // were offered.
        QFile file(dir.filePath(QStringLiteral("devfile")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(completions(words, dir.path()), expected);
    }
};

QTEST_GUILESS_MAIN(CliReferenceTest)
#include "tst_reference.moc"
