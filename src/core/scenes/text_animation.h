#pragma once

#include <QString>

namespace glimmercube {

// Each function here answers one question by building a SceneSearch (scene_search.h), the one
// home of these rules, and asking it once. They are thin entry points, not a second
// implementation: folding a rule into one of them would let a single question and the order rows
// (which ask one SceneSearch for every row) answer differently. A caller with many questions
// builds one SceneSearch instead of calling these in a loop.

class DeviceScenes;
class PackagedScenes;

/// True when the packaged file `fileName` passes the strict test (one frame that begins with a
/// text element). The device's copy is never consulted. Never fails: anything else answers false.
bool isTextAnimation(const QString &fileName, const PackagedScenes &packaged) noexcept;

/// `isTextAnimation` of the first packaged scene, in manifest order, whose "name" is exactly
/// `displayName`; the first match decides. Unreadable files and non-string names are skipped.
/// Never fails: no match answers false.
bool isTextAnimationByDisplayName(const QString &displayName,
                                  const PackagedScenes &packaged) noexcept;

/// True when some packaged scene passes the element test with the text exactly `text`.
/// Never fails.
bool isTextAnimationByTextContent(const QString &text, const PackagedScenes &packaged) noexcept;

/// True when some scene file on the device passes the element test with the text exactly
/// `text`. Never fails: a missing show card or scenes directory answers false.
bool isTextAnimationByTextContentFromDevice(const QString &text, DeviceScenes &device) noexcept;

/// The element test of the first device scene, in listing order, whose "name" is exactly
/// `displayName`. Unreadable files, non-string names and files whose frames have the wrong
/// shape are skipped even when their name matches. Never fails: no decision answers false.
bool isTextAnimationBySceneNameFromDevice(const QString &displayName,
                                          DeviceScenes &device) noexcept;

/// Whether an entry of the scene order may be edited: true when any of the four searches
/// above answers true for `displayName`, or it is one of the user's own scenes. Never fails.
bool isEditableSceneWithDevice(const QString &displayName, DeviceScenes &device,
                               const PackagedScenes &packaged) noexcept;

} // namespace glimmercube
