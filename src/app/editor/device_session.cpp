#include "app/editor/device_session.h"

#include "app/common/job_runner.h"
#include "app/editor/editor_jobs.h"
#include "core/discovery/device_manager.h"
#include "core/discovery/drive_finder.h"

#include <utility>

namespace glimmercube {

namespace {
struct Read
{
    DeviceIdentity identity;
    editorjobs::Listings listings;
};
} // namespace

DeviceSession::DeviceSession(JobRunner &jobs, std::shared_ptr<const PackagedScenes> packaged,
                             QObject *parent)
    : QObject(parent)
    , m_jobs(jobs)
    , m_packaged(std::move(packaged))
    , m_availableModel(this)
{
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
    if (!m_identity.isKnown() || !m_finder)
        return [] { return QString(); };
    OpenedDevice opened{m_devicePath, m_identity,
                        compare == ShowcardCompare::Here ? m_shownShowcard : std::nullopt};
    return [opened = std::move(opened), finder = m_finder, compare] {
        return sameDeviceRefusal(opened, readDeviceIdentity(opened.root, finder), compare);
    };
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
            answer.listings = editorjobs::loadListings(path, *packaged);
            return answer;
        },
        [this, generation, kind, finder](Read answer) {
            if (generation != m_generation)
                return;
            if (kind == ReadKind::First) {
                m_identity = answer.identity;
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
    if (m_rescanning) {
        m_rescanAgain = true;
        return;
    }
    m_rescanning = true;
    const quint64 generation = m_generation;
    const quint64 writes = m_writes;
    m_jobs.run(
        this,
        [path = m_devicePath, packaged = m_packaged, rebuilt = m_rebuiltLookup,
         check = deviceCheck(ShowcardCompare::ByWriter)] {
            // Rows are never relabelled from a device other than the one opened.
            if (!check().isEmpty()) {
                editorjobs::Listings other;
                other.otherDevice = true;
                return other;
            }
            return editorjobs::loadListings(path, *packaged, rebuilt);
        },
        [this, generation, writes](editorjobs::Listings listings) {
            m_rescanning = false;
            // A read begun since reads the device anew; a write of this screen since may have
            // changed what this read found, so it is read again.
            if (generation == m_generation && !listings.otherDevice) {
                if (writes == m_writes) {
                    apply(std::move(listings), ReadKind::Rescan);
                    emit rescanned();
                } else {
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
