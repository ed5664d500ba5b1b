#include "app/editor/order_rows_model.h"
#include "app/editor/scene_order_editor.h"
#include "core/files/json_file.h"
#include "shared/demo_device.h"
#include "shared/files.h"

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

// A loaded editor on a copy of the demo device, idle.
struct LoadedEditor
{
    QTemporaryDir dir;
    QString device = copyDemoDevice(dir);
    SceneOrderEditor editor;

    bool load()
    {
        editor.setDevicePath(device);
        return QTest::qWaitFor(
            [this] { return editor.orderStatus() == SceneOrderEditor::Done && !editor.busy(); },
            10000);
    }
};

QStringList names(const OrderRowsModel &model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.index(row).data(OrderRowsModel::NameRole).toString());
    return result;
}

} // namespace

class TestSceneOrderEditor : public QObject
{
    Q_OBJECT

private slots:
    void orderModelReportsSmallestChange_data();
    void orderModelReportsSmallestChange();
    void extrasFollowNamesAndFallBack();
    void editorLoadsDropsAndSaves();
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
    model.sync(before, {}, std::nullopt);
    QSignalSpy insertSpy(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removeSpy(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moveSpy(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy resetSpy(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changeSpy(&model, &QAbstractItemModel::dataChanged);

    model.sync(after, {}, std::nullopt);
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

void TestSceneOrderEditor::extrasFollowNamesAndFallBack()
{
    OrderRowsModel model;
    model.sync({u"Hello"_s, u"clock.json"_s, u"Hello"_s}, {1}, 2);
    auto at = [&](int row, int role) { return model.index(row).data(role); };
    QCOMPARE(at(0, OrderRowsModel::LabelRole).toString(), QStringLiteral("Hello"));
    QCOMPARE(at(1, OrderRowsModel::KindIconRole).toString(), QStringLiteral("animation"));
    QCOMPARE(at(0, OrderRowsModel::KindIconRole).toString(), QStringLiteral("movie"));
    QVERIFY(at(1, OrderRowsModel::ChangedRole).toBool());
    QVERIFY(at(2, OrderRowsModel::ArmedRole).toBool());

    QSignalSpy changeSpy(&model, &QAbstractItemModel::dataChanged);
    model.setExtras({{u"Hello"_s, {true, u"Hi there"_s}}});
    QCOMPARE(changeSpy.count(), 2); // both "Hello" rows, not the clock
    QCOMPARE(at(2, OrderRowsModel::LabelRole).toString(), QStringLiteral("Hi there"));
    QVERIFY(at(0, OrderRowsModel::EditableRole).toBool());
    QVERIFY(!at(1, OrderRowsModel::EditableRole).toBool());
    QCOMPARE(model.namesWithoutExtras(), QStringList{u"clock.json"_s});

    // A text element whose text is empty shows the empty text, not the name; a later lookup of
    // one name keeps the others' extras.
    changeSpy.clear();
    model.mergeExtras({{u"clock.json"_s, {true, QString()}}});
    QCOMPARE(changeSpy.count(), 1);
    QCOMPARE(at(1, OrderRowsModel::LabelRole).toString(), QString());
    QCOMPARE(at(0, OrderRowsModel::LabelRole).toString(), QStringLiteral("Hi there"));
    QVERIFY(model.namesWithoutExtras().isEmpty());
}

void TestSceneOrderEditor::editorLoadsDropsAndSaves()
{
    QTemporaryDir dir;
    const QString device = copyDemoDevice(dir);
    SceneOrderEditor editor;
    QAbstractItemModelTester tester(editor.orderModel(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy notes(&editor, &SceneOrderEditor::notificationRequested);
    editor.setDevicePath(device);
    QTRY_COMPARE(editor.orderStatus(), SceneOrderEditor::Done);
    QTRY_VERIFY(!editor.busy());
    QCOMPARE(editor.workingOrder().size(), 6);
    QCOMPARE(editor.availableModel()->rowCount(), 8);
    QCOMPARE(editor.orderModel()->index(0).data(OrderRowsModel::LabelRole).toString(),
             QStringLiteral("Hi from the shop window!"));

    // The dropped file enters under its packaged name once that is resolved off the UI thread.
    editor.dropAtEnd(QStringLiteral("clock.json"));
    editor.dropOntoRow(QStringLiteral("nothing-packaged.json"), 0, 1.0, 52.0);
    QTRY_VERIFY(!editor.busy());
    QCOMPARE(editor.workingOrder().constFirst(), QStringLiteral("nothing-packaged"));
    QCOMPARE(editor.workingOrder().constLast(), QStringLiteral("Clock Face"));
    QVERIFY(editor.hasChanges());

    editor.saveChanges();
    QVERIFY(editor.saving());
    QTRY_VERIFY(!editor.busy());
    QVERIFY(!editor.saving());
    QCOMPARE(notes.count(), 1);
    QCOMPARE(notes.at(0).at(0).toString(), QStringLiteral("Scene order saved successfully!"));
    QCOMPARE(notes.at(0).at(1).value<SceneOrderEditor::NotificationKind>(),
             SceneOrderEditor::Success);
    QCOMPARE(notes.at(0).at(2).toInt(), 4000);
    const Json written = json::readObject(device + QStringLiteral("/showcard.json"));
    QCOMPARE(written["order"].front().get<std::string>(), "nothing-packaged");
    QCOMPARE(written["order"].back().get<std::string>(), "Clock Face");
    QVERIFY(!editor.hasChanges());

    // Saving again without changes does nothing at all.
    editor.saveChanges();
    QVERIFY(!editor.saving());
    QVERIFY(!editor.busy());
}

void TestSceneOrderEditor::editorGoneBeforeAnswersArrive()
{
    QTemporaryDir dir;
    const QString device = copyDemoDevice(dir);
    auto editor = std::make_unique<SceneOrderEditor>();
    editor->setDevicePath(device);
    editor->dropAtEnd(QStringLiteral("clock.json"));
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
    const QStringList saved = editor.workingOrder();
    const quint64 before = json::filesRead();

    // Rows keep the extras of their names, so no edit of the order starts a device job.
    auto edit = [&](auto &&step) {
        step();
        QVERIFY2(!editor.busy(), "an order edit started a device job");
    };
    edit([&] { editor.onReorder(0, 3); });
    edit([&] { editor.toggleOrDeleteAt(2); });
    edit([&] { editor.toggleOrDeleteAt(2); });
    edit([&] { editor.undo(); });
    edit([&] { editor.undo(); });
    edit([&] { editor.redo(); });
    edit([&] { editor.tapDown(1, 1, true, 10, 10, 100, 100); });
    edit([&] { editor.resetChanges(); });
    QCOMPARE(editor.workingOrder(), saved);
    QCOMPARE(json::filesRead(), before);

    // A dropped scene whose name no row had is looked up once; dropping it again reads nothing.
    editor.dropAtEnd(QStringLiteral("clock.json"));
    QTRY_VERIFY(!editor.busy());
    const quint64 afterDrop = json::filesRead();
    QVERIFY(afterDrop > before);
    QCOMPARE(editor.workingOrder().constLast(), QStringLiteral("Clock Face"));
    editor.dropIntoSlot(QStringLiteral("clock.json"), 0);
    QTRY_VERIFY(!editor.busy());
    // Deleting a row and taking that back after the lookup still knows the deleted row's label.
    editor.toggleOrDeleteAt(1);
    editor.toggleOrDeleteAt(1);
    editor.dropAtEnd(QStringLiteral("clock.json"));
    QTRY_VERIFY(!editor.busy());
    edit([&] { editor.undo(); });
    edit([&] { editor.undo(); });
    QCOMPARE(json::filesRead(), afterDrop);
    QCOMPARE(editor.orderModel()->index(2).data(OrderRowsModel::LabelRole).toString(),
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
    QSignalSpy dialogs(&editor, &SceneOrderEditor::editDialogRequested);

    // The pencil's lookup runs on a worker; the row changes before its answer can arrive.
    editor.editOrderRow(0);
    if (meanwhile == u"delete"_s) {
        editor.toggleOrDeleteAt(0);
        editor.toggleOrDeleteAt(0);
    } else if (meanwhile.startsWith(u"move"_s)) {
        editor.onReorder(0, 2);
        if (meanwhile.endsWith(u"undo"_s))
            editor.undo();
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
    const int row = int(editor.workingOrder().indexOf(storedName));
    QVERIFY(row >= 0);
    const QByteArray before = readText(scene);

    QSignalSpy dialogs(&editor, &SceneOrderEditor::editDialogRequested);
    QSignalSpy edited(&editor, &SceneOrderEditor::sceneEdited);
    editor.editOrderRow(row);
    QTRY_COMPARE(dialogs.count(), 1);
    const int requestId = dialogs.at(0).at(0).toInt();
    QCOMPARE(dialogs.at(0).at(1).toString(), storedName);
    QCOMPARE(dialogs.at(0).at(2).toString(), storedText);

    editor.confirmEdit(requestId, nameEdited ? name : storedName, textEdited ? text : storedText);
    QTRY_VERIFY(!editor.busy());
    QCOMPARE(edited.count(), written ? 1 : 0);
    if (!written) {
        QCOMPARE(readText(scene), before);
        return;
    }
    const Json after = json::readObject(scene);
    QCOMPARE(QString::fromStdString(after["name"].get<std::string>()),
             nameEdited ? name : storedName);
    QCOMPARE(QString::fromStdString(after["frames"][0][0][1].get<std::string>()),
             textEdited ? text : storedText);
}

QTEST_MAIN(TestSceneOrderEditor)
#include "tst_scene_order_editor.moc"
