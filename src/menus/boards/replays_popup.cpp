#include "menus/boards/replays_popup.h"

#include "game/binding/conversions.h"
#include "game/data/assets/character_data_asset.h"
#include "game/data/assets/map_asset.h"
#include "game/data/assets/upgradable.h"
#include "game/data/database/kestrum_db.h"
#include "menus/framework/screen_events.h"
#include "online/session/logged_in_session.h"
#include "reactive/streams/observable_ops.h"
#include "toolkit/async/async.h"
#include "toolkit/nodes/node_exts.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {

void ReplaysPopupButton::setup(const ListFeaturedReplays::Replay& replay, const game::MapExtraDataAsset& mapExtras,
                               bool isMe) {
    const GameMode mode = TeamGameModeExts::toGameMode(replay.mode);
    gameModeName->setText(detrix_bind::GameModeExts::asString(mode));
    timeAgo->setText(replay.createdOn.asTimeAgoString());
    miniMapIcon->setSprite(mapExtras.miniMapForTeam(Team::A, mode, PlayersInTeam::_3));
    const Handle<game::CharacterDataAsset> character = UpgradableGuidU::getCharacterKestrumAsset(replay.character);
    userData->set(character ? character->icon : Handle<Sprite>(), replay.username, replay.level);
    userData->nickname->setColor(isMe ? colorMe : colorNotMe);
}

ReplaysPopup::Init::Init(Handle<ReplaysPopup> backing, EventStream events, const LoggedInSession& session)
    : Init(
          backing, std::move(events), [api = session.serverApi()] { return api->listFeaturedReplays(); },
          session.userId()) {}

ReplaysPopup::Init::Init(Handle<ReplaysPopup> backing, EventStream events, ListReplays listReplays, UserId userId)
    : backing(backing), events_(std::move(events)) {
    backing->node().setActive(true);
    backing->buttonTemplate->node().setActive(false);
    ObservableOps::join(UIExts::uiClick(backing->closeButton), UIExts::uiClick(backing->overlay))
        .subscribe(tracker_, [events = events_](Unit) { events.push(ScreenEvents::Back::instance); });
    backing->loadingStates.apply();
    const auto alive = std::make_shared<bool>(true);
    tracker_.track([alive] { *alive = false; });
    // A reply after `close` finds the flag down and builds nothing.
    listReplays().onComplete([this, alive, userId](const Reply& reply) {
        if (!*alive) return;
        this->backing->loadingStates.invertedApply();
        if (reply.isLeft()) {
            Log::d().error(toText(reply.unsafeGetLeft()));
            return;
        }
        build(reply.unsafeGetRight(), userId);
    });
}

void ReplaysPopup::Init::build(const ListFeaturedReplays::Response& response, const UserId& userId) {
    const Handle<ReplaysPopupButton> original = backing->buttonTemplate;
    for (const auto& replay : response.replays) {
        const auto map = game::KestrumDB2::FindAssetOrLog<game::MapAsset>(replay.map.asString());
        if (!map) continue;
        const Handle<game::MapExtraDataAsset> extras = map->extrasAsset();
        if (!extras) continue;
        const Handle<ReplaysPopupButton> button =
            ComponentExts::clone(original, {.parent = original->node().parent(), .setActive = some(true)});
        button->setup(replay, *extras, replay.userId == userId);
        tracker_.track([node = Handle<SceneNode>(&button->node())] {
            if (node) destroy(node);
        });
        button->click->onClick().subscribe(tracker_, [button, events = events_, id = replay.id](Unit) {
            button->loading.apply();
            ASync::NextFrame([events, id] { events.push(makeEvent<ScreenEvents::PlayReplay>(id)); });
        });
    }
}

void ReplaysPopup::Init::close() {
    tracker_.Dispose();
    if (backing) backing->node().setActive(false);
}

} // namespace menus
