#pragma once

#include "core/discovery/drive_finder.h"
#include "core/discovery/process_runner.h"

#include <memory>

namespace glimmercube {

/// Asks the Windows tools for the volumes labelled GLIMMERCUBE: PowerShell's volume listing, and
/// the wmic logical-disk table when PowerShell prints nothing.
class WindowsDriveFinder final : public DriveFinder
{
public:
    explicit WindowsDriveFinder(
        std::shared_ptr<const ProcessRunner> runner = std::make_shared<SystemProcessRunner>());

    /// Drive roots such as "E:", in the order the tools print them, without duplicates. A tool
    /// that fails ends the lookup with what was gathered so far; when PowerShell cannot start,
    /// wmic is not tried. Never throws.
    QStringList findDrives() const override;

    /// The drives of findDrives(), each with its volume serial number (volumeIdentity).
    QList<FoundDrive> findIdentifiedDrives() const override;
    DeviceIdentity identityAt(const QString &root) const override { return volumeIdentity(root); }

    /// The volume serial number of the drive root `root` ("E:"), read with GetVolumeInformationW
    /// on "E:\\" and written as a FAT volume serial ("1234-ABCD"); unknown for anything but a
    /// drive letter and colon, when Windows cannot read the volume, and in builds for other
    /// systems. Never throws.
    static DeviceIdentity volumeIdentity(const QString &root);

private:
    std::shared_ptr<const ProcessRunner> m_runner;
};

} // namespace glimmercube
