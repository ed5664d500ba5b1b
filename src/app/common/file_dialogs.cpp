#include "app/common/file_dialogs.h"

#include "core/files/containment.h"
#include "core/support/logger.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace glimmercube {

namespace {

FileDialogs::StandIn &standIn()
{
    static FileDialogs::StandIn answer;
    return answer;
}

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Where the next dialog opens: the folder of the last file chosen, else the user's documents.
QString &lastFolder()
{
    static QString folder;
    if (folder.isEmpty())
        folder = documentsFolder();
    return folder;
}

// Whether a real dialog can be shown; says why not in the log.
bool canShowDialogs()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        return true;
    logError(QStringLiteral("No file dialog without a widget application"));
    return false;
}

// The next dialog opens in the folder of `chosen`, unless the dialog was cancelled; a stand-in's
// answer counts as the user's.
QString remembered(const QString &chosen)
{
    // A cancelled dialog gives an empty path and leaves the folder as it was; "/home/a/x.json"
    // sets it to "/home/a".
    if (!chosen.isEmpty())
        lastFolder() = QFileInfo(chosen).absolutePath();
    return chosen;
}

} // namespace

void FileDialogs::setStandIn(StandIn answer)
{
    standIn() = std::move(answer);
}

QStringList FileDialogs::openFiles(const QString &title, const QString &nameFilter)
{
    QStringList chosen;
    if (const StandIn &answer = standIn())
        chosen = answer({Request::OpenFiles, title, nameFilter, {}});
    else if (canShowDialogs())
        chosen = QFileDialog::getOpenFileNames(nullptr, title, lastFolder(), nameFilter);
    // The first path stands for the whole selection; value(0) of an empty list is an empty string,
    // which leaves the folder alone.
    remembered(chosen.value(0));
    return chosen;
}

QString FileDialogs::openFile(const QString &title, const QString &nameFilter)
{
    if (const StandIn &answer = standIn())
        return remembered(answer({Request::OpenFile, title, nameFilter, {}}).value(0));
    if (!canShowDialogs())
        return {};
    return remembered(QFileDialog::getOpenFileName(nullptr, title, lastFolder(), nameFilter));
}

QString FileDialogs::saveFile(const QString &title, const QString &fileName,
                              const QString &nameFilter, const QString &defaultSuffix,
                              const QString &awayFrom)
{
    // Only this dialog's start moves to the documents. The remembered folder stays until a file is
    // chosen, so a dialog opened after a cancel still starts there.
    const QString folder = !awayFrom.isEmpty() && staysInsideRoot(awayFrom, lastFolder())
        ? documentsFolder()
        : lastFolder();
    const QString suggested = QDir(folder).filePath(fileName);
    if (const StandIn &answer = standIn())
        return remembered(answer({Request::SaveFile, title, nameFilter, suggested}).value(0));
    if (!canShowDialogs())
        return {};
    // Built by hand rather than with the static getSaveFileName, which takes no default suffix.
    QFileDialog dialog(nullptr, title, suggested, nameFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return remembered(dialog.selectedFiles().value(0));
}

} // namespace glimmercube
