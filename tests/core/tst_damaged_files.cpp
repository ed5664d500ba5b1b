// Damaged device files: how far the reader gets with a text that is no JSON, what people are told
// about where it goes wrong, and which scene files get a "damaged" mark.
#include "core/content/device_scenes.h"
#include "core/files/json_damage.h"
#include "core/scenes/scene_damage.h"
#include "shared/scene_fixtures.h"

#include <QTest>

#include <sys/stat.h>

using namespace glimmercube;
using namespace glimmercube::testing;

class DamagedFilesTest : public QObject
{
    Q_OBJECT

private slots:
    // The value as far as it was read, and the value that was being read when the text stopped.
    void readsAsFarAsTheTextGoes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("unfinished"); // "-" for none
        QTest::newRow("nested containers cut short")
            << QByteArray(R"({"a": [1, {"b": [2, )") << R"({"a":[1,{"b":[2]}]})"
            << "/a/1/b";
        QTest::newRow("a member whose value had not begun")
            << QByteArray(R"({"a": 1, "b")") << R"({"a":1,"b":null})"
            << "/b";
        QTest::newRow("a repeated key keeps its first place")
            << QByteArray(R"({"a": [1], "b": 2, "a": [3, )") << R"({"a":[3],"b":2})"
            << "/a";
        QTest::newRow("a string cut short is not read") << QByteArray("[\"x\", \"y") << R"(["x"])"
                                                        << "";
        QTest::newRow("nothing read") << QByteArray("nope") << "null"
                                      << "";
        QTest::newRow("a whole value before garbage")
            << QByteArray(R"({"a": [1]} x)") << R"({"a":[1]})"
            << "-";
        QTest::newRow("kept spellings, read whole")
            << QByteArray(R"({"a": -0, "b": 123456789012345678901234567890, "c": "\ud800", )"
                          R"("d": 1e400})")
            << R"({"a":-0,"b":123456789012345678901234567890,"c":"\ud800","d":1e400})"
            << "-";
    }

    void readsAsFarAsTheTextGoes()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, value);
        QFETCH(QString, unfinished);
        const json::PartialParse parsed = json::parsePartially(text);
        QCOMPARE(json::compactForm(parsed.value), value);
        QCOMPARE(parsed.unfinished ? QString::fromStdString(parsed.unfinished->to_string())
                                   : QStringLiteral("-"),
                 unfinished);
        // What was read whole reads as the reader reads it.
        if (!parsed.stop)
            QCOMPARE(json::compactForm(json::parse(text)), value);
    }

    // Where a text goes wrong, as an editor counts lines and columns, and what stands there.
    void saysWhereTheTextGoesWrong_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::newRow("a character of two bytes is one column")
            << QByteArray(R"({"é": tx})")
            << "it is not valid JSON (unexpected 'tx' at line 1, column 7)" << 1 << 7;
        QTest::newRow("a byte-order mark takes no column")
            << QByteArray("\xEF\xBB\xBF{\"a\": tx}")
            << "it is not valid JSON (unexpected 'tx' at line 1, column 7)" << 1 << 7;
        QTest::newRow("lines") << QByteArray("{\n\n  \"a\": [1,\n  2,,\n")
                               << "it is not valid JSON (unexpected ',' at line 4, column 5)" << 4
                               << 5;
        QTest::newRow("a string with an escaped quote")
            << QByteArray("{\"a\" \"b\\\"c\"}")
            << "it is not valid JSON (unexpected '\"b\\\"c\"' at line 1, column 6)" << 1 << 6;
        QTest::newRow("a long word is cut")
            << QByteArray("[" + QByteArray(30, 'x') + "]")
            << "it is not valid JSON (unexpected 'xxxxxxxxxxxxxxxxxxxx…' at line 1, column 2)" << 1
            << 2;
        QTest::newRow("a line break inside a string")
            << QByteArray("{\"a\": \"x\ny\"}")
            << "it is not valid JSON (a line break at line 1, column 9)" << 1 << 9;
        QTest::newRow("text after the value")
            << QByteArray("{} x") << "it is not valid JSON (unexpected 'x' at line 1, column 4)"
            << 1 << 4;
        QTest::newRow("cut short inside a character")
            << QByteArray("{\"a\": \"h\xc3") << "it is cut short at line 1, column 10" << 1 << 10;
        QTest::newRow("half a byte-order mark")
            << QByteArray("\xEF\xBB{}")
            << "it is not UTF-8 text (an invalid byte at line 1, column 1)" << 1 << 1;
        QTest::newRow("a surrogate in UTF-8")
            << QByteArray("{\"a\": \"\xed\xa0\x80\"}")
            << "it is not UTF-8 text (an invalid byte at line 1, column 8)" << 1 << 8;
        QTest::newRow("a byte beyond ASCII outside a string")
            << QByteArray("{\n\"a\": \xff}")
            << "it is not UTF-8 text (an invalid byte at line 2, column 6)" << 2 << 6;
        QTest::newRow("nesting beyond the limit")
            << QByteArray(300, '[')
            << "it is too deeply nested or too large to read (nesting deeper than 256 levels)" << 0
            << 0;
    }

    void saysWhereTheTextGoesWrong()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        QFETCH(int, line);
        QFETCH(int, column);
        const std::optional<json::TextDamage> damage =
            json::describeDamage(text, json::parsePartially(text));
        QVERIFY(damage);
        QCOMPARE(damage->reason, reason);
        QCOMPARE(damage->line, line);
        QCOMPARE(damage->column, column);
    }

    // A ".json" file that cannot be used as a scene gets a mark with its reason; other files and
    // readable scenes get none, and only the damaged files are read a second time.
    void marksDamagedSceneFiles()
    {
        TestTree device;
        writeDevice(device,
                    {{QStringLiteral("good.json"), sceneText("{'name': 5}")},
                     {QStringLiteral("cut.json"), sceneText("{'name': 'Cu")},
                     {QStringLiteral("list.json"), sceneText("['text', 'x']")},
                     {QStringLiteral("empty.json"), QByteArray()},
                     {QStringLiteral("notes.txt"), QByteArray("{ not json")},
                     {QStringLiteral("cut.json.bak"), QByteArray("{")}});
        const quint64 before = json::filesRead();
        DeviceScenes scan(device.path());
        const QMap<QString, QString> damaged = damagedSceneFiles(scan);
        const QMap<QString, QString> expected{
            {QStringLiteral("cut.json"), QStringLiteral("it is cut short at line 1, column 13")},
            {QStringLiteral("empty.json"), QStringLiteral("the file is empty")},
            {QStringLiteral("list.json"),
             QStringLiteral("its top level is an array, not an object")}};
        QCOMPARE(damaged, expected);
        // The show card, each of the four scene files, and the three damaged ones again.
        QCOMPARE(json::filesRead() - before, quint64(8));

        // A file that cannot be read at all is marked with the read's failure; one that is gone
        // is not marked.
        const QString fifo = device.path(QStringLiteral("animations/pipe.json"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QCOMPARE(sceneFileDamage(fifo),
                 QStringLiteral("Cannot read file '%1': Not a regular file").arg(fifo));
        QCOMPARE(sceneFileDamage(device.path(QStringLiteral("animations/gone.json"))),
                 std::nullopt);
        QCOMPARE(sceneFileDamage(device.path(QStringLiteral("animations/good.json"))),
                 std::nullopt);
    }

    // Without a readable show card there is no scenes folder, so no scene file is marked.
    void marksNothingWithoutAShowcard()
    {
        TestTree device;
        writeDevice(device, {{QStringLiteral("cut.json"), QByteArray("{")}}, QByteArray("{"));
        DeviceScenes scan(device.path());
        QCOMPARE(damagedSceneFiles(scan), (QMap<QString, QString>()));
    }
};

QTEST_GUILESS_MAIN(DamagedFilesTest)
#include "tst_damaged_files.moc"
