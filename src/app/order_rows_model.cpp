/*
 * Serves the scene order to the view as a flat list and, in sync, compares the new order with the
 * old one to tell the view what changed. Names and marks go by row while extras go by name, and
 * data joins them at each read. So sync and setExtras can come in either order, and a row whose
 * extras are not there yet shows its name.
 */
#include "app/order_rows_model.h"

namespace glimmercube {

int OrderRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_names.size());
}

QVariant OrderRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    const QString &name = m_names.at(row);
    const auto extras = m_extras.constFind(name);
    const bool hasExtras = extras != m_extras.cend();
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return name;
    case LabelRole:
        return hasExtras && !extras->label.isEmpty() ? extras->label : name;
    case EditableRole:
        return hasExtras && extras->editable;
    case ChangedRole:
        return isChanged(row);
    case ArmedRole:
        return m_armed == row;
    case KindIconRole:
        return name.endsWith(QLatin1String(".json")) ? QStringLiteral("animation")
                                                     : QStringLiteral("movie");
    case KeyRole:
        // Equal names at different positions stay distinct items.
        return QStringLiteral("wrap_%1_%2").arg(name).arg(row);
    default:
        return {};
    }
}

QHash<int, QByteArray> OrderRowsModel::roleNames() const
{
    return {
        {NameRole, "name"},         {LabelRole, "label"}, {EditableRole, "editable"},
        {ChangedRole, "changed"},   {ArmedRole, "armed"}, {KindIconRole, "kindIcon"},
        {KeyRole, "key"},
    };
}

void OrderRowsModel::emitRowChanged(int row)
{
    const QModelIndex at = index(row);
    emit dataChanged(at, at);
}

void OrderRowsModel::sync(const QStringList &order, const std::set<int> &changed,
                          std::optional<int> armed)
{
    const qsizetype oldCount = m_names.size();
    const qsizetype newCount = order.size();
    const std::set<int> oldChanged = m_changed;
    const std::optional<int> oldArmed = m_armed;
    // The marks are replaced before rows are inserted or removed, because a view may read data as
    // soon as it hears of the change.
    m_changed = changed;
    m_armed = armed;

    // Matching prefix and suffix find a single inserted or removed row.
    qsizetype prefix = 0;
    while (prefix < oldCount && prefix < newCount && m_names.at(prefix) == order.at(prefix))
        ++prefix;
    // The suffix may not reach into the prefix, or repeated names would count twice. From a, a to
    // a, a, a the prefix is 2 and the suffix stays 0, which together make the old count, so row 2
    // is the inserted one.
    qsizetype suffix = 0;
    while (suffix < oldCount - prefix && suffix < newCount - prefix
           && m_names.at(oldCount - 1 - suffix) == order.at(newCount - 1 - suffix))
        ++suffix;

    QStringList before = m_names;
    if (newCount == oldCount + 1 && prefix + suffix == oldCount) {
        beginInsertRows({}, int(prefix), int(prefix));
        m_names = order;
        endInsertRows();
        before.insert(prefix, order.at(prefix));
    } else if (newCount + 1 == oldCount && prefix + suffix == newCount) {
        // From a, b, c to a, c the prefix and suffix are 1 each, together the new count, so row 1
        // is the one removed.
        beginRemoveRows({}, int(prefix), int(prefix));
        m_names = order;
        endRemoveRows();
        before.removeAt(prefix);
    } else if (newCount != oldCount) {
        beginResetModel();
        m_names = order;
        endResetModel();
        return;
    } else {
        // An equal count covers moves and replacements: no row is inserted or removed, and those
        // whose name differs are redrawn in the loop.
        m_names = order;
    }

    // Rows whose name or marks differ from what the view drew are updated one by one; the shifts
    // after an insertion or removal are accounted for by `before`.
    for (int row = 0; row < int(newCount); ++row) {
        // Old marks are compared at the same row number, which holds for rows before prefix; rows
        // from there on redraw anyway when the count changed.
        const int oldRow = row;
        const bool nameDiffers = before.at(row) != m_names.at(row);
        const bool changedDiffers = (oldChanged.count(oldRow) > 0) != isChanged(row);
        const bool armedDiffers = (oldArmed == oldRow) != (m_armed == row);
        // Positions are part of the key and badge, so rows after a shape change redraw too.
        const bool shifted = newCount != oldCount && row >= prefix;
        if (nameDiffers || changedDiffers || armedDiffers || shifted)
            emitRowChanged(row);
    }
}

void OrderRowsModel::setExtras(QHash<QString, Extras> extras)
{
    const QHash<QString, Extras> old = std::exchange(m_extras, std::move(extras));
    for (int row = 0; row < int(m_names.size()); ++row) {
        const QString &name = m_names.at(row);
        const Extras before = old.value(name);
        const Extras after = m_extras.value(name);
        // A name missing from either map compares as not editable with an empty label, so gaining
        // or losing such default extras sends no signal.
        if (before.editable != after.editable || before.label != after.label)
            emitRowChanged(row);
    }
}

} // namespace glimmercube
