/*
 * Tests how drives are found, by the Windows lookup through powershell and wmic and by the
 * simulated finder that reads folders from an environment variable. The lookup rows run against a
 * runner that hands out prepared output and records its calls, so they show both the drives found
 * and which programs were started. The real process runner is exercised with Unix tools. The
 * remaining tests set environment variables that choose the finder and its simulated drives, and
 * check what the platform finder makes of them.
 */
#include "core/discovery/simulated_drive_finder.h"
#include "core/discovery/windows_drive_finder.h"
#include "core/support/failure.h"

#include <QDir>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <optional>

using namespace glimmercube;
using namespace Qt::StringLiterals;

namespace {

/// Prints prepared output per program, or fails to start a program that has none.
class ScriptedRunner final : public ProcessRunner
{
public:
    // A program without an entry cannot be started, while an entry with an empty text is a program
    // that ran and printed nothing. Fill this before the lookup starts, as the mutex does not
    // cover it.
    std::map<QString, QString> outputs;

    QString run(const QString &program, const QStringList &arguments) const override
    {
        {
            // The call is recorded before the output is looked up, so a program that fails to
            // start is listed as well. The inner block releases the lock before anything is
            // thrown.
            QMutexLocker lock(&m_mutex);
            m_calls.append(QStringList{program} + arguments);
        }
        // find() instead of operator[], which would insert an empty output for an unknown program
        // and is not available in a const method.
        const auto found = outputs.find(program);
        if (found == outputs.end())
            throw Failure::fromSystem(
                QStringLiteral("Cannot run '%1': No such file or directory").arg(program));
        return found->second;
    }

    QList<QStringList> calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

private:
    // Mutable because run() and calls() are const but have to lock the mutex, and run() also
    // appends to the list.
    mutable QMutex m_mutex;
    mutable QList<QStringList> m_calls;
};

const QString notStarted; // a null output: the program cannot be started

// The exact script the finder has to pass. It selects volumes by label, ignoring case, and prints
// the drive letter with a colon, such as "E:".
const QString powershellScript =
    QStringLiteral("Get-Volume | Where-Object { $_.FileSystemLabel -ieq 'GLIMMERCUBE' } | "
                   "ForEach-Object { $_.DriveLetter + ':' }");

} // namespace

class DriveFinderTest : public QObject
{
    Q_OBJECT

private slots:
    void windowsLookup_data()
    {
        QTest::addColumn<QString>("powershell");
        QTest::addColumn<QString>("wmic");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("programsRun");

        const QStringList both{QStringLiteral("powershell"), QStringLiteral("wmic")};
        const QStringList powershellOnly{QStringLiteral("powershell")};
        // Two lines carry the label: E: exactly, and G: inside a longer name in lower case. The
        // search ignores case and accepts the label anywhere in the line, so this table gives E:
        // and G:.
        const QString wmicTable = QStringLiteral("DeviceID  VolumeName       \r\n"
                                                 "C:        Windows          \r\n"
                                                 "E:        GLIMMERCUBE      \r\n"
                                                 "G:        my glimmercube 2 \r\n"
                                                 "\r\n");

        QTest::newRow("CRLF lines, wmic not run")
            << QStringLiteral("E:\r\nF:\r\n") << wmicTable << QStringList{u"E:"_s, u"F:"_s}
            << powershellOnly;
        // F:, E:, F: becomes F:, E:, so the result is neither sorted nor repeated.
        QTest::newRow("duplicates keep first appearance")
            << QStringLiteral("F:\nE:\nF:\n") << notStarted << QStringList{u"F:"_s, u"E:"_s}
            << powershellOnly;
        QTest::newRow("blank lines and padding trimmed")
            << QStringLiteral("\r\n  E:  \r\n\r\n\n\tF:\r\n") << notStarted
            << QStringList{u"E:"_s, u"F:"_s} << powershellOnly;
        // PowerShell's output is not checked for the shape of a drive letter: a lower-case letter
        // and even a bare colon pass through.
        QTest::newRow("pieces taken unchanged") << QStringLiteral("e:\r\n:\r\n") << notStarted
                                                << QStringList{u"e:"_s, u":"_s} << powershellOnly;
        // Trimming leaves no pieces, which counts the same as no output.
        QTest::newRow("whitespace-only output falls back to wmic")
            << QStringLiteral(" \r\n\t \r\n") << wmicTable << QStringList{u"E:"_s, u"G:"_s} << both;
        QTest::newRow("empty output falls back to wmic")
            << u""_s << wmicTable << QStringList{u"E:"_s, u"G:"_s} << both;
        // Both lines contain the label, but one has a lower-case letter and the other none, so the
        // list stays empty.
        QTest::newRow("wmic line without an upper-case drive letter adds nothing")
            << u""_s << QStringLiteral("e:  GLIMMERCUBE\r\n    GLIMMERCUBE\r\n") << QStringList{}
            << both;
        // The lower-case "e:" is passed over, "F:" is the first match, and "G:" is ignored because
        // a line adds one drive at most.
        QTest::newRow("wmic letter searched in the line as printed")
            << u""_s << QStringLiteral("e: glimmercube F: G:\r\n") << QStringList{u"F:"_s} << both;
        // The last line has no line end and still counts.
        QTest::newRow("wmic duplicates removed")
            << u""_s << QStringLiteral("E: GLIMMERCUBE\nE: GlimmerCube\nD: GLIMMERCUBE")
            << QStringList{u"E:"_s, u"D:"_s} << both;
        QTest::newRow("wmic without a device")
            << u""_s << QStringLiteral("DeviceID  VolumeName\r\nC:        Windows\r\n")
            << QStringList{} << both;
        // A failed start ends the lookup, unlike empty output. The wmic table would have given E:
        // and G:, so the empty list shows that it was not consulted.
        QTest::newRow("powershell cannot start: empty, wmic not tried")
            << notStarted << wmicTable << QStringList{} << powershellOnly;
        // The runner's Failure does not leave findDrives(); the caller just gets an empty list.
        QTest::newRow("wmic cannot start: empty") << u""_s << notStarted << QStringList{} << both;
    }

    void windowsLookup()
    {
        QFETCH(QString, powershell);
        QFETCH(QString, wmic);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, programsRun);

        auto runner = std::make_shared<ScriptedRunner>();
        // isNull() and not isEmpty(): u""_s is empty but not null, so it gets an entry and stands
        // for a program that printed nothing. notStarted gets none, which makes the runner throw.
        if (!powershell.isNull())
            runner->outputs[QStringLiteral("powershell")] = powershell;
        if (!wmic.isNull())
            runner->outputs[QStringLiteral("wmic")] = wmic;

        QCOMPARE(WindowsDriveFinder(runner).findDrives(), expected);
        QStringList programs;
        for (const QStringList &call : runner->calls())
            programs.append(call.first());
        // Compares the order as well: powershell comes first, and wmic follows only as a fallback.
        QCOMPARE(programs, programsRun);
    }

    void windowsLookupRunsTheToolsWithTheirArguments()
    {
        auto runner = std::make_shared<ScriptedRunner>();
        // Empty output from powershell is what makes the finder go on to wmic, so one lookup shows
        // both argument lists.
        runner->outputs[QStringLiteral("powershell")] = u""_s;
        runner->outputs[QStringLiteral("wmic")] = u""_s;
        WindowsDriveFinder(runner).findDrives();
        const QList<QStringList> expected{
            {QStringLiteral("powershell"), QStringLiteral("-NoProfile"), QStringLiteral("-Command"),
             powershellScript},
            {QStringLiteral("wmic"), QStringLiteral("logicaldisk"), QStringLiteral("get"),
             QStringLiteral("DeviceID,VolumeName")}};
        QCOMPARE(runner->calls(), expected);
    }

    void systemRunnerRunsRealPrograms()
    {
#ifndef Q_OS_UNIX
        QSKIP("drives /bin/sh");
#else
        SystemProcessRunner runner(5000);
        // Only standard output counts; the exit code and standard error do not.
        QCOMPARE(runner.run(u"sh"_s, {u"-c"_s, u"printf 'E:\\r\\n'; echo noise >&2; exit 3"_s}),
                 u"E:\r\n"_s);
        // Arguments reach the program as given, with no shell in between.
        QCOMPARE(runner.run(u"printf"_s, {u"%s|"_s, u"$_ 'x'"_s, u"a b"_s}), u"$_ 'x'|a b|"_s);
        // A program that cannot be started throws instead of returning an empty text, which is how
        // the Windows lookup tells the two cases apart.
        QVERIFY_THROWS_EXCEPTION(Failure, runner.run(u"no-such-tool-glimmercube"_s, {}));

        SystemProcessRunner impatient(100);
        try {
            // The limit runs out long before the ten-second sleep ends, so run() has to give up
            // with a Failure. QFAIL is reached only if it returned normally.
            impatient.run(u"sleep"_s, {u"10"_s});
            QFAIL("a hung program was waited for");
        } catch (const Failure &failure) {
            QVERIFY2(failure.description().startsWith(u"Timeout: "_s),
                     qPrintable(failure.description()));
        }
#endif
    }

    void simulatedDrivesFollowTheEnvironment()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("one")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("two words")));
        const QString one = dir.filePath(QStringLiteral("one"));
        // The added slash checks that the entry comes back as written, not as a normalised path.
        const QString two = dir.filePath(QStringLiteral("two words")) + QLatin1Char('/');
        const QString missing = dir.filePath(QStringLiteral("missing"));
        // The platform's own list separator, a colon on Unix and a semicolon on Windows, where a
        // colon is part of a path.
        const QChar sep = QDir::listSeparator();

        // One finder serves all the lookups below, so a value remembered from an earlier one would
        // show up as a wrong list.
        SimulatedDriveFinder finder;
        qunsetenv("GLIMMERCUBE_SIMULATED_DRIVES");
        QCOMPARE(finder.findDrives(), QStringList{});

        // Entries are kept as written (trailing separator included); missing ones and empty
        // entries are skipped; the variable is read at every lookup.
        qputenv("GLIMMERCUBE_SIMULATED_DRIVES",
                (sep + one + sep + missing + sep + two + sep + one + sep).toLocal8Bit());
        // The variable splits into an empty entry, one, missing, two, one and another empty entry.
        // The second "one" is dropped as a repeat, which leaves one and two in that order.
        QCOMPARE(finder.findDrives(), (QStringList{one, two}));

        qputenv("GLIMMERCUBE_SIMULATED_DRIVES", two.toLocal8Bit());
        QCOMPARE(finder.findDrives(), QStringList{two});
        qunsetenv("GLIMMERCUBE_SIMULATED_DRIVES");
    }

    void simulatedDrivesHaveNoIdentity()
    {
        // A folder is no volume: it must not pass for the disk it sits on, whichever backend
        // reads it.
        QTemporaryDir dir;
        qputenv("GLIMMERCUBE_SIMULATED_DRIVES", dir.path().toLocal8Bit());
        QCOMPARE(SimulatedDriveFinder().findIdentifiedDrives(),
                 (QList<FoundDrive>{{dir.path(), {}}}));
        for (const char *backend : {"none", "mounts"}) {
            qputenv("GLIMMERCUBE_DRIVE_FINDER", backend);
            // Simulated drives come after the backend's own. With "mounts" the machine running the
            // test may have real drives ahead of them, so just the last entry is compared.
            QCOMPARE(platformDriveFinder()->findIdentifiedDrives().constLast(),
                     (FoundDrive{dir.path(), {}}));
            QCOMPARE(readDeviceIdentity(dir.path()), DeviceIdentity{});
        }
        qputenv("GLIMMERCUBE_DRIVE_FINDER", "none");
        qunsetenv("GLIMMERCUBE_SIMULATED_DRIVES");
    }

    void platformFinderAddsSimulatedDrivesToTheForcedWindowsLookup()
    {
        // With the Windows lookup forced and no tools on PATH, only the simulated drive is found.
        QTemporaryDir dir;
        const QByteArray path = qgetenv("PATH");
        // This folder is never created, so neither powershell nor wmic can be started, even on a
        // machine that has them.
        qputenv("PATH", dir.filePath(QStringLiteral("no-tools-here")).toLocal8Bit());
        qputenv("GLIMMERCUBE_DRIVE_FINDER", "windows");
        qputenv("GLIMMERCUBE_SIMULATED_DRIVES", dir.path().toLocal8Bit());
        const QStringList found = platformDriveFinder()->findDrives();
        // The environment is put back before the comparison, because a failing QCOMPARE returns
        // from the test at once.
        qputenv("PATH", path);
        qunsetenv("GLIMMERCUBE_DRIVE_FINDER");
        qunsetenv("GLIMMERCUBE_SIMULATED_DRIVES");
        QCOMPARE(found, QStringList{dir.path()});
    }
};

QTEST_GUILESS_MAIN(DriveFinderTest)
#include "tst_drive_finder.moc"
