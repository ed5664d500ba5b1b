/*
 * Writes the working order into the device's show card and turns the result into signals. A save
 * hands WritePath one lambda that writes and one that takes the answer, which is a failure, a
 * conflict or a success. A conflict keeps the bytes found in m_conflictShowcard and leaves the
 * save open until answerSaveConflict is called; overwriting then runs the same save again with
 * those bytes as the expected ones.
 */
#include "app/editor/order_saver.h"

#include "app/editor/device_session.h"
#include "app/editor/editor_access.h"
#include "app/editor/order_editing.h"
#include "app/editor/showcard_repair_flow.h"
#include "app/editor/write_path.h"
#include "core/content/device_scenes.h"
#include "core/content/scene_order.h"
#include "core/content/showcard_repair.h"

namespace glimmercube {

OrderSaver::OrderSaver(OrderEditing &order, DeviceSession &session, ShowcardRepairFlow &repair,
                       WritePath &writes, const EditorAccess &access, QObject *parent)
    : QObject(parent)
    , m_order(order)
    , m_session(session)
    , m_repair(repair)
    , m_writes(writes)
    , m_access(access)
{
}

void OrderSaver::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

void OrderSaver::saveChanges()
{
    // The last test is a precondition of startSave, which dereferences the working order without
    // checking it.
    if (!m_access.canSave() || !m_order.hasChanges() || !m_order.state().workingOrder())
        return;
    startSave(m_session.shownShowcard());
}

void OrderSaver::startSave(const std::optional<QByteArray> &expected)
{
    setSaving(true);
    // Both lambdas get this copy, so the order that is written and the order reported to
    // m_order.saved() are the same, whatever the working order holds by then.
    const SceneOrder order = *m_order.state().workingOrder();
    // A changed show card is found by the save itself (and asked about), so the device check
    // compares identities only.
    m_writes.write(
        this,
        [order, expected,
         rebuilt = m_repair.rebuilt()](const WritePath::Writing &writing) -> OrderSave {
            // The device's show card is the damaged one: the rebuilt one replaces it whole.
            if (rebuilt)
                return {false,
                        {},
                        saveRebuiltShowcard(writing.root(), rebuilt->showcard, order,
                                            rebuilt->damagedBytes)};
            DeviceScenes device(writing.root());
            return saveSceneOrder(device, order, expected);
        },
        [this, order](const Answer<OrderSave> &answer) {
            // Reset ahead of the branches, so `saving` is already false while a conflict question
            // is open.
            setSaving(false);
            if (!answer.value) {
                emit outcome(QStringLiteral("Failed to save changes: ") + answer.failure, true);
                emit saveFinished(false);
                return;
            }
            if (answer.value->changedOnDevice) {
                m_conflictShowcard = answer.value->found;
                emit saveConflict();
                return;
            }
            // These bytes become what the next save expects; with the old ones kept, that save
            // would take its predecessor's own write for a change on the device. The rebuilt show
            // card is dropped for a similar reason: while it is set, each save replaces the show
            // card whole.
            m_session.setShownShowcard(answer.value->written);
            m_repair.clearRebuilt();
            emit outcome(QStringLiteral("Scene order saved successfully!"), false);
            m_order.saved(order);
            emit saveFinished(true);
        },
        ShowcardCompare::ByWriter);
}

void OrderSaver::answerSaveConflict(ConflictChoice choice)
{
    switch (choice) {
    case Overwrite:
        // Over the show card the question was about: one changed again since, or another
        // device's, is asked about anew.
        if (m_access.canSave() && m_order.state().workingOrder() && m_conflictShowcard)
            startSave(m_conflictShowcard);
        else
            emit saveFinished(false);
        return;
    case Reload:
        emit saveFinished(false);
        m_session.refresh();
        return;
    case Cancel:
        emit saveFinished(false);
        return;
    }
}

} // namespace glimmercube
