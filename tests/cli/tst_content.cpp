/*
 * Runs the summary, order, available and save-order commands of the real program on device folders
 * made for each test, and checks exit status, output, error text and the show card left on disk.
 * The data functions write paths as placeholders such as ROOT, which the tests replace once the
 * folders exist. Most JSON is compared after compact has removed its layout; a few outputs are
 * compared byte for byte. The last test feeds the ids printed by order back into save-order.
 */
#include "core/files/json_file.h"
#include "shared/cli_runner.h"
#include "shared/demo_device.h"
#include "shared/scene_fixtures.h"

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

// Adds up the file lengths in the whole tree, hidden files included; folders themselves add
// nothing. summaryOfAFolder expects the program's usedBytes to equal this sum.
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

// Output that does not parse comes back as text with a prefix, so the caller's comparison fails
// and shows what was printed, where an exception would end the test without it.
QString parsedOutput(const CliRun &run)
{
    try {
        return compact(json::parse(run.out));
    } catch (...) {
        return QStringLiteral("not JSON: ") + QString::fromUtf8(run.out);
    }
}

// The bar separates arguments because scene names contain spaces: "save-order|ROOT|  Desk Clock "
// gives three arguments, the last with its outer spaces kept. Empty parts are dropped, so an empty
// argument cannot be written this way.
QStringList words(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// A device whose scenes share names: two files named "Clock", and an identifier ("fire") that
// two files answer to.
void writeSharedNamesDevice(const TestTree &device)
{
    writeDevice(device,
                {{QStringLiteral("clock.json"), sceneText("{'name': 'Clock'}")},
                 {QStringLiteral("clock2.json"), sceneText("{'name': 'Clock'}")},
                 {QStringLiteral("fire.json"), sceneText("{'name': 'Campfire'}")},
                 {QStringLiteral("fire.night.json"), sceneText("{'name': 'Night Fire'}")}},
                sceneText("{'scenes': 'animations', 'order': ['clock2', 'fire', 'clock'], "
                          "'brightness': 80}"));
}

} // namespace

// The tests share no state: each run, and each data row, works on folders of its own.
class CliContentTest : public QObject
{
    Q_OBJECT

private slots:
    void listsAndWritesTheDemoDevice_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray demoOrder =
            R"(["Hello", "News Ticker", "Campfire", "Countdown", "  Desk Clock ", "Party Lights"])";
        QTest::newRow("order") << words("order|ROOT") << demoOrder;
        QTest::newRow("order with ids")
            << words("order|--ids|ROOT")
            << QByteArray(R"([{"name": "Hello", "id": "hello", "file": "hello.json"},
                 {"name": "News Ticker", "id": "ticker", "file": "ticker.json"},
                 {"name": "Campfire", "id": "fire", "file": "fire.json"},
                 {"name": "Countdown", "id": "countdown", "file": "countdown.json"},
                 {"name": "  Desk Clock ", "id": "clock", "file": "clock.json"},
                 {"name": "Party Lights", "id": "party", "file": "party.json"}])");
        QTest::newRow("available")
            << words("available|ROOT")
            << QByteArray(
                   R"(["birthday.json", "clock.json", "countdown.json", "fire.json", "hello.json",
                "minus.json", "notes.txt", "party.json", "ticker.json"])");
        // "  Desk Clock " and clock.json stand for the same scene, so "clock" is expected twice: a
        // repeated scene is kept, not merged.
        QTest::newRow("save-order maps names and file names")
            << words("save-order|ROOT|Campfire|  Desk Clock |Happy Birthday|clock.json")
            << QByteArray(R"(["fire", "clock", "birthday", "clock"])");
        // With --ids nothing is mapped: clock.json is stored as it stands, while the row above
        // turns it into "clock".
        QTest::newRow("save-order takes ids as given")
            << words("save-order|--ids|ROOT|ticker|clock.json|hello")
            << QByteArray(R"(["ticker", "clock.json", "hello"])");
        // Without --empty the same call is refused, as the "no name" row of
        // saveOrderRefusesADoubtfulOrder shows.
        QTest::newRow("save-order of nothing, asked for")
            << words("save-order|ROOT|--empty") << QByteArray("[]");
        // The -- ends the options, so -Hello is read as the name of the scene in minus.json, which
        // the test adds to the device.
        QTest::newRow("a name that begins with - after --")
            << words("save-order|ROOT|--|-Hello") << QByteArray(R"(["minus"])");
    }

    void listsAndWritesTheDemoDevice()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        const QString root = copyDemoDevice(dir);
        // This scene is added for every row but not to the show card's order, so "available" lists
        // minus.json and "order" does not.
        QFile minus(root + QStringLiteral("/animations/minus.json"));
        QVERIFY(minus.open(QIODevice::WriteOnly) && minus.write(R"({"name": "-Hello"})") > 0);
        minus.close();
        arguments.replaceInStrings(QStringLiteral("ROOT"), root);

        const CliRun run = runCli(arguments);
        // Comparing the error text before the exit status makes a failing run show its message.
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(parsedOutput(run), compact(json::parse(expected)));
        // save-order prints the order it stores, so the same expected value is checked in the
        // output and in the file. The whole card is compared, so losing or changing "scenes" or
        // "brightness" fails too.
        if (arguments.first() == QLatin1String("save-order")) {
            const Json card = json::readObject(root + QStringLiteral("/showcard.json"));
            QCOMPARE(compact(card),
                     compact(Json({{"scenes", "animations"},
                                   {"order", json::parse(expected)},
                                   {"brightness", 80}})));
        }
    }

    // A folder without a show card is a device without scenes; one that cannot be listed fails.
    void summaryOfAFolder()
    {
        QTemporaryDir dir;
        const QString root = copyDemoDevice(dir);
        CliRun run = runCli({QStringLiteral("summary"), root});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(parsedOutput(run),
                 compact(Json({{"usedBytes", bytesBelow(root)}, {"totalBytes", 1990656}})));

        const QString empty = dir.filePath(QStringLiteral("empty"));
        QVERIFY(QDir().mkpath(empty));
        for (const char *command : {"summary", "order", "available"}) {
            run = runCli({QString::fromUtf8(command), empty});
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(run.err, QString());
        }
        // run still holds the last command of the loop, available. The final newline is part of
        // the comparison.
        QCOMPARE(run.out, QByteArray("[]\n"));
        run = runCli({QStringLiteral("summary"), empty});
        // Without a show card the used bytes are null, not 0. This text also fixes the two-space
        // indentation and the order of the keys.
        QCOMPARE(run.out, QByteArray("{\n  \"usedBytes\": null,\n  \"totalBytes\": 1990656\n}\n"));
    }

    // Nothing is written unless every name stands for exactly one file; the message names the
    // way out.
    void saveOrderRefusesADoubtfulOrder_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QString see = QStringLiteral("; see 'glimmercube-cli save-order --help'");
        QTest::newRow("no name") << words("save-order|ROOT") << 2
                                 << QStringLiteral("no NAME given; --empty writes an empty order")
                + see;
        // All refused names are gathered into one message, each once although "Clock Face" is
        // given twice. "fire" gets a hint because it is the identifier of an existing scene.
        QTest::newRow("names of no file")
            << words("save-order|ROOT|Clock Face|fire|Clock Face|ghost.json") << 1
            << R"(nothing was written: "Clock Face" stands for no scene file; "fire" stands )"
               R"(for no scene file (it is an identifier, which --ids takes); "ghost.json" stands )"
               R"(for no scene file)";
        QTest::newRow("a name of two files")
            << words("save-order|ROOT|Campfire|Clock") << 1
            << R"(nothing was written: "Clock" stands for 2 scene files: 'clock.json' (id )"
               R"("clock"), 'clock2.json' (id "clock2"); give the ids with --ids to name files )"
               R"(exactly)";
        // The id "clock" exists and is not complained about; "Clock" is refused, so ids are
        // matched by exact case.
        QTest::newRow("an id of no file") << words("save-order|--ids|ROOT|clock|Clock") << 1
                                          << R"(nothing was written: "Clock" names no scene file)";
        QTest::newRow("dry run") << words("save-order|--dry-run|ROOT|Night Fire|clock2.json") << 0
                                 << QString();
        QTest::newRow("no show card") << words("save-order|NOCARD|Hello") << 1
                                      << "no show card: 'NOCARD/showcard.json' does not exist";
        QTest::newRow("no scenes folder")
            << words("save-order|NOFOLDER|Hello") << 1
            << "the scenes folder 'NOFOLDER/gone' that the show card names does not exist";
    }

    void saveOrderRefusesADoubtfulOrder()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        TestTree device;
        writeSharedNamesDevice(device);
        // Has a scenes folder but no show card, whereas noFolder has a show card that names a
        // folder which does not exist.
        TestTree noCard;
        QVERIFY(QDir().mkpath(noCard.path(QStringLiteral("animations"))));
        TestTree noFolder;
        noFolder.write(QStringLiteral("showcard.json"), sceneText("{'scenes': 'gone'}"));
        const QByteArray before = device.read(QStringLiteral("showcard.json"));
        // The message is filled in along with the arguments, because the program prints the full
        // paths it was given.
        for (const auto &[placeholder, path] :
             {std::pair{"NOCARD", noCard.path()}, std::pair{"NOFOLDER", noFolder.path()},
              std::pair{"ROOT", device.path()}}) {
            arguments.replaceInStrings(QString::fromUtf8(placeholder), path);
            message.replace(QString::fromUtf8(placeholder), path);
        }

        const CliRun run = runCli(arguments);
        QCOMPARE(run.exitCode, exitCode);
        if (exitCode == 0) {
            // "Night Fire" is stored under its full file name because the identifier "fire" also
            // fits fire.json; clock2.json needs only "clock2".
            QCOMPARE(run.out, QByteArray("[\n  \"fire.night.json\",\n  \"clock2\"\n]\n"));
            QCOMPARE(run.err, QString());
        } else {
            QCOMPARE(run.out, QByteArray());
            QCOMPARE(run.err, QStringLiteral("glimmercube-cli save-order: ") + message + u'\n');
        }
        // Checked for every row, the successful dry run included: no show card is changed, and
        // none is created where there was none.
        QCOMPARE(device.read(QStringLiteral("showcard.json")), before);
        QVERIFY(!QFileInfo::exists(noCard.path(QStringLiteral("showcard.json"))));
        QCOMPARE(noFolder.read(QStringLiteral("showcard.json")), sceneText("{'scenes': 'gone'}"));
    }

    // The rows that order --ids prints, given back to save-order --ids, are the rows the device
    // lists afterwards, in any order a script puts them, although two scenes share a name and
    // two files an identifier.
    void idsRoundTripScenesThatShareNames()
    {
        TestTree device;
        writeSharedNamesDevice(device);
        // A failed run gives a null value, which has size 0 and so fails the row count below.
        const auto rowsOf = [&device] {
            const CliRun run =
                runCli({QStringLiteral("order"), QStringLiteral("--ids"), device.path()});
            return run.exitCode == 0 ? json::parse(run.out) : Json();
        };
        const Json rows = rowsOf();
        // Three order entries make four rows, since "fire" stands for both fire.json and
        // fire.night.json.
        QCOMPARE(rows.size(), size_t(4));

        QStringList ids;
        // Prepending reverses the rows, so the order sent back begins with the id of clock.json
        // and ends with that of clock2.json. Reversal moves each of the four rows, so an order
        // left unsaved cannot pass.
        for (const Json &row : rows)
            ids.prepend(QString::fromStdString(row.at("id").get<std::string>()));
        const CliRun saved =
            runCli(QStringList{QStringLiteral("save-order"), QStringLiteral("--ids"), device.path()}
                   + ids);
        QVERIFY2(saved.exitCode == 0, qPrintable(saved.err));

        Json reversed = Json::array();
        for (auto row = rows.rbegin(); row != rows.rend(); ++row)
            reversed.push_back(*row);
        // Whole rows are compared, with name, id and file, so swapping the two scenes named
        // "Clock" or the two fire files would be noticed.
        QCOMPARE(compact(rowsOf()), compact(reversed));
        // Rewriting the order must leave the card's other settings in place.
        QVERIFY(device.read(QStringLiteral("showcard.json")).contains("\"brightness\": 80"));
    }
};

QTEST_GUILESS_MAIN(CliContentTest)
#include "tst_content.moc"
