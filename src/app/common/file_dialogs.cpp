#include "app/common/file_dialogs.h"

#include "core/support/logger.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace glimmercube {

namespace {

FileDialogs::OpenFilesAnswer &openFilesStandIn()
{
    static FileDialogs::OpenFilesAnswer answer;
    return answer;
}

// Where the next dialog opens: the folder of the last files chosen, else the user's documents.
QString &lastFolder()
{
    static QString folder;
    return folder;
}

} // namespace

void FileDialogs::setOpenFilesStandIn(OpenFilesAnswer answer)
{
    openFilesStandIn() = std::move(answer);
}

QStringList FileDialogs::openFiles(const QString &title, const QString &nameFilter)
{
    if (const OpenFilesAnswer &answer = openFilesStandIn())
        return answer(title, nameFilter);
    // The cast also gives null when no application object exists; a widget dialog cannot be
    // created in either case.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        logError(QStringLiteral("No file dialog without a widget application"));
        return {};
    }
    if (lastFolder().isEmpty())
        lastFolder() = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QStringList chosen =
        QFileDialog::getOpenFileNames(nullptr, title, lastFolder(), nameFilter);
    // Cancelling leaves the folder as it was; choosing /a/b/x.json opens the next dialog in /a/b.
    if (!chosen.isEmpty())
        lastFolder() = QFileInfo(chosen.first()).absolutePath();
    return chosen;
}

} // namespace glimmercube
