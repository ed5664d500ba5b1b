/*
 * Pins the exact text that three kinds of helper return to the interface: error messages and
 * reasons, byte counts, and short names for paths. Qt Test runs each function ending in _data
 * first to build a table, then calls the function of the same name once per row. That function
 * fetches its columns by name and compares a single call's result with the expected string. The
 * rows share no state and touch no files or devices, so they can be added or reordered freely.
 */
#include "core/support/error_handler.h"
#include "core/support/format_utils.h"

#include <QTest>

using namespace glimmercube;
using namespace Qt::StringLiterals;

namespace {
// The expected sentences are written out here instead of being taken from the handler, so a change
// of wording there fails the rows until these follow.
const QString permission = u"Permission denied. Please check file access permissions."_s;
const QString notFound = u"File or directory not found."_s;
const QString network = u"Network error. Please check your connection."_s;
const QString timedOut = u"Operation timed out. Please try again."_s;
const QString noSpace = u"Insufficient disk space."_s;
} // namespace

class MessagesAndFormattingTest : public QObject
{
    Q_OBJECT

private slots:
    void errorMessage_data()
    {
        // The column names and types must match the QFETCH calls in errorMessage(), which look
        // them up at run time.
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<QString>("message");

        QTest::newRow("permission denied, any case")
            << u"Cannot open file 'x': PERMISSION DENIED"_s << permission;
        QTest::newRow("access denied") << u"Access denied by policy"_s << permission;
        // The word "is" splits the phrase, so "access denied" does not occur in the text and the
        // generic prefix is expected.
        QTest::newRow("access is denied matches nothing")
            << u"Cannot open file (OS Error: Access is denied.)"_s
            << u"An error occurred: Cannot open file (OS Error: Access is denied.)"_s;
        QTest::newRow("raised failure") << u"Exception: showcard.json not found"_s << notFound;
        QTest::newRow("no such file")
            << u"Cannot open file 'a': No such file or directory"_s << notFound;
        // This text and the next each hold two known phrases, which fixes the precedence:
        // permission first, then not found, then timeout, wherever each stands in the text.
        QTest::newRow("not found wins over timeout") << u"timeout: device not found"_s << notFound;
        QTest::newRow("permission wins over not found")
            << u"not found / permission denied"_s << permission;
        QTest::newRow("network") << u"Network unreachable"_s << network;
        QTest::newRow("connection") << u"Connection reset"_s << network;
        QTest::newRow("timeout") << u"Timeout after 5 s"_s << timedOut;
        QTest::newRow("disk full") << u"Disk full"_s << noSpace;
        QTest::newRow("no space") << u"write failed: No space left on device"_s << noSpace;
        QTest::newRow("unknown text kept as given")
            << u"Bad Thing Ä"_s << u"An error occurred: Bad Thing Ä"_s;
        // Empty input still gets the prefix, with its trailing space.
        QTest::newRow("empty") << QString() << u"An error occurred: "_s;
    }

    void errorMessage()
    {
        QFETCH(QString, errorText);
        QFETCH(QString, message);
        QCOMPARE(ErrorHandler::getErrorMessage(errorText), message);
    }

    void reasonAsSentence_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("a clause") << u"it is cut short at line 1, column 41"_s
                                  << u"It is cut short at line 1, column 41."_s;
        QTest::newRow("a sentence already") << u"Empty."_s << u"Empty."_s;
        // The opening quotation mark has no upper case, so "order" keeps its small letter and only
        // the full stop is added.
        QTest::newRow("not a letter first")
            << u"\"order\" is not a list"_s << u"\"order\" is not a list."_s;
        // An empty reason stays empty and does not become a lone full stop.
        QTest::newRow("none") << QString() << QString();
    }

    void reasonAsSentence()
    {
        QFETCH(QString, reason);
        QFETCH(QString, sentence);
        QCOMPARE(ErrorHandler::asSentence(reason), sentence);
    }

    void formatBytes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");

        // Being qint64, this keeps the products below in 64 bits; kb * kb * kb * 5 would overflow
        // an int.
        const qint64 kb = 1024;
        QTest::newRow("zero") << qint64(0) << u"0.0 B"_s;
        QTest::newRow("512") << qint64(512) << u"512.0 B"_s;
        QTest::newRow("1023") << qint64(1023) << u"1023.0 B"_s;
        QTest::newRow("1024") << kb << u"1.0 KB"_s;
        QTest::newRow("one and a half KB") << kb * 3 / 2 << u"1.5 KB"_s;
        // 1076 / 1024 is about 1.051, which rounds up to 1.1; one byte less gives about 1.0498 and
        // would show 1.0.
        QTest::newRow("rounds to one decimal") << qint64(1024 + 52) << u"1.1 KB"_s;
        // The unit is chosen before rounding: 1048575 bytes are still below a MB, and 1023.999 KB
        // then prints as 1024.0.
        QTest::newRow("just under a MB rounds to 1024.0 KB") << kb * kb - 1 << u"1024.0 KB"_s;
        QTest::newRow("device capacity") << qint64(1990656) << u"1.9 MB"_s;
        QTest::newRow("GB") << kb * kb * kb * 5 << u"5.0 GB"_s;
        QTest::newRow("TB") << kb * kb * kb * kb << u"1.0 TB"_s;
        QTest::newRow("past TB stays in TB") << kb * kb * kb * kb * kb << u"1024.0 TB"_s;
        // 2^63 - 1 bytes divided by 2^40 is just under 2^23, which rounds to 8388608.0.
        QTest::newRow("largest count") << std::numeric_limits<qint64>::max() << u"8388608.0 TB"_s;
        QTest::newRow("negative never divided") << qint64(-5) << u"-5.0 B"_s;
        // A magnitude above 1024 still stays in bytes when the count is negative.
        QTest::newRow("large negative") << qint64(-4096) << u"-4096.0 B"_s;
    }

    void formatBytes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(FormatUtils::formatBytes(bytes), text);
    }

    void displayNameForPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");

        QTest::newRow("no separator") << u"E: GLIMMERCUBE"_s << u"E: GLIMMERCUBE"_s;
        QTest::newRow("slashes") << u"E:/scenes/a.json"_s << u"a.json"_s;
        QTest::newRow("backslashes and runs") << u"E:\\\\scenes\\/a.json"_s << u"a.json"_s;
        // Nothing follows the last separator, so the whole path is expected back instead of an
        // empty name.
        QTest::newRow("trailing separator") << u"E:/"_s << u"E:/"_s;
        QTest::newRow("only separators") << u"//"_s << u"//"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void displayNameForPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(FormatUtils::displayNameForPath(path), name);
    }
};

QTEST_GUILESS_MAIN(MessagesAndFormattingTest)
#include "tst_messages_and_formatting.moc"
