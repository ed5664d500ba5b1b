#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace glimmercube {

/// JSON as the device's files hold it: member order is kept as read.
using Json = nlohmann::ordered_json;

namespace json {

/// Parses UTF-8 JSON text. Throws Failure with the parser's words on invalid UTF-8 or JSON.
Json parse(const QByteArray &text);

/// Reads a whole file as UTF-8 JSON. Throws Failure with the operating system's words
/// ("No such file or directory", "Permission denied") or the parser's.
Json readFile(const QString &path);

/// `readFile`, requiring the top-level value to be an object; throws Failure otherwise.
Json readObject(const QString &path);

/// The object in the file, or nothing when it cannot be read, is not JSON or not an object.
/// Never throws.
std::optional<Json> tryReadObject(const QString &path) noexcept;

/// The written form of a JSON file: two-space indent, one member or item per line, "[]" and
/// "{}" when empty, non-ASCII characters as they are, no line break after the last brace.
QByteArray writtenForm(const Json &value);

/// Replaces the whole file at `path` with the written form of `value`. A write that fails or is
/// cut short leaves the previous file as it was. Throws Failure.
void writeFile(const QString &path, const Json &value);

/// How many files `readFile` has opened in this process; tests and benchmarks read it to check
/// that an operation reads each file once.
quint64 filesRead() noexcept;

} // namespace json
} // namespace glimmercube
