// The Windows ejector. Its body is compiled only for Windows, against the Windows SDK's (or
// MinGW-w64's) headers; scripts/check_windows.sh compiles it that way on Linux.
#include "core/discovery/drive_eject.h"

#ifdef Q_OS_WIN
#include <windows.h>

#include <cfgmgr32.h>
#include <setupapi.h>
#include <winioctl.h>

#include <vector>
#endif

namespace glimmercube {

#ifdef Q_OS_WIN
namespace {

// GUID_DEVINTERFACE_DISK, spelled out so no GUID library needs linking.
const GUID diskInterface = {
    0x53f56307L, 0xb6bf, 0x11d0, {0x94, 0xf2, 0x00, 0xa0, 0xc9, 0x1e, 0xfb, 0x8b}};

// The text for a Windows error code. FormatMessageW allocates the buffer itself, which is why it
// receives the address of the pointer and why LocalFree() must release it; freeing null after a
// failed call is harmless. Trimming removes the line break that system messages end with. Without
// a text, code 5 gives "Windows error 5".
QString systemMessage(DWORD code)
{
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    QString text = length > 0 ? QString::fromWCharArray(buffer, int(length)).trimmed()
                              : QStringLiteral("Windows error %1").arg(code);
    LocalFree(buffer);
    return text;
}

// Accepts a letter and a colon only: "E:" and "e:" pass, while "E:\" and "1:" do not. The size
// test comes first so the character accesses stay in range.
bool isDriveRoot(const QString &root)
{
    return root.size() == 2 && root.at(1) == QLatin1Char(':')
        && ((root.at(0) >= QLatin1Char('A') && root.at(0) <= QLatin1Char('Z'))
            || (root.at(0) >= QLatin1Char('a') && root.at(0) <= QLatin1Char('z')));
}

// Owns a Win32 handle and closes it at the end of its scope, also when an exception leaves that
// scope. Copying is disabled because two owners would close the same handle twice.
class Handle
{
public:
    explicit Handle(HANDLE handle)
        : m_handle(handle)
    {
    }
    ~Handle()
    {
        if (valid())
            CloseHandle(m_handle);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, other Win32 calls as null; neither may
    // be closed.
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// Fills in the number only when it returns true; callers must not use it otherwise.
bool deviceNumberOf(HANDLE device, STORAGE_DEVICE_NUMBER &number)
{
    DWORD returned = 0;
    return DeviceIoControl(device, IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0, &number,
                           sizeof number, &returned, nullptr)
        != FALSE;
}

/// The device instance of the disk holding the volume with this device number; 0 when none.
DEVINST diskInstanceOf(const STORAGE_DEVICE_NUMBER &wanted)
{
    HDEVINFO set = SetupDiGetClassDevsW(&diskInterface, nullptr, nullptr,
                                        DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE)
        return 0;
    DEVINST found = 0;
    SP_DEVICE_INTERFACE_DATA interfaceData{};
    // The setup API checks this size to recognise the structure, so it must be set before the
    // call.
    interfaceData.cbSize = sizeof interfaceData;
    // Ends at the first matching disk or when the enumeration has no more entries.
    for (DWORD index = 0; found == 0
         && SetupDiEnumDeviceInterfaces(set, nullptr, &diskInterface, index, &interfaceData);
         ++index) {
        DWORD size = 0;
        // The first call only asks how large the detail is; it is expected to fail for lack of a
        // buffer, so just the size is checked.
        SetupDiGetDeviceInterfaceDetailW(set, &interfaceData, nullptr, 0, &size, nullptr);
        if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W))
            continue;
        // The structure ends in a device path of variable length, hence a raw buffer of the
        // reported size.
        std::vector<unsigned char> storage(size);
        auto *detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W *>(storage.data());
        // This must be the size of the fixed structure, not of the whole buffer, or the call is
        // rejected.
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        SP_DEVINFO_DATA deviceInfo{};
        deviceInfo.cbSize = sizeof deviceInfo;
        if (!SetupDiGetDeviceInterfaceDetailW(set, &interfaceData, detail, size, nullptr,
                                              &deviceInfo))
            continue;
        // Zero access rights suffice to query the device number and avoid needing read permission
        // on the raw disk.
        const Handle disk(CreateFileW(detail->DevicePath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
        STORAGE_DEVICE_NUMBER number{};
        // Device numbers are unique only within a device type, so both must match. The partition
        // number is ignored because the volume and the whole disk differ in it.
        if (disk.valid() && deviceNumberOf(disk.get(), number)
            && number.DeviceType == wanted.DeviceType && number.DeviceNumber == wanted.DeviceNumber)
            found = deviceInfo.DevInst;
    }
    // The loop contains no return, so the list is released whether or not a disk was found.
    SetupDiDestroyDeviceInfoList(set);
    return found;
}

} // namespace

bool WindowsDriveEjector::canEject(const QString &root) const
{
    // Judges the form of the root only; a drive letter without a volume is found out by eject().
    return isDriveRoot(root);
}

EjectResult WindowsDriveEjector::eject(const QString &root) const
{
    if (!isDriveRoot(root))
        throw EjectFailure::refused(QStringLiteral("%1 is not a drive").arg(root));
    // "E:" becomes "\\.\E:", which names the volume device; a trailing backslash would name its
    // root directory instead.
    const std::wstring volumePath = (QStringLiteral("\\\\.\\") + root).toStdWString();
    STORAGE_DEVICE_NUMBER number{};
    {
        // Sharing reads and writes lets the open succeed while other programs use the volume, so
        // their use shows up at the lock. Write access is needed for the flush.
        const Handle volume(CreateFileW(volumePath.c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        0, nullptr));
        if (!volume.valid())
            throw EjectFailure::refused(systemMessage(GetLastError()));
        if (!FlushFileBuffers(volume.get()))
            throw EjectFailure::refused(systemMessage(GetLastError()));
        // Read while the volume is open, because the disk is searched for after this handle is
        // closed.
        if (!deviceNumberOf(volume.get(), number))
            throw EjectFailure::refused(systemMessage(GetLastError()));
        // Locking fails while a program holds a file open there: the drive is busy.
        DWORD returned = 0;
        if (!DeviceIoControl(volume.get(), FSCTL_LOCK_VOLUME, nullptr, 0, nullptr, 0, &returned,
                             nullptr))
            throw EjectFailure::busy(
                QStringLiteral("%1 is in use: %2").arg(root, systemMessage(GetLastError())));
        // Dismounting under the lock leaves no gap in which a program could open a file. The
        // handle closes with this block, since an open one could make Windows veto the eject
        // below.
        if (!DeviceIoControl(volume.get(), FSCTL_DISMOUNT_VOLUME, nullptr, 0, nullptr, 0, &returned,
                             nullptr))
            throw EjectFailure::refused(systemMessage(GetLastError()));
    }

    const DEVINST disk = diskInstanceOf(number);
    // The request goes to the parent of the disk, for a USB drive typically the USB device itself,
    // so the whole device is ejected.
    DEVINST parent = 0;
    if (disk == 0 || CM_Get_Parent(&parent, disk, 0) != CR_SUCCESS)
        throw EjectFailure::refused(
            QStringLiteral("Windows does not know the device holding %1").arg(root));
    PNP_VETO_TYPE veto = PNP_VetoTypeUnknown;
    wchar_t vetoName[MAX_PATH] = {};
    const CONFIGRET result = CM_Request_Device_EjectW(parent, &veto, vetoName, MAX_PATH, 0);
    // Success needs both a good result and an untouched veto type, which is why the veto starts
    // out as unknown.
    if (result != CR_SUCCESS || veto != PNP_VetoTypeUnknown) {
        // The vetoing party may be unnamed; then the " by ..." part is dropped from the message.
        const QString by = QString::fromWCharArray(vetoName).trimmed();
        throw EjectFailure::refused(
            QStringLiteral(
                "Windows refused to eject %1 (configuration manager result %2, veto %3%4)")
                .arg(root)
                .arg(int(result))
                .arg(int(veto))
                .arg(by.isEmpty() ? QString() : QStringLiteral(" by ") + by));
    }
    return {true, {}};
}

#else

// PlatformDriveEjector holds a member of this class on every system, so these definitions are
// needed outside Windows too.
bool WindowsDriveEjector::canEject(const QString &) const
{
    return false;
}

EjectResult WindowsDriveEjector::eject(const QString &root) const
{
    throw EjectFailure::refused(QStringLiteral("%1 cannot be ejected on this system").arg(root));
}

#endif

} // namespace glimmercube
