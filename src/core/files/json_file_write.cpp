#include "core/files/json_file.h"

#include "core/files/json_file_internal.h"
#include "core/support/failure.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <limits>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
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

QByteArray temporarySuffix(quint32 random)
{
    // Always seven digits, so that few names a person would give a file look like one.
    return '.' + QByteArray::number(random, 36).rightJustified(7, '0') + ".tmp";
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
    if (data.size() > maxFileSize)
        throw writeFailure(path, QStringLiteral("File too large"));
    refuseUnsafeTargetAt(folder, name, path);
    const bool timeSet = replaceFileAt(folder, name, path, data, modified);
    if (readBoundedAt(folder, name, path, O_NOFOLLOW, Counting::Uncounted) != data)
        throw writeFailure(path,
                           QStringLiteral("The file reads back different from what was written"));
    return timeSet;
}
#endif

} // namespace detail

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

void writeWholeFile(const QString &path, const QByteArray &data)
{
    detail::replaceFile(path, data, QDateTime());
}

void createFolders(const QString &path)
{
    QStringList missing;
    for (QFileInfo folder(path); !folder.exists() && !folder.isSymLink();
         folder = QFileInfo(folder.absolutePath())) {
        if (folder.absoluteFilePath() == folder.absolutePath())
            break; // the file system's root
        missing.prepend(folder.absoluteFilePath());
    }
    for (const QString &folder : std::as_const(missing))
        detail::createFolder(folder);
    if (!QFileInfo(path).isDir())
        throw detail::folderFailure(path, QStringLiteral("Not a directory"));
}

bool isTemporaryFileName(const QString &fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^.+(\\.[0-9a-z]{7}\\.tmp)$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    const qulonglong random = match.captured(1).mid(1).chopped(4).toULongLong(&ok, 36);
    // Spelled back as the writer spells it: nothing beyond 32 bits ("1z141z3").
    return ok && random <= std::numeric_limits<quint32>::max()
        && QString::fromLatin1(detail::temporarySuffix(quint32(random))) == match.captured(1);
}

QStringList removeLeftoverTemporaries(const QString &folder, const QStringList &targets,
                                      qint64 minimumAgeSeconds)
{
    QStringList removed;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        const QString target = name.chopped(qMin(name.size(), temporarySuffixLength));
        if (entry.isSymLink() || !entry.isFile() || !targets.contains(target)
            || !isTemporaryFileName(name)
            || entry.lastModified().toUTC().secsTo(now) < minimumAgeSeconds)
            continue;
        try {
            detail::removeEntry(entry.absoluteFilePath());
            removed.append(entry.absoluteFilePath());
        } catch (const Failure &) {
            // Left for the next write.
        }
    }
    return removed;
}

void removeFile(const QString &path)
{
    detail::removeEntry(path);
}

} // namespace glimmercube::json
