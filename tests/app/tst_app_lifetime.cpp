// The real application against a hung `powershell`, and against a udisks2 stand-in that never
// answers an eject: closing its window, as a window manager does, ends the program at once, and
// the tool runs it had started die with it.
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "shared/demo_device.h"
#include "shared/process_state.h"
#include "shared/udisks_standin.h"

#include <xcb/xcb.h>

#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;
using glimmercube::testing::copyDemoDevice;
using glimmercube::testing::processGone;
using glimmercube::testing::UdisksStandIn;

namespace {

/// Talks to the display the way a window manager would, to close a window of another program.
class X11Display
{
public:
    X11Display()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
    }
    ~X11Display() { xcb_disconnect(m_connection); }
    bool ok() const { return xcb_connection_has_error(m_connection) == 0; }

    /// The top-level window with this title (UTF-8 _NET_WM_NAME, set by Qt), or 0.
    xcb_window_t findWindow(const QByteArray &title)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const xcb_atom_t name = atom("_NET_WM_NAME");
        const xcb_atom_t utf8 = atom("UTF8_STRING");
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root), nullptr),
            &std::free);
        if (!tree)
            return 0;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
                xcb_get_property_reply(
                    m_connection,
                    xcb_get_property(m_connection, 0, children[i], name, utf8, 0, 256), nullptr),
                &std::free);
            if (!property)
                continue;
            const QByteArray value(
                static_cast<const char *>(xcb_get_property_value(property.get())),
                xcb_get_property_value_length(property.get()));
            if (value == title)
                return children[i];
        }
        return 0;
    }

    /// Asks the window to close (WM_DELETE_WINDOW), as the close button of a window manager does.
    void requestClose(xcb_window_t window)
    {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&event));
        xcb_flush(m_connection);
    }

private:
    xcb_atom_t atom(const char *name)
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(
                m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name),
                nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    xcb_connection_t *m_connection;
};

QList<qint64> startedTools(const QString &file)
{
    QList<qint64> pids;
    QFile list(file);
    if (list.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : list.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                pids.append(line.trimmed().toLongLong());
        }
    }
    return pids;
}

} // namespace

class AppLifetimeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs a display: run under xvfb-run (scripts/test.sh does)");
    }

    void closingTheWindowEndsTheProgramDespiteHungTools()
    {
        QTemporaryDir tools;
        const QString pidFile = tools.filePath(u"pids"_s);
        QFile script(tools.filePath(u"powershell"_s));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho $$ >> '" + QFile::encodeName(pidFile)
                     + "'\nexec /bin/sleep 600\n");
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));

        QProcess app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"PATH"_s, tools.path());
        environment.insert(u"GLIMMERCUBE_DRIVE_FINDER"_s, u"windows"_s);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(QStringLiteral(GLIMMERCUBE_GUI_PATH), {});
        QVERIFY(app.waitForStarted());

        X11Display display;
        QVERIFY(display.ok());
        xcb_window_t window = 0;
        // The one-shot detection and the watcher's first poll both hang in their tool.
        QTRY_VERIFY_WITH_TIMEOUT((window = display.findWindow("GlimmerCube\u2122\uFE0F")) != 0
                                     && startedTools(pidFile).size() >= 2,
                                 30000);
        display.requestClose(window);

        // The tools are given 30 s before they count as hung; the program must not wait for them.
        QVERIFY2(app.waitForFinished(10000), "the program outlived its window");
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        const QList<qint64> pids = startedTools(pidFile);
        // Ticks that find the lookups in flight at their bound start no more tools.
        QVERIFY2(pids.size() <= 3, qPrintable(u"%1 tool runs"_s.arg(pids.size())));
        for (const qint64 pid : pids)
            QTRY_VERIFY_WITH_TIMEOUT(processGone(pid), 5000);
    }

    // The eject clicked on the device's tile waits for an Unmount that udisks2 holds when the
    // window is closed: the worker that waits for the answer must end before what it uses is
    // destroyed with the program, which then ends at once and cleanly.
    void closingTheWindowDuringAnEjectThatWaits()
    {
        UdisksStandIn standIn;
        QVERIFY2(standIn.start(), qPrintable(standIn.error()));
        QTemporaryDir mounts;
        const QString device = copyDemoDevice(mounts.path());
        QVERIFY(!device.isEmpty());
        QVERIFY(standIn.addFilesystem(u"sdb1"_s, u"GLIMMERCUBE"_s, {device}, u"cube_a"_s));
        QVERIFY(standIn.setDelay(u"Unmount"_s, UdisksStandIn::neverAnswer));

        QProcess app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_s, standIn.address());
        environment.insert(u"GLIMMERCUBE_DRIVE_FINDER"_s, u"udisks2"_s);
        environment.insert(u"GLIMMERCUBE_PROBE_CLICK"_s, u"tileEjectButton"_s);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        app.setProcessEnvironment(environment);
        app.start(QStringLiteral(GLIMMERCUBE_PROBE_PATH), {});
        QVERIFY(app.waitForStarted());

        X11Display display;
        QVERIFY(display.ok());
        xcb_window_t window = 0;
        const QString unmount = u"Unmount /org/freedesktop/UDisks2/block_devices/sdb1"_s;
        QTRY_VERIFY_WITH_TIMEOUT((window = display.findWindow("GlimmerCube\u2122\uFE0F")) != 0
                                     && standIn.calls().contains(unmount),
                                 30000);
        display.requestClose(window);

        QVERIFY2(app.waitForFinished(10000), "the program outlived its window");
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        const QString errors = QString::fromUtf8(app.readAllStandardError());
        QVERIFY2(errors.contains(u"clicked: tileEjectButton"_s), qPrintable(errors));
        // A worker that outlived the statics it uses shows in Qt's complaints about them.
        for (const QString &line : errors.split(u'\n')) {
            QVERIFY2(!line.contains(u"QRegularExpression"_s) && !line.contains(u"QObject"_s)
                         && !line.contains(u"QThread"_s),
                     qPrintable(errors));
        }
    }
};

QTEST_GUILESS_MAIN(AppLifetimeTest)
#include "tst_app_lifetime.moc"
