#pragma once

// Every way the app writes to a stick, as the command line makes the write, with the stick it
// starts from and what it must leave: the suites run each in the device VM on the kernel's FAT
// driver, and the same command on the host in a plain folder gives the bytes it must write.

#include "sticks.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace glimmercube::testing {

/// One of the app's writes.
struct WritePath
{
    QString name;
    StickFiles device; ///< the device stick before
    /// The stick a backup is saved on, before; only for a path that writes one.
    std::optional<StickFiles> backupStick;
    /// The command line's arguments; {root}, {backup} and {inputs} stand for the device's
    /// mount point, the backup stick's and the folder of the files read from the computer.
    QStringList arguments;
    StickFiles inputs; ///< files read from the computer, by name in {inputs}
    /// The changed files of the written stick, in the order they reach it: one that has
    /// changed on a pulled stick means that all before it have.
    QStringList writeOrder;
    /// A backup archive on the written stick, judged by what it holds (its bytes carry the
    /// files' times, which differ between the stick and the host).
    QString archive;
    /// Modification times the write sets ("2001-02-03 04:05", as mdir shows them).
    QMap<QString, QString> times;

    bool writesBackupStick() const { return backupStick.has_value(); }
};

/// save-order, edit, add, remove, backup, restore --exact, repair.
QList<WritePath> writePaths();

/// What the command leaves when it runs on the host in plain folders.
struct Expected
{
    StickFiles written; ///< the written stick's files after it
    QByteArray out; ///< its standard output, with the host's folders in it
    QString hostRoot; ///< the folders the output names
    QString hostBackup;
    QString failure; ///< why it could not be worked out; empty when it was
};

/// Runs `path` on the host in folders below `scratch`, with its inputs in `inputs` (which the
/// guest sees as /run/gc/inputs).
Expected expectedResult(const WritePath &path, const QString &scratch, const QString &inputs);

/// The arguments with their placeholders filled in.
QStringList filledArguments(const WritePath &path, const QString &root, const QString &backup,
                            const QString &inputs);

/// The guest's output spelled with the host's folders, to compare with Expected::out.
QByteArray asOnHost(QByteArray out, const Expected &expected, const QString &root,
                    const QString &backup, const QString &inputs, const QString &hostInputs);

/// A bash command line of the command line program and its arguments.
QString commandLine(const QStringList &arguments);

/// Whether `files` hold a backup archive at `archive` that a restore of `device` finds whole
/// and finds nothing to change in; the reason when not.
QString archiveFault(const StickFiles &files, const QString &archive, const StickFiles &device);

} // namespace glimmercube::testing
