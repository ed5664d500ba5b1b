/*
 * Checks the functions that decide whether a scene is a text animation, looked up by file name, by
 * display name or by its text, in the packaged scenes or on a device. The packaged set is built
 * once in initTestCase and then shared, while each device test writes its own temporary tree and
 * opens DeviceScenes on it after the files are in place. The packaged and the device searches
 * follow different rules for misshapen files and short text elements, so rows that look alike can
 * expect opposite answers.
 */
#include "shared/scene_fixtures.h"

#include "core/content/device_scenes.h"
#include "core/scenes/my_scenes.h"
#include "core/scenes/text_animation.h"

#include <QTest>

using namespace glimmercube;
using namespace glimmercube::testing;

namespace {

// Packaged manifests are sorted, so the "a_" .. "k_" prefixes fix the search order.
QList<QPair<QString, QByteArray>> packagedScenes()
{
    // Two pairs share a name: d_dup is a fill and e_dup a text, g_shape has a string for its
    // frames and h_shape is well formed. A search that stops at the first name therefore answers
    // differently from one that goes on to compare texts. Adding or renaming an entry can change
    // which file comes first, and the count in initTestCase.
    return {
        {QStringLiteral("a_hello.json"),
         sceneText("{'name': 'Hello', 'frames': [[['text', 'Hello world', {'x': 0}]]]}")},
        {QStringLiteral("b_ticker.json"),
         sceneText("{'name': 'Ticker', 'frames': [[['text', 'Tick tock']], [['fill', '#000']]]}")},
        {QStringLiteral("c_one.json"), sceneText("{'name': 'One', 'frames': [[['text']]]}")},
        {QStringLiteral("d_dup.json"),
         sceneText("{'name': 'Dup', 'frames': [[['fill', '#000']]]}")},
        {QStringLiteral("e_dup.json"),
         sceneText("{'name': 'Dup', 'frames': [[['text', 'Dup text']]]}")},
        {QStringLiteral("f_bad.json"), QByteArray("{not json")},
        {QStringLiteral("g_shape.json"), sceneText("{'name': 'Shape', 'frames': 'text'}")},
        {QStringLiteral("h_shape.json"),
         sceneText("{'name': 'Shape', 'frames': [[['text', 'Shape text']]]}")},
        {QStringLiteral("i_null.json"),
         sceneText("{'name': 'NullText', 'frames': [[['text', null]]]}")},
        {QStringLiteral("j_numname.json"),
         sceneText("{'name': 4, 'frames': [[['text', 'Numbered']]]}")},
        {QStringLiteral("k_pixels.json"),
         sceneText("{'name': 'Pixels', 'frames': [[['pixels', [[0, 0, '#fff']]]]]}")},
    };
}

} // namespace

class TextAnimationTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_packaged = packagedSet(m_packagedTree, packagedScenes());
        // Written after the set was built, into the same directory, so the file can be read by its
        // key but is missing from fileNames(). The rows for notes.txt and Notes rest on that
        // split.
        m_packagedTree.write(QStringLiteral("on_device/mk_I/animations/notes.txt"),
                             sceneText("{'name': 'Notes', 'frames': [[['text', 'Notes']]]}"));
        QCOMPARE(m_packaged->fileNames().size(), 11);
    }

    void packagedSearches_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("expected");

        const QString file = QStringLiteral("file");
        const QString name = QStringLiteral("name");
        const QString text = QStringLiteral("text");
        QTest::newRow("file: one frame, text element") << file << "a_hello.json" << true;
        // b_ticker.json starts with a text frame but has a second frame, and the strict test takes
        // a scene of one frame only.
        QTest::newRow("file: two frames fail the strict test") << file << "b_ticker.json" << false;
        // The element is just ['text'] with no string after it; the strict test looks at the kind
        // of element and does not ask for a text.
        QTest::newRow("file: one-item text element passes strict") << file << "c_one.json" << true;
        QTest::newRow("file: pixel art") << file << "k_pixels.json" << false;
        QTest::newRow("file: not json") << file << "f_bad.json" << false;
        QTest::newRow("file: frames a string") << file << "g_shape.json" << false;
        QTest::newRow("file: not packaged") << file << "device_only.json" << false;
        QTest::newRow("file: unlisted key still loads") << file << "notes.txt" << true;
        // Seen from the animations directory this path leads back to a_hello.json, which passes
        // under its plain key, so the false comes from refusing a key that climbs.
        QTest::newRow("file: climbing key") << file << "../animations/a_hello.json" << false;

        QTest::newRow("name: text animation") << name << "Hello" << true;
        QTest::newRow("name: decided by strict test") << name << "Ticker" << false;
        // d_dup.json comes before e_dup.json and holds a fill, so the search answers false without
        // going on to the text scene of the same name.
        QTest::newRow("name: first of two decides") << name << "Dup" << false;
        // g_shape.json has the wrong type of frames yet carries the name, so it ends the search;
        // the well-formed h_shape.json behind it is not reached.
        QTest::newRow("name: misshapen first match still decides") << name << "Shape" << false;
        QTest::newRow("name: number names are skipped") << name << "4" << false;
        QTest::newRow("name: case matters") << name << "hello" << false;
        QTest::newRow("name: unlisted file not searched") << name << "Notes" << false;
        QTest::newRow("name: no match") << name << "Nobody" << false;

        QTest::newRow("text: single frame") << text << "Hello world" << true;
        // The text search has no one-frame condition: b_ticker.json matches here though the file
        // and name rows above reject it.
        QTest::newRow("text: several frames still match") << text << "Tick tock" << true;
        QTest::newRow("text: second of two same names") << text << "Dup text" << true;
        QTest::newRow("text: after a misshapen file") << text << "Shape text" << true;
        QTest::newRow("text: whatever the name") << text << "Numbered" << true;
        QTest::newRow("text: trailing blank differs") << text << "Hello world " << false;
        QTest::newRow("text: case differs") << text << "hello world" << false;
        QTest::newRow("text: null matches nothing") << text << "null" << false;
        QTest::newRow("text: empty matches nothing") << text << "" << false;
    }

    void packagedSearches()
    {
        QFETCH(QString, operation);
        QFETCH(QString, argument);
        QFETCH(bool, expected);
        bool answer = false;
        if (operation == QLatin1String("file"))
            answer = isTextAnimation(argument, *m_packaged);
        else if (operation == QLatin1String("name"))
            answer = isTextAnimationByDisplayName(argument, *m_packaged);
        else
            answer = isTextAnimationByTextContent(argument, *m_packaged);
        QCOMPARE(answer, expected);
    }

    void deviceSearches_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("expected");

        const QString name = QStringLiteral("name");
        const QString text = QStringLiteral("text");
        QTest::newRow("name: text animation") << name << "Greeting" << true;
        // The device name search tests the element and not the number of frames, so a clock with a
        // text frame and a fill frame passes, where the packaged Ticker fails.
        QTest::newRow("name: several frames pass the element test") << name << "Clock" << true;
        // The element test needs something after the word text: ['text'] fails here although
        // c_one.json passes the strict packaged test, while ['text', 12] in the next row passes
        // though its second item is no string.
        QTest::newRow("name: one-item text element fails") << name << "Short" << false;
        QTest::newRow("name: non-string text still passes") << name << "Numeric" << true;
        QTest::newRow("name: first of two decides") << name << "Twin" << false;
        // Opposite to the packaged search: a file whose frames is a string is passed over, and the
        // next file with that name gives the answer.
        QTest::newRow("name: misshapen match skipped, later decides") << name << "Shaped" << true;
        QTest::newRow("name: untrimmed") << name << "Spaced" << false;
        QTest::newRow("name: stored with blanks") << name << " Spaced " << true;
        QTest::newRow("name: identifier is no name") << name << "plain" << false;
        QTest::newRow("name: unreadable file") << name << "broken" << false;

        QTest::newRow("text: device text") << text << "Good morning" << true;
        QTest::newRow("text: second of two same names") << text << "Twin text" << true;
        QTest::newRow("text: whatever the name") << text << "Hidden" << true;
        QTest::newRow("text: case differs") << text << "good morning" << false;
        QTest::newRow("text: packaged text is not on the device") << text << "Hello world" << false;
        QTest::newRow("text: null matches nothing") << text << "null" << false;
    }

    void deviceSearches()
    {
        QFETCH(QString, operation);
        QFETCH(QString, argument);
        QFETCH(bool, expected);

        TestTree tree;
        writeDevice(
            tree,
            {
                {QStringLiteral("greeting.json"),
                 sceneText("{'name': 'Greeting', 'frames': [[['text', 'Good morning']]]}")},
                {QStringLiteral("clock.json"),
                 sceneText("{'name': 'Clock', 'frames': [[['text', '12:00']], [['fill']]]}")},
                {QStringLiteral("short.json"),
                 sceneText("{'name': 'Short', 'frames': [[['text']]]}")},
                {QStringLiteral("numeric.json"),
                 sceneText("{'name': 'Numeric', 'frames': [[['text', 12]]]}")},
                {QStringLiteral("spaced.json"),
                 sceneText("{'name': ' Spaced ', 'frames': [[['text', 'S']]]}")},
                {QStringLiteral("plain.json"), sceneText("{'frames': [[['text', 'Plain']]]}")},
                {QStringLiteral("hidden.json"),
                 sceneText("{'name': 7, 'frames': [[['text', 'Hidden']]]}")},
                {QStringLiteral("nulltext.json"),
                 sceneText("{'name': 'Nothing', 'frames': [[['text', null]]]}")},
                {QStringLiteral("broken.json"), QByteArray("{'name': 'broken'")},
                {QStringLiteral("notes.txt"), QByteArray("Twin text")},
            });
        // A directory listing has no order to rely on, so the helper is asked which of the two
        // names comes first. The fill goes into that one and the text into the other, which makes
        // the first-of-two row hold whichever name is listed first.
        const QStringList twins =
            listingOrderOf(tree, QStringLiteral("animations"),
                           {QStringLiteral("twin1.json"), QStringLiteral("twin2.json")});
        tree.write(QStringLiteral("animations/") + twins[0],
                   sceneText("{'name': 'Twin', 'frames': [[['fill']]]}"));
        tree.write(QStringLiteral("animations/") + twins[1],
                   sceneText("{'name': 'Twin', 'frames': [[['text', 'Twin text']]]}"));
        const QStringList shaped =
            listingOrderOf(tree, QStringLiteral("animations"),
                           {QStringLiteral("shaped1.json"), QStringLiteral("shaped2.json")});
        tree.write(QStringLiteral("animations/") + shaped[0],
                   sceneText("{'name': 'Shaped', 'frames': 'text'}"));
        tree.write(QStringLiteral("animations/") + shaped[1],
                   sceneText("{'name': 'Shaped', 'frames': [[['text', 'x']]]}"));

        DeviceScenes device(tree.path());
        const bool answer = operation == QLatin1String("name")
            ? isTextAnimationBySceneNameFromDevice(argument, device)
            : isTextAnimationByTextContentFromDevice(argument, device);
        QCOMPARE(answer, expected);
    }

    void deviceWithoutScenesAnswersFalse_data()
    {
        QTest::addColumn<QByteArray>("showcard");
        // Empty bytes mark the row in which the show card is deleted; the other rows overwrite it.
        QTest::newRow("no show card") << QByteArray();
        QTest::newRow("scenes directory missing") << sceneText("{'scenes': 'elsewhere'}");
        QTest::newRow("scenes directory climbs out") << sceneText("{'scenes': '../animations'}");
        QTest::newRow("show card not json") << QByteArray("{");
        QTest::newRow("scenes not a string") << sceneText("{'scenes': 5}");
    }

    void deviceWithoutScenesAnswersFalse()
    {
        QFETCH(QByteArray, showcard);
        TestTree tree;
        // The scene is a valid one that the device searches find with the default show card, so
        // each false below is down to the show card.
        writeDevice(tree,
                    {{QStringLiteral("greeting.json"),
                      sceneText("{'name': 'Greeting', 'frames': [[['text', 'Good morning']]]}")}});
        if (showcard.isEmpty())
            QVERIFY(QFile::remove(tree.path(QStringLiteral("showcard.json"))));
        else
            tree.write(QStringLiteral("showcard.json"), showcard);

        DeviceScenes device(tree.path());
        QVERIFY(!isTextAnimationBySceneNameFromDevice(QStringLiteral("Greeting"), device));
        QVERIFY(!isTextAnimationByTextContentFromDevice(QStringLiteral("Good morning"), device));
        QVERIFY(!isEditableSceneWithDevice(QStringLiteral("Greeting"), device, *m_packaged));
        // The packaged searches still answer.
        QVERIFY(isEditableSceneWithDevice(QStringLiteral("Hello"), device, *m_packaged));
    }

    void editableRows_data()
    {
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<bool>("expected");
        QTest::newRow("packaged name") << "Hello" << true;
        // No scene is named Tick tock: it is the text of b_ticker.json, and the text search
        // ignores the second frame.
        QTest::newRow("packaged text") << "Tick tock" << true;
        QTest::newRow("device text") << "Good morning" << true;
        QTest::newRow("device name") << "Greeting" << true;
        // Ticker fails each way: the packaged scene has two frames, the device scene of that name
        // is a fill, and no scene has the word as its text.
        QTest::newRow("device copy overrides nothing") << "Ticker" << false;
        QTest::newRow("device name of a non-text scene") << "Fire" << false;
        QTest::newRow("identifier only") << "fire" << false;
        QTest::newRow("empty name") << "" << false;
    }

    void editableRows()
    {
        QFETCH(QString, displayName);
        QFETCH(bool, expected);
        TestTree tree;
        writeDevice(tree,
                    {
                        {QStringLiteral("greeting.json"),
                         sceneText("{'name': 'Greeting', 'frames': [[['text', 'Good morning']]]}")},
                        {QStringLiteral("fire.json"),
                         sceneText("{'name': 'Fire', 'frames': [[['fill', '#f00']]]}")},
                        {QStringLiteral("b_ticker.json"),
                         sceneText("{'name': 'Ticker', 'frames': [[['fill']]]}")},
                    });
        DeviceScenes device(tree.path());
        QCOMPARE(isEditableSceneWithDevice(displayName, device, *m_packaged), expected);
        // Rules out that a row passes because its name belongs to my scenes.
        QVERIFY(!isMyScene(displayName));
    }

    void deviceCopyIsNotConsultedForFiles()
    {
        TestTree tree;
        // The device's b_ticker.json has one text frame and would pass the strict test, while the
        // packaged one has two frames; false for both names shows that the device's files play no
        // part.
        writeDevice(
            tree,
            {{QStringLiteral("device_only.json"), sceneText("{'frames': [[['text', 'Mine']]]}")},
             {QStringLiteral("b_ticker.json"),
              sceneText("{'frames': [[['text', 'One frame']]]}")}});
        QVERIFY(!isTextAnimation(QStringLiteral("device_only.json"), *m_packaged));
        QVERIFY(!isTextAnimation(QStringLiteral("b_ticker.json"), *m_packaged));
    }

private:
    // Declared before m_packaged so that it is destroyed after it. The set reads files from this
    // directory when asked, as notes.txt shows, so the tree has to last as long as the set.
    TestTree m_packagedTree;
    std::shared_ptr<const PackagedScenes> m_packaged;
};

QTEST_GUILESS_MAIN(TextAnimationTest)
#include "tst_text_animation.moc"
