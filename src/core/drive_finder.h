#pragma once

#include <QStringList>

#include <memory>
#include <vector>

namespace glimmercube {

/// Answers which drive roots currently belong to devices.
class DriveFinder
{
public:
    virtual ~DriveFinder() = default;

    /// The drive roots in discovery order, without duplicates. May throw Failure. Callable from
    /// several threads at once.
    virtual QStringList findDrives() const = 0;
};

/// The drives of several finders, in the order of the finders, without duplicates.
class CompositeDriveFinder final : public DriveFinder
{
public:
    explicit CompositeDriveFinder(std::vector<std::shared_ptr<const DriveFinder>> finders);
    QStringList findDrives() const override;

private:
    std::vector<std::shared_ptr<const DriveFinder>> m_finders;
};

/// The finder for this machine: the platform's volumes (the PowerShell/wmic lookup on Windows or
/// when GLIMMERCUBE_DRIVE_FINDER is "windows", the labelled mounted volumes elsewhere), then the
/// directories listed in GLIMMERCUBE_SIMULATED_DRIVES. Both variables are read at every lookup.
std::shared_ptr<const DriveFinder> platformDriveFinder();

/// The list without repeated strings, each kept where it first appears.
QStringList withoutDuplicates(const QStringList &list);

} // namespace glimmercube
