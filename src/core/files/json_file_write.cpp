/*
 * Writes, removes and sweeps files for the JSON code, raising a Failure when something goes wrong.
 * A JSON value is turned into bytes first, then the size limit and the kind of target are checked,
 * the file is replaced, and the result is read back and compared. The folder-relative variant
 * follows the same steps, starting from an open folder descriptor. Names of temporary files are
 * built and recognised here by one shared spelling, which the sweep relies on to tell leftovers
 * from other files.
 */
#include "core/files/json_file.h"

#include "core/files/json_file_internal.h"
#include "core/support/failure.h"

#include <QDir>
#include <QFileInfo>

#include <limits>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace glimmercube::json {
namespace {

// A link could lead off the device (callers resolve the links they allow first); a directory or
// special file in the target's place is never ours to replace.
#ifdef Q_OS_UNIX
void refuseUnsafeTargetAt(int folder, const QByteArray &name, const QString &path)
{
    struct stat status
    {};
    // Without AT_SYMLINK_NOFOLLOW the status would describe what a link points to, and the link
    // test below could never match.
    if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return; // a missing target is created; any other problem surfaces when writing
    if (S_ISLNK(status.st_mode))
        throw detail::writeFailure(path, QStringLiteral("Is a symbolic link"));
    if (S_ISDIR(status.st_mode))
        throw detail::writeFailure(path, qt_error_string(EISDIR));
    if (!S_ISREG(status.st_mode))
        throw detail::writeFailure(path, QStringLiteral("Not a regular file"));
}
#endif

void refuseUnsafeTarget(const QString &path)
{
#ifdef Q_OS_UNIX
    refuseUnsafeTargetAt(AT_FDCWD, QFile::encodeName(path), path);
#else
    const QFileInfo info(path);
    // Links are tested first because exists() follows them: a link whose target is gone counts as
    // missing and would slip past the later tests.
    if (info.isSymLink() || info.isJunction())
        throw detail::writeFailure(path, QStringLiteral("Is a symbolic link"));
    if (info.exists() && info.isDir())
        throw detail::writeFailure(path, QStringLiteral("Is a directory"));
    if (info.exists() && !info.isFile())
        throw detail::writeFailure(path, QStringLiteral("Not a regular file"));
#endif
}

} // namespace

namespace detail {

Failure writeFailure(const QString &path, const QString &reason)
{
    return Failure::fromSystem(QStringLiteral("Cannot write file '%1': %2").arg(path, reason));
}

// Seven base-36 digits hold any 32-bit number, the largest being 1z141z3; 35 becomes 000000z.
QByteArray temporarySuffix(quint32 random)
{
    // Always seven digits, so that a name spells one number one way only.
    return temporaryMarker + QByteArray::number(random, 36).rightJustified(7, '0') + ".tmp";
}

Failure removeFailure(const QString &path, const QString &reason)
{
    return Failure::fromSystem(QStringLiteral("Cannot remove file '%1': %2").arg(path, reason));
}

Failure folderFailure(const QString &path, const QString &reason)
{
    return Failure::fromSystem(QStringLiteral("Cannot create folder '%1': %2").arg(path, reason));
}

#ifdef Q_OS_UNIX
bool writeBytesAt(int folder, const QByteArray &name, const QString &path, const QByteArray &data,
                  const QDateTime &modified)
{
    // Checked before the target is touched, so data over the limit leaves the old file as it was;
    // exactly maxFileSize bytes still pass.
    if (data.size() > maxFileSize)
        throw writeFailure(path, QStringLiteral("File too large"));
    refuseUnsafeTargetAt(folder, name, path);
    const bool timeSet = replaceFileAt(folder, name, path, data, modified);
    // O_NOFOLLOW keeps the read-back from following a link put in the file's place after the check
    // above.
    if (readBoundedAt(folder, name, path, O_NOFOLLOW, Counting::Uncounted) != data)
        throw writeFailure(path,
                           QStringLiteral("The file reads back different from what was written"));
    return timeSet;
}
#endif

} // namespace detail

// The whole value is serialised before the disk is touched, so one that cannot be written, such as
// a string with invalid UTF-8, leaves the existing file alone.
void writeFile(const QString &path, const Json &value)
{
    QByteArray data;
    try {
        data = writtenForm(value);
    } catch (const nlohmann::json::exception &error) {
        throw Failure::fromSystem(QString::fromUtf8(error.what()));
    }
    writeBytes(path, data);
}

bool writeBytes(const QString &path, const QByteArray &data, const QDateTime &modified)
{
    if (data.size() > maxFileSize)
        throw detail::writeFailure(path, QStringLiteral("File too large"));
    refuseUnsafeTarget(path);
    const bool timeSet = detail::replaceFile(path, data, modified);

    // Files are small: reading back through the path once more catches a rename the file system
    // acknowledged but did not carry out.
    if (detail::readBounded(path, detail::Counting::Uncounted) != data)
        throw detail::writeFailure(
            path, QStringLiteral("The file reads back different from what was written"));
    return timeSet;
}

void writeBytes(const QString &path, const QByteArray &data)
{
    writeBytes(path, data, QDateTime());
}

// Goes straight to the replacement: unlike writeBytes, it applies no size limit or target check
// here and does not read the file back.
void writeWholeFile(const QString &path, const QByteArray &data)
{
    detail::replaceFile(path, data, QDateTime());
}

void createFolders(const QString &path)
{
    // Collected from the deepest folder upwards but prepended, so parents get created first: for
    // /a/b/c with only /a present, the list is /a/b, /a/b/c.
    QStringList missing;
    for (QFileInfo folder(path); !folder.exists() && !folder.isSymLink();
         folder = QFileInfo(folder.absolutePath())) {
        if (folder.absoluteFilePath() == folder.absolutePath())
            break; // the file system's root
        missing.prepend(folder.absoluteFilePath());
    }
    for (const QString &folder : std::as_const(missing))
        detail::createFolder(folder);
    // Also catches a path that already exists as a file, for which the loop above collects
    // nothing.
    if (!QFileInfo(path).isDir())
        throw detail::folderFailure(path, QStringLiteral("Not a directory"));
}

QString temporaryFileName(const QString &target, quint32 random)
{
    return target + QString::fromLatin1(detail::temporarySuffix(random));
}

bool isTemporaryFileName(const QString &fileName)
{
    // A name that is nothing but the suffix is refused too, since a target name must precede it.
    if (fileName.size() <= temporarySuffixLength)
        return false;
    const QStringView suffix = QStringView(fileName).last(temporarySuffixLength);
    const QStringView digits = suffix.sliced(sizeof(temporaryMarker) - 1, 7);
    bool ok = false;
    // Parsed as 64 bits because seven digits can exceed 32: zzzzzzz is 78364164095, which the
    // range test refuses. 000000Z reads as 35 but spells back as 000000z, so it does not match.
    const qulonglong random = digits.toULongLong(&ok, 36);
    // Spelled back as the writer spells it: lower case, seven digits, nothing beyond 32 bits.
    return ok && random <= std::numeric_limits<quint32>::max()
        && suffix == QLatin1String(detail::temporarySuffix(quint32(random)));
}

void sweepTemporaryFiles(const QStringList &paths, TemporarySweep &sweep,
                         std::chrono::seconds minimumAge)
{
    // Taken once, so every file in the list is measured against the same moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QString &path : paths) {
        const QFileInfo entry(path);
        if (!isTemporaryFileName(entry.fileName()) || entry.isSymLink() || !entry.isFile())
            continue;
        // A time ahead of the clock is a writer's on a computer whose clock runs ahead.
        if (entry.lastModified().toUTC().secsTo(now) < minimumAge.count()) {
            // With a minimum age of 60 seconds, a file changed 45 seconds ago is spared, as its
            // writer may still be at work; one of exactly 60 is removed.
            sweep.spared.append(path);
            continue;
        }
        try {
            detail::removeEntry(path);
            sweep.removed.append(path);
        } catch (const Failure &failure) {
            // One file that cannot be removed is recorded and the sweep goes on with the rest.
            sweep.failed.append(failure.description());
        }
    }
}

TemporarySweep sweepTemporaryFolder(const QString &folder, std::chrono::seconds minimumAge)
{
    TemporarySweep sweep;
    const QDir directory(folder);
    if (!directory.exists()) {
        sweep.failed.append(QStringLiteral("Cannot list directory '%1'").arg(folder));
        return sweep;
    }
    // Hidden entries are listed as well, because a temporary file keeps the start of its target's
    // name, which may be a dot. Subfolders are not entered.
    QStringList paths;
    for (const QString &name : directory.entryList(QDir::Files | QDir::Hidden | QDir::System))
        paths.append(folder + QLatin1Char('/') + name);
    sweepTemporaryFiles(paths, sweep, minimumAge);
    return sweep;
}

// Recognises the error by its text, so it holds only for descriptions that include the system's
// message unchanged and in the same language.
bool isNoSpaceFailure(const QString &description)
{
#ifdef Q_OS_WIN
    const int noSpace = ERROR_DISK_FULL;
#else
    const int noSpace = ENOSPC;
#endif
    // The writer's failures carry the operating system's own words for the error.
    return description.contains(qt_error_string(noSpace));
}

void removeFile(const QString &path)
{
    detail::removeEntry(path);
}

} // namespace glimmercube::json
