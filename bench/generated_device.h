#pragma once

// Generated devices and packaged sets of any size, shared by the benchmarks and the read-budget
// test so that both measure the same kind of device. Everything is deterministic: the same size
// gives the same files, names and order on every run.

#include "core/files/json_file.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <numeric>
#include <string>

namespace glimmercube::bench {

/// How many packaged scenes a generated packaged set holds.
inline constexpr int packagedSceneCount = 50;

/// The file name of packaged scene `index`; the generated device carries copies of some of them.
inline QString packagedFileName(int index)
{
    return QStringLiteral("pk%1.json").arg(index, 3, 10, QLatin1Char('0'));
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

/// A text animation: one frame that starts with a text element.
inline Json textAnimation(const std::string &name, const std::string &text)
{
    Json style = Json::object();
    style["x"] = 0;
    style["y"] = 4;
    style["color"] = "#FFD54F";
    style["speed"] = 30;
    return Json{{"name", name},
                {"frames", Json::array({Json::array({Json::array({"text", text, style})})})},
                {"loop", true}};
}

/// A picture scene of `frames` frames of fills and pixels, about 1 KiB written.
inline Json pictureScene(const std::string &name, int seed, int frames = 3)
{
    Json all = Json::array();
    for (int f = 0; f < frames; ++f) {
        Json pixels = Json::array();
        for (int p = 0; p < 4; ++p)
            pixels.push_back(
                Json::array({(seed + p) % 16, (f * 3 + p) % 16, p % 2 ? "#FF6F00" : "#FFCA28"}));
        all.push_back(
            Json::array({Json::array({"fill", "#1A0500"}), Json::array({"pixels", pixels})}));
    }
    return Json{{"name", name}, {"frames", all}, {"loop", seed % 3 != 0}};
}

/// A packaged set of `packagedSceneCount` scenes in a temporary directory: every other one a text
/// animation, the rest picture scenes. Read it with PackagedScenes::fromDirectory(path()).
class GeneratedPackagedSet
{
public:
    GeneratedPackagedSet()
    {
        const QString directory = m_dir.filePath(QStringLiteral("on_device/mk_I/animations"));
        QDir().mkpath(directory);
        for (int i = 0; i < packagedSceneCount; ++i) {
            const std::string name = "Packaged " + std::to_string(i);
            const Json scene = i % 2 == 0
                ? textAnimation(name, "Packaged text " + std::to_string(i))
                : pictureScene(name, i);
            writeBytes(directory + QLatin1Char('/') + packagedFileName(i),
                       json::writtenForm(scene));
        }
    }

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

/// A device of `fileCount` files in its scenes directory, in a temporary directory. The mix: one
/// in ten a copy of a packaged scene (same file name), three in ten text animations, about half
/// picture scenes, and a few of each awkward kind: a scene without a "name", a scene with a
/// non-string "name", a file that is not JSON and a file that is not a scene at all. The show
/// card's order is as long as the file count: every file's identifier in a shuffled order,
/// with a few entries repeated and a few naming no file.
class GeneratedDevice
{
public:
    explicit GeneratedDevice(int fileCount)
        : m_fileCount(fileCount)
    {
        const QString scenes = m_dir.filePath(QStringLiteral("animations"));
        QDir().mkpath(scenes);
        QStringList identifiers;
        for (int i = 0; i < fileCount; ++i) {
            QString file;
            QByteArray bytes;
            const std::string number = std::to_string(i);
            switch (i % 20) {
            case 0:
            case 10:
                file = packagedFileName((i / 10) % packagedSceneCount);
                if (identifiers.contains(file.chopped(5)))
                    file = QStringLiteral("copy%1.json").arg(i);
                bytes = json::writtenForm(
                    i % 20 == 0 ? textAnimation("Packaged " + number, "Device text " + number)
                                : pictureScene("Packaged " + number, i));
                break;
            case 1:
            case 5:
            case 9:
            case 13:
            case 17:
            case 19:
                file = QStringLiteral("text%1.json").arg(i);
                bytes =
                    json::writtenForm(textAnimation("Message " + number, "Hello number " + number));
                break;
            case 3: {
                file = QStringLiteral("unnamed%1.json").arg(i);
                Json scene = pictureScene("", i);
                scene.erase("name");
                bytes = json::writtenForm(scene);
                break;
            }
            case 7: {
                file = QStringLiteral("oddname%1.json").arg(i);
                Json scene = pictureScene("", i);
                scene["name"] = i;
                bytes = json::writtenForm(scene);
                break;
            }
            case 11:
                file = QStringLiteral("broken%1.json").arg(i);
                bytes = "{\"name\": \"Broken\", \"frames\": [[";
                break;
            case 15:
                file = QStringLiteral("notes%1.txt").arg(i);
                bytes = "Shop window notes: change the banner on Mondays.\n";
                break;
            default:
                file = QStringLiteral("scene%1.json").arg(i);
                bytes = json::writtenForm(pictureScene("Scene " + number, i));
                break;
            }
            writeBytes(scenes + QLatin1Char('/') + file, bytes);
            identifiers.append(file.left(file.indexOf(QLatin1Char('.'))));
        }

        // A fixed shuffle (multiplication by a number coprime with the count), then a few
        // repeats and a few entries that name no file, keeping the length at the file count.
        int step = 7919;
        while (fileCount > 1 && std::gcd(step, fileCount) != 1)
            ++step;
        for (int i = 0; i < fileCount; ++i)
            m_order.append(identifiers[int((qint64(i) * step) % fileCount)]);
        for (int i = 5; i < fileCount; i += 50)
            m_order[i] = m_order[i - 1];
        for (int i = 30; i < fileCount; i += 100)
            m_order[i] = QStringLiteral("gone%1").arg(i);

        Json card = Json::object();
        card["scenes"] = "animations";
        card["order"] = Json::array();
        for (const QString &entry : m_order)
            card["order"].push_back(entry.toStdString());
        card["brightness"] = 80;
        m_showcard = json::writtenForm(card);
        restoreShowcard();
    }

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    int fileCount() const { return m_fileCount; }
    QString showcardPath() const { return m_dir.filePath(QStringLiteral("showcard.json")); }
    QString scenesPath() const { return m_dir.filePath(QStringLiteral("animations")); }
    /// The show card's order as generated.
    const QStringList &order() const { return m_order; }

    /// Puts the generated show card back, as a save may have rewritten it.
    bool restoreShowcard() const { return writeBytes(showcardPath(), m_showcard); }

private:
    QTemporaryDir m_dir;
    int m_fileCount;
    QStringList m_order;
    QByteArray m_showcard;
};

} // namespace glimmercube::bench
