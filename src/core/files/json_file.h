#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <QStringList>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace glimmercube {

/// JSON as the device's files hold it: member order is kept as read.
using Json = nlohmann::ordered_json;

namespace json {

// Limits on what the reader accepts. A device file is a few kilobytes; these bounds keep a hostile
// file from costing unbounded memory, time or stack. Copying or dumping a value recurses once per
// level, so the depth limit also keeps every later use of a read value safe on a 1 MiB stack.
inline constexpr qint64 maxFileSize = 4 * 1024 * 1024;
inline constexpr int maxDepth = 256;
// Member insertion into an ordered object is a linear scan, so both the members of one object
// and the members of all objects in one file are bounded.
inline constexpr int maxMembersPerObject = 10000;
inline constexpr int maxMembersPerFile = 100000;

/// Parses UTF-8 JSON text (a byte-order mark before it is skipped). What JSON allows but a double
/// or UTF-16 cannot hold is kept as spelled, so writing the value back spells it as read:
/// integers beyond 64 bits, numbers beyond a double and the integer -0 by their spelling (see
/// `verbatimNumberSpelling`), and an escaped surrogate without its partner ("\ud800") as its
/// escape inside the string (shown as U+FFFD by `textOf`). Throws Failure with the parser's words
/// on invalid UTF-8 or JSON, and on nesting or member counts beyond the limits above (checked
/// while parsing, so no oversized value is ever built).
Json parse(const QByteArray &text);

/// Where `parsePartially` stopped before the end of a text.
struct ParseStop
{
    enum Cause {
        EndOfText, ///< the text ended before the value did
        Unexpected, ///< the text holds something the parser cannot take there
        Limit, ///< the value goes beyond one of the limits above
    };
    Cause cause = EndOfText;
    /// The byte that could not be taken (Unexpected), the text's size (EndOfText), or -1 (Limit).
    qsizetype offset = -1;
    /// The limit's words, such as "nesting deeper than 256 levels"; empty unless Limit.
    QString limit;
};

/// What `parsePartially` read of a text.
struct PartialParse
{
    /// The value as far as it was read: a container still open where reading stopped holds the
    /// members and items completed before; a member whose value had not begun is null (a repeated
    /// name keeps its earlier value).
    Json value;
    /// The pointer of the value being read where reading stopped; it and every value above it are
    /// unfinished. Nothing when the top-level value was read whole.
    std::optional<Json::json_pointer> unfinished;
    /// Why reading stopped before the end of the text; nothing when the whole text was read.
    std::optional<ParseStop> stop;

    /// Whether the value at `pointer` was read to its end: it is not on the way to the unfinished
    /// one. Never fails.
    bool isComplete(const Json::json_pointer &pointer) const;
};

/// Reads `text` as `parse` does, but at the first fault, or a value beyond the limits, it stops
/// instead of failing, and answers what it read up to there. Never fails.
PartialParse parsePartially(const QByteArray &text);

/// The spelling of a number that `parse` kept as written; nothing for any other value. Never fails.
std::optional<std::string> verbatimNumberSpelling(const Json &value) noexcept;

/// The text of a JSON string exactly as stored, a leading U+FEFF included; a lone surrogate
/// reads as U+FFFD. Never fails.
QString textOf(std::string_view utf8);

/// Reads a whole file as UTF-8 JSON. Throws Failure with the operating system's words
/// ("No such file or directory", "Permission denied") or the parser's; also refuses anything that
/// is not a regular file (never blocks on a FIFO) and files larger than `maxFileSize`.
Json readFile(const QString &path);

/// `readFile`, requiring the top-level value to be an object; throws Failure otherwise.
Json readObject(const QString &path);

/// The object in the file, or nothing when it cannot be read, is not JSON or not an object.
/// Never throws.
std::optional<Json> tryReadObject(const QString &path) noexcept;

/// The raw bytes of a regular file of at most `maxFileSize` bytes, with the same refusals as
/// `readFile`. Throws Failure.
QByteArray readBytes(const QString &path);

/// The same bytes as `readBytes`, with the file's modification time in whole seconds since the
/// epoch as the one open saw it. Throws Failure.
QByteArray readBytes(const QString &path, qint64 &modifiedSeconds);

/// The written form of a JSON file: two-space indent, one member or item per line, "[]" and
/// "{}" when empty, non-ASCII characters as they are, no line break after the last brace;
/// integers beyond 64 bits as their digits. Throws nlohmann's type_error on a string that is no
/// valid UTF-8 (only values built in code can hold one).
QByteArray writtenForm(const Json &value);

/// The value as one line of JSON text without blanks, as `writtenForm` spells its parts; invalid
/// UTF-8 in a string is replaced. Never fails.
QString compactForm(const Json &value);

/// `writeBytes` of the written form of `value`. Throws Failure as `writeBytes` does.
void writeFile(const QString &path, const Json &value);

/// The guarded writer, which every write to a device goes through: replaces the whole file at
/// `path` with `data`, through a temporary file beside it (see `temporaryFileName`) that is
/// checked, synced and read back before it is renamed over the target; works on file systems that keep no permissions or owners (FAT). Returns only once the
/// bytes and the directory entry that names them are on the medium, so that a stick pulled
/// after it holds the new file. Refuses a target that is a symbolic link or not a regular file,
/// and data larger than `maxFileSize`. A write that fails, is cut short or reads back different
/// leaves the previous file byte for byte; a failure found after the rename (the rename cannot
/// be put on the medium, the file reads back different through its path) is still reported.
/// Throws Failure naming the cause in the operating system's words ("No space left on device",
/// "Permission denied", "Read-only file system").
void writeBytes(const QString &path, const QByteArray &data);

/// `writeBytes`, the file taking the modification time `modified` before its bytes reach the
/// medium, so that the time lasts as they do. Returns false when the file system refused the
/// time (the bytes are written). Throws Failure as `writeBytes` does.
bool writeBytes(const QString &path, const QByteArray &data, const QDateTime &modified);

/// The guarded writer's steps for a file of any size that the app keeps off the device (a
/// backup archive), on the medium when it returns: a link at `path` is replaced, not followed.
/// Throws Failure as `writeBytes` does.
void writeWholeFile(const QString &path, const QByteArray &data);

/// Creates the folder `path` and those missing above it, each on the medium before the next is
/// made, so that a file written into it lasts with it. Throws Failure ("Cannot create folder
/// '<path>': <reason>").
void createFolders(const QString &path);

/// The mark in every temporary file name of the guarded writer, so that no file another
/// program or a person named is ever taken for one: "<target>.~gc<7 base-36 digits>.tmp". Every
/// character is one a FAT long name and Windows hold.
inline constexpr char temporaryMarker[] = ".~gc";

/// How much longer than its target's name the writer's temporary file is: ".~gc<7 digits>.tmp".
inline constexpr qsizetype temporarySuffixLength = 15;

/// The name the guarded writer gives the temporary file of `target` for the number `random`:
/// `target`, `temporaryMarker`, `random` in seven base-36 digits (0-9, a-z) and ".tmp". Never
/// fails.
QString temporaryFileName(const QString &target, quint32 random);

/// Whether `fileName` is a name `temporaryFileName` gives, exactly as it spells it: a name that
/// merely looks like a temporary ("todo.1234567.tmp", another case, more digits) is none. Never
/// fails.
bool isTemporaryFileName(const QString &fileName);

/// What a sweep of the guarded writer's leftover temporary files did; full paths.
struct TemporarySweep
{
    QStringList removed;
    QStringList spared; ///< younger than the minimum age: a writer may still be at work
    QStringList failed; ///< "Cannot remove file '<path>': <reason>", or a folder not listed

    bool operator==(const TemporarySweep &other) const = default;
};

/// How old a temporary file must be before a sweep removes it: a write takes seconds, and FAT
/// keeps times to 2 seconds, so a younger one may be another instance's write at work now.
inline constexpr std::chrono::seconds temporaryMinimumAge{60};

/// The one rule of every sweep: removes from `paths` (files of one or more folders) those whose
/// name `isTemporaryFileName` takes, that are regular files (never a link or a folder), and
/// that were last changed at least `minimumAge` ago; each removal on the medium before the
/// next. Adds what it did to `sweep`. Never fails: what cannot be removed stays and is reported.
void sweepTemporaryFiles(const QStringList &paths, TemporarySweep &sweep,
                         std::chrono::seconds minimumAge = temporaryMinimumAge);

/// `sweepTemporaryFiles` of the files directly in `folder` (not below it). Never fails: a
/// folder that cannot be listed is reported in `failed`.
TemporarySweep sweepTemporaryFolder(const QString &folder,
                                    std::chrono::seconds minimumAge = temporaryMinimumAge);

/// Whether `description`, a failure of the guarded writer, is the medium's want of room ("No
/// space left on device", as the operating system words it). Never fails.
bool isNoSpaceFailure(const QString &description);

/// Removes the file at `path` from the device: a link is removed itself, never what it points
/// to; a directory is refused. Returns once the removal is on the medium, so it lasts on FAT too.
/// Throws Failure ("Cannot remove file '<path>': <reason>" in the operating system's words).
void removeFile(const QString &path);

/// How many files `readFile` has opened in this process; tests and benchmarks read it to check
/// that an operation reads each file once.
quint64 filesRead() noexcept;

} // namespace json
} // namespace glimmercube
