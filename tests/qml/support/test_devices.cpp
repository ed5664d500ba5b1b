/*
 * Creates directories and demo devices for QML suites, records their paths, and removes them when
 * the singleton is destroyed. Deep trees have a list of their own because they are removed through
 * descriptors, not paths. Lowering the open-file limit affects the whole process, so the old value
 * is kept and the destructor restores it before it cleans up.
 */
#include "test_devices.h"

#include "core/backup/backup.h"
#include "core/files/json_file.h"
#include "core/support/failure.h"
#include "shared/demo_device.h"
#include "shared/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtQml/qqml.h>

#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glimmercube::testing {

namespace {

// Must stay well above the headroom: a walk that holds one descriptor per level runs out after
// about 64 of these 200 levels.
constexpr int deepLevels = 200;
constexpr int openFileHeadroom = 64;
const QByteArray deepName("d");

// Removes a tree below the directory open as `parentFd`, using descriptors so that paths too long
// for the system never need to be spelled out.
void removeBelow(int parentFd, const char *name)
{
    // O_NOFOLLOW makes a symbolic link fail here like a plain file, so the link itself is unlinked
    // below and its target is left alone.
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd < 0) {
        ::unlinkat(parentFd, name, 0);
        return;
    }
    // closedir closes the descriptor it was given, so it gets a duplicate and `fd` stays usable
    // for the calls relative to it.
    if (DIR *dir = ::fdopendir(::dup(fd))) {
        while (dirent *entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                removeBelow(fd, entry->d_name);
        }
        ::closedir(dir);
    }
    ::close(fd);
    ::unlinkat(parentFd, name, AT_REMOVEDIR);
}

void registerTestDevices()
{
    // The engine owns the object returned here and deletes it, which triggers the clean-up in the
    // destructor.
    qmlRegisterSingletonType<TestDevices>(
        "GlimmerCubeTestDevices", 1, 0, "TestDevices",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new TestDevices; });
}

} // namespace

// Qt runs this as the core application object is constructed, so the type is registered without a
// call from main.
Q_COREAPP_STARTUP_FUNCTION(registerTestDevices)

TestDevices::TestDevices(QObject *parent)
    : QObject(parent)
{
}

TestDevices::~TestDevices()
{
    // Comes first because removeBelow holds two descriptors per level, about 400 for 200 levels,
    // far beyond the headroom of 64.
    limitOpenFiles(false);
    for (const QString &root : m_deepTrees)
        removeBelow(AT_FDCWD, QFile::encodeName(root).constData());
    for (const QString &dir : m_dirs)
        QDir(dir).removeRecursively();
}

QString TestDevices::deeplyNestedDevice()
{
    const QString device = demoDevice();
    if (device.isEmpty())
        return {};
    int fd = ::open(QFile::encodeName(device).constData(), O_RDONLY | O_DIRECTORY);
    // Each directory is opened relative to its parent, which is then closed, so building the tree
    // holds at most two descriptors at a time.
    for (int level = 0; level < deepLevels && fd >= 0; ++level) {
        ::mkdirat(fd, deepName.constData(), 0700);
        const int next = ::openat(fd, deepName.constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    if (fd >= 0)
        ::close(fd);
    m_deepTrees.push_back(device + QLatin1Char('/') + QString::fromLatin1(deepName));
    return device;
}

QString TestDevices::screenshotDir() const
{
    return qEnvironmentVariable("GLIMMERCUBE_SCREENSHOT_DIR");
}

bool TestDevices::limitOpenFiles(bool limited)
{
    // Only the soft limit is changed below. The hard limit stays, so an unprivileged process can
    // raise the soft one again.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    if (!limited) {
        // Zero means that no limit is saved, which makes restoring twice, or without lowering
        // first, harmless.
        if (m_savedOpenFileLimit == 0)
            return true;
        limit.rlim_cur = m_savedOpenFileLimit;
        m_savedOpenFileLimit = 0;
        return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
    }
    // Linux lists one entry per open descriptor here; with 30 entries the new limit is 94.
    const qsizetype open = QDir(QStringLiteral("/proc/self/fd"))
                               .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                               .size();
    // Lowering twice keeps the first saved value; otherwise a restore would bring back the already
    // lowered limit.
    if (m_savedOpenFileLimit == 0)
        m_savedOpenFileLimit = limit.rlim_cur;
    limit.rlim_cur = rlim_t(open + openFileHeadroom);
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

QString TestDevices::emptyDirectory()
{
    QString path;
    if (screenshotDir().isEmpty()) {
        QTemporaryDir dir;
        if (!dir.isValid())
            return {};
        // Without this the directory would vanish when `dir` goes out of scope; the entry in
        // `m_dirs` takes over its removal.
        dir.setAutoRemove(false);
        path = dir.path();
    } else {
        path = QDir::tempPath() + QStringLiteral("/screens-") + QString::number(m_dirs.size() + 1);
        // Never one of another run's: its files would be in the pictures.
        if (QFileInfo::exists(path) || !QDir().mkpath(path))
            return {};
    }
    m_dirs.push_back(path);
    return path;
}

QString TestDevices::demoDevice()
{
    if (emptyDirectory().isEmpty())
        return {};
    // The last entry is the directory that emptyDirectory() has just recorded.
    return copyDemoDevice(m_dirs.back());
}

QString TestDevices::temporaryFileOf(const QString &path, int random) const
{
    const QFileInfo target(path);
    return target.path() + QLatin1Char('/')
        + json::temporaryFileName(target.fileName(), quint32(random));
}

QString TestDevices::readText(const QString &path) const
{
    return QString::fromUtf8(testing::readText(path));
}

QVariant TestDevices::readJson(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Text that does not parse gives a null document, and so the same invalid variant as an
    // unreadable file.
    return QJsonDocument::fromJson(file.readAll()).toVariant();
}

bool TestDevices::writeText(const QString &path, const QString &text) const
{
    return writeFile(path, text.toUtf8());
}

bool TestDevices::removeFile(const QString &path) const
{
    return QFile::remove(path);
}

bool TestDevices::renameDirectory(const QString &from, const QString &to) const
{
    return QDir().rename(from, to);
}

bool TestDevices::removeEmptyDirectory(const QString &path) const
{
    return QDir().rmdir(path);
}

bool TestDevices::exists(const QString &path) const
{
    return QFileInfo::exists(path);
}

bool TestDevices::setImmutable(const QString &path, bool immutable) const
{
    // A tool that cannot start or crashes gives a negative code, so only a normal exit with 0
    // counts as success.
    return QProcess::execute(QStringLiteral("chattr"),
                             {immutable ? QStringLiteral("+i") : QStringLiteral("-i"), path})
        == 0;
}

bool TestDevices::backUp(const QString &folder, const QString &archive) const
{
    try {
        backUpDevice(folder, archive);
        return true;
    } catch (const Failure &) {
        return false;
    }
}

} // namespace glimmercube::testing
