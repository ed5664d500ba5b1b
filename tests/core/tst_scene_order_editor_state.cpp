/*
 * Drives an order editor state and its undo history through small text scripts and compares what
 * they report with expected values. Each data row carries one script; a fresh Script object splits
 * it into steps, applies them to its state and history in turn, and stops at the first step that
 * goes wrong. Edits go through a wrapper that hands the history the state before and after, while
 * loading, hovering and plain taps go straight to the state. Two tests skip the scripts, one to
 * check that lists are not shared and one to fill the history past its limit.
 */
#include "core/editor/scene_order_editor_history.h"
#include "core/editor/scene_order_editor_state.h"

#include <QTest>

using namespace glimmercube;

namespace {

// Each case is a script of events separated by ';', e.g.
//   "load a,b,c; reorder 0 2; expect working b,a,c changed 0,1 has 1"
// An event may end in "-> 0" or "-> 1" to check what the operation returned. Orders are comma
// separated entries: "a" names the file a.json, "a+" the two files a.json and a.bak (two rows),
// "a!" no file (one row); "[]" is an empty order and "none" an absent one. Positions are rows;
// "changed -" means no marks.
// Order edits are recorded in a history, and save, reset and refresh start it anew, as the
// editor screen does; "undo" and "redo" step through it.
class Script
{
public:
    // Runs the script; returns an empty string on success, otherwise what went wrong.
    QString run(const QString &script)
    {
        const QStringList steps = script.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString &rawStep : steps) {
            // Steps are trimmed so that scripts may put spaces or nothing after a ';'.
            QString step = rawStep.trimmed();
            std::optional<bool> expectedResult;
            const qsizetype arrow = step.indexOf(QStringLiteral("->"));
            if (arrow >= 0) {
                // Any text after the arrow other than "1" counts as an expected false.
                expectedResult = step.mid(arrow + 2).trimmed() == QLatin1String("1");
                step = step.left(arrow).trimmed();
            }
            const QStringList words = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.isEmpty())
                continue;
            QString error;
            // The error is looked at before the returned value, so a failed "expect" or a
            // misspelled event is reported as such even when the step also ends in an arrow.
            const bool result = apply(words, error);
            if (!error.isEmpty())
                return QStringLiteral("step '%1': %2").arg(step, error);
            if (expectedResult && *expectedResult != result)
                return QStringLiteral("step '%1' returned %2").arg(step).arg(result);
        }
        return {};
    }

private:
    // Taken by value because the suffix is chopped off in place; the name without its suffix
    // becomes both the entry's content and the stem of its file names.
    static OrderEntry parseEntry(QString text)
    {
        QStringList files;
        if (text.endsWith(QLatin1Char('!'))) {
            text.chop(1);
        } else if (text.endsWith(QLatin1Char('+'))) {
            text.chop(1);
            files = QStringList{text + QStringLiteral(".json"), text + QStringLiteral(".bak")};
        } else {
            files = QStringList{text + QStringLiteral(".json")};
        }
        return {Json(text.toStdString()), files};
    }

    static SceneOrder parseList(const QString &text)
    {
        SceneOrder order;
        // An empty order has to be written "[]": splitting an empty string still gives one item,
        // which would become an entry with an empty name.
        if (text != QLatin1String("[]")) {
            for (const QString &item : text.split(QLatin1Char(',')))
                order.append(parseEntry(item));
        }
        return order;
    }

    // The inverse of parseList for orders in the script notation, so "a,b+,c!" prints as it was
    // written and can be compared as text. An entry whose files fit none of the three forms is
    // printed with its files in brackets, which makes the mismatch readable in the failure
    // message.
    static QString show(const std::optional<SceneOrder> &order)
    {
        if (!order)
            return QStringLiteral("none");
        if (order->isEmpty())
            return QStringLiteral("[]");
        QStringList items;
        for (const OrderEntry &entry : *order) {
            const QString text = entry.text();
            if (entry.files.isEmpty())
                items.append(text + QLatin1Char('!'));
            else if (entry.files == QStringList{text + QStringLiteral(".json")})
                items.append(text);
            else if (entry.files.size() == 2 && entry.files.contains(text + QStringLiteral(".bak")))
                items.append(text + QLatin1Char('+'));
            else
                items.append(text + QLatin1Char('[') + entry.files.join(QLatin1Char(' '))
                             + QLatin1Char(']'));
        }
        return items.join(QLatin1Char(','));
    }

    static QString show(const std::optional<int> &value)
    {
        return value ? QString::number(*value) : QStringLiteral("none");
    }

    // A std::set iterates in ascending order, so marks come out as "0,1,2" whatever order they
    // were set in, and scripts must list them that way.
    static QString show(const std::set<int> &set)
    {
        QStringList parts;
        for (int p : set)
            parts << QString::number(p);
        return parts.isEmpty() ? QStringLiteral("-") : parts.join(QLatin1Char(','));
    }

    // Runs one edit and offers the history a copy of the state from before it together with the
    // state after it. The pair is recorded whatever the operation returned; the history rows below
    // expect that edits which leave the order as it was, such as arming a badge, add no undo step.
    template<typename Edit> bool edit(Edit &&operation)
    {
        // This must be a copy, since the operation changes m_state in place and a reference would
        // make both sides of the record equal.
        const SceneOrderEditorState before = m_state;
        const bool result = operation();
        m_history.record(before, m_state);
        return result;
    }

    // Runs one event, with the verb in word 0 and its arguments after it. The result is what the
    // state or history returned, or true for operations that have nothing to report; error is
    // filled only for a bad script or a failed expectation.
    bool apply(const QStringList &w, QString &error)
    {
        const QString verb = w.first();
        // Missing arguments read as an empty string and therefore as number 0, so a forgotten
        // position acts on row 0 instead of failing.
        auto arg = [&](int i) { return i < w.size() ? w.at(i) : QString(); };
        auto num = [&](int i) { return arg(i).toInt(); };

        if (verb == QLatin1String("load"))
            return m_state.loadFirst(parseList(arg(1)));
        if (verb == QLatin1String("reorder"))
            return edit([&] { return m_state.onReorder(num(1), num(2)); });
        if (verb == QLatin1String("boundary")) { // where a reorder drag would land
            // Kept for a later "expect boundary". Boundary 0 is a valid place above the first row,
            // so refusal is a negative value and the test is >= 0.
            m_boundary = m_state.reorderBoundary(num(1), num(2));
            return m_boundary >= 0;
        }
        if (verb == QLatin1String("key"))
            return edit([&] {
                // The row the moved row ends up on, or nothing if it could not move. A failed move
                // overwrites the earlier value, so "expect moved none" works after it.
                m_moved = m_state.moveEntryOfRow(num(1), num(2));
                return m_moved.has_value();
            });
        if (verb == QLatin1String("insert"))
            return edit([&] {
                m_state.insertDroppedEntry(parseEntry(arg(1)), num(2));
                return true;
            });
        if (verb == QLatin1String("after")) // dropped onto the bottom quarter of a row
            return edit([&] {
                // The bottom of row n is position n + 1, which may lie inside an entry. In a,x,b+
                // the rows of b+ are 2 and 3, so "after y 2" asks for position 3, and snapping
                // down carries it to 4, below the whole entry.
                m_state.insertDroppedEntry(parseEntry(arg(1)), num(2) + 1,
                                           SceneOrderEditorState::Snap::Down);
                return true;
            });
        if (verb == QLatin1String("replace"))
            return edit([&] {
                m_state.replaceWithDroppedEntry(parseEntry(arg(1)), num(2));
                return true;
            });
        if (verb == QLatin1String("relink")) { // the scenes directory lists these files now
            const QStringList files =
                arg(1) == QLatin1String("[]") ? QStringList() : arg(1).split(QLatin1Char(','));
            // The history holds orders of its own, so it needs the new file list too; otherwise an
            // undo would bring back entries with their old files. The relink itself is not
            // recorded as an edit.
            m_history.relink(files);
            return m_state.relink(files);
        }
        // Goes through edit() because the second tap on an armed badge deletes; the first one only
        // arms it.
        if (verb == QLatin1String("badge"))
            return edit([&] { return m_state.toggleOrDeleteAt(num(1)); });
        if (verb == QLatin1String("card"))
            return m_state.tapOnCard(num(1));
        if (verb == QLatin1String("clear"))
            return m_state.clearPendingDelete();
        // Any word other than "in" counts as a tap outside the box.
        if (verb == QLatin1String("tap")) // tap in | tap out: of the order list's box
            return m_state.tapDown(arg(1) == QLatin1String("in"));
        if (verb == QLatin1String("enter"))
            return m_state.enterDropSlot(num(1));
        if (verb == QLatin1String("leave"))
            return m_state.leaveDropSlot();
        if (verb == QLatin1String("dropslot"))
            return m_state.dropIntoSlot();
        if (verb == QLatin1String("save")) {
            m_state.saveSucceeded();
            m_history.clear();
            return true;
        }
        if (verb == QLatin1String("reset")) {
            m_state.resetChanges();
            m_history.clear();
            return true;
        }
        if (verb == QLatin1String("refresh")) {
            m_state.refreshed(parseList(arg(1)));
            m_history.clear();
            return true;
        }
        if (verb == QLatin1String("undo"))
            return m_history.undo(m_state);
        if (verb == QLatin1String("redo"))
            return m_history.redo(m_state);
        if (verb == QLatin1String("expect")) {
            // The verb plus whole pairs gives an odd number of words, so an even count means a
            // field without its value.
            if (w.size() % 2 == 0)
                error = QStringLiteral("expect takes field and value pairs; ");
            // All pairs are checked and their messages collected, so one failing step shows every
            // mismatch at once.
            for (int i = 1; i + 1 < w.size(); i += 2)
                check(w.at(i), w.at(i + 1), error);
            return true;
        }
        // Reported as an error and not just as false, because a step without an arrow ignores the
        // result and a typo would pass unnoticed.
        error = QStringLiteral("unknown event");
        return false;
    }

    // Turns the named field into script notation and compares it as text, appending to error on a
    // mismatch. Values must therefore be written exactly as show() prints them and without spaces.
    void check(const QString &field, const QString &expected, QString &error) const
    {
        QString actual;
        if (field == QLatin1String("working"))
            actual = show(m_state.workingOrder());
        else if (field == QLatin1String("saved"))
            actual = show(m_state.savedOrder());
        else if (field == QLatin1String("changed"))
            actual = show(m_state.changedIndices());
        else if (field == QLatin1String("has"))
            actual = m_state.hasChanges() ? QStringLiteral("1") : QStringLiteral("0");
        else if (field == QLatin1String("armed"))
            actual = show(m_state.pendingDeleteIndex());
        else if (field == QLatin1String("armedrows")) {
            // Asks row by row, because "armed" gives only the one stored position while an armed
            // entry of two files covers two rows: after "badge 2" on a,b+,c, armed is 2 and
            // armedrows is 1,2.
            std::set<int> rows;
            for (int row = 0; row < m_state.rowCount(); ++row) {
                if (m_state.isArmed(row))
                    rows.insert(row);
            }
            actual = show(rows);
        } else if (field == QLatin1String("boundary"))
            actual = QString::number(m_boundary);
        else if (field == QLatin1String("moved"))
            actual = show(m_moved);
        else if (field == QLatin1String("rows"))
            actual = QString::number(m_state.rowCount());
        else if (field == QLatin1String("target"))
            actual = show(m_state.dropTargetIndex());
        else if (field == QLatin1String("undo"))
            actual = m_history.canUndo() ? QStringLiteral("1") : QStringLiteral("0");
        else if (field == QLatin1String("redo"))
            actual = m_history.canRedo() ? QStringLiteral("1") : QStringLiteral("0");
        else {
            error += QStringLiteral("unknown field %1; ").arg(field);
            return;
        }
        if (actual != expected)
            error += QStringLiteral("%1 is %2, expected %3; ").arg(field, actual, expected);
    }

    SceneOrderEditorState m_state;
    SceneOrderEditorHistory m_history;
    // Result of the latest "key" event, empty before the first one.
    std::optional<int> m_moved;
    // Result of the latest "boundary" event; -1 before the first one and also after a refused
    // drag.
    int m_boundary = -1;
};

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". As the class with Q_OBJECT sits in a source file, the generated moc file has to be
// included at the end.
class SceneOrderEditorStateTest : public QObject
{
    Q_OBJECT

    static void runScript()
    {
        QFETCH(QString, script);
        // A new Script for each row keeps state and history from leaking between cases.
        const QString failure = Script().run(script);
        // On failure this macro returns only from this helper, so the calling slots should have
        // nothing after runScript().
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

private slots:
    void events_data()
    {
        QTest::addColumn<QString>("script");
        // Neighbouring string literals are joined with nothing between them. A piece that ends a
        // step needs its ';', and a piece that breaks off inside a step needs a trailing space.
        auto row = [](const char *name, const char *script) {
            QTest::newRow(name) << QString::fromUtf8(script);
        };

        // Loading
        row("first load fills both orders, later loads are ignored",
            "load [] -> 0; expect working none saved none has 0;"
            "load a,b -> 1; expect working a,b saved a,b changed - has 0;"
            "reorder 0 2; load c -> 0; expect working b,a saved a,b");
        row("refresh with an empty order gives empty lists",
            "refresh []; expect working [] saved [] has 0; load a -> 0; expect working []");

        // Reorder, reported as (old position, target before removal)
        row("row 0 below row 1",
            "load a,b,c; reorder 0 2 -> 1; expect working b,a,c saved a,b,c changed 0,1 has 1");
        row("row 2 to the top",
            "load a,b,c; reorder 2 0 -> 1; expect working c,a,b saved a,b,c changed 0,1,2 has 1");
        // The target counts rows before removal, so 3, the row count, is the largest valid one;
        // once a is taken out it lands at index 2.
        row("row 0 to the end",
            "load a,b,c; reorder 0 3 -> 1; expect working b,c,a changed 0,1,2 has 1");
        // For row 1 the targets 1 and 2 are its own upper and lower edge. Both are accepted and
        // return true although nothing moves.
        row("moves onto its own place",
            "load a,b,c; reorder 1 1 -> 1; reorder 1 2 -> 1; expect working a,b,c changed - has 0");
        row("reorder back to the saved order clears everything",
            "load a,b,c; reorder 0 3; reorder 2 0; expect working a,b,c changed - has 0");
        // Against the saved a,a,b the result a,b,a agrees at position 0 and differs at 1 and 2,
        // though both hold the same entries.
        row("duplicates are compared by position",
            "load a,a,b; reorder 0 3; expect working a,b,a changed 1,2 has 1");
        // Deleting c marks every remaining row, even those that still match. The two reorders
        // compare afresh and clear the marks, but two entries against three saved ones still count
        // as a change.
        row("after a deletion the length keeps has-changes",
            "load a,b,c; badge 2; badge 2; expect working a,b changed 0,1 has 1;"
            "reorder 0 2; reorder 1 0; expect working a,b changed - has 1");
        // The insert marks all four rows. The reorder moves nothing but compares position by
        // position, which leaves only row 3, as the saved order has no such position.
        row("reorder after a drop recomputes the marks",
            "load a,b,c; insert x 3; expect changed 0,1,2,3; reorder 1 1; expect working a,b,c,x "
            "changed 3 has 1");
        // The armed badge belongs to the position, not the entry: it was set on a and sits on b
        // after the move.
        row("reorder keeps the armed badge at its position and the hover slot",
            "load a,b,c; badge 0; enter 1; reorder 0 3; expect working b,c,a armed 0 target 1");
        row("reorder outside the list changes nothing",
            "load a,b,c; reorder 3 0 -> 0; reorder -1 0 -> 0; reorder 0 4 -> 0; reorder 0 -1 -> 0;"
            "expect working a,b,c changed - has 0");
        row("reorder before anything is loaded",
            "reorder 0 0 -> 0; expect working none saved none has 0");

        // Drops of a resolved scene name
        row("drop before a row",
            "load a,b,c; insert x 1; expect working a,x,b,c saved a,b,c changed 0,1,2,3 has 1");
        row("drop into the end slot",
            "load a,b,c; insert x 3; expect working a,b,c,x changed 0,1,2,3 has 1");
        // Position 9 becomes the end and -4 the top, unlike reorder, which refuses positions
        // outside the list.
        row("drop positions are clamped",
            "load a,b; insert x 9; insert y -4; expect working y,a,b,x changed 0,1,2,3");
        row("the same scene dropped twice",
            "load a,b; insert x 0; insert x 0; expect working x,x,a,b");
        row("drop before anything is loaded",
            "insert x 5; expect working x saved none changed 0 has 1");
        row("replace a row",
            "load a,b,c; replace x 1; expect working a,x,c saved a,b,c changed 0,1,2 has 1");
        // The reset in between clears marks and the change flag, so the second replace has to set
        // them again by itself.
        row("replace out of range replaces nothing but marks everything",
            "load a,b; replace x 2; expect working a,b changed 0,1 has 1;"
            "reset; replace x -1; expect working a,b changed 0,1 has 1");
        // The absent order turns into an empty one, which counts as a change although there is no
        // row to mark.
        row("replace before anything is loaded",
            "replace x 0; expect working [] saved none changed - has 1");
        row("drops disarm the badge",
            "load a,b,c; badge 1; insert x 0; expect armed none; badge 2; replace y 0; expect "
            "armed none");

        // Hover slots
        row("hover enter, move, leave, drop",
            "load a,b,c; enter 1 -> 1; enter 1 -> 0; enter 2 -> 1; expect target 2;"
            "leave -> 1; leave -> 0; expect target none;"
            "enter 0; dropslot -> 1; expect target none working a,b,c has 0; dropslot -> 0");
        // With two rows only slots 0 and 1 can be hovered, and a refused position leaves the
        // current target alone.
        row("hover outside the slots is ignored",
            "load a,b; enter 2 -> 0; enter -1 -> 0; expect target none; enter 0; enter 5 -> 0; "
            "expect target 0");

        // Deletion badge
        row("arm, re-arm another row, delete it",
            "load a,b,c,d,e; badge 2 -> 1; expect armed 2; badge 4 -> 1; expect armed 4 working "
            "a,b,c,d,e has 0;"
            "badge 4 -> 1; expect working a,b,c,d saved a,b,c,d,e armed none changed 0,1,2,3 has "
            "1");
        row("deleting the only row",
            "load a; badge 0; badge 0; expect working [] saved a changed - has 1 armed none");
        row("badges that name no row",
            "badge 0 -> 0; load a,b; badge 2 -> 0; badge -1 -> 0; expect armed none working a,b");
        // The refresh leaves position 2 armed with only one row left. The next tap there matches
        // the armed position, so it returns true and disarms, with nothing to delete.
        row("an armed position past the end is only disarmed",
            "load a,b,c; badge 2; refresh a; expect armed 2 working a; badge 2 -> 1; expect "
            "working a armed none has 0");
        row("clearing reports whether anything changed",
            "load a,b; clear -> 0; badge 0; clear -> 1; expect armed none; clear -> 0");
        row("card taps",
            "load a,b,c; card 0 -> 0; badge 1; card 1 -> 0; expect armed 1; card 2 -> 1; expect "
            "armed none");
        row("tap-downs against the order list box",
            "load a,b,c; tap out -> 0; badge 1; tap in -> 0; expect armed 1; tap out -> 1; expect "
            "armed none;"
            "tap in -> 0; expect armed none");

        // Save, reset, refresh
        row("save then reset",
            "load a,b,c; reorder 0 3; insert x 1; save; expect saved b,x,c,a working b,x,c,a "
            "changed - has 0;"
            "badge 0; badge 0; replace z 9; reset; expect working b,x,c,a saved b,x,c,a changed - "
            "has 0");
        row("reset restores duplicates",
            "load a,a,b; badge 0; badge 0; replace z 0; reset; expect working a,a,b changed - has "
            "0");
        // The insert disarms the first badge, so the one that has to survive is the second, armed
        // at row 1.
        row("the armed badge survives save, reset and refresh",
            "load a,b,c; badge 2; insert x 0; badge 1; save; reset; refresh a,b,c; expect armed 1");
        row("refresh discards edits",
            "load a,b,c; reorder 0 3; insert x 0; refresh a,b,c; expect working a,b,c saved a,b,c "
            "changed - has 0");
        // Reset brings back the absent order and not an empty one, so the load that follows still
        // counts as the first and returns true.
        row("reset with nothing loaded returns to nothing",
            "insert x 0; reset; expect working none saved none has 0; load a -> 1");

        // Entries of several rows or none
        row("an entry of two files shows two rows and moves as one",
            "load a,b+,c; expect rows 4; reorder 3 0 -> 1; expect working c,a,b+ changed 0,1,2,3;"
            "reorder 2 0; expect working b+,c,a changed 0,1,2,3 has 1");
        // The entry b+ holds rows 1 and 2, so its edges are positions 1 and 3. Any target from one
        // edge to the other leaves it in place.
        row("a move within its own entry leaves it",
            "load a,b+,c; reorder 1 3 -> 1; reorder 2 1 -> 1; expect working a,b+,c has 0");
        // Position 2 splits b+ and is equally far from its edges 1 and 3; it goes to the upper
        // one. For a that is its own place, while c moves up above b+.
        row("a move between the rows of another entry goes to its nearer edge",
            "load a,b+,c; reorder 0 2; expect working a,b+,c has 0; reorder 3 2; expect working "
            "a,c,b+ changed 1,2,3");
        // Uses the same snapping as the reorder but moves nothing. Targets run from 0 to 4 for
        // these four rows, so target 5 and source row 4 are refused.
        row("a drag lands where the reorder would put the entry",
            "load a,b+,c; boundary 3 2 -> 1; expect boundary 1; boundary 0 2; expect boundary 1;"
            "boundary 1 3; expect boundary 3; boundary 3 1; expect boundary 1; boundary 0 4;"
            "expect boundary 4; boundary 0 5 -> 0; boundary 4 0 -> 0; expect boundary -1");
        // After the first move c is on row 1 and b+ on rows 2 and 3. Row 3 is then the second row
        // of b+, so moving it up takes the entry to rows 1 and 2 and the followed row to 2. The
        // refused keys add no steps, so one undo takes back the second move.
        row("keyboard moves step past whole entries and follow the row",
            "load a,b+,c; key 3 -1 -> 1; expect working a,c,b+ moved 1; key 3 -1 -> 1; expect "
            "working a,b+,c moved 2; key 0 -1 -> 0; expect moved none; key 3 1 -> 0;"
            "key 4 1 -> 0; undo; expect working a,c,b+");
        // Rows 1 and 2 belong to the same entry, so a tap on the card of row 1 does not disarm,
        // and a badge tap there confirms the deletion armed on row 2.
        row("a badge arms every row of its entry and deletes the entry",
            "load a,b+,c; badge 2; expect armed 2 armedrows 1,2; card 1 -> 0; badge 1 -> 1;"
            "expect working a,c changed 0,1 armed none has 1");
        row("a drop never lands between the rows of one entry",
            "load a,b+; insert x 2; expect working a,x,b+; after y 2; expect working a,x,b+,y;"
            "after z 0; expect working a,z,x,b+,y");
        row("a drop onto any row of an entry replaces the entry",
            "load a,b+,c; replace x 2; expect working a,x,c rows 3");
        // Slot 2 is the second row of b+ and resolves to 1, so entering 1 afterwards is no change
        // and returns false.
        row("the slot lit inside an entry is the entry's first",
            "load a,b+; enter 2 -> 1; expect target 1; enter 1 -> 0");
        row("an entry that names no file is one row like any other",
            "load a,g!,c; expect rows 3; reorder 1 0; expect working g!,a,c changed 0,1;"
            "badge 0; badge 0; expect working a,c");
        // Entry b loses its file and a gains one, in the working and the saved order alike. The
        // marks grow to three because they count rows, and a now has two. The undo shows that the
        // recorded order was relinked as well.
        row("files that come and go relink every order, entries stay",
            "load a,b; reorder 0 2; relink a.json,a.bak -> 1; expect working b!,a+ saved a+,b! "
            "changed 0,1,2 has 1; relink a.json,a.bak -> 0; undo; expect working a+,b! changed - "
            "has 0");
        // Replacing b by an equal b marks all rows. The relink compares again and finds no
        // differing row, but the change flag has to stay set.
        row("a relink keeps unsaved changes unsaved",
            "load a,b; replace b 1; expect changed 0,1 has 1; relink a.json -> 1; expect working "
            "a,b! changed - has 1");
    }

    void events() { runScript(); }

    // Checks that the saved order, the working order and the caller's list do not share contents,
    // by editing the working order before and after a save.
    void editsNeverReachTheSavedOrder()
    {
        const auto entry = [](const char *name) {
            return OrderEntry{Json(name), {QString::fromUtf8(name) + QStringLiteral(".json")}};
        };
        SceneOrder loaded{entry("a"), entry("b")};
        SceneOrderEditorState state;
        state.loadFirst(loaded);
        state.insertDroppedEntry(entry("x"), 0);
        state.replaceWithDroppedEntry(entry("y"), 1);
        QCOMPARE(*state.savedOrder(), loaded);
        state.saveSucceeded();
        state.onReorder(0, 3);
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE(*state.savedOrder(), (SceneOrder{entry("x"), entry("y"), entry("b")}));
        QCOMPARE(loaded, (SceneOrder{entry("a"), entry("b")}));
    }

    void history_data()
    {
        QTest::addColumn<QString>("script");
        auto row = [](const char *name, const char *script) {
            QTest::newRow(name) << QString::fromUtf8(script);
        };

        row("undo and redo a reorder",
            "load a,b,c; expect undo 0; reorder 0 3; expect undo 1 redo 0;"
            "undo -> 1; expect working a,b,c changed - has 0 undo 0 redo 1;"
            "redo -> 1; expect working b,c,a changed 0,1,2 has 1; redo -> 0");
        // Six events make four steps, since the first badge tap only arms: b,c,a, then x,b,c,a,
        // then x,c,a, then y,c,a. The fifth undo and the fifth redo therefore return false.
        row("mixed edits undone back to the saved order clear the marks",
            "load a,b,c; reorder 0 3; insert x 0; badge 1; badge 1; replace y 0; expect working "
            "y,c,a;"
            "undo; expect working x,c,a changed 0,1,2 has 1; undo; undo; expect working b,c,a;"
            "undo; expect working a,b,c changed - has 0; undo -> 0;"
            "redo; redo; redo; redo; expect working y,c,a changed 0,1,2 has 1; redo -> 0");
        // Deleting and dropping c again leaves every row marked although the order equals the
        // saved one. Reaching the same order by redo compares it with the saved order, so the
        // marks and the change flag are gone.
        row("undo to the saved order by another route",
            "load a,b,c; badge 2; badge 2; insert c 2; expect working a,b,c changed 0,1,2 has 1;"
            "undo; redo; expect working a,b,c changed - has 0");
        row("undo of a deletion keeps the length rule",
            "load a,b,c; badge 0; badge 0; reorder 0 2; undo; expect working b,c changed 0,1 has 1;"
            "undo; expect working a,b,c changed - has 0");
        row("undo back to nothing loaded", "insert x 0; undo -> 1; expect working none has 0");
        // The equal replacement sets the change flag but leaves the order alone, so there is
        // nothing to undo.
        row("arming, hovering and equal replacements are no steps",
            "load a,b; badge 0; enter 1; replace b 1; expect undo 0 has 1; undo -> 0; expect armed "
            "none");
        row("undo disarms",
            "load a,b,c; reorder 0 3; badge 2; undo; expect armed none working a,b,c");
        row("a new edit drops the redo steps",
            "load a,b; reorder 0 2; undo; insert x 0; expect redo 0; redo -> 0");
        // The undo returns to b,c,a, which is the saved order since the save, so nothing is
        // marked.
        row("save starts a new history, marks follow the new saved order",
            "load a,b,c; reorder 0 3; save; expect undo 0; reorder 0 3; undo; expect working b,c,a "
            "changed - has 0");
        // The second half leaves a redo step waiting before the refresh, to show that redo steps
        // are dropped as well as undo steps.
        row("reset and refresh start a new history",
            "load a,b; reorder 0 2; reset; undo -> 0; reorder 0 2; undo; refresh a,b; redo -> 0; "
            "undo -> 0");
    }

    void history() { runScript(); }

    // Records 20 steps more than the history keeps, then undoes until it refuses. The 20 oldest
    // inserts can no longer be undone and stay in the order.
    void historyForgetsTheOldestSteps()
    {
        SceneOrderEditorState state;
        state.loadFirst({{Json("a"), {QStringLiteral("a.json")}}, {Json("b"), {}}});
        SceneOrderEditorHistory history;
        for (int i = 0; i < SceneOrderEditorHistory::maxDepth + 20; ++i) {
            const SceneOrderEditorState before = state;
            // Each entry differs by its number and names no file, so every insert is a real step
            // and adds exactly one row.
            state.insertDroppedEntry({Json(i), {}}, state.rowCount());
            history.record(before, state);
        }
        int undone = 0;
        while (history.undo(state))
            ++undone;
        QCOMPARE(undone, SceneOrderEditorHistory::maxDepth);
        // The two loaded entries take one row each, b also without a file, plus one row for each
        // forgotten step.
        QCOMPARE(state.rowCount(), 2 + 20);
    }
};

// This main creates no application object, so tests added here cannot rely on one.
QTEST_APPLESS_MAIN(SceneOrderEditorStateTest)
#include "tst_scene_order_editor_state.moc"
