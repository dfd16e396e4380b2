#pragma once

#include "core/data/ref.h"
#include "game/devtools/editor_quests.h"
#include "platform/engine/scene/component.h"
#include "sim/values/game_mode.h"
#include "sim/values/links.h"

namespace game {

/// What a developer chose for matches that are started locally. The settings are stored on the device and shared by
/// every component of this class.
class LocalSessionTesting : public SceneComponent {
public:
    /// The local player and the bots.
    static Ref<std::int32_t> playersInLocalMode();
    static Ref<Option<GameMode>> gameModeInLocalMode();
    static Ref<Option<CharacterDataLink>> character();
    static Ref<bool> sameCharacterForBots();
    static Ref<Option<RangedWeaponDataLink>> startingWeapon();
    static Ref<Option<EditorQuests>> editorQuests();
};

} // namespace game
