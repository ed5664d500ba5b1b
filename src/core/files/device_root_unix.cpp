/*
 * Keeps a device's root folder open as a descriptor and reaches the files below it from there.
 * Reading, writing and removing walk down from a duplicate of that descriptor, one folder at a
 * time and without following links, then pass the last folder's descriptor and the file's name to
 * the json::detail functions. The full path travels along for messages. Only displacement looks
 * the root's path up again, to compare what is there with what is held; the file steps don't call
 * it themselves.
 */
#include <QtGlobal>

#ifdef Q_OS_UNIX

#include "core/files/device_root.h"

#include "core/files/json_file_internal.h"
#include "core/support/failure.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <utility>

namespace glimmercube {
namespace {

// A descriptor closed with its owner.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(Descriptor &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        // The descriptor held so far passes to the other object and is closed when that one is
        // destroyed.
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

int openFolderAt(int folder, const QByteArray &name)
{
    int fd;
    do {
        // O_NOFOLLOW makes the open fail if the name has become a link since it was looked at.
        // O_DIRECTORY refuses anything but a folder.
        fd = ::openat(folder, name.constData(),
                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

QStringList partsOf(const QString &relative)
{
    // Empty parts are dropped, so "shows//a.json" gives "shows" and "a.json", and "" or "/" gives
    // an empty list.
    return relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// The mount a descriptor or a path lies on: a new mount at the same place, even of the same
// device, has another one. Zero where the system does not say.
quint64 mountOf(int folder, const char *path, int flags)
{
#if defined(Q_OS_LINUX) && defined(STATX_MNT_ID)
    struct statx status
    {};
    // The call can succeed without filling in the mount, so the returned mask is checked too.
    if (::statx(folder, path, flags, STATX_MNT_ID, &status) == 0
        && (status.stx_mask & STATX_MNT_ID))
        return status.stx_mnt_id;
#else
    Q_UNUSED(folder);
    Q_UNUSED(path);
    Q_UNUSED(flags);
#endif
    return 0;
}

} // namespace

struct DeviceRoot::Held
{
    Descriptor root;

    // The folder `count` parts down `parts`, each opened without following a link; with
    // `create`, the missing ones are made on the way. Throws `fail(reason)`.
    // Where the file `relative` is: its folder, open, and its name there.
    struct Place
    {
        Descriptor folder;
        QByteArray name;
    };
    // Splits "shows/a.json" into the open folder "shows" and the name "a.json". A path without
    // parts names the root itself and fails as a directory.
    template<typename Fail>
    Place place(const QString &relative, bool create, const QString &base, const Fail &fail) const
    {
        const QStringList parts = partsOf(relative);
        if (parts.isEmpty())
            throw fail(qt_error_string(EISDIR));
        return {folder(parts, parts.size() - 1, create, base, fail),
                QFile::encodeName(parts.last())};
    }

    template<typename Fail>
    Descriptor folder(const QStringList &parts, qsizetype count, bool create, const QString &base,
                      const Fail &fail) const
    {
        // The walk closes each folder it leaves, so it starts from a duplicate; the root
        // descriptor itself has to stay open for later steps.
        Descriptor current(::fcntl(root.fd(), F_DUPFD_CLOEXEC, 0));
        if (current.fd() < 0)
            throw fail(qt_error_string(errno));
        // Only messages use this spelled-out path; the lookups go by descriptor and name.
        QString walked = base;
        for (qsizetype i = 0; i < count; ++i) {
            const QByteArray name = QFile::encodeName(parts.at(i));
            walked += QLatin1Char('/') + parts.at(i);
            struct stat status
            {};
            if (::fstatat(current.fd(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
                // Only a folder that is plainly missing is created; a failure such as denied
                // access is reported even with `create`.
                if (errno != ENOENT || !create)
                    throw fail(qt_error_string(errno));
                json::detail::createFolderAt(current.fd(), name, walked);
            } else if (S_ISLNK(status.st_mode)) {
                throw fail(QStringLiteral("the folder '%1' on its way is a link").arg(walked));
            } else if (!S_ISDIR(status.st_mode)) {
                throw fail(QStringLiteral("'%1' on its way is no folder").arg(walked));
            }
            // A folder just created is opened the same way as one found, so links are refused here
            // as well.
            Descriptor next(openFolderAt(current.fd(), name));
            if (next.fd() < 0)
                throw fail(qt_error_string(errno));
            // The parent's descriptor moves into `next` and is closed at the end of this round, so
            // depth does not pile up open descriptors.
            current = std::move(next);
        }
        return current;
    }
};

DeviceRoot::DeviceRoot(const QString &path)
    : m_path(path)
    , m_held(std::make_unique<Held>())
{
    int fd;
    do {
        // No O_NOFOLLOW here: the device's own path may be a link, and displacement follows it
        // likewise.
        fd = ::open(QFile::encodeName(path).constData(),
                    O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw Failure::fromSystem(
            QStringLiteral("Cannot open the device '%1': %2").arg(path, qt_error_string(errno)));
    m_held->root = Descriptor(fd);
}

// Defined here, where Held is complete, as unique_ptr needs to delete it; this closes the root
// descriptor.
DeviceRoot::~DeviceRoot() = default;

QString DeviceRoot::displacement() const
{
    struct stat held
    {};
    struct stat here
    {};
    const QByteArray encoded = QFile::encodeName(m_path);
    if (::fstat(m_held->root.fd(), &held) != 0 || ::stat(encoded.constData(), &here) != 0)
        return QStringLiteral("The device at '%1' is gone").arg(m_path);
    // With AT_EMPTY_PATH the empty name stands for the descriptor itself.
    const quint64 heldMount = mountOf(m_held->root.fd(), "", AT_EMPTY_PATH);
    const quint64 mountHere = mountOf(AT_FDCWD, encoded.constData(), 0);
    // Device and inode alone would miss the same volume mounted anew at the path. Where the system
    // names no mounts, both values are 0 and those two decide.
    if (held.st_dev != here.st_dev || held.st_ino != here.st_ino || heldMount != mountHere)
        return QStringLiteral("Another device or folder is now at '%1'").arg(m_path);
    return {};
}

DeviceRoot::Entry DeviceRoot::entryAt(const QString &relative) const
{
    const QStringList parts = partsOf(relative);
    Descriptor current(::fcntl(m_held->root.fd(), F_DUPFD_CLOEXEC, 0));
    Entry entry;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        const QByteArray name = QFile::encodeName(parts.at(i));
        entry.at = parts.mid(0, i + 1).join(QLatin1Char('/'));
        struct stat status
        {};
        // A folder that could not be opened in the previous round leaves an invalid descriptor. It
        // is tested first, both here and below, because errno then says nothing about this part.
        if (current.fd() < 0
            || ::fstatat(current.fd(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            entry.kind = current.fd() >= 0 && errno == ENOENT ? Entry::Missing : Entry::Other;
            return entry;
        }
        if (S_ISLNK(status.st_mode))
            entry.kind = Entry::Link;
        else if (S_ISDIR(status.st_mode))
            entry.kind = Entry::Folder;
        else if (S_ISREG(status.st_mode))
            entry.kind = Entry::File;
        else
            entry.kind = Entry::Other;
        // The attribute, and what the guarded writer itself refuses (an immutable file).
        entry.readOnly = entry.kind == Entry::File
            && ((status.st_mode & 0222) == 0
                || ::faccessat(current.fd(), name.constData(), W_OK, AT_EACCESS) != 0);
        // For "shows/a.json" where "shows" is a link, the answer is Link with `at` "shows";
        // "a.json" is never looked at.
        if (last || entry.kind != Entry::Folder)
            return entry;
        current = Descriptor(openFolderAt(current.fd(), name));
    }
    // Reached only when `relative` has no parts: the root itself, with an empty `at`.
    entry.kind = Entry::Folder;
    return entry;
}

bool DeviceRoot::nameFits(const QString &name, qsizetype extra) const
{
    struct statvfs volume
    {};
    if (::fstatvfs(m_held->root.fd(), &volume) != 0 || volume.f_namemax == 0)
        return true;
    // The limit counts encoded bytes, not characters. With a limit of 255 and an `extra` of 10, a
    // name of 245 bytes fits and one of 246 does not.
    return quint64(QFile::encodeName(name).size() + extra) <= quint64(volume.f_namemax);
}

bool DeviceRoot::pathFits(const QString &relative, qsizetype extra) const
{
    // Strictly less, because PATH_MAX includes the terminating NUL.
    return QFile::encodeName(pathOf(relative)).size() + extra < PATH_MAX;
}

bool DeviceRoot::writeBytes(const QString &relative, const QByteArray &data,
                            const QDateTime &modified) const
{
    const QString path = pathOf(relative);
    // Missing folders are created here, before the file is written, and stay even if the write
    // then fails.
    const Held::Place place = m_held->place(relative, true, m_path, [&path](const QString &why) {
        return json::detail::writeFailure(path, why);
    });
    return json::detail::writeBytesAt(place.folder.fd(), place.name, path, data, modified);
}

void DeviceRoot::removeFile(const QString &relative) const
{
    const QString path = pathOf(relative);
    // Without `create`, a missing folder on the way is a failure and nothing is made.
    const Held::Place place = m_held->place(relative, false, m_path, [&path](const QString &why) {
        return json::detail::removeFailure(path, why);
    });
    json::detail::removeEntryAt(place.folder.fd(), place.name, path);
}

QByteArray DeviceRoot::readBytes(const QString &relative) const
{
    const QString path = pathOf(relative);
    const Held::Place place = m_held->place(relative, false, m_path, [&path](const QString &why) {
        return Failure::fromSystem(QStringLiteral("Cannot read file '%1': %2").arg(path, why));
    });
    // The walk covers only the folders, so O_NOFOLLOW is passed on to refuse a link at the file's
    // own name.
    return json::detail::readBoundedAt(place.folder.fd(), place.name, path, O_NOFOLLOW,
                                       json::detail::Counting::Uncounted);
}

} // namespace glimmercube

#endif // Q_OS_UNIX
