#include "app/editor/device_session.h"

#include "app/common/job_runner.h"
#include "app/editor/editor_jobs.h"
#include "core/discovery/device_manager.h"
#include "core/discovery/drive_finder.h"
#include "core/support/device_messages.h"

#include <utility>

namespace glimmercube {

namespace {
struct Read
{
    DeviceIdentity identity;
    // Whether the device list listed the root when no identity could be read.
    bool listed = false;
    editorjobs::Listings listings;
};

/// Where the device opened at `root` stands, read now through `finder` (none before the first
/// read has answered): by its identity where one was read at opening, else, with `askList` (the
/// list showed the root at opening), by whether the device list lists it still.
DeviceAtRoot deviceAtRootNow(const QString &root, const DeviceIdentity &opened,
                             const std::shared_ptr<const DriveFinder> &finder, bool askList)
{
    if (!finder)
        return deviceAtRoot(root, {}, {}, true);
    if (opened.isKnown())
        return deviceAtRoot(root, opened, readDeviceIdentity(root, finder), true);
    return deviceAtRoot(root, opened, {}, !askList || readDriveListed(root, finder));
}
} // namespace

DeviceSession::DeviceSession(JobRunner &jobs, std::shared_ptr<const PackagedScenes> packaged,
                             QObject *parent)
    : QObject(parent)
    , m_jobs(jobs)
    , m_packaged(std::move(packaged))
    , m_availableModel(this)
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(awayRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &DeviceSession::rescan);
}

DeviceSession::~DeviceSession() = default;

void DeviceSession::open(const QString &devicePath)
{
    if (!m_devicePath.isEmpty() || devicePath.isEmpty())
        return;
    m_devicePath = devicePath;
    m_watcher = std::make_unique<DeviceFilesWatcher>();
    connect(m_watcher.get(), &DeviceFilesWatcher::changed, this, &DeviceSession::rescan);
    emit devicePathChanged();
    read(ReadKind::First);
}

void DeviceSession::setRebuiltLookup(const std::optional<ShowcardLookup> &lookup)
{
    m_rebuiltLookup = lookup;
}

DeviceSession::DeviceCheck DeviceSession::deviceCheck(ShowcardCompare compare) const
{
    OpenedDevice opened{m_devicePath, m_identity,
                        compare == ShowcardCompare::Here ? m_shownShowcard : std::nullopt};
    return [opened = std::move(opened), finder = m_finder, compare] {
        // A write into the folder an unmounted device left would land on the computer's disk.
        // The list is not asked: a restore checks before every file, and on some systems a
        // lookup takes a second.
        if (deviceAtRootNow(opened.root, opened.identity, finder, false) == DeviceAtRoot::Away)
            return DeviceMessages::notConnectedNotWritten();
        if (!opened.identity.isKnown() || !finder)
            return QString();
        return sameDeviceRefusal(opened, readDeviceIdentity(opened.root, finder), compare);
    };
}

void DeviceSession::setListed(bool listed)
{
    if (listed == m_listed)
        return;
    m_listed = listed;
    if (!m_listed) {
        m_retry.stop();
        return;
    }
    // Back in the list: read at once what it holds now (rescan() skips a device never opened).
    rescan();
}

void DeviceSession::setAway(bool away)
{
    if (!away)
        m_retry.stop();
    else if (m_listed)
        m_retry.start();
    if (std::exchange(m_away, away) != away)
        emit awayChanged();
}

void DeviceSession::refresh()
{
    read(ReadKind::Refresh);
}

void DeviceSession::read(ReadKind kind)
{
    if (m_devicePath.isEmpty())
        return;
    const quint64 generation = ++m_generation;
    if (m_orderStatus != Pending || m_availableStatus != Pending) {
        m_orderStatus = Pending;
        m_availableStatus = Pending;
        emit loadStatusChanged();
    }
    // The first read also reads what identifies the device: the screen's writes compare it with
    // the device at the path just before they write.
    std::shared_ptr<const DriveFinder> finder =
        kind == ReadKind::First ? DeviceManager::instance().driveFinder() : nullptr;
    m_jobs.run(
        this,
        [path = m_devicePath, packaged = m_packaged, finder] {
            Read answer;
            answer.identity = finder ? readDeviceIdentity(path, finder) : DeviceIdentity();
            // A root the list never showed (a folder opened directly) is not looked for there.
            answer.listed = finder && !answer.identity.isKnown() && readDriveListed(path, finder);
            answer.listings = editorjobs::loadListings(path, *packaged);
            return answer;
        },
        [this, generation, kind, finder](Read answer) {
            if (generation != m_generation)
                return;
            if (kind == ReadKind::First) {
                m_identity = answer.identity;
                m_listedAtOpening = answer.listed;
                m_finder = finder;
            }
            apply(std::move(answer.listings), kind);
            if (kind == ReadKind::First && !std::exchange(m_loaded, true))
                emit loadedChanged();
            if (kind == ReadKind::Refresh)
                emit rescanned();
        });
}

void DeviceSession::rescan()
{
    if (m_devicePath.isEmpty())
        return;
    // setListed() reads the device once the list shows it again.
    if (!m_listed)
        return;
    if (m_rescanning) {
        m_rescanAgain = true;
        return;
    }
    m_rescanning = true;
    const quint64 generation = m_generation;
    const quint64 writes = m_writes;
    m_jobs.run(
        this,
        [path = m_devicePath, packaged = m_packaged, rebuilt = m_rebuiltLookup, opened = m_identity,
         finder = m_finder, askList = m_listedAtOpening] {
            // Rows are never relabelled from a device other than the one opened, nor emptied by
            // a device that has gone.
            editorjobs::Listings none;
            switch (deviceAtRootNow(path, opened, finder, askList)) {
            case DeviceAtRoot::Away:
                none.away = true;
                return none;
            case DeviceAtRoot::Other:
                none.otherDevice = true;
                return none;
            case DeviceAtRoot::Opened:
                break;
            }
            return editorjobs::loadListings(path, *packaged, rebuilt);
        },
        [this, generation, writes](editorjobs::Listings listings) {
            m_rescanning = false;
            // A read begun since reads the device anew; a write of this screen since may have
            // changed what this read found, so it is read again. One that answers after the list
            // lost the device may have read what the device left (an empty folder): the list's
            // return reads it again.
            if (m_listed && generation == m_generation && !listings.otherDevice) {
                // A device away is looked for again by the retry.
                setAway(listings.away);
                if (!listings.away && writes == m_writes) {
                    apply(std::move(listings), ReadKind::Rescan);
                    emit rescanned();
                } else if (!listings.away) {
                    m_rescanAgain = true;
                }
            }
            if (std::exchange(m_rescanAgain, false))
                rescan();
        });
}

void DeviceSession::apply(editorjobs::Listings listings, ReadKind kind)
{
    m_files = listings.files;
    // Before the files: the cards of a first listing are then made with their names, not made
    // and then relabelled one change at a time.
    m_availableModel.setExtras(std::move(listings.extras.available));
    emit listed(listings, kind);
    if (listings.ordered) {
        m_orderStatus = Done;
        m_orderError.clear();
    } else {
        m_orderStatus = Failed;
        m_orderError = listings.orderedError;
    }
    if (listings.available) {
        m_availableModel.setFiles(*listings.available);
        m_availableStatus = Done;
        m_availableError.clear();
    } else {
        m_availableModel.setFiles({});
        m_availableStatus = Failed;
        m_availableError = listings.availableError;
    }
    emit loadStatusChanged();
    m_watcher->watch(m_devicePath, listings.scenesDirectory, listings.files);
}

} // namespace glimmercube
