/*
 * Makes the device screen's pieces, wires them together and passes the screen's properties into
 * them. The pieces' busy states flow into the shared access object, and their outcomes come back
 * through tell as one notification signal. The device path, the shown flag and the end of QML
 * construction can arrive in any order, so each of them ends in openWhenReady, which opens the
 * session once the conditions hold.
 */
#include "app/editor/scene_order_editor.h"

#include "core/scenes/packaged_scenes.h"
#include "core/support/format_utils.h"

namespace glimmercube {

namespace {
constexpr int successDurationMs = 4000;
} // namespace

// Delegates, so the wiring below exists once for both constructors.
SceneOrderEditor::SceneOrderEditor(QObject *parent)
    : SceneOrderEditor(PackagedScenes::builtIn(), parent)
{
}

// Members are made in the order the header declares them, whatever this list says. The job runner
// and the access object are declared before the session, so they exist already although the list
// leaves them out.
SceneOrderEditor::SceneOrderEditor(std::shared_ptr<const PackagedScenes> packaged, QObject *parent)
    : QObject(parent)
    , m_session(m_jobs, std::move(packaged))
    , m_writes(m_jobs, m_session)
    , m_order(m_session, m_access, m_jobs)
    , m_repair(m_writes, m_session, m_order, m_access)
    , m_saver(m_order, m_session, m_repair, m_writes, m_access)
    , m_edits(m_session, m_order, m_writes, m_access, m_jobs)
    , m_transfer(m_session, m_order, m_saver, m_writes, m_access, m_jobs)
    , m_backup(m_session, m_writes, m_access, m_jobs)
{
    connect(&m_jobs, &JobRunner::busyChanged, this, &SceneOrderEditor::busyChanged);

    // What the access object hears from the pieces.
    connect(&m_session, &DeviceSession::loadedChanged, this, [this] {
        m_access.setLoaded(m_session.loaded());
        // The write path checks against what the first read identified; only then may the
        // leftovers of a killed write go.
        m_writes.sweep(this);
    });
    connect(&m_saver, &OrderSaver::savingChanged, this,
            [this] { m_access.setSaving(m_saver.saving()); });
    connect(&m_transfer, &SceneTransfer::busyChanged, this,
            [this] { m_access.setTransferring(m_transfer.busy()); });
    connect(&m_backup, &DeviceBackupFlow::busyChanged, this, [this] {
        // No other connection here carries restoring, so a change of it reaches the access object
        // only together with a busyChanged.
        m_access.setBackingUp(m_backup.busy());
        m_access.setRestoring(m_backup.restoring());
    });
    connect(&m_repair, &ShowcardRepairFlow::changed, this,
            [this] { m_access.setRebuilding(m_repair.rebuilding()); });

    // The one path of a changed device: the session follows the device list (a device that
    // comes back is read again) and tells the access object when it finds the device away
    // itself, and every re-read refreshes the usage.
    connect(&m_access, &EditorAccess::changed, &m_session,
            [this] { m_session.setListed(m_access.deviceConnected()); });
    connect(&m_session, &DeviceSession::awayChanged, &m_access,
            [this] { m_access.setDeviceAway(m_session.away()); });
    // The usage pointer is a QPointer: it turns null when the controller is destroyed, and the
    // refresh is then skipped.
    connect(&m_session, &DeviceSession::rescanned, this, [this] {
        if (m_usage)
            m_usage->refreshUsage();
    });

    // What the user is told.
    connect(&m_saver, &OrderSaver::outcome, this, &SceneOrderEditor::tell);
    connect(&m_transfer, &SceneTransfer::outcome, this, &SceneOrderEditor::tell);
    connect(&m_backup, &DeviceBackupFlow::outcome, this, &SceneOrderEditor::tell);
    connect(&m_edits, &SceneEditFlow::failed, this,
            [this](const QString &text) { tell(text, true); });
    connect(&m_edits, &SceneEditFlow::undone, this,
            [this](const QString &text) { tell(text, false); });
    connect(&m_repair, &ShowcardRepairFlow::failed, this,
            [this](const QString &text) { tell(text, true); });
}

// Destruction runs against the declaration order, so each piece goes before the ones it holds
// references to, and the job runner goes last.
SceneOrderEditor::~SceneOrderEditor() = default;

void SceneOrderEditor::tell(const QString &text, bool failed)
{
    emit notificationRequested(text, failed ? Failure : Success, failed ? 0 : successDurationMs);
}

// The first non-empty path stays: after "E:/", both "F:/" and an empty path are ignored.
void SceneOrderEditor::setDevicePath(const QString &devicePath)
{
    if (devicePath == m_devicePath || !m_devicePath.isEmpty())
        return;
    m_devicePath = devicePath;
    m_access.setDevicePath(devicePath);
    emit devicePathChanged();
    openWhenReady();
}

// Unlike the path, the name may change later. The short name is derived before the signal, because
// it shares deviceNameChanged as its notifier.
void SceneOrderEditor::setDeviceName(const QString &deviceName)
{
    if (deviceName == m_deviceName)
        return;
    m_deviceName = deviceName;
    m_shortName = FormatUtils::displayNameForPath(deviceName);
    m_transfer.setDeviceName(m_shortName);
    m_backup.setDeviceName(m_shortName);
    emit deviceNameChanged();
}

// Hiding closes nothing. Showing again calls open with the same path, so reading only once rests
// on the session.
void SceneOrderEditor::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged();
    openWhenReady();
}

void SceneOrderEditor::setUsage(DeviceDetailController *usage)
{
    if (usage == m_usage)
        return;
    m_usage = usage;
    emit usageChanged();
}

// QML calls this before it sets the properties. Without the flag, setting the path could open the
// device while shown still has its default of true. An editor made in C++ never gets here and
// opens as soon as its path is set.
void SceneOrderEditor::classBegin()
{
    m_building = true;
}

void SceneOrderEditor::componentComplete()
{
    m_building = false;
    openWhenReady();
}

void SceneOrderEditor::openWhenReady()
{
    if (!m_building && m_shown)
        m_session.open(m_devicePath);
}

} // namespace glimmercube
