#pragma once

#include "core/content/device_scenes.h"
#include "core/files/json_file.h"

#include <QStringList>

#include <exception>
#include <optional>

namespace glimmercube::cli {

/// A command's failure with its exit status, thrown to the runner, which reports it.
struct CommandError
{
    int code;
    QString message;
};

/// Throws a CommandError.
[[noreturn]] void failWith(int code, const QString &message);

/// Where failures are reported from now on: as "glimmercube-cli COMMAND: message" lines, or as
/// JSON objects when `json` is set. `command` may be empty (the program itself).
void setErrorStyle(const QString &command, bool json);

/// Reports a failure on standard error in the chosen style: one line of plain words, or one
/// line `{"error": "...", "code": N}`. Returns `code`.
int reportError(int code, const QString &message);

/// The text of a core failure in plain words: without the "Exception: " and "FormatException: "
/// prefixes and without the JSON parser's internal codes. Never fails.
QString plainWords(const QString &failureText);

/// `plainWords` of the description of `error`. Never fails.
QString describePlainly(std::exception_ptr error);

/// A path or file name quoted for a message: 'name'.
QString quoted(const QString &path);

/// Prints `value` in its written form and a line break on standard output; returns Done.
int printJson(const Json &value);

/// Prints `value` as one compact line on standard output, for streams of documents.
void printJsonLine(const Json &value);

/// A JSON string from a QString.
Json toJson(const QString &text);

/// A JSON array of strings.
Json toJson(const QStringList &texts);

/// A JSON number, or null when absent.
Json toJson(const std::optional<qint64> &number);

/// Fails with NotADevice unless `root` is a folder.
void requireFolder(const QString &root);

/// The device at `root`, checked for use: a folder whose show card, where there is one, can be
/// read, and whose scenes folder can be listed. Fails with NotADevice otherwise, saying what is
/// wrong with a damaged show card (Failed when only the listing fails). A folder without a show
/// card is a device without scenes.
DeviceScenes openDevice(const QString &root);

/// Fails with Failed unless the device has a show card and the scenes folder it names.
void requireScenesFolder(DeviceScenes &device);

/// Removes the leftover temporary files of killed writes from the device at `root`
/// (sweepLeftoverTemporaries), as every command does just before it writes to a device; the
/// paths it removed. Never fails.
QStringList sweepBeforeWriting(const QString &root);

/// What the help of every command that writes to a device says about that sweep.
QString sweepHelp();

} // namespace glimmercube::cli
