/*
 * Checks the rules that turn a scene's file name and JSON content into the names shown for it. The
 * plain string rules are tested first, then the lookup through a device on disk, then the two
 * naming functions side by side on parsed JSON. They differ on purpose: displayName keeps a stored
 * string as it is and falls back to the identifier, while sceneName trims it and falls back to the
 * text it is given.
 */
#include "core/content/device_scenes.h"
#include "core/content/scene_names.h"

#include "shared/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace glimmercube;
using namespace glimmercube::testing;

class SceneNamesTest : public QObject
{
    Q_OBJECT

private slots:
    void fileNameRules_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("withoutJson");
        QTest::newRow("scene file") << "clock.json"
                                    << "clock"
                                    << "clock";
        // The identifier ends at the first dot, but only the final ".json" is removed for the
        // other form, so clock.big.json gives "clock" and "clock.big".
        QTest::newRow("two dots") << "clock.big.json"
                                  << "clock"
                                  << "clock.big";
        QTest::newRow("other extension") << "notes.txt"
                                         << "notes"
                                         << "notes.txt";
        QTest::newRow("no dot") << "x"
                                << "x"
                                << "x";
        QTest::newRow("bare extension") << ".json"
                                        << ""
                                        << "";
        // One extension is removed, not all of them: a.json.json becomes a.json.
        QTest::newRow("extension twice") << "a.json.json"
                                         << "a"
                                         << "a.json";
        // The extension is matched by case, so A.JSON keeps it, while the identifier still stops
        // at the dot.
        QTest::newRow("extension in another case") << "A.JSON"
                                                   << "A"
                                                   << "A.JSON";
    }

    void fileNameRules()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, identifier);
        QFETCH(QString, withoutJson);
        QCOMPARE(sceneIdentifier(fileName), identifier);
        QCOMPARE(withoutJsonExtension(fileName), withoutJson);
    }

    void sceneNameFromDevice_data()
    {
        QTest::addColumn<QByteArray>("showcard");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        // A card without a scenes key leads to the animations directory, where the test writes its
        // scene.
        const QByteArray card("{}");
        QTest::newRow("trimmed") << card << "clock.json"
                                 << QByteArray(R"({"name": "  Big Clock "})") << "Big Clock";
        // The doubled backslashes leave the escapes for the JSON parser to decode; the raw
        // literals further down need no doubling.
        QTest::newRow("unicode blanks trimmed")
            << card << "clock.json" << QByteArray("{\"name\": \"\\u3000Big Clock\\u00a0\\t\"}")
            << "Big Clock";
        QTest::newRow("byte-order marks are no blanks")
            << card << "clock.json" << QByteArray(R"({"name": "\ufeffBom\ufeff"})")
            << QStringLiteral("\uFEFFBom\uFEFF");
        // Trimming stops at the first character that is no blank. From the left it removes U+2028,
        // U+0085, U+1680 and U+202F and halts at U+200B; from the right it removes U+000B, U+2029
        // and U+205F and halts at U+180E.
        QTest::newRow("every unicode blank trimmed, format characters kept")
            << card << "clock.json"
            << QByteArray(
                   R"({"name": "\u2028\u0085\u1680\u202f\u200bName\u180e\u205f\u2029\u000b"})")
            << QStringLiteral("\u200BName\u180E");
        // Here the mark stands before the JSON text, outside the name, and must not make the parse
        // fail.
        QTest::newRow("byte-order mark before the JSON text")
            << card << "clock.json" << QByteArray("\xef\xbb\xbf{\"name\": \"Big Clock\"}")
            << "Big Clock";
        // Nothing is left after trimming, so the name counts as missing and the file name is used.
        QTest::newRow("blanks only")
            << card << "clock.json" << QByteArray(R"({"name": "   "})") << "clock";
        QTest::newRow("empty name")
            << card << "clock.json" << QByteArray(R"({"name": ""})") << "clock";
        QTest::newRow("number") << card << "clock.json" << QByteArray(R"({"name": 7})") << "clock";
        QTest::newRow("no name") << card << "clock.json" << QByteArray(R"({"frames": []})")
                                 << "clock";
        QTest::newRow("not json") << card << "clock.json" << QByteArray(R"({"name": )") << "clock";
        QTest::newRow("top-level array")
            << card << "clock.json" << QByteArray(R"(["name"])") << "clock";
        QTest::newRow("other extension")
            << card << "notes.txt" << QByteArray("plain notes") << "notes.txt";
        // The fallback is the file name without ".json", not the identifier, which would be
        // "clock".
        QTest::newRow("two dots") << card << "clock.big.json" << QByteArray("{}") << "clock.big";
        QTest::newRow("short file name") << card << "x" << QByteArray("{}") << "x";
        QTest::newRow("bare extension") << card << ".json" << QByteArray("{}") << "";
        // The scene holds a usable name, but without a show card it isn't looked up.
        QTest::newRow("no show card")
            << QByteArray() << "clock.json" << QByteArray(R"({"name": "Big Clock"})") << "clock";
        QTest::newRow("unreadable show card") << QByteArray(R"({"scenes": 5})") << "clock.json"
                                              << QByteArray(R"({"name": "Big Clock"})") << "clock";
        QTest::newRow("no such file") << card << "ghost.json" << QByteArray() << "ghost";
        // The expected text is just the given file name without its extension; reading the file
        // would give "Secret".
        QTest::newRow("path out of the scenes directory")
            << card << "../secret.json" << QByteArray() << "../secret";
    }

    void sceneNameFromDevice()
    {
        QFETCH(QByteArray, showcard);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        if (!showcard.isNull())
            writeText(dir.filePath(QStringLiteral("showcard.json")), showcard);
        // The directory is made for all rows, so a fallback is never caused by its absence.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("animations")));
        // Null content means no scene file is written, which the rows for a missing file and for
        // the outside path rely on.
        if (!content.isNull())
            writeText(dir.filePath(QStringLiteral("animations/") + fileName), content);
        // Reachable by "../secret.json" from the scenes directory; must never be read.
        writeText(dir.filePath(QStringLiteral("secret.json")), R"({"name": "Secret"})");

        DeviceScenes device(dir.path());
        QCOMPARE(getSceneNameFromDevice(fileName, device), expected);
    }

    void displayNameIsKeptAsStored_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("name");
        QTest::newRow("blanks kept") << QByteArray(R"({"name": " Big Clock "})") << " Big Clock "
                                     << "Big Clock";
        // An empty stored name is still a string, so displayName returns it, while sceneName takes
        // its fallback.
        QTest::newRow("empty stays empty") << QByteArray(R"({"name": ""})") << ""
                                           << "clock.big";
        // Both functions reject a value that is no string, but their fallbacks differ: the
        // identifier "clock" against the passed "clock.big".
        QTest::newRow("not a string") << QByteArray(R"({"name": false})") << "clock"
                                      << "clock.big";
        QTest::newRow("byte-order mark, escaped")
            << QByteArray(R"({"name": "\ufeffBom"})") << QStringLiteral("\uFEFFBom")
            << QStringLiteral("\uFEFFBom");
        // The literal is split before "Bom" because B is a hex digit and would otherwise be read
        // as part of the \xbf escape. Both marks survive in both results; only the trailing blank
        // is trimmed by sceneName.
        QTest::newRow("byte-order mark, as UTF-8")
            << QByteArray("{\"name\": \"\xef\xbb\xbf\xef\xbb\xbf"
                          "Bom \"}")
            << QStringLiteral("\uFEFF\uFEFFBom ") << QStringLiteral("\uFEFF\uFEFFBom");
    }

    void displayNameIsKeptAsStored()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, display);
        QFETCH(QString, name);
        const Json scene = json::parse(content);
        // displayName gets the full file name and derives the identifier itself, whereas sceneName
        // gets its fallback ready made.
        QCOMPARE(displayName(&scene, QStringLiteral("clock.big.json")), display);
        QCOMPARE(sceneName(&scene, QStringLiteral("clock.big")), name);
    }
};

QTEST_GUILESS_MAIN(SceneNamesTest)
#include "tst_scene_names.moc"
