#pragma once

namespace glimmercube {

/// What the device screen knows of its device and its own work at one moment: all that decides
/// which of its actions may start.
struct EditorConditions
{
    /// The first read of the device has answered: what identifies it is known (or known to be
    /// unreadable), so its writes can be checked against it.
    bool loaded = false;
    /// The device is attached at its path, and no other device is there.
    bool present = true;
    /// An eject of the device is under way.
    bool ejecting = false;
    /// An eject of the device has not been answered in time: the system may still unmount it.
    bool ejectOverdue = false;
    /// Nothing may change: a restore writes to the device.
    bool readOnly = false;
    /// Some write of the app to the device is in flight, of this screen or another.
    bool writing = false;
    bool saving = false;
    /// An add or a removal runs, or waits for an answer to its question.
    bool transferring = false;
    /// A backup, a check of an archive or a restore runs.
    bool backingUp = false;
    /// The order of a damaged show card is being rebuilt.
    bool rebuilding = false;

    bool operator==(const EditorConditions &other) const = default;
};

/// Which actions of the device screen may start.
struct EditorPermissions
{
    bool save = false;
    /// A scene dropped into the order.
    bool drop = false;
    /// A row moved or deleted, a badge armed: an edit of the order that writes nothing.
    bool reorder = false;
    /// Undo, redo and Reset.
    bool revert = false;
    bool editText = false;
    bool add = false;
    bool remove = false;
    bool backUp = false;
    bool restore = false;
    bool repair = false;
    /// Whether the screen offers its eject control. An eject that finds a write in flight is
    /// refused when it is asked for, so that the user is told why.
    bool eject = false;

    bool operator==(const EditorPermissions &other) const = default;
};

/// The actions that may start under `now`. Nothing changes while the device is being ejected or
/// held read-only; nothing that reaches the device (a drop, whose entry is read from it, and
/// every write) starts while it is away or an overdue eject may still unmount it (the eject itself
/// may then be asked for again), and no write before its first read has answered, which
/// the writes are checked against; a second add, removal, backup or rebuild waits for the first;
/// a restore waits for every other write, and undo, redo and Reset for a save. Never fails.
EditorPermissions editorPermissions(const EditorConditions &now);

} // namespace glimmercube
