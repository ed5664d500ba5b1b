/*
 * Runs an external program to its end with standard error discarded, and returns its standard
 * output decoded from the local 8-bit encoding; a failed start or a timeout throws Failure.
 */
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
    // waitForFinished also answers false for a process that has already ended, so the state is
    // checked before calling it a timeout.
    if (!process.waitForFinished(m_timeoutMs) && process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(-1);
        throw Failure::fromSystem(
            QStringLiteral("Timeout: '%1' did not finish within %2 ms").arg(program).arg(m_timeoutMs));
    }
    // A tool that crashes still counts: whatever it printed is its answer.
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

} // namespace glimmercube
