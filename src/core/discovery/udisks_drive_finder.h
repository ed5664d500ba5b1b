#pragma once

#include "core/discovery/drive_finder.h"
#include "core/discovery/udisks_client.h"

#include <memory>

namespace glimmercube {

/// The Linux volumes that belong to devices, as the disk service udisks2 reports them: every
/// mounted file system labelled GLIMMERCUBE (ignoring case), at its mount point, whatever the
/// folder is called. When no udisks2 answers, the fallback finder answers instead.
class UdisksDriveFinder final : public DriveFinder
{
public:
    explicit UdisksDriveFinder(std::shared_ptr<const DriveFinder> fallback);

    /// The devices' mount points in udisks2's object order, without duplicates; the fallback's
    /// answer when udisks2 does not answer. Throws only what the fallback throws.
    QStringList findDrives() const override;

    /// Calls `onChange` when udisks2 announces a device added or removed, or a mount change.
    std::unique_ptr<QObject> subscribeToChanges(std::function<void()> onChange) const override;

    /// The mount points of the device file systems among `filesystems`: labelled GLIMMERCUBE
    /// (ignoring case) and mounted; the first mount point of each. Never fails.
    static QStringList deviceMountPoints(const QList<UdisksFilesystem> &filesystems);

    /// Whether a file system with this label is a device's.
    static bool isDeviceLabel(const QString &label);

private:
    std::shared_ptr<const DriveFinder> m_fallback;
};

} // namespace glimmercube
