#pragma once

#include "app/home/device_list_model.h"
#include "core/discovery/device_info.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace glimmercube {

class DeviceWatch;

/// The home screen's view of the attached devices. Once created (by QML) it starts one
/// detection and keeps one watch subscription for as long as it lives; every result replaces
/// the list in the order results arrive. Failures are mapped to user messages and reported
/// through errorOccurred; the watch keeps running. Results arriving after it is gone are dropped.
class DeviceListController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The devices shown, each {path, name, ejectable, ejectNote, identity}, in the order
    /// received; `ejectable` tells whether this system can eject it (false until known), and
    /// `ejectNote` why not where it cannot (empty until known); `identity` is the
    /// finder's {volumeId, driveSerial} (empty texts where unknown), for the device screen to keep.
    Q_PROPERTY(QVariantList devices READ devices NOTIFY devicesChanged)
    Q_PROPERTY(int count READ count NOTIFY devicesChanged)
    /// The same devices as a model whose rows change one by one, for the list of tiles.
    Q_PROPERTY(QAbstractListModel *model READ model CONSTANT)
    /// Whether the `ejectable` flags answer for the devices shown (the check runs after each list).
    Q_PROPERTY(bool ejectableKnown READ ejectableKnown NOTIFY devicesChanged)
    /// True until the first result or failure of either lookup.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    explicit DeviceListController(QObject *parent = nullptr);
    ~DeviceListController() override;

    QVariantList devices() const;
    int count() const { return int(m_devices.size()); }
    bool loading() const { return m_loading; }
    bool ejectableKnown() const { return m_ejectableKnown; }
    QAbstractListModel *model() { return &m_model; }

    void classBegin() override {}
    void componentComplete() override;

    /// Starts the detection and the subscription; does nothing the second time.
    Q_INVOKABLE void start();

signals:
    void devicesChanged();
    void loadingChanged();
    /// A lookup failed; message is the user message for it.
    void errorOccurred(const QString &message);

private:
    void detectDevices();
    void applyDevices(const QList<DeviceInfo> &devices);
    void applyFailure(const QString &errorText);
    void checkEjectable();
    void publish();

    QList<DeviceInfo> m_devices;
    QSet<QString> m_ejectable;
    // Why a device listed cannot be ejected, by root.
    QHash<QString, QString> m_ejectNotes;
    DeviceListModel m_model;
    int m_ejectableCheck = 0;
    bool m_ejectableKnown = false;
    bool m_loading = true;
    bool m_started = false;
    std::unique_ptr<DeviceWatch> m_devicesSubscription;
};

} // namespace glimmercube
