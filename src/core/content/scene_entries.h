#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace glimmercube {

/// The scene files of one listing, indexed by the show-card entries that name them: an entry
/// names every file whose identifier equals it, and the file whose whole name equals it.
class SceneEntryIndex
{
public:
    /// Indexes `files` (the scenes directory's listing). Never fails.
    explicit SceneEntryIndex(const QStringList &files);

    /// The positions in the listing of the files `entry` names, in listing order. Never fails.
    QList<qsizetype> filesNamedBy(const QString &entry) const;

    /// The entry that names the file at `position` and no other file of the listing: its
    /// identifier, or its whole file name when another file shares that identifier. A file
    /// without "." whose name is also another file's identifier has no such entry; its name is
    /// answered then. Never fails.
    QString entryNamingOnly(qsizetype position) const;

private:
    QStringList m_files;
    QHash<QString, QList<qsizetype>> m_byIdentifier;
    QHash<QString, qsizetype> m_byFileName;
};

} // namespace glimmercube
