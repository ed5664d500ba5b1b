#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace glimmercube {

/// What a finished program left behind.
struct ProcessOutcome
{
    int exitCode = -1; ///< -1 when it crashed
    QByteArray standardOutput;
    QByteArray standardError;
};

/// Runs `program` (looked up on PATH, no shell, the parent's environment) with `arguments` and
/// waits for it. Throws Failure when it cannot be started or does not finish within `timeoutMs`;
/// once discovery is cancelled (cancelDiscovery) the program is killed within a fraction of a
/// second and the run fails. Blocks: for worker threads only.
ProcessOutcome runProcess(const QString &program, const QStringList &arguments, int timeoutMs);

/// Runs a program and collects what it prints, so the tool lookups can be fed prepared output.
class ProcessRunner
{
public:
    virtual ~ProcessRunner() = default;

    /// Runs `program` (looked up on PATH, no shell, the parent's environment) with `arguments`,
    /// waits until it exits and returns its standard output decoded with the system code page.
    /// The exit code and standard error are ignored. Throws Failure when the program cannot be
    /// started or does not finish in time; once discovery is cancelled (cancelDiscovery) the
    /// program is killed within a fraction of a second and the run fails. Callable from several
    /// threads at once.
    virtual QString run(const QString &program, const QStringList &arguments) const = 0;
};

/// The runner backed by real child processes.
class SystemProcessRunner final : public ProcessRunner
{
public:
    /// A hung tool would hold a worker thread, and the program's exit, for ever; after
    /// `timeoutMs` it is killed and the run fails.
    explicit SystemProcessRunner(int timeoutMs = 30000)
        : m_timeoutMs(timeoutMs)
    {
    }

    QString run(const QString &program, const QStringList &arguments) const override;

private:
    int m_timeoutMs;
};

} // namespace glimmercube
