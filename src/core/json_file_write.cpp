#include "core/json_file.h"

#include "core/failure.h"
#include "core/json_file_internal.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace glimmercube::json {
namespace {

Failure writeFailure(const QString &path, const QString &reason)
{
    return Failure::fromSystem(QStringLiteral("Cannot write file '%1': %2").arg(path, reason));
}

// QSaveFile writes through a link at the target, which could lead off the device; and a
// directory or special file in the target's place is never ours to replace.
void refuseUnsafeTarget(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return; // a missing target is created; any other problem surfaces when opening
    if (S_ISLNK(status.st_mode))
        throw writeFailure(path, QStringLiteral("Is a symbolic link"));
    if (S_ISDIR(status.st_mode))
        throw writeFailure(path, qt_error_string(EISDIR));
    if (!S_ISREG(status.st_mode))
        throw writeFailure(path, QStringLiteral("Not a regular file"));
#else
    const QFileInfo info(path);
    if (info.isSymLink() || info.isJunction())
        throw writeFailure(path, QStringLiteral("Is a symbolic link"));
    if (info.exists() && info.isDir())
        throw writeFailure(path, QStringLiteral("Is a directory"));
    if (info.exists() && !info.isFile())
        throw writeFailure(path, QStringLiteral("Not a regular file"));
#endif
}

#ifdef Q_OS_UNIX
// QSaveFile reports a target it may not replace in its own words; the OS's ("Read-only file
// system", "Permission denied") are the ones the user's message table knows.
QString openRefusal(QSaveFile &file, const QString &path)
{
    if (::access(QFile::encodeName(path).constData(), W_OK) != 0 && errno != ENOENT)
        return qt_error_string(errno);
    return file.errorString();
}

// A write cut short by a full disk or a file-size limit can come back short without an error.
// Writing the rest once more, straight to the descriptor, makes the OS say why; the temporary
// file is discarded anyway.
QString shortWriteReason(QSaveFile &file, const QByteArray &data)
{
    struct stat status {};
    const int fd = file.handle();
    if (fd >= 0 && ::fstat(fd, &status) == 0 && status.st_size < data.size()) {
        const qsizetype at = qsizetype(status.st_size);
        if (::pwrite(fd, data.constData() + at, size_t(data.size() - at), off_t(at)) < 0)
            return qt_error_string(errno);
    }
    return QStringLiteral("No space left on device");
}

// Reads the temporary file through its own descriptor, before it replaces the target, so a write
// the file system quietly dropped is caught while the old file still stands.
bool temporaryHolds(QSaveFile &file, const QByteArray &data)
{
    const int fd = file.handle();
    if (fd < 0)
        return true; // nothing to check through; the read-back after the rename still runs
    QByteArray back(data.size() + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < back.size()) {
        const ssize_t got = ::pread(fd, back.data() + filled, size_t(back.size() - filled), off_t(filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno == EBADF; // opened write-only: leave it to the read-back
        if (got == 0)
            break;
        filled += got;
    }
    back.truncate(filled);
    return back == data;
}

// The rename is only durable once the directory entry is on the disk; FAT has no journal to
// replay it after the stick is pulled.
void syncDirectoryOf(const QString &path)
{
    const QByteArray directory = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd); // some file systems refuse syncing a directory; the file itself is synced already
    ::close(fd);
}
#else
QString openRefusal(QSaveFile &file, const QString &)
{
    return file.errorString();
}

QString shortWriteReason(QSaveFile &, const QByteArray &)
{
    return QStringLiteral("No space left on device");
}

bool temporaryHolds(QSaveFile &, const QByteArray &)
{
    return true;
}

void syncDirectoryOf(const QString &)
{
}
#endif

// An indexer or virus scanner that holds the old file open makes the rename fail for a moment on
// Windows; elsewhere a failed rename will not heal by itself.
#ifdef Q_OS_WIN
constexpr int kCommitAttempts = 5;
#else
constexpr int kCommitAttempts = 1;
#endif

// One attempt; answers the reason the rename failed, or nothing when the new file is in place.
// Every failure before the rename cancels the temporary file, so the target is never touched.
std::optional<QString> writeOnce(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw writeFailure(path, openRefusal(file, path));

    // commit() can report success after a short write on a full disk, so every step is checked
    // before the new file replaces the old one.
    const qint64 written = file.write(data);
    const bool flushed = written == data.size() && file.flush();
    if (!flushed || file.error() != QFileDevice::NoError || !temporaryHolds(file, data)) {
        QString reason = file.error() != QFileDevice::NoError ? file.errorString() : QString();
        if (reason.isEmpty())
            reason = flushed ? QStringLiteral("Input/output error") : shortWriteReason(file, data);
        file.cancelWriting();
        file.commit();
        throw writeFailure(path, reason);
    }
    if (file.commit())
        return std::nullopt;
    return file.errorString();
}

} // namespace

void writeFile(const QString &path, const Json &value)
{
    QByteArray data;
    try {
        data = writtenForm(value);
    } catch (const nlohmann::json::exception &error) {
        throw Failure::fromSystem(QString::fromUtf8(error.what()));
    }

    for (int attempt = 1;; ++attempt) {
        refuseUnsafeTarget(path);
        const std::optional<QString> renameFailure = writeOnce(path, data);
        if (!renameFailure)
            break;
        if (attempt == kCommitAttempts)
            throw writeFailure(path, *renameFailure);
        QThread::msleep(50 * attempt);
    }
    syncDirectoryOf(path);

    // Files are small: reading back is cheap and catches a device that acknowledges writes it
    // never stored.
    if (detail::readBounded(path, detail::Counting::Uncounted) != data)
        throw writeFailure(path, QStringLiteral("The file reads back different from what was written"));
}

} // namespace glimmercube::json
