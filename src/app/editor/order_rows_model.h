#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <set>
#include <vector>

namespace glimmercube {

/// The rows of the scene order as the editor draws them: one per entry of the working order, with
/// its marks and the extras (editable, label) of the device scans. Extras are kept by display
/// name, so a row keeps its label when it moves; a row without extras shows its name.
class OrderRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        LabelRole,
        EditableRole,
        ChangedRole,
        ArmedRole,
        KindIconRole,
        KeyRole,
    };

    struct Extras
    {
        bool editable = false;
        QString label;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QStringList &names() const { return m_names; }

    /// Shows `order` with the given marks. Emits the smallest change it can find: a single
    /// insertion, removal or move, changed rows only, or a reset when the shape changed otherwise.
    void sync(const QStringList &order, const std::set<int> &changed, std::optional<int> armed);
    /// Replaces the extras of every display name (a load read them all anew); rows whose label
    /// or pencil changes are updated.
    void setExtras(QHash<QString, Extras> extras);
    /// Adds or replaces the extras of the given names only, keeping the rest.
    void mergeExtras(const QHash<QString, Extras> &extras);
    /// The distinct names of the rows that have no extras yet, in row order.
    QStringList namesWithoutExtras() const;

private:
    bool isChanged(int row) const { return m_changed.count(row) > 0; }
    void emitRowChanged(int row);
    void updateRowsWithNewExtras(const QHash<QString, Extras> &old);

    QStringList m_names;
    std::set<int> m_changed;
    std::optional<int> m_armed;
    QHash<QString, Extras> m_extras;
};

} // namespace glimmercube
