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

#include <utility>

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

// File systems that cannot sync a directory (or a file opened read-only) say so with one of these.
bool cannotSync(int error)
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

int openForSync(const QByteArray &path, int flags)
{
    int fd;
    do {
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// fsync, or on macOS F_FULLFSYNC, which also empties the drive's cache: its plain fsync leaves
// the data there, and a pulled stick loses it. Answers the error, else 0.
int syncDescriptor(int fd)
{
#ifdef F_FULLFSYNC
    if (::fcntl(fd, F_FULLFSYNC) == 0)
        return 0;
#endif
    return ::fsync(fd) == 0 ? 0 : errno;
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

    // Before the sync, so that the time reaches the medium with the bytes. Whether the file
    // system took it.
    bool setModified(const QDateTime &modified) const
    {
        const qint64 milliseconds = modified.toMSecsSinceEpoch();
        const struct timespec times[2] = {
            {0, UTIME_OMIT}, {time_t(milliseconds / 1000), long((milliseconds % 1000) * 1000000)}};
        return ::futimens(m_fd, times) == 0;
    }

    void sync() const
    {
        if (const int error = syncDescriptor(m_fd))
            fail(error);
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

// Syncs the file or folder at `path`: answers the error of a sync that failed, else 0 (also when
// nothing can be opened there, or its file system cannot sync it).
int syncPath(const QByteArray &path, int flags)
{
    const int fd = openForSync(path, flags);
    if (fd < 0)
        return 0;
    const int error = syncDescriptor(fd);
    ::close(fd);
    return error != 0 && !cannotSync(error) ? error : 0;
}

// A rename, a removal or a new folder only lasts once the directory entries it changed are on
// the medium; FAT has no journal to replay them after the stick is pulled, and what it changes
// lies in separate sectors: the file's entry (its first cluster and size), written by the
// kernel's FAT driver as part of that file's own metadata, the directory's other entries, and
// the allocation table, which a directory's sync writes after its entries. A stick pulled
// between two of those writes must never hold an entry that names a free cluster, or two entries
// that name the same ones: a later write could take those clusters, and removing the one entry
// would free the other's. So the writer orders them, and such a pull leaves at most clusters
// that no entry names (lost space, the only thing fsck then finds). A sync of the whole file
// system would write everything too, but in the order of the sectors: the table first, and a
// stick pulled then has the replaced file's entry naming freed clusters.
class DurableReplace
{
public:
    // Before the temporary's own sync, so that the clusters its data took are on the medium
    // before its entry names them.
    explicit DurableReplace(const QByteArray &directory)
        : m_directory(directory)
        , m_error(syncPath(directory, O_DIRECTORY))
    {
    }
    ~DurableReplace()
    {
        if (m_old >= 0)
            ::close(m_old);
    }
    DurableReplace(const DurableReplace &) = delete;
    DurableReplace &operator=(const DurableReplace &) = delete;

    // Just before the rename: held open, the replaced file keeps its clusters until the entry
    // that names the new ones is on the medium.
    void holdOld(const QByteArray &target) { m_old = openForSync(target, O_NOFOLLOW); }

    // After the rename. A replaced file: the temporary's entry goes first (the target still
    // names the old clusters), then the target's entry (the new ones), then the table frees the
    // old ones. A new name: its entry first, then the directory without the temporary's.
    // Answers the error of a sync that failed, else 0.
    int afterRename(const QByteArray &target)
    {
        if (m_error)
            return m_error;
        if (m_old < 0)
            return first(syncPath(target, O_NOFOLLOW), syncPath(m_directory, O_DIRECTORY));
        const int directory = syncPath(m_directory, O_DIRECTORY);
        const int entry = syncPath(target, O_NOFOLLOW);
        ::close(m_old);
        m_old = -1;
        return first(first(directory, entry), syncPath(m_directory, O_DIRECTORY));
    }

private:
    static int first(int error, int next) { return error ? error : next; }

    QByteArray m_directory;
    int m_error;
    int m_old = -1;
};

} // namespace

bool replaceFile(const QString &path, const QByteArray &data, const QDateTime &modified)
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
    const bool timeSet = modified.isValid() && temporary.setModified(modified);
    DurableReplace durable(QFile::encodeName(QFileInfo(path).absolutePath()));
    temporary.sync();
    temporary.close();
    temporary.verify(data);
    if (exists)
        durable.holdOld(encoded);
    temporary.renameOver(encoded);
    if (const int error = durable.afterRename(encoded))
        throw writeFailure(path, qt_error_string(error));
    return timeSet;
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
    // The entry is the directory's; on FAT its sync writes the freed clusters after it.
    if (const int error = syncPath(QFile::encodeName(QFileInfo(path).absolutePath()), O_DIRECTORY))
        throw removeFailure(path, qt_error_string(error));
}

void createFolder(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (::mkdir(encoded.constData(), 0777) != 0)
        throw folderFailure(path, qt_error_string(errno));
    // The parent first: on FAT it carries the new folder's entry and its first cluster, and the
    // folder's own sync then writes its metadata.
    for (const auto &[folder, flags] :
         {std::pair{QFile::encodeName(QFileInfo(path).absolutePath()), O_DIRECTORY},
          std::pair{encoded, O_DIRECTORY | O_NOFOLLOW}}) {
        if (const int error = syncPath(folder, flags))
            throw folderFailure(path, qt_error_string(error));
    }
}

} // namespace glimmercube::json::detail

#endif // Q_OS_UNIX
