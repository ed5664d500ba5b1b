#include "core/files/json_file.h"
#include "shared/cli_runner.h"
#include "shared/demo_device.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace glimmercube;
using namespace glimmercube::testing;

namespace {

qint64 bytesBelow(const QString &root)
{
    qint64 total = 0;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        total += QFileInfo(it.next()).size();
    return total;
}

// JSON in one compact line, so values compare (and print) as text.
QString compact(const Json &value)
{
    return QString::fromStdString(value.dump());
}

QString parsedOutput(const CliRun &run)
{
    try {
        return compact(json::parse(run.out));
    } catch (...) {
        return QStringLiteral("not JSON: ") + QString::fromUtf8(run.out);
    }
}

QStringList words(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

} // namespace

class CliContentTest : public QObject
{
    Q_OBJECT

private slots:
    void listsTheDemoDevice_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("order")
            << words("order")
            << QByteArray(
                   R"(["Hello", "News Ticker", "Campfire", "Countdown", "  Desk Clock ", "Party Lights"])");
        QTest::newRow("available, assets given after the root")
            << words("available|ROOT|--assets|ASSETS")
            << QByteArray(
                   R"(["birthday.json", "clock.json", "countdown.json", "fire.json", "hello.json", "notes.txt",
                "party.json", "ticker.json"])");
        QTest::newRow("order, assets given first")
            << words("order|--assets=ASSETS")
            << QByteArray(
                   R"(["Hello", "News Ticker", "Campfire", "Countdown", "  Desk Clock ", "Party Lights"])");
        QTest::newRow("save-order maps and writes")
            << words("save-order|ROOT|Campfire|  Desk Clock |Happy Birthday|clock.json|Clock Face")
            << QByteArray(R"(["fire", "clock", "birthday", "clock", "Clock Face"])");
        QTest::newRow("save-order of nothing") << words("save-order") << QByteArray("[]");
    }

    void listsTheDemoDevice()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        const QString root = copyDemoDevice(dir);
        if (!arguments.contains(QStringLiteral("ROOT")))
            arguments.insert(1, QStringLiteral("ROOT"));
        arguments.replaceInStrings(QStringLiteral("ROOT"), root);
        arguments.replaceInStrings(QStringLiteral("ASSETS"),
                                   QStringLiteral(GLIMMERCUBE_SOURCE_DIR "/assets"));

        const CliRun run = runCli(arguments);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(parsedOutput(run), compact(json::parse(expected)));
        if (arguments.first() == QLatin1String("save-order")) {
            const Json card = json::readObject(root + QStringLiteral("/showcard.json"));
            QCOMPARE(compact(card),
                     compact(Json({{"scenes", "animations"},
                                   {"order", json::parse(expected)},
                                   {"brightness", 80}})));
        }
    }

    void summaryOfTheDemoDevice()
    {
        QTemporaryDir dir;
        const QString root = copyDemoDevice(dir);
        CliRun run = runCli({QStringLiteral("summary"), root});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(parsedOutput(run),
                 compact(Json({{"usedBytes", bytesBelow(root)}, {"totalBytes", 1990656}})));

        run = runCli({QStringLiteral("summary"), dir.filePath(QStringLiteral("unplugged"))});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray("{\n  \"usedBytes\": null,\n  \"totalBytes\": null\n}\n"));
    }

    void failuresGoToStandardError_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("save without a show card")
            << words("save-order|NOCARD|Hello") << "Exception: showcard.json not found";
        QTest::newRow("missing root argument") << words("order") << "usage: glimmercube-cli order";
        QTest::newRow("extra argument")
            << words("available|ROOT|more") << "usage: glimmercube-cli available";
        QTest::newRow("assets without a directory")
            << words("summary|ROOT|--assets") << "--assets needs a directory";
        QTest::newRow("assets directory missing")
            << words("order|ROOT|--assets|NOWHERE") << "assets directory 'NOWHERE' not found";
    }

    void failuresGoToStandardError()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString root = copyDemoDevice(dir);
        const QString noCard = dir.filePath(QStringLiteral("nocard"));
        QVERIFY(QDir().mkpath(noCard + QStringLiteral("/animations")));
        arguments.replaceInStrings(QStringLiteral("NOCARD"), noCard);
        arguments.replaceInStrings(QStringLiteral("ROOT"), root);
        const QString nowhere = dir.filePath(QStringLiteral("nowhere"));
        arguments.replaceInStrings(QStringLiteral("NOWHERE"), nowhere);
        message.replace(QStringLiteral("NOWHERE"), nowhere);

        const CliRun run = runCli(arguments);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(noCard + QStringLiteral("/showcard.json")));
    }
};

QTEST_GUILESS_MAIN(CliContentTest)
#include "tst_content.moc"
