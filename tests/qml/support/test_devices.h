#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <vector>

namespace glimmercube::testing {

/// Real devices for the QML suites: copies of the demo device in temporary directories, and a
/// few file operations to prepare them and read back what the screens wrote.
class TestDevices : public QObject
{
    Q_OBJECT

public:
    explicit TestDevices(QObject *parent = nullptr);
    ~TestDevices() override;

    /// A fresh copy of the demo device; its directories live until the suite ends.
    Q_INVOKABLE QString demoDevice();
    /// An empty temporary directory. In a screenshot run the directories are numbered in the
    /// order they are made (below the temporary folder), not named at random: the screens show
    /// the device's path, and two runs must draw the same one.
    Q_INVOKABLE QString emptyDirectory();
    /// The whole file as text, or an empty string when it cannot be read.
    Q_INVOKABLE QString readText(const QString &path) const;
    /// The file parsed as JSON (objects become maps), or undefined.
    Q_INVOKABLE QVariant readJson(const QString &path) const;
    /// Replaces the file with `text`; returns whether it was written.
    Q_INVOKABLE bool writeText(const QString &path, const QString &text) const;
    Q_INVOKABLE bool removeFile(const QString &path) const;
    Q_INVOKABLE bool renameDirectory(const QString &from, const QString &to) const;
    /// Removes a directory that is empty, as a mount's folder goes once its volume is unmounted.
    Q_INVOKABLE bool removeEmptyDirectory(const QString &path) const;
    Q_INVOKABLE bool exists(const QString &path) const;
    /// Backs the files of `folder` up into `archive` as the app does; whether it was written.
    /// The way to make an archive that is no device's backup (a folder without a show card).
    Q_INVOKABLE bool backUp(const QString &folder, const QString &archive) const;
    /// Makes the folder or file at `path` immutable (chattr +i), or (false) no longer; whether
    /// it worked. Nothing can be created in an immutable folder, by root either: a medium that
    /// stops taking writes part-way.
    Q_INVOKABLE bool setImmutable(const QString &path, bool immutable) const;
    /// Where screenshot tests save their images: GLIMMERCUBE_SCREENSHOT_DIR, or empty (no images).
    Q_INVOKABLE QString screenshotDir() const;
    /// A device with directories nested deeper than `limitOpenFiles` lets a walk go, so that its
    /// walk fails for every user, root included (permissions do not stop root).
    Q_INVOKABLE QString deeplyNestedDevice();
    /// The name the guarded writer gives the temporary file of `path` (a full path) for the
    /// number `random`, as a killed write leaves it.
    Q_INVOKABLE QString temporaryFileOf(const QString &path, int random) const;
    /// Lowers this process's open-file limit to what is open now plus a little headroom, so a
    /// walk of `deeplyNestedDevice` runs out of descriptors; false restores the limit.
    Q_INVOKABLE bool limitOpenFiles(bool limited);

private:
    std::vector<QString> m_dirs;
    std::vector<QString> m_deepTrees;
    quint64 m_savedOpenFileLimit = 0;
};

} // namespace glimmercube::testing
