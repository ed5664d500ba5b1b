/*
 * Checks what the devices and watch commands print and how bad argument lists are refused. The
 * Windows drive lookup is exercised through shell scripts: writeTool puts them in a temporary
 * folder, windowsLookupEnvironment makes that folder the PATH, and runCli starts the command.
 * Afterwards devicesIn reduces the printed JSON to path and name pairs, and recordedArguments
 * tells whether and how a script was called, so the scripts must be written before the run.
 */
#include "shared/cli_runner.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace glimmercube::testing;
using namespace Qt::StringLiterals;

namespace {

/// A stand-in for a Windows tool: prints the prepared output and records its arguments, one per
/// line, next to it.
bool writeTool(const QDir &dir, const QString &name, const QByteArray &output)
{
    QFile out(dir.filePath(name + u".out"_s));
    if (!out.open(QIODevice::WriteOnly) || out.write(output) != output.size())
        return false;
    out.close();
    const QByteArray base = QFile::encodeName(dir.filePath(name));
    QFile script(dir.filePath(name));
    if (!script.open(QIODevice::WriteOnly))
        return false;
    // The PATH handed to the command holds just the tool folder, so the script sets its own, or
    // cat would not be found. The redirection creates the .args file even when there are no
    // arguments, which keeps such a run distinct from no run.
    script.write("#!/bin/sh\nPATH=/usr/bin:/bin\n"
                 "for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done > '"
                 + base
                 + ".args'\n"
                   "cat '"
                 + base + ".out'\n");
    script.close();
    return script.setPermissions(script.permissions() | QFileDevice::ExeOwner
                                 | QFileDevice::ExeUser);
}

// Without an .args file the result is the single entry <not run>; a run without arguments gives an
// empty list. An argument holding a newline would come back as several entries.
QStringList recordedArguments(const QDir &dir, const QString &tool)
{
    QFile file(dir.filePath(tool + u".args"_s));
    if (!file.open(QIODevice::ReadOnly))
        return {u"<not run>"_s};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // Each argument ends in a newline, so the split leaves an empty last entry: "get\nDeviceID\n"
    // gives get, DeviceID and "".
    lines.removeLast();
    return lines;
}

QProcessEnvironment windowsLookupEnvironment(const QString &toolDir)
{
    // Starts empty instead of copying the system environment, so tools installed on the test
    // machine are not on this PATH.
    QProcessEnvironment environment;
    environment.insert(u"PATH"_s, toolDir);
    environment.insert(u"GLIMMERCUBE_DRIVE_FINDER"_s, u"windows"_s);
    return environment;
}

// A device with other members, or with an identity that is not null, adds an extra entry, so the
// comparison with the expected list fails. Output that does not parse as an array gives an empty
// list, just as [] does.
QList<QStringList> devicesIn(const QByteArray &out)
{
    QList<QStringList> devices;
    const QJsonDocument document = QJsonDocument::fromJson(out);
    for (const QJsonValue &value : document.array()) {
        const QJsonObject object = value.toObject();
        devices.append({object.value(u"path"_s).toString(), object.value(u"name"_s).toString()});
        // The Windows volume serial is read only by a Windows build.
        const QJsonObject unknown{{u"volumeId"_s, QJsonValue::Null},
                                  {u"driveSerial"_s, QJsonValue::Null}};
        // keys() returns the names sorted, so this list is alphabetical although the command
        // prints path first.
        if (object.keys() != QStringList{u"identity"_s, u"name"_s, u"path"_s}
            || object.value(u"identity"_s) != unknown)
            devices.append({u"unexpected members"_s});
    }
    return devices;
}

} // namespace

class CliDevicesTest : public QObject
{
    Q_OBJECT

private slots:
    void devicesFromTheWindowsTools_data()
    {
        QTest::addColumn<QByteArray>("powershell"); // null: no powershell on PATH
        QTest::addColumn<QByteArray>("wmic");
        QTest::addColumn<QList<QStringList>>("devices");
        QTest::addColumn<bool>("wmicRun");

        // Column padding and the doubled \r must be stripped. The label counts in any case and
        // anywhere in the text: "old glimmercube backup" makes G: a device, which is still named
        // "G: GLIMMERCUBE", while C: is dropped.
        const QByteArray table = "DeviceID  VolumeName   \r\r\n"
                                 "C:        Windows      \r\r\n"
                                 "E:        GLIMMERCUBE  \r\r\n"
                                 "G:        old glimmercube backup\r\r\n";
        const QStringList e{u"E:"_s, u"E: GLIMMERCUBE"_s};
        const QStringList f{u"F:"_s, u"F: GLIMMERCUBE"_s};
        const QStringList g{u"G:"_s, u"G: GLIMMERCUBE"_s};

        QTest::newRow("powershell lines")
            << QByteArray("E:\r\nF:\r\n") << table << QList<QStringList>{e, f} << false;
        // F: stays ahead of E:, so the result is not sorted; the second F: is dropped. Bare \n
        // line ends work too.
        QTest::newRow("discovery order, duplicates removed")
            << QByteArray("F:\nE:\nF:\n") << table << QList<QStringList>{f, e} << false;
        QTest::newRow("blank powershell output falls back to wmic")
            << QByteArray(" \r\n") << table << QList<QStringList>{e, g} << true;
        // Null means that no script is written, unlike output that is merely blank. The table
        // alone would give E: and G:, so the empty result shows that wmic did not step in.
        QTest::newRow("no powershell: nothing, wmic not tried")
            << QByteArray() << table << QList<QStringList>{} << false;
    }

    void devicesFromTheWindowsTools()
    {
        QFETCH(QByteArray, powershell);
        QFETCH(QByteArray, wmic);
        QFETCH(QList<QStringList>, devices);
        QFETCH(bool, wmicRun);

        QTemporaryDir dir;
        const QDir tools(dir.path());
        if (!powershell.isNull())
            QVERIFY(writeTool(tools, u"powershell"_s, powershell));
        QVERIFY(writeTool(tools, u"wmic"_s, wmic));

        const CliRun run = runCli({u"devices"_s}, windowsLookupEnvironment(dir.path()));
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(devicesIn(run.out), devices);
        if (!powershell.isNull()) {
            // The script prints its prepared lines whatever it is asked, so a changed label filter
            // would go unnoticed unless the whole query is compared.
            QCOMPARE(recordedArguments(tools, u"powershell"_s),
                     (QStringList{
                         u"-NoProfile"_s, u"-Command"_s,
                         u"Get-Volume | Where-Object { $_.FileSystemLabel -ieq 'GLIMMERCUBE' } | "
                         "ForEach-Object { $_.DriveLetter + ':' }"_s}));
        }
        const QStringList wmicArguments = wmicRun
            ? QStringList{u"logicaldisk"_s, u"get"_s, u"DeviceID,VolumeName"_s}
            : QStringList{u"<not run>"_s};
        QCOMPARE(recordedArguments(tools, u"wmic"_s), wmicArguments);
    }

    // Compares exact bytes, since devicesIn cannot see member order, indentation or the final
    // newline.
    void devicesPrintsTheWrittenForm()
    {
        QTemporaryDir dir;
        QVERIFY(writeTool(QDir(dir.path()), u"powershell"_s, "E:\r\n"));
        CliRun run = runCli({u"devices"_s}, windowsLookupEnvironment(dir.path()));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(
            run.out,
            QByteArray("[\n  {\n    \"path\": \"E:\",\n    \"name\": \"E: GLIMMERCUBE\",\n"
                       "    \"identity\": {\n      \"volumeId\": null,\n      \"driveSerial\": "
                       "null\n    }\n  }\n]\n"));

        // Overwrites the first script. When both tools run but print nothing, the answer is an
        // empty array and success.
        QVERIFY(writeTool(QDir(dir.path()), u"powershell"_s, ""));
        QVERIFY(writeTool(QDir(dir.path()), u"wmic"_s, ""));
        run = runCli({u"devices"_s}, windowsLookupEnvironment(dir.path()));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray("[]\n"));
    }

    void watchPrintsSortedCompactLines()
    {
        QTemporaryDir dir;
        const QDir root(dir.path());
        QVERIFY(root.mkpath(u"b/cube"_s) && root.mkpath(u"a/GLIMMERCUBE"_s));
        // The folder no-tools is never created, so no tool is found there and the simulated drives
        // alone supply the devices.
        QProcessEnvironment environment = windowsLookupEnvironment(dir.filePath(u"no-tools"_s));
        environment.insert(u"GLIMMERCUBE_SIMULATED_DRIVES"_s,
                           dir.filePath(u"b/cube"_s) + QDir::listSeparator()
                               + dir.filePath(u"a/GLIMMERCUBE"_s));

        const CliRun run = runCli({u"watch"_s, u"--count"_s, u"1"_s}, environment);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // A simulated drive is a folder: it has no identity.
        const QByteArray unknown = R"("identity":{"volumeId":null,"driveSerial":null})";
        const QByteArray expected = "[{\"path\":\""
            + QFile::encodeName(dir.filePath(u"a/GLIMMERCUBE"_s)) + "\",\"name\":\"GLIMMERCUBE\","
            + unknown + "},{\"path\":\"" + QFile::encodeName(dir.filePath(u"b/cube"_s))
            + "\",\"name\":\"cube\"," + unknown + "}]\n";
        QCOMPARE(run.out, expected);
    }

    void badArgumentsFail_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("devices with an argument")
            << QStringList{u"devices"_s, u"E:"_s} << u"unexpected argument 'E:'"_s;
        QTest::newRow("count of zero") << QStringList{u"watch"_s, u"--count"_s, u"0"_s}
                                       << u"--count needs a whole number of at least 1, not '0'"_s;
        QTest::newRow("count not a number")
            << QStringList{u"watch"_s, u"--count=two"_s}
            << u"--count needs a whole number of at least 1, not 'two'"_s;
        QTest::newRow("count without value")
            << QStringList{u"watch"_s, u"--count"_s} << u"option --count needs a value N"_s;
        QTest::newRow("unknown option")
            << QStringList{u"watch"_s, u"--forever"_s} << u"unknown option '--forever'"_s;
        // The expected message is about --wait and not about /nowhere, so the value has to be
        // refused before the path matters.
        const QString waitNeeds = u"--wait needs a whole number of seconds from 1 to 3600, not "_s;
        QTest::newRow("eject waiting no time")
            << QStringList{u"eject"_s, u"--wait"_s, u"0"_s, u"/nowhere"_s} << waitNeeds + u"'0'"_s;
        QTest::newRow("eject waiting for ever")
            << QStringList{u"eject"_s, u"--wait=forever"_s, u"/nowhere"_s}
            << waitNeeds + u"'forever'"_s;
    }

    // Each row must begin with the command name, because first() supplies the message prefix. Only
    // the beginning of the error text is compared, so a hint may follow the message.
    void badArgumentsFail()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const CliRun run = runCli(arguments, QProcessEnvironment());
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.startsWith(u"glimmercube-cli "_s + arguments.first() + u": "_s + message),
                 qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(CliDevicesTest)
#include "tst_devices.moc"
