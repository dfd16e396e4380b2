#pragma once

#include "core/data/ref.h"
#include "game/match/loading/editor_quests.h"
#include "platform/engine/scene/component.h"
#include "sim/values/game_mode.h"
#include "sim/values/links.h"

namespace game {

/// What a developer chose for matches that are started locally. The settings are stored on the device and shared by
/// every component of this class.
class LocalSessionTesting : public SceneComponent {
public:
    /// Where an inspector shows the properties below.
    static constexpr std::string_view GROUP_EDITOR_TESTING = "Editor testing";

    /// The local player and the bots.
    static Ref<std::int32_t> playersInLocalMode();
    static Ref<Option<GameMode>> gameModeInLocalMode();
    static Ref<Option<CharacterDataLink>> character();
    static Ref<bool> sameCharacterForBots();
    static Ref<Option<RangedWeaponDataLink>> startingWeapon();
    static Ref<Option<EditorQuests>> editorQuests();

    // What an inspector edits, on any component of this class; each change is stored at once.

    bool _useSpecifiedGameModeEditor() const { return gameModeInLocalMode().value().isSome(); }
    /// On chooses Deathmatch, also over a mode chosen before.
    void setUseSpecifiedGameModeEditor(bool use) const;
    /// Deathmatch when none is chosen.
    GameMode _gameModeEditor() const { return gameModeInLocalMode().value().getOrElse(GameMode::Deathmatch); }
    void setGameModeEditor(GameMode mode) const { gameModeInLocalMode().setValue(some(mode)); }

    bool _useCharacterEditor() const { return character().value().isSome(); }
    /// On chooses a link without a guid.
    void setUseCharacterEditor(bool use) const;
    CharacterDataLink _characterEditor() const { return character().value().getOrElse({}); }
    void setCharacterEditor(CharacterDataLink link) const { character().setValue(some(std::move(link))); }

    bool _sameCharacterForBotsEditor() const { return sameCharacterForBots().value(); }
    void setSameCharacterForBotsEditor(bool same) const { sameCharacterForBots().setValue(same); }

    bool _useStartingWeaponEditor() const { return startingWeapon().value().isSome(); }
    /// On chooses a link without a guid.
    void setUseStartingWeaponEditor(bool use) const;
    RangedWeaponDataLink _startingWeaponEditor() const { return startingWeapon().value().getOrElse({}); }
    void setStartingWeaponEditor(RangedWeaponDataLink link) const { startingWeapon().setValue(some(std::move(link))); }
};

} // namespace game
