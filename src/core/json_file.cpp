#include "core/json_file.h"

#include "core/failure.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <atomic>

namespace glimmercube::json {
namespace {

std::atomic<quint64> g_filesRead{0};

// Files on a device are small; anything far larger is not a file this system wrote.
constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

QByteArray readWholeFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw Failure::fromSystem(QStringLiteral("Cannot open file '%1': No such file or directory").arg(path));
    // A FIFO or device node would block a whole-file read forever.
    if (!info.isFile())
        throw Failure::fromSystem(QStringLiteral("Cannot open file '%1': Not a regular file").arg(path));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure::fromSystem(QStringLiteral("Cannot open file '%1': %2").arg(path, file.errorString()));
    g_filesRead.fetch_add(1, std::memory_order_relaxed);

    QByteArray data = file.read(kMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        throw Failure::fromSystem(QStringLiteral("Cannot read file '%1': %2").arg(path, file.errorString()));
    if (data.size() > kMaxFileSize)
        throw Failure::fromSystem(QStringLiteral("Cannot read file '%1': File too large").arg(path));
    return data;
}

} // namespace

Json parse(const QByteArray &text)
{
    try {
        return Json::parse(text.constBegin(), text.constEnd());
    } catch (const nlohmann::json::exception &error) {
        throw Failure::fromSystem(QStringLiteral("FormatException: %1").arg(QString::fromUtf8(error.what())));
    }
}

Json readFile(const QString &path)
{
    return parse(readWholeFile(path));
}

Json readObject(const QString &path)
{
    Json value = readFile(path);
    if (!value.is_object())
        throw Failure::fromSystem(QStringLiteral("FormatException: '%1' does not hold a JSON object").arg(path));
    return value;
}

std::optional<Json> tryReadObject(const QString &path) noexcept
{
    try {
        return readObject(path);
    } catch (...) {
        return std::nullopt;
    }
}

QByteArray writtenForm(const Json &value)
{
    const std::string text = value.dump(2, ' ', false, nlohmann::json::error_handler_t::strict);
    return QByteArray(text.data(), qsizetype(text.size()));
}

void writeFile(const QString &path, const Json &value)
{
    QByteArray data;
    try {
        data = writtenForm(value);
    } catch (const nlohmann::json::exception &error) {
        throw Failure::fromSystem(QString::fromUtf8(error.what()));
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Failure::fromSystem(QStringLiteral("Cannot write file '%1': %2").arg(path, file.errorString()));

    // QSaveFile::commit() can report success after a short write on a full disk, so every step
    // is checked before the new file replaces the old one.
    const qint64 written = file.write(data);
    if (written != data.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString()
                                                                     : QStringLiteral("No space left on device");
        file.cancelWriting();
        file.commit();
        throw Failure::fromSystem(QStringLiteral("Cannot write file '%1': %2").arg(path, reason));
    }
    if (!file.commit())
        throw Failure::fromSystem(QStringLiteral("Cannot write file '%1': %2").arg(path, file.errorString()));
}

quint64 filesRead() noexcept
{
    return g_filesRead.load(std::memory_order_relaxed);
}

} // namespace glimmercube::json
