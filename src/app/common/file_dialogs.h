#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace glimmercube {

/// The desktop's file dialogs for QML. Qt Quick's own dialog picks one file only where the
/// platform has no dialog of its own, so these are QtWidgets' (the platform's where there is one).
class FileDialogs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    /// What answers an open dialog instead of the user: given its title and name filter, the
    /// chosen paths (empty: cancelled).
    using OpenFilesAnswer = std::function<QStringList(const QString &title, const QString &filter)>;

    using QObject::QObject;

    /// Asks the user for existing files matching `nameFilter` ("Scene files (*.json)"), several
    /// at once; returns their paths, none when the dialog was cancelled. Blocks until it closes,
    /// while events go on. Without a QApplication (or a stand-in) it asks nothing and returns none.
    Q_INVOKABLE QStringList openFiles(const QString &title, const QString &nameFilter);

    /// Makes `answer` reply to every open dialog from now on; an empty one restores the dialogs.
    /// For tests, where no one can click in a dialog.
    static void setOpenFilesStandIn(OpenFilesAnswer answer);
};

} // namespace glimmercube
