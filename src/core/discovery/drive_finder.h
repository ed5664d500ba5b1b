#pragma once

#include "core/discovery/device_identity.h"

#include <QList>
#include <QMetaType>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace glimmercube {

/// One drive root that belongs to a device, with what identifies the volume there.
struct FoundDrive
{
    QString root;
    DeviceIdentity identity;

    bool operator==(const FoundDrive &other) const = default;
};

/// The roots of `drives`, in their order.
QStringList rootsOf(const QList<FoundDrive> &drives);

/// Answers which drive roots currently belong to devices, and what identifies each.
class DriveFinder
{
public:
    virtual ~DriveFinder() = default;

    /// The drive roots in discovery order, without duplicates. May throw Failure. Callable from
    /// several threads at once.
    virtual QStringList findDrives() const = 0;

    /// The drives of findDrives(), each with the identity of its volume as far as this finder can
    /// read it in the same lookup. The default reads none. May throw what findDrives() throws.
    virtual QList<FoundDrive> findIdentifiedDrives() const;

    /// The identity of whatever volume is mounted at `root` now, whether or not it is a device's;
    /// unknown when this finder cannot tell (the default). Blocks; never throws.
    virtual DeviceIdentity identityAt(const QString &root) const;

    /// Starts calling `onChange`, on the calling thread, whenever the system announces that the
    /// drives may have changed, so a watcher need not wait for its next poll; deleting the
    /// returned object stops it. Null (the default) when the finder hears of no such events.
    virtual std::unique_ptr<QObject> subscribeToChanges(std::function<void()> onChange) const;
};

/// The drives of several finders, in the order of the finders, without duplicates.
class CompositeDriveFinder final : public DriveFinder
{
public:
    explicit CompositeDriveFinder(std::vector<std::shared_ptr<const DriveFinder>> finders);
    QStringList findDrives() const override;
    QList<FoundDrive> findIdentifiedDrives() const override;
    /// The first identity a finder knows, in the order of the finders.
    DeviceIdentity identityAt(const QString &root) const override;
    std::unique_ptr<QObject> subscribeToChanges(std::function<void()> onChange) const override;

private:
    std::vector<std::shared_ptr<const DriveFinder>> m_finders;
};

/// The finder for this machine: the platform's volumes, then the directories listed in
/// GLIMMERCUBE_SIMULATED_DRIVES. The platform's volumes come from the PowerShell/wmic lookup on
/// Windows, from udisks2 on Linux (the labelled mounted volumes when no udisks2 answers) and
/// from the labelled mounted volumes elsewhere. GLIMMERCUBE_DRIVE_FINDER overrides the choice:
/// "windows", "udisks2", "mounts", or "none" for no platform volumes at all (tests use it to
/// stay clear of the host's volumes). Both variables are read at every lookup.
std::shared_ptr<const DriveFinder> platformDriveFinder();

/// The identity of whatever volume is mounted at `root` at this moment, as `finder` reads it
/// (identityAt): the udisks2 or mounted-volume identity on Linux, the volume serial number on
/// Windows, nothing for simulated drives. Blocks on the system (a bus call, a file-system query):
/// for worker threads, as write jobs call it just before they write. Never throws.
DeviceIdentity
readDeviceIdentity(const QString &root,
                   std::shared_ptr<const DriveFinder> finder = platformDriveFinder());

/// Whether `finder` lists `root` among the device roots at this moment (compared as clean paths);
/// true when the lookup fails, which does not tell that the device has gone. Blocks on the system:
/// for worker threads. Never throws.
bool readDriveListed(const QString &root,
                     std::shared_ptr<const DriveFinder> finder = platformDriveFinder());

/// Whether the platform's volumes come from udisks2 now (the Linux default), as
/// GLIMMERCUBE_DRIVE_FINDER leaves it. Never fails.
bool platformFinderUsesUdisks();

/// The list without repeated strings, each kept where it first appears.
QStringList withoutDuplicates(const QStringList &list);

} // namespace glimmercube

Q_DECLARE_METATYPE(glimmercube::FoundDrive)
