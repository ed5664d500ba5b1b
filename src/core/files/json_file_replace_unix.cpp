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
int causeOf(int error, int folder, qsizetype stillNeeded)
{
    if (error != EPERM && error != EIO)
        return error;
    struct statvfs space
    {};
    if (::fstatvfs(folder, &space) != 0)
        return error;
    const auto available = quint64(space.f_bavail) * quint64(space.f_frsize);
    return space.f_bavail == 0 || available < quint64(stillNeeded) ? ENOSPC : error;
}

int openForSync(int folder, const QByteArray &name, int flags)
{
    int fd;
    do {
        fd = ::openat(folder, name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | flags);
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
    TemporaryFile(const QString &target, int folder, const QByteArray &encodedTarget,
                  qsizetype size)
        : m_target(target)
        , m_folder(folder)
        , m_stillNeeded(size)
    {
        // Random names: a second writer (another instance, a second edit) never shares one.
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_name = encodedTarget + temporarySuffix(QRandomGenerator::global()->generate());
            do {
                m_fd = ::openat(m_folder, m_name.constData(),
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
            ::unlinkat(m_folder, m_name.constData(), 0);
    }

    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    [[noreturn]] void fail(int error) const
    {
        throw writeFailure(m_target, qt_error_string(causeOf(error, m_folder, m_stillNeeded)));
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
            fd = ::openat(m_folder, m_name.constData(),
                          O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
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
        if (::renameat(m_folder, m_name.constData(), m_folder, encodedTarget.constData()) != 0)
            fail(errno);
        m_renamed = true;
    }

private:
    QString m_target;
    int m_folder;
    qsizetype m_stillNeeded;
    QByteArray m_name;
    int m_fd = -1;
    bool m_renamed = false;
};

// Syncs what is open at `fd`: answers the error of a sync that failed, else 0 (also where its
// file system cannot sync it).
int syncOpened(int fd)
{
    const int error = syncDescriptor(fd);
    return error != 0 && !cannotSync(error) ? error : 0;
}

// Syncs the file or folder `name` in `folder`: answers the error of a sync that failed, else 0
// (also when nothing can be opened there, or its file system cannot sync it).
int syncEntry(int folder, const QByteArray &name, int flags)
{
    const int fd = openForSync(folder, name, flags);
    if (fd < 0)
        return 0;
    const int error = syncOpened(fd);
    ::close(fd);
    return error;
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
    explicit DurableReplace(int folder)
        : m_folder(folder)
        , m_error(syncOpened(folder))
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
    void holdOld(const QByteArray &target) { m_old = openForSync(m_folder, target, O_NOFOLLOW); }

    // After the rename. A replaced file: the temporary's entry goes first (the target still
    // names the old clusters), then the target's entry (the new ones), then the table frees the
    // old ones. A new name: its entry first, then the directory without the temporary's.
    // Answers the error of a sync that failed, else 0.
    int afterRename(const QByteArray &target)
    {
        if (m_error)
            return m_error;
        if (m_old < 0)
            return first(syncEntry(m_folder, target, O_NOFOLLOW), syncOpened(m_folder));
        const int directory = syncOpened(m_folder);
        const int entry = syncEntry(m_folder, target, O_NOFOLLOW);
        ::close(m_old);
        m_old = -1;
        return first(first(directory, entry), syncOpened(m_folder));
    }

private:
    static int first(int error, int next) { return error ? error : next; }

    int m_folder;
    int m_error;
    int m_old = -1;
};

// The folder that holds `path`, open for the steps relative to it; following links, as a path
// does.
class ParentFolder
{
public:
    explicit ParentFolder(const QString &path)
    {
        const QByteArray parent = QFile::encodeName(QFileInfo(path).absolutePath());
        do {
            m_fd = ::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
        } while (m_fd < 0 && errno == EINTR);
        m_error = m_fd < 0 ? errno : 0;
    }
    ~ParentFolder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ParentFolder(const ParentFolder &) = delete;
    ParentFolder &operator=(const ParentFolder &) = delete;

    int fd() const { return m_fd; }
    int error() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
};

// `step(folder, name)` on the entry `path` names, relative to its folder; `failure` words why
// the folder cannot be opened.
template<typename Step, typename Fail> auto inParent(const QString &path, Fail failure, Step step)
{
    const ParentFolder parent(path);
    if (parent.fd() < 0)
        throw failure(path, qt_error_string(parent.error()));
    return step(parent.fd(), QFile::encodeName(QFileInfo(path).fileName()));
}

} // namespace

bool replaceFileAt(int folder, const QByteArray &name, const QString &path, const QByteArray &data,
                   const QDateTime &modified)
{
    struct stat old
    {};
    const bool exists = ::fstatat(folder, name.constData(), &old, 0) == 0;
    if (!exists && errno != ENOENT)
        throw writeFailure(path, qt_error_string(errno));
    // A target made read-only (a FAT read-only attribute, an immutable file) stays as it is, even
    // where its directory would allow replacing it.
    if (exists && ::faccessat(folder, name.constData(), W_OK, 0) != 0)
        throw writeFailure(path, qt_error_string(errno));

    TemporaryFile temporary(path, folder, name, data.size());
    if (exists)
        temporary.takeOver(old);
    temporary.write(data);
    const bool timeSet = modified.isValid() && temporary.setModified(modified);
    DurableReplace durable(folder);
    temporary.sync();
    temporary.close();
    temporary.verify(data);
    if (exists)
        durable.holdOld(name);
    temporary.renameOver(name);
    if (const int error = durable.afterRename(name))
        throw writeFailure(path, qt_error_string(error));
    return timeSet;
}

bool replaceFile(const QString &path, const QByteArray &data, const QDateTime &modified)
{
    return inParent(path, writeFailure, [&](int folder, const QByteArray &name) {
        return replaceFileAt(folder, name, path, data, modified);
    });
}

void removeEntryAt(int folder, const QByteArray &name, const QString &path)
{
    struct stat status
    {};
    if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISDIR(status.st_mode))
        throw removeFailure(path, qt_error_string(EISDIR));
    // Held open, the file keeps its clusters until the directory without its entry is on the
    // medium: freed at once, the table may reach the medium first, and a stick pulled then has
    // an entry naming free clusters. Closing frees them, and the second sync writes the table.
    const int held = openForSync(folder, name, O_NOFOLLOW);
    if (::unlinkat(folder, name.constData(), 0) != 0) {
        const int error = errno;
        if (held >= 0)
            ::close(held);
        throw removeFailure(path, qt_error_string(error));
    }
    const int entry = syncOpened(folder);
    if (held >= 0)
        ::close(held);
    const int table = syncOpened(folder);
    if (const int error = entry ? entry : table)
        throw removeFailure(path, qt_error_string(error));
}

void removeEntry(const QString &path)
{
    inParent(path, removeFailure,
             [&](int folder, const QByteArray &name) { removeEntryAt(folder, name, path); });
}

void createFolderAt(int folder, const QByteArray &name, const QString &path)
{
    if (::mkdirat(folder, name.constData(), 0777) != 0)
        throw folderFailure(path, qt_error_string(errno));
    // The parent first: on FAT it carries the new folder's entry and its first cluster, and the
    // folder's own sync then writes its metadata.
    if (const int error = syncOpened(folder))
        throw folderFailure(path, qt_error_string(error));
    if (const int error = syncEntry(folder, name, O_DIRECTORY | O_NOFOLLOW))
        throw folderFailure(path, qt_error_string(error));
}

void createFolder(const QString &path)
{
    inParent(path, folderFailure,
             [&](int folder, const QByteArray &name) { createFolderAt(folder, name, path); });
}

} // namespace glimmercube::json::detail

#endif // Q_OS_UNIX
