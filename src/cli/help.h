#pragma once

#include "cli/commands.h"

#include <QPair>

namespace glimmercube::cli {

/// The program's own description, shared by the help and the man page.
QString programDescription();
/// How commands print their results and failures.
QString outputConventions();
/// How to give a ROOT or NAME that begins with "-".
QString optionsEndNote();
/// The exit statuses every command shares.
QList<ExitMeaning> programExitStatus();
/// The environment variables the program reads, with what they do.
QList<QPair<QString, QString>> environmentVariables();

/// The version line: "glimmercube-cli 1.0.0".
QString versionText();

/// The program's help: usage, commands, options, output and exit status.
QString programHelp();

/// One command's help: usage, what it reads and writes, arguments, options, output, exit status.
QString commandHelp(const Command &command);

/// An option as the help and the man page name it: "-h, --help" or "--count N".
QString optionLabel(const Option &option);

} // namespace glimmercube::cli
