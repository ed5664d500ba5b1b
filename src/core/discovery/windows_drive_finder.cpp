#include "core/discovery/windows_drive_finder.h"

#include <QRegularExpression>

namespace glimmercube {

WindowsDriveFinder::WindowsDriveFinder(std::shared_ptr<const ProcessRunner> runner)
    : m_runner(std::move(runner))
{
}

QStringList WindowsDriveFinder::findDrives() const
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    static const QRegularExpression driveLetter(QStringLiteral("([A-Z]:)"));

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

} // namespace glimmercube
