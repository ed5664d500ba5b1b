#include "shared/cli_runner.h"
#include "shared/scene_fixtures.h"

#include <QTest>

using namespace glimmercube;
using namespace glimmercube::testing;

namespace {

// An argument list written as one text, the arguments separated by "|".
QStringList words(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char('|'));
}

void writeSmallDevice(const TestTree &device, const TestTree &assets)
{
    writeDevice(device,
                {
                    {QStringLiteral("hello.json"),
                     sceneText("{'name': 'Hello', 'frames': [[['text', 'Hi | there']]]}")},
                    {QStringLiteral("fire.json"),
                     sceneText("{'name': ' Campfire ', 'frames': [[['fill', '#f00']]]}")},
                    {QStringLiteral("notes.txt"), QByteArray("1234")},
                },
                sceneText("{'scenes': 'animations', 'order': ['hello', 'fire', 'gone']}"));
    packagedSet(
        assets,
        {
            {QStringLiteral("hello.json"),
             sceneText("{'name': 'Hello ', 'frames': [[['text', 'Hello world']]]}")},
            {QStringLiteral("fire.json"), sceneText("{'name': 'Fire', 'frames': [[['fill']]]}")},
        });
}

} // namespace

class CliScenesTest : public QObject
{
    Q_OBJECT

private slots:
    void inspectAnswersTheWholeScreen()
    {
        TestTree device;
        TestTree assets;
        writeSmallDevice(device, assets);
        const CliRun run = runCli(
            {QStringLiteral("inspect"), QStringLiteral("--assets"), assets.path(), device.path()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));

        const qint64 used = device.read(QStringLiteral("showcard.json")).size()
            + device.read(QStringLiteral("animations/hello.json")).size()
            + device.read(QStringLiteral("animations/fire.json")).size() + 4;
        const Json expected = Json::parse(
            sceneText("{'summary': {'usedBytes': USED, 'totalBytes': 1990656},"
                      " 'order': ["
                      "  {'name': 'Hello', 'editable': true, 'label': 'Hi | there'},"
                      "  {'name': ' Campfire ', 'editable': false, 'label': ' Campfire '}],"
                      " 'available': ["
                      "  {'file': 'fire.json', 'sceneName': 'Campfire', 'textAnimation': false, "
                      "'text': 'Campfire',"
                      "   'dropName': 'Fire', 'editText': 'fire.json'},"
                      "  {'file': 'hello.json', 'sceneName': 'Hello', 'textAnimation': true, "
                      "'text': 'Hi | there',"
                      "   'dropName': 'Hello', 'editText': 'Hello world'},"
                      "  {'file': 'notes.txt', 'sceneName': 'notes.txt', 'textAnimation': false, "
                      "'text': 'notes.txt',"
                      "   'dropName': 'notes.txt', 'editText': 'notes.txt'}]}")
                .replace("USED", QByteArray::number(used)));
        QCOMPARE(run.out, json::writtenForm(expected) + '\n');
    }

    void inspectOfAnEmptyDirectory()
    {
        TestTree device;
        const CliRun run = runCli({QStringLiteral("inspect"), device.path()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(
            run.out,
            json::writtenForm(Json::parse(sceneText("{'summary': {'usedBytes': null, 'totalBytes': "
                                                    "1990656}, 'order': [], 'available': []}")))
                + '\n');
    }

    void editRewritesTheScene()
    {
        TestTree device;
        TestTree assets;
        writeSmallDevice(device, assets);
        const CliRun run = runCli({QStringLiteral("edit"), device.path(), QStringLiteral("Hello"),
                                   QStringLiteral("--name"), QString(), QStringLiteral("--text"),
                                   QStringLiteral("--assets | x")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.out,
                 json::writtenForm(Json{
                     {"file", device.path(QStringLiteral("animations/hello.json")).toStdString()}})
                     + '\n');
        QCOMPARE(
            device.read(QStringLiteral("animations/hello.json")),
            QByteArray(
                "{\n  \"name\": \"Hello\",\n  \"frames\": [\n    [\n      [\n        \"text\",\n"
                "        \"--assets | x\"\n      ]\n    ]\n  ]\n}"));

        const CliRun renamed =
            runCli({QStringLiteral("edit"), device.path(), QStringLiteral("fire.json"),
                    QStringLiteral("--name= Blaze "), QStringLiteral("--text=unused")});
        QVERIFY2(renamed.exitCode == 0, qPrintable(renamed.err));
        QVERIFY(
            device.read(QStringLiteral("animations/fire.json")).contains("\"name\": \"Blaze\""));
    }

    // Names pass through the command line as they are stored, a leading byte-order mark included.
    void editFindsANameThatBeginsWithAByteOrderMark()
    {
        TestTree device;
        writeDevice(device,
                    {{QStringLiteral("bom.json"),
                      sceneText("{'name': 'Bom', 'frames': [[['text', 'x']]]}")},
                     {QStringLiteral("marked.json"),
                      sceneText("{'name': '\\ufeffBom', 'frames': [[['text', 'x']]]}")}});
        const CliRun run =
            runCli({QStringLiteral("edit"), device.path(), QStringLiteral("\uFEFFBom"),
                    QStringLiteral("--text"), QStringLiteral("y")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(device.read(QStringLiteral("animations/marked.json")).contains("\"y\""));
        QCOMPARE(device.read(QStringLiteral("animations/bom.json")),
                 sceneText("{'name': 'Bom', 'frames': [[['text', 'x']]]}"));
    }

    void editFailures_data()
    {
        QTest::addColumn<QStringList>("arguments"); // "DEVICE" stands for the device root
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown display name")
            << words("DEVICE|Nobody|--text|x")
            << "Could not find actual filename for display name: Nobody\n";
        QTest::newRow("missing file") << words("DEVICE|gone.json|--text|x")
                                      << "Animation file not found: DEVICE/animations/gone.json\n";
        QTest::newRow("climbing file name")
            << words("DEVICE|../showcard.json|--text|x")
            << "Animation file not found: DEVICE/animations/../showcard.json\n";
        QTest::newRow("no text")
            << words("DEVICE|Hello|--name|x")
            << "usage: glimmercube-cli edit [--assets DIR] ROOT SCENE [--name NAME] --text TEXT\n";
        QTest::newRow("option without value")
            << words("DEVICE|Hello|--text") << "glimmercube-cli: --text needs a value\n";
    }

    void editFailures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        TestTree device;
        TestTree assets;
        writeSmallDevice(device, assets);
        const QByteArray before = device.read(QStringLiteral("animations/hello.json"));
        arguments.replaceInStrings(QStringLiteral("DEVICE"), device.path());
        const CliRun run = runCli(QStringList{QStringLiteral("edit")} + arguments);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, message.replace(QStringLiteral("DEVICE"), device.path()));
        QVERIFY(run.out.isEmpty());
        QCOMPARE(device.read(QStringLiteral("animations/hello.json")), before);
        QCOMPARE(device.read(QStringLiteral("showcard.json")),
                 sceneText("{'scenes': 'animations', 'order': ['hello', 'fire', 'gone']}"));
    }
};

QTEST_GUILESS_MAIN(CliScenesTest)
#include "tst_scenes.moc"
