/*
 * Talks to udisks2 over one named bus connection and turns its object tree into a flat list of
 * file systems. Requests go through call(), which gets the connection from busConnection() and
 * reports a missing bus, a timeout or a cancellation as an error message, so its callers handle
 * one kind of result. filesystems() takes a snapshot, filesystemMountedAt() picks the entry for a
 * root, and unmount() and powerOff() act on the object paths stored in that entry.
 */
#include "core/discovery/udisks_client.h"

#include "core/support/background_task.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QVariantMap>

#include <algorithm>

namespace glimmercube {

namespace {

const QString service = QStringLiteral("org.freedesktop.UDisks2");
const QString managerPath = QStringLiteral("/org/freedesktop/UDisks2");
const QString blockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString filesystemInterface = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString driveInterface = QStringLiteral("org.freedesktop.UDisks2.Drive");

// Makes checking, dropping and reopening the named connection one step; without it a thread could
// disconnect the name just after another had reconnected it. Calls run outside the lock, so a long
// unmount does not hold up a lookup.
QMutex connectionMutex;

QDBusConnection busConnection()
{
    const QMutexLocker lock(&connectionMutex);
    const QString name = UdisksClient::connectionName();
    QDBusConnection existing(name);
    if (existing.isConnected())
        return existing;
    // A connection whose bus went away stays disconnected for good; a new one is needed.
    QDBusConnection::disconnectFromBus(name);
    // The variable is read here, at every new connection: the D-Bus library reads it once per
    // process, when any bus is first used.
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    if (!address.isEmpty())
        return QDBusConnection::connectToBus(address, name);
    return QDBusConnection::connectToBus(QDBusConnection::SystemBus, name);
}

/// The reply, or an error message when no reply came (no bus, timeout, cancelled).
QDBusMessage call(const QDBusMessage &message, int timeoutMs)
{
    QDBusConnection bus = busConnection();
    if (!bus.isConnected())
        return message.createErrorReply(QDBusError::Disconnected,
                                        QStringLiteral("No system bus: ")
                                            + bus.lastError().message());
    // D-Bus enforces the timeout; waiting here only adds the way out when the program ends.
    const QDBusPendingCall pending = bus.asyncCall(message, timeoutMs);
    // Giving up ends only the waiting: a request already sent is not recalled, so udisks2 may
    // still carry out an unmount.
    if (!waitUnlessCancelled([&pending] { return pending.isFinished(); }, -1))
        return message.createErrorReply(QDBusError::Failed,
                                        QStringLiteral("The application is ending"));
    return pending.reply();
}

/// Nothing for a reply; the error of an error message.
std::optional<UdisksError> errorOf(const QDBusMessage &reply)
{
    if (reply.type() == QDBusMessage::ReplyMessage)
        return std::nullopt;
    // A blank message is replaced by the error's name, so the text shown or logged still says
    // something.
    const QString message = reply.errorMessage().trimmed();
    return UdisksError{reply.errorName(), message.isEmpty() ? reply.errorName() : message};
}

/// A method of one udisks2 object taking only its options, called with none.
std::optional<UdisksError> callWithoutOptions(const QString &path, const QString &interface,
                                              const QString &method, int timeoutMs)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    // The empty map must be sent all the same: the methods expect an options argument, and a call
    // without it would not match their signature.
    message << QVariantMap{};
    return errorOf(call(message, timeoutMs));
}

/// A path from an "ay" that udisks2 ends with a NUL.
QString pathFromBytes(QByteArray bytes)
{
    // The terminator has to go before decoding, or it would stay in the string and the path would
    // not compare equal to "/media/A".
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    return QFile::decodeName(bytes);
}

QStringList mountPointsOf(const QVariant &value)
{
    QByteArrayList raw;
    // Qt hands over an array nested in a variant undecoded, as a QDBusArgument, so its signature
    // is checked before extraction. A missing property or another type gives no mount points,
    // which reads as not mounted.
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const auto argument = value.value<QDBusArgument>();
        if (argument.currentSignature() != QLatin1String("aay"))
            return {};
        argument >> raw;
    } else if (value.metaType() == QMetaType::fromType<QByteArrayList>()) {
        raw = value.value<QByteArrayList>();
    }
    QStringList points;
    for (const QByteArray &bytes : std::as_const(raw)) {
        const QString point = pathFromBytes(bytes);
        if (!point.isEmpty())
            points.append(point);
    }
    return points;
}

QString objectPathOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    // Stands for no drive: filesystems() finds no drive interface under this path, so canPowerOff
    // becomes false and the serial empty.
    return QStringLiteral("/");
}

} // namespace

std::optional<UdisksFilesystem> filesystemMountedAt(const QList<UdisksFilesystem> &filesystems,
                                                    const QString &root)
{
    const auto comparable = [](const QString &path) {
        return QDir::cleanPath(QDir::fromNativeSeparators(path));
    };
    // The cleaned paths must be equal, so a trailing slash does not matter, but with a mount at
    // /media/A the root /media/A/photos finds nothing.
    const QString wanted = comparable(root);
    for (const UdisksFilesystem &filesystem : filesystems) {
        for (const QString &mountPoint : filesystem.mountPoints) {
            if (comparable(mountPoint) == wanted)
                return filesystem;
        }
    }
    return std::nullopt;
}

QString UdisksClient::connectionName()
{
    return QStringLiteral("glimmercube-udisks");
}

bool UdisksClient::connect()
{
    return busConnection().isConnected();
}

// No value means that udisks2 gave no usable answer; an empty list means that it answered and
// reported no file systems.
std::optional<QList<UdisksFilesystem>> UdisksClient::filesystems()
{
    const QDBusMessage reply =
        call(QDBusMessage::createMethodCall(service, managerPath,
                                            QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                            QStringLiteral("GetManagedObjects")),
             lookupTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return std::nullopt;
    const QVariant first = reply.arguments().constFirst();
    if (first.metaType() != QMetaType::fromType<QDBusArgument>())
        return std::nullopt;
    const auto argument = first.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a{oa{sa{sv}}}"))
        return std::nullopt;

    // All objects are collected before one is examined, because a block device names its drive by
    // path and the drive may come later in the reply.
    QMap<QString, QMap<QString, QVariantMap>> objects;
    argument.beginMap();
    while (!argument.atEnd()) {
        QDBusObjectPath path;
        QMap<QString, QVariantMap> interfaces;
        argument.beginMapEntry();
        argument >> path >> interfaces;
        argument.endMapEntry();
        objects.insert(path.path(), interfaces);
    }
    argument.endMap();

    QList<UdisksFilesystem> found;
    for (auto object = objects.cbegin(); object != objects.cend(); ++object) {
        const QMap<QString, QVariantMap> &interfaces = object.value();
        // A block device without a file system lacks the second interface and is left out.
        // Unmounted file systems stay in the list, with no mount points.
        if (!interfaces.contains(blockInterface) || !interfaces.contains(filesystemInterface))
            continue;
        const QVariantMap block = interfaces.value(blockInterface);
        UdisksFilesystem filesystem;
        filesystem.objectPath = object.key();
        filesystem.label = block.value(QStringLiteral("IdLabel")).toString();
        filesystem.uuid = block.value(QStringLiteral("IdUUID")).toString();
        filesystem.mountPoints = mountPointsOf(
            interfaces.value(filesystemInterface).value(QStringLiteral("MountPoints")));
        filesystem.drivePath = objectPathOf(block.value(QStringLiteral("Drive")));
        const QVariantMap drive = objects.value(filesystem.drivePath).value(driveInterface);
        filesystem.canPowerOff = drive.value(QStringLiteral("CanPowerOff"), false).toBool();
        filesystem.driveSerial = drive.value(QStringLiteral("Serial")).toString();
        found.append(filesystem);
    }
    // QMap already orders by object path.
    return found;
}

// An empty return means that udisks2 confirmed the unmount. An error can also be a timeout, which
// does not tell whether the volume is still mounted.
std::optional<UdisksError> UdisksClient::unmount(const UdisksFilesystem &filesystem)
{
    return callWithoutOptions(filesystem.objectPath, filesystemInterface, QStringLiteral("Unmount"),
                              unmountTimeoutMs);
}

// Addresses the whole drive rather than the file system, so it belongs after the unmount, and only
// where canPowerOff is true.
std::optional<UdisksError> UdisksClient::powerOff(const UdisksFilesystem &filesystem)
{
    return callWithoutOptions(filesystem.drivePath, driveInterface, QStringLiteral("PowerOff"),
                              powerOffTimeoutMs);
}

} // namespace glimmercube
