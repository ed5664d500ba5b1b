#pragma once

#include "core/files/json_file.h"
#include "core/scenes/packaged_scenes.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace glimmercube::cli {

/// The arguments of a command after the options every command shares have been taken out.
struct CommonArguments
{
    /// The packaged scene set: the one given by `--assets DIR`, else the built-in one.
    std::shared_ptr<const PackagedScenes> packaged;
    /// The remaining arguments, in order.
    QStringList rest;
};

/// Takes `--assets DIR` (or `--assets=DIR`) out of `arguments`. Prints a message on standard
/// error and answers nothing when the option lacks its directory or the directory does not exist.
std::optional<CommonArguments> parseCommonArguments(const QStringList &arguments);

/// Prints `value` in its written form and a line break on standard output; returns 0.
int printJson(const Json &value);

/// Prints `message` and a line break on standard error; returns 1.
int fail(const QString &message);

/// A JSON string from a QString.
Json toJson(const QString &text);

/// A JSON array of strings.
Json toJson(const QStringList &texts);

} // namespace glimmercube::cli
