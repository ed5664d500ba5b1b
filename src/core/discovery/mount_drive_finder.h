#pragma once

#include "core/discovery/drive_finder.h"

namespace glimmercube {

/// The mounted volumes of Linux and macOS that belong to devices.
class MountDriveFinder final : public DriveFinder
{
public:
    /// The mount points of the ready volumes labelled GLIMMERCUBE (ignoring case), or, for a
    /// volume whose label is unknown, whose mount directory is so named; in the order the system
    /// lists its mounts. Never throws.
    QStringList findDrives() const override;

    /// Whether a volume with this label (empty when unknown) mounted at `mountPoint` is a device.
    static bool isDeviceVolume(const QString &label, const QString &mountPoint);
};

} // namespace glimmercube
