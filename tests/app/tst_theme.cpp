/*
 * Checks the theme's colour tones and its named roles without opening a window. The tone test
 * takes hue and chroma rows, makes colours with toneColor and measures them again with
 * hueChromaOf, so the two functions are checked against each other. The other tests build a Theme
 * and read its roles by property name, as strings that no compiler checks. A slot ending in _data
 * fills the table for the slot of the same name, which then runs once per row.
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
        // No screen colour has this much chroma at every tone, so toneColor has to give way
        // somewhere; the test lets chroma drop but not hue or the order of lightness.
        QTest::newRow("saturated red beyond gamut") << 40.0 << 150.0;
        QTest::newRow("neutral") << 300.0 << 4.0;
    }

    void tonesKeepHueAndFollowLightness()
    {
        QFETCH(double, hue);
        QFETCH(double, chroma);
        QCOMPARE(toneColor(hue, chroma, 0).rgb(), qRgb(0, 0, 0));
        QCOMPARE(toneColor(hue, chroma, 100).rgb(), qRgb(255, 255, 255));
        // Lightness is never below 0, so -1 lets the first tone pass; after that each tone must be
        // strictly lighter than the one before.
        double previousLightness = -1;
        for (int tone : {10, 20, 40, 60, 80, 90, 95}) {
            const QColor color = toneColor(hue, chroma, tone);
            QVERIFY(color.isValid());
            QVERIFY2(color.lightnessF() > previousLightness, qPrintable(QString::number(tone)));
            previousLightness = color.lightnessF();
            const HueChroma measured = hueChromaOf(color);
            // A near-grey colour has hardly any hue, and rounding to 8-bit channels can swing it
            // widely, so hue is compared only above this chroma.
            if (measured.chroma > 10) {
                double difference = std::abs(measured.hue - hue);
                // Hue is an angle: 359 and 1 differ by 358 when subtracted but by 2 around the
                // circle, and the shorter way counts.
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
        // The value is laid out as alpha, red, green, blue, so the leading FF also requires the
        // colour to be opaque.
        QCOMPARE(property("errorNotification").rgba(), 0xFFFF5252u);
        const double seedHue = hueChromaOf(QColor::fromRgba(Theme::seedColor)).hue;
        QVERIFY(std::abs(hueChromaOf(property("primary")).hue - seedHue) < 3.0);
    }

    // Sizes the screens' design fixes; a role may be retuned only where nothing fixes it.
    void fixedSizes_data()
    {
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<int>("pixels");

        QTest::newRow("greeting") << QByteArray("displayLarge") << 48;
        QTest::newRow("home title bar") << QByteArray("headlineMedium") << 28;
        QTest::newRow("prompt, failed read") << QByteArray("headlineSmall") << 24;
        QTest::newRow("section title, tile name") << QByteArray("titleMedium") << 18;
        QTest::newRow("disk usage heading") << QByteArray("titleSmall") << 16;
        QTest::newRow("no devices") << QByteArray("bodyLarge") << 16;
        QTest::newRow("root path, row label") << QByteArray("bodyMedium") << 14;
        QTest::newRow("badge, second line, usage") << QByteArray("labelMedium") << 12;
        QTest::newRow("total size") << QByteArray("labelSmall") << 11;
        QTest::newRow("page margin") << QByteArray("pageMargin") << 16;
        QTest::newRow("scroll bar gutter") << QByteArray("scrollGutter") << 16;
        QTest::newRow("error panel gap") << QByteArray("sectionSpacing") << 16;
        QTest::newRow("error panel heading gap") << QByteArray("headingSpacing") << 8;
        QTest::newRow("usage card padding") << QByteArray("cardPadding") << 16;
        QTest::newRow("usage icon to heading") << QByteArray("headerSpacing") << 8;
        QTest::newRow("usage heading to bar") << QByteArray("cardHeadingSpacing") << 12;
        QTest::newRow("usage bar to figures") << QByteArray("cardItemSpacing") << 8;
        QTest::newRow("usage figures to total") << QByteArray("cardLineSpacing") << 4;
        QTest::newRow("tile margin") << QByteArray("tileMargin") << 8;
        QTest::newRow("tile padding") << QByteArray("tilePadding") << 12;
        QTest::newRow("tile picture to name") << QByteArray("tileNameSpacing") << 10;
    }

    void fixedSizes()
    {
        QFETCH(QByteArray, role);
        QFETCH(int, pixels);
        const QVariant value = Theme().property(role.constData());
        // A missing role gives an invalid value, which toInt would turn into 0; checking first
        // makes the failure name the role.
        QVERIFY2(value.isValid(), role.constData());
        QCOMPARE(value.toInt(), pixels);
    }
};

QTEST_GUILESS_MAIN(TestTheme)
#include "tst_theme.moc"
