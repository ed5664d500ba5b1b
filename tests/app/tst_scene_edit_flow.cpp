// The text edit of the device screen, from the pencil to the write and its undo, on a real copy
// of the demo device.
#include "app/editor/order_rows_model.h"
#include "app/editor/scene_order_editor.h"
#include "core/files/json_file.h"
#include "shared/files.h"
#include "shared/loaded_editor.h"

#include <QSignalSpy>
#include <QTest>

using namespace glimmercube;
using namespace glimmercube::testing;
using namespace Qt::StringLiterals;

namespace {

const QByteArray kDupText = R"({"name": "Dup", "frames": [[["text", "Typed here"]]]})";
const QByteArray kDupFill = R"({"name": "Dup", "frames": [[["fill", "#f00"]]]})";

// The demo device with two more scenes of one name at the end of its order: btext.json, a text
// animation, and bfill.json, which is none.
struct DupEditor : LoadedEditor
{
    bool load()
    {
        writeText(device + u"/animations/btext.json"_s, kDupText);
        writeText(device + u"/animations/bfill.json"_s, kDupFill);
        Json card = json::readObject(device + u"/showcard.json"_s);
        card["order"].push_back("btext");
        card["order"].push_back("bfill");
        json::writeFile(device + u"/showcard.json"_s, card);
        return LoadedEditor::load();
    }

    QString scene(const QString &file) const { return device + u"/animations/"_s + file; }

    int rowOf(const QString &file)
    {
        OrderRowsModel &model = *editor.order()->orderModel();
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.index(row).data(OrderRowsModel::FileRole).toString() == file)
                return row;
        }
        return -1;
    }

    // Opens the dialog from the order row of `file`, or from its available card; the request
    // id, or -1 when no dialog opened.
    int open(const QString &file, bool fromOrder)
    {
        QSignalSpy dialogs(editor.edits(), &SceneEditFlow::dialogRequested);
        if (fromOrder)
            editor.edits()->editOrderRow(rowOf(file));
        else
            editor.edits()->editAvailableScene(file);
        if (!idle(editor) || dialogs.isEmpty())
            return -1;
        opened = {dialogs.at(0).at(1).toString(), dialogs.at(0).at(2).toString()};
        return dialogs.at(0).at(0).toInt();
    }

    QPair<QString, QString> opened;
};

QString nameOf(const QString &path)
{
    return QString::fromStdString(json::readObject(path)["name"].get<std::string>());
}

QString textOf(const QString &path)
{
    return QString::fromStdString(json::readObject(path)["frames"][0][0][1].get<std::string>());
}

} // namespace

class TestSceneEditFlow : public QObject
{
    Q_OBJECT

private slots:
    // Either list's edit starts from the name and text of the file it writes, as the device holds
    // them, so a change of one field leaves the other as the device had it.
    void editsStartFromTheFileTheyWrite_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("fromOrder");
        QTest::addColumn<QString>("startName");
        QTest::addColumn<QString>("startText");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text"); // empty: as it opened

        QTest::newRow("available card, renamed")
            << u"hello.json"_s << false << u"Hello"_s << u"Hi from the shop window!"_s
            << u"Greeting"_s << QString();
        QTest::newRow("available card with no packaged copy, new text")
            << u"birthday.json"_s << false << u"Happy Birthday"_s << u"Happy birthday, Sam!"_s
            << u"Happy Birthday"_s << u"Happy birthday, Alex!"_s;
        QTest::newRow("order row, the text file of a shared name")
            << u"btext.json"_s << true << u"Dup"_s << u"Typed here"_s << u"Dup"_s
            << u"Typed again"_s;
    }

    void editsStartFromTheFileTheyWrite()
    {
        QFETCH(QString, file);
        QFETCH(bool, fromOrder);
        QFETCH(QString, name);
        QFETCH(QString, text);
        DupEditor loaded;
        QVERIFY(loaded.load());
        const QByteArray fill = readText(loaded.scene(u"bfill.json"_s));
        const int request = loaded.open(file, fromOrder);
        QVERIFY(request >= 0);
        QTEST(loaded.opened.first, "startName");
        QTEST(loaded.opened.second, "startText");

        QSignalSpy written(loaded.editor.edits(), &SceneEditFlow::written);
        const QString typed = text.isEmpty() ? loaded.opened.second : text;
        loaded.editor.edits()->confirm(request, name, typed);
        QVERIFY(idle(loaded.editor));
        QCOMPARE(written.count(), 1);
        QCOMPARE(written.at(0).at(1).toString(), u"Saved "_s + name);
        QCOMPARE(nameOf(loaded.scene(file)), name);
        QCOMPARE(textOf(loaded.scene(file)), typed);
        QCOMPARE(readText(loaded.scene(u"bfill.json"_s)), fill);
    }

    // The row of bfill.json, named as btext.json is, has no pencil: its file cannot hold a text.
    void aFileWithoutATextHasNoPencil()
    {
        DupEditor loaded;
        QVERIFY(loaded.load());
        OrderRowsModel &model = *loaded.editor.order()->orderModel();
        QVERIFY(
            model.index(loaded.rowOf(u"btext.json"_s)).data(OrderRowsModel::EditableRole).toBool());
        QVERIFY(!model.index(loaded.rowOf(u"bfill.json"_s))
                     .data(OrderRowsModel::EditableRole)
                     .toBool());
        QCOMPARE(loaded.open(u"bfill.json"_s, true), -1);
    }

    // The file lost its text element between the dialog and Save: a typed text is refused with
    // the reason and nothing is written; a rename alone is written.
    void aTextThatCannotBeStoredIsRefused_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("typed text") << true;
        QTest::newRow("rename only") << false;
    }

    void aTextThatCannotBeStoredIsRefused()
    {
        QFETCH(bool, typed);
        DupEditor loaded;
        QVERIFY(loaded.load());
        const int request = loaded.open(u"btext.json"_s, true);
        QVERIFY(request >= 0);
        writeText(loaded.scene(u"btext.json"_s), kDupFill);

        QSignalSpy written(loaded.editor.edits(), &SceneEditFlow::written);
        QSignalSpy told(&loaded.editor, &SceneOrderEditor::notificationRequested);
        loaded.editor.edits()->confirm(request, typed ? u"Dup"_s : u"Renamed"_s,
                                       typed ? u"Lost?"_s : loaded.opened.second);
        QVERIFY(idle(loaded.editor));
        if (typed) {
            QCOMPARE(written.count(), 0);
            QCOMPARE(told.count(), 1);
            QCOMPARE(told.at(0).at(0).toString(),
                     u"Failed to update the scene: btext.json is no text animation, so the new "
                     "text cannot be stored; nothing was written"_s);
            QCOMPARE(told.at(0).at(1).value<SceneOrderEditor::NotificationKind>(),
                     SceneOrderEditor::Failure);
            QCOMPARE(readText(loaded.scene(u"btext.json"_s)), kDupFill);
            return;
        }
        QCOMPARE(written.count(), 1);
        const Json after = json::readObject(loaded.scene(u"btext.json"_s));
        QVERIFY(after["name"] == "Renamed");
        QVERIFY(after["frames"] == Json::parse(kDupFill.toStdString())["frames"]);
    }

    // A written edit is taken back once, with the file's bytes from before it, and only while
    // the file holds what the edit wrote.
    void aWrittenEditIsUndoneOnce_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("told");
        QTest::newRow("nothing") << u"nothing"_s << u"Undid the edit of Greeting"_s;
        QTest::newRow("changed on the device")
            << u"changed"_s
            << u"Could not undo the edit of Greeting: hello.json was changed on the device since "
               "the edit; it was left as it is"_s;
        QTest::newRow("edited again in the app")
            << u"edited"_s
            << u"Could not undo the edit of Greeting: hello.json was changed on the device since "
               "the edit; it was left as it is"_s;
    }

    void aWrittenEditIsUndoneOnce()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, told);
        DupEditor loaded;
        QVERIFY(loaded.load());
        const QString hello = loaded.scene(u"hello.json"_s);
        const QByteArray before = readText(hello);
        QSignalSpy written(loaded.editor.edits(), &SceneEditFlow::written);
        int request = loaded.open(u"hello.json"_s, true);
        loaded.editor.edits()->confirm(request, u"Greeting"_s, u"Good morning"_s);
        QVERIFY(idle(loaded.editor));
        QCOMPARE(written.count(), 1);
        const int edit = written.at(0).at(0).toInt();

        QByteArray expected = before;
        if (meanwhile == u"changed"_s) {
            expected = R"({"name": "Greeting", "frames": [[["text", "From elsewhere"]]]})";
            writeText(hello, expected);
        } else if (meanwhile == u"edited"_s) {
            request = loaded.open(u"hello.json"_s, true);
            loaded.editor.edits()->confirm(request, u"Greeting"_s, u"Good evening"_s);
            QVERIFY(idle(loaded.editor));
            expected = readText(hello);
        }

        QSignalSpy notes(&loaded.editor, &SceneOrderEditor::notificationRequested);
        loaded.editor.edits()->undo(edit);
        QVERIFY(idle(loaded.editor));
        QCOMPARE(notes.count(), 1);
        QCOMPARE(notes.at(0).at(0).toString(), told);
        QCOMPARE(readText(hello), expected);
        if (meanwhile == u"nothing"_s)
            QTRY_COMPARE(loaded.editor.order()->workingOrder().constFirst(), u"Hello"_s);

        // Once only: a second undo of the same edit does nothing.
        loaded.editor.edits()->undo(edit);
        QVERIFY(idle(loaded.editor));
        QCOMPARE(notes.count(), 1);
        QCOMPARE(readText(hello), expected);
    }
};

QTEST_MAIN(TestSceneEditFlow)
#include "tst_scene_edit_flow.moc"
