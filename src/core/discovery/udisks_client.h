#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <limits>
#include <optional>

namespace glimmercube {

/// One block device with a file system, as the disk service reports it.
struct UdisksFilesystem
{
    QString objectPath; ///< the block device's object, which also carries the file system
    QString label; ///< the file system label (Block.IdLabel), possibly empty
    QString uuid; ///< the file system's UUID (Block.IdUUID), possibly empty
    QStringList mountPoints;
    QString drivePath; ///< the drive the block device sits on; "/" when it has none
    bool canPowerOff = false; ///< whether that drive can be powered off
    QString driveSerial; ///< that drive's serial number (Drive.Serial), possibly empty
};

/// A call udisks2 refused or never answered.
struct UdisksError
{
    QString name; ///< the D-Bus error name, such as org.freedesktop.UDisks2.Error.DeviceBusy
    QString message; ///< udisks2's own words; the error name when it gave none

    /// The name udisks2 gives a refusal because the file system is in use.
    static constexpr const char *deviceBusy = "org.freedesktop.UDisks2.Error.DeviceBusy";
};

/// The file system among `filesystems` with `root` among its mount points (compared as clean
/// paths, so a trailing or doubled separator does not count); nothing when none has.
std::optional<UdisksFilesystem> filesystemMountedAt(const QList<UdisksFilesystem> &filesystems,
                                                    const QString &root);

/// Talks to udisks2, the Linux disk service, on the system bus (DBUS_SYSTEM_BUS_ADDRESS when
/// set, read when the connection is made). Blocking calls, for worker threads; callable from
/// several threads at once. Every wait gives up once discovery is cancelled.
class UdisksClient
{
public:
    static constexpr int lookupTimeoutMs = 5000;
    /// An unmount is waited for until udisks2 answers (D-Bus's "no timeout"): it flushes what is
    /// still cached for the drive, which takes long on slow media, and may wait for a password.
    /// A call given up on by a timeout would leave udisks2 unmounting all the same, with nobody
    /// to hear how it ended; callers bound their own wait instead (ejectAnswerBoundMs).
    static constexpr int unmountTimeoutMs = std::numeric_limits<int>::max();
    /// A power-off comes once the volume is unmounted and safe to pull; it is not waited for
    /// longer than this.
    static constexpr int powerOffTimeoutMs = 15000;

    /// Every file system udisks2 knows, sorted by object path; nothing (no value) when no udisks2
    /// answers on the bus (no bus, service absent, no reply in time). Never throws.
    static std::optional<QList<UdisksFilesystem>> filesystems();

    /// Unmounts the file system of this block object (which flushes its cached writes), waiting
    /// for udisks2's answer however long it takes. Nothing when it is done; the error when
    /// udisks2 refused, the bus went away or discovery was cancelled.
    static std::optional<UdisksError> unmount(const UdisksFilesystem &filesystem);
    /// Powers off the drive the file system sits on (which the caller has checked it has, and
    /// can be). Nothing when it is done; the error when udisks2 refused or did not answer within
    /// powerOffTimeoutMs.
    static std::optional<UdisksError> powerOff(const UdisksFilesystem &filesystem);

    /// The name of the bus connection the client uses, for subscribing to the service's signals.
    static QString connectionName();
    /// Makes sure the connection is up (connecting again after the bus went away); false when no
    /// bus can be reached.
    static bool connect();
};

} // namespace glimmercube
