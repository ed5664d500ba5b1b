#pragma once

#include <QAbstractListModel>
#include <QVariantMap>

namespace glimmercube {

/// The home screen's tiles as a list model with one role, `entry` (the device's map as the
/// controller shows it). A new list changes only the rows that changed, so a view over it keeps
/// its scroll position when a device comes or goes.
class DeviceListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    enum Role { EntryRole = Qt::UserRole + 1 };

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Makes the rows these entries, in this order, each known by its "path": rows of roots no
    /// longer listed are removed, new ones inserted where they stand, changed ones updated.
    void sync(const QVariantList &entries);

private:
    QList<QVariantMap> m_rows;
};

} // namespace glimmercube
