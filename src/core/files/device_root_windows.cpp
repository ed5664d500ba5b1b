/*
 * Reaches a device's files on Windows, where each step goes by path. The constructor opens the
 * device's root folder and keeps the handle for the object's life as the identity to compare with.
 * displacement() opens the same path again and tells from the two handles whether the folder there
 * is still the one first opened. Writes and removals first walk the folders above the file through
 * Held::folders, then hand the full path to the json functions. entryAt, nameFits and pathFits
 * only ask questions and change nothing on the device.
 */
#include <QtGlobal>

#ifdef Q_OS_WIN

#include "core/files/device_root.h"

#include "core/files/json_file.h"
#include "core/files/json_file_internal.h"
#include "core/support/failure.h"

#include <QStringList>

#include <windows.h>

namespace glimmercube {
namespace {

// The folder opened only to be identified: it does not keep the volume from being ejected.
HANDLE openFolder(const QString &path)
{
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder at all. Full sharing keeps
    // this handle from blocking others that read, write, rename or delete there.
    return ::CreateFileW(json::detail::nativePath(path).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Empty parts are dropped, so "a//b/" gives "a" and "b", and an empty path gives no parts.
QStringList partsOf(const QString &relative)
{
    return relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace

// Windows has no steps relative to a folder handle that the guarded writer could take, so the
// steps go by path, and the volume at the path is compared with the one held before each.
struct DeviceRoot::Held
{
    // CreateFileW reports failure with this value and not with null, so it also marks that there
    // is nothing to close.
    HANDLE root = INVALID_HANDLE_VALUE;

    ~Held()
    {
        if (root != INVALID_HANDLE_VALUE)
            ::CloseHandle(root);
    }

    // Creates the folders missing on the way to `parts`' last one, refusing a link on the way.
    template<typename Fail>
    void folders(const QString &base, const QStringList &parts, bool create, const Fail &fail) const
    {
        QString walked = base;
        // The last part is the file itself and is left to the caller: for "a/b/c.json" the loop
        // visits "a" and "a/b", and for a single part it does nothing.
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            walked += QLatin1Char('/') + parts.at(i);
            const DWORD attributes = ::GetFileAttributesW(json::detail::nativePath(walked).c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES) {
                if (!create)
                    throw fail(QStringLiteral("No such file or directory"));
                json::detail::createFolder(walked);
            } else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                throw fail(QStringLiteral("the folder '%1' on its way is a link").arg(walked));
            } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                throw fail(QStringLiteral("'%1' on its way is no folder").arg(walked));
            }
        }
    }
};

DeviceRoot::DeviceRoot(const QString &path)
    : m_path(path)
    , m_held(std::make_unique<Held>())
{
    m_held->root = openFolder(path);
    if (m_held->root == INVALID_HANDLE_VALUE)
        throw Failure::fromSystem(QStringLiteral("Cannot open the device '%1': %2")
                                      .arg(path, qt_error_string(int(::GetLastError()))));
}

// Defaulted here because destroying the unique_ptr needs the full definition of Held.
DeviceRoot::~DeviceRoot() = default;

QString DeviceRoot::displacement() const
{
    BY_HANDLE_FILE_INFORMATION held;
    BY_HANDLE_FILE_INFORMATION here;
    const HANDLE now = openFolder(m_path);
    // A volume serial number and file index together identify a folder, and the index is
    // dependable only while a handle is open, which is why the root stays open between calls. An
    // empty answer means the folder is unchanged.
    const bool known = ::GetFileInformationByHandle(m_held->root, &held)
        && now != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(now, &here);
    if (now != INVALID_HANDLE_VALUE)
        ::CloseHandle(now);
    if (!known)
        return QStringLiteral("The device at '%1' is gone").arg(m_path);
    if (held.dwVolumeSerialNumber != here.dwVolumeSerialNumber
        || held.nFileIndexHigh != here.nFileIndexHigh || held.nFileIndexLow != here.nFileIndexLow)
        return QStringLiteral("Another device or folder is now at '%1'").arg(m_path);
    return {};
}

// Walks from the root and stops at the first step that is not a folder, with `at` naming that
// step. If "a/b" is a file, asking for "a/b/c" answers File at "a/b", so a caller must look at
// `at` as well as `kind`. An empty path answers Folder with an empty `at`.
DeviceRoot::Entry DeviceRoot::entryAt(const QString &relative) const
{
    const QStringList parts = partsOf(relative);
    Entry entry;
    entry.kind = Entry::Folder;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        entry.at = parts.mid(0, i + 1).join(QLatin1Char('/'));
        const DWORD attributes =
            ::GetFileAttributesW(json::detail::nativePath(pathOf(entry.at)).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD error = ::GetLastError();
            // Only these two errors mean that nothing is there. Another failure, such as denied
            // access, becomes Other so that it is not mistaken for absence.
            entry.kind = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                ? Entry::Missing
                : Entry::Other;
            return entry;
        }
        // Tested before the folder attribute, because a link to a folder carries both.
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            entry.kind = Entry::Link;
        else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            entry.kind = Entry::Folder;
        else if (attributes & FILE_ATTRIBUTE_DEVICE)
            entry.kind = Entry::Other;
        else
            entry.kind = Entry::File;
        entry.readOnly = entry.kind == Entry::File && (attributes & FILE_ATTRIBUTE_READONLY);
        if (entry.kind != Entry::Folder)
            return entry;
    }
    return entry;
}

bool DeviceRoot::nameFits(const QString &name, qsizetype extra) const
{
    DWORD longest = 0;
    if (!::GetVolumeInformationByHandleW(m_held->root, nullptr, 0, nullptr, &longest, nullptr,
                                         nullptr, 0)
        || longest == 0)
        return true;
    // Both sides count UTF-16 units. With a limit of 255 and an `extra` of 15, a name of 240 units
    // still fits. When the volume names no limit, the answer above is true.
    return quint64(name.size() + extra) <= quint64(longest);
}

bool DeviceRoot::pathFits(const QString &relative, qsizetype extra) const
{
    // The verbatim form reaches beyond MAX_PATH, up to the system's own limit.
    constexpr qsizetype kLongestPath = 32767;
    // Strictly less, since the limit includes the terminating null: the native path and `extra`
    // may take 32766 units together.
    return qsizetype(json::detail::nativePath(pathOf(relative)).size()) + extra < kLongestPath;
}

bool DeviceRoot::writeBytes(const QString &relative, const QByteArray &data,
                            const QDateTime &modified) const
{
    const QString path = pathOf(relative);
    m_held->folders(m_path, partsOf(relative), true, [&path](const QString &reason) {
        return json::detail::writeFailure(path, reason);
    });
    requireInPlace();
    return json::writeBytes(path, data, modified);
}

void DeviceRoot::removeFile(const QString &relative) const
{
    const QString path = pathOf(relative);
    // Passing false makes a missing folder a failure, so a removal never creates folders.
    m_held->folders(m_path, partsOf(relative), false, [&path](const QString &reason) {
        return json::detail::removeFailure(path, reason);
    });
    json::removeFile(path);
}

QByteArray DeviceRoot::readBytes(const QString &relative) const
{
    return json::readBytes(pathOf(relative));
}

} // namespace glimmercube

#endif // Q_OS_WIN
