#include <QtGlobal>

#ifdef Q_OS_UNIX

#include "core/files/json_file_internal.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace glimmercube::json::detail {
namespace {

// FAT keeps no Unix permissions or owners. Kernel FAT mounts answer EPERM to such changes, FUSE
// file systems ENOSYS, others ENOTSUP or EINVAL (an owner the mount cannot map); none of these may
// stop a write.
bool refusesMetadata(int error)
{
    return error == EPERM || error == EACCES || error == ENOSYS || error == ENOTSUP
        || error == EOPNOTSUPP || error == EINVAL;
}

// File systems that cannot sync a directory say so with one of these; the file itself is synced.
bool cannotSyncDirectory(int error)
{
    return error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS
        || error == EBADF || error == EACCES || error == EROFS;
}

// Some FAT drivers answer a full volume with EPERM or EIO (the FUSE one does); when the file
// system indeed lacks the room for what is left to write, that is the cause to name.
int causeOf(int error, const QByteArray &directory, qsizetype stillNeeded)
{
    if (error != EPERM && error != EIO)
        return error;
    struct statvfs space
    {};
    if (::statvfs(directory.constData(), &space) != 0)
        return error;
    const auto available = quint64(space.f_bavail) * quint64(space.f_frsize);
    return space.f_bavail == 0 || available < quint64(stillNeeded) ? ENOSPC : error;
}

// The temporary file beside the target: removed again unless it became the target.
class TemporaryFile
{
public:
    TemporaryFile(const QString &target, const QByteArray &encodedTarget, qsizetype size)
        : m_target(target)
        , m_directory(QFile::encodeName(QFileInfo(target).absolutePath()))
        , m_stillNeeded(size)
    {
        // Random names: a second writer (another instance, a second edit) never shares one.
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_name = encodedTarget + temporarySuffix(QRandomGenerator::global()->generate());
            do {
                m_fd = ::open(m_name.constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
            } while (m_fd < 0 && errno == EINTR);
            if (m_fd >= 0 || errno != EEXIST)
                break;
        }
        if (m_fd < 0)
            fail(errno);
    }

    ~TemporaryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_renamed)
            ::unlink(m_name.constData());
    }

    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    [[noreturn]] void fail(int error) const
    {
        throw writeFailure(m_target, qt_error_string(causeOf(error, m_directory, m_stillNeeded)));
    }

    void takeOver(const struct stat &old) const
    {
        struct stat mine
        {};
        if (::fstat(m_fd, &mine) != 0)
            return;
        if ((mine.st_uid != old.st_uid || mine.st_gid != old.st_gid)
            && ::fchown(m_fd, old.st_uid, old.st_gid) != 0 && !refusesMetadata(errno))
            fail(errno);
        if ((mine.st_mode & 07777) != (old.st_mode & 07777)
            && ::fchmod(m_fd, old.st_mode & 07777) != 0 && !refusesMetadata(errno))
            fail(errno);
    }

    void write(const QByteArray &data)
    {
        qsizetype done = 0;
        while (done < data.size()) {
            m_stillNeeded = data.size() - done;
            const ssize_t wrote =
                ::write(m_fd, data.constData() + done, size_t(data.size() - done));
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote < 0)
                fail(errno);
            // A short write is retried for the rest, which makes the OS say why; nothing at all
            // written means the medium took nothing more.
            if (wrote == 0)
                fail(ENOSPC);
            done += wrote;
        }
        m_stillNeeded = 0;
    }

    void sync() const
    {
#ifdef F_FULLFSYNC
        // fsync on macOS leaves the data in the drive's cache; a pulled stick would lose it.
        if (::fcntl(m_fd, F_FULLFSYNC) == 0)
            return;
#endif
        if (::fsync(m_fd) != 0)
            fail(errno);
    }

    // Some file systems (network and FUSE ones) report a failed write-back only here.
    void close()
    {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            fail(errno);
    }

    // Reads the closed file back through a descriptor of its own, from the medium where the
    // system lets cached pages go, so a write the file system quietly dropped is caught while the
    // old file still stands. (The FUSE FAT driver even answers zeros through the descriptor that
    // wrote the file, until it is closed.)
    void verify(const QByteArray &data) const
    {
        int fd;
        do {
            fd = ::open(m_name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0)
            throw writeFailure(m_target, qt_error_string(errno));
        struct Closer
        {
            int fd;
            ~Closer() { ::close(fd); }
        } closer{fd};
#ifdef POSIX_FADV_DONTNEED
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
#endif
        QByteArray back(data.size() + 1, Qt::Uninitialized);
        qsizetype filled = 0;
        while (filled < back.size()) {
            const ssize_t got = ::read(fd, back.data() + filled, size_t(back.size() - filled));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw writeFailure(m_target, qt_error_string(errno));
            if (got == 0)
                break;
            filled += got;
        }
        back.truncate(filled);
        if (back != data)
            throw writeFailure(
                m_target, QStringLiteral("The file reads back different from what was written"));
    }

    void renameOver(const QByteArray &encodedTarget)
    {
        if (::rename(m_name.constData(), encodedTarget.constData()) != 0)
            fail(errno);
        m_renamed = true;
    }

private:
    QString m_target;
    QByteArray m_directory;
    qsizetype m_stillNeeded;
    QByteArray m_name;
    int m_fd = -1;
    bool m_renamed = false;
};

// A rename or removal only lasts once the directory entry is on the medium; FAT has no journal
// to replay it after the stick is pulled. Answers the error of a sync that failed, else 0.
int syncDirectory(const QString &entry)
{
    const QByteArray directory = QFile::encodeName(QFileInfo(entry).absolutePath());
    const int fd = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    return result != 0 && !cannotSyncDirectory(error) ? error : 0;
}

} // namespace

void replaceFile(const QString &path, const QByteArray &data)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat old
    {};
    const bool exists = ::stat(encoded.constData(), &old) == 0;
    if (!exists && errno != ENOENT)
        throw writeFailure(path, qt_error_string(errno));
    // A target made read-only (a FAT read-only attribute, an immutable file) stays as it is, even
    // where its directory would allow replacing it.
    if (exists && ::access(encoded.constData(), W_OK) != 0)
        throw writeFailure(path, qt_error_string(errno));

    TemporaryFile temporary(path, encoded, data.size());
    if (exists)
        temporary.takeOver(old);
    temporary.write(data);
    temporary.sync();
    temporary.close();
    temporary.verify(data);
    temporary.renameOver(encoded);
    if (const int error = syncDirectory(path))
        throw writeFailure(path, qt_error_string(error));
}

void removeEntry(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status
    {};
    if (::lstat(encoded.constData(), &status) == 0 && S_ISDIR(status.st_mode))
        throw removeFailure(path, qt_error_string(EISDIR));
    if (::unlink(encoded.constData()) != 0)
        throw removeFailure(path, qt_error_string(errno));
    if (const int error = syncDirectory(path))
        throw removeFailure(path, qt_error_string(error));
}

} // namespace glimmercube::json::detail

#endif // Q_OS_UNIX
