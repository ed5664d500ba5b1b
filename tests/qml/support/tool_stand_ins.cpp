/*
 * Puts a fake `powershell` script ahead of the real one and reads back when it ran. install()
 * writes the script into a temporary directory and changes the environment, each run appends a
 * line to the `runs` file there, and runTimes() parses that file.
 */
#include "support/tool_stand_ins.h"

#include "core/discovery/device_manager.h"

#include <QFile>
#include <QTemporaryDir>

namespace glimmercube {

ToolStandIns::ToolStandIns(QObject *parent)
    : QObject(parent)
{
}

ToolStandIns::~ToolStandIns()
{
    uninstall();
}

bool ToolStandIns::install()
{
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid())
        return false;
    QFile script(m_dir->filePath(QStringLiteral("powershell")));
    if (!script.open(QIODevice::WriteOnly))
        return false;
    // The script sets its own PATH so that `date` is found whatever it inherits. Its output goes
    // to the file, leaving standard output empty.
    script.write("#!/bin/sh\nPATH=/usr/bin:/bin\ndate +%s.%N >> '"
                 + QFile::encodeName(m_dir->filePath(QStringLiteral("runs"))) + "'\n");
    script.close();
    if (!script.setPermissions(script.permissions() | QFileDevice::ExeOwner))
        return false;
    m_savedPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(m_dir->path()) + ':' + m_savedPath);
    qputenv("GLIMMERCUBE_DRIVE_FINDER", "windows");
    DeviceManager::instance().setDriveFinder(nullptr);
    return true;
}

void ToolStandIns::uninstall()
{
    // Makes the destructor's call after an explicit uninstall() do nothing.
    if (!m_dir)
        return;
    qputenv("PATH", m_savedPath);
    qputenv("GLIMMERCUBE_DRIVE_FINDER", "none");
    m_dir.reset();
}

QVariantList ToolStandIns::runTimes() const
{
    QVariantList times;
    if (!m_dir)
        return times;
    QFile runs(m_dir->filePath(QStringLiteral("runs")));
    if (!runs.open(QIODevice::ReadOnly))
        return times;
    // Each line ends in a newline, so the split leaves an empty last piece: two runs give three
    // pieces, and the third is skipped.
    for (const QByteArray &line : runs.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            times.append(line.trimmed().toDouble());
    }
    return times;
}

} // namespace glimmercube
