/*
 * Turns a restore plan into list rows grouped by change and counts each group. setPlan builds the
 * rows and their texts inside one model reset, and data only hands them out. The number behind
 * Change serves as sort key, as index into m_counts and as section key, so the order of its
 * enumerators decides the order of the groups, and their values must stay within the array.
 */
#include "app/editor/restore_plan_model.h"

#include "core/support/format_utils.h"

#include <algorithm>

namespace glimmercube {

namespace {

RestorePlanModel::Change changeOf(RestoreChange change)
{
    switch (change) {
    case RestoreChange::Added:
        return RestorePlanModel::Added;
    case RestoreChange::Replaced:
        return RestorePlanModel::Replaced;
    case RestoreChange::OnlyOnDevice:
        return RestorePlanModel::OnlyOnDevice;
    case RestoreChange::Unchanged:
        break;
    }
    return RestorePlanModel::Unchanged;
}

// A replaced file whose device size is not set gets a single size, like the files of the other
// groups.
QString sizeTextOf(const RestoreFile &file)
{
    const QString backup = FormatUtils::formatBytes(file.bytes);
    if (file.change == RestoreChange::Replaced && file.deviceBytes)
        return FormatUtils::formatBytes(*file.deviceBytes) + QStringLiteral(" → ") + backup;
    return backup;
}

} // namespace

int RestorePlanModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RestorePlanModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case PathRole:
        return row.path;
    case ChangeRole:
        return int(row.change);
    case GroupRole:
        return QString::number(int(row.change));
    case SizeTextRole:
        return row.sizeText;
    default:
        return {};
    }
}

QHash<int, QByteArray> RestorePlanModel::roleNames() const
{
    return {{PathRole, "path"},
            {ChangeRole, "change"},
            {GroupRole, "group"},
            {SizeTextRole, "sizeText"}};
}

// Files a (Unchanged), b (Added) and c (Unchanged) come out as b, a, c, with m_counts at {1, 0, 0,
// 2}.
void RestorePlanModel::setPlan(const RestorePlan &plan)
{
    beginResetModel();
    m_rows.clear();
    // The loop adds to these counts, so without the zeroing a second plan would be counted on top
    // of the first.
    std::fill(std::begin(m_counts), std::end(m_counts), 0);
    m_rows.reserve(plan.files.size());
    for (const RestoreFile &file : plan.files) {
        const Change change = changeOf(file.change);
        m_rows.append({file.path, change, sizeTextOf(file)});
        ++m_counts[change];
    }
    // The plan is sorted by path; a stable sort keeps that order inside each group.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const Row &a, const Row &b) { return a.change < b.change; });
    endResetModel();
    // Sent once the reset has ended, so a listener that reads the counts or the rows finds the new
    // plan complete.
    emit countsChanged();
}

} // namespace glimmercube
