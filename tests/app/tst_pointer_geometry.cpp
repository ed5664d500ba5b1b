/*
 * Pins down the edge cases of the pointer arithmetic as tables of plain numbers, without a window
 * or an application object. Each _data function fills the rows for the test function of the same
 * name: one set checks which drop action a height within a row gives and the index that follows
 * from it, the other whether a point counts as inside a rectangle.
 */
#include "app/editor/pointer_geometry.h"

#include <QTest>

#include <limits>

using namespace glimmercube;

// Where the editor screen's pointer lands: the drop quarters of a row and the order list's box.
class PointerGeometryTest : public QObject
{
    Q_OBJECT

private slots:
    void rowDropPosition_data()
    {
        QTest::addColumn<bool>("hasBox");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("height");
        QTest::addColumn<RowDropAction>("action");
        // The index expected when the drop lands on row 3: inserting after it gives 4, the other
        // actions give 3.
        QTest::addColumn<int>("index");

        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("top edge") << true << 0.0 << 40.0 << RowDropAction::InsertBefore << 3;
        QTest::newRow("just above a quarter")
            << true << 9.99 << 40.0 << RowDropAction::InsertBefore << 3;
        // Both quarter marks belong to Replace: in a row 40 high, 10 and 30 replace, while 9.99
        // inserts before and 30.01 after.
        QTest::newRow("exactly a quarter") << true << 10.0 << 40.0 << RowDropAction::Replace << 3;
        QTest::newRow("middle") << true << 20.0 << 40.0 << RowDropAction::Replace << 3;
        QTest::newRow("exactly three quarters")
            << true << 30.0 << 40.0 << RowDropAction::Replace << 3;
        QTest::newRow("just below three quarters")
            << true << 30.01 << 40.0 << RowDropAction::InsertAfter << 4;
        QTest::newRow("bottom edge") << true << 40.0 << 40.0 << RowDropAction::InsertAfter << 4;
        QTest::newRow("above the row") << true << -5.0 << 40.0 << RowDropAction::InsertBefore << 3;
        QTest::newRow("height 0") << true << 0.0 << 0.0 << RowDropAction::Replace << 3;
        // Multiplying out the quarters would give marks at -10 and -30 and put 35 past the last
        // one; a height that is not positive has to mean Replace instead.
        QTest::newRow("negative height") << true << 35.0 << -40.0 << RowDropAction::Replace << 3;
        QTest::newRow("no row box") << false << 0.0 << 40.0 << RowDropAction::Replace << 3;
        // Comparisons with NaN are false, so neither insert zone may claim it.
        QTest::newRow("position not a number")
            << true << nan << 40.0 << RowDropAction::Replace << 3;
    }

    void rowDropPosition()
    {
        QFETCH(bool, hasBox);
        QFETCH(double, y);
        QFETCH(double, height);
        QFETCH(RowDropAction, action);
        QFETCH(int, index);
        const RowDropAction actual =
            rowDropAction(hasBox ? std::optional<double>(y) : std::nullopt, height);
        QCOMPARE(actual, action);
        QCOMPARE(rowDropIndex(actual, 3), index);
    }

    void rectangleEdges_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("inside");

        // The rectangle's top-left corner is (10, 20).
        QTest::newRow("top-left corner") << 10.0 << 20.0 << 100.0 << 50.0 << true;
        QTest::newRow("inside") << 60.0 << 40.0 << 100.0 << 50.0 << true;
        QTest::newRow("just inside bottom-right") << 109.99 << 69.99 << 100.0 << 50.0 << true;
        QTest::newRow("right edge") << 110.0 << 40.0 << 100.0 << 50.0 << false;
        QTest::newRow("bottom edge") << 60.0 << 70.0 << 100.0 << 50.0 << false;
        QTest::newRow("left of it") << 9.99 << 40.0 << 100.0 << 50.0 << false;
        QTest::newRow("above it") << 60.0 << 19.99 << 100.0 << 50.0 << false;
        // Even the corner itself is outside here, as no x satisfies 10 <= x < 10.
        QTest::newRow("zero size at its corner") << 10.0 << 20.0 << 0.0 << 0.0 << false;
        QTest::newRow("zero width") << 10.0 << 30.0 << 0.0 << 50.0 << false;
        // The point (5, 15) would be inside if the negative size were turned round to span 0 to 10
        // and 10 to 20; it must not be.
        QTest::newRow("negative size") << 5.0 << 15.0 << -10.0 << -10.0 << false;
    }

    void rectangleEdges()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, inside);
        QCOMPARE(tapInsideRect(x, y, 10.0, 20.0, width, height), inside);
    }
};

QTEST_APPLESS_MAIN(PointerGeometryTest)
#include "tst_pointer_geometry.moc"
