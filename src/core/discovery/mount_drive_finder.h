#pragma once

#include "core/discovery/drive_finder.h"

namespace glimmercube {

/// The mounted volumes of Linux and macOS that belong to devices. A volume's identity is its
/// file-system UUID, found by resolving the volume's device through the by-uuid directory the
/// system keeps (/dev/disk/by-uuid on Linux); macOS keeps none, so there it is unknown.
class MountDriveFinder final : public DriveFinder
{
public:
    static constexpr const char *systemByUuidDirectory = "/dev/disk/by-uuid";

    /// `byUuidDirectory` holds one link per file system, named by its UUID and pointing at its
    /// device; tests hand in a directory of their own.
    explicit MountDriveFinder(QString byUuidDirectory = QString::fromLatin1(systemByUuidDirectory));

    /// The mount points of the ready volumes labelled GLIMMERCUBE (ignoring case), or, for a
    /// volume whose label is unknown, whose mount directory is so named; in the order the system
    /// lists its mounts. Never throws.
    QStringList findDrives() const override;
    /// The volumes of findDrives(), each with its UUID where the by-uuid directory names one.
    QList<FoundDrive> findIdentifiedDrives() const override;
    /// The UUID of the volume whose mount point is `root` (a folder inside a volume is no
    /// volume's root: unknown).
    DeviceIdentity identityAt(const QString &root) const override;

    /// Whether a volume with this label (empty when unknown) mounted at `mountPoint` is a device.
    static bool isDeviceVolume(const QString &label, const QString &mountPoint);

    /// The name of the entry of `byUuidDirectory` that leads to the same file as `device` (both
    /// resolved through their links); empty when none does or `device` is no path (such as
    /// "tmpfs"). Never fails.
    static QString uuidOfDevice(const QString &device, const QString &byUuidDirectory);

private:
    QString m_byUuidDirectory;
};

} // namespace glimmercube
