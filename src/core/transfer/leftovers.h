#pragma once

#include "core/files/json_file.h"

#include <QString>

#include <chrono>

namespace glimmercube {

/// What a sweep of leftover temporary files did. Paths are full paths on the device.
using LeftoverSweep = json::TemporarySweep;

/// Removes the temporary files that the guarded writer leaves when its process is killed or its
/// stick pulled (`json::isTemporaryFileName`, nothing else) from every folder of the device the
/// app writes into: the drive root and every folder below it but the systems' own (see
/// `isSystemFolder`), without following links. Spares those changed less than `minimumAge` ago,
/// which a live writer may still be writing. Needs no show card. Never fails: a folder that
/// cannot be listed and a file that cannot be removed are reported.
LeftoverSweep sweepLeftoverTemporaries(const QString &devicePath,
                                       std::chrono::seconds minimumAge = json::temporaryMinimumAge);

} // namespace glimmercube
