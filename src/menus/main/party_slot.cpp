/*
 * Draws one character place from an optional value: init passes each value to show, which switches
 * between the empty seat and the occupied one.
 */
#include "menus/main/party_slot.h"

#include "platform/engine/text/rich_text.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {

void PartySlot::init(IDisposableTracker& tracker, RxVal<Option<Data>> data, bool hideAddButton) {
    const Handle<PartySlot> self(this);
    data.subscribe(tracker, [self, hideAddButton](const Option<Data>& shown) { self->show(shown, hideAddButton); });
}

Observable<Unit> PartySlot::onAddClicked() const { return UIExts::uiClick(addButton); }

// Each call sets every mark again, so nothing from the previous occupant stays visible. An empty
// seat returns early and leaves its texts as they were, under the inactive occupied node.
void PartySlot::show(const Option<Data>& data, bool hideAddButton) {
    addButton->setActive(data.isNone() && !hideAddButton);
    occupied->setActive(data.isSome());
    if (data.isNone()) {
        display->clear();
        return;
    }
    const Data& shown = data.get();
    display->setCharacter(shown.characterDataAsset, shown.skinParts, shown.startingWeapon, true);
    level->setText(format("LVL {0}", shown.level.oneBased()));
    const auto& party = shown.maybePartyData;
    nameplate->setActive(party.isSome());
    leaderMark->setActive(party.isSome() && party.get().isLeader);
    // A lobby state other than Ready or NotReady, such as InGame, shows neither mark.
    readyMark->setActive(party.isSome() && party.get().lobbyState == PartyLobbyState::Ready);
    notReadyMark->setActive(party.isSome() && party.get().lobbyState == PartyLobbyState::NotReady);
    // A player's own text: never markup.
    nickname->setText(party.isSome() ? RichText::literal(party.get().nickname) : std::string());
}

} // namespace menus
