#pragma once

#include "core/support/failure.h"

#include <QFuture>
#include <QString>

#include <exception>
#include <memory>

namespace glimmercube {

/// An eject that left the volume mounted: nothing was changed. The description is the system's
/// reason, in its own words.
class EjectFailure : public Failure
{
public:
    /// The system refused because programs still use files on the volume.
    static EjectFailure busy(const QString &reason);
    /// The system refused for another reason, or the volume cannot be ejected at all.
    static EjectFailure refused(const QString &reason);

    bool isBusy() const { return m_busy; }

private:
    EjectFailure(const QString &reason, bool busy);

    bool m_busy;
};

/// How an eject that succeeded ended: the volume is unmounted and its cached writes are on the
/// device, so it can be pulled.
struct EjectResult
{
    /// Whether the drive was powered off too (false where the system offers no power-off).
    bool poweredOff = false;
    /// What the system said when a step after the unmount failed (its power-off); empty when
    /// none did. It is logged, not shown: the device is safe to pull all the same.
    QString detail;
};

/// Makes a device safe to pull: its cached writes flushed, its volume unmounted and, where the
/// system can, its drive powered off. Blocking calls, for worker threads; callable from several
/// threads at once.
class DriveEjector
{
public:
    virtual ~DriveEjector() = default;

    /// Whether this drive root is a volume this ejector can eject. Never throws.
    virtual bool canEject(const QString &root) const = 0;
    /// Why this drive root cannot be ejected here, in the user's words, for a root canEject()
    /// refuses: "Eject is not available: ...". Never throws.
    virtual QString unavailableReason(const QString &root) const;
    /// Ejects the volume at `root`. Succeeds once the volume is unmounted, whatever happens
    /// after. Throws EjectFailure with the system's reason when the volume is still mounted
    /// (busy, refused) or was not mounted there to begin with, or a plain Failure when the
    /// system could not be asked at all (a tool that does not start).
    virtual EjectResult eject(const QString &root) const = 0;
};

/// Ejects through udisks2 (Linux): unmounts the device's file system, then powers its drive off
/// where the drive can be. A refused unmount fails only while udisks2 still reports the volume
/// mounted; a refused or unanswered power-off does not fail the eject (the detail is logged). A
/// refusal named org.freedesktop.UDisks2.Error.DeviceBusy is a busy failure. The unmount's answer
/// is waited for however long it takes (see UdisksClient::unmountTimeoutMs).
class UdisksDriveEjector final : public DriveEjector
{
public:
    /// True for the mount point of a file system labelled GLIMMERCUBE that udisks2 reports.
    bool canEject(const QString &root) const override;
    QString unavailableReason(const QString &root) const override;
    EjectResult eject(const QString &root) const override;
};

/// Ejects with `diskutil eject` (macOS), looked up on PATH.
class DiskutilDriveEjector final : public DriveEjector
{
public:
    /// True for a mount point under /Volumes.
    bool canEject(const QString &root) const override;
    QString unavailableReason(const QString &root) const override;
    /// Fails with what diskutil printed when it exits with an error.
    EjectResult eject(const QString &root) const override;
};

/// Ejects through the Windows configuration manager (CM_Request_Device_EjectW on the device of
/// the volume). Only a Windows build can eject; elsewhere it ejects nothing.
class WindowsDriveEjector final : public DriveEjector
{
public:
    /// True for a drive root such as "E:" in a Windows build; false elsewhere.
    bool canEject(const QString &root) const override;
    QString unavailableReason(const QString &root) const override;
    /// A volume that cannot be locked (files open on it) is a busy failure.
    EjectResult eject(const QString &root) const override;
};

/// The ejector for this machine, following the drive finder's choice: udisks2 on Linux (none
/// when GLIMMERCUBE_DRIVE_FINDER picks another backend), the configuration manager on Windows,
/// diskutil on macOS. Its canEject() is false for every root where no ejector applies.
std::shared_ptr<const DriveEjector> platformDriveEjector();

/// How long a caller waits for the system to answer an eject before telling the user that it has
/// not: unmounting flushes what is cached, which takes a slow stick seconds, while a volume that
/// programs use or a system that asks for a password may not answer for much longer.
constexpr int ejectAnswerBoundMs = 15000;

/// Ejects the volume at `root` with `ejector` on the discovery pool. The future finishes with
/// the result, or with the failure as its exception, once the system answers, however long that
/// takes: a caller that stops waiting at ejectAnswerBoundMs still hears a late answer. Never
/// throws.
QFuture<EjectResult> startEject(std::shared_ptr<const DriveEjector> ejector, const QString &root);

/// What the user is told when the device at `root` has been ejected, naming it as its tile does:
/// "GLIMMERCUBE1 can be removed safely". Never fails.
QString ejectSucceededMessage(const QString &root);

/// What the user is told when the system has not answered an eject of the device at `root`
/// within ejectAnswerBoundMs, naming it as its tile does: "GLIMMERCUBE did not answer; it may
/// still be in use. Try again, or close programs that use it". Never fails.
QString ejectUnansweredMessage(const QString &root);

/// What the user is told when ejecting the device at `root` failed with `error`: the in-use
/// sentence for a busy EjectFailure, otherwise a plain sentence followed by the failure's
/// description. Never fails.
QString ejectFailedMessage(const QString &root, std::exception_ptr error);

} // namespace glimmercube
