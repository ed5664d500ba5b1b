/*
 * Finds, watches and ejects attached devices for the command line. The lists come from the shared
 * DeviceManager: one command asks once and prints, while another stays in an event loop and prints
 * whenever the manager's watch signals a change. Both go through the same JSON builder, so a
 * watched list has the shape of a single one. Ejecting first turns the given path into a mount
 * point, checks that the system can eject it, then starts the work and waits for a limited time.
 * Failures end through failWith, except that a failed lookup while watching is just reported.
 */
#include "cli/cli_support.h"
#include "cli/commands.h"
#include "core/discovery/device_manager.h"
#include "core/discovery/drive_eject.h"
#include "core/support/background_task.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>

namespace glimmercube::cli {
namespace {

// A part of an identity the system did not tell is null, so a script never takes "" for a serial.
Json identityPart(const QString &part)
{
    return part.isEmpty() ? Json(nullptr) : toJson(part);
}

// Shared by devices and watch, so a member added here appears in the output of both. The order of
// the incoming list is kept.
Json devicesJson(const QList<DeviceInfo> &devices)
{
    // With no device attached this stays an empty array, so a reader can loop over the output
    // without a test for null.
    Json list = Json::array();
    for (const DeviceInfo &device : devices) {
        list.push_back({{"path", toJson(device.path)},
                        {"name", toJson(device.name)},
                        {"identity",
                         {{"volumeId", identityPart(device.identity.volumeId)},
                          {"driveSerial", identityPart(device.identity.driveSerial)}}}});
    }
    return list;
}

// Calling result blocks until the lookup has finished and throws again any exception stored in the
// future, so a failed lookup does not print an empty list.
int findDevices(const Invocation &)
{
    return printJson(devicesJson(DeviceManager::instance().findDevices().result()));
}

int watchDevices(const Invocation &invocation)
{
    // Stands for no limit: emitted starts at 0 and just grows, so it can never equal -1 and the
    // loop is not ended by the count.
    qint64 count = -1;
    if (invocation.has(QStringLiteral("--count"))) {
        bool ok = false;
        count = invocation.value(QStringLiteral("--count")).toLongLong(&ok);
        // Text such as abc or 3x, or a number too large for 64 bits, clears ok. A 0 parses well
        // but is stopped by the second test; it would otherwise never match, since emitted is
        // already 1 at the first comparison.
        if (!ok || count < 1)
            failWith(UsageError,
                     QStringLiteral("--count needs a whole number of at least 1, not '%1'")
                         .arg(invocation.value(QStringLiteral("--count"))));
    }

    QEventLoop loop;
    qint64 emitted = 0;
    // Declared after loop and emitted, so it is destroyed before them. The lambda below holds
    // references to both, and this order keeps them alive for as long as the watch can signal.
    const std::unique_ptr<DeviceWatch> watch = DeviceManager::instance().watchDevices();
    QObject::connect(watch.get(), &DeviceWatch::devicesChanged, &loop,
                     [&](const QList<DeviceInfo> &devices) {
                         printJsonLine(devicesJson(devices));
                         // Counts after printing: with --count 2 the first list makes emitted 1
                         // and the second makes it 2, which ends the loop once that list is out.
                         if (++emitted == count)
                             loop.quit();
                     });
    // A failed lookup is reported and watching goes on: the next poll may succeed.
    QObject::connect(watch.get(), &DeviceWatch::errorOccurred, &loop,
                     [](const QString &errorText) { reportError(Failed, plainWords(errorText)); });
    // Both connections must be in place before this call, since it blocks until the count is
    // reached or the process is stopped. Failed lookups do not raise emitted, so they do not use
    // up the count.
    loop.exec();
    return Done;
}

// The mount point that a ROOT given on the command line stands for: relative paths and links are
// resolved, since the system knows a volume only by its mount point. Empty when nothing is there.
QString mountPointOf(const QString &root)
{
#ifdef Q_OS_WIN
    // "E:" alone means the current folder of drive E, so a drive is taken as the system names it.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]?$"));
    // Accepts E:, E:/ and the backslash form, and gives E: for each. The slash is added for the
    // isDir test because E: alone would test the current folder of that drive.
    if (drive.match(root).hasMatch())
        return QFileInfo(root.left(2) + QLatin1Char('/')).isDir() ? root.left(2) : QString();
    // Gives an empty string when the path does not exist, which the caller takes as its sign of a
    // missing ROOT.
    const QString canonical = QFileInfo(root).canonicalFilePath();
    // A link that leads to a drive root resolves to three characters, such as E:/, and is cut to
    // E: to match the form above. A longer path, such as a volume mounted in a folder, stays
    // whole.
    return canonical.size() == 3 && canonical.endsWith(QLatin1String(":/")) ? canonical.left(2)
                                                                            : canonical;
#else
    return QFileInfo(root).canonicalFilePath();
#endif
}

// The checks run from cheap to costly: the option value, the path, then whether the system can
// eject it. The eject itself starts after they have passed, so a refused argument leaves the
// volume mounted.
int eject(const Invocation &invocation)
{
    int waitMs = ejectAnswerBoundMs;
    if (invocation.has(QStringLiteral("--wait"))) {
        bool ok = false;
        const int seconds = invocation.value(QStringLiteral("--wait")).toInt(&ok);
        // The upper limit also keeps the product below within an int: 3600 seconds become 3600000
        // milliseconds. The range is repeated in the message and in the command's help, so the
        // three must change together.
        if (!ok || seconds < 1 || seconds > 3600)
            failWith(
                UsageError,
                QStringLiteral("--wait needs a whole number of seconds from 1 to 3600, not '%1'")
                    .arg(invocation.value(QStringLiteral("--wait"))));
        waitMs = seconds * 1000;
    }

    const QString root = invocation.arguments.first();
    const QString mountPoint = mountPointOf(root);
    if (mountPoint.isEmpty())
        failWith(NotADevice, quoted(root) + QStringLiteral(" does not exist"));
    // Tested apart from existence, so a path to a file gets its own message.
    if (!QFileInfo(mountPoint).isDir())
        failWith(NotADevice, quoted(root) + QStringLiteral(" is not a folder"));
    // When ROOT was a link or a relative path, the message shows both forms, so the user sees
    // which volume was meant.
    const QString named = mountPoint == root
        ? quoted(root)
        : QStringLiteral("%1 (mount point %2)").arg(quoted(root), quoted(mountPoint));

    const std::shared_ptr<const DriveEjector> ejector = platformDriveEjector();
    // Asked before the eject starts, so an ordinary folder ends with NotADevice and not as an
    // eject that failed.
    if (!ejector->canEject(mountPoint))
        failWith(NotADevice, named + QStringLiteral(" is not a device this system can eject"));
    // The messages name the device as the device list does, told apart from other cubes; a
    // failed lookup leaves the name its mount point alone gives.
    try {
        // The returned list is dropped; the lookup is run for its effect on the names used in
        // messages. Waiting can throw the stored exception, which is why an empty handler
        // surrounds it: a missing name must not stop the eject.
        DeviceManager::instance().findDevices().waitForFinished();
    } catch (...) {
    }
    const QFuture<EjectResult> done = startEject(ejector, mountPoint);
    // The system goes on with an unmount it has not answered; the program does not wait for it.
    if (!waitUnlessCancelled([&done] { return done.isFinished(); }, waitMs))
        failWith(Failed, ejectUnansweredMessage(mountPoint));
    // The future has finished by now, so result does not block. Its value is not used; the call is
    // there to bring out an exception from the eject, which then becomes a message.
    try {
        done.result();
    } catch (...) {
        failWith(Failed, ejectFailedMessage(mountPoint, std::current_exception()));
    }
    // Prints the resolved mount point and not ROOT as typed, so a script sees which volume was
    // unmounted.
    return printJson(
        {{"ejected", toJson(mountPoint)}, {"message", toJson(ejectSucceededMessage(mountPoint))}});
}

} // namespace

// Registers the handlers with their help. The devices and watch entries declare no arguments,
// while eject declares ROOT, which its handler reads with arguments.first(). The default wait
// shown in the help is computed from the same constant that the handler starts with, so they
// cannot drift apart; the division drops any part of a second.
std::vector<Command> deviceCommands()
{
    return {
        {QStringLiteral("devices"),
         QStringLiteral("list the attached devices"),
         QStringLiteral("Lists the attached GlimmerCube devices: the volumes labelled "
                        "GLIMMERCUBE, found as the desktop application finds them. Reads the "
                        "system's volume list; writes nothing."),
         {},
         {},
         QStringLiteral("A JSON array of objects {\"path\": ROOT, \"name\": ..., \"identity\": "
                        "{\"volumeId\": ..., \"driveSerial\": ...}}, in the order the system "
                        "reports them. volumeId is the file system's serial (\"1234-ABCD\"), "
                        "driveSerial the drive's serial number; each is null where the system "
                        "does not tell it (always for simulated drives)."),
         {{Done, QStringLiteral("the list was printed")},
          {Failed, QStringLiteral("the volume list could not be read")},
          {UsageError, QStringLiteral("usage error: unknown option or an argument")}},
         findDevices},
        {QStringLiteral("watch"),
         QStringLiteral("print the device list whenever it changes"),
         QStringLiteral("Prints the device list at once and again whenever it changes (a device "
                        "added or removed, or another volume at the same mount point), until it "
                        "is stopped or has printed N lists. A lookup that fails is reported on "
                        "standard error and watching goes on. Reads the system's volume list "
                        "every 2 seconds, and at once when the system announces a change; "
                        "writes nothing."),
         {},
         {{QStringLiteral("--count"),
           {},
           QStringLiteral("N"),
           ValueKind::Text,
           QStringLiteral("Stop after N lists (N at least 1).")}},
         QStringLiteral("One compact JSON line per list (newline-delimited JSON, for streaming), "
                        "each the array that devices prints."),
         {{Done, QStringLiteral("N lists were printed")},
          {UsageError,
           QStringLiteral("usage error: unknown option, an argument, or N is no "
                          "whole number of at least 1")}},
         watchDevices},
        {QStringLiteral("eject"),
         QStringLiteral("make a device safe to pull"),
         QStringLiteral("Flushes the device's cached writes, unmounts its volume and, where the "
                        "system can, powers its drive off. ROOT may be a relative path or a "
                        "link: it is resolved to the mount point first. Writes nothing to the "
                        "device's files."),
         {rootArgument()},
         {{QStringLiteral("--wait"),
           {},
           QStringLiteral("SECONDS"),
           ValueKind::Text,
           QStringLiteral("Wait at most SECONDS (default %1) for the system to answer. An "
                          "unmount that has not been answered by then may still happen.")
               .arg(ejectAnswerBoundMs / 1000)}},
         QStringLiteral("An object {\"ejected\": MOUNT POINT, \"message\": ...}; the message names "
                        "the device as the application's tile does (\"GLIMMERCUBE1 can be "
                        "removed safely\"). The device counts as ejected once its volume is "
                        "unmounted, also where its drive cannot be powered off."),
         {{Done, QStringLiteral("the device can be pulled")},
          {Failed,
           QStringLiteral("the system refused, for example because the volume is in use, and "
                          "the device stays mounted; or it did not answer in time")},
          {UsageError,
           QStringLiteral("usage error: unknown option, missing or extra argument, or SECONDS is "
                          "no whole number from 1 to 3600")},
          {NotADevice,
           QStringLiteral("ROOT does not exist, is no folder, or is not a device "
                          "this system can eject")}},
         eject,
         true},
    };
}

} // namespace glimmercube::cli
