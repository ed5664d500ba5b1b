#pragma once

#include "core/discovery/drive_finder.h"
#include "core/discovery/udisks_client.h"

#include <memory>

namespace glimmercube {

/// The Linux volumes that belong to devices, as the disk service udisks2 reports them: every
/// mounted file system labelled GLIMMERCUBE (ignoring case), at its mount point, whatever the
/// folder is called. Its identity is the file system's UUID and its drive's serial number. When
/// no udisks2 answers, the fallback finder answers instead.
class UdisksDriveFinder final : public DriveFinder
{
public:
    explicit UdisksDriveFinder(std::shared_ptr<const DriveFinder> fallback);

    /// The devices' mount points in udisks2's object order, without duplicates; the fallback's
    /// answer when udisks2 does not answer. Throws only what the fallback throws.
    QStringList findDrives() const override;
    /// The drives of findDrives(), each with its file system's IdUUID and its drive's Serial.
    QList<FoundDrive> findIdentifiedDrives() const override;
    /// The identity of the file system udisks2 reports mounted at `root`, whatever its label;
    /// unknown when none is; the fallback's answer when udisks2 does not answer.
    DeviceIdentity identityAt(const QString &root) const override;

    /// Calls `onChange` when udisks2 announces a device added or removed, or a mount change.
    std::unique_ptr<QObject> subscribeToChanges(std::function<void()> onChange) const override;

    /// The device file systems among `filesystems`: labelled GLIMMERCUBE (ignoring case) and
    /// mounted, each at its first mount point, without repeated roots. Never fails.
    static QList<FoundDrive> deviceDrives(const QList<UdisksFilesystem> &filesystems);

    /// The identity udisks2 reports for this file system.
    static DeviceIdentity identityOf(const UdisksFilesystem &filesystem);

    /// Whether a file system with this label is a device's.
    static bool isDeviceLabel(const QString &label);

private:
    std::shared_ptr<const DriveFinder> m_fallback;
};

} // namespace glimmercube
