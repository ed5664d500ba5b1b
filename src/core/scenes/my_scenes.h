#pragma once

#include <QList>
#include <QString>

namespace glimmercube {

/// One of the user's own scenes. Lists show its text and the editor treats it like a text
/// animation.
struct MyScene
{
    QString name; ///< compared with display names exactly
    QString textContent; ///< the text the scene shows
};

/// The source of the user's own scenes. There is no storage behind it yet, so it has none.
class MyScenesService
{
public:
    MyScenesService() = delete;

    /// The user's scenes in the service's order: always an empty list, a fresh copy on every
    /// call. Never fails.
    static QList<MyScene> getScenes();
};

/// True when some scene of `MyScenesService::getScenes()` is named exactly `displayName`.
/// Never fails: a failing service answers false.
bool isMyScene(const QString &displayName) noexcept;

/// The text of the first of the user's scenes named exactly `displayName`, or `displayName`
/// when none is. Never fails.
QString myScenesTextContent(const QString &displayName) noexcept;

} // namespace glimmercube
