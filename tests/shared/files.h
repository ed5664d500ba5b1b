#pragma once

// Plain file helpers for the suites: every fixture is real files in a temporary directory.

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <QTest>

#include <initializer_list>

namespace glimmercube::testing {

inline QStringList names(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

/// Replaces the whole file with `content`, creating its directories; whether all of it was
/// written.
[[nodiscard]] inline bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(content) == content.size();
}

/// Writes a whole file, creating its directories; fails the running test when it cannot.
inline void writeText(const QString &path, const QByteArray &content)
{
    QVERIFY2(writeFile(path, content), qPrintable(path));
}

/// The whole file, or nothing when it cannot be read.
inline QByteArray readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Every regular file below `root` (links followed), hidden ones included, by its path relative to
/// `root`, with its bytes: two of these compare what an operation wrote.
inline QMap<QString, QByteArray> filesBelow(const QString &root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(root).relativeFilePath(path), readText(path));
    }
    return files;
}

/// Every entry below `root` with a digest of its content ("dir" for a folder); links are
/// recorded, not followed. Two equal snapshots are byte-identical trees.
inline QMap<QString, QByteArray> treeSnapshot(const QString &root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.isSymLink())
            files.insert(info.filePath(), "link:" + info.symLinkTarget().toUtf8());
        else if (info.isFile())
            files.insert(
                info.filePath(),
                QCryptographicHash::hash(readText(info.filePath()), QCryptographicHash::Sha256));
        else
            files.insert(info.filePath(), "dir");
    }
    return files;
}

} // namespace glimmercube::testing
