/*
 * Joins the answers of several finders into one list of drive roots. The composite asks its
 * finders one after the other and removes repeats at the end, so a root found twice keeps its
 * earlier place. platformDriveFinder shares one such composite among its callers.
 */
#include "core/drive_finder.h"

#include "core/mount_drive_finder.h"
#include "core/simulated_drive_finder.h"
#include "core/windows_drive_finder.h"

#include <QSet>

namespace glimmercube {

QStringList withoutDuplicates(const QStringList &list)
{
    QStringList result;
    // The set answers whether a string was seen, the list keeps the order: "F:", "E:", "F:" gives
    // "F:", "E:". Strings are compared exactly, so "e:" and "E:" both stay.
    QSet<QString> seen;
    for (const QString &item : list) {
        if (!seen.contains(item)) {
            seen.insert(item);
            result.append(item);
        }
    }
    return result;
}

CompositeDriveFinder::CompositeDriveFinder(std::vector<std::shared_ptr<const DriveFinder>> finders)
    : m_finders(std::move(finders))
{
}

QStringList CompositeDriveFinder::findDrives() const
{
    QStringList drives;
    for (const auto &finder : m_finders)
        drives += finder->findDrives();
    return withoutDuplicates(drives);
}

namespace {

/// Chooses the volume backend at every lookup, so the choice follows the environment.
class PlatformVolumeFinder final : public DriveFinder
{
public:
    QStringList findDrives() const override
    {
#ifdef Q_OS_WIN
        return m_windows.findDrives();
#else
        if (qEnvironmentVariable("GLIMMERCUBE_DRIVE_FINDER") == QLatin1String("windows"))
            return m_windows.findDrives();
        return m_mounts.findDrives();
#endif
    }

private:
    WindowsDriveFinder m_windows;
    MountDriveFinder m_mounts;
};

} // namespace

std::shared_ptr<const DriveFinder> platformDriveFinder()
{
    // Built at the first call; C++ runs this initialisation once even when several threads arrive
    // together.
    static const std::shared_ptr<const DriveFinder> finder = std::make_shared<CompositeDriveFinder>(
        std::vector<std::shared_ptr<const DriveFinder>>{std::make_shared<PlatformVolumeFinder>(),
                                                        std::make_shared<SimulatedDriveFinder>()});
    return finder;
}

} // namespace glimmercube
