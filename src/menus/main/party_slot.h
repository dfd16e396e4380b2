#pragma once

#include "game/character/display/character_display.h"
#include "game/data/assets/character_data_asset.h"
#include "game/data/assets/weapon_data_asset.h"
#include "menus/base.h"
#include "menus/framework/event_stream.h"
#include "online/friends/party_records.h"
#include "platform/engine/text/text.h"

namespace menus {

/// One of the main screen's four character places: the player alone, a party member, or an empty seat that offers
/// to invite someone.
class PartySlot final : public SceneComponent {
public:
    /// What the party adds to a member's place.
    struct PartyData {
        std::string nickname;
        bool isLeader = false;
        /// The local player leads the party.
        bool youAreLeader = false;
        PartyLobbyState lobbyState = PartyLobbyState::NotReady;
        QEL_RECORD(PartyData, nickname, isLeader, youAreLeader, lobbyState)
    };
    struct Data {
        Level level;
        Handle<CharacterDataAsset> characterDataAsset;
        Handle<RangedWeaponDataAsset> startingWeapon;
        std::vector<QGuid> skinParts;
        UserId id;
        Option<PartyData> maybePartyData;
        QEL_RECORD(Data, level, characterDataAsset, startingWeapon, skinParts, id, maybePartyData)
    };

    Handle<CharacterDisplay> display;
    Handle<SceneNode> occupied, addButton, leaderMark, readyMark, notReadyMark, nameplate;
    Handle<Text> nickname, level;
    QEL_FIELDS(storedAs(display, "_display"), storedAs(occupied, "_occupied"), storedAs(addButton, "_addButton"),
               storedAs(leaderMark, "_leaderMark"), storedAs(readyMark, "_readyMark"),
               storedAs(notReadyMark, "_notReadyMark"), storedAs(nameplate, "_nameplate"),
               storedAs(nickname, "_nickname"), storedAs(level, "_level"))

    /// Shows each value until `tracker` ends; an empty one leaves the seat empty, with the add button unless hidden.
    void init(IDisposableTracker& tracker, RxVal<Option<Data>> data, bool hideAddButton);
    /// Clicks on the add button of an empty seat.
    Observable<Unit> onAddClicked() const;

    void show(const Option<Data>& data, bool hideAddButton);
};

} // namespace menus
