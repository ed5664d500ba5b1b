#pragma once

// A write of the command-line program killed at its last moment (see kill_at_rename.cpp): the
// process dies just before its temporary file would take the target's name.

#include "shared/cli_runner.h"

#include <QProcessEnvironment>

namespace glimmercube::testing {

/// Runs glimmercube-cli with `arguments` and kills it with SIGKILL as it renames a file whose name
/// ends in `target`. Returns whether it was killed there.
inline bool runCliKilledAtRename(const QStringList &arguments, const QString &target)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"),
                       QStringLiteral(GLIMMERCUBE_KILL_AT_RENAME_PATH));
    environment.insert(QStringLiteral("GLIMMERCUBE_KILL_AT_RENAME"), target);
    // The sanitizer's runtime would otherwise refuse a library loaded before it.
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       (asan.isEmpty() ? QString() : asan + QLatin1Char(':'))
                           + QStringLiteral("verify_asan_link_order=0"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(GLIMMERCUBE_CLI_PATH), arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::CrashExit;
}

} // namespace glimmercube::testing
