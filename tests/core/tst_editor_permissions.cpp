/*
 * Checks which editor actions are allowed under each combination of device and task conditions.
 * Both sides of a row are plain word lists: one helper turns the condition words into
 * EditorConditions, editorPermissions() decides, and the other helper turns the resulting flags
 * back into words for comparison. The decision depends on its argument alone, so the rows are
 * independent of each other.
 */
#include "core/editor/editor_permissions.h"

#include <QStringList>
#include <QTest>

using namespace glimmercube;

namespace {

// The conditions named in `words` hold ("away" is a device that is not present); the rest do not.
EditorConditions conditions(const QString &words)
{
    const QStringList set = words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    EditorConditions now;
    now.loaded = set.contains(QLatin1String("loaded"));
    // Presence is the one inverted flag: a row that does not say "away" has its device present,
    // even the row with no words at all. A misspelt condition word is ignored, not reported.
    now.present = !set.contains(QLatin1String("away"));
    now.ejecting = set.contains(QLatin1String("ejecting"));
    now.ejectOverdue = set.contains(QLatin1String("ejectOverdue"));
    now.readOnly = set.contains(QLatin1String("readOnly"));
    now.writing = set.contains(QLatin1String("writing"));
    now.saving = set.contains(QLatin1String("saving"));
    now.transferring = set.contains(QLatin1String("transferring"));
    now.backingUp = set.contains(QLatin1String("backingUp"));
    now.rebuilding = set.contains(QLatin1String("rebuilding"));
    return now;
}

// Lists the permitted actions in the fixed order of the table below. The result is compared as one
// string, so expected lists must use the same words in the same order; editText appears as "edit".
QString allowed(const EditorPermissions &may)
{
    const std::pair<bool, const char *> actions[] = {
        {may.save, "save"},     {may.drop, "drop"},     {may.reorder, "reorder"},
        {may.revert, "revert"}, {may.editText, "edit"}, {may.add, "add"},
        {may.remove, "remove"}, {may.backUp, "backUp"}, {may.restore, "restore"},
        {may.repair, "repair"}, {may.eject, "eject"}};
    QStringList names;
    for (const auto &[yes, name] : actions) {
        if (yes)
            names.append(QLatin1String(name));
    }
    return names.join(QLatin1Char(' '));
}

} // namespace

class EditorPermissionsTest : public QObject
{
    Q_OBJECT

private slots:
    void permissions_data()
    {
        QTest::addColumn<QString>("conditions");
        QTest::addColumn<QString>("allowed");
        const QString all =
            QStringLiteral("save drop reorder revert edit add remove backUp restore repair eject");
        // Of all the rows, this is the only one that permits restore; each condition added below
        // takes at least that away.
        QTest::newRow("loaded and idle") << "loaded" << all;
        QTest::newRow("before the first read") << ""
                                               << "drop reorder revert eject";
        QTest::newRow("away") << "loaded away"
                              << "reorder revert";
        QTest::newRow("being ejected") << "loaded ejecting"
                                       << "";
        // The system may still unmount it: no write, but the order may be edited and the
        // eject asked for again.
        QTest::newRow("eject not answered in time") << "loaded ejectOverdue"
                                                    << "reorder revert eject";
        QTest::newRow("restoring") << "loaded readOnly backingUp writing"
                                   << "eject";
        // Compared with the row where another screen writes, which loses only restore, the saving
        // flag also takes away save, revert and remove.
        QTest::newRow("saving") << "loaded saving writing"
                                << "drop reorder edit add backUp repair eject";
        QTest::newRow("adding") << "loaded transferring writing"
                                << "save drop reorder revert edit backUp repair eject";
        // The result equals that of the row above without the writing flag, so transferring alone
        // blocks add and remove, even before anything is written.
        QTest::newRow("asking about an add") << "loaded transferring"
                                             << "save drop reorder revert edit backUp repair eject";
        QTest::newRow("backing up") << "loaded backingUp"
                                    << "save drop reorder revert edit add remove repair eject";
        QTest::newRow("another screen writes")
            << "loaded writing"
            << "save drop reorder revert edit add remove backUp repair eject";
        QTest::newRow("rebuilding") << "loaded rebuilding writing"
                                    << "save drop reorder revert edit add remove backUp eject";
    }

    void permissions()
    {
        QFETCH(QString, conditions);
        QFETCH(QString, allowed);
        // The leading :: reaches the helper functions, because QFETCH has just declared local
        // strings named conditions and allowed that hide them.
        QCOMPARE(::allowed(editorPermissions(::conditions(conditions))), allowed);
    }
};

QTEST_APPLESS_MAIN(EditorPermissionsTest)
#include "tst_editor_permissions.moc"
