/*
 * Checks the scenes shipped with the program, once from a fixture directory and once from the set
 * built into the binary. Listing gives the file names, scene() hands out a pointer to the parsed
 * JSON, and getSceneNameFromBundledAsset() derives a display name from both. The last test has
 * several threads ask for one scene at the same time.
 */
#include "core/scenes/packaged_scenes.h"

#include <QTest>

#include <thread>
#include <vector>

using namespace glimmercube;

namespace {

QString packagedFixture()
{
    // The build supplies the macro as a string literal, which the compiler joins with the folder
    // name.
    return QStringLiteral(GLIMMERCUBE_TEST_DATA_DIR "/packaged_set");
}

} // namespace

class PackagedScenesTest : public QObject
{
    Q_OBJECT

private slots:
    void listsJsonKeysUnderThePrefixInManifestOrder()
    {
        const auto packaged = PackagedScenes::fromDirectory(packagedFixture());
        // broken.json is listed although it does not parse, so listing does not depend on the
        // content. The extra parentheses keep the commas in the braces from splitting the macro's
        // arguments.
        QCOMPARE(packaged->fileNames(),
                 (QStringList{QStringLiteral("broken.json"), QStringLiteral("clock.json"),
                              QStringLiteral("list.json"), QStringLiteral("nested/deep.json"),
                              QStringLiteral("numbered.json")}));
    }

    void builtInSetIsCompiledIntoTheProgram()
    {
        const auto packaged = PackagedScenes::builtIn();
        // A lower bound, so adding scenes does not break the test.
        QVERIFY(packaged->fileNames().size() >= 8);
        QVERIFY(packaged->fileNames().contains(QStringLiteral("hello.json")));
        for (const QString &fileName : packaged->fileNames()) {
            const Json *scene = packaged->scene(fileName);
            // Checked first because the next line dereferences the pointer.
            QVERIFY2(scene, qPrintable(fileName));
            QVERIFY2(scene->contains("name") && scene->at("frames").is_array(),
                     qPrintable(fileName));
        }
    }

    void sceneNameFromBundledAsset_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("name trimmed of unicode blanks") << "clock.json"
                                                        << "Big Clock";
        // With no usable name in the content, the file name without .json is used; the next two
        // rows fall back the same way.
        QTest::newRow("top-level array") << "list.json"
                                         << "list";
        QTest::newRow("not json") << "broken.json"
                                  << "broken";
        QTest::newRow("name not a string") << "numbered.json"
                                           << "numbered";
        QTest::newRow("nested key") << "nested/deep.json"
                                    << "Deep";
        QTest::newRow("display name, no such file") << "Big Clock"
                                                    << "Big Clock";
        QTest::newRow("not listed, no json extension") << "readme.txt"
                                                       << "readme.txt";
        QTest::newRow("bare extension") << ".json"
                                        << "";
        // Shorter than the extension itself, so cutting five characters blindly would go wrong.
        QTest::newRow("short name") << "x"
                                    << "x";
        // Not a listed key, so no content is consulted: the text merely loses its .json ending.
        QTest::newRow("climbing out of the asset root") << "../../../secret.json"
                                                        << "../../../secret";
        QTest::newRow("absolute") << "/etc/hostname"
                                  << "/etc/hostname";
    }

    void sceneNameFromBundledAsset()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, expected);
        const auto packaged = PackagedScenes::fromDirectory(packagedFixture());
        QCOMPARE(getSceneNameFromBundledAsset(fileName, *packaged), expected);
    }

    void parsesEachSceneOnceAcrossThreads()
    {
        const auto packaged = PackagedScenes::fromDirectory(packagedFixture());
        // Sized before the threads start, so each one writes its own element and no lock is
        // needed.
        std::vector<const Json *> seen(8, nullptr);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back(
                [&, i] { seen[i] = packaged->scene(QStringLiteral("clock.json")); });
        // All writes must be finished before the results are read.
        for (std::thread &thread : threads)
            thread.join();
        QVERIFY(seen.front());
        // Equal addresses, not just equal content: every thread got the same parsed object.
        for (const Json *scene : seen)
            QCOMPARE(scene, seen.front());
        QCOMPARE(packaged->scene(QStringLiteral("missing.json")), nullptr);
    }
};

QTEST_GUILESS_MAIN(PackagedScenesTest)
#include "tst_packaged_scenes.moc"
