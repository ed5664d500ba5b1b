/*
 * Frames the application's log events and prints them to standard error. logInfo and logError send
 * text through Qt's logging, which calls handleMessage once installLogHandler has run; that
 * function draws the box through framedLogEvent or passes foreign categories on. The previous
 * handler and the installed flag are atomics shared by the whole process.
 */
#include "core/support/logger.h"

#include <QByteArray>
#include <QStringList>

#include <atomic>
#include <cstdio>

namespace glimmercube {

Q_LOGGING_CATEGORY(glimmercubeLog, "glimmercube")

namespace {

constexpr int ruleLength = 79;

std::atomic<QtMessageHandler> previousHandler{nullptr};
std::atomic<bool> handlerInstalled{false};

QString levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("DEBUG");
    case QtInfoMsg:
        return QStringLiteral("INFO");
    case QtWarningMsg:
        return QStringLiteral("WARNING");
    case QtCriticalMsg:
        return QStringLiteral("ERROR");
    case QtFatalMsg:
        return QStringLiteral("FATAL");
    }
    return QString();
}

bool isOurCategory(const QMessageLogContext &context)
{
    // Compared by content, since equal category names need not share one address.
    return context.category && qstrcmp(context.category, glimmercubeLog().categoryName()) == 0;
}

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!isOurCategory(context)) {
        if (QtMessageHandler previous = previousHandler.load())
            previous(type, context, message);
        return;
    }
    if constexpr (!logOutputEnabled())
        return;
    // The box is built whole and written with one call, then flushed so that it is out before a
    // fatal message ends the process.
    const QByteArray text = framedLogEvent(type, message).toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

} // namespace

void logInfo(const QString &message) noexcept
{
    if constexpr (!logOutputEnabled())
        return;
    try {
        // Without noquote() the text would be put in quotes and its line breaks escaped, leaving
        // framedLogEvent nothing to split.
        qCInfo(glimmercubeLog).noquote() << message;
    } catch (...) {
    }
}

void logError(const QString &message) noexcept
{
    if constexpr (!logOutputEnabled())
        return;
    try {
        qCCritical(glimmercubeLog).noquote() << message;
    } catch (...) {
    }
}

void installLogHandler()
{
    // A second installation would get handleMessage back as the previous handler, and foreign
    // messages would then call it without end.
    if (handlerInstalled.exchange(true))
        return;
    previousHandler.store(qInstallMessageHandler(handleMessage));
}

QString framedLogEvent(QtMsgType type, const QString &message)
{
    const QString rule(ruleLength, QChar(0x2500)); // ─
    QString box = QChar(0x250C) + rule + QLatin1Char('\n'); // ┌
    // An empty message still yields one empty piece, so the line with the level is printed.
    const QStringList lines = message.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        box += QChar(0x2502) + QLatin1Char(' '); // │
        if (i == 0)
            box += levelName(type) + QLatin1Char(' ');
        box += lines.at(i) + QLatin1Char('\n');
    }
    box += QChar(0x2514) + rule + QLatin1Char('\n'); // └
    return box;
}

} // namespace glimmercube
