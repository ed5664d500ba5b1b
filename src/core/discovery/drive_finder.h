#pragma once

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace glimmercube {

/// Answers which drive roots currently belong to devices.
class DriveFinder
{
public:
    virtual ~DriveFinder() = default;

    /// The drive roots in discovery order, without duplicates. May throw Failure. Callable from
    /// several threads at once.
    virtual QStringList findDrives() const = 0;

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

/// Whether the platform's volumes come from udisks2 now (the Linux default), as
/// GLIMMERCUBE_DRIVE_FINDER leaves it. Never fails.
bool platformFinderUsesUdisks();

/// The list without repeated strings, each kept where it first appears.
QStringList withoutDuplicates(const QStringList &list);

} // namespace glimmercube
