#pragma once

// The shipped demo device, copied afresh for each test so that tests which write leave the
// shipped one alone.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace glimmercube::testing {

/// Copies the demo device, subdirectories and hidden files included, to `name` (a relative path)
/// inside the directory `dir`; the copy's root, or an empty string when any part could not be
/// copied. Copied files are writable by their owner even where the source tree is read-only.
inline QString copyDemoDevice(const QString &dir,
                              const QString &name = QStringLiteral("GLIMMERCUBE"))
{
    const QString from = QStringLiteral(GLIMMERCUBE_SOURCE_DIR "/assets/demo-device");
    const QString to = QDir(dir).filePath(name);
    if (!QDir().mkpath(to))
        return {};
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(source);
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                return {};
        } else if (!QFile::copy(source, target)
                   || !QFile::setPermissions(target,
                                             QFile::permissions(target) | QFile::WriteOwner)) {
            return {};
        }
    }
    return to;
}

inline QString copyDemoDevice(const QTemporaryDir &dir,
                              const QString &name = QStringLiteral("GLIMMERCUBE"))
{
    return copyDemoDevice(dir.path(), name);
}

} // namespace glimmercube::testing
