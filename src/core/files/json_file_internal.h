#pragma once

#include "core/files/json_file.h"
#include "core/support/failure.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

// Shared between the reading and the writing half of the JSON file module; not for other callers.
namespace glimmercube::json::detail {

// What the reader masks before the parser sees a text, so that what JSON allows but the parser
// cannot keep is read as spelled (see json_mask.cpp).

// A number token the parser would not keep as written, by its place among the number tokens.
struct VerbatimNumber
{
    std::size_t ordinal;
    std::string spelling;
};

// An escape of one surrogate without its partner: valid JSON, but the parser refuses it. It is
// read as U+FFFF, and the builder puts the escape back at that U+FFFF, counted among the U+FFFF
// characters of its string (the string being counted among all strings and keys).
struct LoneSurrogate
{
    std::size_t stringOrdinal;
    std::size_t occurrence;
    std::string escape;
};

struct Masks
{
    std::vector<VerbatimNumber> numbers;
    std::vector<LoneSurrogate> surrogates;
    bool empty() const { return numbers.empty() && surrogates.empty(); }
};

/// The UTF-8 of U+FFFF, the stand-in for a lone surrogate escape in masked text.
inline constexpr char kPlaceholderUtf8[] = "\xEF\xBF\xBF";

/// Whether `spelling` is an integer as JSON spells it.
bool isIntegerSpelling(std::string_view spelling);

/// `text` with what the parser cannot keep as written replaced by stand-ins of the same length,
/// recorded in `masks` for the builder to put back.
QByteArray maskUnkeepable(const QByteArray &text, Masks &masks);

enum class Counting { Counted, Uncounted };

/// The bytes of a regular file of at most `maxFileSize` bytes; throws Failure otherwise. Sets
/// `modifiedSeconds`, when given, to the file's modification time in whole seconds since the epoch,
/// taken from the same open.
QByteArray readBounded(const QString &path, Counting counting, qint64 *modifiedSeconds = nullptr);

/// The value that holds a number by its spelling in the text: an integer beyond 64 bits, a number
/// beyond a double, the integer -0.
Json verbatimNumber(std::string_view spelling);

/// The bytes that stand for a lone surrogate escape (`escape`, six characters such as "\ud800")
/// inside a string value: 0xFF, which valid UTF-8 never holds, then the escape as spelled.
std::string loneSurrogate(std::string_view escape);

/// What the temporary file of a write adds to the target's name: `temporaryMarker` + `random` in
/// seven base-36 digits + ".tmp". `isTemporaryFileName` recognises exactly these.
QByteArray temporarySuffix(quint32 random);

/// "Cannot write file '<path>': <reason>", the failure of every step of a write.
Failure writeFailure(const QString &path, const QString &reason);

/// "Cannot remove file '<path>': <reason>".
Failure removeFailure(const QString &path, const QString &reason);

/// "Cannot create folder '<path>': <reason>".
Failure folderFailure(const QString &path, const QString &reason);

/// Puts `data` in the place of the file at `path` (a regular file, or nothing yet; never a link):
/// writes a temporary file beside it, checks every write, gives it the time `modified` (when
/// valid), syncs it, reads it back, renames it over the target and puts the rename on the
/// medium. Permissions and owner are carried over where the file system keeps them and skipped
/// where it refuses. Until the rename the target is untouched and the temporary file is removed
/// again. Returns whether the time was set. Throws Failure naming the failing step's cause in
/// the operating system's words.
bool replaceFile(const QString &path, const QByteArray &data, const QDateTime &modified);

/// Removes the file or link at `path` (never a directory) and puts the removal on the medium.
/// Throws Failure naming the cause in the operating system's words.
void removeEntry(const QString &path);

/// Creates the one folder `path` (its parent exists) and puts it on the medium. Throws Failure
/// naming the cause in the operating system's words.
void createFolder(const QString &path);

#ifdef Q_OS_UNIX
// The same steps relative to a folder held open (`folder`, a descriptor), on its entry `name`;
// `path` names the file in messages. The path forms above open the parent and call these, so
// both take exactly the same steps in the same order.

/// `readBounded` of `name` in `folder`, opened with the extra open `flags` (O_NOFOLLOW).
QByteArray readBoundedAt(int folder, const QByteArray &name, const QString &path, int flags,
                         Counting counting, qint64 *modifiedSeconds = nullptr);
/// `replaceFile` of `name` in `folder`.
bool replaceFileAt(int folder, const QByteArray &name, const QString &path, const QByteArray &data,
                   const QDateTime &modified);
/// `removeEntry` of `name` in `folder`.
void removeEntryAt(int folder, const QByteArray &name, const QString &path);
/// `createFolder` of `name` in `folder`.
void createFolderAt(int folder, const QByteArray &name, const QString &path);
/// `json::writeBytes` of `name` in `folder`: the same refusals, the same read back (never through
/// a link).
bool writeBytesAt(int folder, const QByteArray &name, const QString &path, const QByteArray &data,
                  const QDateTime &modified);
#endif

#ifdef Q_OS_WIN
/// The verbatim form (\\?\E:\...) in which the Windows steps hand a path to the system: made
/// absolute and clean, so that names the Win32 layer would take for devices (CON, aux.json) or
/// trim, and paths beyond MAX_PATH, reach the file itself.
std::wstring nativePath(const QString &path);
#endif

} // namespace glimmercube::json::detail
