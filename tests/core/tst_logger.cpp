/*
 * Checks that the program's own log events go framed to standard error and nowhere else, while
 * messages of other categories pass untouched to the handler installed before. That earlier
 * handler is capture(), which collects into the shared list captured; tests that read the list
 * clear it first. Standard error is observed by pointing its descriptor at a temporary file for
 * the length of a call.
 */
#include "core/support/logger.h"

#include <QLoggingCategory>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace glimmercube;
using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(otherLog, "glimmercube.test.other")

struct Captured
{
    QtMsgType type;
    QString category;
    QString message;
};
QList<Captured> captured;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    captured.append({type, QString::fromLatin1(context.category), message});
}

/// What the process writes on standard error while `write` runs.
template<typename Write> QByteArray standardErrorOf(Write write)
{
#ifdef Q_OS_UNIX
    QTemporaryFile file;
    if (!file.open())
        return "cannot open a temporary file";
    // Text buffered earlier must go to the real standard error before descriptor 2 is redirected.
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(file.handle(), 2);
    write();
    // Flushed again before the descriptor is restored, or buffered output of write() would miss
    // the file.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    // The duplicated descriptor shares its position with the file, which now stands after the last
    // byte written.
    file.seek(0);
    return file.readAll();
#else
    write();
    return {};
#endif
}

} // namespace

class LoggerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Must come first: the log handler passes foreign messages on to the handler it finds in
        // place.
        qInstallMessageHandler(capture);
        installLogHandler();
        installLogHandler(); // a second call must not chain the handler to itself
    }

    void frameIsEightyCharactersWide()
    {
        // One corner and 79 dashes make 80 characters.
        const QString rule = QString(79, QChar(0x2500));
        QCOMPARE(framedLogEvent(QtInfoMsg, u"started"_s),
                 u"┌"_s + rule + u"\n│ INFO started\n└"_s + rule + u"\n"_s);
        // Only the first line of a message carries the level; later ones get the bar alone.
        const QStringList lines = framedLogEvent(QtCriticalMsg, u"first\nsecond"_s).split(u'\n');
        QCOMPARE(lines.size(), 5); // top, two message lines, bottom, and the final line break
        QCOMPARE(lines.at(0).size(), 80);
        QCOMPARE(lines.at(1), u"│ ERROR first"_s);
        QCOMPARE(lines.at(2), u"│ second"_s);
        QCOMPARE(lines.at(3).size(), 80);
    }

    void ownEventsAreFramedOnStandardErrorOnly()
    {
#ifndef Q_OS_UNIX
        QSKIP("standard error is captured through POSIX descriptors");
#endif
        captured.clear();
        const QByteArray printed = standardErrorOf([] {
            logInfo(u"info line"_s);
            logError(u"error line"_s);
        });
        // Where the build turns log output off, the same calls must print nothing at all.
        if constexpr (logOutputEnabled()) {
            QCOMPARE(QString::fromUtf8(printed),
                     framedLogEvent(QtInfoMsg, u"info line"_s)
                         + framedLogEvent(QtCriticalMsg, u"error line"_s));
        } else {
            QCOMPARE(printed, QByteArray());
        }
        QCOMPARE(captured.size(), 0);
    }

    void otherCategoriesReachThePreviousHandlerUnchanged()
    {
        captured.clear();
        const QByteArray printed = standardErrorOf([] {
            // noquote() keeps the stream from putting quotation marks around the string, which
            // would end up in the message.
            qCWarning(otherLog).noquote() << u"careful"_s;
            qInfo().noquote() << u"plain"_s;
        });
        QCOMPARE(printed, QByteArray());
        QCOMPARE(captured.size(), 2);
        QCOMPARE(captured.at(0).type, QtWarningMsg);
        QCOMPARE(captured.at(0).category, u"glimmercube.test.other"_s);
        QCOMPARE(captured.at(0).message, u"careful"_s);
        // qInfo() names no category, so Qt files it under "default".
        QCOMPARE(captured.at(1).category, u"default"_s);
        QCOMPARE(captured.at(1).message, u"plain"_s);
    }
};

QTEST_GUILESS_MAIN(LoggerTest)
#include "tst_logger.moc"
