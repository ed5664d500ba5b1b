#include "core/process_runner.h"

#include "core/failure.h"

#include <QProcess>

namespace glimmercube {

QString SystemProcessRunner::run(const QString &program, const QStringList &arguments) const
{
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        throw Failure::fromSystem(QStringLiteral("Cannot run '%1': %2").arg(program, process.errorString()));
    // A tool that crashes still counts: whatever it printed is its answer.
    process.waitForFinished(-1);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

} // namespace glimmercube
