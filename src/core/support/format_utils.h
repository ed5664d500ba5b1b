#pragma once

#include <QString>

namespace glimmercube {

/// Text forms of sizes and paths for the screens.
class FormatUtils
{
public:
    FormatUtils() = delete;

    /// "1.5 KB": the count divided by 1024 while it is at least 1024, up to "TB", with one
    /// decimal. Negative counts stay in bytes ("-5.0 B"). Never fails.
    static QString formatBytes(qint64 bytes);

    /// The last component of a path split at runs of "/" and "\"; the whole path when it has
    /// no separator or ends with one. Never fails.
    static QString displayNameForPath(const QString &path);
};

} // namespace glimmercube
