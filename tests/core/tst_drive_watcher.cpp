#include "core/discovery/drive_watcher.h"
#include "core/support/background_task.h"

#include "shared/scripted_drive_finder.h"

#include <QSignalSpy>
#include <QTest>

using namespace glimmercube;
using namespace glimmercube::testing;
using namespace Qt::StringLiterals;

namespace {

/// A watcher on a scripted finder whose timer never fires during a test; polls are started
/// with pollNow() and followed through pollCompleted.
struct Harness
{
    explicit Harness(QList<Step> steps)
        : finder(std::make_shared<ScriptedDriveFinder>(std::move(steps)))
        , watcher(finder)
        , changes(&watcher, &DriveWatcher::drivesChanged)
        , errors(&watcher, &DriveWatcher::errorOccurred)
        , completed(&watcher, &DriveWatcher::pollCompleted)
    {
        watcher.setPollInterval(24 * 3600 * 1000);
    }

    bool waitForPolls(int count)
    {
        return QTest::qWaitFor([&] { return completed.count() >= count; }, 5000);
    }

    QList<QList<FoundDrive>> emittedDrives() const
    {
        QList<QList<FoundDrive>> lists;
        for (const QList<QVariant> &args : changes)
            lists.append(args.at(0).value<QList<FoundDrive>>());
        return lists;
    }

    QList<QStringList> emitted() const
    {
        QList<QStringList> lists;
        for (const QList<FoundDrive> &drives : emittedDrives())
            lists.append(rootsOf(drives));
        return lists;
    }

    /// Lets the first listener poll, then polls once more per remaining step.
    bool pollAll(int polls)
    {
        if (!watcher.addListener() || !waitForPolls(1))
            return false;
        for (int i = 1; i < polls; ++i) {
            watcher.pollNow();
            if (!waitForPolls(i + 1))
                return false;
        }
        return true;
    }

    std::shared_ptr<ScriptedDriveFinder> finder;
    DriveWatcher watcher;
    QSignalSpy changes;
    QSignalSpy errors;
    QSignalSpy completed;
};

} // namespace

class DriveWatcherTest : public QObject
{
    Q_OBJECT

private slots:
    void emitsOnlyChangedSortedLists_data()
    {
        QTest::addColumn<QList<QStringList>>("polls");
        QTest::addColumn<QList<QStringList>>("expected");

        QTest::newRow("nothing, nothing, E:, E:, nothing")
            << QList<QStringList>{{}, {}, {u"E:"_s}, {u"E:"_s}, {}}
            << QList<QStringList>{{}, {u"E:"_s}, {}};
        QTest::newRow("discovery order does not count as a change")
            << QList<QStringList>{{u"F:"_s, u"E:"_s},
                                  {u"E:"_s, u"F:"_s},
                                  {u"F:"_s, u"E:"_s, u"G:"_s}}
            << QList<QStringList>{{u"E:"_s, u"F:"_s}, {u"E:"_s, u"F:"_s, u"G:"_s}};
        // Sorted by UTF-16 code units: upper case before lower case, U+FF21 before U+1F600.
        QTest::newRow("code unit order")
            << QList<QStringList>{{u"b"_s, u"a"_s, u"B"_s, u"😀"_s, u"Ａ"_s}}
            << QList<QStringList>{{u"B"_s, u"a"_s, u"b"_s, u"😀"_s, u"Ａ"_s}};
    }

    void emitsOnlyChangedSortedLists()
    {
        QFETCH(QList<QStringList>, polls);
        QFETCH(QList<QStringList>, expected);

        QList<Step> steps;
        for (const QStringList &poll : polls)
            steps.append(drives(poll));
        Harness h(steps);

        QVERIFY(h.pollAll(int(polls.size())));
        QCOMPARE(h.emitted(), expected);
        QCOMPARE(h.errors.count(), 0);
    }

    void anotherVolumeAtTheSameRootIsAChange()
    {
        // Cube A swapped for cube B at E: between two polls: the roots alone show no change.
        Harness h({identified({u"F:"_s, u"E:"_s}, {u"FFFF-0001"_s, u"AAAA-0001"_s}),
                   identified({u"E:"_s, u"F:"_s}, {u"AAAA-0001"_s, u"FFFF-0001"_s}),
                   identified({u"F:"_s, u"E:"_s}, {u"FFFF-0001"_s, u"BBBB-0002"_s})});
        QVERIFY(h.pollAll(3));
        const QList<QList<FoundDrive>> expected{
            {{u"E:"_s, {u"AAAA-0001"_s, {}}}, {u"F:"_s, {u"FFFF-0001"_s, {}}}},
            {{u"E:"_s, {u"BBBB-0002"_s, {}}}, {u"F:"_s, {u"FFFF-0001"_s, {}}}}};
        QCOMPARE(h.emittedDrives(), expected);
        QCOMPARE(h.watcher.lastEmitted(), expected.last());
    }

    void errorIsReportedAndPollingGoesOn()
    {
        Harness h(
            {drives({u"E:"_s}), failing(u"Permission denied"_s), drives({u"E:"_s}), drives({})});
        h.watcher.addListener();
        for (int i = 1; i <= 4; ++i) {
            if (i > 1)
                h.watcher.pollNow();
            QVERIFY(h.waitForPolls(i));
        }
        QCOMPARE(h.errors.count(), 1);
        QCOMPARE(h.errors.at(0).at(0).toString(), u"Permission denied"_s);
        // The error changed nothing: E: again is no change, the empty list is.
        QCOMPARE(h.emitted(), (QList<QStringList>{{u"E:"_s}, {}}));
        QVERIFY(!h.watcher.isClosed());
    }

    void firstErrorStillLetsTheFirstListEmit()
    {
        Harness h({failing(u"boom"_s), drives({})});
        h.watcher.addListener();
        QVERIFY(h.waitForPolls(1));
        h.watcher.pollNow();
        QVERIFY(h.waitForPolls(2));
        QCOMPARE(h.errors.count(), 1);
        QCOMPARE(h.emitted(), QList<QStringList>{QStringList{}});
    }

    void pollsAreNotSerialised()
    {
        // The first lookup is slow; a later one completes first and is emitted first, then the
        // slow one is compared with what is emitted by then.
        auto gate = std::make_shared<Gate>();
        Harness h({held({u"E:"_s}, gate), drives({u"F:"_s})});
        h.watcher.addListener();
        gate->entered.acquire();
        h.watcher.pollNow();
        QVERIFY(h.waitForPolls(1));
        QCOMPARE(h.emitted(), QList<QStringList>{{u"F:"_s}});
        gate->release.release();
        QVERIFY(h.waitForPolls(2));
        QCOMPARE(h.emitted(), (QList<QStringList>{{u"F:"_s}, {u"E:"_s}}));
    }

    void ticksAreSkippedWhileTheBoundIsReached()
    {
        // Two hung lookups: further ticks start nothing until one of them ends.
        auto gate = std::make_shared<Gate>();
        Harness h({held({u"E:"_s}, gate), held({u"E:"_s}, gate), drives({u"F:"_s})});
        QSignalSpy skipped(&h.watcher, &DriveWatcher::pollSkipped);
        h.watcher.addListener();
        h.watcher.pollNow();
        gate->entered.acquire(DriveWatcher::maxLookupsInFlight);
        h.watcher.pollNow();
        h.watcher.pollNow();
        QCOMPARE(skipped.count(), 2);
        QCOMPARE(h.finder->lookups(), DriveWatcher::maxLookupsInFlight);

        gate->release.release();
        QVERIFY(h.waitForPolls(1));
        h.watcher.pollNow(); // room again
        QVERIFY(h.waitForPolls(2));
        QCOMPARE(h.finder->lookups(), 3);
        gate->release.release();
        QVERIFY(h.waitForPolls(3));
    }

    void announcedChangesPollAfterTheLookupsInFlight()
    {
        // A lookup that started before the announcement may have missed it: the poll the
        // announcement asks for starts once that lookup is done, and several announcements
        // meanwhile make one poll.
        auto gate = std::make_shared<Gate>();
        Harness h({held({}, gate), drives({u"E:"_s})});
        h.watcher.addListener();
        gate->entered.acquire();
        h.watcher.pollSoon();
        h.watcher.pollSoon();
        QCOMPARE(h.finder->lookups(), 1);
        gate->release.release();
        QVERIFY(h.waitForPolls(2));
        QCOMPARE(h.emitted(), (QList<QStringList>{{}, {u"E:"_s}}));
        QCOMPARE(h.finder->lookups(), 2);

        h.watcher.pollSoon(); // nothing in flight: at once
        QVERIFY(h.waitForPolls(3));
        QCOMPARE(h.finder->lookups(), 3);
    }

    void lastListenerLeavingWhilePollRunsEmitsNothing()
    {
        auto gate = std::make_shared<Gate>();
        Harness h({held({u"E:"_s}, gate)});
        QSignalSpy closed(&h.watcher, &DriveWatcher::closed);
        h.watcher.addListener();
        h.watcher.addListener();
        gate->entered.acquire();

        h.watcher.removeListener();
        QCOMPARE(closed.count(), 0);
        h.watcher.removeListener();
        QCOMPARE(closed.count(), 1);
        QVERIFY(h.watcher.isClosed());

        gate->release.release();
        QVERIFY(h.waitForPolls(1));
        QCOMPARE(h.changes.count(), 0);
        QCOMPARE(h.errors.count(), 0);

        // Closed for good: no new listener, no new poll (a poll counts as in flight as soon as it
        // starts).
        QVERIFY(!h.watcher.addListener());
        h.watcher.pollNow();
        QCOMPARE(h.watcher.lookupsInFlight(), 0);
        QCOMPARE(h.finder->lookups(), 1);
    }

    void timerPollsUntilTheLastListenerLeaves()
    {
        auto finder = std::make_shared<ScriptedDriveFinder>(QList<Step>{drives({})});
        DriveWatcher watcher(finder);
        QCOMPARE(finder->lookups(), 0); // no listener, no lookup
        watcher.setPollInterval(10);
        watcher.addListener();
        QTRY_VERIFY_WITH_TIMEOUT(finder->lookups() >= 3, 5000);
        // Once it has left, a tick starts nothing; only the lookups already running end.
        const int running = watcher.lookupsInFlight();
        const int started = finder->lookups();
        watcher.removeListener();
        QVERIFY(watcher.isClosed());
        watcher.pollNow();
        QCOMPARE(watcher.lookupsInFlight(), running);
        QTRY_COMPARE_WITH_TIMEOUT(watcher.lookupsInFlight(), 0, 5000);
        QVERIFY(finder->lookups() <= started + running);
    }

    void destroyingTheWatcherDuringAPollIsSafe()
    {
        auto gate = std::make_shared<Gate>();
        auto finder = std::make_shared<ScriptedDriveFinder>(QList<Step>{held({u"E:"_s}, gate)});
        {
            DriveWatcher watcher(finder);
            watcher.addListener();
            gate->entered.acquire();
        }
        gate->release.release();
        QTRY_COMPARE_WITH_TIMEOUT(finder->finishedLookups(), 1, 5000);
        // The dropped continuation has nowhere to go: once the lookup's task is over, whatever
        // it posted is delivered.
        QVERIFY(discoveryThreadPool().waitForDone(5000));
        QCoreApplication::sendPostedEvents();
    }
};

QTEST_GUILESS_MAIN(DriveWatcherTest)
#include "tst_drive_watcher.moc"
