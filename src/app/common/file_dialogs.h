#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace glimmercube {

/// The desktop's file dialogs for QML. Qt Quick's own dialog picks one file only where the
/// platform has no dialog of its own, so these are QtWidgets' (the platform's where there is one).
/// Each opens in the folder of the last file chosen in any of them, at first the user's documents.
class FileDialogs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    /// A dialog about to open, as a stand-in sees it.
    struct Request
    {
        enum Kind { OpenFiles, OpenFile, SaveFile };
        Kind kind = OpenFiles;
        QString title;
        QString nameFilter;
        /// Where a save dialog starts: the folder and the suggested file name; empty for others.
        QString suggestedPath;
    };
    /// What answers a dialog instead of the user: the chosen paths (empty: cancelled; a dialog
    /// for one file takes the first).
    using StandIn = std::function<QStringList(const Request &request)>;

    using QObject::QObject;

    /// Asks the user for existing files matching `nameFilter` ("Scene files (*.json)"), several
    /// at once; returns their paths, none when the dialog was cancelled. Blocks until it closes,
    /// while events go on. Without a QApplication (or a stand-in) it asks nothing and returns none.
    Q_INVOKABLE QStringList openFiles(const QString &title, const QString &nameFilter);
    /// Asks for one existing file, as openFiles does; empty when cancelled.
    Q_INVOKABLE QString openFile(const QString &title, const QString &nameFilter);
    /// Asks where to write a new file, starting with the name `fileName`; a name typed without a
    /// suffix gets `defaultSuffix` ("zip"), and choosing an existing file asks before replacing
    /// it. When the last folder chosen lies in `awayFrom` (a device backed up), the dialog starts
    /// in the user's documents instead. Returns the path, empty when cancelled; as openFiles
    /// otherwise.
    Q_INVOKABLE QString saveFile(const QString &title, const QString &fileName,
                                 const QString &nameFilter, const QString &defaultSuffix,
                                 const QString &awayFrom = QString());

    /// Makes `answer` reply to every dialog from now on; an empty one restores the dialogs. For
    /// tests, where no one can click in a dialog.
    static void setStandIn(StandIn answer);
};

} // namespace glimmercube
