#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <memory>

namespace glimmercube {

class DriveEjector;

/// Ejects devices for every screen of the application: runs each eject off the UI thread and
/// announces its outcome to whoever listens (the home page shows the notification; the device
/// screen goes home). One eject per root at a time.
///
/// The wait for the system's answer is bounded (ejectAnswerBoundMs): past it the user is told
/// that the device did not answer, and may ask again, which waits for the same answer once more.
/// The answer is still heard when it comes late, and announced then; until it comes no write of
/// the app reaches the device, since the system may still unmount it.
class DeviceEjector : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// The roots whose eject the user waits for now.
    Q_PROPERTY(QStringList ejecting READ ejecting NOTIFY ejectingChanged)

public:
    explicit DeviceEjector(QObject *parent = nullptr);
    ~DeviceEjector() override;

    QStringList ejecting() const { return m_ejecting; }

    /// Starts ejecting the device at `root`; does nothing while the user waits for an eject of
    /// that root. While a write of the app is in flight on the device the eject is refused at once
    /// (ejectFailed, "GLIMMERCUBE1 is still being written to. ..."), and from its start no write
    /// begins. For an eject whose answer is overdue, the user waits for that answer again.
    Q_INVOKABLE void eject(const QString &root);

    /// What the user is told about an eject of `root` whose answer is overdue, naming the device
    /// as its tile does: "GLIMMERCUBE1 did not answer; it may still be in use. ...".
    Q_INVOKABLE QString overdueMessage(const QString &root) const;

    /// Replaces the platform's ejector, for tests; nullptr restores it.
    void setEjector(std::shared_ptr<const DriveEjector> ejector);
    /// Replaces how long the user waits for the system's answer, for tests; 0 restores it.
    static void setAnswerBound(int milliseconds);

signals:
    void ejectingChanged();
    /// The device at `root` can be pulled now (it is unmounted; its drive may still be powered).
    /// `message` names it as its tile does: "GLIMMERCUBE1 can be removed safely".
    void ejected(const QString &root, const QString &message);
    /// The device at `root` is still mounted (busy, refused), was gone, or has not answered
    /// within the bound ("GLIMMERCUBE1 did not answer; ..."), in which case its answer may still
    /// follow; `reason` is the system's own text and `message` the user's ("GLIMMERCUBE1 is in
    /// use. Close any files ...").
    void ejectFailed(const QString &root, const QString &reason, const QString &message);

private:
    struct Waiting
    {
        std::unique_ptr<QTimer> bound;
        bool overdue = false;
    };

    void waitFor(const QString &root);
    void overdue(const QString &root);
    void setEjecting(const QString &root, bool ejecting);

    std::shared_ptr<const DriveEjector> m_ejector;
    QStringList m_ejecting;
    // Every eject whose answer has not come yet, overdue or not.
    std::map<QString, Waiting> m_waiting;
};

} // namespace glimmercube
