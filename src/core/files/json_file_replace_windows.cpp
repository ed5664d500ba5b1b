#include <QtGlobal>

#ifdef Q_OS_WIN

#include "core/files/json_file_internal.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <windows.h>

#include <string>

namespace glimmercube::json::detail {
namespace {

// Windows' own wording, as the user reads it in other programs.
QString systemWords(DWORD error)
{
    wchar_t *buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    QString words = length > 0 ? QString::fromWCharArray(buffer, int(length)).trimmed()
                               : QStringLiteral("System error %1").arg(error);
    if (buffer)
        ::LocalFree(buffer);
    return words;
}

// An indexer or virus scanner that holds the old file open makes the rename fail for a moment.
bool mayClearUp(DWORD error)
{
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION
        || error == ERROR_LOCK_VIOLATION;
}

constexpr int kRenameAttempts = 5;

// The temporary file beside the target: removed again unless it became the target.
class TemporaryFile
{
public:
    TemporaryFile(const QString &target)
        : m_target(target)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_name = nativePath(
                target
                + QString::fromLatin1(temporarySuffix(QRandomGenerator::global()->generate())));
            m_handle = ::CreateFileW(m_name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
            if (m_handle != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS)
                break;
        }
        if (m_handle == INVALID_HANDLE_VALUE)
            fail(::GetLastError());
    }

    ~TemporaryFile()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
        if (!m_renamed)
            ::DeleteFileW(m_name.c_str());
    }

    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    [[noreturn]] void fail(DWORD error) const { throw writeFailure(m_target, systemWords(error)); }

    void write(const QByteArray &data) const
    {
        qsizetype done = 0;
        while (done < data.size()) {
            const DWORD chunk = DWORD(qMin<qsizetype>(data.size() - done, 1 << 20));
            DWORD wrote = 0;
            if (!::WriteFile(m_handle, data.constData() + done, chunk, &wrote, nullptr))
                fail(::GetLastError());
            if (wrote == 0)
                fail(ERROR_DISK_FULL);
            done += wrote;
        }
    }

    // Before the flush, so that the time reaches the medium with the bytes. Whether the file
    // system took it.
    bool setModified(const QDateTime &modified) const
    {
        // FILETIME counts 100-nanosecond steps from 1601-01-01.
        constexpr qint64 kEpochDifferenceMs = 11644473600000;
        const quint64 ticks = quint64(modified.toMSecsSinceEpoch() + kEpochDifferenceMs) * 10000;
        FILETIME time;
        time.dwLowDateTime = DWORD(ticks & 0xFFFFFFFFu);
        time.dwHighDateTime = DWORD(ticks >> 32);
        return ::SetFileTime(m_handle, nullptr, nullptr, &time);
    }

    // Down to the medium, past the drive's cache.
    void sync() const
    {
        if (!::FlushFileBuffers(m_handle))
            fail(::GetLastError());
    }

    void close()
    {
        const HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        if (!::CloseHandle(handle))
            fail(::GetLastError());
    }

    // Reads the closed file back through a handle of its own, so what is checked is what the file
    // system kept, not what the writing handle remembers.
    void verify(const QByteArray &data) const
    {
        const HANDLE handle = ::CreateFileW(m_name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            fail(::GetLastError());
        struct Closer
        {
            HANDLE handle;
            ~Closer() { ::CloseHandle(handle); }
        } closer{handle};
        QByteArray back(data.size() + 1, Qt::Uninitialized);
        qsizetype filled = 0;
        while (filled < back.size()) {
            DWORD got = 0;
            if (!::ReadFile(handle, back.data() + filled,
                            DWORD(qMin<qsizetype>(back.size() - filled, 1 << 20)), &got, nullptr))
                fail(::GetLastError());
            if (got == 0)
                break;
            filled += got;
        }
        back.truncate(filled);
        if (back != data)
            throw writeFailure(
                m_target, QStringLiteral("The file reads back different from what was written"));
    }

    // The rename itself goes to the medium before the call returns.
    void renameOver(const QString &target)
    {
        const std::wstring native = nativePath(target);
        for (int attempt = 1;; ++attempt) {
            if (::MoveFileExW(m_name.c_str(), native.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                m_renamed = true;
                return;
            }
            const DWORD error = ::GetLastError();
            if (attempt == kRenameAttempts || !mayClearUp(error))
                fail(error);
            QThread::msleep(50 * attempt);
        }
    }

private:
    QString m_target;
    std::wstring m_name;
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    bool m_renamed = false;
};

// A removal or a new folder changes directory entries, which a drive with write caching keeps
// in its cache; flushing the directory writes them out, as MOVEFILE_WRITE_THROUGH does for a
// rename. Answers the error of a flush that failed, else 0 (also where the directory cannot be
// opened for it, or its file system cannot flush one).
DWORD flushDirectory(const QString &path)
{
    const HANDLE handle =
        ::CreateFileW(nativePath(path).c_str(), GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return 0;
    const DWORD error = ::FlushFileBuffers(handle) ? 0 : ::GetLastError();
    ::CloseHandle(handle);
    return error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED ? 0 : error;
}

QString parentOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

// As Qt's own file engine opens files. The verbatim form takes the path as it stands, so it is
// made absolute and clean first.
std::wstring nativePath(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString native = QDir::toNativeSeparators(absolute);
    if (native.startsWith(QLatin1String("\\\\?\\")) || native.startsWith(QLatin1String("\\\\.\\")))
        return native.toStdWString();
    if (native.startsWith(QLatin1String("\\\\")))
        return (QStringLiteral("\\\\?\\UNC\\") + native.mid(2)).toStdWString();
    if (native.size() >= 2 && native.at(1) == QLatin1Char(':')) {
        // A drive's root keeps its separator: a bare "E:" names the drive's current folder.
        if (native.size() == 2)
            native += QLatin1Char('\\');
        return (QStringLiteral("\\\\?\\") + native).toStdWString();
    }
    return native.toStdWString();
}

bool replaceFile(const QString &path, const QByteArray &data, const QDateTime &modified)
{
    const std::wstring native = nativePath(path);
    const DWORD attributes = ::GetFileAttributesW(native.c_str());
    // A read-only file (the FAT attribute) stays as it is; renaming over it would only be refused
    // after the whole write.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        throw writeFailure(path, systemWords(ERROR_ACCESS_DENIED));

    TemporaryFile temporary(path);
    temporary.write(data);
    const bool timeSet = modified.isValid() && temporary.setModified(modified);
    temporary.sync();
    temporary.close();
    temporary.verify(data);
    temporary.renameOver(path);
    return timeSet;
}

void removeEntry(const QString &path)
{
    const std::wstring native = nativePath(path);
    const DWORD attributes = ::GetFileAttributesW(native.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
        && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        throw removeFailure(path, QStringLiteral("Is a directory"));
    // A link to a directory is a directory entry of its own kind; removing it leaves its target.
    const bool removed =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
        ? ::RemoveDirectoryW(native.c_str())
        : ::DeleteFileW(native.c_str());
    if (!removed)
        throw removeFailure(path, systemWords(::GetLastError()));
    if (const DWORD error = flushDirectory(parentOf(path)))
        throw removeFailure(path, systemWords(error));
}

void createFolder(const QString &path)
{
    if (!::CreateDirectoryW(nativePath(path).c_str(), nullptr))
        throw folderFailure(path, systemWords(::GetLastError()));
    for (const QString &folder : {path, parentOf(path)}) {
        if (const DWORD error = flushDirectory(folder))
            throw folderFailure(path, systemWords(error));
    }
}

} // namespace glimmercube::json::detail

#endif // Q_OS_WIN
