/*
 * Turns raw byte counts into the numbers and texts of the disk usage panel, stopping early when
 * there is no usable capacity to divide by.
 */
#include "core/content/disk_usage.h"

#include "core/support/format_utils.h"

#include <algorithm>

namespace glimmercube {

DiskUsage diskUsageFor(std::optional<qint64> usedBytes, std::optional<qint64> totalBytes)
{
    DiskUsage usage;
    usage.usedBytes = usedBytes.value_or(0);
    usage.capacityKnown = totalBytes.has_value() && *totalBytes > 0;
    usage.usedText = QStringLiteral("Used: ") + FormatUtils::formatBytes(usage.usedBytes);
    if (!usage.capacityKnown) {
        usage.barLabel = QStringLiteral("Capacity unknown");
        return usage;
    }
    const double ratio = static_cast<double>(usage.usedBytes) / static_cast<double>(*totalBytes);
    // Only the bar is clamped. With 1200 bytes used of 1000, the fraction is 1.0 and the label
    // "100.0%", while `freeBytes` keeps the real -200.
    usage.fraction = std::clamp(ratio, 0.0, 1.0);
    usage.freeBytes = *totalBytes - usage.usedBytes;
    usage.barLabel = QString::number(usage.fraction * 100.0, 'f', 1) + QLatin1Char('%');
    usage.freeText = QStringLiteral("Free: ") + FormatUtils::formatBytes(*usage.freeBytes);
    usage.totalText = QStringLiteral("Total: ") + FormatUtils::formatBytes(*totalBytes);
    return usage;
}

} // namespace glimmercube
