// A stand-in for udisks2 on a private bus: the real service's object model (an object manager
// at /org/freedesktop/UDisks2 with block devices and drives below it, their Block, Filesystem and
// Drive interfaces, the InterfacesAdded/InterfacesRemoved and PropertiesChanged signals, and the
// Filesystem.Unmount and Drive.PowerOff methods), driven by the tests through a control object
// at /StandIn: file systems come, go and are swapped for others at run time; Unmount and PowerOff
// succeed, fail with a given error, answer late or not until the test says.
// Usage: udisks_standin BUS_ADDRESS
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMap>
#include <QTextStream>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using InterfaceProperties = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, InterfaceProperties>;

const QString root = u"/org/freedesktop/UDisks2"_s;
const QString blockInterface = u"org.freedesktop.UDisks2.Block"_s;
const QString filesystemInterface = u"org.freedesktop.UDisks2.Filesystem"_s;
const QString driveInterface = u"org.freedesktop.UDisks2.Drive"_s;
const QString managerInterface = u"org.freedesktop.DBus.ObjectManager"_s;
const QString propertiesInterface = u"org.freedesktop.DBus.Properties"_s;
const QString controlInterface = u"app.glimmercube.UdisksStandIn"_s;

// The name is not a field because it is the key in m_filesystems, and the serial is kept per drive
// in m_driveSerials. Callers fill this by position in braces, so reordering the fields would
// silently swap strings such as drive and uuid.
struct Filesystem
{
    QString label;
    QStringList mountPoints;
    QString drive; // empty: not on a drive
    QString uuid;
};

struct Failure
{
    QString name;
    QString message;
};

// The name goes into the path unchanged: "sdb1" becomes
// /org/freedesktop/UDisks2/block_devices/sdb1. It must therefore hold only characters that D-Bus
// allows in a path element: ASCII letters, digits and underscores.
QString blockPath(const QString &name)
{
    return root + u"/block_devices/"_s + name;
}
QString drivePath(const QString &name)
{
    return root + u"/drives/"_s + name;
}

// Paths travel as byte arrays, not strings. An empty list stays an empty array, which is how a
// file system that is not mounted is reported.
QByteArrayList mountPointBytes(const QStringList &points)
{
    QByteArrayList bytes;
    for (const QString &point : points)
        bytes.append(point.toUtf8() + '\0'); // udisks2 ends each path with a NUL
    return bytes;
}

// Serves the modelled service and the control object from one instance. Objects exist only as
// entries in m_filesystems: paths are matched and properties built from the map on each call, so a
// change shows in the next lookup without further bookkeeping. Messages and timers run in the one
// event loop of main(), so each handler finishes before the next starts and no locking is needed.
class StandIn final : public QDBusVirtualObject
{
public:
    explicit StandIn(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
    }

    QString introspect(const QString &) const override { return {}; }

    // Returning true means that the call is taken care of, not that it has been answered: a
    // delayed or held call gets its reply later from a stored closure. Every method call ends in
    // true, with an UnknownMethod error if nothing matches, so no caller is left to run into its
    // timeout by a mistyped path.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        const QString interface = message.interface();
        const QString member = message.member();
        const QList<QVariant> args = message.arguments();

        if (message.path() == u"/StandIn"_s && interface == controlInterface)
            return control(message, member, args);
        if (message.path() == root && interface == managerInterface
            && member == u"GetManagedObjects"_s) {
            // At once, and left out of the calls, unless a test holds or delays the lookups.
            const auto respond = [this, message] {
                // The object list is built when the closure runs, so a delayed lookup reports the
                // state at the time of the answer, not at the time of the call.
                reply(message, message.createReply(QVariant::fromValue(managedObjects())));
            };
            if (m_delays.value(member, 0) == 0)
                respond();
            else
                answer(message, member, respond);
            return true;
        }
        // The loop must return straight after a match. Both handlers may change m_filesystems
        // before they come back, which would leave the iterator unusable.
        for (auto it = m_filesystems.cbegin(); it != m_filesystems.cend(); ++it) {
            if (message.path() == blockPath(it.key()) && interface == filesystemInterface
                && member == u"Unmount"_s) {
                unmount(message, it.key());
                return true;
            }
            // A drive has no entry of its own; it can be reached as long as some file system names
            // it. With several on one drive the first match is enough, since powerOff() removes
            // them all.
            if (!it->drive.isEmpty() && message.path() == drivePath(it->drive)
                && interface == driveInterface && member == u"PowerOff"_s) {
                powerOff(message, it->drive);
                return true;
            }
        }
        reply(message,
              message.createErrorReply(
                  u"org.freedesktop.DBus.Error.UnknownMethod"_s,
                  u"No method %1.%2 on %3"_s.arg(interface, member, message.path())));
        return true;
    }

private:
    // The answer already carries its destination and the serial of the call, both set by
    // createReply() or createErrorReply(), so the call itself is not needed here.
    void reply(const QDBusMessage &, const QDBusMessage &answer) { m_bus.send(answer); }

    // On a const map, operator[] returns a default value for a missing key and inserts nothing. A
    // file system without a drive reports the path "/", because a D-Bus object path cannot be
    // empty.
    InterfaceProperties interfacesOf(const QString &name) const
    {
        const Filesystem &filesystem = m_filesystems[name];
        InterfaceProperties interfaces;
        interfaces.insert(
            blockInterface,
            QVariantMap{
                {u"IdLabel"_s, filesystem.label},
                {u"IdUUID"_s, filesystem.uuid},
                {u"IdUsage"_s, u"filesystem"_s},
                {u"IdType"_s, u"vfat"_s},
                {u"Device"_s, QVariant::fromValue(QByteArray("/dev/" + name.toUtf8() + '\0'))},
                {u"Drive"_s,
                 QVariant::fromValue(QDBusObjectPath(
                     filesystem.drive.isEmpty() ? u"/"_s : drivePath(filesystem.drive)))}});
        interfaces.insert(
            filesystemInterface,
            QVariantMap{
                {u"MountPoints"_s, QVariant::fromValue(mountPointBytes(filesystem.mountPoints))}});
        return interfaces;
    }

    // The serial is read from m_driveSerials, so it has to be stored there before the drive is
    // announced.
    InterfaceProperties driveInterfaces(const QString &drive) const
    {
        return {{driveInterface,
                 QVariantMap{{u"Id"_s, drive},
                             {u"Serial"_s, m_driveSerials.value(drive)},
                             {u"Ejectable"_s, true},
                             {u"Removable"_s, true},
                             {u"CanPowerOff"_s, true},
                             {u"ConnectionBus"_s, u"usb"_s}}}};
    }

    // Drives are inserted once per file system on them, but under the same key, so each appears
    // once: sdb1 and sdb2 on one drive give three objects.
    ManagedObjects managedObjects() const
    {
        ManagedObjects objects;
        for (auto it = m_filesystems.cbegin(); it != m_filesystems.cend(); ++it) {
            objects.insert(QDBusObjectPath(blockPath(it.key())), interfacesOf(it.key()));
            if (!it->drive.isEmpty())
                objects.insert(QDBusObjectPath(drivePath(it->drive)), driveInterfaces(it->drive));
        }
        return objects;
    }

    // Decides when a drive appears and disappears. The answer depends on whether the file system
    // in question is in the map at that moment, so callers must ask before inserting it or after
    // taking it out.
    bool driveInUse(const QString &drive) const
    {
        for (const Filesystem &filesystem : m_filesystems) {
            if (filesystem.drive == drive)
                return true;
        }
        return false;
    }

    void interfacesAdded(const QString &path, const InterfaceProperties &interfaces)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(root, managerInterface, u"InterfacesAdded"_s);
        signal << QVariant::fromValue(QDBusObjectPath(path)) << QVariant::fromValue(interfaces);
        m_bus.send(signal);
    }

    void interfacesRemoved(const QString &path, const QStringList &interfaces)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(root, managerInterface, u"InterfacesRemoved"_s);
        signal << QVariant::fromValue(QDBusObjectPath(path)) << interfaces;
        m_bus.send(signal);
    }

    // The map is updated before the signal goes out, so a client that reacts with a lookup finds
    // the new mount points. The signal carries the new value itself, hence the empty list of
    // invalidated properties.
    void setMountPoints(const QString &name, const QStringList &points)
    {
        m_filesystems[name].mountPoints = points;
        QDBusMessage signal = QDBusMessage::createSignal(blockPath(name), propertiesInterface,
                                                         u"PropertiesChanged"_s);
        signal << filesystemInterface
               << QVariantMap{{u"MountPoints"_s, QVariant::fromValue(mountPointBytes(points))}}
               << QStringList{};
        m_bus.send(signal);
    }

    void addFilesystem(const QString &name, const Filesystem &filesystem, const QString &serial)
    {
        // This has to come before the insert below: afterwards the drive would always count as in
        // use and would never be announced. The drive is announced first so that the block
        // device's Drive property refers to a known object. If the drive is already there, its
        // serial stays and the one passed in is ignored.
        if (!filesystem.drive.isEmpty() && !driveInUse(filesystem.drive)) {
            m_driveSerials.insert(filesystem.drive, serial);
            interfacesAdded(drivePath(filesystem.drive), driveInterfaces(filesystem.drive));
        }
        m_filesystems.insert(name, filesystem);
        interfacesAdded(blockPath(name), interfacesOf(name));
    }

    void removeFilesystem(const QString &name)
    {
        // Taking the entry out first makes driveInUse() count only the others. With sdb1 and sdb2
        // on one drive, removing sdb1 announces just the block device; removing sdb2 then
        // announces the drive's departure too.
        const QString drive = m_filesystems.take(name).drive;
        interfacesRemoved(blockPath(name), {blockInterface, filesystemInterface});
        if (!drive.isEmpty() && !driveInUse(drive)) {
            m_driveSerials.remove(drive);
            interfacesRemoved(drivePath(drive), {driveInterface});
        }
    }

    /// Answers a call of `method` as its delay says: at once, after that many milliseconds, or
    /// (a negative delay) when the test releases the held calls. The failure set for the method
    /// when the call arrives is the answer; otherwise `succeed` runs, when the answer is due.
    void answer(const QDBusMessage &message, const QString &method, std::function<void()> succeed)
    {
        // Recorded on arrival, before failure or delay are looked at, so refused calls and calls
        // still waiting are listed as well.
        m_calls.append(method + u' ' + message.path());
        const auto found = m_failures.constFind(method);
        // A copy, so that changing or clearing the failure while the call waits does not alter its
        // answer.
        const std::optional<Failure> failure =
            found == m_failures.cend() ? std::nullopt : std::optional(*found);
        std::function<void()> respond = [this, message, failure, succeed = std::move(succeed)] {
            if (failure)
                reply(message, message.createErrorReply(failure->name, failure->message));
            else
                succeed();
        };
        // The delay is read once, on arrival; a later SetDelay affects only calls that come after
        // it. The timer is tied to this object and does not fire once the object is gone.
        const int delay = m_delays.value(method, 0);
        if (delay == 0)
            respond();
        else if (delay < 0)
            m_held.append(std::move(respond));
        else
            QTimer::singleShot(delay, this, std::move(respond));
    }

    void releaseCalls()
    {
        // The list is emptied before the first closure runs, so the loop never walks a list that
        // is being changed. The delay setting stays as it is: calls arriving afterwards are held
        // again until SetDelay says otherwise. Calls waiting on a timer are not in this list.
        for (const std::function<void()> &respond : std::exchange(m_held, {}))
            respond();
    }

    void unmount(const QDBusMessage &message, const QString &name)
    {
        // The name is captured by value because the closure may run long after the map entry it
        // came from has gone.
        answer(message, u"Unmount"_s, [this, message, name] {
            // Checked when the answer is due, since the file system may have been removed or
            // unmounted while the call waited.
            if (!m_filesystems.contains(name) || m_filesystems[name].mountPoints.isEmpty()) {
                reply(message,
                      message.createErrorReply(u"org.freedesktop.UDisks2.Error.NotMounted"_s,
                                               u"Device /dev/%1 is not mounted"_s.arg(name)));
                return;
            }
            // The signal goes out before the reply on the same connection, so a caller that has
            // its reply can already have been told of the change.
            setMountPoints(name, {});
            reply(message, message.createReply());
        });
    }

    void powerOff(const QDBusMessage &message, const QString &drive)
    {
        answer(message, u"PowerOff"_s, [this, message, drive] {
            // A drive that is powered off leaves, with every block device on it.
            for (const QString &name : m_filesystems.keys()) {
                // keys() returned a copy, so entries can be removed inside the loop. The drive
                // itself is announced as gone with the last file system on it.
                if (m_filesystems[name].drive == drive)
                    removeFilesystem(name);
            }
            reply(message, message.createReply());
        });
    }

    // Carries out each command completely before replying, so when the test's blocking call
    // returns, the new state is in place and its signals have been sent. An unknown command, a
    // wrong number of arguments, or a swap whose old name does not exist gets InvalidArgs with the
    // command's name as text.
    bool control(const QDBusMessage &message, const QString &member, const QList<QVariant> &args)
    {
        // In the form with four arguments, value() yields empty strings for the UUID and the
        // serial.
        if (member == u"AddFilesystem"_s && (args.size() == 4 || args.size() == 6)) {
            // name, label, mount points, drive[, file system UUID, drive serial]
            addFilesystem(args.at(0).toString(),
                          {args.at(1).toString(), args.at(2).toStringList(), args.at(3).toString(),
                           args.value(4).toString()},
                          args.value(5).toString());
        } else if (member == u"RemoveFilesystem"_s && args.size() == 1) {
            removeFilesystem(args.at(0).toString());
        } else if (member == u"SwapFilesystem"_s && args.size() == 5
                   && m_filesystems.contains(args.at(0).toString())) {
            // old name, new name, UUID, drive, drive serial: another cube, unplugged and plugged
            // between two lookups, mounted where the old one was, with the same label.
            const Filesystem old = m_filesystems.value(args.at(0).toString());
            // The label and mount points were copied above because this call deletes the entry.
            // Both steps run within one message, so no lookup comes between them, though listeners
            // still see the removal and the addition as separate signals. If the old file system
            // was alone on its drive, the drive leaves too, and can return under the same name
            // with the new serial.
            removeFilesystem(args.at(0).toString());
            addFilesystem(
                args.at(1).toString(),
                {old.label, old.mountPoints, args.at(3).toString(), args.at(2).toString()},
                args.at(4).toString());
        } else if (member == u"SetDelay"_s && args.size() == 2) {
            m_delays.insert(args.at(0).toString(), args.at(1).toInt());
        } else if (member == u"ReleaseCalls"_s && args.isEmpty()) {
            releaseCalls();
        } else if (member == u"Reset"_s && args.isEmpty()) {
            // Held calls are answered first, while their file systems still exist; after the
            // removal below, a held Unmount would end in NotMounted instead.
            releaseCalls();
            m_failures.clear();
            m_delays.clear();
            for (const QString &name : m_filesystems.keys())
                removeFilesystem(name);
        } else if (member == u"SetMountPoints"_s && args.size() == 2) {
            setMountPoints(args.at(0).toString(), args.at(1).toStringList());
        } else if (member == u"SetFailure"_s && args.size() == 3) {
            // An empty error name lets the method succeed again.
            if (args.at(1).toString().isEmpty())
                m_failures.remove(args.at(0).toString());
            else
                m_failures.insert(args.at(0).toString(),
                                  {args.at(1).toString(), args.at(2).toString()});
        } else if (member == u"Calls"_s && args.isEmpty()) {
            // The list is the reply, so this branch returns before the empty reply that the other
            // commands share.
            reply(message, message.createReply(m_calls));
            return true;
        } else {
            reply(message,
                  message.createErrorReply(u"org.freedesktop.DBus.Error.InvalidArgs"_s, member));
            return true;
        }
        reply(message, message.createReply());
        return true;
    }

    QDBusConnection m_bus;
    QMap<QString, Filesystem> m_filesystems;
    // Keyed by drive name, with an entry only while a file system is on that drive.
    QMap<QString, QString> m_driveSerials;
    // This and m_delays are keyed by the bare method name, so a setting applies to that method on
    // all objects.
    QMap<QString, Failure> m_failures;
    QMap<QString, int> m_delays;
    // Ready-made answers in order of arrival, each with its own copy of the call.
    QList<std::function<void()>> m_held;
    QStringList m_calls;
};

} // namespace

// Exits with 2 for wrong usage and 1 when the bus cannot be reached or an object or name cannot be
// registered.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        QTextStream(stderr) << "usage: udisks_standin BUS_ADDRESS\n";
        return 2;
    }
    // QtDBus can only marshal these container types once they are registered, so this comes before
    // anything is sent.
    qDBusRegisterMetaType<QByteArrayList>();
    qDBusRegisterMetaType<InterfaceProperties>();
    qDBusRegisterMetaType<ManagedObjects>();

    QDBusConnection bus = QDBusConnection::connectToBus(app.arguments().at(1), u"standin"_s);
    if (!bus.isConnected()) {
        QTextStream(stderr) << "udisks_standin: " << bus.lastError().message() << '\n';
        return 1;
    }
    StandIn standIn(bus);
    // SubPath routes calls for every path below the root to this one object; /StandIn is
    // registered as a single node.
    if (!bus.registerVirtualObject(root, &standIn, QDBusConnection::SubPath)
        || !bus.registerVirtualObject(u"/StandIn"_s, &standIn)) {
        QTextStream(stderr) << "udisks_standin: cannot register objects\n";
        return 1;
    }
    // The control name first: once the service name shows, the stand-in is ready for both.
    if (!bus.registerService(u"app.glimmercube.UdisksStandIn"_s)
        || !bus.registerService(u"org.freedesktop.UDisks2"_s)) {
        QTextStream(stderr) << "udisks_standin: " << bus.lastError().message() << '\n';
        return 1;
    }
    return app.exec();
}
