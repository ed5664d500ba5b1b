/*
 * Reads whole files of limited size and hands them on as bytes or as parsed JSON. The public
 * readers all end in detail::readBounded, which has one form for Unix, built on an open
 * descriptor, and one for other systems, built on QFile. Both refuse folders, irregular files and
 * files above maxFileSize by throwing Failure; only tryReadObject turns that into an empty result.
 * A process-wide counter records the counted reads.
 */
#include "core/files/json_file.h"

#include "core/support/failure.h"

#include "core/files/json_file_internal.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <optional>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace glimmercube::json {
namespace {

// Relaxed order is enough, as the number is a mere tally and no other data is published through
// it.
std::atomic<quint64> g_filesRead{0};

Failure openFailure(const QString &path, const QString &reason)
{
    return Failure::fromSystem(QStringLiteral("Cannot open file '%1': %2").arg(path, reason));
}

Failure readFailure(const QString &path, const QString &reason)
{
    return Failure::fromSystem(QStringLiteral("Cannot read file '%1': %2").arg(path, reason));
}

} // namespace

namespace detail {

#ifdef Q_OS_UNIX

// The kind check happens on the open descriptor, so a FIFO swapped in after a listing can neither
// block the open (O_NONBLOCK) nor the read (refused before reading).
QByteArray readBoundedAt(int folder, const QByteArray &name, const QString &path, int flags,
                         Counting counting, qint64 *modifiedSeconds)
{
    int fd;
    do {
        // O_CLOEXEC keeps child processes from inheriting the descriptor, and O_NOCTTY keeps a
        // terminal from becoming the controlling one. `name` is what gets opened, while `path`
        // serves only the messages.
        fd = ::openat(folder, name.constData(),
                      O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw openFailure(path, qt_error_string(errno));
    // Closes the descriptor on every way out below, the throws included.
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat status
    {};
    if (::fstat(fd, &status) != 0)
        throw openFailure(path, qt_error_string(errno));
    // Unix lets a folder be opened for reading, so the refusal has to be made here; it is worded
    // as a failed open.
    if (S_ISDIR(status.st_mode))
        throw openFailure(path, qt_error_string(EISDIR));
    // Opened, but not ours to read: it fails as an unreadable file, like an oversized one.
    if (!S_ISREG(status.st_mode))
        throw readFailure(path, QStringLiteral("Not a regular file"));
    if (status.st_size > maxFileSize)
        throw readFailure(path, qt_error_string(EFBIG));
    // Counted once the checks have passed, so a refused file does not count, but one whose read
    // fails later does.
    if (counting == Counting::Counted)
        g_filesRead.fetch_add(1, std::memory_order_relaxed);
    if (modifiedSeconds)
        *modifiedSeconds = qint64(status.st_mtime);

    // The size from fstat may be stale (the file can grow meanwhile), so the read itself stops
    // one byte past the limit.
    QByteArray data(qMax<qsizetype>(qsizetype(status.st_size) + 1, 4096), Qt::Uninitialized);
    qsizetype filled = 0;
    // The buffer starts one byte larger than the reported size, so an unchanged file never fills
    // it: 10000 bytes go into 10001, and the next read returns 0 and ends the loop.
    for (;;) {
        if (filled == data.size()) {
            if (data.size() > maxFileSize)
                break;
            // Growth is capped one byte past the limit, at 4194305. A buffer filled to that size
            // ends the loop above and is refused below, while a file of exactly 4194304 bytes
            // passes.
            data.resize(qMin<qsizetype>(data.size() * 2, maxFileSize + 1));
        }
        const ssize_t got = ::read(fd, data.data() + filled, size_t(data.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw readFailure(path, qt_error_string(errno));
        }
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > maxFileSize)
        throw readFailure(path, qt_error_string(EFBIG));
    // Cuts off the uninitialized tail that no read has filled.
    data.truncate(filled);
    return data;
}

QByteArray readBounded(const QString &path, Counting counting, qint64 *modifiedSeconds)
{
    return readBoundedAt(AT_FDCWD, QFile::encodeName(path), path, 0, counting, modifiedSeconds);
}

#else

QByteArray readBounded(const QString &path, Counting counting, qint64 *modifiedSeconds)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw openFailure(path, QStringLiteral("No such file or directory"));
    if (info.isDir())
        throw openFailure(path, QStringLiteral("Is a directory"));
    // Comes after the two checks above, since isFile() is false for missing paths and folders too
    // and would hide the more exact reason.
    if (!info.isFile())
        throw readFailure(path, QStringLiteral("Not a regular file"));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw openFailure(path, file.errorString());
    // A sequential device has no size to ask for; for it, the limit rests on the read below.
    if (!file.isSequential() && file.size() > maxFileSize)
        throw readFailure(path, QStringLiteral("File too large"));
    if (counting == Counting::Counted)
        g_filesRead.fetch_add(1, std::memory_order_relaxed);
    if (modifiedSeconds)
        *modifiedSeconds = file.fileTime(QFileDevice::FileModificationTime).toSecsSinceEpoch();

    // Asks for one byte more than allowed, so a file that grew after the size check is still
    // noticed.
    QByteArray data = file.read(maxFileSize + 1);
    // A failed read can return an empty array just as an empty file does, so the error state has
    // to be asked.
    if (file.error() != QFileDevice::NoError)
        throw readFailure(path, file.errorString());
    if (data.size() > maxFileSize)
        throw readFailure(path, QStringLiteral("File too large"));
    return data;
}

#endif

} // namespace detail

QByteArray readBytes(const QString &path)
{
    return detail::readBounded(path, detail::Counting::Counted);
}

QByteArray readBytes(const QString &path, qint64 &modifiedSeconds)
{
    return detail::readBounded(path, detail::Counting::Counted, &modifiedSeconds);
}

Json readFile(const QString &path)
{
    return parse(detail::readBounded(path, detail::Counting::Counted));
}

// Failures of reading and parsing pass through unchanged; the type check comes last.
Json readObject(const QString &path)
{
    Json value = readFile(path);
    if (!value.is_object())
        throw Failure::fromSystem(
            QStringLiteral("FormatException: '%1' does not hold a JSON object").arg(path));
    return value;
}

std::optional<Json> tryReadObject(const QString &path) noexcept
{
    // Catches everything, since an exception leaving a noexcept function would end the process.
    // Callers cannot tell a missing file from a damaged one.
    try {
        return readObject(path);
    } catch (...) {
        return std::nullopt;
    }
}

quint64 filesRead() noexcept
{
    return g_filesRead.load(std::memory_order_relaxed);
}

} // namespace glimmercube::json
