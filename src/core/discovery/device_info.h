#pragma once

#include "core/discovery/device_identity.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

namespace glimmercube {

/// One detected device: its drive root (or directory), the name shown for it and what identifies
/// its volume. Only `path` and `name` take part in equality and hashing: the identity is compared
/// on its own (compareIdentities).
struct DeviceInfo
{
    QString path;
    QString name;
    qint64 files = 0;
    qint64 dirs = 0;
    QStringList fileList;
    QStringList dirList;
    /// Read by the finder that found the device; unknown where it reads none.
    DeviceIdentity identity;

    /// The record for a drive root ("E:" is named "E: GLIMMERCUBE") or a directory (named by its
    /// last path component, or the whole text when that is empty), with no identity. Never fails.
    static DeviceInfo fromPath(const QString &path);

    /// The name the device's tile shows, and every message about the device uses: the last
    /// component of `name` ("GLIMMERCUBE1" for /media/u/GLIMMERCUBE1, "E: GLIMMERCUBE" for E:).
    QString displayName() const;

    bool operator==(const DeviceInfo &other) const;

    /// "DeviceInfo(path: E:, name: E: GLIMMERCUBE, files: 0, dirs: 0)", for diagnostics.
    QString toString() const;
};

/// Gives every device whose name another device of the list shares (two mounts that both end in
/// GLIMMERCUBE) the nearest folders of its root that tell it apart, before the name as a drive
/// letter stands on Windows: /media/alice/GLIMMERCUBE is named "alice: GLIMMERCUBE", and where one
/// folder is not enough the folders are joined by " › " ("a › x: GLIMMERCUBE"). Names
/// no other device shares, drive roots and roots without a folder above them stay as they are.
/// Never fails.
void distinguishDeviceNames(QList<DeviceInfo> &devices);

/// The hash of `path` xor the hash of `name`, so equal records hash alike.
size_t qHash(const DeviceInfo &device, size_t seed = 0) noexcept;

} // namespace glimmercube

Q_DECLARE_METATYPE(glimmercube::DeviceInfo)
