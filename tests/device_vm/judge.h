#pragma once

// What a stick pulled during or after one of the app's writes must hold, judged from its image.

#include "write_paths.h"

#include <QString>
#include <QStringList>

namespace glimmercube::testing {

/// What a pulled stick held.
struct PulledStick
{
    /// Everything wrong with it; empty when it passes.
    QStringList faults;
    QStringList temporaries; ///< the guarded writer's own, left by the pull
    /// Clusters no entry names, which a pull during a write may leave (see judgePulledStick).
    int lostClusters = 0;
    int changed = 0; ///< files of the write that held their new version
    int unchanged = 0; ///< and those that still held their old one
};

/// Judges the image of a stick pulled while `path` wrote to it (`succeeded` false: every file is
/// its old or its new version, whole, none missing, and one written later is new only when
/// those written before it are; the only extra files are the guarded writer's temporaries) or
/// after the write had succeeded (`succeeded` true: every file is its new version, with the
/// times the write set, and no temporary is left). fsck.vfat may find nothing but the dirty
/// bit that every pull leaves, and, during a write, clusters that no entry names: FAT keeps a
/// file's entry and its clusters' allocation in separate sectors, so some moment of every write
/// falls between the two, and the writer makes the allocation last first, so that such a pull
/// leaves space unused rather than an entry that names free clusters.
PulledStick judgePulledStick(const FatImage &image, const WritePath &path, const Expected &expected,
                             bool succeeded);

} // namespace glimmercube::testing
