#pragma once

#include <QString>

#include <optional>

namespace glimmercube {

/// What the disk usage panel shows for a device: the bar's fill, its label and the sizes below.
struct DiskUsage
{
    bool capacityKnown = false;
    /// Share of the bar to fill, always within 0..1.
    double fraction = 0.0;
    qint64 usedBytes = 0;
    /// Capacity minus used; negative when the files exceed the capacity. Absent when unknown.
    std::optional<qint64> freeBytes;
    /// "50.0%", or "Capacity unknown".
    QString barLabel;
    QString usedText;
    /// Empty when the capacity is unknown.
    QString freeText;
    QString totalText;

    bool operator==(const DiskUsage &) const = default;
};

/// The panel's values for a directory summary. A missing used size counts as 0; a missing or
/// non-positive total means the capacity is unknown. Never throws.
DiskUsage diskUsageFor(std::optional<qint64> usedBytes, std::optional<qint64> totalBytes);

} // namespace glimmercube
