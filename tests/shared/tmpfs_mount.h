#pragma once

// A small tmpfs for the suites that need a file system that really runs out of space. Mounting
// needs root (and a sandbox that allows it); suites skip with error() otherwise.

#include <QProcess>
#include <QString>

namespace glimmercube::testing {

/// A tmpfs of `size` ("64k") mounted at `mountPoint` for the lifetime of the object; unmounted
/// however the test ends. Its `source`, which the system reports as the volume's device, is free
/// text.
class TmpfsMount
{
public:
    explicit TmpfsMount(const QString &mountPoint, const QString &size = QStringLiteral("64k"),
                        const QString &source = QStringLiteral("tmpfs"))
        : m_mountPoint(mountPoint)
    {
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=") + size, source, mountPoint});
        if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit
            || mount.exitCode() != 0)
            m_error = QString::fromLocal8Bit(mount.readAllStandardError()).trimmed()
                + mount.errorString();
        else
            m_mounted = true;
    }
    ~TmpfsMount()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_mountPoint});
    }
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;

    bool mounted() const { return m_mounted; }
    QString error() const { return m_error; }

private:
    QString m_mountPoint;
    QString m_error;
    bool m_mounted = false;
};

} // namespace glimmercube::testing
