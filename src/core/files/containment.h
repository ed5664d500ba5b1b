#pragma once

#include <QString>

namespace glimmercube {

/// True when `path` is a relative path that cannot climb out of the directory it is joined to:
/// no ".." component (either separator counts), no leading "/" or backslash, no drive letter
/// such as "C:". The empty path (the directory itself) is safe. Never fails.
bool isSafeRelativePath(const QString &path);

/// True when `name` is one plain file name: not empty, not "." or "..", no "/", backslash or
/// NUL character. Never fails.
bool isSafeFileName(const QString &name);

/// Where a write to `path` lands: the file it resolves to, every link followed, when that lies
/// inside `root`, spelled as `root` + "/" + the rest. A link in `path` that stays on the device is
/// thus written through and survives. Throws Failure ("Cannot write file '<path>': the file
/// links outside the device") when the file or a directory above it leads off `root`, or when it
/// is a dangling link.
QString writeTargetInsideRoot(const QString &root, const QString &path);

/// True when `path`, with every link resolved, is `root` itself or lies below it. A path that
/// does not exist yet is judged by its parent directory. A missing root answers false. Never fails.
bool staysInsideRoot(const QString &root, const QString &path);

} // namespace glimmercube
