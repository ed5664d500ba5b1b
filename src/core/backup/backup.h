#pragma once

#include "core/content/directory_summary.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace glimmercube {

/// The most files a backup may hold for a restore to take it.
inline constexpr qsizetype maxBackupFiles = 10000;
/// The most bytes a backup may unpack to for a restore to take it: twice the device capacity.
inline constexpr qint64 maxBackupBytes = 2 * deviceCapacityBytes;

/// One file of a backup.
struct BackupFile
{
    QString path; ///< relative to the drive root, "/"-separated
    qint64 bytes = 0;
    QDateTime modified; ///< as the archive keeps it: whole seconds, even on FAT's 2-second grid

    bool operator==(const BackupFile &other) const = default;
};

/// What a backup wrote.
struct BackupResult
{
    QString archivePath;
    QList<BackupFile> files; ///< sorted by path

    qint64 totalBytes() const;
    bool operator==(const BackupResult &other) const = default;
};

/// The regular files of the device a backup holds, with their sizes but no times, sorted by path:
/// those the disk usage counts, less the systems' own folders and the guarded writer's leftover
/// temporary files. Throws Failure when a folder cannot be listed.
QList<BackupFile> deviceFilesToBackUp(const QString &devicePath);

/// "<device name>-YYYY-MM-DD.zip", with what a file name cannot hold in the device name replaced
/// ("E: GLIMMERCUBE" gives "E_ GLIMMERCUBE-2026-12-16.zip"). Never fails.
QString defaultBackupName(const QString &deviceName, const QDate &date);

/// Writes every file of `deviceFilesToBackUp` into a zip archive at `archivePath` (stored, with
/// its modification time), through a temporary file beside it that is read back, each entry's
/// size, checksum and bytes checked against what was read, before it is renamed over
/// `archivePath`. A failed backup leaves no file that looks whole: the temporary file is removed
/// and an earlier archive at `archivePath` stays as it was; the partial archives that backups
/// killed part way left in that folder (the guarded writer's temporary files, at least a minute
/// old, of any name) are removed first. Throws Failure saying why: a device
/// file cannot be read, the device holds more than a restore takes, `archivePath` is on the
/// device itself, the archive cannot be written or reads back different. Writes nothing on the
/// device.
BackupResult backUpDevice(const QString &devicePath, const QString &archivePath);

} // namespace glimmercube
