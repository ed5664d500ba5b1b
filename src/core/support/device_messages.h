#pragma once

#include <QString>

namespace glimmercube {

/// What the user is told about a device as a whole: ejecting it, and finding another device where
/// it was. `deviceName` is the name its tile shows (DeviceInfo::displayName()), so the messages
/// tell GLIMMERCUBE from GLIMMERCUBE1.
class DeviceMessages
{
public:
    DeviceMessages() = delete;

    /// "GLIMMERCUBE1 can be removed safely"
    static QString ejected(const QString &deviceName);
    /// "GLIMMERCUBE1 is in use. Close any files or windows that use it, then try again."
    static QString inUse(const QString &deviceName);
    /// "GLIMMERCUBE1 could not be ejected. " followed by the system's reason as it gave it; the
    /// sentence alone when it gave none.
    static QString ejectFailed(const QString &deviceName, const QString &reason);
    /// "GLIMMERCUBE1 did not answer; it may still be in use. Try again, or close programs that
    /// use it"
    static QString ejectUnanswered(const QString &deviceName);
    /// Why an eject is refused while the app writes to the device: "GLIMMERCUBE1 is still being
    /// written to. Eject it when the writing has finished."
    static QString stillBeingWritten(const QString &deviceName);
    /// "A different device is now at this path"
    static QString differentDevice();
    /// "A different device is now at this path. Nothing was written."
    static QString differentDeviceNotWritten();
    /// Why a write was refused while the device is not at its path: "The device is not connected.
    /// Nothing was written."
    static QString notConnectedNotWritten();
    /// Why a write was refused where identities cannot tell two devices apart and the show card
    /// no longer holds what was loaded: "The scene order at this path changed since the device
    /// was opened, so it may be a different device. Nothing was written."
    static QString maybeDifferentDeviceNotWritten();
};

} // namespace glimmercube
