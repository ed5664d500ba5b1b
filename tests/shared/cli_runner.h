#pragma once

// Runs the real command-line program, built before the suites that include this, and the
// programs that read what it installs (man, bash).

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

/// Runs `program` with `arguments`, in `environment` when given (else in this process's) and in
/// `workingDirectory` when given, and waits up to `timeoutMs`; a run that takes longer is killed
/// and reports "did not finish".
inline CliRun runProgram(const QString &program, const QStringList &arguments,
                         const std::optional<QProcessEnvironment> &environment = {},
                         int timeoutMs = 60000, const QString &workingDirectory = QString())
{
    QProcess process;
    if (environment)
        process.setProcessEnvironment(*environment);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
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

/// `runProgram` of glimmercube-cli.
inline CliRun runCli(const QStringList &arguments,
                     const std::optional<QProcessEnvironment> &environment = {},
                     int timeoutMs = 60000, const QString &workingDirectory = QString())
{
    return runProgram(QStringLiteral(GLIMMERCUBE_CLI_PATH), arguments, environment, timeoutMs,
                      workingDirectory);
}

} // namespace glimmercube::testing
