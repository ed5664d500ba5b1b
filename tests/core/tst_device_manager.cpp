/*
 * Runs the shared DeviceManager against scripted drive finders, so that no real drive is needed.
 * One path is the single lookup, findDevices, which returns a future with the devices or the
 * failure. The other is watchDevices, whose subscriptions share one DriveWatcher and report
 * through signals. Since the manager is a single instance, each test installs its finder before
 * asking for devices, and cleanup takes it out again.
 */
#include "core/discovery/device_manager.h"

#include "core/discovery/drive_watcher.h"

#include "shared/scripted_drive_finder.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace glimmercube;
using namespace glimmercube::testing;
using namespace Qt::StringLiterals;

namespace {

// Keeps the order of the list, so comparing the result also checks the order.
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
    // Qt Test calls this after every test function and data row. Without it, a scripted finder
    // would stay in the shared manager and reach the next test.
    void cleanup() { DeviceManager::instance().setDriveFinder(nullptr); }

    void oneSharedInstance() { QCOMPARE(&DeviceManager::instance(), &DeviceManager::instance()); }

    void findDevicesKeepsDiscoveryOrder_data()
    {
        QTest::addColumn<QStringList>("roots");
        QTest::newRow("no device is an empty list") << QStringList{};
        // F: comes before E: so that any sorting would show.
        QTest::newRow("unsorted") << QStringList{u"F:"_s, u"E:"_s, u"/media/u/GLIMMERCUBE"_s};
    }

    void findDevicesKeepsDiscoveryOrder()
    {
        QFETCH(QStringList, roots);
        DeviceManager::instance().setDriveFinder(
            std::make_shared<ScriptedDriveFinder>(QList<Step>{drives(roots)}));
        QFuture<QList<DeviceInfo>> future = DeviceManager::instance().findDevices();
        const QList<DeviceInfo> devices = future.result();
        QCOMPARE(paths(devices), roots);
        // The comparison above covers only paths; device equality also covers the name.
        for (const DeviceInfo &device : devices)
            QCOMPARE(device, DeviceInfo::fromPath(device.path));
    }

    void findDevicesPassesFailuresOn()
    {
        DeviceManager::instance().setDriveFinder(
            std::make_shared<ScriptedDriveFinder>(QList<Step>{failing(u"Permission denied"_s)}));
        QFuture<QList<DeviceInfo>> future = DeviceManager::instance().findDevices();
        try {
            // Either this call or result() may rethrow the stored exception, so both stand in the
            // try block. QFAIL is reached only if neither does.
            future.waitForFinished();
            future.result();
            QFAIL("the failure was swallowed");
        } catch (const Failure &failure) {
            QCOMPARE(failure.description(), u"Permission denied"_s);
        }
    }

    void watchConvertsListsAndPassesErrorsOn()
    {
        auto finder = std::make_shared<ScriptedDriveFinder>(
            QList<Step>{identified({u"F:"_s, u"E:"_s}, {u"FFFF-0001"_s, u"EEEE-0002"_s})});
        DeviceManager::instance().setDriveFinder(finder);
        const std::unique_ptr<DeviceWatch> watch = DeviceManager::instance().watchDevices();
        // The spy is attached before the event loop runs again in wait(), so the first list can't
        // slip past it.
        QSignalSpy changes(watch.get(), &DeviceWatch::devicesChanged);
        QVERIFY(changes.wait(5000)); // polled at once
        const auto devices = changes.at(0).at(0).value<QList<DeviceInfo>>();
        // A watch sorts its devices, so E: comes first although the finder named F: first.
        QCOMPARE(devices,
                 (QList<DeviceInfo>{DeviceInfo::fromPath(u"E:"_s), DeviceInfo::fromPath(u"F:"_s)}));
        QCOMPARE(devices.at(0).name, u"E: GLIMMERCUBE"_s);
        // Each identity stays with its device through the sorting.
        QCOMPARE(devices.at(0).identity.volumeId, u"EEEE-0002"_s);
        QCOMPARE(devices.at(1).identity.volumeId, u"FFFF-0001"_s);
        // findDevices doesn't sort, so index 0 is F: here.
        QCOMPARE(DeviceManager::instance().findDevices().result().at(0).identity.volumeId,
                 u"FFFF-0001"_s);

        // The first watch is still alive, so the new one must follow the new finder and not the
        // lookups already running for the old one.
        DeviceManager::instance().setDriveFinder(
            std::make_shared<ScriptedDriveFinder>(QList<Step>{failing(u"Permission denied"_s)}));
        const std::unique_ptr<DeviceWatch> failingWatch = DeviceManager::instance().watchDevices();
        QSignalSpy errors(failingWatch.get(), &DeviceWatch::errorOccurred);
        QSignalSpy noChanges(failingWatch.get(), &DeviceWatch::devicesChanged);
        QVERIFY(errors.wait(5000));
        QCOMPARE(errors.at(0).at(0).toString(), u"Permission denied"_s);
        // A failed lookup must not also arrive as a list, which would look as if all devices were
        // gone.
        QCOMPARE(noChanges.count(), 0);
    }

    void watchesShareOneWatcher()
    {
        // Kept in a variable so that its lookups can be counted below.
        auto finder = std::make_shared<ScriptedDriveFinder>(QList<Step>{drives({u"E:"_s})});
        DeviceManager::instance().setDriveFinder(finder);

        auto first = DeviceManager::instance().watchDevices();
        QSignalSpy firstChanges(first.get(), &DeviceWatch::devicesChanged);
        QVERIFY(firstChanges.wait(5000));
        DriveWatcher *const shared = DeviceManager::instance().sharedWatcher();
        QVERIFY(shared);

        // A later subscription joins the same watcher: no lookup of its own, and the list it
        // missed arrives right after it subscribed.
        auto second = DeviceManager::instance().watchDevices();
        // This spy is attached after subscribing, so the missed list has to arrive later through
        // the event loop; a signal sent inside watchDevices would be lost.
        QSignalSpy secondChanges(second.get(), &DeviceWatch::devicesChanged);
        QVERIFY(secondChanges.wait(5000));
        QCOMPARE(secondChanges.at(0).at(0).value<QList<DeviceInfo>>(),
                 QList<DeviceInfo>{DeviceInfo::fromPath(u"E:"_s)});
        QCOMPARE(DeviceManager::instance().sharedWatcher(), shared);
        QCOMPARE(shared->listenerCount(), 2);
        QCOMPARE(finder->lookups(), 1);
        // The second subscription must not make the first one hear the same list again.
        QCOMPARE(firstChanges.count(), 1);

        // The watcher lives while any subscription does; after the last it is gone for good,
        // and the next subscription starts a new one, which looks up at once.
        first.reset();
        QCOMPARE(shared->listenerCount(), 1);
        QVERIFY(!shared->isClosed());
        // A QPointer turns null when its object is destroyed, whereas the plain pointer would
        // dangle once the last subscription is gone.
        const QPointer<DriveWatcher> closing(shared);
        second.reset();
        // Retries while events are processed, since the watcher need not be destroyed within
        // reset() itself.
        QTRY_VERIFY(closing.isNull());
        auto third = DeviceManager::instance().watchDevices();
        QSignalSpy thirdChanges(third.get(), &DeviceWatch::devicesChanged);
        QVERIFY(thirdChanges.wait(5000));
        // One lookup came from the first watcher and one from its successor.
        QCOMPARE(finder->lookups(), 2);
    }
};

QTEST_GUILESS_MAIN(DeviceManagerTest)
#include "tst_device_manager.moc"
