#include "app/editor/order_rows_model.h"
#include "app/editor/scene_order_editor.h"
#include "core/files/json_file.h"
#include "shared/demo_device.h"
#include "shared/fat_volume.h"
#include "shared/files.h"
#include "shared/loaded_editor.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace glimmercube;
using namespace glimmercube::testing;
using namespace Qt::StringLiterals;

namespace {

QStringList names(const OrderRowsModel &model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.index(row).data(OrderRowsModel::NameRole).toString());
    return result;
}

// Rows of single-file entries: "a" stands for the file a.json of the entry "a".
QList<OrderRowsModel::Row> rowsOf(const QStringList &names)
{
    QList<OrderRowsModel::Row> rows;
    for (const QString &name : names)
        rows.append({name + u".json"_s, name});
    return rows;
}

// The show card's order on the device, each entry as its JSON text.
QStringList writtenOrder(const QString &device)
{
    QStringList entries;
    const Json card = json::readObject(device + u"/showcard.json"_s);
    for (const Json &entry : card["order"])
        entries.append(json::compactForm(entry));
    return entries;
}

void writeShowcardOrder(const QString &device, const QStringList &entries)
{
    Json card = json::readObject(device + u"/showcard.json"_s);
    card["order"] = Json::array();
    for (const QString &entry : entries)
        card["order"].push_back(entry.toStdString());
    json::writeFile(device + u"/showcard.json"_s, card);
}

} // namespace

class TestSceneOrderEditor : public QObject
{
    Q_OBJECT

private slots:
    void orderModelReportsSmallestChange_data();
    void orderModelReportsSmallestChange();
    void extrasFollowFilesAndFallBack();
    void editorLoadsDropsAndSaves();
    void textEditKeepsTheUnsavedOrder();
    void showcardChangedOnTheDeviceIsAskedAbout_data();
    void showcardChangedOnTheDeviceIsAskedAbout();
    void changesOnTheDeviceRelabelRows();
    void watcherOnAFatVolume();
    void editorGoneBeforeAnswersArrive();
    void orderEditsReadNoSceneFile();
    void editFlowStopsWhenItsRowIsGone_data();
    void editFlowStopsWhenItsRowIsGone();
    void editDialogKeepsWhatTheUserLeftAlone_data();
    void editDialogKeepsWhatTheUserLeftAlone();
};

void TestSceneOrderEditor::orderModelReportsSmallestChange_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("moved");
    QTest::addColumn<int>("resets");
    QTest::addColumn<QList<int>>("changedRows");

    const QStringList abc{u"a"_s, u"b"_s, u"c"_s};
    const QStringList abcd{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
    QTest::newRow("insert middle") << abc << QStringList{u"a"_s, u"x"_s, u"b"_s, u"c"_s} << 1 << 0
                                   << 0 << 0 << QList<int>{2, 3};
    QTest::newRow("append duplicate")
        << abc << QStringList{u"a"_s, u"b"_s, u"c"_s, u"c"_s} << 1 << 0 << 0 << 0 << QList<int>{};
    QTest::newRow("remove first") << abc << QStringList{u"b"_s, u"c"_s} << 0 << 1 << 0 << 0
                                  << QList<int>{0, 1};
    // A reorder reaches the view as one move; the rows between shift and are redrawn.
    QTest::newRow("swap") << abc << QStringList{u"b"_s, u"a"_s, u"c"_s} << 0 << 0 << 1 << 0
                          << QList<int>{0, 1};
    QTest::newRow("first to last") << abcd << QStringList{u"b"_s, u"c"_s, u"d"_s, u"a"_s} << 0 << 0
                                   << 1 << 0 << QList<int>{0, 1, 2, 3};
    QTest::newRow("last up to second") << abcd << QStringList{u"a"_s, u"d"_s, u"b"_s, u"c"_s} << 0
                                       << 0 << 1 << 0 << QList<int>{1, 2, 3};
    QTest::newRow("move among equal names")
        << QStringList{u"a"_s, u"b"_s, u"a"_s} << QStringList{u"b"_s, u"a"_s, u"a"_s} << 0 << 0 << 1
        << 0 << QList<int>{0, 1};
    // An entry's rows come and go and move as one block.
    QTest::newRow("two rows inserted") << abc << QStringList{u"a"_s, u"x"_s, u"y"_s, u"b"_s, u"c"_s}
                                       << 1 << 0 << 0 << 0 << QList<int>{3, 4};
    QTest::newRow("two rows removed")
        << abcd << QStringList{u"a"_s, u"d"_s} << 0 << 1 << 0 << 0 << QList<int>{1};
    QTest::newRow("two rows moved down") << QStringList{u"a"_s, u"x"_s, u"y"_s, u"b"_s, u"c"_s}
                                         << QStringList{u"a"_s, u"b"_s, u"c"_s, u"x"_s, u"y"_s} << 0
                                         << 0 << 1 << 0 << QList<int>{1, 2, 3, 4};
    // Two moves at once are no single move: the rows change in place.
    QTest::newRow("two swaps") << abcd << QStringList{u"b"_s, u"a"_s, u"d"_s, u"c"_s} << 0 << 0 << 0
                               << 0 << QList<int>{0, 1, 2, 3};
    QTest::newRow("shape change") << abc << QStringList{u"z"_s} << 0 << 0 << 0 << 1 << QList<int>{};
}

void TestSceneOrderEditor::orderModelReportsSmallestChange()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(int, inserted);
    QFETCH(int, removed);
    QFETCH(int, moved);
    QFETCH(int, resets);
    QFETCH(QList<int>, changedRows);

    OrderRowsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.sync(rowsOf(before), {}, -1, 0);
    QSignalSpy insertSpy(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removeSpy(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moveSpy(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy resetSpy(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changeSpy(&model, &QAbstractItemModel::dataChanged);

    model.sync(rowsOf(after), {}, -1, 0);
    QCOMPARE(names(model), after);
    QCOMPARE(insertSpy.count(), inserted);
    QCOMPARE(removeSpy.count(), removed);
    QCOMPARE(moveSpy.count(), moved);
    QCOMPARE(resetSpy.count(), resets);
    QList<int> rows;
    for (const auto &signal : changeSpy)
        rows.append(signal.at(0).toModelIndex().row());
    QCOMPARE(rows, changedRows);
    for (int row = 0; row < model.rowCount(); ++row) {
        QCOMPARE(model.index(row).data(OrderRowsModel::KeyRole).toString(),
                 QStringLiteral("wrap_%1_%2").arg(after.at(row)).arg(row));
    }
}

void TestSceneOrderEditor::extrasFollowFilesAndFallBack()
{
    OrderRowsModel model;
    // Two rows of one file (an entry listed twice), a file whose name ends in ".json", and an
    // entry that names no file; the entry of rows 2 and 3 is armed.
    model.sync({{u"hello.json"_s, u"hello"_s},
                {u"clock.json"_s, u"clock"_s},
                {u"hello.json"_s, u"hello"_s},
                {QString(), u"ghost"_s}},
               {1}, 2, 2);
    auto at = [&](int row, int role) { return model.index(row).data(role); };
    // Until a scan answers, a row stands under its file's identifier.
    QCOMPARE(at(0, OrderRowsModel::NameRole).toString(), u"hello"_s);
    QCOMPARE(at(0, OrderRowsModel::LabelRole).toString(), u"hello"_s);
    QVERIFY(at(1, OrderRowsModel::ChangedRole).toBool());
    QVERIFY(!at(1, OrderRowsModel::ArmedRole).toBool());
    QVERIFY(at(2, OrderRowsModel::ArmedRole).toBool());
    QVERIFY(at(3, OrderRowsModel::ArmedRole).toBool());
    QVERIFY(at(3, OrderRowsModel::MissingRole).toBool());
    QCOMPARE(at(3, OrderRowsModel::LabelRole).toString(), u"ghost"_s);
    QCOMPARE(at(3, OrderRowsModel::FileRole).toString(), QString());

    QSignalSpy changeSpy(&model, &QAbstractItemModel::dataChanged);
    model.setExtras({{u"hello.json"_s, {u"Hello"_s, true, u"Hi there"_s}}});
    QCOMPARE(changeSpy.count(), 2); // both rows of hello.json, not the clock
    QCOMPARE(at(2, OrderRowsModel::LabelRole).toString(), u"Hi there"_s);
    QCOMPARE(at(2, OrderRowsModel::KeyRole).toString(), u"wrap_Hello_2"_s);
    QVERIFY(at(0, OrderRowsModel::EditableRole).toBool());
    QVERIFY(!at(1, OrderRowsModel::EditableRole).toBool());
    QCOMPARE(model.filesWithoutExtras(), QStringList{u"clock.json"_s});

    // A text element whose text is empty shows the empty text, not the name; a later lookup of
    // one file keeps the others' extras; a display name ending in ".json" gets the animation icon.
    changeSpy.clear();
    model.mergeExtras({{u"clock.json"_s, {u"clock.json"_s, true, QString()}}});
    QCOMPARE(changeSpy.count(), 1);
    QCOMPARE(at(1, OrderRowsModel::LabelRole).toString(), QString());
    QCOMPARE(at(1, OrderRowsModel::KindIconRole).toString(), u"animation"_s);
    QCOMPARE(at(0, OrderRowsModel::KindIconRole).toString(), u"movie"_s);
    QCOMPARE(at(0, OrderRowsModel::LabelRole).toString(), u"Hi there"_s);
    QVERIFY(model.filesWithoutExtras().isEmpty());
}

void TestSceneOrderEditor::editorLoadsDropsAndSaves()
{
    QTemporaryDir dir;
    const QString device = copyDemoDevice(dir);
    SceneOrderEditor editor;
    QAbstractItemModelTester tester(editor.order()->orderModel(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy notes(&editor, &SceneOrderEditor::notificationRequested);
    QSignalSpy dropped(editor.order(), &OrderEditing::rowsDropped);
    editor.setDevicePath(device);
    QVERIFY(loadedAndIdle(editor));
    QCOMPARE(editor.order()->workingOrder().size(), 6);
    QCOMPARE(editor.session()->availableModel()->rowCount(), 8);
    QCOMPARE(editor.order()->orderModel()->index(0).data(OrderRowsModel::LabelRole).toString(),
             QStringLiteral("Hi from the shop window!"));

    // A dropped file enters as its identifier and stands under the name the device gives it; a
    // file the device does not have names nothing and says so.
    editor.order()->dropAtEnd(QStringLiteral("clock.json"));
    editor.order()->dropOntoRow(QStringLiteral("nothing-packaged.json"), 0, 1.0, 52.0);
    QTRY_VERIFY(!editor.busy());
    QCOMPARE(editor.order()->workingOrder().constFirst(), QStringLiteral("nothing-packaged"));
    QVERIFY(editor.order()->orderModel()->index(0).data(OrderRowsModel::MissingRole).toBool());
    QCOMPARE(editor.order()->workingOrder().constLast(), QStringLiteral("  Desk Clock "));
    QVERIFY(editor.order()->hasChanges());
    // The rows of the last drop applied are brought into view.
    QVERIFY(!dropped.isEmpty());
    QCOMPARE(dropped.constLast(), (QVariantList{0, 1}));

    editor.saver()->saveChanges();
    QVERIFY(editor.saver()->saving());
    QTRY_VERIFY(!editor.saver()->saving());
    QCOMPARE(notes.count(), 1);
    QCOMPARE(notes.at(0).at(0).toString(), QStringLiteral("Scene order saved successfully!"));
    QCOMPARE(notes.at(0).at(1).value<SceneOrderEditor::NotificationKind>(),
             SceneOrderEditor::Success);
    QCOMPARE(notes.at(0).at(2).toInt(), 4000);
    QCOMPARE(writtenOrder(device),
             (QStringList{u"\"nothing-packaged\""_s, u"\"hello\""_s, u"\"ticker\""_s, u"\"fire\""_s,
                          u"\"countdown\""_s, u"\"clock\""_s, u"\"party\""_s, u"\"clock\""_s}));
    QVERIFY(!editor.order()->hasChanges());

    // Saving again without changes does nothing at all.
    QTRY_VERIFY(!editor.busy());
    editor.saver()->saveChanges();
    QVERIFY(!editor.saver()->saving());
    QVERIFY(!editor.busy());
}

// A text edit relabels its row and leaves the unsaved order, its marks and its undo alone; the
// save then writes both changes.
void TestSceneOrderEditor::textEditKeepsTheUnsavedOrder()
{
    LoadedEditor loaded;
    QVERIFY(loaded.load());
    SceneOrderEditor &editor = loaded.editor;
    editor.order()->onReorder(0, 3); // "Hello" below "Campfire"
    const QStringList moved = editor.order()->workingOrder();
    QCOMPARE(moved.at(2), u"Hello"_s);
    const std::set<int> marks = editor.order()->state().changedIndices();

    QSignalSpy dialogs(editor.edits(), &SceneEditFlow::dialogRequested);
    QSignalSpy rescanned(editor.session(), &DeviceSession::rescanned);
    editor.edits()->editOrderRow(2);
    QTRY_COMPARE(dialogs.count(), 1);
    editor.edits()->confirm(dialogs.at(0).at(0).toInt(), u"Greeting"_s, u"Good morning"_s);
    QTRY_VERIFY(rescanned.count() >= 1);
    QTRY_VERIFY(!editor.busy());

    QStringList renamed = moved;
    renamed[2] = u"Greeting"_s;
    QCOMPARE(editor.order()->workingOrder(), renamed);
    QCOMPARE(editor.order()->orderModel()->index(2).data(OrderRowsModel::LabelRole).toString(),
             u"Good morning"_s);
    QCOMPARE(editor.order()->state().changedIndices(), marks);
    QVERIFY(editor.order()->hasChanges());
    QVERIFY(editor.order()->canUndo());

    editor.saver()->saveChanges();
    QTRY_VERIFY(!editor.saver()->saving());
    QCOMPARE(writtenOrder(loaded.device),
             (QStringList{u"\"ticker\""_s, u"\"fire\""_s, u"\"hello\""_s, u"\"countdown\""_s,
                          u"\"clock\""_s, u"\"party\""_s}));
    const Json hello = json::readObject(loaded.device + u"/animations/hello.json"_s);
    QVERIFY(hello["name"] == Json("Greeting"));
    QVERIFY(hello["frames"][0][0][1] == Json("Good morning"));
}

void TestSceneOrderEditor::showcardChangedOnTheDeviceIsAskedAbout_data()
{
    QTest::addColumn<OrderSaver::ConflictChoice>("choice");
    QTest::addColumn<QStringList>("onDevice");
    QTest::addColumn<QStringList>("shown");
    const QStringList theirs{u"\"party\""_s, u"\"hello\""_s};
    QTest::newRow("overwrite") << OrderSaver::Overwrite
                               << QStringList{u"\"ticker\""_s, u"\"fire\""_s, u"\"countdown\""_s,
                                              u"\"clock\""_s, u"\"party\""_s}
                               << QStringList{u"News Ticker"_s, u"Campfire"_s, u"Countdown"_s,
                                              u"  Desk Clock "_s, u"Party Lights"_s};
    QTest::newRow("reload") << OrderSaver::Reload << theirs
                            << QStringList{u"Party Lights"_s, u"Hello"_s};
    QTest::newRow("cancel") << OrderSaver::Cancel << theirs
                            << QStringList{u"News Ticker"_s, u"Campfire"_s, u"Countdown"_s,
                                           u"  Desk Clock "_s, u"Party Lights"_s};
}

void TestSceneOrderEditor::showcardChangedOnTheDeviceIsAskedAbout()
{
    QFETCH(OrderSaver::ConflictChoice, choice);
    QFETCH(QStringList, onDevice);
    QFETCH(QStringList, shown);
    LoadedEditor loaded;
    QVERIFY(loaded.load());
    SceneOrderEditor &editor = loaded.editor;
    editor.order()->toggleOrDeleteAt(0);
    editor.order()->toggleOrDeleteAt(0);
    // Another program rewrites the order while the editor has unsaved edits: they stay.
    writeShowcardOrder(loaded.device, {u"party"_s, u"hello"_s});
    QSignalSpy rescanned(editor.session(), &DeviceSession::rescanned);
    editor.session()->rescan();
    QTRY_COMPARE(rescanned.count(), 1);
    QCOMPARE(editor.order()->workingOrder(),
             (QStringList{u"News Ticker"_s, u"Campfire"_s, u"Countdown"_s, u"  Desk Clock "_s,
                          u"Party Lights"_s}));

    QSignalSpy conflicts(editor.saver(), &OrderSaver::saveConflict);
    QSignalSpy finished(editor.saver(), &OrderSaver::saveFinished);
    QSignalSpy notes(&editor, &SceneOrderEditor::notificationRequested);
    editor.saver()->saveChanges();
    QTRY_COMPARE(conflicts.count(), 1);
    QVERIFY(!editor.saver()->saving());
    QCOMPARE(finished.count(), 0);
    QCOMPARE(notes.count(), 0);
    QCOMPARE(writtenOrder(loaded.device), (QStringList{u"\"party\""_s, u"\"hello\""_s}));

    editor.saver()->answerSaveConflict(choice);
    QTRY_COMPARE(finished.count(), 1);
    QTRY_VERIFY(!editor.busy());
    QCOMPARE(finished.at(0).at(0).toBool(), choice == OrderSaver::Overwrite);
    QCOMPARE(writtenOrder(loaded.device), onDevice);
    QCOMPARE(editor.order()->workingOrder(), shown);
    QCOMPARE(editor.order()->hasChanges(), choice == OrderSaver::Cancel);

    // After an overwrite the bytes written are the ones the next save expects.
    if (choice == OrderSaver::Overwrite) {
        editor.order()->onReorder(0, 2);
        editor.saver()->saveChanges();
        QTRY_VERIFY(!editor.saver()->saving());
        QCOMPARE(conflicts.count(), 1);
        QCOMPARE(writtenOrder(loaded.device).constFirst(), u"\"fire\""_s);
    }
}

// The watcher picks up a scene file edited in place, a file replaced by a rename and a show card
// rewritten elsewhere while nothing is unsaved; the editor's own save starts no loop of reloads.
void TestSceneOrderEditor::changesOnTheDeviceRelabelRows()
{
    LoadedEditor loaded;
    QVERIFY(loaded.load());
    SceneOrderEditor &editor = loaded.editor;
    const QString hello = loaded.device + u"/animations/hello.json"_s;
    QTRY_VERIFY(editor.session()->watchedPaths().contains(hello));
    auto label = [&](int row) {
        return editor.order()->orderModel()->index(row).data(OrderRowsModel::LabelRole).toString();
    };

    editor.order()->onReorder(0, 2);
    QVERIFY(writeFile(hello, R"({"name": "Hello", "frames": [[["text", "Edited in place"]]]})"));
    QTRY_COMPARE(label(1), u"Edited in place"_s);

    // A guarded write replaces the file by a rename, which ends the old watch.
    QVERIFY(
        writeFile(hello + u".new"_s, R"({"name": "Hi", "frames": [[["text", "Renamed over"]]]})"));
    QVERIFY(QFile::remove(hello));
    QVERIFY(QFile::rename(hello + u".new"_s, hello));
    QTRY_COMPARE(label(1), u"Renamed over"_s);
    QCOMPARE(editor.order()->workingOrder().at(1), u"Hi"_s);
    QVERIFY(editor.order()->hasChanges());
    QTRY_VERIFY(editor.session()->watchedPaths().contains(hello));
    QVERIFY(writeFile(hello, R"({"name": "Hi", "frames": [[["text", "Watched again"]]]})"));
    QTRY_COMPARE(label(1), u"Watched again"_s);

    // Without unsaved edits, an order rewritten on the device is shown as it is there.
    editor.order()->resetChanges();
    writeShowcardOrder(loaded.device, {u"party"_s, u"ghost"_s});
    QTRY_COMPARE(editor.order()->workingOrder(), (QStringList{u"Party Lights"_s, u"ghost"_s}));
    QVERIFY(!editor.order()->hasChanges());
    QVERIFY(editor.order()->orderModel()->index(1).data(OrderRowsModel::MissingRole).toBool());

    // The editor's own save is read back once, and that read starts no other.
    QSignalSpy rescanned(editor.session(), &DeviceSession::rescanned);
    editor.order()->onReorder(0, 2);
    editor.saver()->saveChanges();
    QTRY_VERIFY(!editor.saver()->saving());
    QTRY_COMPARE(rescanned.count(), 1);
    QTRY_VERIFY(editor.session()->settled() && !editor.busy());
    QCOMPARE(rescanned.count(), 1);
    QCOMPARE(editor.order()->workingOrder(), (QStringList{u"ghost"_s, u"Party Lights"_s}));
    QVERIFY(!editor.order()->hasChanges());
}

// The same on the device's own file system: an edit inside a scene file and a replace by a rename
// reach the rows through the FUSE mount, and the save that follows lands in the image as the rows
// show it.
void TestSceneOrderEditor::watcherOnAFatVolume()
{
    if (const QString missing = FatVolume::missingPrerequisite(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    FatVolume volume(kFatTypes[1]);
    QVERIFY(volume.format().ok());
    QVERIFY(volume.makeDirectory(u"::/animations"_s).ok());
    QVERIFY(volume
                .writeToImage(u"::/showcard.json"_s,
                              R"({"scenes": "animations", "order": ["hello", "fire"]})")
                .ok());
    QVERIFY(volume
                .writeToImage(u"::/animations/hello.json"_s,
                              R"({"name": "Hello", "frames": [[["text", "Hi"]]]})")
                .ok());
    QVERIFY(volume.writeToImage(u"::/animations/fire.json"_s, R"({"name": "Fire", "frames": []})")
                .ok());
    QVERIFY2(volume.mount(), qPrintable(volume.fuseOutput()));
    const QString hello = volume.root() + u"/animations/hello.json"_s;
    {
        SceneOrderEditor editor;
        editor.setDevicePath(volume.root());
        QVERIFY(loadedAndIdle(editor));
        QTRY_VERIFY(editor.session()->watchedPaths().contains(hello));
        auto label = [&](int row) {
            return editor.order()
                ->orderModel()
                ->index(row)
                .data(OrderRowsModel::LabelRole)
                .toString();
        };
        QCOMPARE(label(0), u"Hi"_s);

        editor.order()->onReorder(0, 2);
        QVERIFY(writeFile(hello, R"({"name": "Hello", "frames": [[["text", "Edited"]]]})"));
        QTRY_COMPARE_WITH_TIMEOUT(label(1), u"Edited"_s, 10000);

        // The guarded writer replaces the file by a rename, as another copy of this app would.
        json::writeFile(hello,
                        Json::parse(R"({"name": "Hi", "frames": [[["text", "Renamed over"]]]})"));
        QTRY_COMPARE_WITH_TIMEOUT(label(1), u"Renamed over"_s, 10000);
        QCOMPARE(editor.order()->workingOrder(), (QStringList{u"Fire"_s, u"Hi"_s}));
        QTRY_VERIFY(editor.session()->watchedPaths().contains(hello));

        editor.saver()->saveChanges();
        QTRY_VERIFY_WITH_TIMEOUT(!editor.saver()->saving() && !editor.busy(), 10000);
        QVERIFY(!editor.order()->hasChanges());
    }
    QVERIFY(volume.unmount());
    const Json card = Json::parse(volume.readFromImage(u"::/showcard.json"_s).toStdString());
    QVERIFY(card["order"] == Json::parse(R"(["fire", "hello"])"));
    // No fsck.vfat here: after the test's own edit in place and replace of hello.json through the
    // FUSE mount, fusefat leaves that file's cluster marked free. The editor writes only the show
    // card, which the lines above read back from the image.
}

void TestSceneOrderEditor::editorGoneBeforeAnswersArrive()
{
    QTemporaryDir dir;
    const QString device = copyDemoDevice(dir);
    auto editor = std::make_unique<SceneOrderEditor>();
    editor->setDevicePath(device);
    editor->order()->dropAtEnd(QStringLiteral("clock.json"));
    editor.reset();
    // The workers finish against a deleted editor; their answers must be dropped.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(json::readObject(device + QStringLiteral("/showcard.json"))["order"].size(),
             size_t(6));
}

void TestSceneOrderEditor::orderEditsReadNoSceneFile()
{
    LoadedEditor loaded;
    QVERIFY(loaded.load());
    SceneOrderEditor &editor = loaded.editor;
    const QStringList saved = editor.order()->workingOrder();
    const quint64 before = json::filesRead();

    // Rows keep the extras of their files, so no edit of the order starts a device job.
    auto edit = [&](auto &&step) {
        step();
        QVERIFY2(!editor.busy(), "an order edit started a device job");
    };
    edit([&] { editor.order()->onReorder(0, 3); });
    edit([&] { editor.order()->toggleOrDeleteAt(2); });
    edit([&] { editor.order()->toggleOrDeleteAt(2); });
    edit([&] { editor.order()->undo(); });
    edit([&] { editor.order()->undo(); });
    edit([&] { editor.order()->redo(); });
    edit([&] { editor.order()->tapDown(1, 1, true, 10, 10, 100, 100); });
    edit([&] { editor.order()->resetChanges(); });
    QCOMPARE(editor.order()->workingOrder(), saved);
    QCOMPARE(json::filesRead(), before);

    // A drop lists the scenes directory as it is now, which reads the show card alone: the load
    // answered every file's extras already.
    editor.order()->dropAtEnd(QStringLiteral("birthday.json"));
    QTRY_VERIFY(!editor.busy());
    QCOMPARE(json::filesRead(), before + 1);
    QCOMPARE(editor.order()->workingOrder().constLast(), QStringLiteral("Happy Birthday"));
    QCOMPARE(editor.order()->orderModel()->index(6).data(OrderRowsModel::LabelRole).toString(),
             QStringLiteral("Happy birthday, Sam!"));
    // Deleting a row and taking that back still knows the deleted row's label.
    const quint64 afterDrop = json::filesRead();
    edit([&] { editor.order()->toggleOrDeleteAt(1); });
    edit([&] { editor.order()->toggleOrDeleteAt(1); });
    edit([&] { editor.order()->undo(); });
    QCOMPARE(json::filesRead(), afterDrop);
    QCOMPARE(editor.order()->orderModel()->index(1).data(OrderRowsModel::LabelRole).toString(),
             QStringLiteral("Sale ends Sunday"));
}

void TestSceneOrderEditor::editFlowStopsWhenItsRowIsGone_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("dialogOpens");
    QTest::newRow("row still there") << u"nothing"_s << true;
    QTest::newRow("row deleted") << u"delete"_s << false;
    QTest::newRow("row moved away") << u"move"_s << false;
    QTest::newRow("moved away and back") << u"move and undo"_s << true;
}

void TestSceneOrderEditor::editFlowStopsWhenItsRowIsGone()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, dialogOpens);
    LoadedEditor loaded;
    QVERIFY(loaded.load());
    SceneOrderEditor &editor = loaded.editor;
    QSignalSpy dialogs(editor.edits(), &SceneEditFlow::dialogRequested);

    // The pencil's lookup runs on a worker; the row changes before its answer can arrive.
    editor.edits()->editOrderRow(0);
    if (meanwhile == u"delete"_s) {
        editor.order()->toggleOrDeleteAt(0);
        editor.order()->toggleOrDeleteAt(0);
    } else if (meanwhile.startsWith(u"move"_s)) {
        editor.order()->onReorder(0, 2);
        if (meanwhile.endsWith(u"undo"_s))
            editor.order()->undo();
    }
    QTRY_VERIFY(!editor.busy());
    QCOMPARE(dialogs.count(), dialogOpens ? 1 : 0);
}

void TestSceneOrderEditor::editDialogKeepsWhatTheUserLeftAlone_data()
{
    // What the dialog hands back: a field left alone comes back exactly as it was given.
    QTest::addColumn<bool>("nameEdited");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("textEdited");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("written");

    QTest::newRow("untouched") << false << QString() << false << QString() << false;
    QTest::newRow("retyped as it was")
        << true << u"  Spaced  "_s << true << u"a\u00a0b\tc\r\nd\u2028f"_s << false;
    QTest::newRow("text only") << false << QString() << true << u"Plain"_s << true;
    QTest::newRow("name only") << true << u"Renamed"_s << false << QString() << true;
}

void TestSceneOrderEditor::editDialogKeepsWhatTheUserLeftAlone()
{
    QFETCH(bool, nameEdited);
    QFETCH(QString, name);
    QFETCH(bool, textEdited);
    QFETCH(QString, text);
    QFETCH(bool, written);

    // A scene whose name has blanks at both ends and whose text holds characters that text
    // fields show in another form.
    const QString storedName = u"  Spaced  "_s;
    const QString storedText = QStringLiteral("a\u00a0b\tc\r\nd\u2028f");
    LoadedEditor loaded;
    const QString scene = loaded.device + u"/animations/spaced.json"_s;
    QVERIFY(writeFile(
        scene,
        R"({"name": "  Spaced  ", "frames": [[["text", "a\u00a0b\tc\r\nd\u2028f", {"x": 0}]]], "loop": true})"));
    Json card = json::readObject(loaded.device + u"/showcard.json"_s);
    card["order"].push_back("spaced");
    json::writeFile(loaded.device + u"/showcard.json"_s, card);
    QVERIFY(loaded.load());
    SceneOrderEditor &editor = loaded.editor;
    const int row = int(editor.order()->workingOrder().indexOf(storedName));
    QVERIFY(row >= 0);
    const QByteArray before = readText(scene);

    QSignalSpy dialogs(editor.edits(), &SceneEditFlow::dialogRequested);
    QSignalSpy edited(editor.edits(), &SceneEditFlow::written);
    editor.edits()->editOrderRow(row);
    QTRY_COMPARE(dialogs.count(), 1);
    const int requestId = dialogs.at(0).at(0).toInt();
    QCOMPARE(dialogs.at(0).at(1).toString(), storedName);
    QCOMPARE(dialogs.at(0).at(2).toString(), storedText);

    editor.edits()->confirm(requestId, nameEdited ? name : storedName,
                            textEdited ? text : storedText);
    QTRY_VERIFY(!editor.busy());
    QCOMPARE(edited.count(), written ? 1 : 0);
    if (!written) {
        QCOMPARE(readText(scene), before);
        return;
    }
    const Json after = json::readObject(scene);
    // A name left alone is written trimmed, as every name the dialog saves.
    QCOMPARE(QString::fromStdString(after["name"].get<std::string>()),
             nameEdited ? name : storedName.trimmed());
    QCOMPARE(QString::fromStdString(after["frames"][0][0][1].get<std::string>()),
             textEdited ? text : storedText);
}

QTEST_MAIN(TestSceneOrderEditor)
#include "tst_scene_order_editor.moc"
