// Starts the application (its probe build, which adds only the screenshot seam) under the current
// display with simulated drives and reads back what its window showed.
#include "shared/demo_device.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace glimmercube::testing;

namespace {

QString applicationPath()
{
    return QStringLiteral(GLIMMERCUBE_GUI_PATH);
}

struct Run
{
    // Stays -1 when the program does not start or finish in time, so a test comparing it with 0
    // fails.
    int exitCode = -1;
    QStringList tiles;
    QImage screenshot;
};

// Blocks until the program has quit by itself, which the screenshot hook makes it do. The results
// come back by three ways: the exit code, the tile lines on stderr and the picture file.
Run runApplication(const QStringList &drives, const QString &screenshotPath)
{
    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GLIMMERCUBE_SIMULATED_DRIVES"),
                       drives.join(QDir::listSeparator()));
    // Only the simulated drives: volumes mounted on the machine must not reach the test.
    environment.insert(QStringLiteral("GLIMMERCUBE_DRIVE_FINDER"), QStringLiteral("none"));
    environment.insert(QStringLiteral("GLIMMERCUBE_SCREENSHOT"), screenshotPath);
    environment.insert(QStringLiteral("GLIMMERCUBE_SCREENSHOT_DELAY_MS"), QStringLiteral("2500"));
    // Replaces any platform plugin chosen in the caller's environment, which is why initTestCase
    // asks for a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    app.setProcessEnvironment(environment);
    app.start(applicationPath(), {});
    Run run;
    // Far longer than the 2.5 s screenshot delay set above, so only a stuck or unstarted program
    // ends up here.
    if (!app.waitForFinished(60000)) {
        app.kill();
        // Reaps the killed process before the QProcess is destroyed.
        app.waitForFinished();
        return run;
    }
    run.exitCode = app.exitCode();
    const QString errors = QString::fromUtf8(app.readAllStandardError());
    for (const QString &line : errors.split(QLatin1Char('\n'))) {
        // Other output on stderr is passed over; the prefix is 6 characters long, so "tile: CUBE2"
        // gives "CUBE2".
        if (line.startsWith(QLatin1String("tile: ")))
            run.tiles.append(line.mid(6));
    }
    // If the file cannot be loaded the image stays null, which the tests check for.
    run.screenshot.load(screenshotPath);
    return run;
}

} // namespace

class TestGuiEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs a display: run under xvfb-run (scripts/test.sh does)");
        // A failure here keeps the test functions from running, and the message names the path
        // that was looked for.
        QVERIFY2(QFile::exists(applicationPath()), qPrintable(applicationPath()));
    }

    void twoDemoDevicesShowTwoTiles()
    {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        // The two copies sit in separate parent folders, and the last folder of each path is the
        // name its tile is expected to show.
        const QString first = copyDemoDevice(work, QStringLiteral("first/GLIMMERCUBE"));
        const QString second = copyDemoDevice(work, QStringLiteral("second/CUBE2"));
        QVERIFY(!first.isEmpty());
        QVERIFY(!second.isEmpty());

        const Run run = runApplication({first, second}, work.filePath(QStringLiteral("home.png")));
        QCOMPARE(run.exitCode, 0);
        // Compares the order as well: tiles must appear in the order in which the drives were
        // passed.
        QCOMPARE(run.tiles, (QStringList{QStringLiteral("GLIMMERCUBE"), QStringLiteral("CUBE2")}));
        QVERIFY(!run.screenshot.isNull());
        QVERIFY(run.screenshot.width() >= 400);
    }

    void noDeviceShowsEmptyHome()
    {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        // With no simulated drive and the drive finder set to none, the window must still open and
        // be captured, without a tile.
        const Run run = runApplication({}, work.filePath(QStringLiteral("empty.png")));
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.tiles.isEmpty());
        QVERIFY(!run.screenshot.isNull());
    }
};

QTEST_GUILESS_MAIN(TestGuiEndToEnd)
#include "tst_gui_end_to_end.moc"
