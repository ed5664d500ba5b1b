/*
 * Checks homeTileSize() against a table of area sizes and measured name widths, one call per row,
 * covering the upper cap, the minimum set by the name, and areas too small for either.
 */
#include "core/support/home_layout.h"

#include <QTest>

#include <limits>

using namespace glimmercube;

class TestHomeLayout : public QObject
{
    Q_OBJECT

private slots:
    void tileSize_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("measured");
        QTest::addColumn<double>("expected");

        // The expected values fit a margin of 32: the shorter side gives 600 - 32 = 568, which the
        // cap cuts to 560.
        QTest::newRow("large area is capped") << 800.0 << 600.0 << 120.0 << 560.0;
        QTest::newRow("narrow area follows width") << 300.0 << 900.0 << 120.0 << 268.0;
        // The height leaves 118, but the name needs 120 + 64 = 184.
        QTest::newRow("short area keeps the name minimum") << 800.0 << 150.0 << 120.0 << 184.0;
        QTest::newRow("minimum limited by width") << 150.0 << 600.0 << 120.0 << 118.0;
        QTest::newRow("huge window stops at 560") << 4000.0 << 3000.0 << 120.0 << 560.0;
        QTest::newRow("wide name beats the cap") << 2000.0 << 2000.0 << 600.5 << 665.0;
        QTest::newRow("fractional measure rounds up") << 800.0 << 100.0 << 120.2 << 185.0;
        QTest::newRow("area smaller than margins") << 10.0 << 10.0 << 120.0 << 0.0;
        // NaN sets no minimum, leaving 150 - 32 = 118.
        QTest::newRow("unmeasurable name")
            << 800.0 << 150.0 << std::numeric_limits<double>::quiet_NaN() << 118.0;
    }

    void tileSize()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, measured);
        QFETCH(double, expected);
        QCOMPARE(homeTileSize(width, height, measured), expected);
    }
};

QTEST_GUILESS_MAIN(TestHomeLayout)
#include "tst_home_layout.moc"
