/*
 * Turns a new device list into row removals, inserts, moves and updates, so that views hear only
 * of what differs. sync first drops the rows whose path is gone, then walks the wanted order from
 * the top and settles one row at a time.
 */
#include "app/home/device_list_model.h"

namespace glimmercube {

namespace {

QString pathOf(const QVariantMap &entry)
{
    return entry.value(QStringLiteral("path")).toString();
}

} // namespace

int DeviceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DeviceListModel::data(const QModelIndex &index, int role) const
{
    if (role != EntryRole || !index.isValid() || index.row() >= m_rows.size())
        return {};
    return m_rows.at(index.row());
}

QHash<int, QByteArray> DeviceListModel::roleNames() const
{
    return {{EntryRole, QByteArrayLiteral("entry")}};
}

void DeviceListModel::sync(const QVariantList &entries)
{
    QList<QVariantMap> wanted;
    QSet<QString> wantedPaths;
    for (const QVariant &entry : entries) {
        wanted.append(entry.toMap());
        wantedPaths.insert(pathOf(wanted.last()));
    }
    // Runs backwards so that a removal does not shift the rows still to be checked.
    for (qsizetype row = m_rows.size() - 1; row >= 0; --row) {
        if (!wantedPaths.contains(pathOf(m_rows.at(row)))) {
            beginRemoveRows({}, int(row), int(row));
            m_rows.removeAt(row);
            endRemoveRows();
        }
    }
    for (qsizetype row = 0; row < wanted.size(); ++row) {
        const QString path = pathOf(wanted.at(row));
        // Rows above this one are settled, so a match can only move up: with rows A, B and B, A
        // wanted, B is found at 1 and moved to 0, which leaves A at 1.
        qsizetype found = row;
        while (found < m_rows.size() && pathOf(m_rows.at(found)) != path)
            ++found;
        if (found == m_rows.size()) {
            beginInsertRows({}, int(row), int(row));
            m_rows.insert(row, wanted.at(row));
            endInsertRows();
            continue;
        }
        if (found != row) {
            beginMoveRows({}, int(found), int(found), {}, int(row));
            m_rows.move(found, row);
            endMoveRows();
        }
        if (m_rows.at(row) != wanted.at(row)) {
            m_rows[row] = wanted.at(row);
            emit dataChanged(index(int(row)), index(int(row)), {EntryRole});
        }
    }
}

} // namespace glimmercube
