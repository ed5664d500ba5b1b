/*
 * Runs the inspect and edit commands on small device trees in temporary folders and compares the
 * printed JSON, the error text and the files left behind. Most tests start from writeSmallDevice,
 * whose scenes differ in just the ways the commands must tell apart, and some add a further file
 * before runCli. Successful edits are checked twice, in the printed answer and in the stored
 * scene; failed ones must leave the device's files as they were.
 */
#include "shared/cli_runner.h"
#include "shared/scene_fixtures.h"

#include <QTest>

using namespace glimmercube;
using namespace glimmercube::testing;

namespace {

// An argument list written as one text, the arguments separated by "|".
QStringList words(const char *text)
{
    // Empty parts are kept, so "a||b" gives three arguments. An argument that itself contains "|"
    // cannot be written this way.
    return QString::fromUtf8(text).split(QLatin1Char('|'));
}

// The device holds a text animation (hello), a scene that is none (fire), a file that is no scene
// (notes.txt) and an order entry without a file (gone). The assets hold packaged scenes under the
// same two file names but with other names and frames, so a test can see which side a value came
// from.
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

        // Sizes are read back from the files instead of being written out here; the 4 is the
        // length of notes.txt, "1234".
        const qint64 used = device.read(QStringLiteral("showcard.json")).size()
            + device.read(QStringLiteral("animations/hello.json")).size()
            + device.read(QStringLiteral("animations/fire.json")).size() + 4;
        // The order follows the show card and leaves out gone, while the available files are
        // sorted by file name. For fire.json, sceneName is the device's name trimmed, editText
        // keeps its spaces, and dropName is the packaged "Fire". notes.txt has no scene name, so
        // its file name fills every text. USED is no valid JSON and must be replaced before
        // parsing.
        const Json expected = Json::parse(
            sceneText("{'summary': {'usedBytes': USED, 'totalBytes': 1990656},"
                      " 'order': ["
                      "  {'name': 'Hello', 'editable': true, 'label': 'Hi | there'},"
                      "  {'name': ' Campfire ', 'editable': false, 'label': ' Campfire '}],"
                      " 'available': ["
                      "  {'file': 'fire.json', 'sceneName': 'Campfire', 'textAnimation': false, "
                      "'text': 'Campfire',"
                      "   'dropName': 'Fire', 'editText': ' Campfire '},"
                      "  {'file': 'hello.json', 'sceneName': 'Hello', 'textAnimation': true, "
                      "'text': 'Hi | there',"
                      "   'dropName': 'Hello', 'editText': 'Hi | there'},"
                      "  {'file': 'notes.txt', 'sceneName': 'notes.txt', 'textAnimation': false, "
                      "'text': 'notes.txt',"
                      "   'dropName': 'notes.txt', 'editText': 'notes.txt'}]}")
                .replace("USED", QByteArray::number(used)));
        QCOMPARE(run.out, json::writtenForm(expected) + '\n');
    }

    // A missing show card is no error: the used size becomes null, not 0, and both lists are
    // empty.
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
        // An empty --name keeps the stored name "Hello". The value after --text begins with dashes
        // and looks like an option, yet it must be taken as the text, with its "|" unchanged.
        const CliRun run = runCli({QStringLiteral("edit"), device.path(), QStringLiteral("Hello"),
                                   QStringLiteral("--name"), QString(), QStringLiteral("--text"),
                                   QStringLiteral("--assets | x")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.out,
                 json::writtenForm(Json{
                     {"file", device.path(QStringLiteral("animations/hello.json")).toStdString()},
                     {"textStored", true}})
                     + '\n');
        // Pins the stored bytes: two-space indentation, name before frames, and no newline at the
        // end, unlike the printed answer.
        QCOMPARE(
            device.read(QStringLiteral("animations/hello.json")),
            QByteArray(
                "{\n  \"name\": \"Hello\",\n  \"frames\": [\n    [\n      [\n        \"text\",\n"
                "        \"--assets | x\"\n      ]\n    ]\n  ]\n}"));
    }

    // A scene is found by file name, by display name (first), else by an identifier that names
    // one file; a scene that is no text animation is renamed and says that its text was not stored.
    void editFindsTheSceneByAnyName_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("textStored");
        QTest::newRow("file name") << "fire.json"
                                   << "fire.json" << false;
        QTest::newRow("display name") << " Campfire "
                                      << "fire.json" << false;
        QTest::newRow("identifier") << "fire"
                                    << "fire.json" << false;
        // "hello" is both the display name of greeting.json and the identifier of hello.json, and
        // the display name wins. The name "Hello" in hello.json does not compete, because case
        // counts.
        QTest::newRow("display name before identifier") << "hello"
                                                        << "greeting.json" << true;
        QTest::newRow("identifier of a text animation") << "greeting"
                                                        << "greeting.json" << true;
    }

    void editFindsTheSceneByAnyName()
    {
        QFETCH(QString, scene);
        QFETCH(QString, file);
        QFETCH(bool, textStored);
        TestTree device;
        TestTree assets;
        writeSmallDevice(device, assets);
        device.write(QStringLiteral("animations/greeting.json"),
                     sceneText("{'name': 'hello', 'frames': [[['text', 'x']]]}"));

        // The spaces around Blaze belong to the argument and are trimmed before the name is
        // stored, as the check below expects.
        const CliRun run = runCli({QStringLiteral("edit"), device.path(), scene,
                                   QStringLiteral("--name= Blaze "), QStringLiteral("--text=new")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QString path = device.path(QStringLiteral("animations/") + file);
        QCOMPARE(run.out,
                 json::writtenForm(Json{{"file", path.toStdString()}, {"textStored", textStored}})
                     + '\n');
        const Json written = json::readObject(path);
        QVERIFY(written.at("name") == "Blaze");
        // Works in both directions: a text animation must contain the new text, and any other
        // scene must not, even though its name was changed.
        QCOMPARE(written.at("frames").dump().find("\"new\"") != std::string::npos, textStored);
    }

    // Names pass through the command line as they are stored, a leading byte-order mark included.
    void editFindsANameThatBeginsWithAByteOrderMark()
    {
        // The two names differ only by the leading mark. If it were lost on the way, "Bom" would
        // match bom.json and the wrong scene would be edited, hence the check that bom.json keeps
        // its bytes.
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

    // Exit code 1 means that the scene could not be settled on the device, 2 that the command line
    // itself is incomplete.
    void editFailures_data()
    {
        QTest::addColumn<QStringList>("arguments"); // "DEVICE" stands for the device root
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no scene of that name")
            << words("DEVICE|Nobody|--text|x") << 1
            << "No scene \"Nobody\" in 'DEVICE/animations': no display name, identifier or file "
               "name there matches it";
        // hello.json and hello.bak share the identifier hello, and neither has it as display name,
        // so edit refuses to choose.
        QTest::newRow("an identifier of two files")
            << words("DEVICE|hello|--text|x") << 1
            << "\"hello\" is the identifier of 2 scene files: TWINS";
        QTest::newRow("missing file") << words("DEVICE|gone.json|--text|x") << 1
                                      << "No scene file 'gone.json' in 'DEVICE/animations'";
        // From the scenes folder this path leads to the show card, which does exist; it must still
        // be reported as no scene file.
        QTest::newRow("climbing file name")
            << words("DEVICE|../showcard.json|--text|x") << 1
            << "No scene file '../showcard.json' in 'DEVICE/animations'";
        // The text is required even when just a new name is given.
        QTest::newRow("no text") << words("DEVICE|Hello|--name|x") << 2
                                 << "missing option --text TEXT; see 'glimmercube-cli edit --help'";
        QTest::newRow("option without value")
            << words("DEVICE|Hello|--text") << 2
            << "option --text needs a value TEXT; see 'glimmercube-cli edit --help'";
    }

    void editFailures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        TestTree device;
        TestTree assets;
        // The candidates are listed in the directory's order, which the file system decides.
        const QStringList twins =
            listingOrderOf(device, QStringLiteral("animations"),
                           {QStringLiteral("hello.json"), QStringLiteral("hello.bak")});
        writeSmallDevice(device, assets);
        // Written for every row, although only the row with two matching files needs it; its name
        // "Backup" matches no other row's argument.
        device.write(QStringLiteral("animations/hello.bak"), sceneText("{'name': 'Backup'}"));
        const QByteArray before = device.read(QStringLiteral("animations/hello.json"));
        // The device's path is known only now, so the placeholders in the row's own copy of the
        // arguments are filled in here.
        arguments.replaceInStrings(QStringLiteral("DEVICE"), device.path());
        message.replace(QStringLiteral("TWINS"),
                        QStringLiteral("'%1', '%2'").arg(twins.at(0), twins.at(1)));

        const CliRun run = runCli(QStringList{QStringLiteral("edit")} + arguments);
        QCOMPARE(run.exitCode, exitCode);
        // The whole error text is compared, final newline included, so no further output may
        // appear beside the message.
        QCOMPARE(run.err,
                 QStringLiteral("glimmercube-cli edit: ")
                     + message.replace(QStringLiteral("DEVICE"), device.path()) + u'\n');
        QVERIFY(run.out.isEmpty());
        QCOMPARE(device.read(QStringLiteral("animations/hello.json")), before);
        QCOMPARE(device.read(QStringLiteral("showcard.json")),
                 sceneText("{'scenes': 'animations', 'order': ['hello', 'fire', 'gone']}"));
    }
};

QTEST_GUILESS_MAIN(CliScenesTest)
#include "tst_scenes.moc"
