/*
 * Checks the functions that turn a file name or a display name into the text a scene shows, and
 * what they hand back when there is no such text. The lookups then return their argument, whole or
 * without its extension, instead of an error, so many rows expect their own input. Each row writes
 * a new temporary tree and opens the device or the packaged set on it. The display-name tests also
 * pin which of two scenes with one name is used, and which kinds of scene are passed over.
 */
#include "shared/scene_fixtures.h"

#include "core/content/device_scenes.h"
#include "core/scenes/my_scenes.h"
#include "core/scenes/text_content.h"

#include <QTest>

using namespace glimmercube;
using namespace glimmercube::testing;

namespace {

// Shared by the device tests below. The names in it are all different, so the order in which the
// directory is listed cannot change a result; keep it so when adding a scene, and leave twins to
// fromDisplayNameFirstMatch.
const QList<QPair<QString, QByteArray>> &deviceScenes()
{
    static const QList<QPair<QString, QByteArray>> scenes = {
        {QStringLiteral("greeting.json"),
         sceneText("{'name': 'Greeting', 'frames': [[['text', 'Good morning', {'x': 1}]]]}")},
        {QStringLiteral("empty.json"), sceneText("{'name': 'Empty', 'frames': [[['text', '']]]}")},
        {QStringLiteral("nulltext.json"),
         sceneText("{'name': 'Null', 'frames': [[['text', null]]]}")},
        {QStringLiteral("numtext.json"),
         sceneText("{'name': 'Number', 'frames': [[['text', 12]]]}")},
        {QStringLiteral("clock.json"),
         sceneText("{'name': 'Clock', 'frames': [[['text', '12:00']], [['fill']]]}")},
        {QStringLiteral("fire.json"),
         sceneText("{'name': 'Fire', 'frames': [[['fill', '#f00']]]}")},
        {QStringLiteral("short.json"), sceneText("{'name': 'Short', 'frames': [[['text']]]}")},
        {QStringLiteral("plain.json"), sceneText("{'frames': [[['text', 'Plain']]]}")},
        {QStringLiteral("broken.json"), QByteArray("{\"name\": \"Broken\"")},
        {QStringLiteral("list.json"), sceneText("[[['text', 'List']]]")},
        {QStringLiteral("notes.txt"), QByteArray("just notes")},
        {QStringLiteral("memo"), sceneText("{'frames': [[['text', 'Memo']]]}")},
    };
    return scenes;
}

} // namespace

class TextContentTest : public QObject
{
    Q_OBJECT

private slots:
    void fromFileName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << "hello.json"
                              << "Hello world";
        QTest::newRow("several frames") << "ticker.json"
                                        << "Tick tock";
        // An empty string is a real text and is returned as such; falling back to the file name is
        // for a missing or non-string text.
        QTest::newRow("empty text") << "empty.json"
                                    << "";
        QTest::newRow("null text") << "nulltext.json"
                                   << "nulltext.json";
        QTest::newRow("number text") << "numtext.json"
                                     << "numtext.json";
        QTest::newRow("no text element") << "pixels.json"
                                         << "pixels.json";
        QTest::newRow("frames a string") << "shape.json"
                                         << "shape.json";
        // greeting.json is not in the packaged set, and the name comes back with its extension;
        // getTextContentFromDevice drops the extension of a missing file.
        QTest::newRow("only on the device") << "greeting.json"
                                            << "greeting.json";
        QTest::newRow("not json") << "bad.json"
                                  << "bad.json";
    }

    void fromFileName()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, expected);
        TestTree tree;
        const auto packaged = packagedSet(
            tree,
            {
                {QStringLiteral("hello.json"),
                 sceneText("{'name': 'Hello', 'frames': [[['text', 'Hello world']]]}")},
                {QStringLiteral("ticker.json"),
                 sceneText("{'frames': [[['text', 'Tick tock']], [['fill']]]}")},
                {QStringLiteral("empty.json"), sceneText("{'frames': [[['text', '']]]}")},
                {QStringLiteral("nulltext.json"), sceneText("{'frames': [[['text', null]]]}")},
                {QStringLiteral("numtext.json"), sceneText("{'frames': [[['text', 3]]]}")},
                {QStringLiteral("pixels.json"), sceneText("{'frames': [[['pixels', []]]]}")},
                {QStringLiteral("shape.json"), sceneText("{'frames': 'text'}")},
                {QStringLiteral("bad.json"), QByteArray("nope")},
            });
        QCOMPARE(getTextContentFromFileName(fileName, *packaged), expected);
    }

    // Three outcomes are told apart: a text is returned, a file that is there without a usable
    // text gives its full name, and a missing file gives its name without the extension, as
    // gone.json gives gone.
    void fromDevice_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << "greeting.json"
                              << "Good morning";
        QTest::newRow("empty text is a text") << "empty.json"
                                              << "";
        QTest::newRow("several frames") << "clock.json"
                                        << "12:00";
        QTest::newRow("null text keeps the extension") << "nulltext.json"
                                                       << "nulltext.json";
        QTest::newRow("number text keeps the extension") << "numtext.json"
                                                         << "numtext.json";
        QTest::newRow("no text animation keeps the extension") << "fire.json"
                                                               << "fire.json";
        QTest::newRow("one-item element keeps the extension") << "short.json"
                                                              << "short.json";
        QTest::newRow("not json keeps the extension") << "broken.json"
                                                      << "broken.json";
        QTest::newRow("top-level array keeps the extension") << "list.json"
                                                             << "list.json";
        QTest::newRow("missing file drops the extension") << "gone.json"
                                                          << "gone";
        QTest::newRow("missing file without extension") << "gone"
                                                        << "gone";
        QTest::newRow("other extension") << "notes.txt"
                                         << "notes.txt";
        // The memo file holds a text scene, so it is the content and not the extension that
        // counts: the answer is Memo, the text, and not memo, the file name.
        QTest::newRow("no extension") << "memo"
                                      << "Memo";
        // showcard.json does lie in the device root, one level above the scenes, yet the lookup
        // will not climb to it and treats it like gone.json.
        QTest::newRow("climbing name counts as missing") << "../showcard.json"
                                                         << "../showcard";
    }

    void fromDevice()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, expected);
        TestTree tree;
        writeDevice(tree, deviceScenes());
        DeviceScenes device(tree.path());
        QCOMPARE(getTextContentFromDevice(fileName, device), expected);
    }

    // greeting.json is on the device in each row, so the show card alone decides. Without a show
    // card or its scenes directory the file counts as missing and loses its extension; a show card
    // that is there but cannot be used leaves the name whole.
    void fromDeviceShowcardFallbacks_data()
    {
        QTest::addColumn<QByteArray>("showcard");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no show card drops the extension") << QByteArray() << "greeting";
        QTest::newRow("missing scenes directory drops it")
            << sceneText("{'scenes': 'other'}") << "greeting";
        QTest::newRow("unreadable show card keeps it") << QByteArray("{") << "greeting.json";
        // A string is the wrong type for order and spoils the whole show card, although the lookup
        // itself has nothing to do with order.
        QTest::newRow("wrong order type keeps it")
            << sceneText("{'order': 'a'}") << "greeting.json";
        // With no scenes key the directory is animations, so an empty object is enough to find the
        // file.
        QTest::newRow("empty show card reads animations") << QByteArray("{}") << "Good morning";
    }

    void fromDeviceShowcardFallbacks()
    {
        QFETCH(QByteArray, showcard);
        QFETCH(QString, expected);
        TestTree tree;
        writeDevice(tree, deviceScenes());
        // Empty bytes stand for no show card: writeDevice has made one, so it has to be deleted.
        if (showcard.isEmpty())
            QVERIFY(QFile::remove(tree.path(QStringLiteral("showcard.json"))));
        else
            tree.write(QStringLiteral("showcard.json"), showcard);
        DeviceScenes device(tree.path());
        QCOMPARE(getTextContentFromDevice(QStringLiteral("greeting.json"), device), expected);
    }

    // Here a row that expects its own display name means that no text was found, since names are
    // handed back unchanged.
    void fromDisplayName_data()
    {
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << "Greeting"
                              << "Good morning";
        QTest::newRow("empty text") << "Empty"
                                    << "";
        QTest::newRow("several frames") << "Clock"
                                        << "12:00";
        QTest::newRow("null text") << "Null"
                                   << "Null";
        QTest::newRow("no text animation") << "Fire"
                                           << "Fire";
        // The result is the same whether this scene is skipped or ends the search;
        // fromDisplayNameFirstMatch tells the two apart with a second scene.
        QTest::newRow("misshapen text skipped") << "Number"
                                                << "Number";
        // plain.json has the text Plain but no name, so a match on the file name would show up as
        // a capital P.
        QTest::newRow("identifier finds nothing") << "plain"
                                                  << "plain";
        QTest::newRow("unreadable file's identifier") << "broken"
                                                      << "broken";
        QTest::newRow("case matters") << "greeting"
                                      << "greeting";
        QTest::newRow("unknown") << "Nobody"
                                 << "Nobody";
    }

    void fromDisplayName()
    {
        QFETCH(QString, displayName);
        QFETCH(QString, expected);
        TestTree tree;
        writeDevice(tree, deviceScenes());
        DeviceScenes device(tree.path());
        QCOMPARE(getTextContentFromDisplayNameDevice(displayName, device), expected);
        QVERIFY(!isMyScene(displayName));
    }

    void fromDisplayNameFirstMatch_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QString>("expected");
        // The second scene is well formed in each row, so Second in the result means that the
        // first was passed over, and Twin that the first ended the search without a text.
        const QByteArray text = sceneText("{'name': 'Twin', 'frames': [[['text', 'Second']]]}");
        QTest::newRow("first is no text animation")
            << sceneText("{'name': 'Twin', 'frames': [[['fill']]]}") << text << "Twin";
        // A null text counts as a match and ends the search, unlike the number text further down,
        // which is skipped.
        QTest::newRow("first has a null text")
            << sceneText("{'name': 'Twin', 'frames': [[['text', null]]]}") << text << "Twin";
        QTest::newRow("first has frames a string")
            << sceneText("{'name': 'Twin', 'frames': 'x'}") << text << "Second";
        QTest::newRow("first has a first frame string")
            << sceneText("{'name': 'Twin', 'frames': ['x']}") << text << "Second";
        QTest::newRow("first has a number text")
            << sceneText("{'name': 'Twin', 'frames': [[['text', 1]]]}") << text << "Second";
        // The name is the number 5, so the scene is not called Twin at all and its text First must
        // not appear.
        QTest::newRow("first has a number name")
            << sceneText("{'name': 5, 'frames': [[['text', 'First']]]}") << text << "Second";
        QTest::newRow("first is text")
            << sceneText("{'name': 'Twin', 'frames': [[['text', 'First']]]}") << text << "First";
    }

    void fromDisplayNameFirstMatch()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QString, expected);
        TestTree tree;
        // The directory has to exist, still empty, before the listing order of the two names can
        // be found out.
        writeDevice(tree, {});
        const QStringList order =
            listingOrderOf(tree, QStringLiteral("animations"),
                           {QStringLiteral("a.json"), QStringLiteral("b.json")});
        tree.write(QStringLiteral("animations/") + order[0], first);
        tree.write(QStringLiteral("animations/") + order[1], second);
        DeviceScenes device(tree.path());
        QCOMPARE(getTextContentFromDisplayNameDevice(QStringLiteral("Twin"), device), expected);
    }

    void fromDisplayNameWithoutScenes()
    {
        TestTree tree;
        writeDevice(tree, deviceScenes(), sceneText("{'scenes': 'missing'}"));
        DeviceScenes device(tree.path());
        QCOMPARE(getTextContentFromDisplayNameDevice(QStringLiteral("Greeting"), device),
                 QStringLiteral("Greeting"));

        // This tree has no show card and no scenes; the name still comes back and nothing is
        // thrown.
        TestTree bare;
        DeviceScenes none(bare.path());
        QCOMPARE(getTextContentFromDisplayNameDevice(QStringLiteral("Greeting"), none),
                 QStringLiteral("Greeting"));
    }
};

QTEST_GUILESS_MAIN(TextContentTest)
#include "tst_text_content.moc"
