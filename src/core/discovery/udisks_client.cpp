#include "core/discovery/udisks_client.h"

#include "core/support/background_task.h"
#include "core/support/failure.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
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
    if (!waitUnlessCancelled([&pending] { return pending.isFinished(); }, -1))
        return message.createErrorReply(QDBusError::Failed,
                                        QStringLiteral("The application is ending"));
    return pending.reply();
}

QString reasonOf(const QDBusMessage &reply)
{
    const QString message = reply.errorMessage().trimmed();
    return message.isEmpty() ? reply.errorName() : message;
}

/// A path from an "ay" that udisks2 ends with a NUL.
QString pathFromBytes(QByteArray bytes)
{
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    return QFile::decodeName(bytes);
}

QStringList mountPointsOf(const QVariant &value)
{
    QByteArrayList raw;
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
    return QStringLiteral("/");
}

} // namespace

QString UdisksClient::connectionName()
{
    return QStringLiteral("glimmercube-udisks");
}

bool UdisksClient::connect()
{
    return busConnection().isConnected();
}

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
        if (!interfaces.contains(blockInterface) || !interfaces.contains(filesystemInterface))
            continue;
        const QVariantMap block = interfaces.value(blockInterface);
        UdisksFilesystem filesystem;
        filesystem.objectPath = object.key();
        filesystem.label = block.value(QStringLiteral("IdLabel")).toString();
        filesystem.mountPoints = mountPointsOf(
            interfaces.value(filesystemInterface).value(QStringLiteral("MountPoints")));
        filesystem.drivePath = objectPathOf(block.value(QStringLiteral("Drive")));
        const QVariantMap drive = objects.value(filesystem.drivePath).value(driveInterface);
        filesystem.canPowerOff = drive.value(QStringLiteral("CanPowerOff"), false).toBool();
        found.append(filesystem);
    }
    // QMap already orders by object path.
    return found;
}

void UdisksClient::unmountAndPowerOff(const UdisksFilesystem &filesystem)
{
    QDBusMessage unmount = QDBusMessage::createMethodCall(
        service, filesystem.objectPath, filesystemInterface, QStringLiteral("Unmount"));
    unmount << QVariantMap{};
    const QDBusMessage unmounted = call(unmount, ejectTimeoutMs);
    if (unmounted.type() != QDBusMessage::ReplyMessage)
        throw Failure::fromSystem(reasonOf(unmounted));

    if (filesystem.drivePath == QLatin1String("/") || !filesystem.canPowerOff)
        return;
    QDBusMessage powerOff = QDBusMessage::createMethodCall(
        service, filesystem.drivePath, driveInterface, QStringLiteral("PowerOff"));
    powerOff << QVariantMap{};
    const QDBusMessage poweredOff = call(powerOff, ejectTimeoutMs);
    if (poweredOff.type() != QDBusMessage::ReplyMessage)
        throw Failure::fromSystem(reasonOf(poweredOff));
}

} // namespace glimmercube
