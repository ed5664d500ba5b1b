#pragma once

#include <QHash>
#include <QString>

namespace glimmercube {

/// Why `name`, one part of the path of a device's file, is no name that a restore can write
/// onto the device, in words that follow the quoted path ("is no name the device's FAT can
/// hold"); empty when it is one. The one rule for what a backup takes and a restore writes:
/// FAT's long names (none of <>:"/\|?*, no control character, no trailing dot or blank) of at
/// most `maxDeviceFileNameLength` characters, so that the guarded writer's temporary name fits
/// too. Names that Windows keeps for its devices (CON, aux.json, com1.txt) are names FAT holds,
/// and pass. Never fails.
QString backupNameFault(const QString &name);

/// The paths of one backup, "/"-separated and relative to the drive root, checked one by one as
/// they are added: every part by `backupNameFault`, and no two that FAT takes for one file (it
/// ignores case), nor a file where another path needs a folder.
class BackupPaths
{
public:
    /// Why `path` cannot be one of the backup's files, in words that name it ("\"a?.json\" is no
    /// name the device's FAT can hold"); empty when it joins the others. Never fails.
    QString add(const QString &path);
    /// Why the paths added so far cannot all be files of one device: the first path that is
    /// both a file and a folder above another ("\"animations\" is both a file and a folder");
    /// empty when none is. Never fails.
    QString clash() const;

private:
    QHash<QString, QString> m_files; ///< by their FAT key, as first spelled
    QHash<QString, QString> m_folders;
};

} // namespace glimmercube
