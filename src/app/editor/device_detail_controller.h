#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core/content/disk_usage.h"

namespace glimmercube {

/// The body of a device's detail screen: gathers the directory summary off the UI thread and
/// publishes whether it is still gathering, failed (with the user's message) or shown, together
/// with the disk usage panel's values.
class DeviceDetailController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString devicePath READ devicePath WRITE setDevicePath NOTIFY devicePathChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY statusChanged)
    Q_PROPERTY(bool hasUsedBytes READ hasUsedBytes NOTIFY statusChanged)
    Q_PROPERTY(bool capacityKnown READ capacityKnown NOTIFY statusChanged)
    Q_PROPERTY(double usedFraction READ usedFraction NOTIFY statusChanged)
    Q_PROPERTY(QString barLabel READ barLabel NOTIFY statusChanged)
    Q_PROPERTY(QString usedText READ usedText NOTIFY statusChanged)
    Q_PROPERTY(QString freeText READ freeText NOTIFY statusChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY statusChanged)

public:
    enum Status { Gathering, Failed, Shown };
    Q_ENUM(Status)

    explicit DeviceDetailController(QObject *parent = nullptr);

    QString devicePath() const { return m_devicePath; }
    /// Starts gathering the summary of the new device.
    void setDevicePath(const QString &devicePath);

    Status status() const { return m_status; }
    QString errorMessage() const { return m_errorMessage; }
    bool hasUsedBytes() const { return m_hasUsedBytes; }
    bool capacityKnown() const { return m_usage.capacityKnown; }
    double usedFraction() const { return m_usage.fraction; }
    QString barLabel() const { return m_usage.barLabel; }
    QString usedText() const { return m_usage.usedText; }
    QString freeText() const { return m_usage.freeText; }
    QString totalText() const { return m_usage.totalText; }

    /// Gathers the summary again; an answer of an earlier walk that is still under way is dropped.
    Q_INVOKABLE void retry();
    /// Gathers the summary again while the screen stays shown: files were added or removed. The
    /// figures change when the walk succeeds; a failed walk keeps them.
    Q_INVOKABLE void refreshUsage();

signals:
    void devicePathChanged();
    void statusChanged();

private:
    void gather(bool quietly = false);

    QString m_devicePath;
    Status m_status = Gathering;
    QString m_errorMessage;
    bool m_hasUsedBytes = false;
    DiskUsage m_usage;
    quint64 m_generation = 0;
};

} // namespace glimmercube
