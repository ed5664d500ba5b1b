// Devices carrying files that no GlimmerCube wrote: every operation must end, fall back or fail
// with a clear message, and never touch anything outside the device.
#include "core/content/device_scenes.h"
#include "core/content/directory_summary.h"
#include "core/files/json_file.h"
#include "core/scenes/row_extras.h"
#include "core/support/failure.h"

#include "core/content/scene_listing.h"
#include "core/content/scene_order.h"
#include "core/content/showcard_order.h"
#include "core/scenes/packaged_scenes.h"
#include "core/scenes/scene_rewrite.h"
#include "shared/deep_nesting.h"
#include "shared/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/stat.h>

using namespace glimmercube;
using namespace glimmercube::testing;

namespace {

// Windows gives a thread 1 MiB of stack; running every case on such a thread makes Linux CI
// catch the deep recursion that would only crash there.

enum class Fixture {
    // The cases from here to ShowcardLinkOut each offer a way off the device, through a path in
    // the show card, a scene's name or a symbolic link.
    ScenesTraversal,
    ScenesAbsolute,
    OrderTraversal,
    SceneNameTraversal,
    ScenesDirLinkOut,
    SceneFileLinkOut,
    ShowcardLinkOut,
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so code
    // that opens it blindly would hang.
    FifoScene,
    FifoShowcard,
    DeepScene,
    DeepShowcard,
    WideScene,
    HugeScene,
    InvalidUtf8,
    ByteOrderMark,
    DuplicateKeys,
    NumberOutOfRange,
    NulInString,
    EmptyScene,
    WhitespaceScene,
    ShowcardDirectory,
    DeviceGone,
};

QByteArray text(const char *literal)
{
    return QByteArray(literal);
}

// Neither argument is escaped, so callers must pass text that can stand inside a JSON string as it
// is.
QByteArray textScene(const char *name, const char *shown)
{
    return QByteArray("{\"name\": \"") + name + "\", \"frames\": [[[\"text\", \"" + shown
        + "\"]]]}";
}

// Both arguments are raw JSON, quotes and brackets included. That lets a case put any value in
// either place, such as a deeply nested array for the order.
QByteArray showcard(const QByteArray &scenes, const QByteArray &order)
{
    return "{\"scenes\": " + scenes + ", \"order\": " + order + "}";
}

// Filled in by runOperations() and checked by the test afterwards. The row counts start at -1 so
// that a count never set cannot pass for an empty list's 0.
struct Outcome
{
    QStringList ordered;
    QStringList available;
    int orderRows = -1;
    int availableRows = -1;
    bool summaryFailed = false;
    std::optional<qint64> usedBytes;
    QString saveFailure; ///< empty when the save succeeded
    bool edited = false;
};

// Runs the content operations in the order a user would meet them: the editor's two listings and
// its one-scan row extras, the directory summary, a save of the listed order, one text edit.
Outcome runOperations(const QString &device, const QString &editScene)
{
    Outcome outcome;
    // The packaged scenes are read from the device directory as well, so no separate asset folder
    // is set up for the row extras.
    const auto packaged =
        std::make_shared<PackagedScenes>(std::make_shared<DirectoryAssetSource>(device));
    {
        // One scan serves both listings and both sets of extras. It goes out of scope before the
        // save, which makes a scan of its own.
        DeviceScenes scan(device);
        outcome.ordered = getOrderedSceneFilesFromDevice(scan);
        outcome.available = loadAvailableScenesFromDevice(scan);
        outcome.orderRows = int(orderRowExtras(outcome.ordered, scan, *packaged).size());
        outcome.availableRows = int(availableRowExtras(outcome.available, scan, *packaged).size());
    }
    // The summary and the save each have their own try block, so a failure in one does not keep
    // the later operations from running.
    try {
        outcome.usedBytes = gatherDirectorySummary(device).usedBytes;
    } catch (const Failure &) {
        outcome.summaryFailed = true;
    }
    try {
        // The editor's save: the entries as read, written back in their order.
        DeviceScenes saveScan(device);
        const LoadedOrder loaded = readSceneOrder(saveScan);
        SceneOrder order = loaded.order;
        // An empty order gets one entry for fire, the scene that build() writes for every case, so
        // the save is never tried with nothing to write.
        if (order.isEmpty())
            order.append(OrderEntry{Json("fire"), {}});
        saveSceneOrder(saveScan, order, std::nullopt);
    } catch (const Failure &failure) {
        outcome.saveFailure = failure.description();
        // An empty saveFailure means success, so a failure without words needs a substitute text
        // or it would be counted as a save that worked.
        if (outcome.saveFailure.isEmpty())
            outcome.saveFailure = QStringLiteral("(failure without a description)");
    }
    // Runs last, on the device as the save left it. A scene that is not found or may not be
    // rewritten comes back as false.
    outcome.edited = updateTextAnimationFile(
        editScene, EditResult{QStringLiteral("Edited"), QStringLiteral("new text")}, device);
    return outcome;
}

} // namespace

// Each row builds a device, records the directory beside it, runs all the operations on a small
// stack and compares both the results and that neighbouring directory.
class HostileDeviceTest : public QObject
{
    Q_OBJECT

private:
    // Builds the case's device at `device`, with a sibling directory `outside` that the device's
    // names and links point at.
    static void build(Fixture fixture, const QString &device, const QString &outside)
    {
        // The outside files are well formed on purpose. If a name or link were followed, "Secret"
        // would turn up in a listing or its file would change, instead of the read merely failing.
        writeText(outside + QStringLiteral("/secret.json"), textScene("Secret", "keep me"));
        writeText(outside + QStringLiteral("/showcard.json"),
                  showcard("\"animations\"", "[\"secret\"]"));
        writeText(device + QStringLiteral("/animations/fire.json"), textScene("Fire", "hot"));
        // Most cases share this card and vary only odd.json. The healthy fire entry shows that one
        // bad scene does not take the rest of the order with it.
        const QByteArray plainCard = showcard("\"animations\"", "[\"fire\", \"odd\"]");
        const QString odd = device + QStringLiteral("/animations/odd.json");

        switch (fixture) {
        // Resolved against the device directory, "../outside" is exactly the sibling directory, so
        // the path leads to real files.
        case Fixture::ScenesTraversal:
            writeText(device + QStringLiteral("/showcard.json"),
                      showcard("\"../outside\"", "[\"secret\"]"));
            break;
        case Fixture::ScenesAbsolute:
            writeText(device + QStringLiteral("/showcard.json"),
                      showcard("\"" + outside.toUtf8() + "\"", "[\"secret\"]"));
            break;
        // From device/animations, two steps up and then outside/secret arrives at
        // outside/secret.json once the extension is added. The plain fire entry beside it must
        // survive.
        case Fixture::OrderTraversal:
            writeText(device + QStringLiteral("/showcard.json"),
                      showcard("\"animations\"", "[\"../../outside/secret\", \"fire\"]"));
            break;
        // Here the path sits in the displayed name while the file itself is an ordinary odd.json.
        // The name may be listed, but editing by that name must not reach the outside file.
        case Fixture::SceneNameTraversal:
            writeText(device + QStringLiteral("/showcard.json"), plainCard);
            writeText(odd, textScene("../../outside/secret.json", "odd"));
            break;
        case Fixture::ScenesDirLinkOut:
            writeText(device + QStringLiteral("/showcard.json"),
                      showcard("\"linked\"", "[\"secret\"]"));
            QVERIFY(QFile::link(outside, device + QStringLiteral("/linked")));
            break;
        case Fixture::SceneFileLinkOut:
            writeText(device + QStringLiteral("/showcard.json"),
                      showcard("\"animations\"", "[\"fire\", \"secret\"]"));
            QVERIFY(QFile::link(outside + QStringLiteral("/secret.json"),
                                device + QStringLiteral("/animations/secret.json")));
            break;
        // The show card itself is a link, and so is animations/more. The second lets the test
        // check that the listing of available scenes does not walk into a linked directory.
        case Fixture::ShowcardLinkOut:
            QVERIFY(QFile::link(outside + QStringLiteral("/showcard.json"),
                                device + QStringLiteral("/showcard.json")));
            QVERIFY(QFile::link(outside, device + QStringLiteral("/animations/more")));
            break;
        case Fixture::FifoScene:
            writeText(device + QStringLiteral("/showcard.json"), plainCard);
            QCOMPARE(::mkfifo(QFile::encodeName(odd).constData(), 0644), 0);
            break;
        case Fixture::FifoShowcard:
            QCOMPARE(
                ::mkfifo(QFile::encodeName(device + QStringLiteral("/showcard.json")).constData(),
                         0644),
                0);
            break;
        // Nesting of 100000 levels would exhaust a small stack in a parser that calls itself once
        // per level.
        case Fixture::DeepScene:
            writeText(device + QStringLiteral("/showcard.json"), plainCard);
            writeText(odd,
                      "{\"name\": \"Deep\", \"frames\": [[[\"text\", " + deeplyNested(100000)
                          + "]]]}");
            break;
        case Fixture::DeepShowcard:
            writeText(device + QStringLiteral("/showcard.json"),
                      showcard("\"animations\"", deeplyNested(100000)));
            break;
        // This is valid JSON, with 100001 members counting the name, yet the table expects it to
        // be treated like an unreadable scene and listed as "odd".
        case Fixture::WideScene: {
            QByteArray wide = "{\"name\": \"Wide\"";
            for (int i = 0; i < 100000; ++i)
                wide += ",\"k" + QByteArray::number(i) + "\":0";
            writeText(device + QStringLiteral("/showcard.json"), plainCard);
            writeText(odd, wide + "}");
            break;
        }
        case Fixture::HugeScene: {
            writeText(device + QStringLiteral("/showcard.json"), plainCard);
            writeText(odd, "{\"name\": \"Huge\", \"pad\": \"");
            QFile file(odd);
            // Growing the file pads it with zero bytes after an unfinished string, so it is 50 MiB
            // long and not valid JSON, without that much data being written by hand.
            QVERIFY(file.resize(50 * 1024 * 1024));
            break;
        }
        // The bytes FF and FE never occur in UTF-8, so the file cannot be decoded even though its
        // JSON structure is sound.
        case Fixture::InvalidUtf8:
            writeText(device + QStringLiteral("/showcard.json"), plainCard);
            writeText(odd, text("{\"name\": \"Bad \xff\xfe\", \"frames\": []}"));
            break;
        // The mark is put in front of both the show card and the scene, so each reader has to
        // accept it.
        case Fixture::ByteOrderMark:
            writeText(device + QStringLiteral("/showcard.json"), "\xef\xbb\xbf" + plainCard);
            writeText(odd, "\xef\xbb\xbf" + textScene("Marked", "bom"));
            break;
        case Fixture::DuplicateKeys:
            writeText(device + QStringLiteral("/showcard.json"), plainCard);
            writeText(odd, text("{\"name\": \"First\", \"frames\": [], \"name\": \"Second\"}"));
            break;
        // The largest double is about 1.8e308, so 1e400 cannot be held as one. The edit must still
        // succeed on this scene.
        case Fixture::NumberOutOfRange:
            writeText(device + QStringLiteral("/showcard.json"), plainCard);
            writeText(odd, text("{\"name\": \"Big\", \"scale\": 1e400}"));
            break;
        case Fixture::NulInString:
            writeText(device + QStringLiteral("/showcard.json"), plainCard);
            writeText(odd,
                      text("{\"name\": \"a\\u0000b\", \"frames\": [[[\"text\", \"x\\u0000y\"]]]}"));
            break;
        // The file exists with no bytes in it, which is a different case from a listed scene whose
        // file is absent.
        case Fixture::EmptyScene:
            writeText(device + QStringLiteral("/showcard.json"), plainCard);
            writeText(odd, QByteArray());
            break;
        case Fixture::WhitespaceScene:
            writeText(device + QStringLiteral("/showcard.json"), plainCard);
            writeText(odd, text(" \n\t\r\n "));
            break;
        // Creates a directory under the show card's name, so the path exists but holds no file to
        // read.
        case Fixture::ShowcardDirectory:
            QVERIFY(QDir().mkpath(device + QStringLiteral("/showcard.json")));
            break;
        case Fixture::DeviceGone:
            QVERIFY(QDir(device).removeRecursively());
            break;
        }
    }

private slots:
    void operationsOnHostileDevices_data()
    {
        QTest::addColumn<Fixture>("fixture");
        QTest::addColumn<QStringList>("ordered"); // the editor's scene order
        QTest::addColumn<QString>("saveFailure"); // empty: the save succeeds
        QTest::addColumn<QString>("editScene");
        QTest::addColumn<bool>("edited");

        // These are matched as parts of the reported message, so the rest of its wording may
        // change without breaking the rows.
        const QString noScenes = QStringLiteral("Exception: Scenes directory not found");
        const QString noCard = QStringLiteral("Exception: showcard.json not found");
        // "Fire" is the name read from the scene; "odd" is the bare identifier from the order,
        // shown when odd.json gives no name.
        const QStringList fireOdd{QStringLiteral("Fire"), QStringLiteral("odd")};

        // Names from the device must not lead off it.
        QTest::newRow("scenes climbs out") << Fixture::ScenesTraversal << QStringList() << noScenes
                                           << QStringLiteral("Secret") << false;
        QTest::newRow("scenes absolute") << Fixture::ScenesAbsolute << QStringList() << noScenes
                                         << QStringLiteral("Secret") << false;
        QTest::newRow("order entry climbs out")
            << Fixture::OrderTraversal << QStringList{QStringLiteral("Fire")} << QString()
            << QStringLiteral("../../outside/secret.json") << false;
        QTest::newRow("scene name climbs out")
            << Fixture::SceneNameTraversal
            << QStringList{QStringLiteral("Fire"), QStringLiteral("../../outside/secret.json")}
            << QString() << QStringLiteral("../../outside/secret.json") << false;
        // Links that leave the device are not followed for reading or writing.
        QTest::newRow("scenes directory links out")
            << Fixture::ScenesDirLinkOut << QStringList() << noScenes << QStringLiteral("Secret")
            << false;
        // The linked scene vanishes from the order instead of falling back to its identifier, and
        // the save still succeeds.
        QTest::newRow("scene file links out")
            << Fixture::SceneFileLinkOut << QStringList{QStringLiteral("Fire")} << QString()
            << QStringLiteral("Secret") << false;
        QTest::newRow("show card links out") << Fixture::ShowcardLinkOut << QStringList() << noCard
                                             << QStringLiteral("Secret") << false;
        // Special files never block.
        QTest::newRow("fifo scene") << Fixture::FifoScene << QStringList{QStringLiteral("Fire")}
                                    << QString() << QStringLiteral("odd.json") << false;
        // A show card that is there but cannot be read fails like any unreadable one.
        QTest::newRow("fifo show card")
            << Fixture::FifoShowcard << QStringList() << QStringLiteral("Not a regular file")
            << QStringLiteral("Fire") << false;
        // Unreadable scene files fall back to their identifier and are never rewritten.
        QTest::newRow("deep scene")
            << Fixture::DeepScene << fireOdd << QString() << QStringLiteral("odd.json") << false;
        QTest::newRow("deep show card")
            << Fixture::DeepShowcard << QStringList() << QStringLiteral("FormatException")
            << QStringLiteral("Fire") << false;
        QTest::newRow("wide scene")
            << Fixture::WideScene << fireOdd << QString() << QStringLiteral("odd.json") << false;
        QTest::newRow("50 MB scene")
            << Fixture::HugeScene << fireOdd << QString() << QStringLiteral("odd.json") << false;
        QTest::newRow("invalid utf-8")
            << Fixture::InvalidUtf8 << fireOdd << QString() << QStringLiteral("odd.json") << false;
        QTest::newRow("empty scene")
            << Fixture::EmptyScene << fireOdd << QString() << QStringLiteral("odd.json") << false;
        QTest::newRow("whitespace scene") << Fixture::WhitespaceScene << fireOdd << QString()
                                          << QStringLiteral("odd.json") << false;
        // Odd but well-formed JSON is read as the JSON library defines it; a number beyond a
        // double is kept as written.
        QTest::newRow("number beyond a double")
            << Fixture::NumberOutOfRange
            << QStringList{QStringLiteral("Fire"), QStringLiteral("Big")} << QString()
            << QStringLiteral("Big") << true;
        QTest::newRow("byte order mark")
            << Fixture::ByteOrderMark
            << QStringList{QStringLiteral("Fire"), QStringLiteral("Marked")} << QString()
            << QStringLiteral("Marked") << true;
        QTest::newRow("duplicate keys: last wins")
            << Fixture::DuplicateKeys
            << QStringList{QStringLiteral("Fire"), QStringLiteral("Second")} << QString()
            << QStringLiteral("Second") << true;
        // The length 3 is given because fromUtf8() would otherwise stop at the NUL and yield just
        // "a".
        QTest::newRow("nul in strings")
            << Fixture::NulInString
            << QStringList{QStringLiteral("Fire"), QString::fromUtf8("a\0b", 3)} << QString()
            << QString::fromUtf8("a\0b", 3) << true;
        // Missing pieces are outcomes, not crashes.
        QTest::newRow("show card is a directory") << Fixture::ShowcardDirectory << QStringList()
                                                  << noCard << QStringLiteral("Fire") << false;
        // A missing device gives the same outcome as a missing show card: an empty order and a
        // save that reports the card as not found.
        QTest::newRow("device gone")
            << Fixture::DeviceGone << QStringList() << noCard << QStringLiteral("Fire") << false;
    }

    void operationsOnHostileDevices()
    {
        QFETCH(Fixture, fixture);
        QFETCH(QStringList, ordered);
        QFETCH(QString, saveFailure);
        QFETCH(QString, editScene);
        QFETCH(bool, edited);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString device = dir.filePath(QStringLiteral("device"));
        const QString outside = dir.filePath(QStringLiteral("outside"));
        build(fixture, device, outside);
        // A failed check inside build() ends build() alone, so the row has to stop here before it
        // runs on a half-built device.
        if (QTest::currentTestFailed())
            return;
        // Taken after build(), which writes to the outside directory itself, and before the first
        // operation, so any difference later comes from the operations.
        const auto outsideBefore = treeSnapshot(outside);

        Outcome outcome;
        // The lambda fills outcome by reference, so its fields are read only after this check has
        // confirmed that the work ended. A read stuck on a FIFO shows up here.
        QVERIFY2(runOnSmallStack([&] { outcome = runOperations(device, editScene); }, 120),
                 "an operation did not finish");

        QCOMPARE(outcome.ordered, ordered);
        // The extras are matched to the listing by position, so there must be one row for each
        // entry, whatever state its file is in.
        QCOMPARE(outcome.orderRows, int(outcome.ordered.size()));
        QCOMPARE(outcome.availableRows, int(outcome.available.size()));
        // The two cases are kept apart because every string contains the empty one; a single
        // contains() check would accept any failure where success is expected.
        if (saveFailure.isEmpty())
            QVERIFY2(outcome.saveFailure.isEmpty(), qPrintable(outcome.saveFailure));
        else
            QVERIFY2(outcome.saveFailure.contains(saveFailure), qPrintable(outcome.saveFailure));
        QCOMPARE(outcome.edited, edited);
        QCOMPARE(treeSnapshot(outside), outsideBefore);
        QVERIFY(!outcome.available.contains(QStringLiteral("more")));
        // The total must include the file's full 52428800 bytes, although its content is not
        // accepted as a scene. A missing total counts as 0 and fails.
        if (fixture == Fixture::HugeScene)
            QVERIFY(outcome.usedBytes.value_or(0) >= 50 * 1024 * 1024);
    }

    // A walk whose device disappears underneath it either finishes or fails with the OS's words.
    void deviceRemovedDuringWalk()
    {
        QTemporaryDir dir;
        const QString device = dir.filePath(QStringLiteral("device"));
        // Every round builds the device again, since the remover deletes all of it, and the
        // deletion may overtake the walk at a different point each time.
        for (int round = 0; round < 3; ++round) {
            writeText(device + QStringLiteral("/showcard.json"),
                      showcard("\"animations\"", "[\"f0\"]"));
            for (int d = 0; d < 100; ++d) {
                for (int f = 0; f < 10; ++f)
                    writeText(
                        QStringLiteral("%1/animations/d%2/f%3.json").arg(device).arg(d).arg(f),
                        "{}");
            }
            // The thread gets its own copy of the path. QThread::create() hands ownership to the
            // caller, hence the delete at the end of the round.
            QThread *remover = QThread::create([device] { QDir(device).removeRecursively(); });
            remover->start();
            try {
                const DirectorySummary summary = gatherDirectorySummary(device);
                // At most 100 * 10 scenes of 2 bytes each and a 41-byte show card can be counted,
                // 2041 bytes in all, so 2100 is an upper bound however far the removal has got.
                QVERIFY(summary.usedBytes.value_or(0) <= 1000 * 2 + 100);
            } catch (const Failure &failure) {
                QVERIFY2(!failure.description().isEmpty(), "a failure without words");
            }
            // The listings sit outside the try block: with files disappearing under them they are
            // expected to return what they can, not to throw.
            DeviceScenes scan(device);
            getOrderedSceneFilesFromDevice(scan);
            loadAvailableScenesFromDevice(scan);
            // The thread must have ended before it is deleted, as destroying a running QThread
            // aborts the program. It must also be done before the next round writes to the same
            // path.
            QVERIFY(remover->wait(30000));
            delete remover;
        }
        QVERIFY(!QFileInfo::exists(device));
        // With no device at all the summary returns without either figure and does not throw.
        const DirectorySummary gone = gatherDirectorySummary(device);
        QVERIFY(!gone.usedBytes && !gone.totalBytes);
    }
};

QTEST_GUILESS_MAIN(HostileDeviceTest)
#include "tst_hostile_device.moc"
