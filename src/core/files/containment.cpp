#include "core/files/containment.h"

#include "core/support/failure.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace glimmercube {
namespace {

bool hasDriveLetter(const QString &path)
{
    return path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter()
        && path.at(0).unicode() < 128;
}

bool isBelow(const QString &canonicalRoot, const QString &canonicalPath)
{
    if (canonicalPath == canonicalRoot)
        return true;
    const QString prefix =
        canonicalRoot.endsWith(QLatin1Char('/')) ? canonicalRoot : canonicalRoot + QLatin1Char('/');
    return canonicalPath.startsWith(prefix);
}

} // namespace

bool isSafeRelativePath(const QString &path)
{
    if (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\'))
        || hasDriveLetter(path))
        return false;
    if (path.contains(QChar(0)))
        return false;
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QStringList components = path.split(separators);
    return !components.contains(QStringLiteral(".."));
}

bool isSafeFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QChar(0));
}

bool staysInsideRoot(const QString &root, const QString &path)
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return false;

    const QFileInfo info(path);
    QString canonicalPath = info.canonicalFilePath();
    if (canonicalPath.isEmpty()) {
        // A dangling link must not count as a fresh name: writing through it creates its target.
        if (info.isSymLink())
            return false;
        const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
        if (parent.isEmpty() || !isSafeFileName(info.fileName()))
            return false;
        canonicalPath = QDir(parent).filePath(info.fileName());
    }
    return isBelow(canonicalRoot, canonicalPath);
}

QString writeTargetInsideRoot(const QString &root, const QString &path)
{
    if (!staysInsideRoot(root, path))
        throw Failure::fromSystem(
            QStringLiteral("Cannot write file '%1': the file links outside the device").arg(path));
    // A file not there yet is resolved through its directory, which the check above found.
    const QFileInfo info(path);
    QString resolved = info.canonicalFilePath();
    if (resolved.isEmpty()) {
        resolved = QFileInfo(info.absolutePath()).canonicalFilePath();
        if (resolved.isEmpty())
            return path;
        resolved += QLatin1Char('/') + info.fileName();
    }
    // Spelled from the root as the caller knows it, so messages name the device's own path even
    // where the root itself is reached through a link.
    QString below = resolved.mid(QFileInfo(root).canonicalFilePath().size());
    while (below.startsWith(QLatin1Char('/')))
        below.remove(0, 1);
    return below.isEmpty() ? root : root + QLatin1Char('/') + below;
}

} // namespace glimmercube
