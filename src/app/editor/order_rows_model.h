#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <set>

namespace glimmercube {

/// The rows of the scene order as the editor draws them: one per scene file of an entry of the
/// working order, or one for an entry that names no file ("File missing"), with its marks and the
/// extras (display name, editable, label) of the device scans. Extras are kept by file, so a row
/// keeps its label when it moves and shows a file's new name as soon as a scan has read it.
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
        MissingRole,
        FileRole,
        DamageRole,
    };

    /// What a row stands for: a file of an entry, or (file empty) an entry that names none.
    struct Row
    {
        QString file;
        QString entryText;

        bool operator==(const Row &other) const = default;
    };

    struct Extras
    {
        QString displayName;
        bool editable = false;
        QString label;
        /// Why the file holds no scene, as a sentence, for a ".json" file that cannot be read as one.
        QString damage;

        bool operator==(const Extras &other) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row> &rows() const { return m_rows; }
    /// The display name row `row` shows (the entry's text when it names no file).
    QString nameAt(int row) const;

    /// Shows `rows` with the given marks; `armedFirst` and `armedCount` are the rows drawn armed.
    /// Emits the smallest change it can find: one block of rows inserted, removed or moved,
    /// changed rows only, or a reset when the shape changed otherwise.
    void sync(const QList<Row> &rows, const std::set<int> &changed, int armedFirst, int armedCount);
    /// Replaces the extras of every file (a scan read them all anew); rows whose name, label or
    /// pencil changes are updated.
    void setExtras(QHash<QString, Extras> extras);
    /// Adds or replaces the extras of the given files only, keeping the rest.
    void mergeExtras(const QHash<QString, Extras> &extras);
    /// The distinct files of the rows that have no extras yet, in row order.
    QStringList filesWithoutExtras() const;

private:
    bool isChanged(int row) const { return m_changed.count(row) > 0; }
    bool isArmed(int row) const { return row >= m_armedFirst && row < m_armedFirst + m_armedCount; }
    Extras extrasAt(int row) const;
    void emitRowChanged(int row);
    void updateRowsWithNewExtras(const QHash<QString, Extras> &old);

    QList<Row> m_rows;
    std::set<int> m_changed;
    int m_armedFirst = -1;
    int m_armedCount = 0;
    QHash<QString, Extras> m_extras;
};

} // namespace glimmercube
