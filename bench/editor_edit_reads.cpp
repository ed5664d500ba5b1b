// The device files an order edit reads. An editor loads a generated device (1,000 scene files
// unless a count is given), then deletes a row, takes that back and does it again; each step
// prints the files the JSON reader opened meanwhile. Order edits work on what the load read, so
// each should read none; the exit status is 1 when one did. Markers on stderr ("edit: ...")
// let a system-call trace be cut into the same steps:
//   strace -f -e trace=openat,write -o trace.txt build/release/bench/editor_edit_reads
// With --keep DIR the generated device is copied to DIR (for trying the app on it) instead.

#include "bench/generated_device.h"

#include "app/editor/scene_order_editor.h"
#include "core/files/json_file.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <functional>

using namespace glimmercube;

namespace {

bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    if (!QDir().mkpath(to))
        return false;
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        if (it.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(source, target))
            return false;
    }
    return true;
}

// Turns the event loop until `done` holds or a minute has passed.
bool waitFor(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(60000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    QString keep;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--keep"));
        at >= 0 && at + 1 < arguments.size()) {
        keep = arguments.at(at + 1);
        arguments.remove(at, 2);
    }
    const int files = arguments.isEmpty() ? 1000 : arguments.first().toInt();
    if (files <= 0) {
        std::fprintf(stderr, "usage: editor_edit_reads [file count] [--keep DIR]\n");
        return 2;
    }

    bench::GeneratedDevice device(files);
    if (!keep.isEmpty()) {
        if (!copyTree(device.path(), keep)) {
            std::fprintf(stderr, "could not copy the device to %s\n", qPrintable(keep));
            return 2;
        }
        std::printf("%s\n", qPrintable(keep));
        return 0;
    }

    SceneOrderEditor editor;
    editor.setDevicePath(device.path());
    const auto idle = [&] {
        return editor.session()->orderStatus() != DeviceSession::Pending && !editor.busy();
    };
    OrderEditing &order = *editor.order();
    if (!waitFor(idle) || order.rowCount() < 2) {
        std::fprintf(stderr, "the editor did not load the device\n");
        return 2;
    }
    std::printf("device: %s, %d files, %d rows\n", qPrintable(device.path()), files,
                order.rowCount());

    quint64 editReads = 0;
    const auto step = [&](const char *name, const std::function<void()> &edit) {
        std::fprintf(stderr, "edit: %s begins\n", name);
        const quint64 before = json::filesRead();
        edit();
        waitFor(idle);
        const quint64 read = json::filesRead() - before;
        std::fprintf(stderr, "edit: %s ends\n", name);
        std::printf("%-14s %llu files read\n", name, static_cast<unsigned long long>(read));
        editReads += read;
    };
    step("delete row 2", [&] {
        order.toggleOrDeleteAt(1);
        order.toggleOrDeleteAt(1);
    });
    step("undo", [&] { order.undo(); });
    step("redo", [&] { order.redo(); });
    return editReads == 0 ? 0 : 1;
}
