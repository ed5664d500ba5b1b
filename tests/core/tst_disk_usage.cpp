/*
 * Checks how diskUsageFor() turns a used and a total byte count into a fill fraction, a bar label
 * and the size texts. Rows with a positive capacity go through knownCapacity(), which compares all
 * the figures. Rows whose total is absent, zero or negative go through unknownCapacity(), where
 * just the used text still carries a size.
 */
#include "core/content/disk_usage.h"

#include <QTest>

using namespace glimmercube;

namespace {
// 1990656 / 1024 = 1944 KB, or about 1.898 MB, which is why the total reads "1.9 MB".
constexpr qint64 capacity = 1'990'656;
using OptionalBytes = std::optional<qint64>;
} // namespace

// Registers the optional with Qt's meta-type system, through which the test table stores and
// fetches its columns.
Q_DECLARE_METATYPE(OptionalBytes)

class TestDiskUsage : public QObject
{
    Q_OBJECT

private slots:
    void knownCapacity_data();
    void knownCapacity();
    void unknownCapacity_data();
    void unknownCapacity();
};

void TestDiskUsage::knownCapacity_data()
{
    QTest::addColumn<OptionalBytes>("used");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("usedText");
    QTest::addColumn<QString>("freeText");
    QTest::addColumn<qint64>("freeBytes");

    QTest::newRow("half") << OptionalBytes(995'328) << 0.5 << "50.0%"
                          << "Used: 972.0 KB"
                          << "Free: 972.0 KB" << qint64(995'328);
    // 648 * 1024 = 663552 is exactly a third of the capacity. The remaining 1327104 bytes are 1296
    // KB, about 1.27 MB, so the free text switches unit and rounds to 1.3 MB.
    QTest::newRow("third") << OptionalBytes(648 * 1024) << 1.0 / 3.0 << "33.3%"
                           << "Used: 648.0 KB"
                           << "Free: 1.3 MB" << capacity - 648 * 1024;
    // 500 / 1990656 is about 0.025 %, so the label rounds to 0.0% although the fraction is not
    // zero.
    QTest::newRow("sliver") << OptionalBytes(500) << 500.0 / capacity << "0.0%"
                            << "Used: 500.0 B"
                            << "Free: 1.9 MB" << capacity - 500;
    // An absent used figure is shown as zero, and the whole capacity counts as free.
    QTest::newRow("used absent") << OptionalBytes() << 0.0 << "0.0%"
                                 << "Used: 0.0 B"
                                 << "Free: 1.9 MB" << capacity;
    // The fill stops at the bar's end, but the free size shows the overrun as it is.
    QTest::newRow("over capacity") << OptionalBytes(capacity + 100) << 1.0 << "100.0%"
                                   << "Used: 1.9 MB"
                                   << "Free: -100.0 B" << qint64(-100);
}

void TestDiskUsage::knownCapacity()
{
    QFETCH(OptionalBytes, used);
    QFETCH(double, fraction);
    QFETCH(QString, label);
    QFETCH(QString, usedText);
    QFETCH(QString, freeText);
    QFETCH(qint64, freeBytes);

    const DiskUsage usage = diskUsageFor(used, capacity);
    QVERIFY(usage.capacityKnown);
    // QCOMPARE compares doubles with a small relative tolerance, so the last bits of 1.0 / 3.0
    // need not agree.
    QCOMPARE(usage.fraction, fraction);
    QCOMPARE(usage.barLabel, label);
    QCOMPARE(usage.usedText, usedText);
    QCOMPARE(usage.freeText, freeText);
    // Comparing optionals checks in one step that a value is present and that it is the right one.
    QCOMPARE(usage.freeBytes, OptionalBytes(freeBytes));
    QCOMPARE(usage.totalText, QStringLiteral("Total: 1.9 MB"));
}

void TestDiskUsage::unknownCapacity_data()
{
    QTest::addColumn<OptionalBytes>("used");
    QTest::addColumn<OptionalBytes>("total");
    QTest::addColumn<QString>("usedText");

    QTest::newRow("total absent") << OptionalBytes(2048) << OptionalBytes() << "Used: 2.0 KB";
    QTest::newRow("total zero") << OptionalBytes(2048) << OptionalBytes(0) << "Used: 2.0 KB";
    // Both inputs are unusable here: the absent used figure still reads as 0.0 B, and the negative
    // total counts as unknown.
    QTest::newRow("total negative") << OptionalBytes() << OptionalBytes(-5) << "Used: 0.0 B";
}

void TestDiskUsage::unknownCapacity()
{
    QFETCH(OptionalBytes, used);
    QFETCH(OptionalBytes, total);
    QFETCH(QString, usedText);

    const DiskUsage usage = diskUsageFor(used, total);
    QVERIFY(!usage.capacityKnown);
    // The tolerance is relative, so against 0.0 nothing but zero itself passes.
    QCOMPARE(usage.fraction, 0.0);
    QCOMPARE(usage.barLabel, QStringLiteral("Capacity unknown"));
    QCOMPARE(usage.usedText, usedText);
    QVERIFY(!usage.freeBytes.has_value());
    QVERIFY(usage.freeText.isEmpty());
    QVERIFY(usage.totalText.isEmpty());
}

QTEST_GUILESS_MAIN(TestDiskUsage)
#include "tst_disk_usage.moc"
