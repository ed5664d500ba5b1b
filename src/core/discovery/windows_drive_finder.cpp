#include "core/discovery/windows_drive_finder.h"

#include <QRegularExpression>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace glimmercube {

WindowsDriveFinder::WindowsDriveFinder(std::shared_ptr<const ProcessRunner> runner)
    : m_runner(std::move(runner))
{
}

QStringList WindowsDriveFinder::findDrives() const
{
    // Made at each lookup, not kept in statics: a lookup may still run while the program exits.
    const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    const QRegularExpression driveLetter(QStringLiteral("([A-Z]:)"));

    QStringList found;
    try {
        const QString listed =
            m_runner
                ->run(QStringLiteral("powershell"),
                      {QStringLiteral("-NoProfile"), QStringLiteral("-Command"),
                       QStringLiteral("Get-Volume | Where-Object { $_.FileSystemLabel -ieq "
                                      "'GLIMMERCUBE' } | ForEach-Object { $_.DriveLetter + ':' }")})
                .trimmed();
        if (!listed.isEmpty()) {
            // Each line is taken as printed: a volume without a letter shows up as a lone ":".
            for (const QString &piece : listed.split(lineBreaks)) {
                const QString root = piece.trimmed();
                if (!root.isEmpty())
                    found.append(root);
            }
            return withoutDuplicates(found);
        }

        const QString table = m_runner->run(QStringLiteral("wmic"),
                                            {QStringLiteral("logicaldisk"), QStringLiteral("get"),
                                             QStringLiteral("DeviceID,VolumeName")});
        for (const QString &line : table.split(QLatin1Char('\n'))) {
            if (!line.toUpper().contains(QLatin1String("GLIMMERCUBE")))
                continue;
            const QRegularExpressionMatch match = driveLetter.match(line);
            if (match.hasMatch())
                found.append(match.captured(1));
        }
    } catch (...) {
        // The lookup never fails: a tool that cannot run leaves what was found before it.
    }
    return withoutDuplicates(found);
}

QList<FoundDrive> WindowsDriveFinder::findIdentifiedDrives() const
{
    QList<FoundDrive> found;
    for (const QString &root : findDrives())
        found.append({root, volumeIdentity(root)});
    return found;
}

DeviceIdentity WindowsDriveFinder::volumeIdentity(const QString &root)
{
#ifdef Q_OS_WIN
    const bool driveRoot = root.size() == 2 && root.at(1) == QLatin1Char(':')
        && root.at(0).toUpper() >= QLatin1Char('A') && root.at(0).toUpper() <= QLatin1Char('Z');
    if (!driveRoot)
        return {};
    // The root directory with its backslash: "E:" alone names the current directory on E:.
    const std::wstring path = (root + QLatin1Char('\\')).toStdWString();
    // A drive pulled a moment ago must fail quietly, not raise Windows' "insert a disk" box.
    DWORD previousMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previousMode);
    DWORD serial = 0;
    const bool read =
        GetVolumeInformationW(path.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)
        != FALSE;
    SetThreadErrorMode(previousMode, nullptr);
    if (!read)
        return {};
    const auto half = [](DWORD value) {
        return QStringLiteral("%1").arg(uint(value & 0xFFFF), 4, 16, QLatin1Char('0')).toUpper();
    };
    return {half(serial >> 16) + QLatin1Char('-') + half(serial), {}};
#else
    Q_UNUSED(root);
    return {};
#endif
}

} // namespace glimmercube
