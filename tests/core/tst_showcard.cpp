/*
 * Checks how a device's show card is parsed, looked up, listed and written, and how paths are kept
 * within a root directory. Test slots are paired with a slot of the same name ending in _data
 * where the cases come as a table: QTest runs the data slot first, then the test once for each
 * row, and QFETCH picks the values up by column name. Tests that need files build their own tree
 * under a QTemporaryDir, which is deleted when the slot returns. The class has no fields, so no
 * test depends on another having run before it.
 */
#include "core/content/showcard.h"
#include "core/files/containment.h"
#include "core/support/failure.h"

#include "shared/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace glimmercube;
using namespace glimmercube::testing;

// QTest finds the tests through the meta-object, so a new one has to be a private slot. Because
// the Q_OBJECT class is defined in a source file, the generated moc code is included at the
// bottom.
class ShowcardTest : public QObject
{
    Q_OBJECT

private slots:
    void readsShowcard_data()
    {
        // Column names and types must match the QFETCH lines in readsShowcard(); a mismatch shows
        // up only at run time. The text is held as bytes, not QString, so that rows can control
        // the exact encoding.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("scenes");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("empty object") << QByteArray("{}") << "animations" << QStringList();
        QTest::newRow("nulls") << QByteArray(R"({"scenes": null, "order": null})") << "animations"
                               << QStringList();
        // Entries that aren't strings are neither dropped nor rejected: they become their JSON
        // text, so null turns into the four letters "null" and 2.5 into "2.5".
        QTest::newRow("non-string entries")
            << QByteArray(R"({"order": ["a", 3, null, 2.5, true]})") << "animations"
            << names({"a", "3", "null", "2.5", "true"});
        // These values don't fit a 64-bit integer, and 400 nines is beyond the range of a double
        // (about 1.8e308), so digits survive only if the number is never converted. The nested
        // array becomes compact text, which is why the space after its comma is gone from the
        // expected value.
        QTest::newRow("integers of any length as their digits")
            << QByteArray("{\"order\": [123456789012345678901234567890, -18446744073709551616, "
                          + QByteArray(400, '9') + ", [1, 99999999999999999999]]}")
            << "animations"
            << QStringList{QStringLiteral("123456789012345678901234567890"),
                           QStringLiteral("-18446744073709551616"), QString(400, QLatin1Char('9')),
                           QStringLiteral("[1,99999999999999999999]")};
        // A mark before the opening brace is accepted, while marks inside strings stay part of the
        // value, whether written as an escape or as the three raw bytes. The literal is split
        // before "b" because a hex escape takes in every hex digit that follows: \xbfb would be
        // read as one escape.
        QTest::newRow("byte-order marks kept") << QByteArray(
            "\xef\xbb\xbf{\"scenes\": \"\\ufeffanim\", \"order\": [\"\\ufeffa\", \"\xef\xbb\xbf"
            "b\"]}") << QStringLiteral("\uFEFFanim")
                                               << QStringList{QStringLiteral("\uFEFFa"),
                                                              QStringLiteral("\uFEFFb")};
        // Spaces around a name are significant, so " fire " must come back with both of them.
        QTest::newRow("nested directory, untrimmed entries")
            << QByteArray(R"({"scenes": "sd/anim", "order": [" fire ", "Grüße"]})") << "sd/anim"
            << names({" fire ", "Grüße"});
    }

    void readsShowcard()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, scenes);
        QFETCH(QStringList, order);
        // Parsing and conversion work on bytes in memory here; finding the file is left to
        // lookupOutcomes().
        const Showcard card = Showcard::fromJson(json::parse(text));
        QCOMPARE(card.scenes, scenes);
        QCOMPARE(card.order, order);
    }

    // There is no column for an expected result, because all these rows must end in a Failure.
    // They cover wrong member types, a wrong top-level type, truncated JSON and bad encoding.
    void rejectsMalformedShowcards_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("scenes is a number") << QByteArray(R"({"scenes": 5})");
        QTest::newRow("order is a string") << QByteArray(R"({"order": "a"})");
        QTest::newRow("order is an object") << QByteArray(R"({"order": {}})");
        QTest::newRow("top-level array") << QByteArray(R"(["a"])");
        QTest::newRow("not json") << QByteArray(R"({"order": [)");
        // The byte c3 starts a two-byte UTF-8 sequence, but 28 is a plain "(" and can't continue
        // it.
        QTest::newRow("invalid utf-8") << QByteArray("{\"scenes\": \"\xc3\x28\"}");
    }

    void rejectsMalformedShowcards()
    {
        QFETCH(QByteArray, text);
        QTemporaryDir device;
        writeText(device.filePath(QStringLiteral("showcard.json")), text);
        // With the default directory in place, a lookup that ignored the bad text would succeed,
        // so the row really tests the parsing.
        QVERIFY(QDir(device.path()).mkdir(QStringLiteral("animations")));
        try {
            lookupShowcard(device.path());
            // QFAIL returns from the slot, so this line is reached only when the lookup came back
            // without throwing.
            QFAIL("the lookup should have failed");
        } catch (const Failure &failure) {
            // The description has to be usable as it stands: not empty, and without a leading
            // "Exception: ".
            QVERIFY(!failure.description().isEmpty());
            QVERIFY(!failure.description().startsWith(QLatin1String("Exception: ")));
        }
    }

    void lookupOutcomes_data()
    {
        // A null QString in this column means that no show card file is written at all, which
        // differs from a card with no members, "{}".
        QTest::addColumn<QString>("showcard");
        QTest::addColumn<QStringList>("directories");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("scenesDirectory");
        // Outcomes travel as int, a type QTest can store in a column and print without further
        // registration.
        const int none = int(ShowcardOutcome::NoShowcard);
        const int noDir = int(ShowcardOutcome::NoScenesDirectory);
        const int found = int(ShowcardOutcome::Found);
        QTest::newRow("no show card") << QString() << names({"animations"}) << none << QString();
        // Here mkpath() creates a directory called showcard.json. It counts as no show card, not
        // as a read error.
        QTest::newRow("show card is a directory")
            << QString() << names({"showcard.json", "animations"}) << none << QString();
        QTest::newRow("default directory")
            << "{}" << names({"animations"}) << found << "/animations";
        QTest::newRow("missing directory") << "{}" << QStringList() << noDir << QString();
        // The test writes notes.txt for every row, so the name exists and is turned down because
        // it isn't a directory.
        QTest::newRow("directory is a file")
            << R"({"scenes": "notes.txt"})" << QStringList() << noDir << QString();
        QTest::newRow("empty names the root")
            << R"({"scenes": ""})" << QStringList() << found << "/";
        QTest::newRow("nested") << R"({"scenes": "a/b"})" << names({"a/b"}) << found << "/a/b";
        // The test creates "outside" next to the root, so this target does exist; the row fails
        // because of where the path leads, not because nothing is there.
        QTest::newRow("climbs out")
            << R"({"scenes": "../outside"})" << names({"inside"}) << noDir << QString();
        QTest::newRow("climbs out inside")
            << R"({"scenes": "inside/../../outside"})" << names({"inside"}) << noDir << QString();
        // In the raw string each doubled backslash is a JSON escape, so the decoded value is
        // inside\..\..\outside.
        QTest::newRow("climbs out with backslashes") << R"({"scenes": "inside\\..\\..\\outside"})"
                                                     << names({"inside"}) << noDir << QString();
        QTest::newRow("absolute") << R"({"scenes": "/tmp"})" << QStringList() << noDir << QString();
        // A directory with this very name is created, so the refusal comes from the drive-letter
        // form and not from absence.
        QTest::newRow("drive letter")
            << R"({"scenes": "C:anim"})" << names({"C:anim"}) << noDir << QString();
    }

    void lookupOutcomes()
    {
        QFETCH(QString, showcard);
        QFETCH(QStringList, directories);
        QFETCH(int, outcome);
        QFETCH(QString, scenesDirectory);
        QTemporaryDir parent;
        // The root sits one level down in the temporary directory, so that "../outside" still
        // lands in space this test owns.
        const QString root = parent.filePath(QStringLiteral("device"));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/inside")));
        QVERIFY(QDir().mkpath(parent.filePath(QStringLiteral("outside"))));
        for (const QString &directory : directories)
            QVERIFY(QDir(root).mkpath(directory));
        // isNull() is the test to keep here: isEmpty() would also skip a card given as an empty
        // file.
        if (!showcard.isNull())
            writeText(root + QStringLiteral("/showcard.json"), showcard.toUtf8());
        writeText(root + QStringLiteral("/notes.txt"), "notes");

        const ShowcardLookup lookup = lookupShowcard(root);
        QCOMPARE(int(lookup.outcome), outcome);
        // A non-null expectation is a suffix of the root: "/a/b" stands for root + "/a/b". A null
        // one requires an empty result, as QString compares null and empty as equal.
        QCOMPARE(lookup.scenesDirectory,
                 scenesDirectory.isNull() ? QString() : root + scenesDirectory);
    }

    void listsRegularFilesInListingOrder()
    {
        QTemporaryDir dir;
        const QString scenes = dir.filePath(QStringLiteral("animations"));
        // Nothing here creates the directories first; the test relies on writeText() to make
        // missing parents.
        writeText(scenes + QStringLiteral("/fire.json"), "{}");
        // On this system a backslash is an ordinary file-name character, so these entries are real
        // files whose paths look like Windows paths; only the part after the last backslash counts.
        writeText(scenes + QStringLiteral("/sub\\clock.json"), "{}");
        writeText(scenes + QStringLiteral("/a\\b\\notes.txt"), "notes");
        // Listing doesn't descend, so deep.json must not appear.
        writeText(scenes + QStringLiteral("/nested/deep.json"), "{}");
        writeText(dir.filePath(QStringLiteral("elsewhere/linked.json")), "{}");
        // Three kinds of link follow: one to a regular file is listed under the link's own name,
        // while one to a directory and one to nothing are left out.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere/linked.json")),
                            scenes + QStringLiteral("/link.json")));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere")),
                            scenes + QStringLiteral("/linkdir")));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("missing.json")),
                            scenes + QStringLiteral("/dangling.json")));

        const QStringList listed = listScenesDirectory(scenes);
        const QStringList expected = names({"fire.json", "clock.json", "notes.txt", "link.json"});
        // Equal sizes plus the presence of each distinct expected name show that both lists hold
        // the same entries, without assuming an order.
        QCOMPARE(QStringList(listed).size(), expected.size());
        for (const QString &name : expected)
            QVERIFY2(listed.contains(name), qPrintable(listed.join(QLatin1Char(','))));

        // The listing keeps the file system's order rather than sorting.
        QStringList raw;
        for (const QFileInfo &info : QDir(scenes).entryInfoList(QDir::Files, QDir::Unsorted))
            raw.append(info.fileName().mid(info.fileName().lastIndexOf(QLatin1Char('\\')) + 1));
        QCOMPARE(listed, raw);
    }

    void linksOffTheDriveAreNotFollowed()
    {
        QTemporaryDir parent;
        const QString root = parent.filePath(QStringLiteral("device"));
        const QString outside = parent.filePath(QStringLiteral("outside"));
        writeText(outside + QStringLiteral("/showcard.json"), R"({"scenes": "animations"})");
        writeText(outside + QStringLiteral("/secret.json"), R"({"name": "Secret"})");
        writeText(root + QStringLiteral("/animations/fire.json"), R"({"name": "Fire"})");
        writeText(root + QStringLiteral("/spare.json"), R"({"name": "Spare"})");
        QVERIFY(QFile::link(outside + QStringLiteral("/showcard.json"),
                            root + QStringLiteral("/showcard.json")));
        // The link's target is a well-formed card, so only its place outside the root can explain
        // the result. Such a link is treated as a missing card and doesn't throw.
        QCOMPARE(lookupShowcard(root).outcome, ShowcardOutcome::NoShowcard);

        // This deletes the link, not its target. Without it the next write would address a path
        // that still leads outside the root.
        QVERIFY(QFile::remove(root + QStringLiteral("/showcard.json")));
        writeText(root + QStringLiteral("/showcard.json"), R"({"scenes": "linked"})");
        QVERIFY(QFile::link(outside, root + QStringLiteral("/linked")));
        QCOMPARE(lookupShowcard(root).outcome, ShowcardOutcome::NoScenesDirectory);

        // Inside the scenes directory, links on the drive are followed and links off it are not.
        QVERIFY(QFile::link(outside + QStringLiteral("/secret.json"),
                            root + QStringLiteral("/animations/secret.json")));
        QVERIFY(QFile::link(root + QStringLiteral("/spare.json"),
                            root + QStringLiteral("/animations/spare.json")));
        // The second argument sets the boundary for links. listsRegularFilesInListingOrder() calls
        // without it, and there a link leading out of the scenes directory is listed.
        const QStringList listed = listScenesDirectory(root + QStringLiteral("/animations"), root);
        // Sets are compared because the listing order is up to the file system. The extra
        // parentheses stop the macro from splitting its arguments at the comma inside the braces.
        QCOMPARE(QSet<QString>(listed.cbegin(), listed.cend()),
                 (QSet<QString>{QStringLiteral("fire.json"), QStringLiteral("spare.json")}));
    }

    void listingErrorsCarryTheSystemsWords()
    {
        QTemporaryDir dir;
        try {
            listScenesDirectory(dir.filePath(QStringLiteral("missing")));
            QFAIL("listing a missing directory should fail");
        } catch (const Failure &failure) {
            // The system's own reason for the error must be in the description; other text may
            // surround it.
            QVERIFY2(failure.description().contains(QLatin1String("No such file or directory")),
                     qPrintable(failure.description()));
        }
    }

    void writesTheShowcard_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QByteArray>("after");
        // The output is compared byte for byte: two-space indents, one array entry per line and no
        // newline at the end. Two names give the seven lines.
        QTest::newRow("seven lines")
            << QByteArray(R"({"scenes": "animations", "order": []})") << names({"fire", "clock"})
            << QByteArray("{\n  \"scenes\": \"animations\",\n  \"order\": [\n    \"fire\",\n    "
                          "\"clock\"\n  ]\n}");
        // The input has no "scenes", so the default is written out, and an empty array stays on
        // one line.
        QTest::newRow("empty order")
            << QByteArray(R"({"order": ["fire"]})") << QStringList()
            << QByteArray("{\n  \"scenes\": \"animations\",\n  \"order\": []\n}");
        // "scenes" and "order" move to the front, and the rest keep their relative order:
        // brightness, wifi, tags. Non-ASCII letters are written as plain UTF-8, while quotes
        // inside a name are escaped.
        QTest::newRow("other members kept after the two, in order") << QByteArray(
            R"({"brightness": 80, "order": ["x"], "wifi": {"ssid": "shop", "on": true}, "scenes": "anim", "tags": []})")
                                                                    << names({"Grüße \"x\""})
                                                                    << QByteArray(
                                                                           "{\n  \"scenes\": "
                                                                           "\"anim\",\n  "
                                                                           "\"order\": [\n    "
                                                                           "\"Grüße \\\"x\\\"\"\n  "
                                                                           "],\n"
                                                                           "  \"brightness\": "
                                                                           "80,\n  \"wifi\": {\n   "
                                                                           " \"ssid\": \"shop\",\n "
                                                                           "   \"on\": true\n  },\n"
                                                                           "  \"tags\": []\n}");
    }

    void writesTheShowcard()
    {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, order);
        QFETCH(QByteArray, after);
        QTemporaryDir device;
        const QString path = device.filePath(QStringLiteral("showcard.json"));
        writeText(path, before);
        // Only the order is replaced on a card read from the file, so everything else in the
        // output has to come through from the input.
        Showcard card = Showcard::fromJson(json::readObject(path));
        card.order = order;
        writeShowcard(device.path(), card);
        QCOMPARE(readText(path), after);
        // Reading the file back must give an equal card, so nothing is lost or altered between
        // writing and parsing.
        QCOMPARE(Showcard::fromJson(json::readObject(path)), card);
    }

    void refusesToWriteThroughALinkOffTheDrive()
    {
        QTemporaryDir parent;
        const QString root = parent.filePath(QStringLiteral("device"));
        const QString outside = parent.filePath(QStringLiteral("victim.json"));
        QVERIFY(QDir().mkpath(root));
        writeText(outside, "{\"keep\": true}");
        QVERIFY(QFile::link(outside, root + QStringLiteral("/showcard.json")));

        // Reading through json::readObject() does follow the link, so a valid card is in hand and
        // the write is the only step that can be refused.
        Showcard card =
            Showcard::fromJson(json::readObject(root + QStringLiteral("/showcard.json")));
        card.order = names({"fire"});
        QVERIFY_THROWS_EXCEPTION(Failure, writeShowcard(root, card));
        // Unchanged bytes show that the refusal came before the target was opened for writing or
        // truncated.
        QCOMPARE(readText(outside), QByteArray("{\"keep\": true}"));
    }

    void containment_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<QString>("writeTarget"); // where a write lands, below the root
        QTest::newRow("root itself") << "" << true << "";
        QTest::newRow("plain file") << "showcard.json" << true << "showcard.json";
        QTest::newRow("new file in a subdirectory")
            << "animations/new.json" << true << "animations/new.json";
        QTest::newRow("dot-dot") << "../outside.json" << false << "";
        QTest::newRow("link to a file outside") << "link-out.json" << false << "";
        // The file doesn't exist yet, so the answer depends on where its parent directory really
        // is.
        QTest::newRow("through a directory link outside") << "dir-out/new.json" << false << "";
        // A write goes to the file the link points at, so the link itself is kept.
        QTest::newRow("link that stays inside") << "link-in.json" << true << "showcard.json";
        QTest::newRow("through a directory link inside")
            << "scenes/new.json" << true << "animations/new.json";
        // A link to nothing is refused, although a plain new file such as animations/new.json is
        // allowed.
        QTest::newRow("dangling link") << "dangling.json" << false << "";
        // A new file is accepted only in a directory that exists, and "nowhere" is never created.
        QTest::newRow("missing parent") << "nowhere/new.json" << false << "";
    }

    void containment()
    {
        QFETCH(QString, relative);
        QFETCH(bool, inside);
        QFETCH(QString, writeTarget);
        QTemporaryDir parent;
        const QString root = parent.filePath(QStringLiteral("device"));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/animations")));
        writeText(root + QStringLiteral("/showcard.json"), "{}");
        writeText(parent.filePath(QStringLiteral("outside.json")), "{}");
        QVERIFY(QFile::link(parent.filePath(QStringLiteral("outside.json")),
                            root + QStringLiteral("/link-out.json")));
        QVERIFY(QFile::link(parent.path(), root + QStringLiteral("/dir-out")));
        QVERIFY(QFile::link(root + QStringLiteral("/showcard.json"),
                            root + QStringLiteral("/link-in.json")));
        QVERIFY(
            QFile::link(root + QStringLiteral("/animations"), root + QStringLiteral("/scenes")));
        QVERIFY(QFile::link(parent.filePath(QStringLiteral("gone.json")),
                            root + QStringLiteral("/dangling.json")));
        // The same device reached through a link to its root: a write target is still named from it.
        const QString linkedRoot = parent.filePath(QStringLiteral("mounted"));
        QVERIFY(QFile::link(root, linkedRoot));

        // Each row runs against both names of the root. The target must start with the base as it
        // was passed in: link-in.json under "mounted" gives mounted/showcard.json, not the
        // resolved path under "device".
        for (const QString &base : {root, linkedRoot}) {
            const QString path = relative.isEmpty() ? base : base + QLatin1Char('/') + relative;
            QCOMPARE(staysInsideRoot(base, path), inside);
            if (inside) {
                QCOMPARE(writeTargetInsideRoot(base, path),
                         writeTarget.isEmpty() ? base : base + QLatin1Char('/') + writeTarget);
            } else {
                // For a path outside, there is no return value to check: the function must throw.
                QVERIFY_THROWS_EXCEPTION(Failure, writeTargetInsideRoot(base, path));
            }
        }
    }

    void safeNames_data()
    {
        // Both checks judge the text alone, as no files are created. The two differ by design of
        // the table: a file name is a single component, while a relative path may have several.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safeFileName");
        QTest::addColumn<bool>("safeRelativePath");
        QTest::newRow("plain") << "fire.json" << true << true;
        // Only a component that is exactly ".." is refused, not two dots within a longer name.
        QTest::newRow("dots inside") << "a..b.json" << true << true;
        QTest::newRow("dot") << "." << false << true;
        QTest::newRow("dot-dot") << ".." << false << false;
        QTest::newRow("empty") << "" << false << true;
        QTest::newRow("slash") << "a/b" << false << true;
        QTest::newRow("backslash") << "a\\b" << false << true;
        // A leading backslash counts as an absolute path, while the one in the middle of a\b above
        // is just a separator.
        QTest::newRow("leading backslash") << "\\a" << false << false;
        // As a file name "C:" passes, but as a path it would name a drive, in line with the "drive
        // letter" row of lookupOutcomes_data().
        QTest::newRow("drive") << "C:" << true << false;
    }

    void safeNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, safeFileName);
        QFETCH(bool, safeRelativePath);
        QCOMPARE(isSafeFileName(name), safeFileName);
        QCOMPARE(isSafeRelativePath(name), safeRelativePath);
    }
};

// The guiless main sets up a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(ShowcardTest)
#include "tst_showcard.moc"
