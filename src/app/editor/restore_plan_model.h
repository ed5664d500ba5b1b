#pragma once

#include "core/backup/restore.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace glimmercube {

/// The files of a restore plan as the restore preview lists them: grouped by what the restore does
/// to them (added, replaced, only on the device, unchanged), each group sorted by path, with their
/// sizes as people read them.
class RestorePlanModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each restore has its own")
    Q_PROPERTY(int count READ count NOTIFY countsChanged)
    Q_PROPERTY(int addedCount READ addedCount NOTIFY countsChanged)
    Q_PROPERTY(int replacedCount READ replacedCount NOTIFY countsChanged)
    Q_PROPERTY(int unchangedCount READ unchangedCount NOTIFY countsChanged)
    Q_PROPERTY(int onlyOnDeviceCount READ onlyOnDeviceCount NOTIFY countsChanged)

public:
    /// What the restore does to a file; the order the groups are listed in.
    enum Change { Added, Replaced, OnlyOnDevice, Unchanged };
    Q_ENUM(Change)

    enum Role {
        PathRole = Qt::UserRole + 1,
        ChangeRole,
        /// The group's key, for the list's sections: the Change as a number.
        GroupRole,
        /// "1.2 KB", or "1.0 KB → 1.2 KB" (the device's size, then the backup's) for a replaced file.
        SizeTextRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    int addedCount() const { return m_counts[Added]; }
    int replacedCount() const { return m_counts[Replaced]; }
    int unchangedCount() const { return m_counts[Unchanged]; }
    int onlyOnDeviceCount() const { return m_counts[OnlyOnDevice]; }

    /// Shows the files of `plan`; an empty plan clears the list.
    void setPlan(const RestorePlan &plan);

signals:
    void countsChanged();

private:
    struct Row
    {
        QString path;
        Change change = Added;
        QString sizeText;
    };

    QList<Row> m_rows;
    int m_counts[4] = {};
};

} // namespace glimmercube
