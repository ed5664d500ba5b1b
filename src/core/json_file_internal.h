#pragma once

#include <QByteArray>
#include <QString>

// Shared between the reading and the writing half of the JSON file module; not for other callers.
namespace glimmercube::json::detail {

enum class Counting { Counted, Uncounted };

/// The bytes of a regular file of at most `maxFileSize` bytes; throws Failure otherwise.
QByteArray readBounded(const QString &path, Counting counting);

} // namespace glimmercube::json::detail
