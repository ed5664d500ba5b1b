/*
 * Checks paths against the names FAT can hold, singly and as a set. `add` passes each part through
 * `backupNameFault`, then keeps the path in one hash and the folders above it in another, both
 * under `fatNameKey`. `clash` looks for keys found in both, so its answer is final only after the
 * last `add`.
 */
#include "core/backup/backup_names.h"

#include "core/transfer/fat_names.h"

#include <QStringList>

namespace glimmercube {

QString backupNameFault(const QString &name)
{
    static const QString forbidden = QStringLiteral("<>:\"/\\|?*");
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || forbidden.contains(c))
            return QStringLiteral("is no name the device's FAT can hold");
    }
    if (name.isEmpty() || name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        return QStringLiteral("is no name the device's FAT can hold");
    if (name.size() > maxDeviceFileNameLength)
        return QStringLiteral("has a name longer than the %1 characters the device takes")
            .arg(maxDeviceFileNameLength);
    return {};
}

QString BackupPaths::add(const QString &path)
{
    // Empty parts are kept, so "/a", "a//b" and "a/" are refused by the empty-name check.
    const QStringList parts = path.split(QLatin1Char('/'));
    QString key;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (const QString fault = backupNameFault(parts.at(i)); !fault.isEmpty())
            return QStringLiteral("\"%1\" %2").arg(path, fault);
        key += (i ? QStringLiteral("/") : QString()) + fatNameKey(parts.at(i));
        // For "a/b/c.json" this records "a" and "a/b"; the key left at the end is the file's.
        if (i + 1 < parts.size())
            m_folders.insert(key, parts.mid(0, i + 1).join(QLatin1Char('/')));
    }
    if (const auto earlier = m_files.constFind(key); earlier != m_files.cend())
        return QStringLiteral("\"%1\" and \"%2\" are one file on the device, whose FAT ignores "
                              "case")
            .arg(*earlier, path);
    m_files.insert(key, path);
    return {};
}

QString BackupPaths::clash() const
{
    // A file may be added before the path that needs a folder of its name, so `add` cannot settle
    // this.
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        if (m_folders.contains(it.key()))
            return QStringLiteral("\"%1\" is both a file and a folder").arg(*it);
    }
    return {};
}

} // namespace glimmercube
