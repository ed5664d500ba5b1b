/*
 * Runs a child process to its end on the calling thread, checking for cancellation and for the
 * deadline between short waits. SystemProcessRunner reduces the outcome to the decoded standard
 * output.
 */
#include "core/discovery/process_runner.h"

#include "core/support/background_task.h"
#include "core/support/failure.h"

#include <QDeadlineTimer>
#include <QProcess>

namespace glimmercube {

ProcessOutcome runProcess(const QString &program, const QStringList &arguments, int timeoutMs)
{
    if (discoveryCancelled())
        throw Failure::fromSystem(
            QStringLiteral("Cannot run '%1': the application is ending").arg(program));
    QProcess process;
    process.start(program, arguments, QIODevice::ReadOnly);
    // Starting is waited for without limit and is not charged to timeoutMs, whose clock begins
    // afterwards.
    if (!process.waitForStarted(-1))
        throw Failure::fromSystem(
            QStringLiteral("Cannot run '%1': %2").arg(program, process.errorString()));

    // Waited for in slices, so a program that is ending is not held open by a hung tool.
    const QDeadlineTimer deadline(timeoutMs);
    constexpr int sliceMs = 50;
    // waitForFinished() returns false both when a slice runs out and when the process has already
    // ended, so the state tells them apart. A 120 ms run takes two full slices and part of a
    // third.
    while (!process.waitForFinished(sliceMs) && process.state() != QProcess::NotRunning) {
        const bool cancelled = discoveryCancelled();
        if (!cancelled && !deadline.hasExpired())
            continue;
        process.kill();
        // Waits for the kill to take effect, so the QProcess is not destroyed while its child
        // still runs.
        process.waitForFinished(-1);
        if (cancelled)
            throw Failure::fromSystem(
                QStringLiteral("'%1' was stopped: the application is ending").arg(program));
        throw Failure::fromSystem(QStringLiteral("Timeout: '%1' did not finish within %2 ms")
                                      .arg(program)
                                      .arg(timeoutMs));
    }
    ProcessOutcome outcome;
    // The exit code means something only after a normal exit.
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.standardOutput = process.readAllStandardOutput();
    outcome.standardError = process.readAllStandardError();
    return outcome;
}

QString SystemProcessRunner::run(const QString &program, const QStringList &arguments) const
{
    // A tool that fails or crashes still counts: whatever it printed is its answer.
    return QString::fromLocal8Bit(runProcess(program, arguments, m_timeoutMs).standardOutput);
}

} // namespace glimmercube
