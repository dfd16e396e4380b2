/*
 * Shows characters of a bot match by instantiating each one's template and creating a view on it,
 * with one shake, one particle controller and one camera for all views. The match is held by
 * reference, so it has to outlive this object.
 */
#include "game/support/shown_characters.h"

#include "platform/engine/scene/scene.h"
#include "progression/data/assets/character_data_asset.h"
#include "progression/data/assets/game_config_asset.h"
#include "sim/state/frame.h"

namespace game {

ShownCharacters::ShownCharacters(const BotMatch& match, Handle<Camera> camera, Handle<CameraShaker> shaker)
    : match_(match),
      camera_(camera),
      shake_(shaker, 50, {}, tracker_),
      particles_(BakedParticlesSO::Init(*create<BakedParticlesSO>())) {}

// The shake hears its static calls until the tracker goes.
ShownCharacters::~ShownCharacters() { tracker_.Dispose(); }

ShownCharacters::Shown ShownCharacters::show(const Character& c) {
    const auto binding = instantiate(GetKestrumAsset(c.data)->characterTemplate.get());
    auto view = CharacterView::create(*binding, match_.frame(), c, {},
                                      {match_.game(), particles_, shake_, GameConfigAsset::instance(), camera_});
    view->showUI(false, false, true);
    return Shown{binding, std::move(view), c};
}

// Moves only the copy in `who`: the match's frame keeps its own position, and an update from that
// frame's character would show it there again.
void ShownCharacters::standAt(Shown& who, Vector2 where) const {
    who.at.transform2D.position = {FP::fromFloatUnsafe(where.x), FP::fromFloatUnsafe(where.y)};
    who.view->update(match_.frame(), who.at, who.at, {.respawnedOrTeleported = true});
}

} // namespace game
