/*
 * Ejects a device's volume through whichever ejector suits the platform, and words the outcome for
 * people. platformDriveEjector hands out one shared front that picks the real ejector anew at each
 * call, and startEject runs its blocking eject on the discovery thread pool. A failed eject leaves
 * as an EjectFailure whose busy flag ejectFailedMessage later turns into a message of its own.
 * With udisks2, unmounting decides success: once the volume is gone, a failed power-off only
 * changes the result, so it is not thrown.
 */
#include "core/discovery/drive_eject.h"

#include "core/discovery/device_manager.h"
#include "core/discovery/drive_finder.h"
#include "core/discovery/process_runner.h"
#include "core/discovery/udisks_client.h"
#include "core/discovery/udisks_drive_finder.h"
#include "core/support/background_task.h"
#include "core/support/device_messages.h"
#include "core/support/logger.h"

#include <QDir>

#include <optional>

namespace glimmercube {

namespace {

// Gives paths one spelling before their slashes are counted: cleanPath drops a trailing slash, so
// "/Volumes/CUBE/" becomes "/Volumes/CUBE".
QString comparablePath(const QString &path)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

/// The device file system mounted at `root` among `filesystems`.
std::optional<UdisksFilesystem> deviceMountedAt(const QList<UdisksFilesystem> &filesystems,
                                                const QString &root)
{
    // The label filter comes before the path match, so a volume that is not a device is never
    // offered for ejecting, even when it is mounted exactly at the root.
    QList<UdisksFilesystem> devices;
    for (const UdisksFilesystem &filesystem : filesystems) {
        if (UdisksDriveFinder::isDeviceLabel(filesystem.label))
            devices.append(filesystem);
    }
    return filesystemMountedAt(devices, root);
}

/// Whether udisks2 still reports a file system mounted at `root`; true when it does not answer,
/// since then nobody can say that it is safe to pull.
bool stillMounted(const QString &root)
{
    const std::optional<QList<UdisksFilesystem>> filesystems = UdisksClient::filesystems();
    // Labels are not filtered here, unlike in deviceMountedAt: whatever file system is mounted at
    // the root counts.
    return !filesystems || filesystemMountedAt(*filesystems, root).has_value();
}

QString noDiskServiceReason()
{
    return QStringLiteral("Eject is not available: the disk service udisks2 is not running. "
                          "Unmount the device in your file manager before you unplug it.");
}

/// Used where no ejector applies: nothing can be ejected.
class NoDriveEjector final : public DriveEjector
{
public:
    bool canEject(const QString &) const override { return false; }
    EjectResult eject(const QString &root) const override
    {
        throw EjectFailure::refused(
            QStringLiteral("%1 cannot be ejected on this system").arg(root));
    }
};

/// Chooses the ejector at every call, as the drive finder chooses its backend.
class PlatformDriveEjector final : public DriveEjector
{
public:
    bool canEject(const QString &root) const override { return current().canEject(root); }
    QString unavailableReason(const QString &root) const override
    {
#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
        // Without the disk service the finder falls back to the mount table, and nothing here
        // can unmount a volume.
        if (qEnvironmentVariableIsEmpty("GLIMMERCUBE_DRIVE_FINDER") && !platformFinderUsesUdisks())
            return noDiskServiceReason();
#endif
        return current().unavailableReason(root);
    }
    EjectResult eject(const QString &root) const override
    {
        return current().eject(root);
    }

private:
    // The choice is not cached, because whether udisks2 is in use can change while the program
    // runs. The reference stays valid as long as this object, since each candidate is a member.
    const DriveEjector &current() const
    {
        // This setting is tested before the platform branches, so "none" turns ejecting off on
        // every system.
        const bool none = qEnvironmentVariable("GLIMMERCUBE_DRIVE_FINDER") == QLatin1String("none");
        if (none)
            return m_none;
#if defined(Q_OS_WIN)
        return m_windows;
#elif defined(Q_OS_MACOS)
        return m_diskutil;
#else
        // The cast gives both arms of the conditional one type; two sibling classes have no common
        // type by themselves.
        return platformFinderUsesUdisks() ? static_cast<const DriveEjector &>(m_udisks) : m_none;
#endif
    }

    NoDriveEjector m_none;
    UdisksDriveEjector m_udisks;
    DiskutilDriveEjector m_diskutil;
    WindowsDriveEjector m_windows;
};

} // namespace

QString DriveEjector::unavailableReason(const QString &) const
{
    return QStringLiteral("Eject is not available on this system. Unmount the device in your file "
                          "manager before you unplug it.");
}

QString UdisksDriveEjector::unavailableReason(const QString &) const
{
    // Asks the service again to tell two causes apart: no answer at all means that it is not
    // running, while an answer means that it does not know this folder as a device.
    if (!UdisksClient::filesystems())
        return noDiskServiceReason();
    return QStringLiteral("Eject is not available: the disk service udisks2 does not report this "
                          "folder as a mounted GLIMMERCUBE volume.");
}

QString DiskutilDriveEjector::unavailableReason(const QString &) const
{
    return QStringLiteral("Eject is not available: only a volume mounted under /Volumes can be "
                          "ejected.");
}

QString WindowsDriveEjector::unavailableReason(const QString &) const
{
    return QStringLiteral("Eject is not available: only a drive such as E: can be ejected.");
}

// The constructor only stores the flag; busy() and refused() name the two cases, so that call
// sites need no bare true or false.
EjectFailure::EjectFailure(const QString &reason, bool busy)
    : Failure(reason, false)
    , m_busy(busy)
{
}

EjectFailure EjectFailure::busy(const QString &reason)
{
    return EjectFailure(reason, true);
}

EjectFailure EjectFailure::refused(const QString &reason)
{
    return EjectFailure(reason, false);
}

bool UdisksDriveEjector::canEject(const QString &root) const
{
    const std::optional<QList<UdisksFilesystem>> filesystems = UdisksClient::filesystems();
    return filesystems && deviceMountedAt(*filesystems, root).has_value();
}

// Works in two steps, unmount and then power-off. Up to the end of the first a failure is thrown;
// after it the function returns normally, with the first member of the result telling whether the
// drive was powered off as well.
EjectResult UdisksDriveEjector::eject(const QString &root) const
{
    // Takes a new listing instead of relying on an earlier canEject, since the volume may have
    // gone in between; that case ends in the "no longer mounted" refusal.
    const std::optional<QList<UdisksFilesystem>> filesystems = UdisksClient::filesystems();
    if (!filesystems)
        throw EjectFailure::refused(QStringLiteral("The disk service (udisks2) does not answer"));
    const std::optional<UdisksFilesystem> filesystem = deviceMountedAt(*filesystems, root);
    if (!filesystem)
        throw EjectFailure::refused(QStringLiteral("%1 is no longer mounted").arg(root));

    // Stays empty after a plain unmount; it carries the error text when udisks2 reported an error
    // but the volume is gone all the same.
    QString detail;
    if (const std::optional<UdisksError> refused = UdisksClient::unmount(*filesystem)) {
        // An error does not always mean a mounted volume: the answer may come after the unmount
        // (a timeout) or another program may have unmounted it first.
        if (stillMounted(root)) {
            // Only this error name becomes a busy failure, which ends in the "in use" message;
            // every other error keeps the service's own text.
            if (refused->name == QLatin1String(UdisksError::deviceBusy))
                throw EjectFailure::busy(refused->message);
            throw EjectFailure::refused(refused->message);
        }
        detail = refused->message;
        logInfo(QStringLiteral("%1 is unmounted although udisks2 reported an error: %2")
                    .arg(root, refused->message));
    }

    // udisks2 gives the object path "/" for a file system without a drive, so there is nothing to
    // power off. The volume is already unmounted, hence a normal return and no failure.
    if (filesystem->drivePath == QLatin1String("/") || !filesystem->canPowerOff)
        return {false, detail};
    // A refusal here must not be thrown: the caller would report a failed eject for a volume that
    // is already unmounted.
    if (const std::optional<UdisksError> refused = UdisksClient::powerOff(*filesystem)) {
        logInfo(
            QStringLiteral("%1 is unmounted and can be pulled; its drive was not powered off: %2")
                .arg(root, refused->message));
        return {false, refused->message};
    }
    return {true, detail};
}

bool DiskutilDriveEjector::canEject(const QString &root) const
{
    const QString path = comparablePath(root);
    // Exactly two slashes admit the mount folder itself and nothing below it: "/Volumes/CUBE"
    // passes, "/Volumes/CUBE/scenes" has three and does not, and "/Volumes" fails the prefix test.
    return path.startsWith(QLatin1String("/Volumes/")) && path.count(QLatin1Char('/')) == 2;
}

EjectResult DiskutilDriveEjector::eject(const QString &root) const
{
    // Unmounting flushes the cache first, which takes long on slow media.
    const ProcessOutcome outcome =
        runProcess(QStringLiteral("diskutil"), {QStringLiteral("eject"), root}, 120000);
    if (outcome.exitCode == 0)
        return {true, {}};
    // Both streams are joined, errors first, so the reason is found whichever one the tool wrote
    // it to; if both are blank, the text below names the root instead.
    QString reason =
        QString::fromLocal8Bit(outcome.standardError + outcome.standardOutput).trimmed();
    if (reason.isEmpty())
        reason = QStringLiteral("diskutil could not eject %1").arg(root);
    // The exit code does not single out a volume in use, so this failure is never marked busy and
    // the tool's own words reach the user.
    throw EjectFailure::refused(reason);
}

std::shared_ptr<const DriveEjector> platformDriveEjector()
{
    // Initialising a function-local static is thread-safe, and the one instance serves every
    // caller.
    static const std::shared_ptr<const DriveEjector> ejector =
        std::make_shared<PlatformDriveEjector>();
    return ejector;
}

QFuture<EjectResult> startEject(std::shared_ptr<const DriveEjector> ejector, const QString &root)
{
    // The job owns its share of the ejector and a copy of the root, so both outlive the caller if
    // it goes away before the eject ends.
    return runInPool(discoveryThreadPool(),
                     [ejector = std::move(ejector), root] { return ejector->eject(root); });
}

QString ejectSucceededMessage(const QString &root)
{
    return DeviceMessages::ejected(DeviceManager::tileName(root));
}

QString ejectUnansweredMessage(const QString &root)
{
    return DeviceMessages::ejectUnanswered(DeviceManager::tileName(root));
}

// Rethrowing is the way to learn the type behind an exception_ptr. A busy EjectFailure returns
// from inside its handler.
QString ejectFailedMessage(const QString &root, std::exception_ptr error)
{
    const QString name = DeviceManager::tileName(root);
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const EjectFailure &failure) {
        if (failure.isBusy())
            return DeviceMessages::inUse(name);
    } catch (...) {
    }
    // Reached by a failure that is not busy, by an exception of another type, which the empty
    // handler swallows, and by a null error, for which nothing is rethrown.
    return DeviceMessages::ejectFailed(name, describeFailure(error));
}

} // namespace glimmercube
