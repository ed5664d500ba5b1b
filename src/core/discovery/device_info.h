#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

namespace glimmercube {

/// One detected device: its drive root (or directory) and the name shown for it.
/// Only `path` and `name` take part in equality and hashing.
struct DeviceInfo
{
    QString path;
    QString name;
    qint64 files = 0;
    qint64 dirs = 0;
    QStringList fileList;
    QStringList dirList;

    /// The record for a drive root ("E:" is named "E: GLIMMERCUBE") or a directory (named by its
    /// last path component, or the whole text when that is empty). Never fails.
    static DeviceInfo fromPath(const QString &path);

    bool operator==(const DeviceInfo &other) const;

    /// "DeviceInfo(path: E:, name: E: GLIMMERCUBE, files: 0, dirs: 0)", for diagnostics.
    QString toString() const;
};

/// The hash of `path` xor the hash of `name`, so equal records hash alike.
size_t qHash(const DeviceInfo &device, size_t seed = 0) noexcept;

} // namespace glimmercube

Q_DECLARE_METATYPE(glimmercube::DeviceInfo)
