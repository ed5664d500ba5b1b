/*
 * Pins the behaviour of the JSON layer, from the exact text it writes to what it leaves on disk.
 * Parsing cases check the written text first, then parse that text again and compare the values,
 * so both directions must agree. File cases work on real files in a temporary directory that is
 * deleted when the test returns, and use QFile or POSIX calls to look at the result independently
 * of the code under test. The slots ending in _data supply rows that the slot of the same name
 * fetches one at a time.
 */
#include "core/files/json_file.h"
#include "core/support/failure.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace glimmercube;

class JsonFileTest : public QObject
{
    Q_OBJECT

private slots:
    void writtenFormOfShowcard()
    {
        Json card = Json::object();
        card["scenes"] = "animations";
        card["order"] = Json::array({"fire", "clock"});
        QCOMPARE(json::writtenForm(card),
                 QByteArray("{\n  \"scenes\": \"animations\",\n  \"order\": [\n    \"fire\",\n    "
                            "\"clock\"\n  ]\n}"));

        // Assigning to an existing key keeps its position. An empty array must stay on one line as
        // [], where a filled one is spread over several.
        card["order"] = Json::array();
        QCOMPARE(json::writtenForm(card),
                 QByteArray("{\n  \"scenes\": \"animations\",\n  \"order\": []\n}"));
        QCOMPARE(json::writtenForm(Json::object()), QByteArray("{}"));
    }

    void roundTripKeepsOrderAndText()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("scene.json"));
        const QByteArray original = QByteArrayLiteral(
            "{\n  \"zeta\": 1,\n  \"name\": \"Grüße ☃\",\n  \"frames\": [\n    [\n      [\n        "
            "\"text\",\n"
            "        \"a\\\"b\\\\c\\n\"\n      ]\n    ]\n  ],\n  \"alpha\": {}\n}");
        // The original is put down with QFile, not with writeFile, so the comparison at the end
        // does not rest on the writer alone.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(original);
        file.close();

        const Json value = json::readObject(path);
        json::writeFile(path, value);
        // The earlier close() matters here, since an open QFile refuses a second open(). Opening
        // by name again reads whatever file now stands at the path.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), original);
    }

    void numbersKeepTheirValue_data()
    {
        QTest::addColumn<QByteArray>("read");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("beyond 64 bits")
            << QByteArray("[123456789012345678901234567890, -123456789012345678901234567890]")
            << QByteArray(
                   "[\n  123456789012345678901234567890,\n  -123456789012345678901234567890\n]");
        // These are 2^64 - 1 and -2^63, the ends of the unsigned and signed ranges. An integer
        // type has no negative zero, so -0 would come back as 0 if it were merely stored as a
        // number.
        QTest::newRow("64-bit limits")
            << QByteArray("[18446744073709551615,-9223372036854775808,-0]")
            << QByteArray("[\n  18446744073709551615,\n  -9223372036854775808,\n  -0\n]");
        // A 1 with 400 zeros is 1e400, while a double ends near 1.8e308, so neither an integer nor
        // a floating type can carry it.
        const QByteArray huge = "1" + QByteArray(400, '0');
        QTest::newRow("beyond a double, nested")
            << "{\"a\": {\"b\": [" + huge + "]}, \"c\": -" + huge + "}"
            << "{\n  \"a\": {\n    \"b\": [\n      " + huge + "\n    ]\n  },\n  \"c\": -" + huge
                + "\n}";
        // The first string holds an escaped quote followed by the long digits; taking that quote
        // as the end of the string would treat the digits as a number. The second string ends
        // right after an escaped backslash, so its closing quote is real and the number after it
        // must be recognised.
        QTest::newRow("digits in strings and after escapes untouched")
            << "[\"\\\"" + huge + "\", \"\\\\\", " + huge + "]"
            << "[\n  \"\\\"" + huge + "\",\n  \"\\\\\",\n  " + huge + "\n]";
        // Numbers too large for a double keep their spelling, including the E+ form. 0.5e309 is
        // 5e308 and 12345678.9e302 is about 1.2e309, so both overflow although their exponents or
        // leading digits look harmless. 1e-400 is too small instead and becomes 0.0.
        QTest::newRow("beyond a double as a float")
            << QByteArray("[1e400, -2.5E+309, 1e-400, 0.5e309, 12345678.9e302]")
            << QByteArray("[\n  1e400,\n  -2.5E+309,\n  0.0,\n  0.5e309,\n  12345678.9e302\n]");
        // The integer -0 and the float -0.0 stay distinct, and the same characters inside a key or
        // a string are left as they are.
        QTest::newRow("-0 as an integer, in objects and after strings")
            << QByteArray("{\"a-0\": -0, \"b\": [\"-0\", -0, -0.0]}")
            << QByteArray("{\n  \"a-0\": -0,\n  \"b\": [\n    \"-0\",\n    -0,\n    -0.0\n  ]\n}");
        // Floats that fit a double keep their value but not their spelling: 1.5e3 is written as
        // 1500.0 and 1E+2 as 100.0.
        QTest::newRow("floats keep their value")
            << QByteArray("[1.5e3, -0.0, 0.1, 1E+2]")
            << QByteArray("[\n  1500.0,\n  -0.0,\n  0.1,\n  100.0\n]");
    }

    void numbersKeepTheirValue()
    {
        QFETCH(QByteArray, read);
        QFETCH(QByteArray, written);
        const Json value = json::parse(read);
        QCOMPARE(json::writtenForm(value), written);
        // Matching text is not enough: reading the written form must also give an equal value, so
        // whatever stands in for an unrepresentable number has to be the same on both passes.
        QVERIFY(json::parse(written) == value);
    }

    // A surrogate escape without its partner is valid JSON; it is kept as spelled, in values and
    // keys, beside real U+FFFF characters and surrogate pairs that are left alone.
    void loneSurrogatesKeepTheirEscape_data()
    {
        QTest::addColumn<QByteArray>("read");
        QTest::addColumn<QByteArray>("written");
        // The text a reader would be shown, with U+FFFD in place of each lone surrogate. A row
        // that leaves it empty skips that check.
        QTest::addColumn<QString>("text");
        QTest::newRow("high alone")
            << QByteArray("[\"a\\ud800b\"]") << QByteArray("[\n  \"a\\ud800b\"\n]")
            << QStringLiteral("a\uFFFDb");
        QTest::newRow("low alone, upper case")
            << QByteArray("[\"\\uDC00\"]") << QByteArray("[\n  \"\\uDC00\"\n]")
            << QStringLiteral("\uFFFD");
        QTest::newRow("a pair stays a character")
            << QByteArray("[\"\\ud83d\\ude00\\ud800\"]") << QByteArray("[\n  \"😀\\ud800\"\n]")
            << QStringLiteral("😀\uFFFD");
        QTest::newRow("among real U+FFFF")
            << QByteArray("[\"\xEF\xBF\xBF\\uffff\\udbff\xEF\xBF\xBF\"]")
            << QByteArray("[\n  \"\xEF\xBF\xBF\xEF\xBF\xBF\\udbff\xEF\xBF\xBF\"\n]")
            << QStringLiteral("\uFFFF\uFFFF\uFFFD\uFFFF");
        QTest::newRow("in a key, then a later string")
            << QByteArray("{\"k\\udfff\": \"v\", \"w\": \"\\ud800\"}")
            << QByteArray("{\n  \"k\\udfff\": \"v\",\n  \"w\": \"\\ud800\"\n}") << QString();
    }

    void loneSurrogatesKeepTheirEscape()
    {
        QFETCH(QByteArray, read);
        QFETCH(QByteArray, written);
        QFETCH(QString, text);
        const Json value = json::parse(read);
        QCOMPARE(json::writtenForm(value), written);
        QVERIFY(json::parse(written) == value);
        // front() is the first array element, which the rows with a text make a string.
        if (!text.isEmpty())
            QCOMPARE(json::textOf(value.front().get_ref<const std::string &>()), text);
    }

    // FAT keeps neither, but where the file system does, a rewrite must not change who may read it.
    void bytesAreWrittenExactly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("scene.json"));
        QByteArray binary;
        // 7 and 256 share no factor, so each run of 256 bytes holds every byte value once, NUL and
        // both line-end characters included. Any text conversion on the way would change the
        // content.
        for (int i = 0; i < 70000; ++i)
            binary.append(char(i * 7 % 256));
        json::writeBytes(path, binary);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), binary);
        file.close();

        // Beyond the bound nothing is written and the old file stays.
        QVERIFY_THROWS_EXCEPTION(Failure,
                                 json::writeBytes(path, QByteArray(json::maxFileSize + 1, 'x')));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), binary);
        // Neither the good write nor the refused one may leave a second file beside the target.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("scene.json")});
    }

    void replacingKeepsModeAndOwner()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("scene.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{}");
        file.close();
        const QByteArray encoded = QFile::encodeName(path);
        // 0640 differs from the usual 0644 of a new file and the 0600 of a temporary one, so it
        // can hardly survive a replacement by chance.
        QCOMPARE(::chmod(encoded.constData(), 0640), 0);
        // Giving a file to another user takes root. Without it only the mode is checked, and the
        // test still passes.
        const bool root = ::geteuid() == 0;
        if (root)
            QCOMPARE(::chown(encoded.constData(), 4321, 4322), 0);

        json::writeFile(path, Json{{"name", "x"}});
        struct stat status
        {};
        QCOMPARE(::stat(encoded.constData(), &status), 0);
        // The mask drops the file type bits that st_mode also carries.
        QCOMPARE(status.st_mode & 07777, mode_t(0640));
        if (root) {
            QCOMPARE(status.st_uid, uid_t(4321));
            QCOMPARE(status.st_gid, gid_t(4322));
        }
        // Hidden entries are listed too, so a leftover temporary file with a leading dot would
        // fail the comparison.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("scene.json")});
    }

    void unreadableFilesFail_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        // The byte 0xFF never occurs in valid UTF-8.
        QTest::newRow("invalid utf-8")
            << QByteArray("{\"name\": \"\xff\"}") << QStringLiteral("FormatException");
        QTest::newRow("not json") << QByteArray("{name") << QStringLiteral("FormatException");
        // Valid JSON, so the failure has to come from the check for an object and carries its own
        // message.
        QTest::newRow("array") << QByteArray("[1]")
                               << QStringLiteral("does not hold a JSON object");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("FormatException");
    }

    void unreadableFilesFail()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // QFAIL records the failure and returns from the slot, so a read that wrongly succeeds
        // never reaches the checks below.
        try {
            json::readObject(path);
            QFAIL("expected a failure");
        } catch (const Failure &failure) {
            QVERIFY2(failure.description().contains(expected), qPrintable(failure.description()));
        }
        // The same content must give an empty result here instead of an exception.
        QVERIFY(!json::tryReadObject(path));
    }

    void missingFileSaysSo()
    {
        try {
            // The message has to carry the system's own reason, not just say that reading failed.
            json::readFile(QStringLiteral("/nonexistent/showcard.json"));
            QFAIL("expected a failure");
        } catch (const Failure &failure) {
            QVERIFY(failure.description().contains(QStringLiteral("No such file or directory")));
        }
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc include that follows is required
// because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_GUILESS_MAIN(JsonFileTest)
#include "tst_json_file.moc"
