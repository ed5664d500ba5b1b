#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QTemporaryDir;

namespace glimmercube {

/// A `powershell` stand-in on PATH that answers no volume and notes the time of every run, with
/// the Windows lookup selected (GLIMMERCUBE_DRIVE_FINDER=windows), so a suite can count the tool
/// runs the application makes.
class ToolStandIns : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ToolStandIns(QObject *parent = nullptr);
    ~ToolStandIns() override;

    /// Puts the stand-in first on PATH and hands the device manager the platform finder.
    Q_INVOKABLE bool install();
    /// Restores PATH and switches the platform finder off.
    Q_INVOKABLE void uninstall();
    /// The start time of every run so far, in seconds, oldest first.
    Q_INVOKABLE QVariantList runTimes() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_savedPath;
};

} // namespace glimmercube
