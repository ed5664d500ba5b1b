#include "app/editor/order_rows_model.h"

#include <QSet>

namespace glimmercube {

namespace {

// Whether `after` is `before` with one row of the window [first, end) moved from one end of
// the window to the other; `down` says which way. Rows outside the window are equal already.
bool isSingleMove(const QStringList &before, const QStringList &after, qsizetype first,
                  qsizetype end, bool down)
{
    if (end - first < 2)
        return false;
    for (qsizetype row = first; row < end; ++row) {
        const qsizetype source =
            down ? (row == end - 1 ? first : row + 1) : (row == first ? end - 1 : row - 1);
        if (after.at(row) != before.at(source))
            return false;
    }
    return true;
}

} // namespace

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
        // A text element whose text is empty shows nothing: the empty text is its answer.
        return hasExtras ? extras->label : name;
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
        {NameRole, "name"},       {LabelRole, "label"}, {EditableRole, "editable"},
        {ChangedRole, "changed"}, {ArmedRole, "armed"}, {KindIconRole, "kindIcon"},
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
    const std::set<int> oldChanged = std::exchange(m_changed, changed);
    const std::optional<int> oldArmed = std::exchange(m_armed, armed);

    // Matching prefix and suffix leave the window in which the two orders differ.
    qsizetype prefix = 0;
    while (prefix < oldCount && prefix < newCount && m_names.at(prefix) == order.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < oldCount - prefix && suffix < newCount - prefix
           && m_names.at(oldCount - 1 - suffix) == order.at(newCount - 1 - suffix))
        ++suffix;
    const qsizetype end = oldCount - suffix;

    // For every row shown afterwards, the row it was drawn as before (-1: a new row).
    std::vector<qsizetype> source(static_cast<size_t>(newCount));
    for (qsizetype row = 0; row < newCount; ++row)
        source[size_t(row)] = row;

    if (newCount == oldCount + 1 && prefix + suffix == oldCount) {
        beginInsertRows({}, int(prefix), int(prefix));
        m_names = order;
        endInsertRows();
        for (qsizetype row = prefix; row < newCount; ++row)
            source[size_t(row)] = row == prefix ? -1 : row - 1;
    } else if (newCount + 1 == oldCount && prefix + suffix == newCount) {
        beginRemoveRows({}, int(prefix), int(prefix));
        m_names = order;
        endRemoveRows();
        for (qsizetype row = prefix; row < newCount; ++row)
            source[size_t(row)] = row + 1;
    } else if (newCount == oldCount && isSingleMove(m_names, order, prefix, end, true)) {
        beginMoveRows({}, int(prefix), int(prefix), {}, int(end));
        m_names = order;
        endMoveRows();
        for (qsizetype row = prefix; row < end; ++row)
            source[size_t(row)] = row == end - 1 ? prefix : row + 1;
    } else if (newCount == oldCount && isSingleMove(m_names, order, prefix, end, false)) {
        beginMoveRows({}, int(end - 1), int(end - 1), {}, int(prefix));
        m_names = order;
        endMoveRows();
        for (qsizetype row = prefix; row < end; ++row)
            source[size_t(row)] = row == prefix ? end - 1 : row - 1;
    } else if (newCount != oldCount) {
        beginResetModel();
        m_names = order;
        endResetModel();
        return;
    } else {
        m_names = order;
    }

    // Rows drawn with another name, other marks or at another position (their key and badge
    // number) are updated one by one; rows new to the view are drawn fresh anyway.
    for (qsizetype row = 0; row < newCount; ++row) {
        const qsizetype from = source[size_t(row)];
        if (from < 0)
            continue;
        const bool moved = from != row;
        const bool renamed = !moved && row >= prefix && row < end;
        const bool changedDiffers = (oldChanged.count(int(from)) > 0) != isChanged(int(row));
        const bool armedDiffers = (oldArmed == from) != (m_armed == row);
        if (moved || renamed || changedDiffers || armedDiffers)
            emitRowChanged(int(row));
    }
}

void OrderRowsModel::updateRowsWithNewExtras(const QHash<QString, Extras> &old)
{
    for (int row = 0; row < int(m_names.size()); ++row) {
        const QString &name = m_names.at(row);
        const auto before = old.constFind(name);
        const auto after = m_extras.constFind(name);
        const bool had = before != old.cend();
        const bool has = after != m_extras.cend();
        if (had != has
            || (has && (before->editable != after->editable || before->label != after->label)))
            emitRowChanged(row);
    }
}

void OrderRowsModel::setExtras(QHash<QString, Extras> extras)
{
    const QHash<QString, Extras> old = std::exchange(m_extras, std::move(extras));
    updateRowsWithNewExtras(old);
}

void OrderRowsModel::mergeExtras(const QHash<QString, Extras> &extras)
{
    const QHash<QString, Extras> old = m_extras;
    for (auto it = extras.cbegin(); it != extras.cend(); ++it)
        m_extras.insert(it.key(), it.value());
    updateRowsWithNewExtras(old);
}

QStringList OrderRowsModel::namesWithoutExtras() const
{
    QStringList missing;
    QSet<QString> seen;
    for (const QString &name : m_names) {
        if (!m_extras.contains(name) && !seen.contains(name)) {
            seen.insert(name);
            missing.append(name);
        }
    }
    return missing;
}

} // namespace glimmercube
