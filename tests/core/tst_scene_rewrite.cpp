/*
 * Checks the rewrite of a scene's name and text against small device folders on disk: which file a
 * scene name leads to, the exact bytes written, and what a failure leaves behind. The tests fill a
 * TestTree, call a rewrite or lookup function on it and read the files back.
 * updateTextAnimationFile answers with a bool and logs its failures, whereas the other functions
 * throw a Failure; failures() puts one scene through both kinds and expects the same message. The
 * last tests use links to check that no write leaves the device.
 */
#include "shared/scene_fixtures.h"

#include "core/content/device_scenes.h"
#include "core/scenes/scene_rewrite.h"
#include "core/support/failure.h"
#include "core/support/logger.h"

#include <QFile>
#include <QMap>
#include <QTest>

using namespace glimmercube;
using namespace glimmercube::testing;

namespace {

// Global because a Qt message handler is a plain function that cannot carry data of its own. It
// keeps growing across rows, so a test has to clear it before installing captureMessages.
QStringList g_logged;

void captureMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg)
        g_logged.append(message);
}

// The description of the failure the rewrite throws, or an empty text when it succeeds.
QString rewriteFailure(const QString &scene, const EditResult &edit, const QString &root)
{
    try {
        rewriteTextAnimationFile(scene, edit, root);
        return {};
    } catch (const Failure &failure) {
        return failure.description();
    }
}

// Written on one line, unlike the indented form a rewrite produces, so a comparison with these
// bytes also notices a rewrite that kept the values.
const QByteArray kGreeting =
    sceneText("{'name': 'Greeting', 'frames': [[['text', 'Good morning']]]}");

} // namespace

class SceneRewriteTest : public QObject
{
    Q_OBJECT

private slots:
    // A row is a file, the scene and edit to apply, and the exact bytes afterwards: two spaces of
    // indentation, an empty array on one line, non-ASCII text as raw UTF-8 and no line break at
    // the end. A plain literal streamed into a row is stored as a QString, so the byte columns
    // need a QByteArray or sceneText.
    void rewrittenBytes_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("after");

        // The name is trimmed and, as the file has none, added after the last member. In the
        // frames only the second item of the text element is replaced; its options, the fill
        // element and the second frame stay. Quotes, backslash, tab and line break in the text
        // come out as JSON escapes.
        QTest::newRow("name appended last, later items and members kept")
            << sceneText("{'id': 7, 'frames': [[['text', 'Old', {'x': 0, 'color': '#FFD54F'}], "
                         "['fill', '#000']], "
                         "[['pixels', []]]], 'speed': 1.5}")
            << "scene.json"
            << "  New Name "
            << "Line 1\nLine \"2\"\t\\"
            << QByteArray(
                   "{\n  \"id\": 7,\n  \"frames\": [\n    [\n      [\n        \"text\",\n"
                   "        \"Line 1\\nLine \\\"2\\\"\\t\\\\\",\n        {\n          \"x\": 0,\n"
                   "          \"color\": \"#FFD54F\"\n        }\n      ],\n      [\n        "
                   "\"fill\",\n"
                   "        \"#000\"\n      ]\n    ],\n    [\n      [\n        \"pixels\",\n       "
                   " []\n"
                   "      ]\n    ]\n  ],\n  \"speed\": 1.5,\n  \"name\": \"New Name\"\n}");
        // The name keeps its place between frames and z, since an existing member is overwritten
        // and not removed and added again.
        QTest::newRow("name kept in place, found by display name")
            << sceneText("{'frames': [[['text', 'Hi']]], 'name': 'Greeting', 'z': null}")
            << "Greeting"
            << "Welcome"
            << "Grüße ☃"
            << QByteArray("{\n  \"frames\": [\n    [\n      [\n        \"text\",\n        \"Grüße "
                          "☃\"\n      ]\n"
                          "    ]\n  ],\n  \"name\": \"Welcome\",\n  \"z\": null\n}");
        // A name of spaces only is empty once trimmed and then means no change, while the text is
        // still replaced.
        QTest::newRow("blank name keeps the name")
            << sceneText("{'name': 'Greeting', 'frames': [[['text', 'Hi']]]}") << "scene.json"
            << "  "
            << "Bye"
            << QByteArray("{\n  \"name\": \"Greeting\",\n  \"frames\": [\n    [\n      [\n        "
                          "\"text\",\n"
                          "        \"Bye\"\n      ]\n    ]\n  ]\n}");
        QTest::newRow("a bar stays in both values")
            << sceneText("{'name': 'Old', 'frames': [[['text', 'x']]]}") << "scene.json"
            << "A|B"
            << "left | right|"
            << QByteArray(
                   "{\n  \"name\": \"A|B\",\n  \"frames\": [\n    [\n      [\n        \"text\",\n"
                   "        \"left | right|\"\n      ]\n    ]\n  ]\n}");
        // The text has nowhere to go and is dropped, yet the rewrite succeeds and stores the name.
        QTest::newRow("no text element keeps the frames")
            << sceneText("{'name': 'Fire', 'frames': [[['fill', '#f00']]]}") << "Fire"
            << "Blaze"
            << "unused"
            << QByteArray(
                   "{\n  \"name\": \"Blaze\",\n  \"frames\": [\n    [\n      [\n        \"fill\",\n"
                   "        \"#f00\"\n      ]\n    ]\n  ]\n}");
        QTest::newRow("one-item text element keeps the frames")
            << sceneText("{'name': 'Short', 'frames': [[['text']]]}") << "scene.json"
            << ""
            << "unused"
            << QByteArray("{\n  \"name\": \"Short\",\n  \"frames\": [\n    [\n      [\n        "
                          "\"text\"\n      ]\n"
                          "    ]\n  ]\n}");
        QTest::newRow("no frames") << sceneText("{'name': 'Bare'}") << "Bare"
                                   << "Named"
                                   << "unused" << QByteArray("{\n  \"name\": \"Named\"\n}");
        QTest::newRow("empty frames") << sceneText("{'frames': []}") << "scene.json"
                                      << ""
                                      << "unused" << QByteArray("{\n  \"frames\": []\n}");
        // Equal values do not skip the write: the compact file still comes out indented.
        QTest::newRow("same text rewritten in the written form")
            << QByteArray("{\"name\":\"Greeting\",\"frames\":[[[\"text\",\"Good morning\"]]]}")
            << "Greeting"
            << "Greeting"
            << "Good morning"
            << QByteArray("{\n  \"name\": \"Greeting\",\n  \"frames\": [\n    [\n      [\n        "
                          "\"text\",\n"
                          "        \"Good morning\"\n      ]\n    ]\n  ]\n}");
        // Integers of up to 39 digits come back digit for digit, which a double with its roughly
        // 17 could not do. Floating-point numbers keep their value but not their spelling: 1.5e3
        // is written as 1500.0. The sign of -0.0 survives.
        QTest::newRow("long integers and untouched numbers keep their value")
            << QByteArray(
                   "{\"id\": 123456789012345678901234567890, \"low\": "
                   "-98765432109876543210987654321, "
                   "\"max\": 18446744073709551615, \"rate\": 1.5e3, \"zero\": -0.0, "
                   "\"frames\": [[[\"text\", \"x\", 340282366920938463463374607431768211456]]]}")
            << "scene.json"
            << ""
            << "y"
            << QByteArray(
                   "{\n  \"id\": 123456789012345678901234567890,\n  \"low\": "
                   "-98765432109876543210987654321,\n"
                   "  \"max\": 18446744073709551615,\n  \"rate\": 1500.0,\n  \"zero\": -0.0,\n  "
                   "\"frames\": [\n"
                   "    [\n      [\n        \"text\",\n        \"y\",\n"
                   "        340282366920938463463374607431768211456\n      ]\n    ]\n  ]\n}");
        // U+FEFF is stripped neither in the lookup nor from the text, and is written as the bytes
        // ef bb bf. The expected literal is split after the last of them because the B of Bom is a
        // hex digit and would be read as part of the escape.
        QTest::newRow("a byte-order mark is part of the display name and the text")
            << sceneText("{'name': '\\ufeffBom', 'frames': [[['text', 'x']]]}")
            << QStringLiteral("\uFEFFBom") << "" << QStringLiteral("\uFEFFHi")
            << QByteArray("{\n  \"name\": \"\xef\xbb\xbf"
                          "Bom\",\n  \"frames\": [\n    [\n      [\n"
                          "        \"text\",\n        \"\xef\xbb\xbfHi\"\n      ]\n    ]\n  ]\n}");
        // A name that is no string cannot serve as a display name, so the file answers to its
        // identifier, here the file name without .json. The number is then replaced by a string in
        // the same place.
        QTest::newRow("name that is no string, found by identifier")
            << sceneText("{'name': 5, 'frames': [[['text', 'x']]]}") << "scene"
            << "Five"
            << "y"
            << QByteArray(
                   "{\n  \"name\": \"Five\",\n  \"frames\": [\n    [\n      [\n        \"text\",\n"
                   "        \"y\"\n      ]\n    ]\n  ]\n}");
        QTest::newRow("null name, found by identifier")
            << sceneText("{'name': null, 'frames': [[['text', 'x']]]}") << "scene"
            << "Named"
            << "y"
            << QByteArray(
                   "{\n  \"name\": \"Named\",\n  \"frames\": [\n    [\n      [\n        \"text\",\n"
                   "        \"y\"\n      ]\n    ]\n  ]\n}");
    }

    void rewrittenBytes()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, scene);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QByteArray, after);

        TestTree tree;
        writeDevice(tree,
                    {{QStringLiteral("other.json"), sceneText("{'name': 'Other'}")},
                     {QStringLiteral("scene.json"), before}});
        QVERIFY(updateTextAnimationFile(scene, {name, text}, tree.path()));
        QCOMPARE(tree.read(QStringLiteral("animations/scene.json")), after);
        QCOMPARE(tree.read(QStringLiteral("animations/other.json")),
                 sceneText("{'name': 'Other'}"));
    }

    // The text goes in only where the first frame has a text element with a second item to
    // replace. An empty first frame is accepted and just stores no text, unlike the null one in
    // failures_data().
    void textStoredSaysWhetherTheTextWentIn_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("textStored");
        QTest::newRow("text element") << sceneText("{'frames': [[['text', 'x', 1]]]}") << true;
        QTest::newRow("other element") << sceneText("{'frames': [[['fill', '#f00']]]}") << false;
        QTest::newRow("text element of one item") << sceneText("{'frames': [[['text']]]}") << false;
        QTest::newRow("empty first frame") << sceneText("{'frames': [[]]}") << false;
        QTest::newRow("no frames") << sceneText("{'name': 'Bare'}") << false;
    }

    void textStoredSaysWhetherTheTextWentIn()
    {
        QFETCH(QByteArray, before);
        QFETCH(bool, textStored);
        TestTree tree;
        writeDevice(tree, {{QStringLiteral("scene.json"), before}});
        const SceneRewrite rewrite =
            rewriteTextAnimationFile(QStringLiteral("scene.json"),
                                     {QStringLiteral("Named"), QStringLiteral("new")}, tree.path());
        QCOMPARE(rewrite.path, tree.path(QStringLiteral("animations/scene.json")));
        QCOMPARE(rewrite.textStored, textStored);
        // The name is written in each of these rows, also where the text was not.
        QVERIFY(tree.read(QStringLiteral("animations/scene.json")).contains("\"Named\""));
    }

    // The command line's lookup: a file name, the display-name search, then an identifier or
    // file name that names exactly one file.
    void findsASceneByAnyName_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("found"); // the file, or the failure with %1 for the folder
        QTest::newRow("file name") << "greeting.json"
                                   << "greeting.json";
        QTest::newRow("display name") << "Greeting"
                                      << "greeting.json";
        // news.json is called ticker and ticker.json is called News, so this word fits one file by
        // display name and another by identifier; the display name wins.
        QTest::newRow("display name before identifier") << "ticker"
                                                        << "news.json";
        // Falls through to the identifier of news.json because the display name News differs in
        // case.
        QTest::newRow("identifier of one file") << "news"
                                                << "news.json";
        QTest::newRow("file name without .json") << "notes.txt"
                                                 << "notes.txt";
        QTest::newRow("identifier of two files")
            << "greeting"
            << "\"greeting\" is the identifier of 2 scene files: TWINS";
        QTest::newRow("nothing answers")
            << "Nobody"
            << "No scene \"Nobody\" in '%1': no display name, identifier or file name there "
               "matches it";
        QTest::newRow("no such file") << "gone.json"
                                      << "No scene file 'gone.json' in '%1'";
        QTest::newRow("climbing file name") << "../showcard.json"
                                            << "No scene file '../showcard.json' in '%1'";
    }

    void findsASceneByAnyName()
    {
        QFETCH(QString, scene);
        QFETCH(QString, found);
        TestTree tree;
        writeDevice(tree, {});
        // The file system decides in which order a folder lists its files, so the message about
        // two matches cannot be written down in advance. The names reported here replace the word
        // TWINS in the expected text.
        const QStringList twins =
            listingOrderOf(tree, QStringLiteral("animations"),
                           {QStringLiteral("greeting.json"), QStringLiteral("greeting.bak")});
        writeDevice(tree,
                    {{QStringLiteral("greeting.json"), kGreeting},
                     {QStringLiteral("greeting.bak"), sceneText("{'name': 'Old Greeting'}")},
                     {QStringLiteral("news.json"), sceneText("{'name': 'ticker'}")},
                     {QStringLiteral("ticker.json"), sceneText("{'name': 'News'}")},
                     {QStringLiteral("notes.txt"), QByteArray("notes")}});
        found.replace(QStringLiteral("TWINS"),
                      QStringLiteral("'%1', '%2'").arg(twins.value(0), twins.value(1)));
        if (found.contains(QLatin1String("%1")))
            found = found.arg(tree.path(QStringLiteral("animations")));

        DeviceScenes device(tree.path());
        QString answer;
        // A failure's description takes the place of the answer, so one column can expect either.
        try {
            answer = findSceneFileByAnyName(scene, device);
        } catch (const Failure &failure) {
            answer = failure.description();
        }
        QCOMPARE(answer, found);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QByteArray>("showcard");
        QTest::addColumn<QString>("expected"); // %1 is the drive root
        // Set for the FormatException rows, where only the start of the message is fixed and the
        // parser's own details are left open.
        QTest::addColumn<bool>("prefixOnly");

        const QByteArray card = sceneText("{'scenes': 'animations'}");
        // An empty show card tells the test to remove showcard.json after the device is written.
        QTest::newRow("no show card")
            << "Greeting" << QByteArray() << "showcard.json not found at %1" << false;
        QTest::newRow("no scenes directory") << "Greeting" << sceneText("{'scenes': 'gone'}")
                                             << "Scenes directory not found" << false;
        QTest::newRow("scenes directory climbs out")
            << "Greeting" << sceneText("{'scenes': '../animations'}")
            << "Scenes directory not found" << false;
        QTest::newRow("unknown display name")
            << "Nobody" << card << "Could not find actual filename for display name: Nobody"
            << false;
        // greeting.json is readable and has no name in this test, so its identifier is not tried
        // and the lookup fails. The unreadable broken.json further down is found that way.
        QTest::newRow("identifier of a well-formed file")
            << "greeting" << card << "Could not find actual filename for display name: greeting"
            << false;
        // The .json ending is matched with case, so this is taken for a display name.
        QTest::newRow("name differs in case")
            << "greeting.JSON" << card
            << "Could not find actual filename for display name: greeting.JSON" << false;
        QTest::newRow("missing file")
            << "gone.json" << card << "Animation file not found: %1/animations/gone.json" << false;
        // This path leads to a file that exists, so the refusal comes from the name and not from a
        // missing file. The message repeats the path as given, with the dots unresolved.
        QTest::newRow("climbing file name")
            << "../showcard.json" << card
            << "Animation file not found: %1/animations/../showcard.json" << false;
        // sub/inner.json exists as well, but a scene file has to lie directly in the scenes
        // directory.
        QTest::newRow("nested file name")
            << "sub/inner.json" << card << "Animation file not found: %1/animations/sub/inner.json"
            << false;
        QTest::newRow("backslash file name")
            << "sub\\inner.json" << card
            << "Animation file not found: %1/animations/sub\\inner.json" << false;
        QTest::newRow("directory named like a scene")
            << "folder.json" << card << "Animation file not found: %1/animations/folder.json"
            << false;
        QTest::newRow("frames a string") << "shape.json" << card << "FormatException: " << true;
        QTest::newRow("first frame null")
            << "nullframe.json" << card << "FormatException: " << true;
        QTest::newRow("first frame a number")
            << "numframe.json" << card << "FormatException: " << true;
        QTest::newRow("not json") << "broken.json" << card << "FormatException: " << true;
        // An unreadable file has no display name to compare, so its identifier is matched. The row
        // therefore expects the parse error and not the message for an unknown display name.
        QTest::newRow("unreadable file found by identifier")
            << "broken" << card << "FormatException: " << true;
        QTest::newRow("top-level array") << "list.json" << card << "FormatException: " << true;
    }

    // Runs the scene through both functions: first the throwing one for its message, then the one
    // that returns false and logs it. The whole tree is compared with a snapshot after the first
    // call.
    void failures()
    {
        QFETCH(QString, scene);
        QFETCH(QByteArray, showcard);
        QFETCH(QString, expected);
        QFETCH(bool, prefixOnly);

        TestTree tree;
        const QList<QPair<QString, QByteArray>> scenes = {
            {QStringLiteral("greeting.json"),
             sceneText("{'frames': [[['text', 'Good morning']]]}")},
            {QStringLiteral("shape.json"), sceneText("{'name': 'Shape', 'frames': 'text'}")},
            {QStringLiteral("nullframe.json"), sceneText("{'frames': [null]}")},
            {QStringLiteral("numframe.json"), sceneText("{'frames': [3, [['text', 'x']]]}")},
            {QStringLiteral("broken.json"), QByteArray("{\"name\": ")},
            {QStringLiteral("list.json"), sceneText("[{'name': 'List'}]")},
            {QStringLiteral("sub/inner.json"), kGreeting},
            {QStringLiteral("folder.json/inside.json"), kGreeting},
        };
        writeDevice(tree, scenes, showcard);
        if (showcard.isEmpty())
            QVERIFY(QFile::remove(tree.path(QStringLiteral("showcard.json"))));
        const QMap<QString, QByteArray> before = filesBelow(tree.path());

        const QString failure =
            rewriteFailure(scene, {QStringLiteral("New"), QStringLiteral("Text")}, tree.path());
        const QString wanted =
            expected.contains(QLatin1String("%1")) ? expected.arg(tree.path()) : expected;
        if (prefixOnly)
            QVERIFY2(failure.startsWith(wanted), qPrintable(failure));
        else
            QCOMPARE(failure, wanted);

        // A failed rewrite changes no file, the show card included, and leaves no temporary one.
        QCOMPARE(filesBelow(tree.path()), before);

        g_logged.clear();
        // The previous handler is put back before the checks that follow. A failing QVERIFY or
        // QCOMPARE returns from the function at once, and the capture would otherwise stay
        // installed for later rows and tests.
        const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
        const bool answer = updateTextAnimationFile(
            scene, {QStringLiteral("New"), QStringLiteral("Text")}, tree.path());
        qInstallMessageHandler(previous);
        QVERIFY(!answer);
        // The log is compared only when log output is on. It must then hold exactly one critical
        // message, the prefix followed by the failure text from the first call.
        if (logOutputEnabled())
            QCOMPARE(g_logged,
                     QStringList{QStringLiteral("Error updating text animation file: ") + failure});
    }

    // Both files have the same bytes and the same name, and the one the directory lists first must
    // change. The order is asked for because the file system decides it: b.json may well come
    // before a.json.
    void firstOfTwoNamesIsRewritten()
    {
        TestTree tree;
        writeDevice(tree, {});
        const QStringList order =
            listingOrderOf(tree, QStringLiteral("animations"),
                           {QStringLiteral("a.json"), QStringLiteral("b.json")});
        for (const QString &name : order)
            tree.write(QStringLiteral("animations/") + name, kGreeting);
        QVERIFY(updateTextAnimationFile(QStringLiteral("Greeting"),
                                        {QString(), QStringLiteral("Hello")}, tree.path()));
        QVERIFY(tree.read(QStringLiteral("animations/") + order[0]).contains("\"Hello\""));
        QCOMPARE(tree.read(QStringLiteral("animations/") + order[1]), kGreeting);
    }

    // An order row's pencil names its own file: the second of two files of one name, or a file
    // whose name does not end in ".json", is the one rewritten.
    void aFileNamedByTheRowIsRewritten()
    {
        TestTree tree;
        writeDevice(tree, {});
        const QStringList order =
            listingOrderOf(tree, QStringLiteral("animations"),
                           {QStringLiteral("a.json"), QStringLiteral("b.bak")});
        for (const QString &name : order)
            tree.write(QStringLiteral("animations/") + name, kGreeting);
        // Both files carry the name Greeting, so a search by name that takes the first match would
        // stop at order[0]. Asking for order[1] shows that the file name decides.
        const QString second = order[1];
        DeviceScenes device(tree.path());
        const SceneRewrite rewrite =
            rewriteSceneFile(second, {QStringLiteral("Evening"), QStringLiteral("Hi")}, device);
        QCOMPARE(rewrite.path, tree.path(QStringLiteral("animations/") + second));
        QVERIFY(rewrite.textStored);
        QCOMPARE(tree.read(QStringLiteral("animations/") + second),
                 sceneText("{\n  'name': 'Evening',\n  'frames': [\n    [\n      [\n        'text',"
                           "\n        'Hi'\n      ]\n    ]\n  ]\n}"));
        QCOMPARE(tree.read(QStringLiteral("animations/") + order[0]), kGreeting);

        // The same file without a text element: the rewrite succeeds but reports that no text was
        // stored. A new DeviceScenes is used, so nothing the earlier one may hold can stand in for
        // the changed file.
        tree.write(QStringLiteral("animations/") + second, sceneText("{'name': 'Plain'}"));
        DeviceScenes again(tree.path());
        QVERIFY(!rewriteSceneFile(second, {QString(), QStringLiteral("Hi")}, again).textStored);
        DeviceScenes missing(tree.path());
        QVERIFY_THROWS_EXCEPTION(
            Failure, rewriteSceneFile(QStringLiteral("gone.bak"), {QString(), QString()}, missing));
    }

    void unreadableFilesBeforeTheMatchAreSearchedByIdentifier()
    {
        // "broken" cannot be parsed, so it is compared by identifier and passed over here.
        TestTree tree;
        // Greeting and broken differ, so the unreadable file does not stop the search. Asked for
        // by its identifier it would end in a parse error, as in failures_data().
        writeDevice(tree,
                    {{QStringLiteral("broken.json"), QByteArray("{")},
                     {QStringLiteral("greeting.json"), kGreeting}});
        QVERIFY(updateTextAnimationFile(QStringLiteral("Greeting"),
                                        {QString(), QStringLiteral("Hi")}, tree.path()));
        QVERIFY(tree.read(QStringLiteral("animations/greeting.json")).contains("\"Hi\""));
        QCOMPARE(tree.read(QStringLiteral("animations/broken.json")), QByteArray("{"));
    }

    void neverWritesThroughALinkOutOfTheDevice()
    {
        // Stands for whatever lies beyond the device. Its files are well-formed scenes, so their
        // location is the reason for the rewrite to refuse them.
        TestTree outside;
        outside.write(QStringLiteral("victim.json"), kGreeting);
        outside.write(QStringLiteral("scenes/greeting.json"), kGreeting);

        TestTree tree;
        writeDevice(tree, {});
        QVERIFY(QFile::link(outside.path(QStringLiteral("victim.json")),
                            tree.path(QStringLiteral("animations/link.json"))));
        QVERIFY(!updateTextAnimationFile(QStringLiteral("link.json"),
                                         {QStringLiteral("X"), QStringLiteral("Y")}, tree.path()));
        QVERIFY(!updateTextAnimationFile(QStringLiteral("Greeting"),
                                         {QStringLiteral("X"), QStringLiteral("Y")}, tree.path()));
        QCOMPARE(outside.read(QStringLiteral("victim.json")), kGreeting);
        // A write that saves to a new file and renames it over the old one would spare the target
        // but replace the link, so the link itself is checked too.
        QVERIFY(QFileInfo(tree.path(QStringLiteral("animations/link.json"))).isSymLink());

        // A scenes directory that is itself a link leaving the device.
        TestTree linked;
        // The card is written by hand and not through writeDevice, because animations has to be
        // the link here and not a real folder.
        linked.write(QStringLiteral("showcard.json"), sceneText("{'scenes': 'animations'}"));
        QVERIFY(QFile::link(outside.path(QStringLiteral("scenes")),
                            linked.path(QStringLiteral("animations"))));
        QVERIFY(!updateTextAnimationFile(QStringLiteral("greeting.json"),
                                         {QStringLiteral("X"), QStringLiteral("Y")},
                                         linked.path()));
        QCOMPARE(outside.read(QStringLiteral("scenes/greeting.json")), kGreeting);
    }

    void linksInsideTheDeviceAreFollowed()
    {
        // library lies outside the scenes directory but inside the device root, which is the
        // boundary that counts. The new text must end up in the link's target.
        TestTree tree;
        writeDevice(tree, {});
        tree.write(QStringLiteral("library/greeting.json"), kGreeting);
        QVERIFY(QFile::link(tree.path(QStringLiteral("library/greeting.json")),
                            tree.path(QStringLiteral("animations/greeting.json"))));
        QVERIFY(updateTextAnimationFile(QStringLiteral("greeting.json"),
                                        {QString(), QStringLiteral("Hi")}, tree.path()));
        QVERIFY(tree.read(QStringLiteral("library/greeting.json")).contains("\"Hi\""));
    }
};

// Creates a core application without a GUI, so the test needs no display.
QTEST_GUILESS_MAIN(SceneRewriteTest)
#include "tst_scene_rewrite.moc"
