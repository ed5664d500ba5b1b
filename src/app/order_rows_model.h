#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <set>

namespace glimmercube {

/// The rows of the scene order as the editor draws them: one per entry of the working order, with
/// its marks and the extras (editable, label) of the latest device scan. Extras are kept by
/// display name, so a row keeps its label when it moves; a row without extras shows its name.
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
    /// insertion or removal, changed rows only, or a reset when the shape changed otherwise.
    void sync(const QStringList &order, const std::set<int> &changed, std::optional<int> armed);
    /// Replaces the extras of every display name; rows whose label or pencil changes are updated.
    void setExtras(QHash<QString, Extras> extras);

private:
    bool isChanged(int row) const { return m_changed.count(row) > 0; }
    void emitRowChanged(int row);

    QStringList m_names;
    std::set<int> m_changed;
    std::optional<int> m_armed;
    QHash<QString, Extras> m_extras;
};

} // namespace glimmercube
