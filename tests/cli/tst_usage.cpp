// What every command does with help requests and mistakes: the table of commands is walked, so a
// new command is held to the same conventions without a new test.
#include "cli/commands.h"
#include "cli/help.h"
#include "core/backup/backup.h"
#include "shared/cli_runner.h"
#include "shared/demo_device.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace glimmercube;
using namespace glimmercube::cli;
using namespace glimmercube::testing;

namespace {

// What a command needs besides ROOT to be a complete call on the demo device: arguments after
// ROOT, and options.
struct RestOfCall
{
    // Kept apart from the options because everything after "--" is an argument: the last row puts
    // the options before it and these behind ROOT.
    QStringList arguments;
    QStringList options;
};

RestOfCall restOfCall(const QString &command)
{
    if (command == QLatin1String("edit"))
        return {{QStringLiteral("Hello")}, {QStringLiteral("--text"), QStringLiteral("x")}};
    if (command == QLatin1String("save-order"))
        return {{QStringLiteral("Hello")}, {}};
    if (command == QLatin1String("repair"))
        return {{}, {QStringLiteral("--dry-run")}};
    // The "./" keeps the path from being read as an option. The file has the name of one already
    // on the device, so the call needs a choice for the collision.
    if (command == QLatin1String("add"))
        return {{QStringLiteral("./-dev/animations/fire.json")}, {QStringLiteral("--keep-both")}};
    if (command == QLatin1String("remove"))
        return {{QStringLiteral("fire.json")}, {}};
    if (command == QLatin1String("backup"))
        return {{QStringLiteral("out.zip")}, {}};
    if (command == QLatin1String("restore"))
        return {{QStringLiteral("backup.zip")}, {QStringLiteral("--dry-run")}};
    // A command that needs just ROOT ends here. A new command that needs more must get a branch
    // above, or its rows with a full call fail.
    return {};
}

QByteArray usageError(const QString &command, const QString &message)
{
    // An empty command stands for a mistake made before a command was known. For "edit" and
    // "missing argument ROOT" the text is "glimmercube-cli edit: missing argument ROOT; see
    // 'glimmercube-cli edit --help'".
    const QString program = command.isEmpty() ? QStringLiteral("glimmercube-cli")
                                              : QStringLiteral("glimmercube-cli ") + command;
    const QString see = command.isEmpty()
        ? QStringLiteral("glimmercube-cli --help")
        : QStringLiteral("glimmercube-cli %1 --help").arg(command);
    return QStringLiteral("%1: %2; see '%3'\n").arg(program, message, see).toUtf8();
}

QByteArray failure(const QString &command, const QString &message)
{
    // The form for a well-formed call that fails: unlike usageError() it does not point to the
    // help.
    return QStringLiteral("glimmercube-cli %1: %2\n").arg(command, message).toUtf8();
}

// The placeholders of the table: the working folder holds a demo device at "-dev", a folder
// "broken" whose show card is no JSON, and a plain file "file".
struct Bed
{
    // Removes the folder and all in it when the Bed goes out of scope.
    QTemporaryDir dir;
    QString device;

    bool build()
    {
        // The leading dash makes the name look like an option, which several rows depend on.
        device = copyDemoDevice(dir, QStringLiteral("-dev"));
        QDir(dir.path()).mkpath(QStringLiteral("broken/animations"));
        QFile broken(dir.filePath(QStringLiteral("broken/showcard.json")));
        QFile file(dir.filePath(QStringLiteral("file")));
        if (device.isEmpty())
            return false;
        // The restore rows need this archive. It is made after the check above, since without a
        // device there would be nothing to save.
        backUpDevice(device, dir.filePath(QStringLiteral("backup.zip")));
        // The text is 11 bytes long and stops inside the array, which is why the expected message
        // says column 12. The files are closed, and so written out, when the two objects leave
        // this function.
        return broken.open(QIODevice::WriteOnly) && broken.write("{\"order\": [") == 11
            && file.open(QIODevice::WriteOnly);
    }
};

} // namespace

class CliUsageTest : public QObject
{
    Q_OBJECT

private slots:
    void everyCommandFollowsTheConventions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err"); // a prefix of standard error when it ends in "*"

        const QByteArray programHelpText = programHelp().toUtf8();
        for (const char *form : {"--help", "-h", "help"})
            QTest::addRow("%s", form)
                << QStringList{QString::fromUtf8(form)} << 0 << programHelpText << QByteArray();
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << 0
                                   << (versionText() + QLatin1Char('\n')).toUtf8() << QByteArray();
        QTest::newRow("no command") << QStringList{} << 2 << QByteArray()
                                    << usageError({}, QStringLiteral("missing command"));
        QTest::newRow("unknown command")
            << QStringList{QStringLiteral("frobnicate")} << 2 << QByteArray()
            << usageError({}, QStringLiteral("unknown command 'frobnicate'"));
        QTest::newRow("help on an unknown command")
            << QStringList{QStringLiteral("help"), QStringLiteral("frobnicate")} << 2
            << QByteArray()
            << QByteArray("glimmercube-cli help: unknown command 'frobnicate'; see "
                          "'glimmercube-cli --help'\n");
        // The option stands before the command, so the error names the program alone, although
        // "order" follows.
        QTest::newRow("unknown program option")
            << QStringList{QStringLiteral("--frobnicate"), QStringLiteral("order")} << 2
            << QByteArray() << usageError({}, QStringLiteral("unknown option '--frobnicate'"));
        // Placed before the command, --json still turns the error into JSON, with the exit status
        // repeated as its code.
        QTest::newRow("--json before the command")
            << QStringList{QStringLiteral("--json"), QStringLiteral("frobnicate")} << 2
            << QByteArray()
            << QByteArray(
                   R"({"error":"unknown command 'frobnicate'; see 'glimmercube-cli --help'","code":2})"
                   "\n");

        for (const Command &command : commandTable()) {
            const QString name = command.name;
            const QByteArray help = commandHelp(command).toUtf8();
            const QByteArray row = name.toUtf8();
            // Help never runs the command, wherever it stands before "--".
            QTest::addRow("%s --help", row.constData())
                << QStringList{name, QStringLiteral("--help")} << 0 << help << QByteArray();
            // A command that takes ROOT would refuse "file", which is no folder, so status 0 shows
            // that the help request is found first.
            QTest::addRow("%s -h after arguments", row.constData())
                << QStringList{name, QStringLiteral("file"), QStringLiteral("-h")} << 0 << help
                << QByteArray();
            QTest::addRow("help %s", row.constData())
                << QStringList{QStringLiteral("help"), name} << 0 << help << QByteArray();
            // A command that takes ROOT lacks it here as well, but the unknown option is what gets
            // reported.
            QTest::addRow("%s with an unknown option", row.constData())
                << QStringList{name, QStringLiteral("--frobnicate")} << 2 << QByteArray()
                << usageError(name, QStringLiteral("unknown option '--frobnicate'"));
            // The rows below are about ROOT, so a command without one ends here.
            if (!command.takesRoot)
                continue;

            const RestOfCall call = restOfCall(name);
            const QStringList rest = call.arguments + call.options;
            QTest::addRow("%s without ROOT", row.constData())
                << QStringList{name} << 2 << QByteArray()
                << usageError(name, QStringLiteral("missing argument ROOT"));
            // The folder does exist in the working folder; without "--" before it, the name is
            // still read as an option.
            QTest::addRow("%s: a ROOT that begins with - is an option", row.constData())
                << QStringList{name, QStringLiteral("-dev")} + rest << 2 << QByteArray()
                << usageError(name, QStringLiteral("unknown option '-dev'"));
            // The rest of the call is complete, so ROOT is the one thing wrong, and the status is
            // 3 instead of the 2 of a usage error.
            QTest::addRow("%s: missing root", row.constData())
                << QStringList{name, QStringLiteral("nowhere")} + rest << 3 << QByteArray()
                << failure(name, QStringLiteral("'nowhere' does not exist"));
            QTest::addRow("%s: missing root, JSON error", row.constData())
                << QStringList{name, QStringLiteral("--json"), QStringLiteral("nowhere")} + rest
                << 3 << QByteArray()
                << QByteArray(R"({"error":"'nowhere' does not exist","code":3})"
                              "\n");
            QTest::addRow("%s: root is a file", row.constData())
                << QStringList{name, QStringLiteral("file")} + rest << 3 << QByteArray()
                << failure(name, QStringLiteral("'file' is not a folder"));
            if (name == QLatin1String("eject")) {
                // The demo device is a plain folder, not a mounted drive, so this call gets past
                // the parsing and is then refused. What follows in the message depends on the
                // machine the test runs on, hence the prefix.
                QTest::addRow("%s -- -dev", row.constData())
                    << QStringList{name, QStringLiteral("--"), QStringLiteral("-dev")} << 3
                    << QByteArray() << QByteArray("glimmercube-cli eject: '-dev' (mount point '*");
                continue;
            }
            // What every other command refuses, repair explains and rebuilds, and a backup saves
            // or restores.
            if (name == QLatin1String("repair") || name == QLatin1String("backup")
                || name == QLatin1String("restore"))
                QTest::addRow("%s: unparseable show card", row.constData())
                    << QStringList{name, QStringLiteral("broken")} + rest << 0 << QByteArray("*")
                    << QByteArray();
            else
                QTest::addRow("%s: unparseable show card", row.constData())
                    << QStringList{name, QStringLiteral("broken")} + rest << 3 << QByteArray()
                    << failure(name,
                               QStringLiteral("the show card 'broken/showcard.json' is damaged: "
                                              "it is cut short at line 1, column 12; "
                                              "'glimmercube-cli repair' rebuilds it"));
            // For edit this gives: edit --text x -- -dev Hello. The options have to come before
            // "--", since what follows it is read as arguments even with a leading dash.
            QTest::addRow("%s -- -dev", row.constData()) << QStringList{name} + call.options
                    + QStringList{QStringLiteral("--"), QStringLiteral("-dev")} + call.arguments
                                                         << 0 << QByteArray("*") << QByteArray();
        }
    }

    void everyCommandFollowsTheConventions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        // Each row gets its own folder, because commands such as remove and save-order change the
        // device.
        Bed bed;
        QVERIFY(bed.build());

        // The bed is the working folder, so names such as "nowhere" and "broken" in the rows are
        // relative to it and the messages can be compared as fixed text.
        const CliRun run = runCli(arguments, {}, 60000, bed.dir.path());
        QCOMPARE(run.exitCode, exitCode);
        // A star accepts a JSON object or array, judged by its first character; empty output
        // fails.
        if (out == "*")
            QVERIFY2(run.out.startsWith('{') || run.out.startsWith('['), run.out.constData());
        else
            QCOMPARE(run.out, out);
        // chopped(1) takes the star off before the comparison. A row with an empty err expects
        // standard error to be empty.
        if (err.endsWith('*'))
            QVERIFY2(run.err.toUtf8().startsWith(err.chopped(1)), qPrintable(run.err));
        else
            QCOMPARE(run.err.toUtf8(), err);
    }

    // Help is read before anything else: a folder called "--help" that holds a show card is
    // never taken for the device.
    void saveOrderHelpLeavesAHelpFolderAlone()
    {
        Bed bed;
        QVERIFY(bed.build());
        // If ROOT were read before help, "--help" would name this real device, and the command
        // could rewrite its show card.
        const QString helpDevice = copyDemoDevice(bed.dir, QStringLiteral("--help"));
        QFile card(helpDevice + QStringLiteral("/showcard.json"));
        QVERIFY(card.open(QIODevice::ReadOnly));
        const QByteArray bytes = card.readAll();
        // Closed so that it can be opened again after the runs, which starts reading at the
        // beginning.
        card.close();

        // The second call adds an option after --help, which must not turn it into a real save.
        for (const QStringList &arguments :
             {QStringList{QStringLiteral("save-order"), QStringLiteral("--help")},
              QStringList{QStringLiteral("save-order"), QStringLiteral("--help"),
                          QStringLiteral("--empty")}}) {
            const CliRun run = runCli(arguments, {}, 60000, bed.dir.path());
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(run.out, commandHelp(*findCommand(QStringLiteral("save-order"))).toUtf8());
        }
        QVERIFY(card.open(QIODevice::ReadOnly));
        QCOMPARE(card.readAll(), bytes);
    }
};

QTEST_GUILESS_MAIN(CliUsageTest)
#include "tst_usage.moc"
