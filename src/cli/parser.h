#pragma once

#include "cli/commands.h"

#include <optional>

namespace glimmercube::cli {

/// A command's arguments taken apart against its table entry.
struct ParsedArguments
{
    Invocation invocation;
    bool help = false; ///< -h or --help was given: show the help, run nothing
    bool json = false; ///< --json was given
    std::optional<QString> error; ///< the first usage error, in plain words
};

/// Takes `arguments` (those after the command's name) apart: options anywhere before "--", as
/// "--name value", "--name=value" or a short form; everything else, and everything after "--",
/// is positional. An option's value is the next argument whatever it looks like. Anything else
/// that begins with "-" is an unknown option, never a positional argument. Never fails: a usage
/// error is recorded, and parsing goes on so that a later --help or --json still counts.
ParsedArguments parseArguments(const Command &command, const QStringList &arguments);

} // namespace glimmercube::cli
