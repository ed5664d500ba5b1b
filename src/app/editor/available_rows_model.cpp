/*
 * Serves the available scenes as list rows and filters them by text. AvailableRowsModel keeps the
 * file order in one list, while scan values and new marks are held apart, keyed by file name, so
 * they can arrive in a different order from the listing and outlast it. AvailableRowsFilter sits
 * on top as a proxy and reads the rows through the model's roles, so its matching follows the same
 * fallbacks as the cards.
 */
#include "app/editor/available_rows_model.h"

#include "core/content/scene_names.h"

namespace glimmercube {

int AvailableRowsModel::rowCount(const QModelIndex &parent) const
{
    // Only the invisible root has rows; a valid parent is a row of this flat list and has no
    // children.
    return parent.isValid() ? 0 : static_cast<int>(m_files.size());
}

AvailableRowsModel::Extras AvailableRowsModel::extrasFor(const QString &file) const
{
    const auto found = m_extras.constFind(file);
    if (found != m_extras.cend())
        return *found;
    // For "intro.json" without a scan result, the name, text and preview all become "intro", while
    // the edit mark stays off and the damage empty.
    Extras fallback;
    fallback.sceneName = withoutJsonExtension(file);
    fallback.text = fallback.sceneName;
    fallback.previewText = fallback.text;
    return fallback;
}

QVariant AvailableRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QString &file = m_files.at(index.row());
    if (role == FileRole || role == Qt::DisplayRole)
        return file;
    if (role == NewRole)
        return m_new.contains(file);
    // Fetched after the file and new roles are answered, since those need no scan values.
    const Extras extras = extrasFor(file);
    switch (role) {
    case SceneNameRole:
        return extras.sceneName;
    case TextAnimationRole:
        return extras.textAnimation;
    case TextRole:
        return extras.text;
    case PreviewTextRole:
        return extras.previewText;
    case DamageRole:
        return extras.damage;
    default:
        return {};
    }
}

QHash<int, QByteArray> AvailableRowsModel::roleNames() const
{
    return {
        {FileRole, "file"},
        {SceneNameRole, "sceneName"},
        {TextAnimationRole, "textAnimation"},
        {TextRole, "text"},
        {PreviewTextRole, "previewText"},
        {NewRole, "isNew"},
        {DamageRole, "damage"},
    };
}

void AvailableRowsModel::setFiles(const QStringList &files)
{
    // A different count resets the model, which makes views rebuild their rows. With an equal
    // count the rows stay and are compared by position: going from a, b, c to a, c, b updates rows
    // 1 and 2 only.
    if (files.size() != m_files.size()) {
        beginResetModel();
        m_files = files;
        endResetModel();
        emit countChanged();
        return;
    }
    // The new list must be in place before dataChanged is emitted, because listeners read the row
    // again straight away.
    const QStringList old = std::exchange(m_files, files);
    for (int row = 0; row < int(m_files.size()); ++row) {
        if (old.at(row) != m_files.at(row))
            emit dataChanged(index(row), index(row));
    }
}

void AvailableRowsModel::setExtras(QHash<QString, Extras> extras)
{
    QHash<QString, Extras> old = std::exchange(m_extras, std::move(extras));
    for (int row = 0; row < int(m_files.size()); ++row) {
        const QString &file = m_files.at(row);
        const bool had = old.contains(file);
        const bool has = m_extras.contains(file);
        // A file that gains or loses its entry counts as changed, since it switches between scan
        // values and fallbacks. Where both entries exist, their fields are compared.
        if (had != has || (has && old.value(file) != m_extras.value(file)))
            emit dataChanged(index(row), index(row));
    }
}

void AvailableRowsModel::markNew(const QStringList &files)
{
    // Names are stored even if no row shows them yet, so the mark appears once a listing brings
    // the file. Nothing here removes a mark.
    for (const QString &file : files)
        m_new.insert(file);
    for (int row = 0; row < int(m_files.size()); ++row) {
        if (files.contains(m_files.at(row)))
            emit dataChanged(index(row), index(row), {NewRole});
    }
}

// The base class has no count signal, so each change that can alter the number of rows is passed
// on as countChanged. It may fire with the count unchanged.
AvailableRowsFilter::AvailableRowsFilter(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    connect(this, &QAbstractItemModel::rowsInserted, this, &AvailableRowsFilter::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &AvailableRowsFilter::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &AvailableRowsFilter::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &AvailableRowsFilter::countChanged);
}

void AvailableRowsFilter::setRows(AvailableRowsModel *rows)
{
    if (rows == m_rows)
        return;
    // Set before the source model, because attaching that resets the proxy, and a listener asking
    // for the count then runs filterAcceptsRow, which reads m_rows.
    m_rows = rows;
    setSourceModel(rows);
    emit rowsChanged();
}

void AvailableRowsFilter::setFilterText(const QString &text)
{
    if (text == m_filterText)
        return;
    m_filterText = text;
    // Runs the filter again with the text just stored; rows that come or go announce the new count
    // before filterTextChanged is sent.
    invalidateFilter();
    emit filterTextChanged();
}

bool AvailableRowsFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_filterText.isEmpty() || !m_rows)
        return true;
    const QModelIndex at = m_rows->index(sourceRow, 0, sourceParent);
    const auto contains = [this](const QVariant &value) {
        return value.toString().contains(m_filterText, Qt::CaseInsensitive);
    };
    // The card shows the text of a text animation above its name; other cards show the name.
    return contains(at.data(AvailableRowsModel::SceneNameRole))
        || (at.data(AvailableRowsModel::TextAnimationRole).toBool()
            && contains(at.data(AvailableRowsModel::TextRole)));
}

} // namespace glimmercube
