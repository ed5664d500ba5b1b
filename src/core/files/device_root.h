#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

namespace glimmercube {

/// A device's root folder held open for a run of changes that must all land on that one device
/// (a restore). Each create, rename, removal, folder and time change goes relative to the folder
/// held, never through the path again, and no link below the root is followed: a mount that
/// vanishes, or another device mounted at the path, makes the next step fail instead of writing
/// into whatever is at the path now. On Windows, where the steps go by path, the volume at the
/// path is compared with the one held before each step instead. The steps are the guarded
/// writer's own, in its order (see json::writeBytes).
class DeviceRoot
{
public:
    /// Opens the folder at `path`. Throws Failure ("Cannot open the device '<path>': <reason>").
    explicit DeviceRoot(const QString &path);
    ~DeviceRoot();
    DeviceRoot(const DeviceRoot &) = delete;
    DeviceRoot &operator=(const DeviceRoot &) = delete;

    const QString &path() const { return m_path; }
    /// `path` + "/" + `relative`: how messages name a file of the device.
    QString pathOf(const QString &relative) const;

    /// Why the folder at the path is no longer the one held, in words for people ("The device at
    /// '<path>' is gone", "Another device or folder is now at '<path>'"); empty while it is.
    /// Never fails.
    QString displacement() const;
    /// Throws Failure with the `displacement`, when there is one.
    void requireInPlace() const;

    /// What stands somewhere on the device, links not followed.
    struct Entry
    {
        enum Kind { Missing, File, Folder, Link, Other };
        Kind kind = Missing;
        /// The part of the path looked at, "/"-separated: the whole path, or the first folder on
        /// its way that is not a folder.
        QString at;
        /// A file whose read-only attribute (no write permission at all) is set, or that may
        /// not be written for another reason (an immutable file).
        bool readOnly = false;
    };
    /// What stands at `relative`, or at the first folder on its way that is not a folder (a
    /// link, a file, nothing). What cannot be looked at counts as Other. Never fails.
    Entry entryAt(const QString &relative) const;

    /// Whether a file of the name `name`, `extra` characters longer (the guarded writer's
    /// temporary), fits the longest name the volume takes. Never fails: true when the volume
    /// does not say.
    bool nameFits(const QString &name, qsizetype extra) const;
    /// Whether the path of `relative`, `extra` characters longer, fits the longest path the
    /// system takes (so that it can be read through its path again). Never fails.
    bool pathFits(const QString &relative, qsizetype extra) const;

    /// The guarded writer (json::writeBytes) on the file `relative`, the folders missing above
    /// it created first, each on the medium before the next. Refuses a link anywhere on the
    /// way. Returns whether the time was set. Throws Failure as json::writeBytes does.
    bool writeBytes(const QString &relative, const QByteArray &data,
                    const QDateTime &modified) const;
    /// json::removeFile of the file `relative`, a link on the way refused. Throws Failure.
    void removeFile(const QString &relative) const;
    /// json::readBytes of the file `relative`, no link followed. Throws Failure.
    QByteArray readBytes(const QString &relative) const;

private:
    struct Held;
    QString m_path;
    std::unique_ptr<Held> m_held;
};

} // namespace glimmercube
