/*
 * Three nested levels, each implying the one before, carry the permissions; eject alone is worked
 * out from the raw conditions.
 */
#include "core/editor/editor_permissions.h"

namespace glimmercube {

EditorPermissions editorPermissions(const EditorConditions &now)
{
    const bool changes = !now.ejecting && !now.readOnly;
    const bool reaches = changes && now.present && !now.ejectOverdue;
    const bool writes = reaches && now.loaded;
    EditorPermissions may;
    may.reorder = changes;
    may.revert = changes && !now.saving;
    may.drop = reaches;
    may.save = writes && !now.saving;
    may.editText = writes;
    may.add = writes && !now.transferring;
    may.remove = writes && !now.transferring && !now.saving;
    may.backUp = writes && !now.backingUp;
    // Built on backUp, so it has to be set after it; a running backup thereby holds off a restore
    // as well.
    may.restore = may.backUp && !now.saving && !now.transferring && !now.writing;
    may.repair = writes && !now.rebuilding;
    may.eject = now.present && !now.ejecting;
    return may;
}

} // namespace glimmercube
