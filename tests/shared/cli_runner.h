#pragma once

// Runs the real command-line program, built before the suites that include this.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

namespace glimmercube::testing {

struct CliRun
{
    /// -1 when the program crashed or did not finish.
    int exitCode = -1;
    QByteArray out;
    QString err;
};

/// Runs glimmercube-cli with `arguments`, in `environment` when given (else in this process's),
/// and waits up to `timeoutMs`; a run that takes longer is killed and reports "did not finish".
inline CliRun runCli(const QStringList &arguments,
                     const std::optional<QProcessEnvironment> &environment = {},
                     int timeoutMs = 60000)
{
    QProcess process;
    if (environment)
        process.setProcessEnvironment(*environment);
    process.start(QStringLiteral(GLIMMERCUBE_CLI_PATH), arguments);
    CliRun run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("did not finish");
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace glimmercube::testing
