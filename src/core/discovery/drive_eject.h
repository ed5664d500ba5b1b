#pragma once

#include <QString>

#include <memory>

namespace glimmercube {

/// Makes a device safe to pull: its cached writes flushed, its volume unmounted and, where the
/// system can, its drive powered off. Blocking calls, for worker threads; callable from several
/// threads at once.
class DriveEjector
{
public:
    virtual ~DriveEjector() = default;

    /// Whether this drive root is a volume this ejector can eject. Never throws.
    virtual bool canEject(const QString &root) const = 0;
    /// Ejects the volume at `root`. Throws Failure with the system's reason when the volume is
    /// busy, the request is refused or the volume is gone; nothing is changed then.
    virtual void eject(const QString &root) const = 0;
};

/// Ejects through udisks2 (Linux): unmounts the device's file system, then powers its drive off.
class UdisksDriveEjector final : public DriveEjector
{
public:
    /// True for the mount point of a file system labelled GLIMMERCUBE that udisks2 reports.
    bool canEject(const QString &root) const override;
    void eject(const QString &root) const override;
};

/// Ejects with `diskutil eject` (macOS), looked up on PATH.
class DiskutilDriveEjector final : public DriveEjector
{
public:
    /// True for a mount point under /Volumes.
    bool canEject(const QString &root) const override;
    /// Fails with what diskutil printed when it exits with an error.
    void eject(const QString &root) const override;
};

/// Ejects through the Windows configuration manager (CM_Request_Device_EjectW on the device of
/// the volume). Only a Windows build can eject; elsewhere it ejects nothing.
class WindowsDriveEjector final : public DriveEjector
{
public:
    /// True for a drive root such as "E:" in a Windows build; false elsewhere.
    bool canEject(const QString &root) const override;
    void eject(const QString &root) const override;
};

/// The ejector for this machine, following the drive finder's choice: udisks2 on Linux (none
/// when GLIMMERCUBE_DRIVE_FINDER picks another backend), the configuration manager on Windows,
/// diskutil on macOS. Its canEject() is false for every root where no ejector applies.
std::shared_ptr<const DriveEjector> platformDriveEjector();

} // namespace glimmercube
