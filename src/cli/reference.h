#pragma once

#include <QString>

namespace glimmercube::cli {

/// The manual page glimmercube-cli(1), in roff, built from the command table.
QString manPage();

/// The bash completion script, built from the command table: it completes command names, each
/// command's options, folders for ROOT and option values that are folders, and command names
/// after "help".
QString bashCompletion();

} // namespace glimmercube::cli
