#include "app/editor/order_rows_model.h"

#include "core/content/scene_names.h"

#include <QSet>

#include <vector>

namespace glimmercube {

namespace {

using Rows = QList<OrderRowsModel::Row>;

// Whether `after` is `before` with a block of `count` rows of the window [first, end) moved from
// one end of the window to the other; `down` says which way. Rows outside the window are equal.
bool isBlockMove(const Rows &before, const Rows &after, qsizetype first, qsizetype end,
                 qsizetype count, bool down)
{
    if (count < 1 || end - first <= count)
        return false;
    for (qsizetype row = first; row < end; ++row) {
        qsizetype source;
        if (down)
            source = row < end - count ? row + count : first + (row - (end - count));
        else
            source = row < first + count ? end - count + (row - first) : row - count;
        if (after.at(row) != before.at(source))
            return false;
    }
    return true;
}

// The size of the block that moved, or 0. An entry's rows move together, so blocks are short;
// longer ones are not looked for.
qsizetype movedBlock(const Rows &before, const Rows &after, qsizetype first, qsizetype end,
                     bool down)
{
    constexpr qsizetype longestBlock = 64;
    for (qsizetype count = 1; count <= longestBlock && count < end - first; ++count) {
        if (isBlockMove(before, after, first, end, count, down))
            return count;
    }
    return 0;
}

} // namespace

int OrderRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

OrderRowsModel::Extras OrderRowsModel::extrasAt(int row) const
{
    const Row &shown = m_rows.at(row);
    if (shown.file.isEmpty())
        return {shown.entryText, false, shown.entryText, {}};
    const auto found = m_extras.constFind(shown.file);
    if (found != m_extras.cend())
        return *found;
    // Until a scan answers, a row stands under its file's identifier, as an unreadable file does.
    const QString identifier = sceneIdentifier(shown.file);
    return {identifier, false, identifier, {}};
}

QString OrderRowsModel::nameAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? extrasAt(row).displayName : QString();
}

QVariant OrderRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    const Row &shown = m_rows.at(row);
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return extrasAt(row).displayName;
    case LabelRole:
        // A text element whose text is empty shows nothing: the empty text is its answer.
        return extrasAt(row).label;
    case EditableRole:
        return extrasAt(row).editable;
    case ChangedRole:
        return isChanged(row);
    case ArmedRole:
        return isArmed(row);
    case KindIconRole:
        return extrasAt(row).displayName.endsWith(QLatin1String(".json"))
            ? QStringLiteral("animation")
            : QStringLiteral("movie");
    case KeyRole:
        // Equal names at different positions stay distinct items.
        return QStringLiteral("wrap_%1_%2").arg(extrasAt(row).displayName).arg(row);
    case MissingRole:
        return shown.file.isEmpty();
    case FileRole:
        return shown.file;
    case DamageRole:
        return extrasAt(row).damage;
    default:
        return {};
    }
}

QHash<int, QByteArray> OrderRowsModel::roleNames() const
{
    return {
        {NameRole, "name"},       {LabelRole, "label"},     {EditableRole, "editable"},
        {ChangedRole, "changed"}, {ArmedRole, "armed"},     {KindIconRole, "kindIcon"},
        {KeyRole, "key"},         {MissingRole, "missing"}, {FileRole, "file"},
        {DamageRole, "damage"},
    };
}

void OrderRowsModel::emitRowChanged(int row)
{
    const QModelIndex at = index(row);
    emit dataChanged(at, at);
}

void OrderRowsModel::sync(const QList<Row> &rows, const std::set<int> &changed, int armedFirst,
                          int armedCount)
{
    const qsizetype oldCount = m_rows.size();
    const qsizetype newCount = rows.size();
    const std::set<int> oldChanged = std::exchange(m_changed, changed);
    const int oldArmedFirst = std::exchange(m_armedFirst, armedFirst);
    const int oldArmedCount = std::exchange(m_armedCount, armedCount);
    const auto wasArmed = [&](qsizetype row) {
        return row >= oldArmedFirst && row < oldArmedFirst + oldArmedCount;
    };

    // Matching prefix and suffix leave the window in which the two orders differ.
    qsizetype prefix = 0;
    while (prefix < oldCount && prefix < newCount && m_rows.at(prefix) == rows.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < oldCount - prefix && suffix < newCount - prefix
           && m_rows.at(oldCount - 1 - suffix) == rows.at(newCount - 1 - suffix))
        ++suffix;
    const qsizetype end = oldCount - suffix;

    // For every row shown afterwards, the row it was drawn as before (-1: a new row).
    std::vector<qsizetype> source(static_cast<size_t>(newCount));
    for (qsizetype row = 0; row < newCount; ++row)
        source[size_t(row)] = row;

    qsizetype block = 0;
    if (newCount > oldCount && prefix + suffix == oldCount) {
        block = newCount - oldCount;
        beginInsertRows({}, int(prefix), int(prefix + block - 1));
        m_rows = rows;
        endInsertRows();
        for (qsizetype row = prefix; row < newCount; ++row)
            source[size_t(row)] = row < prefix + block ? -1 : row - block;
    } else if (newCount < oldCount && prefix + suffix == newCount) {
        block = oldCount - newCount;
        beginRemoveRows({}, int(prefix), int(prefix + block - 1));
        m_rows = rows;
        endRemoveRows();
        for (qsizetype row = prefix; row < newCount; ++row)
            source[size_t(row)] = row + block;
    } else if (newCount == oldCount && (block = movedBlock(m_rows, rows, prefix, end, true))) {
        beginMoveRows({}, int(prefix), int(prefix + block - 1), {}, int(end));
        m_rows = rows;
        endMoveRows();
        for (qsizetype row = prefix; row < end; ++row)
            source[size_t(row)] = row < end - block ? row + block : prefix + (row - (end - block));
    } else if (newCount == oldCount && (block = movedBlock(m_rows, rows, prefix, end, false))) {
        beginMoveRows({}, int(end - block), int(end - 1), {}, int(prefix));
        m_rows = rows;
        endMoveRows();
        for (qsizetype row = prefix; row < end; ++row)
            source[size_t(row)] = row < prefix + block ? end - block + (row - prefix) : row - block;
    } else if (newCount != oldCount) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    } else {
        m_rows = rows;
    }

    // Rows drawn as another file, with other marks or at another position (their key and badge
    // number) are updated one by one; rows new to the view are drawn fresh anyway.
    for (qsizetype row = 0; row < newCount; ++row) {
        const qsizetype from = source[size_t(row)];
        if (from < 0)
            continue;
        const bool moved = from != row;
        const bool replaced = !moved && block == 0 && row >= prefix && row < end;
        const bool changedDiffers = (oldChanged.count(int(from)) > 0) != isChanged(int(row));
        const bool armedDiffers = wasArmed(from) != isArmed(int(row));
        if (moved || replaced || changedDiffers || armedDiffers)
            emitRowChanged(int(row));
    }
}

void OrderRowsModel::updateRowsWithNewExtras(const QHash<QString, Extras> &old)
{
    for (int row = 0; row < int(m_rows.size()); ++row) {
        const QString &file = m_rows.at(row).file;
        if (file.isEmpty())
            continue;
        const auto before = old.constFind(file);
        const auto after = m_extras.constFind(file);
        const bool had = before != old.cend();
        const bool has = after != m_extras.cend();
        if (had != has || (has && *before != *after))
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

QStringList OrderRowsModel::filesWithoutExtras() const
{
    QStringList missing;
    QSet<QString> seen;
    for (const Row &row : m_rows) {
        if (!row.file.isEmpty() && !m_extras.contains(row.file) && !seen.contains(row.file)) {
            seen.insert(row.file);
            missing.append(row.file);
        }
    }
    return missing;
}

} // namespace glimmercube
