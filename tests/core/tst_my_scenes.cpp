/*
 * Pins the state in which the user has no scenes: the list is empty, no name counts as the user's
 * own, and a name's text content is the name itself.
 */
#include "core/scenes/my_scenes.h"

#include <QTest>

using namespace glimmercube;

class MySceneServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void noSceneIsTheUsers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("ordinary") << QStringLiteral("Hello");
        QTest::newRow("blank") << QStringLiteral(" ");
    }

    void noSceneIsTheUsers()
    {
        QFETCH(QString, name);
        QVERIFY(!isMyScene(name));
        QCOMPARE(myScenesTextContent(name), name);
    }

    void everyCallGetsItsOwnEmptyList()
    {
        QList<MyScene> first = MyScenesService::getScenes();
        QVERIFY(first.isEmpty());
        // Changes the returned list only; a later call and the name lookups must not see the
        // entry.
        first.append({QStringLiteral("Mine"), QStringLiteral("My text")});
        QVERIFY(MyScenesService::getScenes().isEmpty());
        QVERIFY(!isMyScene(QStringLiteral("Mine")));
        QCOMPARE(myScenesTextContent(QStringLiteral("Mine")), QStringLiteral("Mine"));
    }
};

QTEST_GUILESS_MAIN(MySceneServiceTest)
#include "tst_my_scenes.moc"
