#include "core/failure.h"
#include "core/json_file.h"
#include "core/showcard.h"
#include "core/showcard_order.h"

#include "file_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace glimmercube;
using namespace glimmercube::testing;

namespace {

// A device whose scenes cover every way a file can answer to a display name.
void buildDevice(const QString &root, const QByteArray &showcard = R"({"scenes": "animations", "order": []})")
{
    writeText(root + QStringLiteral("/showcard.json"), showcard);
    const QString scenes = root + QStringLiteral("/animations/");
    writeText(scenes + QStringLiteral("fire.json"), R"({"name": "Campfire", "frames": []})");
    writeText(scenes + QStringLiteral("fire.night.json"), R"({"name": "Night Fire"})");
    writeText(scenes + QStringLiteral("rain.json"), R"({"frames": []})");
    writeText(scenes + QStringLiteral("nulled.json"), R"({"name": null})");
    writeText(scenes + QStringLiteral("broken.json"), R"({"name": )");
    writeText(scenes + QStringLiteral("list.json"), R"(["Campfire"])");
    writeText(scenes + QStringLiteral("seven.json"), R"({"name": 7})");
    writeText(scenes + QStringLiteral("blank.json"), R"({"name": ""})");
    writeText(scenes + QStringLiteral("spaced.json"), R"({"name": " Big Clock "})");
    writeText(scenes + QStringLiteral("notes.txt"), "shop notes");
    writeText(scenes + QStringLiteral("bom.json"), R"({"name": "\ufeffBom"})");
}

} // namespace

class ShowcardOrderTest : public QObject
{
    Q_OBJECT

private slots:
    void mapsDisplayNamesToFiles_data()
    {
        QTest::addColumn<QStringList>("working");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("name to identifier") << names({"Campfire", "Night Fire"}) << names({"fire", "fire"});
        QTest::newRow("names as stored, blanks and all")
            << names({" Big Clock ", "Big Clock", ""}) << names({"spaced", "Big Clock", "blank"});
        QTest::newRow("unreadable files match by identifier")
            << names({"broken", "list", "seven", "notes"}) << names({"broken", "list", "seven", "notes"});
        QTest::newRow("a null or absent name never matches")
            << names({"rain.json", "nulled.json"}) << names({"rain", "nulled"});
        QTest::newRow("no match: cut at the first dot only after .json")
            << names({"clock.json", "clock.big.json", "Clock Face", "v1.2"})
            << names({"clock", "clock", "Clock Face", "v1.2"});
        QTest::newRow("a byte-order mark is part of the name")
            << QStringList{QStringLiteral("\uFEFFBom"), QStringLiteral("Bom")} << names({"bom", "Bom"});
        QTest::newRow("duplicates stay") << names({"Campfire", "ghost", "Campfire"})
                                         << names({"fire", "ghost", "fire"});
        QTest::newRow("empty order") << QStringList() << QStringList();
    }

    void mapsDisplayNamesToFiles()
    {
        QFETCH(QStringList, working);
        QFETCH(QStringList, written);
        QTemporaryDir device;
        buildDevice(device.path());

        QCOMPARE(updateShowcardOrder(device.path(), working), written);
        const Showcard saved = Showcard::fromJson(json::readObject(device.filePath(QStringLiteral("showcard.json"))));
        QCOMPARE(saved.order, written);
        QCOMPARE(saved.scenes, QStringLiteral("animations"));
    }

    void sameNameTwiceMapsToTheFirstListedFile()
    {
        QTemporaryDir device;
        buildDevice(device.path());
        writeText(device.filePath(QStringLiteral("animations/twin-a.json")), R"({"name": "Twin"})");
        writeText(device.filePath(QStringLiteral("animations/twin-b.json")), R"({"name": "Twin"})");
        QString first;
        for (const QString &file : listScenesDirectory(device.filePath(QStringLiteral("animations")))) {
            if (file.startsWith(QLatin1String("twin-"))) {
                first = file.chopped(5);
                break;
            }
        }
        QCOMPARE(updateShowcardOrder(device.path(), names({"Twin", "Twin"})), (QStringList{first, first}));
    }

    void writesTheWholeShowcard_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("seven lines")
            << QByteArray(R"({"scenes": "animations", "order": ["x"]})")
            << QByteArray("{\n  \"scenes\": \"animations\",\n  \"order\": [\n    \"fire\",\n    \"Clock Face\"\n  ]\n}");
        QTest::newRow("missing scenes is written out")
            << QByteArray(R"({"order": []})")
            << QByteArray("{\n  \"scenes\": \"animations\",\n  \"order\": [\n    \"fire\",\n    \"Clock Face\"\n  ]\n}");
        QTest::newRow("device settings are kept")
            << QByteArray(R"({"brightness": 80, "order": ["x"], "scenes": "animations", "schedule": {"off": "22:00"}})")
            << QByteArray("{\n  \"scenes\": \"animations\",\n  \"order\": [\n    \"fire\",\n    \"Clock Face\"\n  ],\n"
                          "  \"brightness\": 80,\n  \"schedule\": {\n    \"off\": \"22:00\"\n  }\n}");
    }

    void writesTheWholeShowcard()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QTemporaryDir device;
        buildDevice(device.path(), before);
        updateShowcardOrder(device.path(), names({"Campfire", "Clock Face"}));
        QCOMPARE(readText(device.filePath(QStringLiteral("showcard.json"))), after);
    }

    void failsWithoutWriting_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("description");
        QTest::newRow("no show card") << "delete" << "Exception: showcard.json not found";
        QTest::newRow("show card is a directory") << "directory" << "Exception: showcard.json not found";
        QTest::newRow("no scenes directory") << R"({"scenes": "gone", "order": ["a"]})"
                                             << "Exception: Scenes directory not found";
        QTest::newRow("scenes directory off the drive")
            << R"({"scenes": "../animations", "order": ["a"]})" << "Exception: Scenes directory not found";
        QTest::newRow("show card not json") << R"({"order": )" << "FormatException";
        QTest::newRow("order of the wrong type") << R"({"order": "a"})" << "FormatException";
    }

    void failsWithoutWriting()
    {
        QFETCH(QString, setup);
        QFETCH(QString, description);
        QTemporaryDir device;
        buildDevice(device.path());
        const QString card = device.filePath(QStringLiteral("showcard.json"));
        if (setup == QLatin1String("delete")) {
            QVERIFY(QFile::remove(card));
        } else if (setup == QLatin1String("directory")) {
            QVERIFY(QFile::remove(card));
            QVERIFY(QDir(device.path()).mkdir(QStringLiteral("showcard.json")));
        } else {
            writeText(card, setup.toUtf8());
        }
        const QByteArray before = readText(card);

        try {
            updateShowcardOrder(device.path(), names({"Campfire"}));
            QFAIL("the save should have failed");
        } catch (const Failure &failure) {
            QVERIFY2(failure.description().startsWith(description), qPrintable(failure.description()));
        }
        QCOMPARE(readText(card), before);
        QCOMPARE(QFileInfo(card).isFile(), !before.isNull() && setup != QLatin1String("directory"));
    }

    void readsEachSceneFileOnce()
    {
        QTemporaryDir device;
        buildDevice(device.path());
        const qsizetype sceneFiles = QDir(device.filePath(QStringLiteral("animations"))).entryList(QDir::Files).size();
        QStringList working;
        for (int i = 0; i < 25; ++i)
            working << QStringLiteral("no such scene %1").arg(i) << QStringLiteral("Night Fire");

        const quint64 before = json::filesRead();
        updateShowcardOrder(device.path(), working);
        QVERIFY(json::filesRead() - before <= quint64(sceneFiles + 1));
    }
};

QTEST_GUILESS_MAIN(ShowcardOrderTest)
#include "tst_showcard_order.moc"
