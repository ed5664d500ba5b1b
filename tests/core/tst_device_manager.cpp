#include "core/device_manager.h"

#include "discovery_test_support.h"

#include <QSignalSpy>
#include <QTest>

using namespace glimmercube;
using namespace glimmercube::testing;
using namespace Qt::StringLiterals;

namespace {

QStringList paths(const QList<DeviceInfo> &devices)
{
    QStringList result;
    for (const DeviceInfo &device : devices)
        result.append(device.path);
    return result;
}

} // namespace

class DeviceManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { DeviceManager::instance().setDriveFinder(nullptr); }

    void oneSharedInstance() { QCOMPARE(&DeviceManager::instance(), &DeviceManager::instance()); }

    void findDevicesKeepsDiscoveryOrder_data()
    {
        QTest::addColumn<QStringList>("roots");
        QTest::newRow("no device is an empty list") << QStringList{};
        QTest::newRow("unsorted") << QStringList{u"F:"_s, u"E:"_s, u"/media/u/GLIMMERCUBE"_s};
    }

    void findDevicesKeepsDiscoveryOrder()
    {
        QFETCH(QStringList, roots);
        DeviceManager::instance().setDriveFinder(std::make_shared<ScriptedDriveFinder>(QList<Step>{drives(roots)}));
        QFuture<QList<DeviceInfo>> future = DeviceManager::instance().findDevices();
        const QList<DeviceInfo> devices = future.result();
        QCOMPARE(paths(devices), roots);
        for (const DeviceInfo &device : devices)
            QCOMPARE(device, DeviceInfo::fromPath(device.path));
    }

    void findDevicesPassesFailuresOn()
    {
        DeviceManager::instance().setDriveFinder(
            std::make_shared<ScriptedDriveFinder>(QList<Step>{failing(u"Permission denied"_s)}));
        QFuture<QList<DeviceInfo>> future = DeviceManager::instance().findDevices();
        try {
            future.waitForFinished();
            future.result();
            QFAIL("the failure was swallowed");
        } catch (const Failure &failure) {
            QCOMPARE(failure.description(), u"Permission denied"_s);
        }
    }

    void watchConvertsListsAndPassesErrorsOn()
    {
        auto finder = std::make_shared<ScriptedDriveFinder>(QList<Step>{drives({u"F:"_s, u"E:"_s})});
        DeviceManager::instance().setDriveFinder(finder);
        const std::unique_ptr<DeviceWatch> watch = DeviceManager::instance().watchDevices();
        QSignalSpy changes(watch.get(), &DeviceWatch::devicesChanged);
        QVERIFY(changes.wait(5000)); // polled at once
        const auto devices = changes.at(0).at(0).value<QList<DeviceInfo>>();
        QCOMPARE(devices, (QList<DeviceInfo>{DeviceInfo::fromPath(u"E:"_s), DeviceInfo::fromPath(u"F:"_s)}));
        QCOMPARE(devices.at(0).name, u"E: GLIMMERCUBE"_s);

        DeviceManager::instance().setDriveFinder(
            std::make_shared<ScriptedDriveFinder>(QList<Step>{failing(u"Permission denied"_s)}));
        const std::unique_ptr<DeviceWatch> failingWatch = DeviceManager::instance().watchDevices();
        QSignalSpy errors(failingWatch.get(), &DeviceWatch::errorOccurred);
        QSignalSpy noChanges(failingWatch.get(), &DeviceWatch::devicesChanged);
        QVERIFY(errors.wait(5000));
        QCOMPARE(errors.at(0).at(0).toString(), u"Permission denied"_s);
        QCOMPARE(noChanges.count(), 0);
    }

    void eachWatchHasItsOwnWatcherAndStopsWhenDeleted()
    {
        auto gate = std::make_shared<Gate>();
        auto finder = std::make_shared<ScriptedDriveFinder>(QList<Step>{held({u"E:"_s}, gate), drives({u"E:"_s})});
        DeviceManager::instance().setDriveFinder(finder);

        auto watch = DeviceManager::instance().watchDevices();
        QSignalSpy changes(watch.get(), &DeviceWatch::devicesChanged);
        gate->entered.acquire();
        // A second subscription polls on its own; it gets E: even though the first one's poll
        // has not finished.
        auto other = DeviceManager::instance().watchDevices();
        QSignalSpy otherChanges(other.get(), &DeviceWatch::devicesChanged);
        QVERIFY(otherChanges.wait(5000));
        QCOMPARE(finder->lookups(), 2);

        // Deleted while its poll runs: nothing arrives and nothing breaks.
        watch.reset();
        gate->release.release();
        QTRY_COMPARE_WITH_TIMEOUT(finder->finishedLookups(), 2, 5000);
        QTest::qWait(20);
        QCOMPARE(changes.count(), 0);
    }
};

QTEST_GUILESS_MAIN(DeviceManagerTest)
#include "tst_device_manager.moc"
