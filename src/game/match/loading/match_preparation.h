#pragma once

#include <functional>

#include "game/match/session/detrix_session.h"
#include "progression/data/assets/game_config_asset.h"

/// What a match's loading screen makes ahead of the fight, a little each frame, where the fight's frame that first
/// needed each made it whole.
namespace game::MatchPreparation {

/// Answers true once the loading screen has gone, when the preparing that is left stops.
using Done = std::function<bool()>;

/// The glyphs of every printable ASCII character in the match's fonts.
void prepareGlyphs();
/// The programs of tinted, dissolving and text drawing, one a frame.
void prepareDrawing();
/// Turns on the atlas's renewing and makes each page's second storage, a page a frame.
void prepareRenewal(Done done);
/// The pictures of the on-screen controls, which stay off while the loading screen is up, at the sizes at which they
/// show. At once.
void prepareControls(const DetrixSession& session);
/// Loads the impacts' sounds and particles, the items', weapons' and bodies' templates and sounds, and the effects,
/// sounds and numbers of `config`, which the fight loads when it first shows each, a few milliseconds of each frame.
void prepareAssets(Handle<GameConfigAsset> config, Done done);

} // namespace game::MatchPreparation
