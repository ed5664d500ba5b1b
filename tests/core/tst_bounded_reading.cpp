// The one reader of device and packaged JSON files: what it refuses, and that what it hands on is
// safe to copy, compare and write on a small stack right up to its limits.
#include "core/files/json_file.h"
#include "core/support/failure.h"
#include "shared/deep_nesting.h"
#include "shared/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace glimmercube;
using namespace glimmercube::testing;

// Each slot ending in _data fills the table that the slot of the same name is run against, once
// per row.
class BoundedReadingTest : public QObject
{
    Q_OBJECT

private slots:
    void readerLimits_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("refusal"); // empty: accepted

        // This row and the next sit on either side of the limit: maxDepth levels pass, and one
        // more is refused.
        QTest::newRow("deepest accepted") << deeplyNested(json::maxDepth) << QString();
        QTest::newRow("one level too deep")
            << deeplyNested(json::maxDepth + 1) << QStringLiteral("nesting deeper");
        QTest::newRow("100,000 levels") << deeplyNested(100000) << QStringLiteral("nesting deeper");
        // These brackets are never closed, so the text is malformed as well. Expecting the nesting
        // refusal shows that depth is checked on the way down, before the missing closers are
        // noticed.
        QTest::newRow("100,000 open brackets")
            << QByteArray(100000, '[') << QStringLiteral("nesting deeper");
        QByteArray widest = "{";
        // The members get the keys "0", "1" and so on, and the closing brace is left off so that
        // both rows below can finish the text: one closes it at the limit, the other first adds
        // "x", a key not used yet.
        for (int i = 0; i < json::maxMembersPerObject; ++i)
            widest += (i ? ",\"" : "\"") + QByteArray::number(i) + "\":" + QByteArray::number(i);
        QTest::newRow("widest accepted") << widest + "}" << QString();
        QTest::newRow("one member too many") << widest + ",\"x\":0}" << QStringLiteral("more than");
        QByteArray many = "[";
        // The division rounds down, so the extra object always takes the total past the limit: a
        // limit of 2500 would give 3 objects with 3000 members. Each object has to stay within
        // maxMembersPerObject, or that refusal could come first.
        for (int i = 0; i < json::maxMembersPerFile / 1000 + 1; ++i) {
            many += i ? ",{" : "{";
            for (int k = 0; k < 1000; ++k)
                many += (k ? ",\"" : "\"") + QByteArray::number(k) + "\":0";
            many += "}";
        }
        QTest::newRow("too many members in all") << many + "]" << QStringLiteral("object members");
        // A double ends near 1.8e308, so this number and the long ones below don't fit one, yet
        // they must be accepted and survive being written and parsed again.
        QTest::newRow("1e400") << QByteArray("[1e400]") << QString();
        QTest::newRow("an integer of 100,000 digits")
            << "[" + QByteArray(100000, '7') + "]" << QString();
        QTest::newRow("a long integer, then 1e400")
            << "[" + QByteArray(400, '7') + ", 1e400]" << QString();
        QTest::newRow("an exponent of 100,000 digits")
            << "[1e" + QByteArray(100000, '9') + "]" << QString();
        // Half of a UTF-16 pair has no UTF-8 encoding of its own, so the round trip depends on the
        // writer handling it specially.
        QTest::newRow("lone surrogate") << QByteArray("[\"\\ud800\"]") << QString();
        // Accepting numbers too large for a double must not let bad syntax through: the doubled
        // "e" is still an error after 401 digits.
        QTest::newRow("a malformed number beyond a double")
            << "[1" + QByteArray(400, '0') + "ee1]" << QStringLiteral("FormatException");
        QTest::newRow("a malformed number beside a lone surrogate") << "[\"\\ud800\", 1"
                + QByteArray(400, '0') + ".e1]" << QStringLiteral("FormatException");
        QTest::newRow("invalid escape")
            << QByteArray("[\"\\x41\"]") << QStringLiteral("FormatException");
        // The length is given because QByteArray would otherwise stop at the NUL. The seven bytes
        // are bracket, quote, a, NUL, b, quote, bracket.
        QTest::newRow("raw NUL byte")
            << QByteArray("[\"a\0b\"]", 7) << QStringLiteral("FormatException");
    }

    void readerLimits()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, refusal);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("scene.json"));
        writeText(path, content);
        QString failure;
        bool roundTrip = false;
        // Reading, copying, comparing, writing and destroying the values all happen inside the
        // lambda. The results are checked outside it, since a failing QVERIFY in there would only
        // leave the lambda.
        QVERIFY(runOnSmallStack(
            [&] {
                try {
                    const Json value = json::readFile(path);
                    const Json copy = value;
                    roundTrip = json::parse(json::writtenForm(copy)) == value;
                } catch (const Failure &error) {
                    failure = error.description();
                }
            },
            60));
        // The two cases are kept apart because every string contains the empty string, so
        // contains() alone would let an unexpected failure pass.
        if (refusal.isEmpty()) {
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            QVERIFY(roundTrip);
        } else {
            QVERIFY2(failure.contains(refusal), qPrintable(failure));
        }
    }

    void duplicateKeysKeepFirstPlaceAndLastValue()
    {
        const Json value = json::parse("{\"b\": 1, \"a\": 2, \"b\": 3}");
        // "b" stays in front of "a", where it first appeared, but carries 3, its last value.
        QCOMPARE(json::writtenForm(value), QByteArray("{\n  \"b\": 3,\n  \"a\": 2\n}"));
        // Past the point where members are indexed, the same rule holds.
        QByteArray wide = "{";
        for (int i = 0; i < 40; ++i)
            wide += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
        // The text holds 41 members with k3 twice, hence the size of 40 and k3 still at position
        // 3, counting from 0.
        const Json indexed = json::parse(wide + "\"k3\": \"again\"}");
        QCOMPARE(int(indexed.size()), 40);
        QCOMPARE(int(std::distance(indexed.begin(), indexed.find("k3"))), 3);
        QVERIFY(indexed["k3"] == Json("again"));
        QVERIFY(indexed == Json::parse(wide + "\"k3\": \"again\"}"));
    }

    void specialFilesAreRefusedWithoutBlocking_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("fifo") << QStringLiteral("fifo") << QStringLiteral("Not a regular file");
        QTest::newRow("directory")
            << QStringLiteral("directory") << QStringLiteral("Is a directory");
        // This kind matches none of the named branches, so the test uses it as the path itself.
        QTest::newRow("device node")
            << QStringLiteral("/dev/zero") << QStringLiteral("Not a regular file");
        QTest::newRow("oversized")
            << QStringLiteral("oversized") << QStringLiteral("File too large");
    }

    // Opening a FIFO for reading normally waits for a writer, and /dev/zero never ends, so a
    // reader that didn't check the file's type could hang here.
    void specialFilesAreRefusedWithoutBlocking()
    {
        QFETCH(QString, kind);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("scene.json"));
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        else if (kind == QLatin1String("directory"))
            QVERIFY(QDir().mkpath(path));
        else if (kind == QLatin1String("oversized")) {
            writeText(path, "[");
            QFile file(path);
            // One byte over the limit is enough; the refusal has to come from the size, not from
            // the unclosed bracket.
            QVERIFY(file.resize(json::maxFileSize + 1));
        } else
            path = kind;

        const quint64 before = json::filesRead();
        QString failure;
        QVERIFY(runOnSmallStack(
            [&] {
                try {
                    json::readFile(path);
                } catch (const Failure &error) {
                    failure = error.description();
                }
            },
            30));
        QVERIFY2(failure.contains(refusal), qPrintable(failure));
        // tryReadObject must turn the same refusal into an empty result; an exception from it
        // would fail the test.
        QVERIFY(!json::tryReadObject(path));
        // Neither attempt may count as a file read.
        QCOMPARE(json::filesRead(), before);
    }
};

QTEST_GUILESS_MAIN(BoundedReadingTest)
#include "tst_bounded_reading.moc"
