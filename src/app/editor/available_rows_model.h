#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace glimmercube {

/// The cards of the available scenes: one per file of the scenes directory, with the name, mark
/// and text of the latest device scan. Until a scan answers, a card shows its file name without
/// ".json" and no edit mark. Files added from the computer while the screen is open are marked new.
class AvailableRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        FileRole = Qt::UserRole + 1,
        SceneNameRole,
        TextAnimationRole,
        TextRole,
        PreviewTextRole,
        NewRole,
        DamageRole,
    };

    struct Extras
    {
        QString sceneName;
        bool textAnimation = false;
        QString text;
        /// What the drag pill shows: the card's own first line.
        QString previewText;
        /// Why the file holds no scene, as a sentence, for a ".json" file that cannot be read as one.
        QString damage;

        bool operator==(const Extras &) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_files.size()); }
    const QStringList &files() const { return m_files; }
    /// The card for `file`'s values, with fallbacks where no scan answered.
    Extras extrasFor(const QString &file) const;

    /// Shows `files`; only the cards whose file differs are updated when the count is unchanged.
    void setFiles(const QStringList &files);
    /// Replaces the extras of every file; cards whose values change are updated.
    void setExtras(QHash<QString, Extras> extras);
    /// Marks the cards of `files` new, now and whenever a later listing shows them again.
    void markNew(const QStringList &files);

signals:
    void countChanged();

private:
    QStringList m_files;
    QHash<QString, Extras> m_extras;
    QSet<QString> m_new;
};

/// The available cards whose scene name or shown text contains the filter text, ignoring case;
/// every card while the filter is empty. The roles are those of AvailableRowsModel.
class AvailableRowsFilter : public QSortFilterProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(glimmercube::AvailableRowsModel *rows READ rows WRITE setRows NOTIFY rowsChanged)
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filterTextChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit AvailableRowsFilter(QObject *parent = nullptr);

    AvailableRowsModel *rows() const { return m_rows; }
    void setRows(AvailableRowsModel *rows);
    QString filterText() const { return m_filterText; }
    void setFilterText(const QString &text);
    int count() const { return rowCount(); }

signals:
    void rowsChanged();
    void filterTextChanged();
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QPointer<AvailableRowsModel> m_rows;
    QString m_filterText;
};

} // namespace glimmercube
