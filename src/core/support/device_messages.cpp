/*
 * Builds the sentences shown to the user when a device is ejected, cannot be ejected, or turns out
 * to be another device. Each method returns finished text and keeps no state; the device name is
 * put in as given.
 */
#include "core/support/device_messages.h"

namespace glimmercube {

QString DeviceMessages::ejected(const QString &deviceName)
{
    return QStringLiteral("%1 can be removed safely").arg(deviceName);
}

QString DeviceMessages::inUse(const QString &deviceName)
{
    return QStringLiteral("%1 is in use. Close any files or windows that use it, then try again.")
        .arg(deviceName);
}

QString DeviceMessages::ejectFailed(const QString &deviceName, const QString &reason)
{
    const QString sentence = QStringLiteral("%1 could not be ejected.").arg(deviceName);
    // A reason of nothing but whitespace counts as none, so no stray space follows the sentence.
    // The reason is appended after arg() has run, so a "%1" inside the system's text stays as it
    // is.
    const QString trimmed = reason.trimmed();
    return trimmed.isEmpty() ? sentence : sentence + QLatin1Char(' ') + trimmed;
}

QString DeviceMessages::ejectUnanswered(const QString &deviceName)
{
    return QStringLiteral("%1 did not answer; it may still be in use. Try again, or close programs "
                          "that use it")
        .arg(deviceName);
}

QString DeviceMessages::stillBeingWritten(const QString &deviceName)
{
    return QStringLiteral("%1 is still being written to. Eject it when the writing has finished.")
        .arg(deviceName);
}

QString DeviceMessages::differentDevice()
{
    return QStringLiteral("A different device is now at this path");
}

QString DeviceMessages::differentDeviceNotWritten()
{
    // differentDevice() carries no full stop of its own, so the joined text must supply it.
    return differentDevice() + QStringLiteral(". Nothing was written.");
}

QString DeviceMessages::notConnectedNotWritten()
{
    return QStringLiteral("The device is not connected. Nothing was written.");
}

QString DeviceMessages::maybeDifferentDeviceNotWritten()
{
    return QStringLiteral("The scene order at this path changed since the device was opened, so "
                          "it may be a different device. Nothing was written.");
}

} // namespace glimmercube
