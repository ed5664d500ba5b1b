#include "core/backup/backup.h"
#include "core/backup/backup_names.h"
#include "core/backup/restore.h"
#include "core/backup/restore_internal.h"
#include "core/backup/zip_archive.h"
#include "core/content/scene_entries.h"
#include "core/content/showcard.h"
#include "core/content/showcard_damage.h"
#include "core/files/containment.h"
#include "core/files/device_root.h"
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
    // The entry's number in the archive, which can differ from its position in the list because
    // listEntries skips folders and system files.
    zip_uint64_t index;
    QString path; ///< as the archive names it, "/"-separated
    QStringList parts;
    // Invalid when the archive records no time.
    QDateTime modified;
    // Empty until readEntries fills it.
    QByteArray content;
};

// Builds the Failure for an archive that is turned down, naming it by file name without its
// folder. It only returns the Failure; the caller has to throw it.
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
    // Code and text are taken out first, because zip_error_fini releases what the error holds.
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
    BackupPaths paths;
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
        // The rule the backup itself keeps: the archive of a device's backup passes it.
        if (const QString fault = paths.add(path); !fault.isEmpty())
            throw refuse(fault);
        const QDateTime modified = (stat.valid & ZIP_STAT_MTIME)
            ? QDateTime::fromSecsSinceEpoch(qint64(stat.mtime), Qt::UTC)
            : QDateTime();
        files.append({index, path, parts, modified, {}});
    }
    if (const QString clash = paths.clash(); !clash.isEmpty())
        throw refuse(clash + QStringLiteral(" in it"));
    return files;
}

// Reads every entry whole, counting the bytes as they are unpacked.
void readEntries(zip_t *archive, QList<ArchiveFile> &files, const Refusal &refuse)
{
    // Summed over all entries, not per file, since the limit is for the whole backup.
    qint64 unpacked = 0;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (ArchiveFile &file : files) {
        zip_stat_t stat;
        Entry entry(zip_fopen_index(archive, file.index, 0));
        // Either call may fail, and both leave their reason in the archive's error.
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
            // A wrong checksum is reported here as well, by the read that reaches the end of the
            // entry; the loop must therefore run until zip_fread returns 0.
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
            // Tested before the bytes are appended, so the contents kept in memory never exceed
            // the limit, however much an entry would unpack to.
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
        // In the device's spelling as far as the path exists there, in the archive's from then on.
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
            // The reference points into m_listings, where a later call to listed may insert and
            // move things; it and `found` are used only within this round.
            const Listing &listing = listed(folder);
            const auto found = listing.constFind(fatNameKey(file.parts.at(i)));
            // The first part the device lacks settles the rest. With "Scenes" on the device,
            // "scenes/new/x.json" becomes "Scenes/new/x.json", marked as not existing.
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
        // Reached only with no parts at all, which listEntries does not let through.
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
        // Hidden and system entries are asked for too; without them a file that is there would
        // pass for missing and be planned as Added.
        const QFileInfoList entries =
            QDir(folder.isEmpty() ? m_root : m_root + QLatin1Char('/') + folder)
                .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                               | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries)
            listing.insert(fatNameKey(entry.fileName()), {entry.fileName(), entry.isDir()});
        return *m_listings.insert(folder, listing);
    }

    QString m_root;
    // Keyed by the folder's path as the device spells it, with the empty string for the root.
    QHash<QString, Listing> m_listings;
};

} // namespace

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
    const DeviceRoot root(devicePath);
    const QMap<QString, restore_detail::DeviceFile> device = restore_detail::readDeviceFiles(root);
    RestorePlan plan;
    plan.devicePath = devicePath;
    plan.archivePath = archivePath;
    for (auto it = device.cbegin(); it != device.cend(); ++it)
        plan.deviceFiles.insert(it.key(), it->digest);
    DeviceNames names(devicePath);
    QSet<QString> matched;
    std::optional<QByteArray> backupShowcard;
    for (ArchiveFile &entry : entries) {
        const DeviceNames::Place place = names.find(entry, refuse);
        RestoreFile file{place.path, RestoreChange::Added, entry.content.size(),
                         {},         entry.modified,       std::move(entry.content)};
        if (entry.parts.size() == 1 && sameNameOnFat(place.path, QStringLiteral("showcard.json"))) {
            backupShowcard = file.content;
            // A show card the device could not read never takes the place of the device's own.
            if (diagnoseShowcardText(file.content).health != ShowcardHealth::Readable)
                continue;
        }
        if (place.exists) {
            matched.insert(place.path);
            const auto listed = device.constFind(place.path);
            file.deviceBytes = listed != device.cend()
                ? listed->bytes
                : QFileInfo(devicePath + QLatin1Char('/') + place.path).size();
            const bool same = listed != device.cend() && listed->bytes == file.bytes
                && listed->digest == restore_detail::digestOf(file.content);
            file.change = same ? RestoreChange::Unchanged : RestoreChange::Replaced;
        }
        plan.files.append(std::move(file));
    }
    for (auto it = device.cbegin(); it != device.cend(); ++it) {
        if (!matched.contains(it.key()))
            plan.files.append({it.key(), RestoreChange::OnlyOnDevice, it->bytes, {}, {}, {}});
    }
    std::sort(plan.files.begin(), plan.files.end(),
              [](const RestoreFile &a, const RestoreFile &b) { return a.path < b.path; });
    // Every change is known to be one the device takes before the first is made, so that a
    // restore never stops half-way on something that could be seen now.
    if (const QString problem = restore_detail::targetProblem(root, plan, false);
        !problem.isEmpty())
        throw refuse(problem);
    if (const QString problem = restore_detail::targetProblem(root, plan, true); !problem.isEmpty())
        plan.exactRefusal = QStringLiteral("%1 cannot be restored exactly: %2")
                                .arg(QFileInfo(archivePath).fileName(), problem);
    restore_detail::checkShowcards(plan, backupShowcard);
    return plan;
}

} // namespace glimmercube
