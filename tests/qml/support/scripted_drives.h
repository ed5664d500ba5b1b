#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace glimmercube {

namespace testing {
class ScriptedDriveFinder;
}

/// Hands the device manager the scripted drive finder for QML tests: the roots to report, a
/// failure to raise instead, and a hold on lookups (to keep a screen in its loading state).
/// Every lookup, from the one-shot detection or a watcher poll, answers the current script.
class ScriptedDrives : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int lookups READ lookups)

public:
    explicit ScriptedDrives(QObject *parent = nullptr);
    ~ScriptedDrives() override;

    /// Installs the scripted finder with no roots, no failure and no hold.
    Q_INVOKABLE void install();
    /// Gives the platform finder back to the device manager and lets held lookups go.
    Q_INVOKABLE void uninstall();
    Q_INVOKABLE void setRoots(const QStringList &roots);
    /// Roots whose volumes have these identifiers, in the same order (what identifies a device,
    /// read at every lookup and identity read).
    Q_INVOKABLE void setIdentifiedRoots(const QStringList &roots, const QStringList &volumeIds);
    /// Lookups throw a failure with this description; an empty text stops failing.
    Q_INVOKABLE void setFailure(const QString &description);
    Q_INVOKABLE void hold();
    Q_INVOKABLE void release();

    int lookups() const;

private:
    void script();

    std::shared_ptr<testing::ScriptedDriveFinder> m_finder;
    QStringList m_roots;
    QStringList m_volumeIds;
    QString m_failure;
};

} // namespace glimmercube
