/*
 * Pins how a parsed scene is judged to be a text scene and how its name is read. One table sends
 * the same JSON through strictTest and elementTest and holds the results side by side, since they
 * differ on the number of frames and on short or mistyped text elements. Separate tests cover
 * exact text matching and the kinds a name member can have.
 */
#include "core/scenes/scene_json.h"

#include <QTest>

using namespace glimmercube;

// Gives the enums a metatype for use as QTest columns; the macro has to stand at global scope,
// hence the qualified names.
Q_DECLARE_METATYPE(glimmercube::SceneTest)
Q_DECLARE_METATYPE(glimmercube::TextItem)

namespace {

// Scene texts are written with single quotes so the tables stay readable.
QByteArray scene(const char *text)
{
    // Each single quote is replaced, so a scene text in these tables cannot contain an apostrophe.
    return QByteArray(text).replace('\'', '"');
}

} // namespace

class SceneJsonTest : public QObject
{
    Q_OBJECT

private slots:
    // strict wants exactly one frame that starts with a 'text' element. element accepts more
    // frames but needs an item after the kind. reading also wants that item to be a string or
    // null.
    void textTests_data()
    {
        QTest::addColumn<QByteArray>("scene");
        QTest::addColumn<SceneTest>("strict");
        QTest::addColumn<SceneTest>("element");
        QTest::addColumn<SceneTest>("reading");
        QTest::addColumn<QString>("text");

        const auto P = SceneTest::Passes;
        const auto F = SceneTest::Fails;
        const auto S = SceneTest::ShapeError;
        QTest::newRow("smallest text scene")
            << scene("{'frames': [[['text', 'Hi']]]}") << P << P << P << "Hi";
        // strict looks only at the kind and passes; element finds no item 1 and fails.
        QTest::newRow("one-item text element")
            << scene("{'frames': [[['text']]]}") << P << F << F << "";
        QTest::newRow("two frames")
            << scene("{'frames': [[['text', 'Hi']], [['fill']]]}") << F << P << P << "Hi";
        QTest::newRow("empty text") << scene("{'frames': [[['text', '']]]}") << P << P << P << "";
        QTest::newRow("null item 1")
            << scene("{'frames': [[['text', null]]]}") << P << P << P << "";
        // This row separates the last two columns: the element is a text element, but 7 cannot be
        // read as a text.
        QTest::newRow("number item 1") << scene("{'frames': [[['text', 7]]]}") << P << P << S << "";
        QTest::newRow("later items")
            << scene("{'frames': [[['text', 'A', {'x': 1}], ['fill']]]}") << P << P << P << "A";
        QTest::newRow("kind is not text")
            << scene("{'frames': [[['fill', '#fff']]]}") << F << F << F << "";
        QTest::newRow("kind in other case")
            << scene("{'frames': [[['Text', 'Hi']]]}") << F << F << F << "";
        // Only the first element of the first frame is looked at, so a text further on does not
        // count.
        QTest::newRow("text second in frame")
            << scene("{'frames': [[['fill'], ['text', 'Hi']]]}") << F << F << F << "";
        // A string in place of an element merely fails, whereas a string in place of a frame,
        // further down, is a shape error.
        QTest::newRow("element not an array")
            << scene("{'frames': [['text']]}") << F << F << F << "";
        QTest::newRow("empty element") << scene("{'frames': [[[]]]}") << F << F << F << "";
        QTest::newRow("no frames") << scene("{'name': 'x'}") << F << F << F << "";
        // Missing, null and empty frames all count as having no text; a shape error is kept for
        // frames of a wrong type.
        QTest::newRow("null frames") << scene("{'frames': null}") << F << F << F << "";
        QTest::newRow("empty frames") << scene("{'frames': []}") << F << F << F << "";
        QTest::newRow("null first frame") << scene("{'frames': [null]}") << F << F << F << "";
        QTest::newRow("empty first frame") << scene("{'frames': [[]]}") << F << F << F << "";
        QTest::newRow("frames a string") << scene("{'frames': 'text'}") << S << S << S << "";
        QTest::newRow("frames an object")
            << scene("{'frames': {'0': [['text', 'a']]}}") << S << S << S << "";
        QTest::newRow("first frame a string") << scene("{'frames': ['text']}") << S << S << S << "";
        // strict fails on the two frames without judging the first one; element does look at it
        // and reports the shape.
        QTest::newRow("two frames, first a string")
            << scene("{'frames': ['x', [['text', 'a']]]}") << F << S << S << "";
        QTest::newRow("not an object") << scene("[[['text', 'Hi']]]") << F << F << F << "";
    }

    void textTests()
    {
        QFETCH(QByteArray, scene);
        QFETCH(SceneTest, strict);
        QFETCH(SceneTest, element);
        QFETCH(SceneTest, reading);
        QFETCH(QString, text);

        const Json value = json::parse(scene);
        QCOMPARE(strictTest(value), strict);
        const ElementTest result = elementTest(value);
        QCOMPARE(result.outcome, element);
        QCOMPARE(result.readingOutcome(), reading);
        QCOMPARE(result.text, text);
        // An empty text column is not enough for a match. The null item has the text '' and must
        // not match it, while the row with a real empty string must.
        QCOMPARE(result.hasText(text), result.item == TextItem::String);
    }

    void textMatchIsExact()
    {
        const ElementTest result =
            elementTest(json::parse(scene("{'frames': [[['text', 'Hello ']]]}")));
        QVERIFY(result.hasText(QStringLiteral("Hello ")));
        QVERIFY(!result.hasText(QStringLiteral("Hello")));
        QVERIFY(!result.hasText(QStringLiteral("hello ")));

        // A null text leaves an empty string in the result, so hasText has to go by the item's
        // kind and not by comparing strings alone.
        const ElementTest nullText =
            elementTest(json::parse(scene("{'frames': [[['text', null]]]}")));
        QCOMPARE(nullText.item, TextItem::Null);
        QVERIFY(!nullText.hasText(QString()));
        QVERIFY(!nullText.hasText(QStringLiteral("null")));
    }

    // The kind travels as int, as only the two enums above are declared as metatypes. The text is
    // empty for an absent, null or numeric name and also for a real empty string, so the kind
    // alone tells these apart.
    void nameMember_data()
    {
        QTest::addColumn<QByteArray>("scene");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("string kept untrimmed")
            << scene("{'name': ' Big Clock '}") << int(NameMember::String) << " Big Clock ";
        QTest::newRow("empty string") << scene("{'name': ''}") << int(NameMember::String) << "";
        QTest::newRow("absent") << scene("{}") << int(NameMember::Missing) << "";
        // Null is treated like an absent name, while a number is a kind of its own.
        QTest::newRow("null") << scene("{'name': null}") << int(NameMember::Missing) << "";
        QTest::newRow("number") << scene("{'name': 7}") << int(NameMember::Other) << "";
        QTest::newRow("non-ascii")
            << scene("{'name': 'Grüße ☃'}") << int(NameMember::String) << "Grüße ☃";
    }

    void nameMember()
    {
        QFETCH(QByteArray, scene);
        QFETCH(int, kind);
        QFETCH(QString, text);
        // The qualification is needed: inside the class, the plain name would find this test slot
        // and not the function under test.
        const NameMember name = glimmercube::nameMember(json::parse(scene));
        QCOMPARE(int(name.kind), kind);
        QCOMPARE(name.text, text);
    }
};

QTEST_GUILESS_MAIN(SceneJsonTest)
#include "tst_scene_json.moc"
