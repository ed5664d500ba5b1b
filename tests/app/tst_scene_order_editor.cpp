#include "app/order_rows_model.h"
#include "app/scene_order_editor.h"
#include "core/json_file.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace glimmercube;
using namespace Qt::StringLiterals;

namespace {

QString copyDemoDevice(const QTemporaryDir &dir)
{
    const QString from = QStringLiteral(GLIMMERCUBE_SOURCE_DIR "/assets/demo-device");
    const QString to = dir.path() + QStringLiteral("/GLIMMERCUBE");
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QDir().mkpath(to);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(source, target);
    }
    return to;
}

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
};

void TestSceneOrderEditor::orderModelReportsSmallestChange_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("resets");
    QTest::addColumn<QList<int>>("changedRows");

    const QStringList abc{u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("insert middle") << abc << QStringList{u"a"_s, u"x"_s, u"b"_s, u"c"_s} << 1 << 0 << 0
                                   << QList<int>{1, 2, 3};
    QTest::newRow("append duplicate") << abc << QStringList{u"a"_s, u"b"_s, u"c"_s, u"c"_s} << 1 << 0 << 0
                                      << QList<int>{3};
    QTest::newRow("remove first") << abc << QStringList{u"b"_s, u"c"_s} << 0 << 1 << 0
                                  << QList<int>{0, 1};
    QTest::newRow("move") << abc << QStringList{u"b"_s, u"a"_s, u"c"_s} << 0 << 0 << 0 << QList<int>{0, 1};
    QTest::newRow("shape change") << abc << QStringList{u"z"_s} << 0 << 0 << 1 << QList<int>{};
}

void TestSceneOrderEditor::orderModelReportsSmallestChange()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(int, inserted);
    QFETCH(int, removed);
    QFETCH(int, resets);
    QFETCH(QList<int>, changedRows);

    OrderRowsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.sync(before, {}, std::nullopt);
    QSignalSpy insertSpy(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removeSpy(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy resetSpy(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changeSpy(&model, &QAbstractItemModel::dataChanged);

    model.sync(after, {}, std::nullopt);
    QCOMPARE(names(model), after);
    QCOMPARE(insertSpy.count(), inserted);
    QCOMPARE(removeSpy.count(), removed);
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
    QTest::qWait(200);
    QCOMPARE(json::readObject(device + QStringLiteral("/showcard.json"))["order"].size(), size_t(6));
}

QTEST_MAIN(TestSceneOrderEditor)
#include "tst_scene_order_editor.moc"
