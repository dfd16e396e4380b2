/*
 * Shows the featured replays as a column of buttons in a popup. The constructor shows the popup in
 * its loading state and sends the request; the reply either brings up the empty line or goes to
 * `build`, which clones one button per usable replay, after which the list is fitted to its
 * content. Clicks leave only as events: the popup does not close itself or start a replay. What a
 * showing creates is registered with one tracker, so `close` undoes it by disposing that tracker.
 */
#include "menus/boards/replays_popup.h"

#include <algorithm>
#include <cmath>

#include "game/binding/conversions.h"
#include "game/match/hud/minimap_picture.h"
#include "menus/framework/screen_events.h"
#include "online/session/logged_in_session.h"
#include "platform/engine/ui/layout/layout.h"
#include "progression/data/assets/character_data_asset.h"
#include "progression/data/assets/map_asset.h"
#include "progression/data/assets/upgradable.h"
#include "progression/data/database/kestrum_db.h"
#include "reactive/streams/observable_ops.h"
#include "sim/data/map/map_extra_data.h"
#include "sim/maps/baked_map.h"
#include "toolkit/async/async.h"
#include "toolkit/nodes/node_exts.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {

namespace {

/// The map's solids for the mode at three a side, as the loading screen draws them; null when it has no such size.
Handle<Sprite> drawnMiniMap(const game::MapAsset& map, GameMode mode) {
    const auto* sizes = map.baked().extras->gameModes().find(mode);
    if (!sizes) return nullptr;
    const MapSize& size = sizes->mapSize(PlayersInTeam::_3);
    const Vector2 extents{size.extents.x.asFloat(), size.extents.y.asFloat()};
    // Guards the division below and refuses a map without area.
    if (extents.x <= 0 || extents.y <= 0) return nullptr;
    constexpr int width = 320;
    // The height follows the map's proportions within bounds: 40 by 60 gives 320 * 60 / 40 = 480
    // pixels, while 40 by 100 would give 800 and is cut to 640. The lower bound keeps a very flat
    // map at one pixel or more.
    const int height = std::clamp(static_cast<int>(std::lround(width * extents.y / extents.x)), 1, 640);
    game::MiniMapPictureStyle style;
    style.background = {0.106f, 0.09f, 0.19f, 1};
    style.solid = {0.72f, 0.7f, 0.88f, 1};
    style.oneWay = {0.6f, 0.58f, 0.8f, 1};
    return game::miniMapSprite(map.baked(), extents, {size.offset.x.asFloat(), size.offset.y.asFloat()}, width, height,
                               style);
}

} // namespace

// Fills the button from the replay. A character that is not found leaves the icon empty, but the
// name and level are still set.
Handle<Sprite> ReplaysPopupButton::setup(const ListFeaturedReplays::Replay& replay, const game::MapAsset& map,
                                         const game::MapExtraDataAsset& mapExtras, bool isMe) {
    const GameMode mode = TeamGameModeExts::toGameMode(replay.mode);
    gameModeName->setText(detrix_bind::GameModeExts::asString(mode));
    timeAgo->setText(replay.createdOn.asTimeAgoString());
    // The game's maps carry no mini-map pictures; their pictures are drawn from the map, as in the match.
    const bool hasPicture = std::ranges::any_of(mapExtras.gameModeTextures, [&](const auto& textures) {
        return textures.mode == mode && textures.playersInTeam == PlayersInTeam::_3;
    });
    // Stays empty when the asset has its own picture, so the caller, who destroys the result,
    // never destroys a sprite that belongs to the asset.
    const Handle<Sprite> drawn = hasPicture ? Handle<Sprite>() : drawnMiniMap(map, mode);
    miniMapIcon->setSprite(hasPicture ? mapExtras.miniMapForTeam(Team::A, mode, PlayersInTeam::_3) : drawn);
    const Handle<game::CharacterDataAsset> character = UpgradableGuidU::getCharacterKestrumAsset(replay.character);
    userData->set(character ? character->icon : Handle<Sprite>(), replay.username, replay.level);
    userData->nickname->setColor(isMe ? colorMe : colorNotMe);
    return drawn;
}

// Keeps the template's height before `fitList` first overwrites it; read later, it would be the
// height of an earlier, shorter list.
void ReplaysPopup::awake() { tallestList_ = list->sizeDelta().y; }

void ReplaysPopup::fitList() {
    if (!isActiveAndEnabled()) return;
    // The plates may have been cloned just now, so the column is laid out at once to give its
    // height a current value. With a template height of 600, a column of 180 makes the list 180
    // tall, and one of 900 leaves it at 600.
    Layout::rebuildNow(*listContent);
    list->setSizeWithCurrentAnchors(Axis::Vertical, std::min(listContent->rect().height, tallestList_));
}

// The request callback holds the server API itself and not the session reference.
ReplaysPopup::Init::Init(Handle<ReplaysPopup> backing, EventStream events, const LoggedInSession& session)
    : Init(
          backing, std::move(events), [api = session.serverApi()] { return api->listFeaturedReplays(); },
          session.userId()) {}

ReplaysPopup::Init::Init(Handle<ReplaysPopup> backing, EventStream events, ListReplays listReplays, UserId userId)
    : backing(backing), events_(std::move(events)) {
    backing->node().setActive(true);
    // The template only serves as the source for clones, which `build` activates one by one.
    backing->buttonTemplate->node().setActive(false);
    backing->empty->setActive(false);
    ObservableOps::join(UIExts::uiClick(backing->closeButton), UIExts::uiClick(backing->overlay))
        .subscribe(tracker_, [events = events_](Unit) { events.push(ScreenEvents::Back::instance); });
    // Applied before the request goes out, so that a reply that is already there cannot have its
    // finished state overwritten by the loading one.
    backing->loadingStates.apply();
    // The flag is shared between the reply callback and the tracker, so the callback can read it
    // without touching `this`, and must do so first.
    const auto alive = std::make_shared<bool>(true);
    tracker_.track([alive] { *alive = false; });
    // A reply after `close` finds the flag down and builds nothing.
    listReplays().onComplete([this, alive, userId](const Reply& reply) {
        if (!*alive) return;
        this->backing->loadingStates.invertedApply();
        // A failed request is logged and then looks to the player like an empty list.
        if (reply.isLeft()) {
            Log::d().error(toText(reply.unsafeGetLeft()));
            this->backing->empty->setActive(true);
            this->backing->fitList();
            return;
        }
        build(reply.unsafeGetRight(), userId);
    });
}

// Replays whose map or map extras cannot be found are skipped and do not count as shown.
void ReplaysPopup::Init::build(const ListFeaturedReplays::Response& response, const UserId& userId) {
    const Handle<ReplaysPopupButton> original = backing->buttonTemplate;
    int shown = 0;
    for (const auto& replay : response.replays) {
        const auto map = game::KestrumDB2::FindAssetOrLog<game::MapAsset>(replay.map.asString());
        if (!map) continue;
        const Handle<game::MapExtraDataAsset> extras = map->extrasAsset();
        if (!extras) continue;
        const Handle<ReplaysPopupButton> button =
            ComponentExts::clone(original, {.parent = original->node().parent(), .setActive = some(true)});
        const Handle<Sprite> drawn = button->setup(replay, *map, *extras, replay.userId == userId);
        // Runs when the tracker is disposed. The node is checked because the scene may have
        // destroyed it already, and `drawn` is empty for buttons that use the asset's picture.
        tracker_.track([node = Handle<SceneNode>(&button->node()), drawn] {
            if (node) destroy(node);
            if (!drawn) return;
            // The texture has to be fetched while the sprite still exists, since destroying the
            // sprite does not take the texture along.
            const auto texture = drawn->texture();
            destroy(drawn);
            if (texture) destroy(texture);
        });
        button->click->onClick().subscribe(tracker_, [button, events = events_, id = replay.id](Unit) {
            button->loading.apply();
            // Waiting a frame lets the button's loading state appear before the event is handled.
            // The stream and the id are copied, so the push does not depend on the popup.
            ASync::NextFrame([events, id] { events.push(makeEvent<ScreenEvents::PlayReplay>(id)); });
        });
        ++shown;
    }
    // Counts buttons, not replies: three replays with unknown maps also bring up the empty line.
    backing->empty->setActive(shown == 0);
    // One plate stands on a short panel, not on the height of six.
    backing->fitList();
}

// Disposing first lowers the flag, ends the click subscriptions and destroys the cloned buttons
// with their drawn pictures. The component belongs to the scene and may be gone by now, hence the
// check.
void ReplaysPopup::Init::close() {
    tracker_.Dispose();
    if (backing) backing->node().setActive(false);
}

} // namespace menus
