/*
 * Shows one party slot, either a character with level and party state or an empty place with an
 * add button. The init method redraws the panel through set at each change of the data, and
 * reports clicks on a filled slot as events.
 */
#include "menus/armory/character_panel.h"

#include "menus/framework/screen_events.h"
#include "reactive/values/rx_val_ops.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {

namespace {

// Offline and in-game members are outside the lobby and get the other character colour.
bool inLobby(PartyLobbyState state) { return state == PartyLobbyState::NotReady || state == PartyLobbyState::Ready; }

} // namespace

void CharacterPanel::init(IDisposableTracker& tracker, const EventStream& events, const RxVal<Option<Data>>& dataRx,
                          bool hideAddButton) {
    const Handle<CharacterPanel> self(this);
    const auto clicks = UIExts::uiClick(clickZone);
    clicks.subscribe(tracker, [dataRx, events](Unit) {
        // Read at the click, so the id is that of the member shown now; an empty slot reports
        // nothing.
        const Option<Data>& data = dataRx.value();
        if (data) events.push(makeEvent<ScreenEvents::PartyMemberClick>(data.get().id));
    });
    dataRx.subscribe(tracker, [self, hideAddButton](const Option<Data>& data) { self->set(data, hideAddButton); });
}

Observable<Unit> CharacterPanel::addButtonClicked() const { return UIExts::uiClick(addButton); }

void CharacterPanel::set(const Option<Data>& maybeData, bool hideAddButton) {
    // Needs both an empty slot and a caller that allows adding.
    addButton->setActive(maybeData.isNone() && !hideAddButton);
    SceneNodeStateExts::apply(onCharacter, maybeData.isSome());
    const bool master = maybeData && maybeData.get().maybePartyData && maybeData.get().maybePartyData.get().isLeader;
    SceneNodeStateExts::apply(onMaster, master);
    // The local player's leadership is not shown.
    SceneNodeStateExts::invertedApply(youAreLeader);
    // An empty slot stops here: level, character and party state keep their last values.
    if (!maybeData) return;
    const Data& data = maybeData.get();
    for (const auto& indicator : levelIndicators) {
        indicator->setLevel(data.level.oneBased());
    }
    const Option<PartyData>& party = data.maybePartyData;
    SceneNodeStateExts::apply(inParty, party.isSome());
    // A character without a party is drawn in the lobby colour, like a member who is present.
    const bool drawnInLobby = !party || inLobby(party.get().lobbyState);
    const std::vector<QGuid> parts(data.skinParts.begin(), data.skinParts.end());
    characterDisplay->setCharacter(data.characterDataAsset, parts, data.startingWeapon, true,
                                   some(drawnInLobby ? inLobbyColor : notInLobbyColor));
    // Without a party there is no nickname or lobby state to read, so the slot takes the not-ready
    // look and returns.
    if (!party) {
        SceneNodeStateExts::apply(onNotReady);
        return;
    }
    // The bar serves as a name plate here: the nickname is its text and the progress stays at
    // zero.
    for (const auto& indicator : levelIndicators) indicator->bar().setProgress(party.get().nickname, 0);
    switch (party.get().lobbyState) {
        case PartyLobbyState::Offline: SceneNodeStateExts::apply(onOffline); break;
        case PartyLobbyState::InGame: SceneNodeStateExts::apply(onInGame); break;
        case PartyLobbyState::NotReady: SceneNodeStateExts::apply(onNotReady); break;
        case PartyLobbyState::Ready: SceneNodeStateExts::apply(onReady); break;
    }
}

} // namespace menus
