#pragma once

#include "app/editor/available_rows_model.h"
#include "app/editor/device_files_watcher.h"
#include "app/editor/editor_jobs.h"
#include "core/content/showcard.h"
#include "core/editor/device_check.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace glimmercube {

class DriveFinder;
class JobRunner;
class PackagedScenes;

/// The device screen's hold on its device: the path and what identifies the device found there,
/// its reads (the first load, a refresh, the rescan after a change) and what the device holds as
/// last read (its scene files, the available cards). It owns the one path by which a change of
/// the device reaches the screen: the watcher's, this screen's own writes, and the device coming
/// back all end in a rescan, and every re-read once applied is announced by `rescanned`. Answers
/// of a read that a newer one has overtaken are dropped.
///
/// While the device is away (the device list lacks it, or a rescan finds nothing of it at the
/// path) nothing read is applied: the screen keeps what it showed last, and the working order
/// keeps its edits. The device is read again at once when the list shows it back, and every few
/// seconds while the list shows it but the path still lacks it. Another device at the path is
/// never taken for it.
class DeviceSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each scene order editor has its own")

    Q_PROPERTY(QString devicePath READ devicePath NOTIFY devicePathChanged)
    Q_PROPERTY(LoadStatus orderStatus READ orderStatus NOTIFY loadStatusChanged)
    Q_PROPERTY(QString orderError READ orderError NOTIFY loadStatusChanged)
    Q_PROPERTY(LoadStatus availableStatus READ availableStatus NOTIFY loadStatusChanged)
    Q_PROPERTY(QString availableError READ availableError NOTIFY loadStatusChanged)
    Q_PROPERTY(glimmercube::AvailableRowsModel *availableModel READ availableModel CONSTANT)
    /// The last look at the path found nothing of the device there.
    Q_PROPERTY(bool away READ away NOTIFY awayChanged)

public:
    enum LoadStatus { Pending, Failed, Done };
    Q_ENUM(LoadStatus)
    /// What a read of the device is for: the first, a refresh that drops unsaved edits, or a
    /// rescan that keeps them.
    enum class ReadKind { First, Refresh, Rescan };

    DeviceSession(JobRunner &jobs, std::shared_ptr<const PackagedScenes> packaged,
                  QObject *parent = nullptr);
    ~DeviceSession() override;

    QString devicePath() const { return m_devicePath; }
    /// Reads the device at `devicePath` for the first time, with what identifies it; once only.
    void open(const QString &devicePath);
    /// Whether the first read has answered, so that writes can be checked against the identity.
    bool loaded() const { return m_loaded; }

    LoadStatus orderStatus() const { return m_orderStatus; }
    QString orderError() const { return m_orderError; }
    LoadStatus availableStatus() const { return m_availableStatus; }
    QString availableError() const { return m_availableError; }
    AvailableRowsModel *availableModel() { return &m_availableModel; }
    const PackagedScenes &packaged() const { return *m_packaged; }
    std::shared_ptr<const PackagedScenes> packagedScenes() const { return m_packaged; }
    /// The scenes directory's files as last listed: entries name their files from it.
    const QStringList &files() const { return m_files; }
    /// Counts the reads that replace what the screen shows; a lookup begun under another count
    /// is stale.
    quint64 generation() const { return m_generation; }

    /// The show card's bytes as the order on screen was read from them or last written. Kept on
    /// purpose, against the rule that nothing read from a device is cached: a save compares them
    /// with the show card's bytes at that moment, so that a change made on the device meanwhile
    /// (by another program or computer) is never overwritten blindly, and where identities
    /// cannot tell two devices apart the device check compares them. Bytes, not times: FAT keeps
    /// times to two seconds only.
    const std::optional<QByteArray> &shownShowcard() const { return m_shownShowcard; }
    void setShownShowcard(const std::optional<QByteArray> &bytes) { m_shownShowcard = bytes; }
    /// What the scans take for the show card while a rebuilt one waits for its Save; none after.
    void setRebuiltLookup(const std::optional<ShowcardLookup> &lookup);
    const std::optional<ShowcardLookup> &rebuiltLookup() const { return m_rebuiltLookup; }

    /// Tells, on a worker just before a job touches the device, whether the device at the path is
    /// still the one opened: an empty string when it is, else the reason the job is refused. It
    /// reads the identity at the path anew and, where identities cannot tell two devices apart,
    /// compares the show card's bytes with those shown (sameDeviceRefusal) when `compare` says
    /// so. Nothing is refused while no identity was read at opening.
    using DeviceCheck = std::function<QString()>;
    /// Take it on the screen's thread; the copy may be called on any thread, after the screen has
    /// gone too.
    DeviceCheck deviceCheck(ShowcardCompare compare) const;

    /// Reads both lists from the device again; unsaved edits of the order are lost.
    Q_INVOKABLE void refresh();
    /// Reads the device again for what it shows (row labels, the available list) and keeps the
    /// working order, its marks and undo; after every change on the device and its coming back.
    /// One read at a time: changes that come while one runs are read once more after it.
    Q_INVOKABLE void rescan();
    /// A write of this screen has reached the device: a read begun before it may show the device
    /// as it was.
    void written() { ++m_writes; }

    /// Whether the device list shows the device at its path now (DevicePresence, through the
    /// access object). While it does not, the device is not read; once it does again, it is read
    /// at once.
    void setListed(bool listed);
    bool away() const { return m_away; }
    /// How often a device that the list shows but the path lacks is looked for again.
    static constexpr int awayRetryMs = 2000;

    /// The paths watched for changes; for tests.
    QStringList watchedPaths() const
    {
        return m_watcher ? m_watcher->watchedPaths() : QStringList();
    }
    /// Whether no change of the device waits to be read: the watcher waits out no burst of
    /// changes, and no rescan runs or waits; for tests.
    Q_INVOKABLE bool settled() const
    {
        return !(m_watcher && m_watcher->settling()) && !m_rescanning && !m_rescanAgain;
    }
    /// Whether the device is looked for again at the next retry; for tests.
    bool retrying() const { return m_retry.isActive(); }

signals:
    void devicePathChanged();
    void loadStatusChanged();
    /// A read of the device answered; the order editing applies its order, the repair its
    /// damage. Emitted before the load status and the available cards change.
    void listed(const glimmercube::editorjobs::Listings &listings,
                glimmercube::DeviceSession::ReadKind kind);
    /// The first read has answered.
    void loadedChanged();
    /// A re-read of the device, after a change on it or a refresh, has been applied.
    void rescanned();
    void awayChanged();

private:
    void read(ReadKind kind);
    void apply(editorjobs::Listings listings, ReadKind kind);
    void setAway(bool away);

    JobRunner &m_jobs;
    std::shared_ptr<const PackagedScenes> m_packaged;
    QString m_devicePath;
    bool m_loaded = false;
    // What identified the device when it was first read, and the finder its checks read it with;
    // where nothing did, whether the device list showed it then (and so tells when it has gone).
    DeviceIdentity m_identity;
    bool m_listedAtOpening = false;
    std::shared_ptr<const DriveFinder> m_finder;
    LoadStatus m_orderStatus = Pending;
    QString m_orderError;
    LoadStatus m_availableStatus = Pending;
    QString m_availableError;
    AvailableRowsModel m_availableModel;
    QStringList m_files;
    std::optional<QByteArray> m_shownShowcard;
    std::optional<ShowcardLookup> m_rebuiltLookup;
    // Made when the device is opened: a screen that never reads its device watches nothing.
    std::unique_ptr<DeviceFilesWatcher> m_watcher;
    quint64 m_generation = 0;
    // Counts this screen's writes: a read begun before one may show the device as it was.
    quint64 m_writes = 0;
    bool m_rescanning = false;
    bool m_rescanAgain = false;
    bool m_listed = true;
    bool m_away = false;
    QTimer m_retry;
};

} // namespace glimmercube
