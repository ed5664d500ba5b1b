#include "core/backup/backup.h"
#include "core/backup/restore.h"
#include "core/backup/zip_archive.h"
#include "core/files/containment.h"
#include "core/files/json_file.h"
#include "core/support/failure.h"
#include "core/support/format_utils.h"
#include "core/transfer/fat_names.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace glimmercube {
namespace {

using backup_detail::Archive;
using backup_detail::Entry;
using backup_detail::errorText;
using backup_detail::openArchive;

// One file of the archive, its name checked.
struct ArchiveFile
{
    zip_uint64_t index;
    QString path; ///< as the archive names it, "/"-separated
    QStringList parts;
    QDateTime modified;
    QByteArray content;
};

class Refusal
{
public:
    explicit Refusal(const QString &archivePath)
        : m_archive(QFileInfo(archivePath).fileName())
    {
    }
    Failure operator()(const QString &reason) const
    {
        return Failure::stated(QStringLiteral("%1 cannot be restored: %2").arg(m_archive, reason));
    }
    Failure operator()(const QString &name, const QString &reason) const
    {
        return (*this)(QStringLiteral("\"%1\" %2").arg(name, reason));
    }

private:
    QString m_archive;
};

Archive openBackup(const QString &archivePath, const Refusal &refuse)
{
    // The zip library takes an empty file for an empty archive; it is none.
    const QFileInfo info(archivePath);
    if (info.isFile() && info.size() == 0)
        throw refuse(QStringLiteral("it is not a zip archive"));
    zip_error_t error;
    Archive archive = openArchive(archivePath, ZIP_RDONLY | ZIP_CHECKCONS, error);
    if (archive) {
        zip_error_fini(&error);
        return archive;
    }
    const int code = zip_error_code_zip(&error);
    const QString words = errorText(&error);
    zip_error_fini(&error);
    switch (code) {
    case ZIP_ER_NOZIP:
        throw refuse(QStringLiteral("it is not a zip archive"));
    case ZIP_ER_EXISTS:
        throw refuse(QStringLiteral("it holds two files of the same name"));
    case ZIP_ER_NOENT:
        throw refuse(QStringLiteral("it does not exist"));
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        throw refuse(QStringLiteral("it cannot be read: ") + words);
    default:
        throw refuse(QStringLiteral("it is damaged: ") + words);
    }
}

// The archive's entries, their names checked: nothing here reads an entry's data.
QList<ArchiveFile> listEntries(zip_t *archive, const Refusal &refuse)
{
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count > maxBackupFiles)
        throw refuse(QStringLiteral("it holds %1 files, more than the %2 a device backup holds")
                         .arg(count)
                         .arg(maxBackupFiles));
    QList<ArchiveFile> files;
    QHash<QString, QString> fileKeys;
    QHash<QString, QString> folderKeys;
    for (zip_uint64_t index = 0; index < zip_uint64_t(count); ++index) {
        zip_stat_t stat;
        if (zip_stat_index(archive, index, 0, &stat) != 0)
            throw refuse(QStringLiteral("it is damaged: ") + errorText(zip_get_error(archive)));
        const QString name = QString::fromUtf8(stat.name);
        if (!isSafeRelativePath(name))
            throw refuse(name, QStringLiteral("leads outside the device"));
        QStringList parts = QString(name)
                                .replace(QLatin1Char('\\'), QLatin1Char('/'))
                                .split(QLatin1Char('/'), Qt::SkipEmptyParts);
        parts.removeAll(QStringLiteral("."));
        for (const QString &part : parts) {
            if (fatSafeFileName(part) != part)
                throw refuse(name, QStringLiteral("is no name the device's FAT can hold"));
        }
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
            throw refuse(QStringLiteral("it is damaged: ") + errorText(zip_get_error(archive)));
        const zip_uint32_t type = (attributes >> 16) & 0170000u;
        if (system == ZIP_OPSYS_UNIX && type == 0120000u)
            throw refuse(name, QStringLiteral("is a link"));
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            throw refuse(name, QStringLiteral("is encrypted"));
        const bool folder = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'))
            || (system == ZIP_OPSYS_UNIX && type == 0040000u);
        if (system == ZIP_OPSYS_UNIX && type != 0 && type != 0100000u && !folder)
            throw refuse(name, QStringLiteral("is no regular file"));
        // Folders come into being with their files; the systems' own are never restored.
        if (folder || parts.isEmpty() || (parts.size() > 1 && isSystemFolder(parts.first())))
            continue;

        const QString path = parts.join(QLatin1Char('/'));
        QString key;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            key += (i ? QStringLiteral("/") : QString()) + fatNameKey(parts.at(i));
            if (i + 1 < parts.size())
                folderKeys.insert(key, parts.mid(0, i + 1).join(QLatin1Char('/')));
        }
        if (const auto earlier = fileKeys.constFind(key); earlier != fileKeys.cend())
            throw refuse(QStringLiteral("\"%1\" and \"%2\" are one file on the device, whose FAT "
                                        "ignores case")
                             .arg(*earlier, path));
        fileKeys.insert(key, path);
        const QDateTime modified = (stat.valid & ZIP_STAT_MTIME)
            ? QDateTime::fromSecsSinceEpoch(qint64(stat.mtime), Qt::UTC)
            : QDateTime();
        files.append({index, path, parts, modified, {}});
    }
    for (auto it = fileKeys.cbegin(); it != fileKeys.cend(); ++it) {
        if (folderKeys.contains(it.key()))
            throw refuse(QStringLiteral("\"%1\" is both a file and a folder in it").arg(*it));
    }
    return files;
}

// Reads every entry whole, counting the bytes as they are unpacked.
void readEntries(zip_t *archive, QList<ArchiveFile> &files, const Refusal &refuse)
{
    qint64 unpacked = 0;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (ArchiveFile &file : files) {
        zip_stat_t stat;
        Entry entry(zip_fopen_index(archive, file.index, 0));
        if (zip_stat_index(archive, file.index, 0, &stat) != 0 || !entry) {
            const int code = zip_error_code_zip(zip_get_error(archive));
            if (code == ZIP_ER_COMPNOTSUPP)
                throw refuse(file.path, QStringLiteral("is packed in a way the app cannot read"));
            if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_ENCRNOTSUPP)
                throw refuse(file.path, QStringLiteral("is encrypted"));
            throw refuse(file.path,
                         QStringLiteral("is damaged: ") + errorText(zip_get_error(archive)));
        }
        for (;;) {
            const zip_int64_t step =
                zip_fread(entry.get(), buffer.data(), zip_uint64_t(buffer.size()));
            if (step < 0) {
                zip_error_t *error = zip_file_get_error(entry.get());
                switch (zip_error_code_zip(error)) {
                case ZIP_ER_CRC:
                    throw refuse(file.path, QStringLiteral("does not match its checksum"));
                case ZIP_ER_INCONS:
                    throw refuse(file.path, QStringLiteral("does not match its recorded size"));
                default:
                    throw refuse(file.path, QStringLiteral("is damaged: ") + errorText(error));
                }
            }
            if (step == 0)
                break;
            unpacked += step;
            if (unpacked > maxBackupBytes)
                throw refuse(QStringLiteral("it unpacks to more than %1, twice the device's "
                                            "capacity")
                                 .arg(FormatUtils::formatBytes(maxBackupBytes)));
            file.content.append(buffer.constData(), qsizetype(step));
        }
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size != zip_uint64_t(file.content.size()))
            throw refuse(file.path, QStringLiteral("does not match its recorded size"));
    }
}

// The device's names, a folder listed once: where a path of the backup lands, spelled as the
// device spells what it has.
class DeviceNames
{
public:
    explicit DeviceNames(const QString &root)
        : m_root(root)
    {
    }

    struct Place
    {
        QString path;
        bool exists = false;
    };

    // Throws a refusal when a file stands where the path needs a folder, or a folder where it
    // needs a file.
    Place find(const ArchiveFile &file, const Refusal &refuse)
    {
        QString folder;
        for (qsizetype i = 0; i < file.parts.size(); ++i) {
            const bool last = i + 1 == file.parts.size();
            const Listing &listing = listed(folder);
            const auto found = listing.constFind(fatNameKey(file.parts.at(i)));
            if (found == listing.cend()) {
                const QString rest = file.parts.mid(i).join(QLatin1Char('/'));
                return {folder.isEmpty() ? rest : folder + QLatin1Char('/') + rest, false};
            }
            const QString path =
                folder.isEmpty() ? found->name : folder + QLatin1Char('/') + found->name;
            if (last && found->folder)
                throw refuse(file.path, QStringLiteral("is a folder on the device"));
            if (!last && !found->folder)
                throw refuse(file.path,
                             QStringLiteral("needs a folder where the device has the "
                                            "file \"%1\"")
                                 .arg(path));
            if (last)
                return {path, true};
            folder = path;
        }
        return {};
    }

private:
    struct Name
    {
        QString name;
        bool folder;
    };
    using Listing = QHash<QString, Name>;

    const Listing &listed(const QString &folder)
    {
        if (const auto it = m_listings.constFind(folder); it != m_listings.cend())
            return *it;
        Listing listing;
        const QFileInfoList entries =
            QDir(folder.isEmpty() ? m_root : m_root + QLatin1Char('/') + folder)
                .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                               | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries)
            listing.insert(fatNameKey(entry.fileName()), {entry.fileName(), entry.isDir()});
        return *m_listings.insert(folder, listing);
    }

    QString m_root;
    QHash<QString, Listing> m_listings;
};

} // namespace

QMap<QString, qint64> restorableDeviceFiles(const QString &devicePath)
{
    QMap<QString, qint64> files;
    for (const BackupFile &file : deviceFilesToBackUp(devicePath))
        files.insert(file.path, file.bytes);
    return files;
}

QList<RestoreFile> RestorePlan::filesWith(RestoreChange change) const
{
    QList<RestoreFile> chosen;
    std::copy_if(files.cbegin(), files.cend(), std::back_inserter(chosen),
                 [change](const RestoreFile &file) { return file.change == change; });
    return chosen;
}

bool RestorePlan::changesDevice(bool exact) const
{
    return std::any_of(files.cbegin(), files.cend(), [exact](const RestoreFile &file) {
        return file.change == RestoreChange::Added || file.change == RestoreChange::Replaced
            || (exact && file.change == RestoreChange::OnlyOnDevice);
    });
}

RestorePlan planRestore(const QString &devicePath, const QString &archivePath)
{
    const Refusal refuse(archivePath);
    Archive archive = openBackup(archivePath, refuse);
    QList<ArchiveFile> entries = listEntries(archive.get(), refuse);
    readEntries(archive.get(), entries, refuse);
    archive.reset();

    if (!QFileInfo(devicePath).isDir())
        throw Failure::fromSystem(
            QStringLiteral("Cannot restore onto '%1': it is no folder").arg(devicePath));
    RestorePlan plan{devicePath, archivePath, {}, restorableDeviceFiles(devicePath)};
    DeviceNames names(devicePath);
    QSet<QString> matched;
    for (ArchiveFile &entry : entries) {
        const DeviceNames::Place place = names.find(entry, refuse);
        RestoreFile file{place.path, RestoreChange::Added, entry.content.size(),
                         {},         entry.modified,       std::move(entry.content)};
        if (place.exists) {
            matched.insert(place.path);
            const auto listed = plan.deviceFiles.constFind(place.path);
            file.deviceBytes = listed != plan.deviceFiles.cend()
                ? *listed
                : QFileInfo(devicePath + QLatin1Char('/') + place.path).size();
            const bool same = listed != plan.deviceFiles.cend() && *listed == file.bytes
                && json::readBytes(devicePath + QLatin1Char('/') + place.path) == file.content;
            file.change = same ? RestoreChange::Unchanged : RestoreChange::Replaced;
        }
        plan.files.append(std::move(file));
    }
    for (auto it = plan.deviceFiles.cbegin(); it != plan.deviceFiles.cend(); ++it) {
        if (!matched.contains(it.key()))
            plan.files.append({it.key(), RestoreChange::OnlyOnDevice, *it, {}, {}, {}});
    }
    std::sort(plan.files.begin(), plan.files.end(),
              [](const RestoreFile &a, const RestoreFile &b) { return a.path < b.path; });
    return plan;
}

} // namespace glimmercube
