#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace glimmercube::testing {

/// Whether the process `pid` has ended: it is gone from /proc, or it is a zombie, which has
/// ended and only waits for its parent to collect it.
inline bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

} // namespace glimmercube::testing
