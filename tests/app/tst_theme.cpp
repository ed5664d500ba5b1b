/*
 * Checks the theme's color arithmetic and the scheme of a finished Theme. toneColor builds colors
 * of rising tone from three hue and chroma pairs, and hueChromaOf measures them back. The second
 * test reads the Theme through its properties and holds the primary color to the seed's hue.
 */
#include "app/common/theme.h"

#include <QTest>

using namespace glimmercube;

class TestTheme : public QObject
{
    Q_OBJECT

private slots:
    void tonesKeepHueAndFollowLightness_data()
    {
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("chroma");

        QTest::newRow("seed purple") << hueChromaOf(QColor::fromRgba(Theme::seedColor)).hue << 60.0;
        QTest::newRow("saturated red beyond gamut") << 40.0 << 150.0;
        QTest::newRow("neutral") << 300.0 << 4.0;
    }

    void tonesKeepHueAndFollowLightness()
    {
        QFETCH(double, hue);
        QFETCH(double, chroma);
        QCOMPARE(toneColor(hue, chroma, 0).rgb(), qRgb(0, 0, 0));
        QCOMPARE(toneColor(hue, chroma, 100).rgb(), qRgb(255, 255, 255));
        // lightnessF lies between 0 and 1, so -1 lets the first tone pass the strict comparison.
        double previousLightness = -1;
        for (int tone : {10, 20, 40, 60, 80, 90, 95}) {
            const QColor color = toneColor(hue, chroma, tone);
            QVERIFY(color.isValid());
            QVERIFY2(color.lightnessF() > previousLightness, qPrintable(QString::number(tone)));
            previousLightness = color.lightnessF();
            const HueChroma measured = hueChromaOf(color);
            // In near-gray colors a small rounding can swing the hue widely, so it is compared
            // only above chroma 10.
            if (measured.chroma > 10) {
                double difference = std::abs(measured.hue - hue);
                // Hue is an angle: 359 and 1 are 358 apart by subtraction, but min(358, 360 - 358)
                // = 2 around the circle.
                difference = std::min(difference, 360.0 - difference);
                QVERIFY2(difference < 3.0, qPrintable(QString::number(tone)));
            }
        }
    }

    void schemeIsLightAndReadable()
    {
        Theme theme;
        const auto property = [&theme](const char *name) {
            return theme.property(name).value<QColor>();
        };
        QVERIFY(property("surface").lightnessF() > 0.95);
        QVERIFY(property("onSurface").lightnessF() < 0.15);
        QVERIFY(property("primary").lightnessF() < property("inversePrimary").lightnessF());
        QCOMPARE(property("errorNotification").rgba(), 0xFFFF5252u);
        const double seedHue = hueChromaOf(QColor::fromRgba(Theme::seedColor)).hue;
        QVERIFY(std::abs(hueChromaOf(property("primary")).hue - seedHue) < 3.0);
    }
};

QTEST_GUILESS_MAIN(TestTheme)
#include "tst_theme.moc"
