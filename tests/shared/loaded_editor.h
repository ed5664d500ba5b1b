#pragma once

// The device screen's editor as the app suites use it: opened on a device and waited for until
// its first read has answered and no job of it runs.

#include "app/editor/scene_order_editor.h"
#include "shared/demo_device.h"

#include <QString>
#include <QTemporaryDir>
#include <QTest>

namespace glimmercube::testing {

/// Waits until no job of `editor` runs; false when `timeoutMs` passes first.
inline bool idle(SceneOrderEditor &editor, int timeoutMs = 10000)
{
    return QTest::qWaitFor([&] { return !editor.busy(); }, timeoutMs);
}

/// Waits until `editor` has listed its device's order and no job of it runs.
inline bool loadedAndIdle(SceneOrderEditor &editor, int timeoutMs = 10000)
{
    return QTest::qWaitFor(
        [&] { return editor.session()->orderStatus() == DeviceSession::Done && !editor.busy(); },
        timeoutMs);
}

/// An editor on a fresh copy of the demo device (or, set before load(), another device).
struct LoadedEditor
{
    QTemporaryDir dir;
    QString device = copyDemoDevice(dir);
    SceneOrderEditor editor;

    /// Opens the device and waits until it is loaded and idle.
    bool load()
    {
        editor.setDevicePath(device);
        return loadedAndIdle(editor);
    }
};

} // namespace glimmercube::testing
