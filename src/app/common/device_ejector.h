#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace glimmercube {

class DriveEjector;

/// Ejects devices for every screen of the application: runs each eject off the UI thread and
/// announces its outcome to whoever listens (the home page shows the notification; the device
/// screen goes home). One eject per root at a time.
class DeviceEjector : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// The roots being ejected now.
    Q_PROPERTY(QStringList ejecting READ ejecting NOTIFY ejectingChanged)

public:
    explicit DeviceEjector(QObject *parent = nullptr);
    ~DeviceEjector() override;

    QStringList ejecting() const { return m_ejecting; }

    /// Starts ejecting the device at `root`; does nothing while that root is being ejected. While
    /// a write of the app is in flight on the device the eject is refused at once (ejectFailed,
    /// "GLIMMERCUBE1 is still being written to. ..."), and from its start no write begins.
    Q_INVOKABLE void eject(const QString &root);

    /// Replaces the platform's ejector, for tests; nullptr restores it.
    void setEjector(std::shared_ptr<const DriveEjector> ejector);

signals:
    void ejectingChanged();
    /// The device at `root` can be pulled now (it is unmounted; its drive may still be powered).
    /// `message` names it as its tile does: "GLIMMERCUBE1 can be removed safely".
    void ejected(const QString &root, const QString &message);
    /// The device at `root` is still mounted (busy, refused) or was gone; `reason` is the system's
    /// own text and `message` the user's ("GLIMMERCUBE1 is in use. Close any files ...").
    void ejectFailed(const QString &root, const QString &reason, const QString &message);

private:
    void finish(const QString &root);

    std::shared_ptr<const DriveEjector> m_ejector;
    QStringList m_ejecting;
};

} // namespace glimmercube
