#pragma once

// Stick images for the device VM, made and read on the host with mkfs.vfat, mtools and
// fsck.vfat (never through the app), and the guest-side steps every suite shares.

#include "device_vm.h"
#include "shared/fat_volume.h"

#include <QByteArray>
#include <QMap>
#include <QString>

namespace glimmercube::testing {

/// Files by their path relative to the stick's root ("animations/fire.json").
using StickFiles = QMap<QString, QByteArray>;

/// The device's layout: FAT12 with 2,048-byte clusters on 1,944 KiB, 962 clusters, as the
/// device formats itself.
inline constexpr FatType kDeviceStick{12, 1944, 4};

/// The demo device of assets/demo-device.
StickFiles demoDevice();

/// Formats `image` with `label` and `volumeId` (8 hex digits) and copies `files` onto it.
ToolRun makeStick(FatImage &image, const StickFiles &files,
                  const QString &label = QStringLiteral("GLIMMERCUBE"),
                  const QString &volumeId = QStringLiteral("1234ABCD"));

/// Every file the image holds, with its bytes; a file that cannot be read holds a marker.
StickFiles filesOnStick(const FatImage &image);

/// What fsck.vfat -n finds wrong with the image; empty when nothing. `allowDirtyBit` passes the
/// dirty bit every pull leaves (a stick pulled without an eject was never unmounted);
/// `lostClusters`, when given, passes what a pull during a write may leave on FAT, clusters that
/// no entry names (counted there) and a second allocation table behind the first.
QString fsckComplaints(const FatImage &image, bool allowDirtyBit, int *lostClusters = nullptr);

/// The stored modification time of a file of the image ("2001-02-03 04:05", to the minute, as
/// mdir shows it); empty when it cannot be read.
QString modifiedOnStick(const FatImage &image, const QString &path);

/// The command line's path, the same on the host and in the guest.
QString cliPath();

} // namespace glimmercube::testing
