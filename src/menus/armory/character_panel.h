#pragma once

#include "core/collections/immutable_set.h"
#include "game/character/display/character_display.h"
#include "menus/framework/event_stream.h"
#include "menus/widgets/level_and_progress.h"
#include "online/friends/party_records.h"
#include "toolkit/references/scene_node_state.h"

namespace menus {

/// The main screen's panel of one party slot: the player's own character or a member's, with its level, its party
/// state, an add button on an empty slot and a click zone.
class CharacterPanel final : public SceneComponent {
public:
    struct PartyData {
        std::string nickname;
        /// This member leads the party.
        bool isLeader = false;
        /// The local player leads the party.
        bool youAreLeader = false;
        PartyLobbyState lobbyState{};
        QEL_RECORD(PartyData, nickname, isLeader, youAreLeader, lobbyState)
    };

    struct Data {
        Level level;
        Handle<CharacterDataAsset> characterDataAsset;
        ImmutableHashSet<QGuid> skinParts;
        Handle<RangedWeaponDataAsset> startingWeapon;
        UserId id;
        Option<PartyData> maybePartyData;
        QEL_RECORD(Data, level, characterDataAsset, skinParts, startingWeapon, id, maybePartyData)
    };

    Handle<game::CharacterDisplay> characterDisplay;
    std::vector<Handle<LevelAndProgress>> levelIndicators;
    Handle<SceneNode> addButton, clickZone;
    std::vector<SceneNodeState> onCharacter, inParty, onNotReady, onReady, onInGame, onOffline, onMaster, youAreLeader;
    Color notInLobbyColor{0.5f, 0.5f, 0.5f, 1}, inLobbyColor = Color::white;
    QEL_FIELDS(storedAs(characterDisplay, "_characterDisplay"), storedAs(levelIndicators, "_levelIndicators"),
               storedAs(addButton, "_addButton"), storedAs(clickZone, "_clickZone"),
               storedAs(onCharacter, "_onCharacter"), storedAs(inParty, "_inParty"),
               storedAs(onNotReady, "_onNotReady"), storedAs(onReady, "_onReady"), storedAs(onInGame, "_onInGame"),
               storedAs(onOffline, "_onOffline"), storedAs(onMaster, "_onMaster"),
               storedAs(youAreLeader, "_youAreLeader"), storedAs(notInLobbyColor, "_notInLobbyColor"),
               storedAs(inLobbyColor, "_inLobbyColor"))

    /// Follows `dataRx` until `tracker` ends; a click shows the player's card.
    void init(IDisposableTracker& tracker, const EventStream& events, const RxVal<Option<Data>>& dataRx,
              bool hideAddButton);
    void set(const Option<Data>& maybeData, bool hideAddButton);
    Observable<Unit> addButtonClicked() const;

    /// For looking at one state in the editor.
    static void applyStates(std::span<const SceneNodeState> states) { SceneNodeStateExts::apply(states); }
    static void applyStatesInverted(std::span<const SceneNodeState> states) {
        SceneNodeStateExts::invertedApply(states);
    }
};

} // namespace menus
