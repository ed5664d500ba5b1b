#include "core/content/directory_summary.h"

#include "core/files/fs_paths.h"
#include "core/support/failure.h"

#include <QFileInfo>
#include <QStringList>

#include <filesystem>
#include <system_error>

namespace glimmercube {

void walkRegularFiles(const QString &devicePath,
                      const std::function<void(const QString &relativePath, qint64 bytes)> &visit,
                      const std::function<bool(const QString &relativePath)> &skipFolder)
{
    namespace fs = std::filesystem;
    auto failure = [](const QString &directory, const std::error_code &error) {
        return Failure::fromSystem(QStringLiteral("Cannot list directory '%1': %2")
                                       .arg(directory, QString::fromLocal8Bit(error.message())));
    };

    const fs::path root = toFsPath(devicePath);
    auto relative = [&root](const fs::path &path) {
        return fromFsPath(path.lexically_relative(root).generic_string());
    };
    std::error_code error;
    // Without follow_directory_symlink, a link to a directory is reported but never entered.
    fs::recursive_directory_iterator it(root, fs::directory_options::none, error);
    if (error)
        throw failure(devicePath, error);
    for (const fs::recursive_directory_iterator end; it != end;) {
        std::error_code entryError;
        if (it->is_regular_file(entryError) && !it->is_symlink(entryError)) {
            const std::uintmax_t size = it->file_size(entryError);
            // A successful size query clears the error, so this tests the size alone.
            if (!entryError)
                visit(relative(it->path()), qint64(size));
        }
        // The step after a directory entry opens that directory, so a failure there is about it.
        bool isDirectory = it->is_directory(entryError) && !it->is_symlink(entryError);
        // Recursion has to be cancelled before the increment, which would otherwise open the
        // folder. With `isDirectory` cleared, a failing step is then reported against the drive
        // root, not the skipped folder.
        if (isDirectory && skipFolder && skipFolder(relative(it->path()))) {
            it.disable_recursion_pending();
            isDirectory = false;
        }
        const QString current = isDirectory ? fromFsPath(it->path()) : devicePath;
        it.increment(error);
        if (error)
            throw failure(current, error);
    }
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

DirectorySummary gatherDirectorySummary(const QString &devicePath)
{
    DirectorySummary summary;
    if (!QFileInfo(devicePath).isDir())
        return summary;
    walkRegularFiles(devicePath, [&summary](const QString &, qint64 bytes) {
        // Starting from absent keeps "no file measured" apart from zero: files of 100 and 50 bytes
        // give 150, one empty file gives 0, and no files leave the value absent.
        summary.usedBytes = summary.usedBytes.value_or(0) + bytes;
    });
    summary.totalBytes = deviceCapacityBytes;
    return summary;
}

} // namespace glimmercube
