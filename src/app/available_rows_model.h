#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace glimmercube {

/// The cards of the available scenes: one per file of the scenes directory, with the name, mark
/// and text of the latest device scan. Until a scan answers, a card shows its file name without
/// ".json" and no edit mark.
class AvailableRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        FileRole = Qt::UserRole + 1,
        SceneNameRole,
        TextAnimationRole,
        TextRole,
        DropNameRole,
        PreviewTextRole,
    };

    struct Extras
    {
        QString sceneName;
        bool textAnimation = false;
        QString text;
        QString dropName;
        QString previewText;

        bool operator==(const Extras &) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QStringList &files() const { return m_files; }
    /// The card for `file`'s values, with fallbacks where no scan answered.
    Extras extrasFor(const QString &file) const;

    /// Shows `files`; only the cards whose file differs are updated when the count is unchanged.
    void setFiles(const QStringList &files);
    /// Replaces the extras of every file; cards whose values change are updated.
    void setExtras(QHash<QString, Extras> extras);

private:
    QStringList m_files;
    QHash<QString, Extras> m_extras;
};

} // namespace glimmercube
