// How many files the editor's whole refresh and a save read on generated devices of growing
// size: at most the show card plus each file of the scenes directory once, whatever the number
// of rows. Counts only; the time of the same work is measured by the benchmarks.

#include "../../bench/generated_device.h"

#include "core/content/device_scenes.h"
#include "core/content/scene_listing.h"
#include "core/content/scene_order.h"
#include "core/content/showcard.h"
#include "core/content/showcard_order.h"
#include "core/files/json_file.h"
#include "core/scenes/packaged_scenes.h"
#include "core/scenes/row_extras.h"
#include "core/scenes/scene_json.h"
#include "core/scenes/scene_search.h"
#include "core/scenes/text_content.h"

#include <QTest>

#include <algorithm>

using namespace glimmercube;
using glimmercube::bench::GeneratedDevice;
using glimmercube::bench::GeneratedPackagedSet;

class ReadBudgetTest : public QObject
{
    Q_OBJECT

private:
    GeneratedPackagedSet m_packagedFiles;
    std::shared_ptr<const PackagedScenes> m_packaged;

private slots:
    void initTestCase()
    {
        QVERIFY(m_packagedFiles.isValid());
        m_packaged = PackagedScenes::fromDirectory(m_packagedFiles.path());
        QCOMPARE(m_packaged->fileNames().size(), qsizetype(bench::packagedSceneCount));
        // The application parses its packaged set once per run; only device reads count here.
        for (const QString &fileName : m_packaged->fileNames())
            QVERIFY(m_packaged->scene(fileName));
    }

    void refreshAndSave_data()
    {
        QTest::addColumn<int>("files");
        QTest::newRow("50 files") << 50;
        QTest::newRow("200 files") << 200;
        QTest::newRow("1000 files") << 1000;
    }

    void refreshAndSave()
    {
        QFETCH(int, files);
        const GeneratedDevice device(files);
        QVERIFY(device.isValid());
        const quint64 budget = quint64(files) + 2;

        quint64 before = json::filesRead();
        DeviceScenes scan(device.path());
        const DeviceRows loaded = loadDeviceRows(scan, *m_packaged);
        const quint64 refreshReads = json::filesRead() - before;
        QVERIFY2(refreshReads <= budget,
                 qPrintable(QStringLiteral("refresh read %1 files").arg(refreshReads)));

        // Every entry is loaded, those that name no file too, and every file has its extras.
        QVERIFY(loaded.ordered && loaded.available);
        const SceneOrder &order = loaded.ordered->order;
        QCOMPARE(order.size(), device.order().size());
        QVERIFY(std::any_of(order.cbegin(), order.cend(),
                            [](const OrderEntry &entry) { return entry.files.isEmpty(); }));
        QCOMPARE(loaded.orderFiles.size(), qsizetype(files));
        QCOMPARE(qsizetype(loaded.availableRows.size()), qsizetype(files));

        // Saving the order as loaded reads the show card alone and writes it back entry for entry.
        before = json::filesRead();
        DeviceScenes saveScan(device.path());
        saveSceneOrder(saveScan, order, loaded.ordered->showcard);
        const quint64 saveReads = json::filesRead() - before;
        QVERIFY2(saveReads <= 1, qPrintable(QStringLiteral("save read %1 files").arg(saveReads)));
        QCOMPARE(lookupShowcard(device.path()).showcard.order, device.order());

        // The command line's save by names, which resolves each name to its entry, stays within
        // the budget too.
        before = json::filesRead();
        const QStringList names = getOrderedSceneFilesFromDevice(scan);
        DeviceScenes namesScan(device.path());
        QStringList entries;
        for (const RequestedEntry &entry : resolveOrderNames(names, namesScan))
            entries.append(entry.entry.isEmpty() ? entry.given : entry.entry);
        writeShowcardOrder(namesScan, entries);
        const quint64 mappingReads = json::filesRead() - before;
        QVERIFY2(mappingReads <= budget,
                 qPrintable(QStringLiteral("name mapping read %1 files").arg(mappingReads)));
    }

    // What the edit dialog starts from is one row's text: the search stops at the file that
    // decides it instead of reading the whole device.
    void oneLabelReadsUpToItsFile()
    {
        const GeneratedDevice device(1000);
        QVERIFY(device.isValid());
        DeviceScenes look(device.path());
        const QStringList files = look.files();
        QVERIFY(files.size() > 10);
        const Json *third = look.scene(files.at(2));
        QVERIFY(third);
        const NameMember name = nameMember(*third);
        QCOMPARE(name.kind, NameMember::String);

        DeviceScenes scan(device.path());
        const quint64 before = json::filesRead();
        const QString label = getTextContentFromDisplayNameDevice(name.text, scan);
        const quint64 reads = json::filesRead() - before;
        QVERIFY2(reads <= 4, qPrintable(QStringLiteral("one label read %1 files").arg(reads)));
        QCOMPARE(label, SceneSearch(&look, nullptr).label(name.text));
    }
};

QTEST_GUILESS_MAIN(ReadBudgetTest)
#include "tst_read_budget.moc"
