/*
 * Takes one scene file through the stages of an edit and checks each by itself: what the dialog
 * starts from, what a confirmed dialog asks to write, the rewrite and its undo. `editStart` gives
 * an `EditStart`; `confirmedEdit` turns that and the typed values into an optional `EditResult`;
 * `rewriteSceneFile` applies the result and returns the bytes before and after. `undoSceneRewrite`
 * depends on both, since the bytes after tell whether the file is still the one the edit left.
 * Cases that need files write their own device tree before they scan it.
 */
#include "shared/scene_fixtures.h"

#include "core/content/device_scenes.h"
#include "core/scenes/scene_edit.h"
#include "core/support/failure.h"

#include <QFile>
#include <QTest>

using namespace glimmercube;
using namespace glimmercube::testing;

namespace {

// Lies in the animations directory of the device. Its identifier, 'scene', is the name expected
// wherever the file stores no usable one.
const QString kScene = QStringLiteral("scene.json");

// What `rewriteSceneFile` threw, or an empty text when it wrote.
QString rewriteFailure(const EditResult &edit, const TestTree &tree)
{
    // The scan is made inside the `try`, so a `Failure` from it is reported as well. Exceptions of
    // other types pass through.
    try {
        DeviceScenes device(tree.path());
        rewriteSceneFile(kScene, edit, device);
        return {};
    } catch (const Failure &failure) {
        return failure.description();
    }
}

} // namespace

class SceneEditTest : public QObject
{
    Q_OBJECT

private slots:
    // The dialog starts from the file the edit writes, as the device holds it.
    void startIsTheFilesOwnNameAndText_data()
    {
        // `name` is expected exactly as stored, blanks included, and `nameStored` tells whether it
        // came from the file or is the identifier. Where the text is not editable, `text` repeats
        // the name.
        QTest::addColumn<QByteArray>("content"); // empty: no such file
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("nameStored");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("textEditable");

        QTest::newRow("padded name and text, as stored")
            << sceneText("{'name': '  Desk Clock ', 'frames': [[['text', 'Hi from the shop "
                         "window!', {'x': 0}]]]}")
            << "  Desk Clock " << true << "Hi from the shop window!" << true;
        // The dialog gets the text of the first frame, '3', and not that of the second.
        QTest::newRow("several frames") << sceneText("{'name': 'Count', 'frames': [[['text', "
                                                     "'3']], [['text', '2']]]}")
                                        << "Count" << true << "3" << true;
        // Null is a text that can be edited and starts empty, unlike the number 4 or the missing
        // item in the rows below, which rule out editing.
        QTest::newRow("null text starts empty")
            << sceneText("{'name': 'Quiet', 'frames': [[['text', null]]]}") << "Quiet" << true << ""
            << true;
        QTest::newRow("blank name falls back")
            << sceneText("{'name': '   ', 'frames': [[['text', 'x']]]}") << "scene" << false << "x"
            << true;
        QTest::newRow("non-string name falls back")
            << sceneText("{'name': 5, 'frames': [[['text', 'x']]]}") << "scene" << false << "x"
            << true;
        QTest::newRow("no text element")
            << sceneText("{'name': 'Dup', 'frames': [[['fill', '#f00']]]}") << "Dup" << true
            << "Dup" << false;
        QTest::newRow("text item of another type")
            << sceneText("{'name': 'Four', 'frames': [[['text', 4]]]}") << "Four" << true << "Four"
            << false;
        QTest::newRow("one-item text element")
            << sceneText("{'name': 'Short', 'frames': [[['text']]]}") << "Short" << true << "Short"
            << false;
        QTest::newRow("misshapen frames") << sceneText("{'name': 'Shape', 'frames': 'text'}")
                                          << "Shape" << true << "Shape" << false;
        QTest::newRow("not json") << QByteArray("{\"name\": ") << "scene" << false << "scene"
                                  << false;
        QTest::newRow("no such file") << QByteArray() << "scene" << false << "scene" << false;
    }

    void startIsTheFilesOwnNameAndText()
    {
        QFETCH(QByteArray, content);
        TestTree tree;
        // Empty content writes no file at all, so this table cannot hold a row for a file of zero
        // bytes.
        writeDevice(tree,
                    content.isEmpty() ? QList<QPair<QString, QByteArray>>()
                                      : QList<QPair<QString, QByteArray>>{{kScene, content}});
        DeviceScenes device(tree.path());
        const EditStart start = editStart(kScene, device);
        QTEST(start.name, "name");
        QTEST(start.nameStored, "nameStored");
        QTEST(start.text, "text");
        QTEST(start.textEditable, "textEditable");
        // A second scan, so the answer does not lean on what the first one holds. The row's pencil
        // and the dialog have to agree, or a pencil would open a dialog whose text cannot be
        // edited.
        DeviceScenes again(tree.path());
        QCOMPARE(rowEditable(kScene, again), start.textEditable);
    }

    // What a confirmed dialog asks to write, given what it started from ("Hi" as the text).
    void confirmedEditWritesOnlyWhatWasChanged_data()
    {
        // An empty `writtenName` on a written edit means that the file's name is left as it is.
        QTest::addColumn<QString>("startName");
        QTest::addColumn<bool>("nameStored");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("writtenName");
        QTest::addColumn<bool>("textWritten");

        QTest::newRow("as it opened") << "  Spaced  " << true << "  Spaced  "
                                      << "Hi" << false << QString() << false;
        // Names are compared trimmed: '  Plain ' comes down to 'Plain', so there is nothing to
        // write.
        QTest::newRow("only padded") << "Plain" << true << "  Plain "
                                     << "Hi" << false << QString() << false;
        QTest::newRow("text; a padded name left alone is written trimmed")
            << "  Spaced  " << true << "  Spaced  "
            << "Bye" << true << "Spaced" << true;
        // 'clock' is only the fallback shown in the dialog. Writing it along with the text would
        // give the file a name that the user never entered.
        QTest::newRow("text; a fallback name left alone is not added")
            << "clock" << false << "clock"
            << "Bye" << true << QString() << true;
        QTest::newRow("renamed, text left alone") << "  Spaced  " << true << " Renamed "
                                                  << "Hi" << true << "Renamed" << false;
        QTest::newRow("fallback name replaced") << "clock" << false << "Clock"
                                                << "Hi" << true << "Clock" << false;
        QTest::newRow("emptied text") << "Plain" << true << "Plain"
                                      << "" << true << "Plain" << true;
        // The emptied name counts as a change, so there is an edit, but it carries neither a name
        // nor a text.
        QTest::newRow("emptied name keeps the file's") << "Plain" << true << ""
                                                       << "Hi" << true << QString() << false;
    }

    void confirmedEditWritesOnlyWhatWasChanged()
    {
        QFETCH(QString, startName);
        QFETCH(bool, nameStored);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(bool, written);
        QFETCH(QString, writtenName);
        QFETCH(bool, textWritten);
        // The start text is 'Hi' in each row, so a row whose text is 'Hi' stands for a text left
        // alone.
        const EditStart start{startName, QStringLiteral("Hi"), nameStored, true};
        const std::optional<EditResult> edit = confirmedEdit(start, name, text);
        QCOMPARE(edit.has_value(), written);
        // Without an edit the remaining columns have no meaning, and dereferencing the empty
        // optional would be undefined.
        if (!edit)
            return;
        QCOMPARE(edit->name, writtenName);
        QCOMPARE(edit->text.has_value(), textWritten);
        // `textRequired` has to come with a changed text and only then, so that a rename alone is
        // not held up by a scene that cannot store a text.
        QCOMPARE(edit->textRequired, textWritten);
        if (textWritten)
            QCOMPARE(*edit->text, text);
    }

    // A text typed into the dialog is stored or refused, never dropped; a rename alone is written
    // to any scene.
    void aTypedTextIsStoredOrRefused_data()
    {
        // In these rows a text can be stored if the text element has a second item that is a
        // string or null. A fill, a lone 'text', the number 4 and missing frames are refused.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("renameOnly");
        QTest::addColumn<bool>("refused");

        QTest::newRow("text element")
            << sceneText("{'frames': [[['text', 'x', 1]]]}") << false << false;
        QTest::newRow("null text") << sceneText("{'frames': [[['text', null]]]}") << false << false;
        QTest::newRow("several frames")
            << sceneText("{'frames': [[['text', 'x']], [['fill']]]}") << false << false;
        QTest::newRow("other element")
            << sceneText("{'frames': [[['fill', '#f00']]]}") << false << true;
        QTest::newRow("text element of one item")
            << sceneText("{'frames': [[['text']]]}") << false << true;
        QTest::newRow("text item of another type")
            << sceneText("{'frames': [[['text', 4]]]}") << false << true;
        QTest::newRow("no frames") << sceneText("{'name': 'Bare'}") << false << true;
        QTest::newRow("rename only, other element")
            << sceneText("{'frames': [[['fill', '#f00']]]}") << true << false;
    }

    void aTypedTextIsStoredOrRefused()
    {
        QFETCH(QByteArray, before);
        QFETCH(bool, renameOnly);
        QFETCH(bool, refused);
        TestTree tree;
        writeDevice(tree, {{kScene, before}});
        // The default edit both renames and sets a text that must be stored. A rename alone
        // carries no text and does not require one.
        EditResult edit{QStringLiteral("Named"), QStringLiteral("typed"), true};
        if (renameOnly)
            edit = {QStringLiteral("Named"), std::nullopt, false};

        const QString failure = rewriteFailure(edit, tree);
        const QByteArray after = tree.read(QStringLiteral("animations/scene.json"));
        // A refusal covers the whole edit: the name 'Named' is not written either, which is why
        // the bytes are compared and not just the text.
        if (refused) {
            QCOMPARE(failure,
                     QStringLiteral("scene.json is no text animation, so the new text "
                                    "cannot be stored; nothing was written"));
            QCOMPARE(after, before);
            return;
        }
        QCOMPARE(failure, QString());
        const Json written = Json::parse(after.toStdString());
        QVERIFY(written["name"] == "Named");
        // The quotes are part of the search, so only a complete JSON string equal to the typed
        // text counts.
        QCOMPARE(after.contains("\"typed\""), !renameOnly);
        // Compares the kind of the first element in the first frame, 'text' or 'fill', which the
        // rewrite must not change. The row without frames is a refusal and has returned before
        // this.
        QVERIFY(written["frames"][0][0][0] == Json::parse(before.toStdString())["frames"][0][0][0]);
    }

    // An undo brings back the bytes from before the edit, only over the bytes the edit wrote.
    void undoWritesBackTheBytesBefore_data()
    {
        // `meanwhile` is a keyword for the branches in the test. A new keyword needs its own
        // branch, or the file stays untouched and the case behaves like 'nothing'.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("failure"); // empty: undone

        QTest::newRow("untouched since") << "nothing" << QString();
        QTest::newRow("rewritten with the same bytes") << "same bytes" << QString();
        QTest::newRow("changed since")
            << "changed"
            << "scene.json was changed on the device since the edit; it was left as it is";
        QTest::newRow("removed since") << "removed"
                                       << "scene.json is no longer on the device";
        // %1 stands for the path of the tree, which is known only once the test has made it.
        QTest::newRow("replaced by a link off the device")
            << "link"
            << "Cannot write file '%1/animations/scene.json': the file links outside the "
               "device";
    }

    void undoWritesBackTheBytesBefore()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, failure);
        // Compact and with a member the rewrite keeps: its written form differs byte for byte.
        const QByteArray before =
            QByteArray("{\"name\":\"Hello\",\"frames\":[[[\"text\",\"Hi from the shop window!\"]]],"
                       "\"loop\":true}");
        TestTree tree;
        TestTree outside;
        writeDevice(tree, {{kScene, before}});
        const QString path = tree.path(QStringLiteral("animations/scene.json"));
        DeviceScenes device(tree.path());
        const SceneRewrite done = rewriteSceneFile(
            kScene, {QStringLiteral("Greeting"), QStringLiteral("Hello!"), true}, device);
        QCOMPARE(done.before, before);
        // The undo compares the file with `after`, so these have to be the exact bytes on the
        // device. If they differed, even an untouched file would look changed.
        QCOMPARE(tree.read(QStringLiteral("animations/scene.json")), done.after);

        // Holds for the cases where the undo goes through. The changed case replaces it with the
        // bytes written in between, which the undo has to leave alone.
        QByteArray expected = done.before;
        if (meanwhile == QLatin1String("same bytes")) {
            tree.write(QStringLiteral("animations/scene.json"), done.after);
        } else if (meanwhile == QLatin1String("changed")) {
            expected = sceneText("{'name': 'Greeting', 'frames': [[['text', 'Typed elsewhere']]]}");
            tree.write(QStringLiteral("animations/scene.json"), expected);
        } else if (meanwhile == QLatin1String("removed")) {
            QVERIFY(QFile::remove(path));
        } else if (meanwhile == QLatin1String("link")) {
            // The file outside holds the very bytes the edit wrote, so a comparison of contents
            // alone would let the undo through. Only the check for the link can refuse it.
            outside.write(QStringLiteral("victim.json"), done.after);
            // `QFile::link` does not replace an existing file, so the scene has to go first.
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::link(outside.path(QStringLiteral("victim.json")), path));
        }

        QString answer;
        try {
            undoSceneRewrite(done, tree.path());
        } catch (const Failure &thrown) {
            answer = thrown.description();
        }
        // An undo that succeeds leaves `answer` empty, which equals the empty `failure` of the
        // table. `arg` is called only if there is a %1, since Qt warns when the marker is missing.
        QCOMPARE(answer,
                 failure.contains(QLatin1String("%1")) ? failure.arg(tree.path()) : failure);
        // A refused undo must have no side effect: a removed file is not created again, and the
        // file behind the link keeps its bytes.
        if (meanwhile == QLatin1String("removed")) {
            QVERIFY(!QFile::exists(path));
        } else if (meanwhile == QLatin1String("link")) {
            QCOMPARE(outside.read(QStringLiteral("victim.json")), done.after);
        } else {
            QCOMPARE(tree.read(QStringLiteral("animations/scene.json")), expected);
        }
    }
};

QTEST_GUILESS_MAIN(SceneEditTest)
#include "tst_scene_edit.moc"
