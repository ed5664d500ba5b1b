#pragma once

#include <QLoggingCategory>
#include <QString>

namespace glimmercube {

/// The application's log category ("glimmercube"). Write to it through logInfo / logError.
Q_DECLARE_LOGGING_CATEGORY(glimmercubeLog)

/// Logs at information level. Prints nothing in a release build; never throws.
void logInfo(const QString &message) noexcept;

/// Logs at error level. Prints nothing in a release build; never throws.
void logError(const QString &message) noexcept;

/// Installs the process's message handler: events of the application's category are framed in
/// an 80-character box on standard error in a debug build and dropped in a release build; other
/// categories go to the handler that was installed before. Installing twice changes nothing.
void installLogHandler();

/// The box printed for one event: a top rule, one "│ " line per message line (the first one
/// led by the level), a bottom rule; each rule is a corner and 79 box-drawing characters.
QString framedLogEvent(QtMsgType type, const QString &message);

/// True when log events reach the console: debug builds only.
constexpr bool logOutputEnabled()
{
#if defined(QT_NO_DEBUG) || defined(NDEBUG)
    return false;
#else
    return true;
#endif
}

} // namespace glimmercube
