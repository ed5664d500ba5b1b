#include "core/backup/backup.h"

#include "core/backup/backup_names.h"
#include "core/backup/zip_archive.h"
#include "core/files/containment.h"
#include "core/files/json_file.h"
#include "core/support/failure.h"
#include "core/support/format_utils.h"
#include "core/transfer/fat_names.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>
#include <vector>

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
QByteArray archiveBytes(const QList<BackupFile> &files, const QList<QByteArray> &contents,
                        const QString &archivePath)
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
    return files.isEmpty() ? QByteArray() : takeBytes(memory.get(), archivePath);
}

// Reads the archive's bytes as a restore will: every entry is there, in order, with the size,
// checksum and bytes that were read from the device. The guarded writer then checks that the
// file holds these very bytes before it takes the archive's name.
void verifyArchive(const QByteArray &written, const QList<BackupFile> &files,
                   const QList<QByteArray> &contents, const QString &archivePath)
{
    auto differs = [&archivePath](const QString &what) {
        return backupFailure(archivePath, QStringLiteral("it reads back different: ") + what);
    };
    // The library writes no archive without entries, and an empty file is no archive a restore
    // takes.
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

// A temporary file the guarded writer left, which no backup holds.
bool isLeftover(const QString &path)
{
    // The ending first: the full check is a pattern match.
    const QStringView name = QStringView(path).sliced(path.lastIndexOf(QLatin1Char('/')) + 1);
    return name.endsWith(QLatin1String(".tmp")) && json::isTemporaryFileName(name.toString());
}

// What `deviceFilesToBackUp` lists, with each file's bytes and time, read as the walk comes to
// it: on a slow stick each file's lookup in its folder then runs while the stick delivers the
// bytes of the one before, as it does for `cat`, instead of all the lookups first and every
// read after them. Sorted by path.
struct DeviceContents
{
    QList<BackupFile> files;
    QList<QByteArray> contents;
};

DeviceContents readDeviceFiles(const QString &devicePath, const QString &archivePath)
{
    std::vector<std::pair<BackupFile, QByteArray>> read;
    qsizetype count = 0;
    qint64 total = 0;
    BackupPaths paths;
    walkRegularFiles(
        devicePath,
        [&](const QString &path, qint64) {
            // Past the limit the files are only counted, for the message.
            if (isLeftover(path) || ++count > maxBackupFiles)
                return;
            // What its restore would refuse is refused now, not found out when it is needed.
            if (const QString fault = paths.add(path); !fault.isEmpty())
                throw backupFailure(archivePath,
                                    fault
                                        + QStringLiteral(", so no restore could "
                                                         "put it back"));
            // The time from the same open as the bytes.
            qint64 modified = 0;
            QByteArray bytes = json::readBytes(devicePath + QLatin1Char('/') + path, modified);
            total += bytes.size();
            if (total > maxBackupBytes)
                throw backupFailure(archivePath,
                                    QStringLiteral("the device's files take more than the %1 "
                                                   "a restore takes")
                                        .arg(FormatUtils::formatBytes(maxBackupBytes)));
            const qint64 size = bytes.size();
            read.emplace_back(
                BackupFile{path, size, QDateTime::fromSecsSinceEpoch(modified, Qt::UTC)},
                std::move(bytes));
        },
        isSystemFolder);
    if (const QString clash = paths.clash(); !clash.isEmpty())
        throw backupFailure(archivePath, clash + QStringLiteral(" on the device's FAT"));
    if (count > maxBackupFiles)
        throw backupFailure(archivePath,
                            QStringLiteral("the device holds %1 files, more than "
                                           "the %2 a restore takes")
                                .arg(count)
                                .arg(maxBackupFiles));
    std::sort(read.begin(), read.end(),
              [](const auto &a, const auto &b) { return a.first.path < b.first.path; });
    DeviceContents device;
    device.files.reserve(qsizetype(read.size()));
    device.contents.reserve(qsizetype(read.size()));
    for (auto &[file, bytes] : read) {
        device.files.append(std::move(file));
        device.contents.append(std::move(bytes));
    }
    return device;
}

} // namespace

qint64 BackupResult::totalBytes() const
{
    qint64 total = 0;
    for (const BackupFile &file : files)
        total += file.bytes;
    return total;
}

QList<BackupFile> deviceFilesToBackUp(const QString &devicePath)
{
    QList<BackupFile> files;
    walkRegularFiles(
        devicePath,
        [&](const QString &path, qint64 bytes) {
            if (!isLeftover(path))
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
    DeviceContents device = readDeviceFiles(devicePath, archivePath);
    BackupResult result{archivePath, std::move(device.files)};
    const QList<QByteArray> &contents = device.contents;

    // The partial archives that cut-off backups left in this folder go first, whatever their
    // names: they carry the writer's mark, so nothing else is taken for one.
    json::sweepTemporaryFolder(QFileInfo(archivePath).absolutePath());
    const QByteArray bytes = archiveBytes(result.files, contents, archivePath);
    verifyArchive(bytes, result.files, contents, archivePath);
    // Through a temporary file beside it, on the medium before this returns: the archive may
    // be saved onto a USB drive that is pulled next.
    json::writeWholeFile(archivePath, bytes);
    return result;
}

} // namespace glimmercube
