#pragma once

#include "core/discovery/drive_finder.h"

namespace glimmercube {

/// Directories that stand in for devices in demos and tests: the entries of
/// GLIMMERCUBE_SIMULATED_DRIVES (separated like PATH) that are existing directories.
class SimulatedDriveFinder final : public DriveFinder
{
public:
    /// The listed directories as written in the variable, in its order, without duplicates; read
    /// afresh at every call. Never throws.
    QStringList findDrives() const override;
};

} // namespace glimmercube
