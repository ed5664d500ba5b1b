#pragma once

#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace glimmercube {

/// What tells one device's volume from another's beyond the path it is mounted at. Either part
/// may be unknown (empty): no identity at all is read for simulated drives, for a volume no
/// backend can see, and where the system does not say.
struct DeviceIdentity
{
    /// The file system's own identifier: the FAT volume serial, written "1234-ABCD" (udisks2's
    /// IdUUID, the name under /dev/disk/by-uuid, the Windows volume serial number).
    QString volumeId;
    /// The serial number of the drive holding the volume, where the system reports one (udisks2's
    /// Drive.Serial; often empty on cheap devices).
    QString driveSerial;

    bool isKnown() const { return !volumeId.isEmpty() || !driveSerial.isEmpty(); }

    bool operator==(const DeviceIdentity &other) const = default;

    /// {"volumeId": ..., "driveSerial": ...}, the form the screens pass around.
    QVariantMap toVariantMap() const;
    /// The identity in a map made by toVariantMap(); missing members are unknown. Never fails.
    static DeviceIdentity fromVariantMap(const QVariantMap &map);

    /// "volume 1234-ABCD, drive serial 0123", "volume 1234-ABCD", or "unknown", for the log.
    QString toString() const;
};

/// What two identities say about whether they belong to one device.
enum class IdentityMatch {
    Same, ///< the volume identifiers and the drive serials are both known and both equal
    Different, ///< a volume identifier or a drive serial known on both sides differs
    CannotTell, ///< nothing known on both sides differs, but not enough is known to be sure
};

/// Compares the identity a screen opened with against the one read now. Volume identifiers and
/// drive serials compare ignoring case. Equal volume identifiers alone are only CannotTell: a FAT
/// serial is copied with the image, so cubes imaged at the factory may share one; only a drive
/// serial that also matches makes them the same. An identity unknown on either side is
/// CannotTell. Never fails.
IdentityMatch compareIdentities(const DeviceIdentity &opened, const DeviceIdentity &now);

/// What a device's root holds now, against the device that a screen opened there.
enum class DeviceAtRoot {
    Opened, ///< the device opened, or one that nothing known tells from it
    Away, ///< no device: the root is no folder, or an identity read at opening reads none now
    Other, ///< a device whose identity differs
};

/// Where the device opened at `root` with identity `opened` (unknown where none could be read)
/// stands now that the identity at the root reads `now` (unknown where nothing mounted there has
/// one) and the device list lists the root or not (`listed`; only asked where no identity was read
/// at opening). Looks whether `root` is a folder; never fails.
DeviceAtRoot deviceAtRoot(const QString &root, const DeviceIdentity &opened,
                          const DeviceIdentity &now, bool listed);

} // namespace glimmercube

Q_DECLARE_METATYPE(glimmercube::DeviceIdentity)
Q_DECLARE_METATYPE(glimmercube::IdentityMatch)
