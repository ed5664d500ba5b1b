#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace glimmercube {

/// One block device with a file system, as the disk service reports it.
struct UdisksFilesystem
{
    QString objectPath; ///< the block device's object, which also carries the file system
    QString label; ///< the file system label (Block.IdLabel), possibly empty
    QStringList mountPoints;
    QString drivePath; ///< the drive the block device sits on; "/" when it has none
    bool canPowerOff = false; ///< whether that drive can be powered off
};

/// Talks to udisks2, the Linux disk service, on the system bus (DBUS_SYSTEM_BUS_ADDRESS when
/// set, read when the connection is made). Blocking calls, for worker threads; callable from
/// several threads at once. Every wait gives up once discovery is cancelled.
class UdisksClient
{
public:
    static constexpr int lookupTimeoutMs = 5000;
    /// Unmounting flushes what is still cached for the drive, which takes long on slow media.
    static constexpr int ejectTimeoutMs = 120000;

    /// Every file system udisks2 knows, sorted by object path; nothing (no value) when no udisks2
    /// answers on the bus (no bus, service absent, no reply in time). Never throws.
    static std::optional<QList<UdisksFilesystem>> filesystems();

    /// Unmounts the file system of this block object, then powers its drive off when it has one
    /// that can be. Throws Failure with udisks2's reason when either step is refused.
    static void unmountAndPowerOff(const UdisksFilesystem &filesystem);

    /// The name of the bus connection the client uses, for subscribing to the service's signals.
    static QString connectionName();
    /// Makes sure the connection is up (connecting again after the bus went away); false when no
    /// bus can be reached.
    static bool connect();
};

} // namespace glimmercube
