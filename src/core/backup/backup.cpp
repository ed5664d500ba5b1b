#include "core/backup/backup.h"

#include "core/backup/zip_archive.h"
#include "core/files/containment.h"
#include "core/files/fs_paths.h"
#include "core/files/json_file.h"
#include "core/support/failure.h"
#include "core/support/format_utils.h"
#include "core/transfer/fat_names.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace glimmercube {
namespace {

using backup_detail::Archive;
using backup_detail::Entry;
using backup_detail::errorText;
using backup_detail::openArchiveInMemory;
using backup_detail::Source;

Failure backupFailure(const QString &archivePath, const QString &reason)
{
    return Failure::fromSystem(
        QStringLiteral("Cannot write the backup '%1': %2").arg(archivePath, reason));
}

// Makes the bytes written to `file` durable: the archive takes its name only then, so that a power
// cut after the rename cannot leave an empty file where an earlier whole archive was.
bool syncToDisk(QFile &file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return ::_commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

// Makes a rename in the folder of `path` durable, where the system needs it asked (POSIX); a
// failure leaves the archive whole under one of its two names, so it is not reported.
void syncFolderOf(const QString &path)
{
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(path);
#endif
}

// The archive's temporary file, beside it: removed again unless it became the archive.
class TemporaryArchive
{
public:
    explicit TemporaryArchive(const QString &archivePath)
    {
        QTemporaryFile reserved(archivePath + QStringLiteral(".XXXXXX.part"));
        reserved.setAutoRemove(false);
        if (!reserved.open())
            throw backupFailure(archivePath, reserved.errorString());
        m_path = reserved.fileName();
    }
    ~TemporaryArchive()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    TemporaryArchive(const TemporaryArchive &) = delete;
    TemporaryArchive &operator=(const TemporaryArchive &) = delete;

    const QString &path() const { return m_path; }

    void renameTo(const QString &archivePath)
    {
        std::error_code error;
        // Replaces an earlier archive of the same name in one step, on every platform.
        std::filesystem::rename(toFsPath(m_path), toFsPath(archivePath), error);
        if (error)
            throw backupFailure(archivePath, QString::fromLocal8Bit(error.message()));
        m_path.clear();
        syncFolderOf(archivePath);
    }

private:
    QString m_path;
};

// The library's bytes of an archive it wrote into `source`, copied once.
QByteArray takeBytes(zip_source_t *source, const QString &archivePath)
{
    if (zip_source_open(source) != 0)
        throw backupFailure(archivePath, errorText(zip_source_error(source)));
    zip_stat_t stat;
    zip_stat_init(&stat);
    QByteArray bytes;
    if (zip_source_stat(source, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE))
        bytes.resize(qsizetype(stat.size));
    // The library reads on until the buffer is full or its bytes end.
    const zip_int64_t read = zip_source_read(source, bytes.data(), zip_uint64_t(bytes.size()));
    const QString reason = errorText(zip_source_error(source));
    zip_source_close(source);
    if (bytes.isEmpty() || read != bytes.size())
        throw backupFailure(archivePath, reason);
    return bytes;
}

// The archive is put together in memory and written in one go: written to a file, the library
// goes back to patch each entry's header after its data, several system calls an entry.
void writeArchive(const QString &path, const QList<BackupFile> &files,
                  const QList<QByteArray> &contents, const QString &archivePath)
{
    zip_error_t error;
    zip_error_init(&error);
    const Source memory(zip_source_buffer_create(nullptr, 0, 0, &error));
    Archive archive(memory ? zip_open_from_source(memory.get(), ZIP_TRUNCATE, &error) : nullptr);
    if (!archive)
        throw backupFailure(archivePath, errorText(&error));
    zip_error_fini(&error);
    // The archive took this reference; one more keeps the bytes past closing it.
    zip_source_keep(memory.get());
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QByteArray &bytes = contents.at(i);
        zip_source_t *source =
            zip_source_buffer(archive.get(), bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t index = source
            ? zip_file_add(archive.get(), files.at(i).path.toUtf8().constData(), source,
                           ZIP_FL_ENC_UTF_8)
            : -1;
        if (index < 0) {
            zip_source_free(source);
            throw backupFailure(archivePath, errorText(zip_get_error(archive.get())));
        }
        // Stored: the device's files are small, and storing is as fast as copying them.
        if (zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_STORE, 0) != 0
            || zip_file_set_mtime(archive.get(), zip_uint64_t(index),
                                  time_t(files.at(i).modified.toSecsSinceEpoch()), 0)
                != 0
            || zip_file_set_external_attributes(archive.get(), zip_uint64_t(index), 0,
                                                ZIP_OPSYS_UNIX, 0100644u << 16)
                != 0)
            throw backupFailure(archivePath, errorText(zip_get_error(archive.get())));
    }
    if (zip_close(archive.get()) != 0)
        throw backupFailure(archivePath, errorText(zip_get_error(archive.get())));
    archive.release();

    // Without entries the library removes what it wrote instead of writing an empty archive.
    const QByteArray bytes = files.isEmpty() ? QByteArray() : takeBytes(memory.get(), archivePath);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)
        || file.write(bytes) != bytes.size())
        throw backupFailure(archivePath, file.errorString());
    if (!syncToDisk(file))
        throw backupFailure(archivePath, qt_error_string(errno));
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw backupFailure(archivePath, file.errorString());
}

// Reads the written archive back: every entry is there, in order, with the size, checksum and
// bytes that were read from the device.
void verifyArchive(const QString &path, const QList<BackupFile> &files,
                   const QList<QByteArray> &contents, const QString &archivePath)
{
    auto differs = [&archivePath](const QString &what) {
        return backupFailure(archivePath, QStringLiteral("it reads back different: ") + what);
    };
    // Read whole, once: the library's reads of a file seek and read again for every entry.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw differs(file.errorString());
    const QByteArray written = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw differs(file.errorString());
    file.close();
    // The library writes no file for an archive without entries, and an empty file is no
    // archive a restore takes.
    if (written.isEmpty())
        throw differs(errorText(ZIP_ER_NOENT));
    zip_error_t error;
    Archive archive = openArchiveInMemory(written, ZIP_RDONLY | ZIP_CHECKCONS, error);
    if (!archive)
        throw differs(errorText(&error));
    zip_error_fini(&error);
    if (zip_get_num_entries(archive.get(), 0) != files.size())
        throw differs(QStringLiteral("it does not hold %1 files").arg(files.size()));
    QByteArray buffer;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QByteArray &expected = contents.at(i);
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &stat) != 0
            || QString::fromUtf8(stat.name) != files.at(i).path
            || stat.size != zip_uint64_t(expected.size()))
            throw differs(files.at(i).path);
        Entry entry(zip_fopen_index(archive.get(), zip_uint64_t(i), 0));
        if (!entry)
            throw differs(files.at(i).path);
        // Room for one byte more than expected, so that a longer entry shows; the library checks
        // the checksum when the entry is read to its end.
        buffer.resize(expected.size() + 1);
        qsizetype read = 0;
        while (read < buffer.size()) {
            const zip_int64_t step =
                zip_fread(entry.get(), buffer.data() + read, zip_uint64_t(buffer.size() - read));
            if (step < 0)
                throw differs(files.at(i).path + QStringLiteral(": ")
                              + errorText(zip_file_get_error(entry.get())));
            if (step == 0)
                break;
            read += qsizetype(step);
        }
        if (read != expected.size() || QByteArrayView(buffer).first(read) != expected)
            throw differs(files.at(i).path);
    }
}

} // namespace

qint64 BackupResult::totalBytes() const
{
    qint64 total = 0;
    for (const BackupFile &file : files)
        total += file.bytes;
    return total;
}

bool isSystemFolder(const QString &relativePath)
{
    if (relativePath.contains(QLatin1Char('/')))
        return false;
    static const QStringList names{QStringLiteral("System Volume Information"),
                                   QStringLiteral("$RECYCLE.BIN"), QStringLiteral(".Trashes"),
                                   QStringLiteral(".Spotlight-V100"), QStringLiteral(".fseventsd")};
    return relativePath.startsWith(QStringLiteral(".Trash-"), Qt::CaseInsensitive)
        || names.contains(relativePath, Qt::CaseInsensitive);
}

QList<BackupFile> deviceFilesToBackUp(const QString &devicePath)
{
    QList<BackupFile> files;
    walkRegularFiles(
        devicePath,
        [&](const QString &path, qint64 bytes) {
            // The ending first: the full check is a pattern match.
            const QStringView name =
                QStringView(path).sliced(path.lastIndexOf(QLatin1Char('/')) + 1);
            if (name.endsWith(QLatin1String(".tmp")) && json::isTemporaryFileName(name.toString()))
                return;
            files.append({path, bytes, {}});
        },
        isSystemFolder);
    std::sort(files.begin(), files.end(),
              [](const BackupFile &a, const BackupFile &b) { return a.path < b.path; });
    return files;
}

QString defaultBackupName(const QString &deviceName, const QDate &date)
{
    return fatSafeFileName(deviceName + QLatin1Char('-') + date.toString(Qt::ISODate)
                           + QStringLiteral(".zip"));
}

BackupResult backUpDevice(const QString &devicePath, const QString &archivePath)
{
    if (!QFileInfo(devicePath).isDir())
        throw Failure::fromSystem(
            QStringLiteral("Cannot read the device '%1': it is no folder").arg(devicePath));
    // On the device, the archive would take the space of the files it keeps, and the next
    // backup would hold it.
    if (staysInsideRoot(devicePath, archivePath))
        throw backupFailure(archivePath, QStringLiteral("it would be on the device it backs up"));
    BackupResult result{archivePath, deviceFilesToBackUp(devicePath)};
    if (result.files.size() > maxBackupFiles)
        throw backupFailure(archivePath,
                            QStringLiteral("the device holds %1 files, more than "
                                           "the %2 a restore takes")
                                .arg(result.files.size())
                                .arg(maxBackupFiles));
    QList<QByteArray> contents;
    contents.reserve(result.files.size());
    qint64 total = 0;
    for (BackupFile &file : result.files) {
        // The time from the same open as the bytes.
        qint64 modified = 0;
        contents.append(json::readBytes(devicePath + QLatin1Char('/') + file.path, modified));
        file.bytes = contents.last().size();
        file.modified = QDateTime::fromSecsSinceEpoch(modified, Qt::UTC);
        total += file.bytes;
        if (total > maxBackupBytes)
            throw backupFailure(archivePath,
                                QStringLiteral("the device's files take more than the %1 "
                                               "a restore takes")
                                    .arg(FormatUtils::formatBytes(maxBackupBytes)));
    }

    TemporaryArchive temporary(archivePath);
    writeArchive(temporary.path(), result.files, contents, archivePath);
    verifyArchive(temporary.path(), result.files, contents, archivePath);
    temporary.renameTo(archivePath);
    return result;
}

} // namespace glimmercube
