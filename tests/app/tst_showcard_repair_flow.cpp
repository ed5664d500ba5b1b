// The damaged show card through the editor: what the screen is told, what the rebuild keeps and
// opens, and what its Save writes. The damaged texts and what they recover are the core's table
// (tests/core/tst_showcard_repair.cpp); these cases prove the app's path around it.
#include "app/editor/available_rows_model.h"
#include "app/editor/order_rows_model.h"
#include "app/editor/scene_order_editor.h"
#include "app/editor/showcard_repair_flow.h"
#include "core/files/json_file.h"
#include "shared/demo_device.h"
#include "shared/files.h"
#include "shared/loaded_editor.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace glimmercube;
using namespace glimmercube::testing;
using namespace Qt::StringLiterals;

namespace {

// The demo device's scene files by name, as a rebuild without entries orders them.
const QStringList kSceneFilesByName = {u"Happy Birthday"_s, u"  Desk Clock "_s, u"Countdown"_s,
                                       u"Campfire"_s,       u"Hello"_s,         u"Party Lights"_s,
                                       u"News Ticker"_s};
// The same seven scenes in the same sequence, as the ids a saved order holds. The sequence follows
// these ids, not the shown names: "Happy Birthday" comes first because its id is "birthday". The
// two lists must be edited together.
const QStringList kSceneEntriesByName = {u"birthday"_s, u"clock"_s, u"countdown"_s, u"fire"_s,
                                         u"hello"_s,    u"party"_s, u"ticker"_s};

// Reads the card back from disk, so a check on it proves what Save wrote rather than what the
// editor holds in memory.
Json showcardOn(const QString &device)
{
    return json::readObject(device + u"/showcard.json"_s);
}

QStringList entriesOf(const Json &card)
{
    QStringList entries;
    for (const Json &entry : card.at("order"))
        entries.append(json::textOf(entry.get<std::string>()));
    return entries;
}

} // namespace

// Each case builds its own temporary device and its own editor, so no state passes between cases.
// The usual path is to damage the files, set the device path, wait until idle, rebuild, wait
// again, then save. The waits matter because loading, rebuilding and saving finish after the call
// returns. Qt Test pairs a slot ending in _data with the test of the same name and runs that test
// once per row.
class TestShowcardRepairFlow : public QObject
{
    Q_OBJECT

private slots:
    void damagedShowcardIsRebuiltAndSaved_data()
    {
        QTest::addColumn<QByteArray>("damaged");
        QTest::addColumn<QString>("reasonHas");
        QTest::addColumn<QStringList>("rebuiltRows");
        QTest::addColumn<QStringList>("savedEntries");

        // Only the closing brackets are lost here. Both entries are whole, so both come back in
        // their written order.
        QTest::newRow("cut short in the order")
            << QByteArray(R"({"scenes": "animations", "order": ["hello", "ticker")")
            << u"cut short at line 1"_s << QStringList{u"Hello"_s, u"News Ticker"_s}
            << QStringList{u"hello"_s, u"ticker"_s};
        // The byte 0xff can't occur in UTF-8, so the entry holding it is dropped and "fire" before
        // it is kept. This is an ordinary literal because a raw one would not turn \xff into that
        // byte.
        QTest::newRow("invalid UTF-8 in an entry")
            << QByteArray("{\"scenes\": \"animations\", \"order\": [\"fire\", \"hel\xff\"]}")
            << u"UTF-8"_s << QStringList{u"Campfire"_s} << QStringList{u"fire"_s};
        // The lone string "hello" is not taken as an order of one entry. With no entries
        // recovered, the rebuild lists every scene file, as in the two rows below.
        QTest::newRow("an order that is no list")
            << QByteArray(R"({"scenes": "animations", "order": "hello"})") << u"not a list"_s
            << kSceneFilesByName << kSceneEntriesByName;
        QTest::newRow("an empty file")
            << QByteArray() << u"empty"_s << kSceneFilesByName << kSceneEntriesByName;
        // The mark takes three bytes before the "<", yet the reason must still name column 1.
        QTest::newRow("a byte-order mark before garbage")
            << QByteArray("\xef\xbb\xbf<html>") << u"line 1, column 1"_s << kSceneFilesByName
            << kSceneEntriesByName;
    }

    // The lists keep their fallbacks and the screen is told why; the rebuild keeps the damaged
    // bytes beside the show card, writes nothing else and opens the order as unsaved; the Save
    // writes a fresh show card and the panel goes.
    void damagedShowcardIsRebuiltAndSaved()
    {
        QFETCH(QByteArray, damaged);
        QFETCH(QString, reasonHas);
        QFETCH(QStringList, rebuiltRows);
        QFETCH(QStringList, savedEntries);

        QTemporaryDir dir;
        const QString device = copyDemoDevice(dir);
        writeText(device + u"/showcard.json"_s, damaged);
        SceneOrderEditor editor;
        ShowcardRepairFlow &repair = *editor.repair();
        // Connected before the device path is set, so a notice sent during loading or rebuilding
        // would be caught too. The check for no notes after the rebuild relies on this.
        QSignalSpy notes(&editor, &SceneOrderEditor::notificationRequested);
        editor.setDevicePath(device);
        QVERIFY(loadedAndIdle(editor));

        QVERIFY2(repair.damage().contains(reasonHas), qPrintable(repair.damage()));
        QVERIFY(repair.damage().endsWith(u'.'));
        QVERIFY(repair.rebuildable());
        QVERIFY(editor.order()->loadedOrderEmpty());
        QCOMPARE(editor.order()->rowCount(), 0);
        QCOMPARE(editor.session()->availableModel()->count(), 0);
        QVERIFY(!editor.order()->hasChanges());

        // Taken after the load and right before the rebuild, so any difference found later comes
        // from the rebuild alone.
        const QMap<QString, QByteArray> before = filesBelow(device);
        repair.rebuild();
        // This must be checked before control returns to the event loop: the rebuild has started
        // but its result arrives later, and the wait below lets it finish.
        QVERIFY(repair.rebuilding());
        QVERIFY(loadedAndIdle(editor));
        QVERIFY(!repair.rebuilding());
        QMap<QString, QByteArray> expected = before;
        expected.insert(u"showcard.damaged.json"_s, damaged);
        // Comparing names and contents of the whole tree shows that exactly one file was added and
        // that showcard.json still holds its damaged bytes.
        QCOMPARE(filesBelow(device), expected);
        QCOMPARE(repair.keptCopy(), u"showcard.damaged.json"_s);
        QCOMPARE(editor.order()->workingOrder(), rebuiltRows);
        QVERIFY(editor.order()->hasChanges());
        QVERIFY(!editor.order()->loadedOrderEmpty());
        // The kept copy, seen by the watcher, changes nothing on screen.
        QVERIFY(loadedAndIdle(editor));
        QCOMPARE(editor.order()->workingOrder(), rebuiltRows);
        QVERIFY(notes.isEmpty());

        editor.saver()->saveChanges();
        // The loop keeps events running for up to ten seconds. Waiting for busy() as well as
        // saving() lets the work that follows the write settle before the checks.
        QTRY_VERIFY_WITH_TIMEOUT(!editor.saver()->saving() && !editor.busy(), 10000);
        QCOMPARE(notes.count(), 1);
        QCOMPARE(notes.at(0).at(0).toString(), u"Scene order saved successfully!"_s);
        const Json card = showcardOn(device);
        QCOMPARE(json::textOf(card.at("scenes").get<std::string>()), u"animations"_s);
        QCOMPARE(entriesOf(card), savedEntries);
        QCOMPARE(readText(device + u"/showcard.damaged.json"_s), damaged);
        QVERIFY(!editor.order()->hasChanges());
        // The damage text clears only once the fresh card has been taken in, which may come after
        // the save ends, so this is retried rather than checked once.
        QTRY_VERIFY_WITH_TIMEOUT(repair.damage().isEmpty() && !editor.busy(), 10000);
        QCOMPARE(editor.order()->workingOrder(), rebuiltRows);
        // Seven scene files and notes.txt, which gets a card though it is no scene. The count is
        // the same whether two or seven scenes are in the order, so being in the order does not
        // remove a card.
        QCOMPARE(editor.session()->availableModel()->count(), 8);
    }

    // A show card that is missing, readable, or a directory is no damaged one: no panel.
    void noPanelWithoutADamagedShowcard_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("readable") << u"readable"_s;
        QTest::newRow("none") << u"none"_s;
        QTest::newRow("a directory named showcard.json") << u"directory"_s;
    }

    void noPanelWithoutADamagedShowcard()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString device = copyDemoDevice(dir);
        // The directory case needs the file gone as well, since mkdir can't use a name that is
        // taken.
        if (kind != u"readable"_s)
            QVERIFY(QFile::remove(device + u"/showcard.json"_s));
        if (kind == u"directory"_s)
            QVERIFY(QDir(device).mkdir(u"showcard.json"_s));
        SceneOrderEditor editor;
        editor.setDevicePath(device);
        QVERIFY(loadedAndIdle(editor));
        QVERIFY(editor.repair()->damage().isEmpty());
        QVERIFY(!editor.repair()->rebuildable());
    }

    // With no folder the damaged text names and no "animations", the user is asked, nothing is
    // written until they answer, and the show card saved names their folder.
    void asksForTheScenesFolder()
    {
        QTemporaryDir dir;
        const QString device = copyDemoDevice(dir);
        // Renaming removes the usual folder while keeping its scene files reachable under "shows".
        // The two new folders test the choice offered: "extra" is a second candidate, ".hidden"
        // must be left out.
        QVERIFY(QDir(device).rename(u"animations"_s, u"shows"_s));
        QVERIFY(QDir(device).mkdir(u"extra"_s));
        QVERIFY(QDir(device).mkdir(u".hidden"_s));
        // The folder named here does not exist, so it can't settle the question, but both entries
        // are whole and must survive until the user answers.
        const QByteArray damaged = R"({"scenes": "gone", "order": ["party", "hello"], )";
        writeText(device + u"/showcard.json"_s, damaged);
        SceneOrderEditor editor;
        ShowcardRepairFlow &repair = *editor.repair();
        QSignalSpy asked(&repair, &ShowcardRepairFlow::scenesDirectoryRequested);
        editor.setDevicePath(device);
        QVERIFY(loadedAndIdle(editor));

        const QMap<QString, QByteArray> before = filesBelow(device);
        repair.rebuild();
        QVERIFY(loadedAndIdle(editor));
        QCOMPARE(asked.count(), 1);
        // The empty "extra" is offered too, so folders are not filtered by what they hold, and the
        // names come sorted.
        QCOMPARE(asked.at(0).at(0).toStringList(), (QStringList{u"extra"_s, u"shows"_s}));
        // Not even the kept copy is written while the question is open.
        QCOMPARE(filesBelow(device), before);
        QVERIFY(!editor.order()->hasChanges());

        // The answer resumes the rebuild. Only now is the copy kept, and "party" and "hello" are
        // looked up in the chosen folder in their damaged order.
        repair.rebuildWith(u"shows"_s);
        QVERIFY(loadedAndIdle(editor));
        QCOMPARE(readText(device + u"/showcard.damaged.json"_s), damaged);
        QCOMPARE(editor.order()->workingOrder(), (QStringList{u"Party Lights"_s, u"Hello"_s}));
        editor.saver()->saveChanges();
        QTRY_VERIFY_WITH_TIMEOUT(!editor.saver()->saving() && !editor.busy(), 10000);
        const Json card = showcardOn(device);
        QCOMPARE(json::textOf(card.at("scenes").get<std::string>()), u"shows"_s);
        QCOMPARE(entriesOf(card), (QStringList{u"party"_s, u"hello"_s}));
    }

    // Reset throws the rebuilt order away, back to the damaged show card's empty screen; a show
    // card replaced on the device meanwhile is not overwritten and the failure is told.
    void rebuiltOrderStaysUnsavedUntilSaved()
    {
        QTemporaryDir dir;
        const QString device = copyDemoDevice(dir);
        const QByteArray damaged = R"({"scenes": "animations", "order": ["fire")";
        writeText(device + u"/showcard.json"_s, damaged);
        SceneOrderEditor editor;
        ShowcardRepairFlow &repair = *editor.repair();
        QSignalSpy notes(&editor, &SceneOrderEditor::notificationRequested);
        editor.setDevicePath(device);
        QVERIFY(loadedAndIdle(editor));

        repair.rebuild();
        QVERIFY(loadedAndIdle(editor));
        QCOMPARE(editor.order()->workingOrder(), QStringList{u"Campfire"_s});
        editor.order()->resetChanges();
        QVERIFY(!editor.order()->hasChanges());
        QCOMPARE(editor.order()->rowCount(), 0);
        QVERIFY(editor.order()->loadedOrderEmpty());
        // Reset forgets the kept copy's name but leaves the file on the device, which is why the
        // second rebuild below has to pick another name.
        QVERIFY(repair.keptCopy().isEmpty());
        QVERIFY(!repair.damage().isEmpty());

        repair.rebuild();
        QVERIFY(loadedAndIdle(editor));
        // The earlier copy is neither overwritten nor reused, although it holds the same bytes.
        QCOMPARE(repair.keptCopy(), u"showcard.damaged (2).json"_s);
        // Written directly to the device after the rebuild, so the card on disk is no longer the
        // damaged one the rebuilt order came from.
        const QByteArray other = R"({"scenes": "animations", "order": ["party"]})";
        writeText(device + u"/showcard.json"_s, other);
        editor.saver()->saveChanges();
        QTRY_VERIFY_WITH_TIMEOUT(!editor.saver()->saving(), 10000);
        QCOMPARE(readText(device + u"/showcard.json"_s), other);
        QVERIFY(!notes.isEmpty());
        // The first notice of the whole case is the failure, so neither rebuild nor the reset sent
        // one. The signal carries the text first and the kind second.
        QCOMPARE(notes.at(0).at(1).value<SceneOrderEditor::NotificationKind>(),
                 SceneOrderEditor::Failure);
        QVERIFY(notes.at(0).at(0).toString().startsWith(u"Failed to save changes: "_s));
    }

    // At a real size: 200 scene files, an order of 150 entries cut short inside the last one.
    void rebuildsAnOrderOfRealSize()
    {
        QTemporaryDir dir;
        const QString device = dir.filePath(u"GLIMMERCUBE"_s);
        QStringList entries;
        for (int i = 0; i < 200; ++i) {
            // Padding to three digits, as in "s007", makes sorting by name agree with sorting by
            // number.
            const QString id = u"s%1"_s.arg(i, 3, 10, QLatin1Char('0'));
            writeText(device + u"/animations/"_s + id + u".json"_s,
                      u"{\"name\": \"Scene %1\", \"frames\": []}"_s.arg(i).toUtf8());
            if (i < 150)
                entries.append(u"\""_s + id + u"\""_s);
        }
        // The joined text ends in "s149" with its quotes. Dropping two bytes removes the closing
        // quote and the 9, which leaves an unclosed "s14.
        const QByteArray damaged =
            (u"{\"scenes\": \"animations\", \"order\": ["_s + entries.join(u", "_s))
                .toUtf8()
                .chopped(2);
        writeText(device + u"/showcard.json"_s, damaged);
        SceneOrderEditor editor;
        editor.setDevicePath(device);
        QVERIFY(loadedAndIdle(editor));
        editor.repair()->rebuild();
        QVERIFY(loadedAndIdle(editor));
        // Entries s000 to s148 are whole, which makes 149. The unfinished last one is dropped
        // rather than guessed.
        QCOMPARE(editor.order()->rowCount(), 149);
        QCOMPARE(editor.order()->workingOrder().constLast(), u"Scene 148"_s);
        // All 200 files have cards, including the 51 that are not in the order.
        QCOMPARE(editor.session()->availableModel()->count(), 200);
        editor.saver()->saveChanges();
        QTRY_VERIFY_WITH_TIMEOUT(!editor.saver()->saving() && !editor.busy(), 10000);
        const QStringList saved = entriesOf(showcardOn(device));
        QCOMPARE(saved.size(), 149);
        QCOMPARE(saved.constLast(), u"s148"_s);
        QCOMPARE(readText(device + u"/showcard.damaged.json"_s), damaged);
    }

    // A ".json" scene file that holds no scene is marked with why on its row and card; other
    // files are not.
    void damagedSceneFilesAreMarked()
    {
        QTemporaryDir dir;
        const QString device = copyDemoDevice(dir);
        writeText(device + u"/animations/fire.json"_s, R"({"name": "Campfire", "frames": [)");
        SceneOrderEditor editor;
        editor.setDevicePath(device);
        QVERIFY(loadedAndIdle(editor));
        // The show card itself is readable, so a damaged scene file must not bring up the repair
        // panel.
        QVERIFY(editor.repair()->damage().isEmpty());

        const OrderRowsModel &rows = *editor.order()->orderModel();
        QHash<QString, QString> rowDamage;
        for (int row = 0; row < rows.rowCount(); ++row)
            rowDamage.insert(rows.rows().at(row).file,
                             rows.index(row).data(OrderRowsModel::DamageRole).toString());
        QVERIFY2(rowDamage.value(u"fire.json"_s).startsWith(u"It is cut short"_s),
                 qPrintable(rowDamage.value(u"fire.json"_s)));
        QVERIFY(rowDamage.value(u"hello.json"_s).isEmpty());
        // Its row keeps the fallback name.
        QCOMPARE(editor.order()->workingOrder().at(2), u"fire"_s);

        const AvailableRowsModel &cards = *editor.session()->availableModel();
        QHash<QString, QString> cardDamage;
        for (int row = 0; row < cards.rowCount(); ++row)
            cardDamage.insert(cards.files().at(row),
                              cards.index(row).data(AvailableRowsModel::DamageRole).toString());
        QVERIFY(cardDamage.value(u"fire.json"_s).startsWith(u"It is cut short"_s));
        // QHash::value() gives an empty string for a missing key, so this first proves that
        // notes.txt has a card before the next line checks that it is unmarked.
        QVERIFY(cardDamage.contains(u"notes.txt"_s));
        QVERIFY(cardDamage.value(u"notes.txt"_s).isEmpty());
        QVERIFY(cardDamage.value(u"party.json"_s).isEmpty());
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so its generated moc code is included
// here, after the definition it needs.
QTEST_MAIN(TestShowcardRepairFlow)
#include "tst_showcard_repair_flow.moc"
